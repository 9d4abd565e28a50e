// The harness's action runner: plays an action list on one game the way the
// screens would, with the screens' state, their dialog queue and the sound,
// music and animation cues they would set off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "ka/kam.h"
#include "record/value.h"
#include "rules/battle/av.h"
#include "rules/battle/battle.h"
#include "rules/difftest/actions.h"
#include "rules/difftest/state.h"
#include "rules/game/game.h"

namespace ka::install {
struct KaInstall;
}

namespace difftest {

// Which screen would be showing.
struct Screen {
    struct Map {};
    struct Building {};
    struct Battle {
        rules::battle::Battle battle;
    };
    struct Ended {};
    std::variant<Map, Building, Battle, Ended> now;

    bool map() const { return std::holds_alternative<Map>(now); }
    bool building() const { return std::holds_alternative<Building>(now); }
    bool ended() const { return std::holds_alternative<Ended>(now); }
    rules::battle::Battle* battle() {
        Battle* b = std::get_if<Battle>(&now);
        return b ? &b->battle : nullptr;
    }
};

struct QueuedDialog {
    std::optional<std::uint16_t> script_window;
    bool chord = false;
    bool question = false;
    bool cued = false;
    bool offer = false;
    bool operator==(const QueuedDialog&) const = default;
};

struct QueuedShow {
    std::optional<std::uint16_t> tie;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const QueuedShow&) const = default;
};

// The game and what is shown of it, once the runner is done.
struct View {
    rules::game::Game game;
    std::optional<rules::battle::Battle> battle;
    bool building = false;
};

// The open tab's value when no tab is open.
inline constexpr std::uint8_t NO_TAB = 8;
// The settling's bound on passes.
inline constexpr std::uint32_t SETTLE_PASSES = 200000;
// The battle AI's bound on steps per call.
inline constexpr std::uint32_t AI_STEPS = 10000;

class Runner {
  public:
    // The install is borrowed and must outlive the runner.
    explicit Runner(const ka::install::KaInstall* install = nullptr) : install(install) {}

    std::optional<rules::game::Game> game;
    Screen screen;
    std::string map_name;
    std::deque<QueuedDialog> dialogs;
    std::vector<std::string> notes;
    av::AvLog av;
    std::deque<QueuedShow> shows;
    std::optional<ka::kam::Scenario> scenario;
    const ka::install::KaInstall* install = nullptr;
    std::shared_ptr<const rules::content::Content> content_cache;
    std::uint8_t music_track = 1;
    bool entered_building = false;
    bool music_change = false;
    bool market_side = false;
    bool gold_on_leaving = false;
    std::uint8_t open_tab_now = NO_TAB;

    // Plays one action, then settles; a message ends the run.
    base::Result<void, std::string> apply(const Action& action);

    // --- Records (they read the runner and change nothing) ---
    // The state after action `step`; none without a game.
    std::optional<State> state(std::uint64_t step) const;
    // The screen view: null without a game, else an object.
    record::Value look() const;
    // The battle figures: null outside a battle.
    record::Value raw() const;

    // --- Map inputs ---
    void click(std::int32_t x, std::int32_t y);
    void wait(std::uint32_t hours);
    void answer(bool yes);
    void ok();
    void note(std::string text);
    // The game and its shown battle or building window; none without a game.
    static std::optional<View> into_view(Runner&& runner);

    // --- Settling ---
    void settle();
    void handle(std::vector<rules::game::Event> events);
    void close_dialog();

    // --- Battles ---
    void battle_play_ai();
    void battle_act(std::uint8_t side, std::int32_t row, std::int32_t col);
    void battle_pass();
    void battle_auto();
    void finish_battle(const rules::battle::Battle& battle);

    // --- Building windows ---
    bool in_building(std::string_view op);
    void open_tab(std::uint8_t tab);
    void buy(std::uint64_t slot);
    void sell(std::uint64_t slot);
    void hire(std::uint64_t slot);
    void heal(std::uint64_t unit, bool resurrection);
    void learn(std::uint64_t slot);
    void take(std::uint64_t slot);
    void close_building();

    // --- Map windows ---
    bool map_window(std::string_view op);
    void cast(std::uint64_t slot, std::optional<std::int32_t> army);
    void equip(std::uint64_t slot, std::uint64_t unit);

  private:
    base::Result<void, std::string> new_game(const NewGame& action);
    void sfx(std::string_view name);
    void anim(std::string_view name, std::optional<std::string> text = std::nullopt);
    void music(std::string_view name);
    std::string hero_cell() const;
    std::uint8_t chord_number();
    bool players_turn();
};

// The map text without white space round it and without its trailing
// ".KAm", then ".kam", endings: "demo" names the built-in demo.
std::string_view map_stem(std::string_view map);

// The card reference "{side}:{row}:{col}" of a fighter.
std::string card_ref(const rules::battle::Battle& battle, std::size_t fighter);
// The cues of one action outcome of the acting fighter.
void log_hit(av::AvLog& log, const rules::battle::Battle& battle, std::size_t actor,
             const rules::battle::ActReport& outcome);
void log_move(av::AvLog& log, const rules::battle::Battle& battle, std::size_t fighter);
// The name of a map music track (0 to 7).
std::string_view map_music(std::uint8_t track);

}  // namespace difftest
