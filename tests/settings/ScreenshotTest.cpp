// A picture of the settings window for a person to look at, drawn by GTK from
// the real widgets: ZT_SCREENSHOT_DIR/settings-window.png.
#include <gtk/gtk.h>

#include <filesystem>

#include "Fixtures.h"
#include "SettingsFixture.h"
#include "ZoetropicaContract.h"

namespace {

using namespace zt::test;

using SettingsScreenshot = SettingsWindowTest;

// Walks the top-level windows and frees each list link as it advances, so the whole list is
// released. It keeps the last visible one with the settings title.
GtkWidget* ShownSettingsWindow() {
    GtkWidget* widget = nullptr;
    for (GList* top = gtk_window_list_toplevels(); top != nullptr;
         top = g_list_delete_link(top, top)) {
        const char* title = gtk_window_get_title(GTK_WINDOW(top->data));
        if (title && std::string(title) == "Zoetropica Settings" &&
            gtk_widget_get_visible(GTK_WIDGET(top->data)))
            widget = GTK_WIDGET(top->data);
    }
    if (widget == nullptr) return nullptr;
    // Runs non-blocking main-loop iterations until the window is mapped and no events are pending.
    // The cap of 200 stops a window that never maps from hanging the test.
    for (int i = 0; i < 200 && (!gtk_widget_get_mapped(widget) || gtk_events_pending()); ++i)
        gtk_main_iteration_do(FALSE);
    return widget;
}

// Draws the widget through GTK into an ARGB32 image surface of its allocated size and writes it as
// a PNG. The size assertions stop the test before drawing anything smaller than 200 by 150.
void WriteScreenshot(GtkWidget* widget, const std::string& name) {
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 150);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    std::filesystem::create_directories(ZT_SCREENSHOT_DIR);
    std::string path = std::string(ZT_SCREENSHOT_DIR) + "/" + name;
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    // More than 1000 bytes shows that an image was written, not just an empty file.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

// Depth-first search by widget name, using control names such as "stxt:14". It returns the first
// match in child order. The loop stops once something is found, and the children list is freed
// afterwards.
GtkWidget* FindNamed(GtkWidget* widget, const char* name) {
    if (std::string(gtk_widget_get_name(widget)) == name) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = FindNamed(GTK_WIDGET(child->data), name);
    g_list_free(children);
    return found;
}

TEST_F(SettingsScreenshot, DrawsTheWindowToAPicture) {
    // The test is skipped unless the GTK backend was requested. Cancel closes the window after the
    // picture is taken.
    if (RequestedBackend() != zt::windows::Backend::Gtk) GTEST_SKIP() << "GTK only";
    Open();
    GtkWidget* widget = ShownSettingsWindow();
    ASSERT_NE(widget, nullptr);
    WriteScreenshot(widget, "settings-window.png");
    Click(kCancelId);
}

// A folder deep in a tree: the window keeps its size and shows both ends of
// the path, the middle shortened; the whole path is the tooltip.
TEST_F(SettingsScreenshot, ALongFolderPathIsShortenedInTheMiddle) {
    if (RequestedBackend() != zt::windows::Backend::Gtk) GTEST_SKIP() << "GTK only";
    // The folder sits three long levels below a fresh test folder. FSPathMakeRef writes its ref
    // straight into the record's movieFolderRef, so Open shows this folder.
    std::filesystem::path folder = MakeCopiesFolder(1);
    std::filesystem::path deep = folder / "Concerts and festivals recorded over the years" /
                                 "Summer evenings at the open-air stage by the river" / "Late sets";
    std::filesystem::create_directories(deep);
    Boolean isDirectory = false;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(deep.c_str()), &data().movieFolderRef,
                            &isDirectory),
              noErr);
    Open();
    EXPECT_EQ(zt::windows::ControlText(window, kFolderInUseControlNumber), deep.string());
    GtkWidget* widget = ShownSettingsWindow();
    ASSERT_NE(widget, nullptr);
    GtkWidget* label = FindNamed(widget, "stxt:14");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label))));
    // The tooltip may be NULL. It is compared as an empty string, so the check fails instead of
    // building a string from a null pointer.
    gchar* tooltip = gtk_widget_get_tooltip_text(label);
    EXPECT_EQ(std::string(tooltip ? tooltip : ""), deep.string());
    g_free(tooltip);
    // Under 700 pixels wide shows that the label was shortened instead of widening the window.
    EXPECT_LT(gtk_widget_get_allocated_width(widget), 700)
        << "the window did not grow with the path";
    WriteScreenshot(widget, "settings-window-long-folder.png");
    Click(kCancelId);
}

} // namespace
