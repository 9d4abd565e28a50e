/*
 * Carries out staging requests that wait for a given frame: opening a screen and setting a quality
 * preset, each read from an environment variable as "frame:what". The frame number must match
 * exactly, so a request whose frame is not asked about is not made up later. The two list openers
 * at the end go by a flag instead and answer yes once, with a slot that remembers it.
 */
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string>

#include "rules/economy/town.h"
#include "runtime/diag.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/display/quality_preset.h"
#include "ui/games/saves/save_list.h"
#include "ui/staging/staging.h"
#include "ui/staging/values.h"

namespace ui::snapshot {

namespace {

// The screen a deferred opening names by its first segment; none for others.
std::optional<Screen> named_screen(AppContext& app, std::string_view name) {
    if (name == "map") return Screen(screens::WorldMap{});
    if (name == "load") {
        screens::Load load;
        // The list is told whether it was opened over a running game, and its view is made to
        // match.
        load.from_game = app.game.has_value();
        load.view = std::make_shared<saves::LoadView>(saves::LoadView::make(!app.game));
        return Screen(std::move(load));
    }
    if (name == "army") return Screen(screens::Army{});
    if (name == "hero" || name == "journal") return Screen(screens::Hero{});
    if (name == "menu") return Screen(screens::Menu{});
    if (name == "spells") return Screen(screens::SpellBook{});
    return std::nullopt;
}

// The building window of location N ("building:N"), when the game has one.
std::optional<Screen> building_screen(AppContext& app, std::string_view what) {
    // Both the game and its content are needed, since first_tab reads the content.
    if (!app.game || !app.game->content) return std::nullopt;
    const std::vector<std::string_view> parts = cut_all(what, ':');
    if (parts.size() < 2) return std::nullopt;
    const auto n = unsigned_decimal(parts[1]);
    auto& locations = app.game->world.locations;
    if (!n || *n >= locations.size()) return std::nullopt;
    const auto tab = rules::town::first_tab(locations[*n], *app.game->content);
    if (!tab) return std::nullopt;
    // Set only after all the checks have passed, so a request that fails leaves the hero's
    // location alone.
    app.game->location = *n;
    screens::Building building;
    building.view.tab = static_cast<building_view::BuildingTab>(*tab);
    return Screen(std::move(building));
}

}  // namespace

// Returns true when something was opened on this frame. With "30:hero,60:building:2" frame 30
// opens the hero window and frame 60 the building at location 2.
bool open_later(AppContext& app, std::uint64_t frame) {
    const auto list = env_text("MORVEK_SCENE_OPEN");
    if (!list) return false;
    for (std::string_view item : cut_all(*list, ',')) {
        // Cut at the first colon only, so "60:building:2" keeps "building:2" whole for
        // building_screen.
        const auto parts = cut_first(item, ':');
        if (!parts) continue;
        const auto at = unsigned_decimal(base_trim(parts->first));
        // Entries for other frames are passed over. The first one that matches decides the result,
        // and a second one for the same frame is not reached.
        if (!at || *at != frame) continue;
        const std::string_view what = parts->second;
        const auto start = std::chrono::steady_clock::now();
        // The minimap and the key help are opened through the app and do not replace the current
        // screen here.
        if (what == "minimap") {
            app.calls.open_minimap();
            return true;
        }
        if (what == "keys") {
            app.help_open = true;
            return true;
        }
        const std::string_view first = what.substr(0, what.find(':'));
        std::optional<Screen> screen =
            first == "building" ? building_screen(app, what) : named_screen(app, first);
        if (!screen) {
            diag::log(fmt::format("MORVEK_SCENE_OPEN={}: cannot open that here", item));
            return false;
        }
        // The time logged below covers building the screen and storing it, not drawing it.
        app.screen = std::move(*screen);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        diag::log(fmt::format("opened {}: {:.1f} ms to set up", what, took.count()));
        return true;
    }
    return false;
}

static std::optional<quality_preset::Preset> preset_named(std::string_view word) {
    using quality_preset::Preset;
    if (word == "original") return Preset::Original;
    if (word == "low") return Preset::Low;
    if (word == "medium") return Preset::Medium;
    if (word == "high") return Preset::High;
    return std::nullopt;
}

// Takes a single "frame:preset" pair, such as "20:low"; an unknown preset name changes nothing.
void preset_later(AppContext& app, std::uint64_t frame) {
    const auto value = env_text("MORVEK_SCENE_PRESET");
    if (!value) return;
    const auto parts = cut_first(*value, ':');
    if (!parts) return;
    const auto at = unsigned_decimal(base_trim(parts->first));
    if (!at || *at != frame) return;
    if (auto preset = preset_named(base_trim(parts->second)))
        quality_preset::set(app.settings, *preset);
}

bool open_mod_list() {
    // The slot is tested first and set only when the flag is on, so the answer is true a single
    // time.
    if (MOD_LIST_OPENED.slot() || !flag("MORVEK_SCENE_MOD_LIST")) return false;
    MOD_LIST_OPENED.slot() = true;
    return true;
}

bool open_language_list() {
    if (LANGUAGE_OPENED.slot() || !flag("MORVEK_SCENE_LANGUAGE")) return false;
    LANGUAGE_OPENED.slot() = true;
    return true;
}

}  // namespace ui::snapshot
