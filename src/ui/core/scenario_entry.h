// One playable map of the scenario list.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/i18n.h"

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
    bool lang_known = true;  // false: the map did not tell its language (`lang` English)
};

}  // namespace ui
