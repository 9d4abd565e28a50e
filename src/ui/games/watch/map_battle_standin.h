// What the watch view needs of the world map screen and of the battle
// screen until they land: the watched map drawn as a plain tile picture, the
// world events told as one line, and a battle view that replays a battle's
// recorded acts on its own copy. Replaced by ui::world_view (MapView,
// WATCH_AREA, watch_map, describe) and ui::battle_view::BattleView. UI thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "local.h"
#include "rules/battle/battle.h"
#include "rules/game/events.h"
#include "rules/game/game.h"
#include "rules/recording/actions.h"

namespace ui::watch::standin {

// The watched map's camera: the tile at the middle of the area.
struct MapView {
    std::optional<std::pair<float, float>> centre;
};

// The screen area the watched map may use; none outside the watch view.
inline constinit local::Local<std::optional<gfx::Rect>> WATCH_AREA{
    [] { return std::optional<gfx::Rect>{}; }};

// Draws the replayed game's map inside WATCH_AREA, the camera on the hero
// when `follow` is set.
void watch_map(const rules::game::Game& game, MapView& view, bool follow, std::uint32_t ms);

// The one-line text of a world event; none for events the map tells nothing of.
std::optional<std::string> describe(const rules::game::Event& event, const rules::game::Game& game);

// Seconds of a recorded act at 1×.
inline constexpr float ACT_SECONDS = 0.5f;

class BattleView {
  public:
    static BattleView replay(rules::battle::Battle battle,
                             std::vector<rules::recording::actions::BattleAct> acts);

    // Steps the battle by its recorded acts (the enemy by its own AI) at the
    // replay speed unless paused, writes it back into the game and draws it.
    // True once the battle is decided.
    bool frame_replay(rules::game::Game& game, float delta);
    std::pair<rules::battle::Battle, std::vector<rules::recording::actions::BattleAct>>
    take_replay();

    rules::battle::Battle battle;
    std::optional<std::deque<rules::recording::actions::BattleAct>> queue;
    bool animating = false;  // an effect animation plays
    std::uint8_t replay_speed = 1;
    bool paused = false;
    float wait = 0.0f;  // seconds at 1× until the next step
};

}  // namespace ui::watch::standin
