/*
 * Runs the visualizer window on GTK. Make opens a display, clamps the asked size and makes the
 * frame buffer before any window exists, then Build makes the window, its drawing area and a
 * right-click menu, and connects handlers that take this output as their data. Size and scale
 * changes go through AreaResized, which swaps in a new buffer and calls the resize listener;
 * FrameDrawn only marks the buffer dirty and queues a redraw, and Paint shows it in the draw
 * handler. Keys, clicks, menu items and window-state events become requests to the program's
 * callbacks. visualsChosen_ and minimised_ together decide visualsOn, and VisualsMayHaveChanged
 * reports only real changes.
 */
#include "WindowOutput.h"

#include <algorithm>
#include <exception>

#include "WindowTitle.h"

namespace zt::host {
namespace {

// GTK calls the handlers from C: nothing may be thrown through it.
template <class Body>
auto Guarded(Reporter& reporter, Body&& body, decltype(body()) fallback) noexcept {
    // Gives back the body's own result, or, after an exception is reported as an error, the
    // fallback of the same type; handlers without a result use 0.
    try {
        return body();
    } catch (const std::exception& e) {
        reporter.Error(std::string("the visualizer window failed: ") + e.what());
    } catch (...) {
        reporter.Error("the visualizer window failed");
    }
    return fallback;
}

std::string SizeText(WindowSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

constexpr const char* kHideVisualsLabel = "Hide Visuals (v)";
constexpr const char* kShowVisualsLabel = "Show Visuals (v)";
constexpr const char* kVisualsOffHint = "Visuals off \u2014 press v to show them";

// A key held with any of these is left to the window system or other handlers, so plain letters
// only act alone or with Shift.
constexpr guint kShortcutModifiers =
    GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;

} // namespace

Expected<std::unique_ptr<WindowOutput>> WindowOutput::Make(int width, int height,
                                                           WindowLimits limits,
                                                           WindowOptions options,
                                                           Reporter& reporter) {
    // Null arguments: GTK parses no command line here; false means no display could be opened.
    if (!gtk_init_check(nullptr, nullptr))
        return Failure{"cannot open a display for the visualizer window (is DISPLAY set?)"};
    // The window opens at the clamped size, and the person is told when it differs from the one
    // asked for.
    WindowSize size = limits.Clamp({width, height});
    if (size != WindowSize{width, height})
        reporter.Note("the plug-in takes sizes from " + SizeText(limits.min) + " to " +
                      SizeText(limits.max) + "; the window opens at " + SizeText(size));
    std::optional<WindowFrameBuffer> buffer = WindowFrameBuffer::Make(size);
    if (!buffer)
        return Failure{"cannot make a visualizer frame buffer of " + SizeText(size) + " pixels"};
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<WindowOutput> output(
        new WindowOutput(std::move(*buffer), limits, std::move(options), reporter));
    // The window is built only once the output has its final address, since every handler holds
    // this pointer.
    output->Build(size);
    return output;
}

WindowOutput::WindowOutput(WindowFrameBuffer buffer, WindowLimits limits, WindowOptions options,
                           Reporter& reporter)
    : buffer_(std::move(buffer)), limits_(limits), options_(std::move(options)),
      reporter_(reporter) {}

void WindowOutput::Build(WindowSize size) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, kIdleWindowTitle);
    gtk_window_set_default_size(window_, size.width, size.height);
    // The window system keeps the window within the plug-in's limits, so sizes outside them mostly
    // come from full screen or scaling.
    GdkGeometry geometry{};
    geometry.min_width = limits_.min.width;
    geometry.min_height = limits_.min.height;
    geometry.max_width = limits_.max.width;
    geometry.max_height = limits_.max.height;
    gtk_window_set_geometry_hints(window_, nullptr, &geometry,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));

    area_ = gtk_drawing_area_new();
    // A drawing area gets no clicks unless it asks for them; the double-click and the menu depend
    // on this.
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(window_), area_);
    menu_ = BuildMenu();

    // Every handler gets this output as data, which is how the destructor finds and disconnects
    // them.
    g_signal_connect(area_, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
    g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);

    // The window is moved, and made full screen, before it is shown, so it first appears where it
    // belongs.
    PlaceOnMonitor(size);
    if (options_.fullScreen) SetFullScreen(true);
    gtk_widget_show_all(GTK_WIDGET(window_));
}

// The handlers are disconnected from the area, the window and each menu item before the window,
// and with it the area and attached menu, are destroyed.
WindowOutput::~WindowOutput() {
    // No handler may run on a half-destroyed output.
    g_signal_handlers_disconnect_by_data(area_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_container_foreach(
        GTK_CONTAINER(menu_),
        [](GtkWidget* item, gpointer self) { g_signal_handlers_disconnect_by_data(item, self); },
        this);
    gtk_widget_destroy(GTK_WIDGET(window_));
}

// The visuals item is found by comparing callbacks, since each OnMenu instantiation is a distinct
// function.
GtkWidget* WindowOutput::BuildMenu() {
    GtkWidget* menu = gtk_menu_new();
    const std::pair<const char*, GCallback> items[] = {
        {"Settings\u2026", G_CALLBACK(OnMenu<&WindowOutput::AskSettings>)},
        {"Full Screen", G_CALLBACK(OnMenu<&WindowOutput::ToggleFullScreen>)},
        {kHideVisualsLabel, G_CALLBACK(OnMenu<&WindowOutput::ToggleVisuals>)},
        {"Quit", G_CALLBACK(OnMenu<&WindowOutput::AskQuit>)},
    };
    for (const auto& [label, activate] : items) {
        GtkWidget* item = gtk_menu_item_new_with_label(label);
        g_signal_connect(item, "activate", activate, this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        if (activate == G_CALLBACK(OnMenu<&WindowOutput::ToggleVisuals>)) visualsItem_ = item;
    }
    gtk_widget_show_all(menu);
    // Attached, the menu is destroyed with the area.
    gtk_menu_attach_to_widget(GTK_MENU(menu), area_, nullptr);
    return menu;
}

// Places the window on the chosen monitor, centred there; full screen then
// covers that monitor.
void WindowOutput::PlaceOnMonitor(WindowSize size) {
    if (!options_.monitor) return;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    int count = gdk_display_get_n_monitors(display);
    GdkMonitor* monitor =
        *options_.monitor >= 0 ? gdk_display_get_monitor(display, *options_.monitor) : nullptr;
    if (monitor == nullptr) {
        reporter_.Note("there is no monitor " + std::to_string(*options_.monitor) +
                       " (monitors 0 to " + std::to_string(count - 1) +
                       "); the window opens where the window system puts it");
        // Dropped, so SetFullScreen then fills whichever monitor the window is on.
        options_.monitor.reset();
        return;
    }
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    // Centred on the monitor's area: 1920 wide at x 0 with an 800 wide window gives x 560; a
    // window wider than the monitor starts at its left edge.
    gtk_window_move(window_, area.x + std::max(0, (area.width - size.width) / 2),
                    area.y + std::max(0, (area.height - size.height) / 2));
}

void WindowOutput::SetFullScreen(bool on) {
    if (!on) {
        gtk_window_unfullscreen(window_);
    } else if (options_.monitor) {
        gtk_window_fullscreen_on_monitor(window_, gtk_window_get_screen(window_),
                                         *options_.monitor);
    } else {
        gtk_window_fullscreen(window_);
    }
}

// cairo caches nothing of pixels it did not draw, so the surface is marked dirty before the next
// paint reads it.
void WindowOutput::FrameDrawn(std::chrono::microseconds) {
    buffer_.PixelsChanged();
    gtk_widget_queue_draw(area_);
}

void WindowOutput::SetSong(const std::optional<Song>& song) {
    gtk_window_set_title(window_, WindowTitleFor(song).c_str());
}

std::string WindowOutput::title() const {
    const char* title = gtk_window_get_title(window_);
    // A window without a title gives an empty string rather than null.
    return title != nullptr ? title : "";
}

// A new buffer and port for the new size; the listener ('swin') hears of them
// while the old port still exists, and the old buffer goes after.
// On a scaled screen the frame buffer has the area's size in device pixels, so
// the plug-in draws at the screen's own resolution.
void WindowOutput::AreaResized(WindowSize allocated) {
    // Allocations come in the area's units: 400x300 at scale 2 asks for 800x600 device pixels,
    // then clamped to the limits.
    const int scale = std::max(1, gtk_widget_get_scale_factor(area_));
    WindowSize size = limits_.Clamp({allocated.width * scale, allocated.height * scale});
    // size-allocate comes often with the same size; nothing is rebuilt then, and the plug-in keeps
    // its port.
    if (size == buffer_.size()) return;
    std::optional<WindowFrameBuffer> resized = WindowFrameBuffer::Make(size);
    if (!resized) {
        // A size that keeps failing is reported once, not on every allocation; another failing
        // size is reported again.
        if (failedSize_ != size)
            reporter_.Error("cannot make a visualizer frame buffer of " + SizeText(size) +
                            " pixels; the picture stays at " + SizeText(buffer_.size()));
        failedSize_ = size;
        return;
    }
    failedSize_.reset();
    resized->CopyScaledFrom(buffer_);
    // After the swap resized holds the old buffer, which lives until this function returns, so the
    // listener runs while the old port still exists.
    std::swap(buffer_, *resized);
    if (resized_) resized_();
    gtk_widget_queue_draw(area_);
}

// The frame fills the area when their sizes agree (always, but where the
// area is outside the plug-in's limits): else it is scaled down to fit or
// centred, on black.
void WindowOutput::Paint(cairo_t* cr) const {
    // Visuals off: the frame buffer is not shown at all, only black and a grey hint.
    if (!visualsOn()) { // calm: black and a hint, nothing moves
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_text_extents_t extents{};
        cairo_text_extents(cr, kVisualsOffHint, &extents);
        // The hint is centred across by its extent; its baseline sits at the area's middle.
        cairo_move_to(cr, (gtk_widget_get_allocated_width(area_) - extents.width) / 2,
                      gtk_widget_get_allocated_height(area_) / 2.0);
        cairo_show_text(cr, kVisualsOffHint);
        return;
    }
    // An area of 500x300 with an 800x600 buffer at scale 2 holds a 400x300 frame: the scale is
    // min(1, 1.25, 1) = 1 and the frame is moved 50 across, black on each side.
    double areaWidth = gtk_widget_get_allocated_width(area_);
    double areaHeight = gtk_widget_get_allocated_height(area_);
    // The frame's size in the area's units: device pixels over the scale factor.
    const double device = std::max(1, gtk_widget_get_scale_factor(area_));
    const double frameWidth = buffer_.size().width / device,
                 frameHeight = buffer_.size().height / device;
    if (areaWidth != frameWidth || areaHeight != frameHeight) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        // Capped at 1, so a frame smaller than the area is centred at its own size and never
        // enlarged.
        double scale = std::min({1.0, areaWidth / frameWidth, areaHeight / frameHeight});
        cairo_translate(cr, (areaWidth - frameWidth * scale) / 2,
                        (areaHeight - frameHeight * scale) / 2);
        cairo_scale(cr, scale, scale);
    }
    cairo_save(cr);
    // Undoing the device scale draws one buffer pixel per device pixel.
    cairo_scale(cr, 1 / device, 1 / device);
    cairo_set_source_surface(cr, buffer_.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The status line in the area's units, so its text keeps its size on a scaled screen.
    if (statusLine_)
        PaintStatusLine(cr, *statusLine_, WindowSize{int(frameWidth), int(frameHeight)});
}

void WindowOutput::SetStatusLine(std::optional<std::string> line) {
    // An unchanged line queues no redraw.
    if (line == statusLine_) return;
    statusLine_ = std::move(line);
    gtk_widget_queue_draw(area_);
}

// Small grey text on a dark band, in the frame's bottom left corner.
void WindowOutput::PaintStatusLine(cairo_t* cr, const std::string& line, WindowSize frame) {
    constexpr double kTextSize = 11, kMargin = 4;
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kTextSize);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, line.c_str(), &extents);
    // The band is 11 + 2 x 4 = 19 units high and as wide as the text's advance plus a margin each
    // side.
    double bandHeight = kTextSize + 2 * kMargin;
    cairo_rectangle(cr, 0, frame.height - bandHeight, extents.x_advance + 2 * kMargin, bandHeight);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    // The baseline sits 6 units above the frame's bottom, leaving room for descenders within the
    // band.
    cairo_move_to(cr, kMargin, frame.height - kMargin - 2);
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 0.9);
    cairo_show_text(cr, line.c_str());
    cairo_restore(cr);
}

bool WindowOutput::KeyPressed(const GdkEventKey& event) {
    // False lets GTK go on with the key, such as for accelerators.
    if ((event.state & kShortcutModifiers) != 0) return false;
    switch (event.keyval) {
    case GDK_KEY_F11:
    case GDK_KEY_f:
    case GDK_KEY_F:
        ToggleFullScreen();
        return true;
    case GDK_KEY_o:
    case GDK_KEY_O:
        AskSettings();
        return true;
    case GDK_KEY_v:
    case GDK_KEY_V:
        ToggleVisuals();
        return true;
    case GDK_KEY_q:
    case GDK_KEY_Q:
        AskQuit();
        return true;
    case GDK_KEY_Escape:
        // Escape follows the state the window system reported, so it leaves full screen only once
        // that took effect.
        if (fullScreen_)
            SetFullScreen(false);
        else
            AskQuit();
        return true;
    default:
        return false;
    }
}

bool WindowOutput::ButtonPressed(const GdkEventButton& event) {
    // Only the double-click event itself toggles; the presses before it go on to the menu check.
    if (event.type == GDK_2BUTTON_PRESS && event.button == GDK_BUTTON_PRIMARY) {
        ToggleFullScreen();
        return true;
    }
    // GDK decides which click opens a menu, usually the secondary button.
    if (gdk_event_triggers_context_menu(reinterpret_cast<const GdkEvent*>(&event))) {
        gtk_menu_popup_at_pointer(GTK_MENU(menu_), reinterpret_cast<const GdkEvent*>(&event));
        return true;
    }
    return false;
}

void WindowOutput::AskSettings() {
    // Without a handler the request is dropped.
    if (settingsAsked_) settingsAsked_();
}

void WindowOutput::ToggleVisuals() {
    // The state before the change is kept, so the caller can compare and report only a real
    // change.
    bool wasOn = visualsOn();
    visualsChosen_ = !visualsChosen_;
    // The label follows the choice, not visualsOn, so a minimised window's menu still shows what
    // was chosen.
    gtk_menu_item_set_label(GTK_MENU_ITEM(visualsItem_),
                            visualsChosen_ ? kHideVisualsLabel : kShowVisualsLabel);
    VisualsMayHaveChanged(wasOn);
}

// Tells the program when the visuals went off or on, and repaints.
void WindowOutput::VisualsMayHaveChanged(bool wasOn) {
    // Toggling while minimised changes the choice but not visualsOn, which stays false, so nothing
    // is told or repainted.
    if (visualsOn() == wasOn) return;
    gtk_widget_queue_draw(area_);
    if (visualsAsked_) visualsAsked_(visualsOn());
}

void WindowOutput::AskQuit() {
    // With no handler the window is only hidden, and the output lives on.
    if (quitAsked_)
        quitAsked_();
    else
        gtk_widget_hide(GTK_WIDGET(window_));
}

// Guarded needs a value to return, so the body returns 0 and the fallback is 0.
void WindowOutput::OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    Guarded(
        output.reporter_,
        [&] {
            output.AreaResized({allocation->width, allocation->height});
            return 0;
        },
        0);
}

// Moved to a screen of another scale: the frame buffer follows in device pixels.
void WindowOutput::OnScaleChanged(GObject*, GParamSpec*, gpointer self) {
    // A new scale keeps the same allocation, so the current allocated size is passed and
    // AreaResized multiplies it by the new factor.
    auto& output = *static_cast<WindowOutput*>(self);
    Guarded(
        output.reporter_,
        [&] {
            output.AreaResized({gtk_widget_get_allocated_width(output.area_),
                                gtk_widget_get_allocated_height(output.area_)});
            return 0;
        },
        0);
}

// Painting is not guarded; TRUE stops other draw handlers from painting over the frame.
gboolean WindowOutput::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    output.Paint(cr);
    return TRUE;
}

gboolean WindowOutput::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    // On an exception the key is reported unhandled, so GTK goes on with it.
    return Guarded(
        output.reporter_, [&] { return output.KeyPressed(*event); }, false);
}

gboolean WindowOutput::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    return Guarded(
        output.reporter_, [&] { return output.ButtonPressed(*event); }, false);
}

// Closing the window asks to quit; the program ends the showing and then
// destroys the output, so the window is never destroyed under it.
gboolean WindowOutput::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    Guarded(
        output.reporter_,
        [&] {
            output.AskQuit();
            return 0;
        },
        0);
    // TRUE keeps GTK's default handler, which would destroy the window, from running.
    return TRUE;
}

// One instantiation per action; its address also tells BuildMenu which item is which.
template <void (WindowOutput::*Action)()> void WindowOutput::OnMenu(GtkMenuItem*, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    Guarded(
        output.reporter_,
        [&] {
            (output.*Action)();
            return 0;
        },
        0);
}

// fullScreen_ always takes the reported state, so full screen requests only take effect here.
gboolean WindowOutput::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto& output = *static_cast<WindowOutput*>(self);
    output.fullScreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // wasOn is read after fullScreen_ is set but before minimised_, since visualsOn depends only
    // on the choice and on minimising.
    bool wasOn = output.visualsOn();
    output.minimised_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    Guarded(
        output.reporter_,
        [&] {
            output.VisualsMayHaveChanged(wasOn);
            return 0;
        },
        0);
    // FALSE lets other handlers of the event run as well.
    return FALSE;
}

} // namespace zt::host
