/*
 * Finds the scene a staging text names and runs it. A text such as "building:M:3" is split at its
 * colons; a scene with a menu function gets all that follows the name, while a map scene first has
 * a game staged on the named map and gets what follows the map. The game stays a local value while
 * the scene sets it up, and finish_map_scene puts it into the app only when the scene has
 * succeeded.
 */
#include <algorithm>
#include <array>

#include "ui/core/game_slot.h"
#include "ui/staging/scenes.h"

namespace ui::snapshot {

namespace {

// Adapts the table's argument list to a single optional argument; further segments are ignored.
Staged replay(AppContext& app, Args args) {
    return stage_replay(app, args.empty() ? std::nullopt : std::optional(args[0]));
}

Staged watch(AppContext& app, Args args) {
    return stage_watch(app, args.empty() ? std::nullopt : std::optional(args[0]));
}

// In alphabetical order; "classes" is decided in the game set-up.
constexpr std::array<Scene, 42> SCENES{{
    {"army", nullptr, scene_army},
    {"authors", scene_authors, nullptr},
    {"battle", nullptr, scene_battle},
    {"bench", scene_bench, nullptr},
    {"building", nullptr, scene_building},
    {"chronicle", nullptr, scene_chronicle},
    {"clash", nullptr, scene_clash},
    {"custom", scene_custom, nullptr},
    {"custom-battle", scene_custom_battle, nullptr},
    {"defeat", nullptr, scene_defeat},
    {"editor", scene_editor, nullptr},
    {"event", nullptr, scene_event},
    {"fonts", scene_fonts, nullptr},
    {"hero", nullptr, scene_hero},
    {"holiday-welcome", scene_holiday_welcome, nullptr},
    {"hub", scene_hub, nullptr},
    {"import-notice", scene_import_notice, nullptr},
    {"journal", nullptr, scene_hero},
    {"learnt", nullptr, scene_learnt},
    {"load", scene_load, nullptr},
    {"load-lacking", scene_load_lacking, nullptr},
    {"map", nullptr, scene_map},
    {"menu", nullptr, scene_menu},
    {"message", nullptr, scene_message},
    {"minimap", nullptr, scene_minimap},
    {"options", scene_options, nullptr},
    {"replay", replay, nullptr},
    {"report", nullptr, scene_report},
    {"save", nullptr, scene_save},
    {"scenarios", scene_scenarios, nullptr},
    {"settings", nullptr, scene_settings},
    {"spells", nullptr, scene_spells},
    {"spells-pages", nullptr, scene_spells_pages},
    {"studio", scene_studio, nullptr},
    {"studio-start", scene_studio_start, nullptr},
    {"summary", nullptr, scene_summary},
    {"title", scene_title, nullptr},
    {"tutorial", scene_tutorial, nullptr},
    {"update", scene_update, nullptr},
    {"victory", nullptr, scene_victory},
    {"walk", nullptr, scene_walk},
    {"watch", watch, nullptr},
}};

}  // namespace

// The span looks into the constant table, so it stays valid for the whole run.
std::span<const Scene> scenes() {
    return SCENES;
}

// Names must match exactly, and null means there is no such scene. The pointer leads into the
// constant table and needs no freeing.
const Scene* scene_named(std::string_view name) {
    for (const Scene& s : SCENES)
        if (s.name == name) return &s;
    return nullptr;
}

// The result has at least one segment, which is why try_stage may call front() unchecked. Empty
// segments are kept: "map::x" gives "map", "" and "x". The views point into the caller's text and
// must not outlive it.
std::vector<std::string_view> segments(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = text.find(':');
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

base::Result<std::size_t, std::string> index_of(const std::vector<ScenarioEntry>& list,
                                                std::string_view name) {
    // The first of several equal names wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return i;
    return base::err("no map " + std::string(name) + " in the install");
}

Staged try_stage(AppContext& app, std::string_view text) {
    const std::vector<std::string_view> parts = segments(text);
    const std::string_view name = parts.front();
    const Scene* scene = scene_named(name);
    // Menu scenes leave here, before the staged text is stored or the current game is dropped.
    if (scene && scene->menu) return scene->menu(app, Args(parts).subspan(1));
    if (parts.size() < 2) return base::err(std::string("no map named"));
    const std::string_view map = parts[1];
    if (name == "classes") return stage_classes(app, map);
    // Stored as copies before the scene runs, because scene_building reads the end of this text.
    STAGED_TEXT.slot() = std::string(text);
    STAGED_MAP.slot() = std::string(map);
    // What the scene sets of the game's windows belongs to the staged game,
    // which goes into an empty slot: a game staged before ends first.
    app.game.reset();
    auto game = staged_game(app, map);
    if (!game) return base::err(game.error());
    common_parameters(app, *game);
    // Tested after the game is made, so an unknown scene on a missing map is normally reported as
    // a missing map.
    if (!scene || !scene->map) return base::err("unknown scene " + std::string(name));
    auto screen = scene->map(app, *game, Args(parts).subspan(2));
    if (!screen) return base::err(screen.error());
    finish_map_scene(app, std::move(*game), std::move(*screen));
    return {};
}

}  // namespace ui::snapshot
