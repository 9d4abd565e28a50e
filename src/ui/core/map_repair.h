// The one result of the hub's map check.
#pragma once

#include <string>
#include <vector>

namespace ui {

// What the check restored, and why the rest could not be (empty when
// nothing failed).
struct MapRepair {
    std::vector<std::string> restored;
    std::string failure;
};

}  // namespace ui
