// The Catmull-Rom resize of the depth model's input, from stb_image_resize.
#include "depth/model.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "base/panic.h"

namespace depth::model {

// Expects tightly packed RGB rows, three bytes a pixel; the zero strides passed below mean just
// that. An empty source with a non-empty target gives all-zero pixels.
std::vector<std::uint8_t> resize_catmull_rom(std::span<const std::uint8_t> rgb, std::uint32_t sw,
                                             std::uint32_t sh, std::uint32_t dw, std::uint32_t dh) {
    // Widening dw first keeps the product from wrapping in 32 bits.
    std::vector<std::uint8_t> out(std::size_t{dw} * dh * 3);
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return out;
    const int done = stbir_resize_uint8_generic(
        rgb.data(), static_cast<int>(sw), static_cast<int>(sh), 0, out.data(), static_cast<int>(dw),
        static_cast<int>(dh), 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
        STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
    // stb returns 0 on failure, for instance when its working memory can't be allocated.
    if (done == 0) base::panic("the Catmull-Rom resize failed");
    return out;
}

}  // namespace depth::model
