// The entries the studio places on a map: a building, an army, a point or an
// object at a cell.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace studio::place {

struct Building {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::string_view type;
};
struct Army {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::string_view model;
};
struct Point {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};
struct Object {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::string_view kind;
};
// What to place; the texts are the caller's.
using NewEntry = std::variant<Building, Army, Point, Object>;

}  // namespace studio::place
