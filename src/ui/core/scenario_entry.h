// One playable map of the scenario list, and that map as one game reads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/game/scenario_ref.h"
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

// The map a game starts on: an entry's file read once, its scenario parsed
// from those bytes, which the game keeps as its map bytes under their
// reference. A file that could not be read at all leaves the listed map to
// play, with neither: such a game cannot be saved.
struct GameMap {
    std::string name;  // the entry's
    std::shared_ptr<const ka::kam::Scenario> scenario;
    std::optional<rules::save::ScenarioRef> ref;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

}  // namespace ui
