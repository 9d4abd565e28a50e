// Stand-in for the minimap's shown layer (`ui::minimap::SHOWN`) that the
// sprites' war fog reads: empty until the minimap lands.
#pragma once

#include <cstdint>
#include <vector>

namespace standin::minimap {

struct Shown {
    std::uint64_t generation = 0;
    std::int32_t width = 0;  // the map the layer was made for
    std::int32_t height = 0;
    std::vector<std::uint8_t> values;  // one a cell, 255: fully covered
};
// This thread's shown layer.
Shown& shown();

}  // namespace standin::minimap
