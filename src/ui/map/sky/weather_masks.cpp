/*
 * Turns one terrain code a cell into two byte masks, shrinks each mask plane to the box of its
 * marked cells and hashes the map's size and codes into a seed. The weather mask's four channels
 * fill boxes 0 to 3 and the lowland red channel box 4, so a channel moved in one step must move in
 * the other. That order differs from Kind, where LowlandRain is 2.
 */
#include "ui/map/sky/weather_masks.h"

#include <algorithm>

namespace ui::weather {

MaskTexels mask_texels(std::span<const std::uint8_t> codes, bool holiday) {
    MaskTexels out;
    out.weather.assign(codes.size() * 4, 0);
    out.lowland.assign(codes.size() * 4, 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint8_t c = codes[i];
        std::uint8_t* w = out.weather.data() + i * 4;
        std::uint8_t* l = out.lowland.data() + i * 4;
        // The holiday look only adds snow: code 8 then has red and green both at 255.
        w[0] = c == 14 || c == 15 || (holiday && c >= 3 && c <= 15) ? 255 : 0;
        w[1] = c == 8 || c == 9 ? 255 : 0;
        // Codes 3 and 11 carry half heat here because they also carry full ash in alpha.
        w[2] = c == 10 || c == 13 ? 255 : (c == 3 || c == 11 ? 128 : 0);
        w[3] = c == 3 || c == 11 ? 255 : 0;
        l[0] = c >= 5 && c <= 7 ? 255 : 0;
        l[3] = 255;
    }
    return out;
}

MaskBoxes mask_boxes(std::span<const std::uint8_t> weather, std::span<const std::uint8_t> lowland,
                     std::uint32_t width) {
    MaskBoxes boxes;
    if (width == 0) return boxes;
    const std::size_t cells = std::max(weather.size(), lowland.size()) / 4;
    for (std::size_t i = 0; i < cells; ++i) {
        const auto x = static_cast<std::int32_t>(i % width);
        const auto y = static_cast<std::int32_t>(i / width);
        // The buffers may differ in length, so each is checked before it is read.
        if (i * 4 + 3 < weather.size()) {
            for (std::size_t p = 0; p < 4; ++p)
                if (weather[i * 4 + p] > 1) grow(boxes[p], x, y);
        }
        if (i * 4 < lowland.size() && lowland[i * 4] > 1) grow(boxes[4], x, y);
    }
    return boxes;
}

std::uint64_t map_seed(std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> codes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto eat = [&h](std::uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (int i = 0; i < 4; ++i) eat(static_cast<std::uint8_t>(width >> (8 * i)));
    for (int i = 0; i < 4; ++i) eat(static_cast<std::uint8_t>(height >> (8 * i)));
    for (const std::uint8_t c : codes) eat(c);
    return h;
}

}  // namespace ui::weather
