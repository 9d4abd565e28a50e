// Night-window glow of building sprites: the window and door boxes of the
// built-in sprite points document, and the glow mask found from the dark,
// enclosed panes of a picture.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace ka::gfx {
struct Image;
}

namespace ka::windows {

// x0 ≤ x < x1 and y0 ≤ y < y1, in sprite pixels.
struct Box {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    bool operator==(const Box&) const = default;
};

using BoxMap = std::map<std::uint64_t, std::vector<Box>>;

// The "window" and "door" boxes of each sprite, in document order; empty when
// the text is not JSON or has no "sprites" object. Lenient: a key is any
// hexadecimal number with an optional "+", and a box keeps its integer
// members, dropped unless exactly four remain.
BoxMap parse_boxes(std::string_view text);

// The sprite's boxes from the built-in document (read on first use).
const std::vector<Box>& boxes_of(std::uint64_t key);

// One intensity per pixel, row by row from the top: 255 inside a window pane,
// 90 on its rim, softened, and 0 on every pixel that is not opaque.
std::vector<std::uint8_t> emissive(const gfx::Image& picture, std::span<const Box> boxes);

}  // namespace ka::windows
