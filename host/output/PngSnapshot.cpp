/*
 * Wraps the caller's pixels in a cairo image surface that borrows them without copying. Cairo
 * encodes the surface as PNG into path.part, and that file is then renamed over path.
 */
#include "PngSnapshot.h"

#include <cairo.h>
#include <cstdio>
#include <memory>

namespace zt::host {

Expected<void> WritePng(const std::filesystem::path& path, const uint8_t* pixels, int width,
                        int height, int rowBytes) {
    // CAIRO_FORMAT_RGB24 is exactly the port's layout: 32 bits a pixel, the top
    // byte unused, red-green-blue below it in native byte order.
    if (rowBytes < cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width))
        return Failure{"the frame's rows are too short for cairo"};
    // The unique_ptr destroys the surface on every return path; the pixel memory stays the
    // caller's.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels), CAIRO_FORMAT_RGB24, width,
                                            height, rowBytes),
        &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Failure{cairo_status_to_string(cairo_surface_status(surface.get()))};

    std::filesystem::path partial = path;
    partial += ".part";
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), partial.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        // A partial file left by a failed encode is removed, so no .part files pile up in the
        // snapshot folder.
        std::remove(partial.c_str());
        return Failure{"cannot write " + path.string() + ": " + cairo_status_to_string(status)};
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    // The .part file sits in the same folder as path, so the rename does not cross file systems; a
    // failed rename also removes it.
    if (ec) {
        std::remove(partial.c_str());
        return Failure{"cannot write " + path.string() + ": " + ec.message()};
    }
    return {};
}

} // namespace zt::host
