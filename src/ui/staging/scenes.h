// The scene catalogue's handler table and the staged game that every map
// scene is set up on: read from a save or built from a listed map, shaped by
// the common parameters, and handed to the app (its slot emptied first) only
// when its scene staged.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/game/game.h"
#include "runtime/local.h"
#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/staging/staging.h"

namespace ui::snapshot {

// The segments after the scene name (for a map scene, after the map name).
using Args = std::span<const std::string_view>;

// A scene that needs no game: it acts on the app.
using MenuStage = Staged (*)(AppContext& app, Args args);
// A scene on the staged game: the screen it shows, or its error.
using MapStage = base::Result<Screen, std::string> (*)(AppContext& app, rules::game::Game& game,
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
base::Result<rules::game::Game, std::string> staged_game(AppContext& app, std::string_view map);
// The common parameters of every map scene, in their order.
void common_parameters(AppContext& app, rules::game::Game& game);
// The hero class choice for the listed map ("classes").
Staged stage_classes(AppContext& app, std::string_view map);
// The finishing steps: the screen, the game handed to the app, a look
// around, the scroll slots, the shown area.
void finish_map_scene(AppContext& app, rules::game::Game game, Screen screen);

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
Staged scene_title(AppContext& app, Args args);
Staged scene_fonts(AppContext& app, Args args);
Staged scene_holiday_welcome(AppContext& app, Args args);
Staged scene_update(AppContext& app, Args args);
Staged scene_tutorial(AppContext& app, Args args);
Staged scene_custom(AppContext& app, Args args);
Staged scene_studio_start(AppContext& app, Args args);
Staged scene_authors(AppContext& app, Args args);
Staged scene_options(AppContext& app, Args args);
Staged scene_bench(AppContext& app, Args args);
Staged scene_scenarios(AppContext& app, Args args);
Staged scene_import_notice(AppContext& app, Args args);
Staged scene_hub(AppContext& app, Args args);
Staged scene_load(AppContext& app, Args args);
Staged scene_load_lacking(AppContext& app, Args args);
Staged scene_custom_battle(AppContext& app, Args args);
Staged scene_editor(AppContext& app, Args args);
Staged scene_studio(AppContext& app, Args args);
// The studio scene's selectors and options: up to two leading segments
// without "=", then every segment as an option.
StudioPreselection preselection(Args rest);

// The map scenes.
using Shown = base::Result<Screen, std::string>;
Shown scene_map(AppContext& app, rules::game::Game& game, Args args);
Shown scene_walk(AppContext& app, rules::game::Game& game, Args args);
Shown scene_clash(AppContext& app, rules::game::Game& game, Args args);
Shown scene_minimap(AppContext& app, rules::game::Game& game, Args args);
Shown scene_army(AppContext& app, rules::game::Game& game, Args args);
Shown scene_hero(AppContext& app, rules::game::Game& game, Args args);
Shown scene_chronicle(AppContext& app, rules::game::Game& game, Args args);
Shown scene_summary(AppContext& app, rules::game::Game& game, Args args);
Shown scene_menu(AppContext& app, rules::game::Game& game, Args args);
Shown scene_save(AppContext& app, rules::game::Game& game, Args args);
Shown scene_settings(AppContext& app, rules::game::Game& game, Args args);
Shown scene_spells(AppContext& app, rules::game::Game& game, Args args);
Shown scene_spells_pages(AppContext& app, rules::game::Game& game, Args args);
Shown scene_battle(AppContext& app, rules::game::Game& game, Args args);
Shown scene_building(AppContext& app, rules::game::Game& game, Args args);
Shown scene_event(AppContext& app, rules::game::Game& game, Args args);
Shown scene_report(AppContext& app, rules::game::Game& game, Args args);
Shown scene_defeat(AppContext& app, rules::game::Game& game, Args args);
Shown scene_learnt(AppContext& app, rules::game::Game& game, Args args);
Shown scene_victory(AppContext& app, rules::game::Game& game, Args args);
Shown scene_message(AppContext& app, rules::game::Game& game, Args args);

}  // namespace ui::snapshot
