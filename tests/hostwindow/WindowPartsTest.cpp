// The window's parts that need no display: its title for a song and the
// plug-in's size limits.
#include <gtest/gtest.h>

#include "WindowLimits.h"
#include "WindowTitle.h"

namespace zt::host {
namespace {

// An absent song gives "Zoetropica". Artist and title are joined by an en dash, and either one
// stands alone when the other is empty. Invalid UTF-8 bytes (0xff, and a lone 0xc3 at the end)
// come out as U+FFFD.
TEST(WindowTitle, NamesTheArtistAndTitleOrTheProgram) {
    struct Case {
        std::optional<Song> song;
        const char* title;
    };
    const Case cases[] = {
        {std::nullopt, "Zoetropica"},
        {Song{"Jazz", "Miles Davis", "Kind of Blue", "So What"}, "Miles Davis \u2013 So What"},
        {Song{"Jazz", "", "Kind of Blue", "So What"}, "So What"},
        {Song{"Jazz", "Miles Davis", "Kind of Blue", ""}, "Miles Davis"},
        {Song{"Jazz", "", "Kind of Blue", ""}, "Zoetropica"},
        {Song{"", "Bj\u00f6rk", "", "J\u00f3ga"}, "Bj\u00f6rk \u2013 J\u00f3ga"},
        {Song{"", "Bad\xff", "", "Bytes\xc3"}, "Bad\ufffd \u2013 Bytes\ufffd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowTitleFor(c.song), c.title);
}

// The limits allow widths 64 to 640 and heights from 48 upward. Because maxHeight is 0, heights
// are capped only at kLargest, as 99999 shows.
TEST(WindowLimits, KeepSizesWithinTheRegisteredLimits) {
    PlayerRegisterVisualPluginMessage registration{};
    registration.minWidth = 64;
    registration.minHeight = 48;
    registration.maxWidth = 640;
    registration.maxHeight = 0; // no maximum
    WindowLimits limits = WindowLimits::FromRegistration(registration);
    struct Case {
        WindowSize asked, given;
    };
    const Case cases[] = {
        {{320, 240}, {320, 240}},
        {{10, 10}, {64, 48}},
        {{0, -5}, {64, 48}},
        {{9999, 9999}, {640, 9999}},
        {{99999, 99999}, {640, WindowLimits::kLargest}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limits.Clamp(c.asked), c.given) << c.asked.width << "x" << c.asked.height;

    // A registration whose maximum is below its minimum, or negative: the minimum holds.
    registration.maxWidth = 10;
    // A negative minimum height is raised to 1, so a height of 0 comes out as 1.
    registration.minHeight = -3;
    limits = WindowLimits::FromRegistration(registration);
    // A width of 200 gives 64: maxWidth 10 is below minWidth 64, and the minimum wins.
    EXPECT_EQ(limits.Clamp({200, 0}), (WindowSize{64, 1}));
}

} // namespace
} // namespace zt::host
