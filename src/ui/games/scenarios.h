// The list of playable older-game maps: the maps of the install (the mod's
// game folder when a mod is active) followed by the maps installed from the
// hub, each read up to a large scenario picture of its own. Built at
// start-up, after an install or mod change, after imports and after hub
// repairs, never per frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ka/install/maps.h"
#include "ka/map_lang.h"
#include "ui/core/scenario_entry.h"

namespace ka::install {
struct KaInstall;
}
namespace ka::kam {
struct Scenario;
}
namespace rules::content {
class Content;
}

namespace ui {

// ScenarioEntry (ui/core/scenario_entry.h): one playable map.

// The interface language of a map's texts; English when unknown.
i18n::Lang lang_of(std::optional<ka::map_lang::MapLang> lang);
// The entry of one map, or none (logged) when it cannot be read.
std::optional<ScenarioEntry> load_entry(const ka::install::MapEntry& map,
                                        std::optional<std::string_view> lang_hint);
// The install's entries, then the hub's.
std::vector<ScenarioEntry> scenarios_of(const ka::install::KaInstall* install);
// The hub's entries alone.
std::vector<ScenarioEntry> hub_entries(const ka::install::KaInstall* install);

// The install's rule content; `impossible` on sets the difficulty value to
// 100, off to 120, unset keeps the tables'. None without an install.
std::shared_ptr<const rules::content::Content> ka_content_of(
    const ka::install::KaInstall* install, std::optional<std::string_view> data_prefix,
    std::optional<bool> impossible);

}  // namespace ui
