// The scene catalogue's handler table and the staged game that every map
// scene is set up on: read from a save or built from a listed map, shaped by
// the common parameters, and handed to the app only when its scene staged.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/game/game.h"
#include "runtime/local.h"
#include "ui/core/screen.h"
#include "ui/shell/app/seams.h"
#include "ui/staging/staging.h"

namespace ui::snapshot {

// The segments after the scene name (for a map scene, after the map name).
using Args = std::span<const std::string_view>;

// A scene that needs no game: it acts on the app.
using MenuStage = Staged (*)(App& app, Args args);
// A scene on the staged game: the screen it shows, or its error.
using MapStage = base::Result<Screen, std::string> (*)(App& app, rules::game::Game& game,
                                                       Args args);

struct Scene {
    std::string_view name;
    MenuStage menu = nullptr;  // one of the two
    MapStage map = nullptr;
};

// The catalogue, by name.
std::span<const Scene> scenes();
const Scene* scene_named(std::string_view name);

// The scene text cut at every ":", empty segments kept.
std::vector<std::string_view> segments(std::string_view text);

// The staged game of a map scene: MORVEK_SCENE_SAVE's game, else a new game
// of the listed map with the new-game screen's experimental rules.
base::Result<rules::game::Game, std::string> staged_game(App& app, std::string_view map);
// The common parameters of every map scene, in their order.
void common_parameters(App& app, rules::game::Game& game);
// The hero class choice for the listed map ("classes").
Staged stage_classes(App& app, std::string_view map);
// The finishing steps: the screen, a look around, the scroll slots, the shown
// area, then the game handed to the app.
void finish_map_scene(App& app, rules::game::Game game, Screen screen);

// The argument at `i`, none past the last.
inline std::optional<std::string_view> arg(Args args, std::size_t i) {
    if (i < args.size()) return args[i];
    return std::nullopt;
}

// The scene text and map name being staged, for the scenes that read them.
inline constinit local::Local<std::string> STAGED_TEXT{[] { return std::string(); }};
inline constinit local::Local<std::string> STAGED_MAP{[] { return std::string(); }};

// Every cell of the map explored.
void reveal_all(rules::game::Game& game);

// The scenes that need no game.
Staged scene_title(App& app, Args args);
Staged scene_fonts(App& app, Args args);
Staged scene_holiday_welcome(App& app, Args args);
Staged scene_update(App& app, Args args);
Staged scene_tutorial(App& app, Args args);
Staged scene_custom(App& app, Args args);
Staged scene_studio_start(App& app, Args args);
Staged scene_authors(App& app, Args args);
Staged scene_options(App& app, Args args);
Staged scene_bench(App& app, Args args);
Staged scene_scenarios(App& app, Args args);
Staged scene_import_notice(App& app, Args args);
Staged scene_hub(App& app, Args args);
Staged scene_load(App& app, Args args);
Staged scene_load_lacking(App& app, Args args);
Staged scene_custom_battle(App& app, Args args);
Staged scene_editor(App& app, Args args);
Staged scene_studio(App& app, Args args);
// The studio scene's selectors and options: up to two leading segments
// without "=", then every segment as an option.
seams::Studio::Preselection preselection(Args rest);

// The map scenes.
using Shown = base::Result<Screen, std::string>;
Shown scene_map(App& app, rules::game::Game& game, Args args);
Shown scene_walk(App& app, rules::game::Game& game, Args args);
Shown scene_clash(App& app, rules::game::Game& game, Args args);
Shown scene_minimap(App& app, rules::game::Game& game, Args args);
Shown scene_army(App& app, rules::game::Game& game, Args args);
Shown scene_hero(App& app, rules::game::Game& game, Args args);
Shown scene_chronicle(App& app, rules::game::Game& game, Args args);
Shown scene_summary(App& app, rules::game::Game& game, Args args);
Shown scene_menu(App& app, rules::game::Game& game, Args args);
Shown scene_save(App& app, rules::game::Game& game, Args args);
Shown scene_settings(App& app, rules::game::Game& game, Args args);
Shown scene_spells(App& app, rules::game::Game& game, Args args);
Shown scene_spells_pages(App& app, rules::game::Game& game, Args args);
Shown scene_battle(App& app, rules::game::Game& game, Args args);
Shown scene_building(App& app, rules::game::Game& game, Args args);
Shown scene_event(App& app, rules::game::Game& game, Args args);
Shown scene_report(App& app, rules::game::Game& game, Args args);
Shown scene_defeat(App& app, rules::game::Game& game, Args args);
Shown scene_learnt(App& app, rules::game::Game& game, Args args);
Shown scene_victory(App& app, rules::game::Game& game, Args args);
Shown scene_message(App& app, rules::game::Game& game, Args args);

}  // namespace ui::snapshot
