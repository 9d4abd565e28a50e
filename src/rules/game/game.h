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
//     game/actions.h    squad and trade actions and their errors
//
// Later rule groups (time flow, economy, world AI, triggers, saves) add their
// own files the same way and never need to touch this header. Copies are
// deep and independent: only the read-only content (and, once attached, the
// story and the map bytes) is shared, as std::shared_ptr<const T>.
#pragma once

#include "rules/clock.h"
#include "rules/content.h"
#include "rules/events/engine.h"
#include "rules/fog.h"
#include "rules/game/events.h"
#include "rules/map.h"
#include "rules/marks.h"
#include "rules/pack.h"
#include "rules/rng.h"
#include "rules/units.h"
#include "rules/world.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

struct Game {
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
    std::uint8_t archetype = 1;
    std::optional<std::uint64_t> map_start;
    std::optional<std::string> campaign;
    bool wide_row = false;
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
    std::int32_t offer_roll = 0;
    std::int32_t offer_mana_due = 0;
    std::optional<LocationIndex> offered_at;
    std::int32_t stored_income = 0;
    bool mana_short = false;
    std::optional<marks::RunMark> run_mark;

    // --- Transient fields ---
    std::shared_ptr<const content::Content> content;
    rng::Rng rng{1};
    std::uint32_t event_rng = 0;
    std::optional<std::uint32_t> music_wait;
    std::uint64_t stretches = 0;
    std::uint32_t asks = 0;
    std::vector<Stamped> finished_events;
    std::vector<Stamped> held;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> event_marks;  // (slice, count)
    float walk_pace = 1.0f;
    float step_elapsed = 0.0f;
    float since_step = 0.0f;
    float stretch_minutes = 0.0f;
    std::optional<std::uint32_t> step_base;
    bool snapped = false;
    bool snap_due = false;
    std::optional<std::string> noon_label;
    std::optional<std::vector<std::uint8_t>> meeting_marks;
    std::uint32_t wait_ticks = 0;
    std::optional<std::uint32_t> endless_wait;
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
};

}  // namespace rules::game
