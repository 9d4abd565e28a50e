// The battle screen's state: one rules battle wrapped with what the screen
// needs to show and drive it frame by frame (the step being animated, the
// search AI's thinkers, the quick-battle worker, the replay queue, the hit
// shake, the log line, the exit dialog's state and the battle code). The map
// battle, the custom battle and the replay watcher each own one, boxed. UI
// thread only, but for the quick-battle worker's own clone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/thread.h"
#include "gfx/types.h"
#include "rules/battle/acts.h"
#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/content/units.h"
#include "runtime/local.h"
#include "ui/draw/render_cache.h"

namespace rules::battle::max_ai {
class MaxThinker;
}
namespace rules::game {
struct Game;
}
namespace ka::install {
struct KaInstall;
}
namespace ui::assets {
class Assets;
}
namespace rules::custom {
class Session;
}
namespace ui {
class Screen;
}

namespace ui::battle_view {

// What the options hand the battle screen, copied from the settings every
// frame: the animation speed 0..99 (none: the screen's own pace) and the
// hit shake.
struct BattleOptions {
    std::optional<float> anim_speed;
    bool hit_shake = false;
    bool operator==(const BattleOptions&) const = default;
};
inline constinit local::Local<BattleOptions> OPTIONS{[] { return BattleOptions{}; }};

// The playback speed last chosen on this thread; a new view starts with it.
inline constinit local::Local<std::uint8_t> SPEED{[] { return std::uint8_t{1}; }};

// MORVEK_HIT_SHAKE is "1" once trimmed (read once per thread).
bool env_hit_shake();
// The hit shake is on: by the option or by the environment.
bool hit_shake_on();
// The animation speed percentage when known, within 0..100.
std::optional<float> anim_percent();

using rules::battle::Battle;
using rules::battle::Fighter;
using BattleAct = rules::recording::actions::BattleAct;

// Whether anything happened since a mark was taken.
struct TurnMark {
    std::optional<std::size_t> active;
    std::size_t log = 0;
    std::int32_t actions = 0;
    std::uint32_t round = 0;

    static TurnMark of(const Battle& battle);
    bool operator==(const TurnMark&) const = default;
};

// An action being shown: its approach, strike and echo phases.
struct ActionFx {
    std::size_t actor = 0;
    float elapsed = 0;
    std::vector<Fighter> before;  // every fighter before the step
    rules::battle::ActReport step;
    float approach = 0;
    float strike = 0;
    std::uint8_t echo = 2;
    bool cue_struck = false;
    bool cue_echoed = false;

    // The animation's end in seconds, by its echo.
    float end() const;
    std::uint8_t kind() const { return static_cast<std::uint8_t>(step.primary.kind); }
};
// A card moving from the cell it left to the one it entered.
struct CardMoveFx {
    std::size_t actor = 0;
    float elapsed = 0;
    gfx::Vec2 from;
    gfx::Vec2 to;
    float length = 0;
};
// A passed action: 0.1 s.
struct PassFx {
    std::size_t actor = 0;
    float elapsed = 0;
};
using Fx = std::variant<ActionFx, CardMoveFx, PassFx>;

std::size_t actor_of(const Fx& fx);
float elapsed_of(const Fx& fx);

struct Layout;
struct Up;
struct MapBehind;

// What the quick-battle worker sends back.
struct QuickResult {
    Battle battle;
    rules::battle::PatchGlobals patch;
};

// The quick-battle worker: its thread and the channel it closes however it
// ends. Dropped while it still runs, it hands the thread to a holder that
// joins it once the channel is closed.
class QuickWorker {
  public:
    QuickWorker(std::shared_ptr<base::Channel<QuickResult>> rx, base::Thread thread);
    QuickWorker(QuickWorker&&) noexcept = default;
    QuickWorker& operator=(QuickWorker&&) noexcept;
    ~QuickWorker();

    // The result, none while the worker computes.
    struct Gone {};
    using Poll = std::variant<std::monostate, QuickResult, Gone>;
    Poll poll();

  private:
    void hand_over();
    std::shared_ptr<base::Channel<QuickResult>> rx_;
    base::Thread thread_;
};

// Joins the handed-over workers whose channels are closed; all of them,
// waiting, with `all`. The count still running.
std::size_t reap_workers(bool all);

struct Shake {
    float strength = 0;
    float length = 0;
    float elapsed = 0;
    // The strength still left.
    float left() const;
};

class BattleView {
  public:
    BattleView();
    ~BattleView();
    BattleView(BattleView&&) noexcept;
    BattleView& operator=(BattleView&&) noexcept;

    // A battle begun by the caller or still arranging.
    static BattleView unbegun(Battle battle);
    // Begins the battle first.
    static BattleView make(Battle battle);
    static BattleView custom(Battle battle, std::array<bool, 2> ai);
    // Watching a recorded battle; its acts begin it.
    static BattleView replay(Battle battle, std::vector<BattleAct> acts);

    // The battle and the acts still queued, in order.
    static std::pair<Battle, std::vector<BattleAct>> take_replay(BattleView view);

    // Unit names again after the language changed.
    void retitle(const ka::install::KaInstall& install, std::optional<std::string_view> prefix);
    // The battle code to the clipboard, with its note.
    void copy_battle_code();
    // "round 3, Player 2 alive, 40 hp, Enemy 0 alive, 0 hp, Victory".
    std::string state_line() const;
    // 1 → 2 → 4 → 1, anything else → 2; SPEED follows.
    void next_speed();

    // --- Frames (view_frame.cpp) ---

    // A battle met on the world map: written back every frame, resolved at
    // its end; the world map or the victory screen when it is left. The map
    // message is the toast the world map shows next.
    std::optional<Screen> frame(rules::game::Game& game, const assets::Assets& assets,
                                std::optional<std::string>& message, Up& up);
    // A custom round: 0 again, 1 change armies, 2 main menu, 3 stay.
    std::uint8_t frame_custom(const assets::Assets& assets, rules::custom::Session& session,
                              Up& up);
    // A recorded battle being watched over the map `behind`: whether it is
    // finished.
    bool frame_replay(rules::game::Game& game, const assets::Assets& assets, MapBehind& behind);

    // --- Stepping (advance.cpp) ---

    struct Advanced {
        bool finished = false;
        bool exit_opened = false;
    };
    Advanced advance(const Layout& layout);
    // The fighter as shown while an animation runs.
    const Fighter& fighter(std::size_t i) const;
    void note_log();
    bool decided() const { return battle.outcome() != rules::battle::Outcome::Ongoing; }
    bool both_ai() const { return ai_side[0] && ai_side[1]; }

    // --- Turns and input (input.cpp) ---

    struct CellAt {
        rules::battle::Team side = rules::battle::Team::Player;
        std::uint8_t row = 0;
        std::uint8_t col = 0;
        bool operator==(const CellAt&) const = default;
    };
    std::optional<CellAt> cell_under_mouse(const Layout& layout) const;
    void player_input(const Layout& layout, std::size_t active);
    std::optional<rules::battle::StepReport> ai_move();
    std::optional<Fx> replay_act(const Layout& layout, std::size_t active);
    void quick_battle();
    void toggle_watch();
    void controls(const Layout& layout, bool hidden);
    // The cursor the view wants.
    std::uint8_t pointer() const;

    // --- Drawing (view_draw.cpp) ---

    // True when the window's close button was pressed; the game time in
    // whole minutes dates the effect badges.
    bool draw(const Layout& layout, std::string_view title, std::uint64_t game_minutes,
              const assets::Assets& assets);

    // --- Over the board (view_fx.cpp) ---

    // The running action's missile, strike and echo.
    void draw_action(const Layout& layout, gfx::Vec2 off);
    // The experience awards after a victory.
    void draw_experience(const Layout& layout, gfx::Vec2 off);
    // The hovered fighter's sheet, else the active one's on the player's
    // turn, else the hero's; an empty parchment without any.
    void draw_side_sheet(const Layout& layout, const assets::Assets& assets,
                         std::optional<std::size_t> hovered, bool players_turn);
    // What a click on the hovered cell would do, on the player's turn.
    void hint(const Layout& layout) const;

    Battle battle;
    std::optional<Fx> fx;
    std::optional<rules::battle::Awards> xp;
    // The player's squad the fighters came from (their spells' badges);
    // set by the map battle's frame.
    const std::vector<rules::units::Unit>* squad = nullptr;
    std::optional<std::string> line;
    float line_left = 0;
    // (The save record the battle came from is the screen's `start`.)
    std::vector<std::array<bool, 2>> marks;
    std::array<std::unique_ptr<rules::battle::max_ai::MaxThinker>, 2> thinkers;
    std::optional<QuickWorker> quick;
    render_cache::Cached backdrop;
    std::optional<std::deque<BattleAct>> replay_queue;
    std::string code;
    std::optional<std::string> note;
    double note_at = 0;
    TurnMark opened;
    std::optional<TurnMark> pondered;
    bool victory_wait = false;
    float victory_time = 0;
    std::optional<float> speed_override;
    Shake shake;
    std::array<bool, 2> ai_side{false, true};
    bool end_seen = false;
    bool quick_done = false;
    bool exit_open = false;
    bool exit_asked = false;
    std::uint8_t exit_state = 0;
    bool watching = false;
    bool is_custom = false;
    bool paused = false;
    bool can_retreat = false;
    std::uint8_t exit_choice = 7;
    std::uint8_t speed = 1;

  private:
    // Keys and the exit dialog, then the turn; whether the dialog opened.
    bool keys_and_turn(const Layout& layout);
    void take_turn(const Layout& layout);
    void rest_thinkers();
    void ponder();
    void mark(std::size_t fighter, std::uint8_t kind);
    void shake_hit(float hit);
    void age_fx(float step);
};

// The key of a battle effect's frames in the window-art cache, shared by
// every screen that shows them.
std::string effect_key(const ka::data::BattleEffect& effect);
// Effect `number` of the content's seven at progress p over the square;
// whether a frame was drawn.
bool draw_effect(const std::array<ka::data::BattleEffect, 7>& effects, std::uint8_t number,
                 gfx::Rect square, float p);
// Frame `frame` of the effect (the last one past its end) over the square.
bool draw_effect_frame(const std::array<ka::data::BattleEffect, 7>& effects, std::uint8_t number,
                       gfx::Rect square, std::size_t frame);
// The battle window's title: the hero's army against the enemy.
std::string battle_title(const rules::game::Game& game);
// The click hint's box at the pointer: one or two lines.
void draw_hint_box(const std::string& first, const std::string& second, gfx::Color colour, float k);
// The experience title and "+ xp" centred on (x, w) below `top`.
void experience_lines(float x, float w, float top, float scale, float size, std::string_view title,
                      std::int32_t xp);

// The battle code's AI kind: 2 with the search AI, else 1 at built-in AI
// level 2, else 0.
std::uint8_t code_ai_kind(const Battle& battle);

// The action's animation: echo by the rules, lengths by the layout and the
// animation speed.
ActionFx act_fx(const Battle& battle, std::size_t actor, const rules::battle::ActReport& step,
                float distance, std::vector<Fighter> before);
CardMoveFx card_move_fx(const Layout& layout, std::size_t actor, rules::battle::Team side,
                        rules::battle::Cell from, rules::battle::Cell to);
// Which of the content's seven battle effects a strike shows.
std::uint8_t effect_number(const Battle& battle, std::size_t actor, std::uint8_t kind);
// The cue of an action: 11 plus its battle sound.
std::uint8_t action_cue(const Battle& battle, std::size_t actor, std::uint8_t kind);
// The strength of a hit of `amount` on a fighter of `max_hp`, fallen or not.
float hit_strength(std::int32_t amount, std::int32_t max_hp, bool fell);

}  // namespace ui::battle_view
