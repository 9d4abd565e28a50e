/*
 * Builds the list of playable maps and reads a picked one again for its game. scenarios_of loads
 * the install's maps through load_entry, then appends what hub_entries finds in the hub's maps
 * folder once damaged and hidden files are dropped. A map that cannot be read is logged and left
 * out, so one bad file does not cost the list the others. read_game_map later goes back to the
 * file and keeps its bytes and reference with the scenario. Scenarios and content are handed out
 * as shared pointers to const, so holders share one object that none of them changes.
 */
#include "ui/games/scenarios.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "base/utf8.h"
#include "hub/installed.h"
#include "hub/mods/gates.h"
#include "hub/repair.h"
#include "hub/source.h"
#include "ka/install.h"
#include "ka/install/locate.h"
#include "ka/kam.h"
#include "ka/kam/scan.h"
#include "rules/content/content.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "runtime/diag.h"
#include "ui/games/entry_map.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

// Equal component by component.
bool same_path(const fs::path& a, const fs::path& b) {
    // The four-iterator form makes paths of different length unequal. The disk is not asked:
    // maps//a equals maps/a, but a link and its target differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool damaged_file(const fs::path& file, const std::vector<fs::path>& damaged) {
    return std::any_of(damaged.begin(), damaged.end(),
                       [&](const fs::path& d) { return same_path(d, file); });
}

// The files of a folder in listing order.
std::vector<fs::path> list_dir(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the list then holds
    // what was found until the error, perhaps nothing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) out.push_back(it->path());
    }
    // A directory iterator promises no order. Sorting gives the same files the same places in the
    // list each time.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

i18n::Lang lang_of(std::optional<ka::map_lang::MapLang> lang) {
    return lang && *lang == ka::map_lang::MapLang::Russian ? i18n::Lang::Ru : i18n::Lang::En;
}

std::optional<ScenarioEntry> load_entry(const ka::install::MapEntry& map,
                                        std::optional<std::string_view> lang_hint) {
    // The list reads no large picture: the card reads the picked map's, and
    // a game starts on the map read again (read_game_map).
    std::optional<base::Result<ka::kam::MapScan, ka::KaError>> read;
    try {
        read.emplace(ka::kam::scan_map_file(map.path));
    } catch (const std::bad_alloc&) {
        // One map too big for the memory left is that map refused, not the list.
        diag::log(map.name + ": out of memory reading the map");
        return std::nullopt;
    }
    auto& loaded = *read;
    if (!loaded) {
        diag::log(map.name + ": " + loaded.error().message());
        return std::nullopt;
    }
    const std::string file_name = map.path.filename().string();
    // A file name that is not valid UTF-8 gives way to the entry's name. The label may point into
    // file_name, which has to outlive the language_of call.
    const std::string_view label =
        base::unicode::is_valid(file_name) ? std::string_view(file_name) : map.name;
    ScenarioEntry entry;
    const auto lang =
        ka::map_lang::language_of(lang_hint, ka::map_lang::of_scenario(loaded->scenario), label);
    entry.lang = lang_of(lang);
    // lang_of answers English for an unknown language too; this flag tells the two cases apart.
    entry.lang_known = lang.has_value();
    entry.name = map.name;
    entry.path = map.path;
    // A picture of a few bytes on disk may be 64 MiB once read: a listed map
    // keeps none of it.
    entry.has_picture = loaded->has_picture;
    // Moved after the language lookup, which still reads the scenario.
    entry.scenario = std::make_shared<const ka::kam::Scenario>(std::move(loaded->scenario));
    return entry;
}

// When of_map fails, the game still gets the scenario read for the list, with ref and bytes left
// empty. Bytes that do not parse, or memory running out, give an error instead, and the class
// select screen refuses the map. On success scenario, ref and bytes come from the same read, so
// they belong together.
base::Result<GameMap, std::string> read_game_map(const ScenarioEntry& entry) {
    GameMap out{entry.name, nullptr, std::nullopt, nullptr};
    try {
        auto read = rules::save::of_map(entry.path, entry.name);
        if (!read) {
            diag::log(entry.name + ": " + read.error() + "; this game cannot be saved");
            out.scenario = entry.scenario;
            return out;
        }
        auto parsed = ka::kam::Scenario::from_file_bytes(read->second);
        if (!parsed) {
            std::string error = parsed.error().message();
            diag::log(entry.name + ": " + error);
            return base::err(std::move(error));
        }
        // The picture is dropped while the scenario can still be changed; the next line makes it
        // const.
        parsed->picture.reset();
        out.scenario = std::make_shared<const ka::kam::Scenario>(std::move(*parsed));
        out.ref = std::move(read->first);
        // The bytes are moved out last because the parse above reads them.
        out.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(read->second));
    } catch (const std::bad_alloc&) {
        std::string error = "out of memory reading the map";
        diag::log(entry.name + ": " + error);
        return base::err(std::move(error));
    }
    return out;
}

std::vector<ScenarioEntry> scenarios_of(const ka::install::KaInstall* install) {
    std::vector<ScenarioEntry> out;
    if (install) {
        const auto dir = hub::local_dir();
        // Only an active mod's gate lists maps: the install's are then told
        // apart from the base game's.
        const bool gated = dir && !hub::mods::MapGate::read(*dir).chain.empty();
        // Stays unset when no mod is active, the base folder is not found or its maps cannot be
        // listed.
        std::optional<hub::mods::BaseMaps> base;
        if (gated) {
            if (const auto base_dir = ka::install::base_dir()) {
                if (auto listed = ka::install::list_maps(*base_dir)) {
                    std::vector<fs::path> paths;
                    for (const auto& map : *listed) paths.push_back(map.path);
                    base = hub::mods::BaseMaps::make(paths);
                }
            }
        }
        for (const auto& map : install->maps) {
            auto entry = load_entry(map, std::nullopt);
            if (!entry) continue;
            // Without a base-map table every map counts as the base game's.
            entry->from_mod = gated && base && base->origin(map.path) != hub::mods::MapOrigin::Base;
            out.push_back(std::move(*entry));
        }
    }
    // Runs without an install too, so hub maps alone can fill the list. From here on `hub` names
    // this vector, not the namespace.
    auto hub = hub_entries(install);
    out.insert(out.end(), std::make_move_iterator(hub.begin()), std::make_move_iterator(hub.end()));
    return out;
}

std::vector<ScenarioEntry> hub_entries(const ka::install::KaInstall* install) {
    std::vector<ScenarioEntry> out;
    const auto dir = hub::local_dir();
    if (!dir) return out;
    const hub::mods::MapGate gate = hub::mods::MapGate::read(*dir);
    std::vector<fs::path> install_paths;
    if (install)
        for (const auto& map : install->maps) install_paths.push_back(map.path);
    const hub::mods::InstallMaps in_install = hub::mods::InstallMaps::make(install_paths);
    const auto langs = hub::cached_file_langs(*dir);
    const auto damaged = hub::damaged_map_files(*dir);
    for (const auto& file : list_dir(hub::maps_dir(*dir))) {
        // Damage and gate are settled before load_entry, so a map that will not be listed is not
        // scanned.
        if (damaged_file(file, damaged)) continue;
        const std::string file_name = file.filename().string();
        bool from_mod = false;
        switch (gate.group(fs::path(file_name), in_install.has_same(file))) {
            case hub::mods::MapGroup::Hidden:
                // Goes on to the next file, not just out of the switch.
                continue;
            case hub::mods::MapGroup::Current:
                from_mod = !gate.chain.empty();
                break;
            case hub::mods::MapGroup::BaseGame:
                break;
        }
        std::optional<std::string_view> hint;
        // The table is keyed by the name after lower_full, so a lookup by the raw name could miss.
        // The hint may point into `langs`, which therefore lives outside the loop.
        const auto found = langs.find(rules::save::lower_full(file_name));
        if (found != langs.end()) hint = found->second;
        // A hub map is named by its file name without the extension: Isle.map becomes Isle.
        const ka::install::MapEntry map{file.stem().string(), file};
        auto entry = load_entry(map, hint);
        if (!entry) continue;
        entry->from_mod = from_mod;
        out.push_back(std::move(*entry));
    }
    return out;
}

std::shared_ptr<const rules::content::Content> ka_content_of(
    const ka::install::KaInstall* install, std::optional<std::string_view> data_prefix,
    std::optional<bool> impossible) {
    if (!install) return nullptr;
    auto content = rules::content::Content::from_ka_in(*install, data_prefix);
    // Tests whether a value was given, not whether it is true, so false comes in here as well and
    // sets 120. It has to happen before the content is shared as const.
    if (impossible) content.set_price_percent(*impossible ? 100 : 120);
    return std::make_shared<const rules::content::Content>(std::move(content));
}

}  // namespace ui
