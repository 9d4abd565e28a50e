// One playable map of the scenario list, and the one result of the hub's
// map check.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "i18n.h"

namespace ka::kam {
struct Scenario;
}

namespace ui {

struct ScenarioEntry {
    std::string name;  // the map's name as its list gives it
    std::filesystem::path path;
    std::shared_ptr<const ka::kam::Scenario> scenario;
    bool from_mod = false;  // a map the active mod brings
    i18n::Lang lang = i18n::Lang::En;
};

// What the hub's map check restored, and why the rest could not be
// (empty when nothing failed).
struct MapRepair {
    std::vector<std::string> restored;
    std::string failure;
};

}  // namespace ui
