// A battle of two sides of unit cards in rows and columns: a deterministic
// state machine driven one command at a time.
//
// A Battle is a plain value. Only the content tables are shared (read-only,
// behind a shared pointer), so a copy can be played on another thread, and
// `clone_from` reuses the storage of an existing copy. The rules draw no
// random numbers.
//
// Life of a battle: `Battle::create` leaves it arranging (move_card, sit_out);
// `start_play` (or `begin`) starts round 1; the commands act, act_with, pass,
// skip, move_active and own_cell play it until `outcome` is no longer Ongoing.
//
// Fighter indexes handed to the commands (`act`, `act_with`, `options`, ...)
// may come from outside (a replay): an index past the fighter list is refused
// there. The inner rules (damage, effects) take indexes from the battle's own
// lists and stop the program on a bad one.
#pragma once

#include "base/result.h"
#include "record/fwd.h"
#include "record/names.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "rules/content/units.h"
#include "runtime/local.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules::battle {

using Bonus = ka::data::Bonus;
using Stat = ka::data::Stat;
using units::Stats;

enum class Team : std::uint8_t { Player, Enemy };
constexpr auto record_names(const Team*) {
    return record::names("Team", "Player", "Enemy");
}
constexpr Team other(Team t) {
    return t == Team::Player ? Team::Enemy : Team::Player;
}
constexpr std::size_t side_of(Team t) {
    return static_cast<std::size_t>(t);
}

enum class Outcome : std::uint8_t { Ongoing, Victory, Defeat };
constexpr auto record_names(const Outcome*) {
    return record::names("Outcome", "Ongoing", "Victory", "Defeat");
}

// What the search AI plays for.
enum class MaxStakes : std::uint8_t { Campaign, Quick };
constexpr auto record_names(const MaxStakes*) {
    return record::names("MaxStakes", "Campaign", "Quick");
}

std::string_view debug(Team t);
std::string_view debug(Outcome o);
std::ostream& operator<<(std::ostream& out, Team t);
std::ostream& operator<<(std::ostream& out, Outcome o);

// The kind of an action option.
enum class ActKind : std::uint8_t { Strike, LongStrike, Shoot, MagicHit, Curse, Heal, Bless };
// The byte for "no option" where a kind is given as a number.
inline constexpr std::uint8_t NO_KIND = 7;
// A kind from its byte; none above 6.
std::optional<ActKind> act_kind(std::uint8_t byte);

// The magic school as a byte: Life 0, Elemental 1, Death 2, none 3.
inline constexpr std::uint8_t LIFE = 0;
inline constexpr std::uint8_t ELEMENTAL = 1;
inline constexpr std::uint8_t DEATH = 2;
inline constexpr std::uint8_t NO_SCHOOL = 3;
std::uint8_t school_of(const Stats& s);

// Blessings give positive parts, curses negative ones.
struct Buff {
    std::int32_t attack = 0;
    std::int32_t defence = 0;
    std::int32_t initiative = 0;
    std::int32_t actions = 0;

    bool operator==(const Buff&) const = default;
    bool zero() const { return attack == 0 && defence == 0 && initiative == 0 && actions == 0; }
    // "Attack +2, Initiative -1" in the current language; empty when zero.
    std::string describe() const;
};

// A blessing or a curse of a school at a power, without a target (the unit
// sheet's view). A school other than Life and Elemental takes Death's.
Buff bless_effect(const ka::data::GlobalOptions& options, std::uint8_t school, std::int32_t power);
Buff curse_effect(const ka::data::GlobalOptions& options, std::uint8_t school, std::int32_t power);

struct Fighter {
    std::optional<std::uint32_t> source;  // squad index; none for the enemy
    bool hero = false;                    // source is 0
    std::uint32_t def = 0;                // unit kind
    std::string name;
    Team team = Team::Player;
    std::uint8_t row = 0;  // 0 front, 1 back, 2 reserve
    std::uint8_t col = 0;
    std::int32_t level = 0;
    std::int32_t xp = 0;
    std::int32_t hp = 0;
    Stats base;         // level and items; changed only by permanent effects
    Stats stats;        // base with buff, round initiative and power folded in
    Stats start_stats;  // stats when play began
    Buff buff;
    std::int32_t power = 0;
    std::int32_t drain = 0;
    std::int32_t actions_left = 0;
    std::int32_t turn_initiative = 0;
    std::int32_t regen = 0;  // percent of Hits per round; negative is poison
    std::int32_t bleed = 0;
    std::int32_t surrender = 0;
    std::int32_t strength = 1;
    std::int32_t acts = 0;
    std::int32_t actions_used = 0;
    std::int32_t lost = 0;
    std::int32_t ai_power = 0;
    std::uint8_t ai_role = 0;
    std::uint8_t xp_role = 0;
    std::array<std::optional<content::ItemId>, 6> equipment{};
    bool sign_off = false;
    std::uint8_t named = 0;  // the named character's number, 0 for none
    bool potion = false;
    bool blessed = false;
    bool cursed = false;
    bool ready = true;
    bool dying = false;  // standing at zero hit points
    bool fled = false;

    // A fighter made from a squad or army unit.
    static Fighter make(const content::Content& content, const units::Unit& unit, Team team,
                        std::optional<std::uint32_t> source);

    std::int32_t max_hp() const { return stats[Stat::Hits]; }
    bool has(Bonus::Kind b) const;
    bool has(const Bonus& b) const { return base.has(b); }
    // Counted as alive: by every count, cell lookup and end test.
    bool standing() const { return hp > 0 || dying; }
    // May act and be targeted.
    bool able() const { return hp >= 1 && !dying; }
};

// What one option did.
struct CaseReport {
    Buff buff;
    std::int32_t amount = 0;  // damage dealt or hit points healed
    ActKind kind = ActKind::Strike;
    bool killed = false;
    bool operator==(const CaseReport&) const = default;
};

// What `act` and `act_with` did.
struct ActReport {
    std::vector<std::pair<std::size_t, std::int32_t>> splash;  // (fighter, amount) repeats
    std::optional<std::int32_t> hit_back;                      // damage the target dealt back
    std::size_t target = 0;
    CaseReport primary;
    bool actor_fell = false;
    bool operator==(const ActReport&) const = default;
};

enum class ActError : std::uint8_t {
    Unavailable,  // the option is not open against that target
    NotNow,       // arranging, over, nobody active, or the active fighter cannot act
};

// One line of the turn order.
struct QueueEntry {
    std::uint8_t side = 0;
    std::size_t pos = 0;  // in that side's list of standing fighters
    std::int32_t key = 0;
    std::size_t index = 0;
    bool operator==(const QueueEntry&) const = default;
};

struct Queue {
    bool may_act = false;
    std::optional<std::size_t> active;
    std::vector<QueueEntry> entries;
};

// What an option would do, shown before acting.
struct Preview {
    enum class Kind : std::uint8_t { Damage, Healing, Effect };
    Kind kind = Kind::Damage;
    std::int32_t amount = 0;  // Damage and Healing
    Buff effect;              // Effect
    bool operator==(const Preview&) const = default;
};

// Answer of move_card and move_active.
enum class MoveCode : std::uint8_t { Nothing = 0, Refused = 1, NotNow = 2, Done = 3 };

struct Cell {
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    bool operator==(const Cell&) const = default;
};

struct Arranged {
    std::uint32_t source = 0;
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    bool operator==(const Arranged&) const = default;
};

struct SideStart {
    std::int64_t strength = 0;
    std::int64_t hp = 0;
    std::int64_t count = 0;
    bool operator==(const SideStart&) const = default;
};

// Values stored before a simulated fight, read back by `side_records`.
struct SideRecords {
    std::array<std::int32_t, 12> values{};
    std::uint32_t count = 0;
    bool operator==(const SideRecords&) const = default;
};

// A pending repeat of the last action on the target's neighbours.
struct Splash {
    std::uint8_t target_col = 0;
    std::uint8_t actor_col = 0;
    std::uint8_t team = 2;  // 2: none
    std::uint8_t row = 0;
    std::uint8_t kind = 0;  // 0 none, 1 blow, 2 shot, 3 magic, 4 heal or bless
    std::uint8_t repeats = 0;
    bool left_done = false;
    bool right_done = false;
    bool operator==(const Splash&) const = default;
};

// Which cells of a side exist: [row][col].
using Cells = std::array<std::array<bool, 6>, 3>;

// Rule counters that carry over from battle to battle on one thread.
struct PatchGlobals {
    std::array<std::uint64_t, 2> side_blocks{0, 0};  // standing (Player, Enemy)
    std::uint64_t hunger_counter = 3;
    std::uint64_t hunger_seen = 3;
    std::uint64_t screen_living = 0;
    bool operator==(const PatchGlobals&) const = default;
};
void to_json(record::Writer& out, const PatchGlobals& v);
bool from_json(record::Reader& in, PatchGlobals& v);

inline constinit local::Local<PatchGlobals> PATCH{[] { return PatchGlobals{}; }};
PatchGlobals patch_globals();
void set_patch_globals(const PatchGlobals& values);

// A list of (fighter index, experience).
using Awards = std::vector<std::pair<std::size_t, std::int32_t>>;

class Battle {
  public:
    // --- The record ---
    std::optional<std::size_t> active;
    std::vector<Fighter> fighters;  // the player's (squad order), then the enemy's
    std::vector<Fighter> bench;     // sat out, by source
    std::vector<Cell> held_cells;
    std::vector<Arranged> arrangement;
    std::vector<std::string> log;
    std::shared_ptr<const content::Content> content;
    formation::Formation formation;
    std::array<Cells, 2> cells{};
    std::array<std::int32_t, 2> defence{};
    std::array<std::optional<std::int32_t>, 2> strength_defence{};
    std::uint32_t round = 0;
    std::int32_t threshold = 0;
    std::int32_t next_cap = 0;
    std::uint8_t queue_side = 0;
    std::size_t queue_pos = 0;
    std::array<double, 2> mean_initiative{1.0, 1.0};
    std::array<std::int64_t, 2> losses_turn{};
    std::array<std::int64_t, 2> losses_peak{};
    std::array<std::int64_t, 2> forecast{};
    std::array<SideStart, 2> side_start{};
    std::array<std::int32_t, 2> surrender_value{};
    std::array<std::array<bool, 12>, 2> no_heal{};
    std::array<SideRecords, 2> records{};
    Splash splash;
    std::uint8_t end = 4;  // 4 none, 3 round limit, 0/1 the side that surrendered
    std::uint8_t ai_level = 1;
    bool arranging = true;
    bool log_on = true;
    bool god = false;
    bool side_blocks_on = true;
    bool screen_living_on = true;
    bool forecast_on = true;
    std::array<bool, 2> level_stats{};
    std::array<bool, 2> hero_side{};
    std::array<bool, 2> role_flag{};
    bool search_mode = false;
    bool max_ai = false;
    bool max_guard = false;
    MaxStakes max_stakes = MaxStakes::Campaign;
    std::int32_t foe_percent = 100;
    std::uint32_t ordinal = 0;
    std::int32_t max_count = 0;

    // --- Building and copying ---

    // The player's units as (squad index, unit) in squad order, the enemy's
    // in army order. Misplaced units are given free cells.
    static Battle create(std::shared_ptr<const content::Content> content,
                         std::span<const std::pair<std::uint32_t, units::Unit>> player,
                         std::span<const units::Unit> enemy, bool search_mode);

    Battle clone() const { return *this; }
    // Overwrites this battle with `other`, reusing its storage.
    void clone_from(const Battle& other);

    // --- Queries ---

    std::size_t size() const { return fighters.size(); }
    // The fighter at an index from this battle's own lists; stops the
    // program on an index past the list.
    const Fighter& fighter(std::size_t i) const;
    Fighter& fighter(std::size_t i);
    bool valid(std::size_t i) const { return i < fighters.size(); }

    const ka::data::GlobalOptions& globals() const { return content->globals(); }
    const content::ExperimentalRules& rules() const { return content->rules(); }
    bool variant_rules() const;
    bool decay_rules() const;

    std::int32_t building_defence(Team t) const { return defence[side_of(t)]; }
    // The first standing fighter of the side at the cell.
    std::optional<std::size_t> at(Team t, std::uint8_t row, std::uint8_t col) const;
    // Whether the cell exists for the side (false outside the 3 by 6 grid).
    bool cell_exists(Team t, std::uint8_t row, std::uint8_t col) const;
    // Current stats with the building defence and, once play runs, the
    // actions left as Manevres.
    Stats shown_stats_of(std::size_t i) const;

    std::size_t standing_count(Team t) const;
    bool side_standing(Team t) const;
    // Not arranging, both sides standing, no end mark.
    bool running() const;

    // --- Turn flow ---

    void begin();
    void start_play();  // a recorded begin
    void start_turn();
    void advance();
    // (may act, active index); (false, none) when not running.
    std::pair<bool, std::optional<std::size_t>> active_fighter() const;
    std::int32_t actions_left() const;
    Queue queue() const;
    void refresh(std::size_t i);

    std::optional<ActKind> option_at(std::size_t actor, std::uint8_t row, std::uint8_t col,
                                     std::size_t target) const;
    std::vector<ActKind> options(std::size_t actor, std::size_t target) const;
    std::vector<std::pair<std::size_t, ActKind>> all_options(std::size_t actor) const;
    std::vector<std::size_t> targets(std::size_t actor) const;
    std::vector<Cell> moves(std::size_t i) const;

    base::Result<ActReport, ActError> act(std::size_t target);
    base::Result<ActReport, ActError> act_with(std::size_t target, ActKind kind);
    void pass();
    void skip();

    // Opens an action: false when the actor fell to bleeding.
    bool start_action(std::size_t actor);
    void finish_action(std::size_t actor);
    void collapse(Team t);
    // The bookkeeping after a fighter dropped below 1 hit point.
    void fall(std::size_t i);

    // --- Strikes and effects ---

    // Splash scaling of an attack (`blow` for melee) or of a power.
    std::int32_t splash_scaled(std::size_t actor, std::int32_t value, bool blow) const;
    std::int32_t physical_damage(std::size_t attacker, std::size_t defender, ActKind mode) const;
    std::int32_t strike_damage(std::size_t caster, std::size_t target, std::int32_t resisted) const;
    std::int32_t heal_amount(std::size_t caster, std::size_t target, std::int32_t power) const;
    Buff bless_of(std::size_t caster, std::size_t target, std::int32_t power) const;
    Buff bless_buff(std::size_t caster, std::size_t target) const;
    Buff curse_buff(std::size_t caster, std::size_t target) const;
    void apply_buff(std::size_t caster, std::size_t target, const Buff& b);
    void on_hit(std::size_t attacker, std::size_t target, std::int32_t damage, bool ranged);
    bool kill_check(std::size_t target, std::size_t killer);
    bool curse_takes(std::size_t dead, std::size_t killer) const;
    void curse_kill(std::size_t killer, std::size_t dead);
    void answer_kill(std::size_t actor, std::size_t killer);
    bool crippled(std::size_t i) const;
    void suicide(std::size_t actor);
    CaseReport run_case(std::size_t actor, std::size_t target, ActKind kind,
                        std::optional<std::int32_t>& hit_back);
    Preview preview(std::size_t actor, std::size_t target, ActKind kind) const;

    // --- Reach, resistance, first strikes ---

    bool front_near_at(Team t, std::uint8_t c, std::uint8_t d) const;
    bool front_near_empty(Team t, std::uint8_t c) const;
    std::pair<std::optional<std::size_t>, std::optional<std::size_t>> long_strike_targets(
        Team t, std::uint8_t c) const;
    std::int32_t hostile_power_of(std::size_t caster, std::size_t target, std::int32_t power) const;
    bool preventive_strike(std::size_t attacker, std::size_t defender, ActKind kind,
                           std::optional<std::int32_t>& total);

    // --- Arranging and cell commands ---

    MoveCode move_card(std::uint8_t from_row, std::uint8_t from_col, std::uint8_t to_row,
                       std::uint8_t to_col);
    bool sit_out(std::uint32_t source, bool out);
    MoveCode move_active(std::uint8_t row, std::uint8_t col);
    std::optional<ActReport> own_cell();
    void retitle(std::shared_ptr<const content::Content> fresh);

    // --- End, outcome, experience ---

    Outcome outcome() const;
    std::optional<std::uint8_t> end_reason() const;
    void force_end(Team winner);
    std::int64_t pool(Team t) const;
    Awards xp_awards(Team t) const;
    Awards player_xp() const;
    std::array<std::array<std::int32_t, 12>, 2> side_records() const;

  private:
    void say(std::string text);
    void count_sides();
    void recompute_berserk(Fighter& f);
    std::size_t place_of(std::size_t i) const;
    void take_damage(std::size_t target, std::int32_t n, std::int32_t& dealt);
    void arm_splash(std::size_t target, std::uint8_t kind);
    void change_power(Fighter& f);
    CaseReport shot_case(std::size_t a, std::size_t t, std::optional<std::int32_t>& hit_back);
    CaseReport blow_case(std::size_t a, std::size_t t, ActKind k,
                         std::optional<std::int32_t>& hit_back);
    CaseReport magic_case(std::size_t a, std::size_t t);
    CaseReport heal_case(std::size_t a, std::size_t t);
    bool round_limit_reached() const;
    void run_forecast();
    void do_pass();
    base::Result<ActReport, ActError> do_act_with(std::size_t target, ActKind kind);
};

// Parts of the built-in AI that the start of play uses. Until that module
// sets them, fighters get no AI rating and the forecast lets every fighter
// wait.
struct AiHooks {
    // (ai_power, ai_role) of a fighter's base stats with its side's role flag.
    std::pair<std::int32_t, std::uint8_t> (*power_role)(const Stats& base,
                                                        bool role_flag) = nullptr;
    // One built-in AI step for the active fighter; false when it chooses to wait.
    bool (*step)(Battle& battle) = nullptr;
};
void set_ai_hooks(AiHooks hooks);
AiHooks ai_hooks();

}  // namespace rules::battle
