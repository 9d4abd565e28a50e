// The list of playable older-game maps: the maps of the install (the mod's
// game folder when a mod is active) followed by the maps installed from the
// hub, each parsed in full. Built at start-up, after an install or mod change,
// after imports and after hub repairs, never per frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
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

namespace hub_maps {

// The active mod's map gate.
struct Gate {
    virtual ~Gate() = default;
    // How many maps the gate lists.
    virtual std::size_t maps() const = 0;
    // 0 the base game's, 1 the mod's, 2 not shown.
    virtual std::uint8_t group(std::string_view file_name, bool install_has_same) const = 0;
};

// The base game's maps as the mod layer tells them apart.
struct BaseMaps {
    virtual ~BaseMaps() = default;
    virtual bool is_base(const std::filesystem::path& map) const = 0;
};

// What the list asks of the hub and the installed mods. This default knows
// no hub folder, so only the install's maps are listed.
struct Source {
    virtual ~Source() = default;
    virtual std::optional<std::filesystem::path> local_dir() const { return std::nullopt; }
    virtual std::filesystem::path maps_dir(const std::filesystem::path& hub) const {
        return hub / "maps";
    }
    virtual std::unique_ptr<Gate> gate(const std::filesystem::path& /*hub*/) const {
        return nullptr;
    }
    virtual std::unique_ptr<BaseMaps> base_maps(
        const std::vector<ka::install::MapEntry>& /*base*/) const {
        return nullptr;
    }
    // Whether the install already has the same map as the hub's file.
    virtual bool install_has_same(const std::filesystem::path& /*file*/,
                                  const std::vector<std::filesystem::path>& /*install*/) const {
        return false;
    }
    virtual std::vector<std::filesystem::path> damaged(const std::filesystem::path& /*hub*/) const {
        return {};
    }
    // Language codes of the hub's map files by lower-cased file name.
    virtual std::map<std::string, std::string> cached_langs(
        const std::filesystem::path& /*hub*/) const {
        return {};
    }
    // The files of a folder in listing order.
    virtual std::vector<std::filesystem::path> list_dir(const std::filesystem::path& dir) const;
};

// The source in use on this thread (the default unless one was set).
const Source& source();
// Sets the source (none: back to the default); the caller keeps it alive.
void set_source(const Source* source);

}  // namespace hub_maps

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
