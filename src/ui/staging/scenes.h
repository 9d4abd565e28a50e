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
#include "ui/core/screen.h"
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

}  // namespace ui::snapshot
