/*
 * Makes and uses the window's frame buffer, one cairo RGB24 surface whose pixels a port also
 * writes to, so cairo and the plug-in share the same memory. Make builds the surface first and
 * then the port on its data. CopyScaledFrom and WritePng go through cairo, so each one flushes the
 * surface before the port or the PNG writer reads the raw bytes.
 */
#include "WindowFrameBuffer.h"

#include "PngSnapshot.h"

namespace zt::host {

// Sides must lie from 1 to WindowLimits::kLargest, so the port's 16-bit Rect can hold them; any
// other size gives nothing.
std::optional<WindowFrameBuffer> WindowFrameBuffer::Make(WindowSize size) {
    if (size.width <= 0 || size.height <= 0 || size.width > WindowLimits::kLargest ||
        size.height > WindowLimits::kLargest)
        return std::nullopt;
    WindowFrameBuffer buffer;
    buffer.size_ = size;
    // cairo zero-fills a new image surface: black, as x-8-8-8.
    buffer.surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    if (cairo_surface_status(buffer.surface_.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    Rect bounds = buffer.rect();
    // The port uses cairo's own stride, which may be wider than 4 bytes times the width, so rows
    // line up with cairo's.
    buffer.port_.reset(
        NewPortOnPixels(reinterpret_cast<Ptr>(cairo_image_surface_get_data(buffer.surface())),
                        cairo_image_surface_get_stride(buffer.surface()), &bounds));
    if (buffer.port_ == nullptr) return std::nullopt;
    return buffer;
}

// Scales each axis on its own, so the picture may stretch: 200x100 into 400x300 scales by 2 across
// and 3 down.
void WindowFrameBuffer::CopyScaledFrom(const WindowFrameBuffer& other) {
    cairo_t* cr = cairo_create(surface());
    cairo_scale(cr, double(size_.width) / other.size_.width,
                double(size_.height) / other.size_.height);
    cairo_set_source_surface(cr, other.surface(), 0, 0);
    // SOURCE replaces this buffer's pixels rather than blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The port reads and writes the pixels directly from now on.
    cairo_surface_flush(surface());
}

Expected<void> WindowFrameBuffer::WritePng(const std::filesystem::path& path) const {
    // Pending cairo drawing must reach the memory before the raw bytes are read.
    cairo_surface_flush(surface());
    return zt::host::WritePng(path, cairo_image_surface_get_data(surface()), size_.width,
                              size_.height, cairo_image_surface_get_stride(surface()));
}

} // namespace zt::host
