#include "ui/core/per_game.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ui::per_game {

namespace {

struct Enrolled {
    const void* cell = nullptr;
    detail::Reset reset = nullptr;
};

constinit local::Local<std::vector<Enrolled>> CELLS{[] { return std::vector<Enrolled>{}; }};

}  // namespace

void detail::enrol(const void* cell, Reset reset) {
    CELLS.slot().push_back({cell, reset});
}

void end() {
    // A first value may build another cell, which joins the list meanwhile.
    std::vector<Enrolled>& cells = CELLS.slot();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Enrolled e = cells[i];
        e.reset(e.cell);
    }
}

}  // namespace ui::per_game
