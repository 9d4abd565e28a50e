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
    // The parsed map without its picture's bytes, which the card reads from
    // the file when it shows the map.
    std::shared_ptr<const ka::kam::Scenario> scenario;
    bool has_picture = false;  // the map file holds a picture of its own
    bool from_mod = false;     // a map the active mod brings
    i18n::Lang lang = i18n::Lang::En;
    bool lang_known = true;  // false: the map did not tell its language (`lang` English)
};

}  // namespace ui
