/*
 * Hands a picture's size and pixels to the platform's PNG writer; success becomes none, failure
 * the error text.
 */
#include "ui/draw/png.h"

#include "gfx/image.h"

namespace ui {

std::optional<std::string> write_png(const Picture& picture, const std::filesystem::path& path) {
    auto written = gfx::write_png(path, gfx::Image{picture.width, picture.height, picture.pixels});
    if (!written) return written.error();
    return std::nullopt;
}

}  // namespace ui
