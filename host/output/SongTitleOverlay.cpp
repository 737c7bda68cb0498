/*
 * Draws the playing song's title and artist as a caption at the frame's upper left. LayOut renders
 * the text once into a premultiplied ARGB buffer with cairo and Pango. DrawOver blends that buffer
 * into the port at an opacity that fades in, holds and fades out, and first saves the pixels it
 * covers so Restore can put them back. savedPort_ ties those saved pixels to the one port they
 * came from; Forget drops them without writing anything.
 */
#include "SongTitleOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace zt::host {
namespace {

constexpr SongTitleOverlay::Micros kFadeIn{300'000};
constexpr SongTitleOverlay::Micros kFadeOut{700'000};

// The caption's sizes for a frame: the title's text size, and the margin to
// the frame's edges (the panel's inner padding is half of it).
int TitleSize(int frameHeight) {
    // For example, a 480-pixel frame gives 30-pixel titles and an 18-pixel margin; the text size
    // stays between 10 and 64.
    return std::clamp(frameHeight / 16, 10, 64);
}
int Margin(int frameHeight) {
    return std::max(4, TitleSize(frameHeight) * 3 / 5);
}

struct PangoLayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, PangoLayoutDeleter>;

// A one-line layout of text in DejaVu Sans at size pixels, cut with an
// ellipsis to width pixels.
LayoutPtr MakeLine(PangoContext* context, const std::string& text, int size, bool bold, int width) {
    LayoutPtr layout(pango_layout_new(context));
    // The layout keeps its own copy of the description, so it is freed right after.
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, double(size) * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    pango_layout_set_single_paragraph_mode(layout.get(), true);
    // Pango widths are in 1/PANGO_SCALE pixel units; the floor of one pixel keeps the width
    // positive, so the ellipsis always has a limit.
    pango_layout_set_width(layout.get(), std::max(1, width) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    return layout;
}

void RoundedRectangle(cairo_t* cr, double width, double height, double radius) {
    cairo_new_sub_path(cr);
    // Four quarter arcs go clockwise from the top right corner, and cairo joins them with the
    // straight edges.
    cairo_arc(cr, width - radius, radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, width - radius, height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, radius, height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// One caption pixel (premultiplied ARGB) at the given opacity over one frame
// pixel (xRGB); the pad byte stays 0.
inline uint32_t Blend(uint32_t caption, uint32_t frame, uint32_t opacity) {
    // opacity runs from 0 to 256, so >>8 scales by opacity/256. For example, caption alpha 200 at
    // opacity 128 gives 100, and the frame keeps 155/255 of itself.
    uint32_t alpha = ((caption >> 24) * opacity) >> 8;
    uint32_t keep = 255 - alpha;
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        // Caption channels are already premultiplied, so only opacity scales them; the min keeps
        // rounding from pushing the sum past 255.
        uint32_t s = (((caption >> shift) & 0xFF) * opacity) >> 8;
        uint32_t d = (frame >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s + (d * keep + 127) / 255) << shift;
    }
    return out;
}

} // namespace

void SongTitleOverlay::SongChanged(const Song& song, const Rect& drawRect, Micros now) {
    // A repeat of the same title and artist while the caption is still visible does not restart
    // its fade.
    if (song_ && song_->title == song.title && song_->artist == song.artist && OpacityAt(now) > 0)
        return; // the same caption is showing: it goes on
    song_ = song;
    shownAt_ = now;
    // A song with neither title nor artist shows no caption.
    if (song.title.empty() && song.artist.empty()) song_.reset();
    // The layout is made now at the frame's size, so DrawOver only redoes it when the frame size
    // changes.
    LayOut(drawRect.right - drawRect.left, drawRect.bottom - drawRect.top);
}

void SongTitleOverlay::SongStopped() {
    song_.reset();
}

int SongTitleOverlay::OpacityAt(Micros now) const {
    if (!song_) return 0;
    Micros t = now - shownAt_;
    if (t < Micros(0) || t >= kShownFor) return 0;
    // For example, 150 ms after showing, opacity is 256*150000/300000 = 128; the last 700 ms fall
    // off the same way.
    if (t < kFadeIn) return int(256 * t.count() / kFadeIn.count());
    Micros left = kShownFor - t;
    if (left < kFadeOut) return int(256 * left.count() / kFadeOut.count());
    return 256;
}

void SongTitleOverlay::LayOut(int frameWidth, int frameHeight) {
    layoutWidth_ = frameWidth;
    layoutHeight_ = frameHeight;
    // Clearing savedPort_ drops any saved pixels, because saved_ is resized below to the new
    // caption.
    width_ = height_ = 0;
    savedPort_ = nullptr;
    if (!song_ || frameWidth <= 0 || frameHeight <= 0) return;

    const int titleSize = TitleSize(frameHeight);
    const int margin = Margin(frameHeight);
    // For example, margin 18 gives padding 11, and in a 640-wide frame that leaves 640-36-22 = 582
    // pixels for text.
    const int padding = std::max(3, margin / 2 + 2);
    const int textWidth = frameWidth - 2 * margin - 2 * padding;
    if (textWidth < titleSize) return; // too narrow for any text

    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fonts);
    // With no title, the artist takes the bold first line and no second line is made.
    const std::string& first = song_->title.empty() ? song_->artist : song_->title;
    const std::string second = song_->title.empty() ? std::string() : song_->artist;
    LayoutPtr title = MakeLine(context, first, titleSize, true, textWidth);
    LayoutPtr artist =
        second.empty() ? nullptr : MakeLine(context, second, titleSize * 3 / 4, false, textWidth);
    // The layouts hold their own reference to the context, so it can be released here.
    g_object_unref(context);

    PangoRectangle titleExtent{}, artistExtent{};
    pango_layout_get_pixel_extents(title.get(), nullptr, &titleExtent);
    if (artist) pango_layout_get_pixel_extents(artist.get(), nullptr, &artistExtent);
    const int gap = artist ? titleSize / 5 : 0;
    width_ = std::max(titleExtent.width, artistExtent.width) + 2 * padding;
    // With no artist, artistExtent and gap stay zero, so the panel is the title's height plus
    // padding.
    height_ = titleExtent.height + gap + artistExtent.height + 2 * padding;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_t* cr = cairo_create(surface);
    RoundedRectangle(cr, width_, height_, std::min(padding, height_ / 2));
    cairo_set_source_rgba(cr, 0.04, 0.04, 0.07, 0.62);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_move_to(cr, padding, padding);
    pango_cairo_show_layout(cr, title.get());
    if (artist) {
        cairo_set_source_rgba(cr, 0.86, 0.88, 0.92, 1);
        cairo_move_to(cr, padding, padding + titleExtent.height + gap);
        pango_cairo_show_layout(cr, artist.get());
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // saved_ matches caption_ in size, which is enough because DrawOver only ever saves the
        // caption's area clipped smaller.
        caption_.assign(size_t(width_) * size_t(height_), 0);
        saved_.assign(caption_.size(), 0);
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Rows are copied one by one because cairo's stride may be wider than width*4.
        for (int y = 0; y < height_; ++y)
            std::memcpy(&caption_[size_t(y) * size_t(width_)], data + ptrdiff_t(y) * stride,
                        size_t(width_) * 4);
    } else {
        // On a cairo failure the zero size makes DrawOver draw nothing.
        width_ = height_ = 0;
    }
    cairo_surface_destroy(surface);
}

void SongTitleOverlay::Restore(CGrafPtr port) {
    // Only the port the pixels came from gets them back. Clearing savedPort_ first makes a second
    // Restore do nothing.
    if (savedPort_ == nullptr || savedPort_ != port) return;
    savedPort_ = nullptr;
    PixMapHandle pixMap = GetPortPixMap(port);
    char* base = pixMap != nullptr ? GetPixBaseAddr(pixMap) : nullptr;
    if (base == nullptr) return;
    const SInt32 rowBytes = GetPixRowBytes(pixMap);
    const Rect& bounds = (*pixMap)->bounds;
    // savedRect_ is the clipped area DrawOver wrote, in port coordinates; saved_ holds its rows
    // packed at that width.
    const size_t width = size_t(savedRect_.right - savedRect_.left);
    const uint32_t* from = saved_.data();
    char* row = base + ptrdiff_t(savedRect_.top - bounds.top) * rowBytes +
                ptrdiff_t(savedRect_.left - bounds.left) * 4;
    for (int y = savedRect_.top; y < savedRect_.bottom; ++y, row += rowBytes, from += width)
        std::memcpy(row, from, width * 4);
}

void SongTitleOverlay::Forget() {
    savedPort_ = nullptr;
}

void SongTitleOverlay::DrawOver(CGrafPtr port, const Rect& drawRect, Micros now) {
    // Any earlier save is dropped first, so an early return leaves nothing for Restore to write
    // back.
    savedPort_ = nullptr;
    const int opacity = OpacityAt(now);
    if (opacity <= 0 || port == nullptr) return;
    const int frameWidth = drawRect.right - drawRect.left,
              frameHeight = drawRect.bottom - drawRect.top;
    // When the frame is resized the layout is redone, so margins and text sizes follow the new
    // height.
    if (frameWidth != layoutWidth_ || frameHeight != layoutHeight_) LayOut(frameWidth, frameHeight);
    if (width_ == 0 || height_ == 0) return;

    PixMapHandle pixMap = GetPortPixMap(port);
    // Only 32-bit pixels match the caption's layout; a port with any other depth is left alone.
    if (pixMap == nullptr || *pixMap == nullptr || (*pixMap)->pixelSize != 32) return;
    char* base = GetPixBaseAddr(pixMap);
    if (base == nullptr) return;
    const SInt32 rowBytes = GetPixRowBytes(pixMap);
    const Rect& bounds = (*pixMap)->bounds;

    // The caption's place at the frame's upper left (the window's reading
    // progress line takes the lower left), clipped to the frame and to the
    // port: nothing outside either is read or written.
    const int margin = Margin(frameHeight);
    const int captionLeft = drawRect.left + margin;
    const int captionTop = drawRect.top + margin;
    // For example, with drawRect at 0,0, margin 18 and a 200x60 caption, the caption covers
    // 18..218 across and 18..78 down, cut to the frame and the port's bounds.
    const int left = std::max({captionLeft, int(drawRect.left), int(bounds.left)});
    const int top = std::max({captionTop, int(drawRect.top), int(bounds.top)});
    const int right = std::min({captionLeft + width_, int(drawRect.right), int(bounds.right)});
    const int bottom = std::min({captionTop + height_, int(drawRect.bottom), int(bounds.bottom)});
    if (left >= right || top >= bottom) return;

    const size_t width = size_t(right - left);
    uint32_t* save = saved_.data();
    const uint32_t* caption =
        &caption_[size_t(top - captionTop) * size_t(width_) + size_t(left - captionLeft)];
    char* row = base + ptrdiff_t(top - bounds.top) * rowBytes + ptrdiff_t(left - bounds.left) * 4;
    for (int y = top; y < bottom; ++y, row += rowBytes, caption += width_, save += width) {
        auto* pixels = reinterpret_cast<uint32_t*>(row);
        // The covered pixels are saved before blending, so Restore undoes exactly this area.
        std::memcpy(save, pixels, width * 4);
        for (size_t x = 0; x < width; ++x)
            pixels[x] = Blend(caption[x], pixels[x], uint32_t(opacity));
    }
    savedPort_ = port;
    savedRect_ = Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

} // namespace zt::host
