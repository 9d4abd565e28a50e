// A box of map cells, x1 and y1 exclusive, and its growing cell by cell.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ui {

struct CellBox {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    bool operator==(const CellBox&) const = default;
};

// Grows the box, none yet or not, to hold cell (x, y).
inline void grow(std::optional<CellBox>& box, std::int32_t x, std::int32_t y) {
    if (!box) {
        box = CellBox{x, y, x + 1, y + 1};
        return;
    }
    box->x0 = std::min(box->x0, x);
    box->y0 = std::min(box->y0, y);
    box->x1 = std::max(box->x1, x + 1);
    box->y1 = std::max(box->y1, y + 1);
}

}  // namespace ui
