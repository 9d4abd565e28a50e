// rules::game::Game: the whole state of one single-hero game.
//
// Shape: `Game` is a plain value record (a struct) holding every field, saved
// and transient alike; the screens read the fields directly. The rules that
// work on a game are free functions over `Game&` (or `const Game&`) in
// namespace rules::game, one header/source pair per group of rules:
//
//     game/events.h     Event, DayReport, Tribute, Foe and their JSON forms
//     game/action.h     the player-action wrapper (ActionScope)
//     game/settings.h   rule settings, keep-xp adoption, stamp_last, queries
//     game/start.h      building a game, troop units, automatic promotion
//     game/routes.h     the hero's tile, destinations and routes
//     game/contacts.h   step contacts, look around, event chord, meetings
//     day/actions.h     squad and trade actions and their errors
//
// Later rule groups (time flow, economy, world AI, triggers, saves) add their
// own files the same way and never need to touch this header. Copies are
// deep and independent: only the read-only content (and, once attached, the
// story and the map bytes) is shared, as std::shared_ptr<const T>.
#pragma once

#include "rules/content/content.h"
#include "rules/content/spell_records.h"
#include "rules/content/units.h"
#include "rules/events/chronicle.h"
#include "rules/events/engine.h"
#include "rules/events/journal.h"
#include "rules/game/cheats.h"
#include "rules/game/events.h"
#include "rules/game/next_map.h"
#include "rules/game/pause.h"
#include "rules/game/replay_ref.h"
#include "rules/game/scenario_ref.h"
#include "rules/game/ships.h"
#include "rules/items/pack.h"
#include "rules/map/fog.h"
#include "rules/map/map.h"
#include "rules/records/clash.h"
#include "rules/records/news.h"
#include "rules/records/offer.h"
#include "rules/records/pending_plans.h"
#include "rules/records/sim_cell.h"
#include "rules/records/stats.h"
#include "rules/records/trigger_state.h"
#include "rules/world/clock.h"
#include "rules/world/marks.h"
#include "rules/world/rng.h"
#include "rules/world/world.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rules::triggers {
struct Story;
}
namespace rules::recording::session {
struct Shared;
}

namespace rules::game {

// A value held on the heap that copies deeply: records too large to keep
// inline, copied whole with the game.
template <class T>
class Boxed {
  public:
    Boxed() : p_(std::make_unique<T>()) {}
    explicit Boxed(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Boxed(const Boxed& o) : p_(std::make_unique<T>(*o.p_)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& o) {
        if (this != &o) p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    friend bool operator==(const Boxed& a, const Boxed& b) { return *a.p_ == *b.p_; }

  private:
    std::unique_ptr<T> p_;
};

using Point = std::pair<float, float>;
using LocationIndex = std::uint64_t;
using ArmyIndex = std::uint64_t;
// An event with the slice that made it.
using Stamped = std::pair<std::uint64_t, Event>;

// One opened stretch of fog waiting to be shown on the map.
struct Shown {
    std::vector<map::Tile> cells;               // the cells that became visible
    map::Tile centre{0, 0};                     // where the camera is to look
    std::optional<std::uint16_t> after_window;  // a story window to close first
    std::int32_t radius = 0;
    bool operator==(const Shown&) const = default;
};

// The copy a battle start keeps so that a retreat can undo the battle.
struct BattleUndo {
    std::vector<units::Unit> squad;
    std::vector<world::Army> armies;
    // For a garrison foe: the location index and its garrison troops.
    std::optional<std::pair<LocationIndex, std::vector<world::Troop>>> garrison;
    bool operator==(const BattleUndo&) const = default;
};

struct Game {
    // Defined in game.cpp: the members' copies and destructors are built there
    // once rather than in every file that holds a game.
    Game();
    Game(const Game&);
    Game(Game&&) noexcept;
    Game& operator=(const Game&);
    Game& operator=(Game&&) noexcept;
    ~Game();

    // --- Saved fields, in their written order ---
    content::ExperimentalRules experimental;
    std::vector<units::Unit> squad;  // index 0 is the hero
    std::int32_t gold = 0;
    std::int32_t mana = 0;
    clock::Clock clock;
    Point pos{0.0f, 0.0f};
    std::vector<map::Tile> path;
    world::World world;
    std::optional<LocationIndex> location;
    std::optional<LocationIndex> bridge_stood_on;
    std::optional<Foe> foe;
    std::optional<map::Tile> back_to;
    pack::Pack pack;
    std::optional<std::uint32_t> held_item;
    std::vector<std::uint8_t> spells;
    fog::Fog fog;
    std::optional<map::Tile> goal;
    std::uint64_t start_day = 0;
    std::uint64_t battles = 0;
    std::optional<Boxed<events::EventEngine>> script;  // absent in the demo
    std::vector<Event> pending;
    std::vector<Event> effect_events;
    std::vector<std::array<std::int32_t, 3>> pending_reveals;  // column, row, radius
    std::set<std::uint8_t> met_armies;
    std::optional<std::uint32_t> talk_to;  // army uid
    bool point_zeroed = false;
    std::set<std::uint8_t> beaten_armies;
    std::set<std::uint8_t> ai_beaten;
    ai::AiStats ai_stats;
    std::vector<ai::AiNews> ai_log;
    std::uint8_t archetype = 1;
    std::vector<magic::ActiveSpell> effects;  // read from older saves only
    std::optional<std::uint64_t> map_start;
    std::optional<save::ScenarioRef> origin;
    std::optional<std::string> campaign;
    std::optional<Boxed<script::NextMap>> carried;
    bool wide_row = false;
    std::optional<ships::Ship> ship;
    bool ship_bought = false;
    std::optional<LocationIndex> ship_yard;
    std::optional<std::uint64_t> noon_due;
    std::optional<std::uint32_t> speed_set;
    std::optional<std::uint8_t> hero_figure;
    bool step_flag = false;
    std::int32_t hero_strength_bd = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> facing;
    std::optional<std::uint64_t> noon_from;
    bool scan_on_close = false;
    std::optional<std::string> hero_name;  // trimmed, never empty
    journal::History journal;
    chronicle::Chronicle chronicle;
    std::optional<std::pair<LocationIndex, economy::VillageOffer>> offer;
    std::int32_t offer_roll = 0;
    std::int32_t offer_mana_due = 0;
    std::optional<LocationIndex> offered_at;
    std::optional<economy::VillageOffer> last_offer;
    std::int32_t stored_income = 0;
    bool mana_short = false;
    cheats::CheatState cheats;
    std::optional<marks::RunMark> run_mark;
    triggers::TriggerState triggers;

    // --- Transient fields ---
    std::shared_ptr<const content::Content> content;
    rng::Rng rng{1};
    std::uint32_t event_rng = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> map_bytes;  // null: none
    std::optional<recording::file::ReplayRef> replay;
    // The recording session attached to the game; null while not recorded.
    std::shared_ptr<recording::session::Shared> session;
    std::shared_ptr<const triggers::Story> story;  // null: none attached
    std::optional<std::uint32_t> music_wait;
    std::uint64_t stretches = 0;
    std::uint32_t asks = 0;
    std::vector<Stamped> finished_events;
    std::vector<Stamped> held;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> event_marks;  // (slice, count)
    std::vector<Shown> reveals;
    std::vector<std::pair<std::uint64_t, Shown>> held_reveals;
    float walk_pace = 1.0f;
    float step_elapsed = 0.0f;
    float since_step = 0.0f;
    float stretch_minutes = 0.0f;
    std::optional<std::pair<Point, Point>> hero_glide;
    std::optional<map::Tile> step_from;
    std::pair<bool, bool> walk_flags{false, false};  // (walked, waited)
    std::optional<std::uint64_t> stop_at_stretch;
    std::optional<std::uint32_t> ask_limit;
    std::optional<std::uint32_t> step_base;
    bool snapped = false;
    bool snap_due = false;
    std::optional<std::string> noon_label;
    std::optional<std::vector<std::uint8_t>> meeting_marks;
    std::uint32_t wait_ticks = 0;
    std::optional<std::uint32_t> endless_wait;
    std::optional<magic::Reading> reading;
    std::vector<std::uint32_t> queued_casts;
    std::pair<std::optional<LocationIndex>, std::optional<LocationIndex>> click_buildings;
    std::optional<LocationIndex> waiting_entry;
    bool improved_ai = false;
    bool max_ai = false;
    bool max_guard = false;
    bool keep_formation = false;
    bool allow_unit_benching = true;
    bool pursue = true;
    bool battle_marks = true;
    bool army_list = false;
    bool leader_caption = true;
    bool keep_xp_pending = false;
    ai::SimCacheCell sim_cache;      // simulated battles of the world AI
    ai::PendingPlans pending_plans;  // plans on the planner threads

    // --- Battle bookkeeping (battles) ---
    std::optional<BattleUndo> battle_undo;  // not in snapshots
    std::optional<std::vector<formation::Slot>> formation_before_battle;
    std::vector<std::uint64_t> battle_troops;  // the foe's fighting troops, by index

    // --- Time slices ---
    std::optional<Pause> pause;      // the slice still open
    double ai_load = 0;              // route searches per slice, a running average
    std::vector<Event> ai_events;    // raised during a slice, handed out by its tail
    std::vector<ai::Clash> clashes;  // the world AI's battles, for the map screen
};

}  // namespace rules::game
