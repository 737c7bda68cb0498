// Reading window descriptions: the settings nib itself, control names, and
// descriptions that cannot be used.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NibParser.h"
#include "ZoetropicaContract.h"

namespace {

using namespace zt::windows;

// Reads the whole file into a string through its stream buffer. A file that cannot be opened gives
// an empty string, which ParseNib rejects (see UnusableDescriptionsSayWhy), so the failure shows
// up as the parser's error message.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Parses the settings nib from the path the build supplies, finds the settings window by name, and
// checks its controls in their listed order against a table of id, signature, kind, label and
// pop-up items.
TEST(Nib, TheSettingsNibHoldsTheWindowAndItsControls) {
    std::string error;
    std::optional<NibDescription> nib = ParseNib(ReadFile(ZT_NIB_PATH), &error);
    ASSERT_TRUE(nib) << error;
    const WindowSpec* window = nib->Find(kSettingsWindowName);
    ASSERT_NE(window, nullptr);
    // One row per control, in the window's order. Pop-ups have an empty label, and the other
    // controls have no items.
    struct Expected {
        SInt32 id;
        OSType signature;
        ControlKind kind;
        std::string label;
        std::vector<std::string> items;
    };
    // The ids, kinds and pop-up items the plug-in and the program rely on.
    const Expected expected[] = {
        {kFolderInUseControlNumber,
         kStaticTextSignature,
         ControlKind::StaticText,
         "No folder chosen yet",
         {}},
        {kChooseFolderControlNumber,
         kPushButtonSignature,
         ControlKind::PushButton,
         "Choose Folder...",
         {}},
        {kGenreControlNumber, kCheckBoxSignature, ControlKind::CheckBox, "Genre", {}},
        {kArtistControlNumber, kCheckBoxSignature, ControlKind::CheckBox, "Artist", {}},
        {kAlbumControlNumber, kCheckBoxSignature, ControlKind::CheckBox, "Album", {}},
        {kTitleControlNumber, kCheckBoxSignature, ControlKind::CheckBox, "Title", {}},
        {kSearchControlNumber,
         kPopUpSignature,
         ControlKind::PopUp,
         "",
         {"Browse", "Or", "And", "None"}},
        {kPlayControlNumber, kPopUpSignature, ControlKind::PopUp, "", {"Random", "In order"}},
        {kChangeWithSongControlNumber,
         kCheckBoxSignature,
         ControlKind::CheckBox,
         "Change the movie at once",
         {}},
        {kStartAtMatchControlNumber,
         kCheckBoxSignature,
         ControlKind::CheckBox,
         "Start where the song is found",
         {}},
        {kCancelControlNumber, kPushButtonSignature, ControlKind::PushButton, "Cancel", {}},
        {kOKControlNumber, kPushButtonSignature, ControlKind::PushButton, "OK", {}},
    };
    // A pop-up's value is its item number: the items stand where the numbers say.
    const std::vector<std::string>& methods = expected[6].items;
    // Pop-up values are 1-based item numbers, so each constant minus one must index its item. For
    // example, kSearchMethodBrowse must be 1 to reach "Browse" at index 0. Row 6 of the table is
    // the search pop-up and row 7 is the play pop-up.
    EXPECT_EQ(methods[kSearchMethodBrowse - 1], "Browse");
    EXPECT_EQ(methods[kSearchMethodOr - 1], "Or");
    EXPECT_EQ(methods[kSearchMethodAnd - 1], "And");
    EXPECT_EQ(methods[kSearchMethodNone - 1], "None");
    EXPECT_EQ(expected[7].items[kPlayModeRandom - 1], "Random");
    EXPECT_EQ(expected[7].items[kPlayModeInOrder - 1], "In order");
    // The counts must match before the loop indexes both sequences by the same i. A missing or
    // extra control stops the test here instead of reading past either one.
    ASSERT_EQ(window->controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ControlSpec& control = window->controls[i];
        // The trace names the control's object id, so a failing comparison says which control it
        // was.
        SCOPED_TRACE(control.objectId);
        EXPECT_EQ(control.id.id, expected[i].id);
        EXPECT_EQ(control.id.signature, expected[i].signature);
        EXPECT_EQ(control.kind, expected[i].kind);
        EXPECT_EQ(control.label, expected[i].label);
        EXPECT_EQ(control.items, expected[i].items);
    }
    // Cancel is at index 10, just before OK, not last. Its position is pinned because closing the
    // window presses it.
    EXPECT_NE(window->controls.back().objectId, "cancel");
    EXPECT_EQ(window->controls[10].objectId, "cancel") << "closing the window presses it";
}

// A control name is a four-character signature, a colon and a decimal id. A negative id and a
// space inside the signature are accepted. A missing number, a missing colon, a three-character
// signature, trailing characters, a number too large for SInt32 and an empty name all give
// nullopt.
TEST(Nib, ControlNames) {
    const std::pair<const char*, std::optional<ControlID>> cases[] = {
        {"cbox:3", ControlID{FourCC("cbox"), 3}},
        {"pmnu:-8", ControlID{FourCC("pmnu"), -8}},
        {"ab c:12", ControlID{FourCC("ab c"), 12}},
        {"cbox:", std::nullopt},
        {"cbox3", std::nullopt},
        {"cbx:3", std::nullopt},
        {"cbox:3x", std::nullopt},
        {"cbox:99999999999", std::nullopt},
        {"", std::nullopt},
    };
    for (auto [name, expected] : cases) {
        SCOPED_TRACE(name);
        std::optional<ControlID> id = ParseControlName(name);
        // The presence check comes first, so the two optionals are dereferenced only when both
        // hold a value.
        ASSERT_EQ(id.has_value(), expected.has_value());
        if (id) {
            EXPECT_EQ(id->signature, expected->signature);
            EXPECT_EQ(id->id, expected->id);
        }
    }
}

// The description has a named check button outside any window, then a window holding a checked
// box, a combo with active 1 of two items, a combo with active 7 of one item, and an unnamed
// button.
TEST(Nib, ValuesAndControlsOutsideWindows) {
    std::string error;
    std::optional<NibDescription> nib = ParseNib(R"(<interface>
        <object class="GtkCheckButton" id="loose"><property name="name">cbox:1</property></object>
        <object class="GtkWindow" id="w">
          <child><object class="GtkBox" id="b">
            <child><object class="GtkCheckButton" id="on">
              <property name="name">cbox:2</property><property name="active">True</property>
            </object></child>
            <child><object class="GtkComboBoxText" id="pick">
              <property name="name">pmnu:3</property><property name="active">1</property>
              <items><item>a</item><item>b</item></items>
            </object></child>
            <child><object class="GtkComboBoxText" id="none">
              <property name="name">pmnu:4</property><property name="active">7</property>
              <items><item>a</item></items>
            </object></child>
            <child><object class="GtkButton" id="plain"/></child>
          </object></child>
        </object></interface>)",
                                                 &error);
    ASSERT_TRUE(nib) << error;
    ASSERT_EQ(nib->windows.size(), 1u);
    const auto& controls = nib->windows[0].controls;
    // Only named widgets inside a window count. The loose box and the unnamed button leave three
    // controls.
    ASSERT_EQ(controls.size(), 3u) << "the loose box and the unnamed button are no controls";
    EXPECT_EQ(controls[0].initialValue, 1);
    // GTK's active index 1 (item "b") becomes item number 2, because values are 1-based.
    EXPECT_EQ(controls[1].initialValue, 2);
    EXPECT_EQ(controls[2].initialValue, 0) << "an item out of range selects nothing";
}

// The three inputs are an unclosed interface, empty text, and an interface with no window. Each
// must fail and leave a non-empty reason in error.
TEST(Nib, UnusableDescriptionsSayWhy) {
    for (const char* text : {"<interface><object class=\"GtkWindow\" id=\"w\">", "",
                             "<interface><object class=\"GtkBox\" id=\"b\"/></interface>"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ParseNib(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
