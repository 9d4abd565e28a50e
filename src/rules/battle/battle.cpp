/*
 * Turns content and two unit lists into a battle's starting record and answers the basic questions
 * about it: who stands where, what stats to show, whether play goes on. Battle::create makes one
 * Fighter per unit, player's first, then settles both sides onto the formation's cells. Most
 * queries rest on Fighter::standing(), because fallen fighters stay in the list. Two things live
 * outside any single battle: the AI hooks, held in atomics, and the PATCH counters, which battles
 * on one thread share.
 */
#include "rules/battle/battle.h"

#include "base/panic.h"
#include "record/record.h"
#include "rules/battle/internal.h"

#include <atomic>
#include <ostream>

namespace rules::battle {

using namespace detail;

namespace {

// Both JSON functions below go through this one table, so a field added to PatchGlobals is neither
// written nor read until it has a key here.
constexpr auto PATCH_GLOBALS = record::table<PatchGlobals>(
    "PatchGlobals", record::key("hunger_counter", &PatchGlobals::hunger_counter),
    record::key("hunger_seen", &PatchGlobals::hunger_seen),
    record::key("screen_living", &PatchGlobals::screen_living),
    record::key("side_blocks", &PatchGlobals::side_blocks));

std::atomic<decltype(AiHooks::power_role)> POWER_ROLE{nullptr};
std::atomic<decltype(AiHooks::step)> AI_STEP{nullptr};

// Zero parts are skipped, and the comma depends on text already being there, so defence -3 with
// actions 1 gives "Defence -3, Actions +1". Only the plus is added by hand; std::to_string
// supplies the minus.
void append_part(std::string& out, std::string_view label, std::int32_t v) {
    if (v == 0) return;
    if (!out.empty()) out += ", ";
    out += label;
    out += ' ';
    if (v > 0) out += '+';
    out += std::to_string(v);
}

}  // namespace

// --- Names and small values ---

std::string_view debug(Team t) {
    return record::to_string(t);
}
std::string_view debug(Outcome o) {
    return record::to_string(o);
}
std::ostream& operator<<(std::ostream& out, Team t) {
    return out << debug(t);
}
std::ostream& operator<<(std::ostream& out, Outcome o) {
    return out << debug(o);
}

std::optional<ActKind> act_kind(std::uint8_t byte) {
    // Relies on Bless staying the last enumerator. It is 6, so NO_KIND (7) and anything above come
    // back as nullopt.
    if (byte > static_cast<std::uint8_t>(ActKind::Bless)) return std::nullopt;
    return static_cast<ActKind>(byte);
}

std::uint8_t school_of(const Stats& s) {
    // The cast relies on the data's school values matching LIFE, ELEMENTAL and DEATH.
    return s.magic ? static_cast<std::uint8_t>(*s.magic) : NO_SCHOOL;
}

std::string Buff::describe() const {
    std::string out;
    append_part(out, i18n::tr("Attack"), attack);
    append_part(out, i18n::tr("Defence"), defence);
    append_part(out, i18n::tr("Initiative"), initiative);
    append_part(out, i18n::tr("Actions"), actions);
    return out;
}

void to_json(record::Writer& out, const PatchGlobals& v) {
    PATCH_GLOBALS.write(out, v);
}
bool from_json(record::Reader& in, PatchGlobals& v) {
    return PATCH_GLOBALS.read(in, v);
}

// Hands out a copy, so later battles don't change it. Together with set_patch_globals it lets a
// caller save the counters and put them back.
PatchGlobals patch_globals() {
    return PATCH.slot();
}
void set_patch_globals(const PatchGlobals& values) {
    PATCH.slot() = values;
}

void set_ai_hooks(AiHooks hooks) {
    POWER_ROLE.store(hooks.power_role);
    AI_STEP.store(hooks.step);
}

AiHooks ai_hooks() {
    return AiHooks{POWER_ROLE.load(), AI_STEP.load()};
}

// --- Fighters ---

bool Fighter::has(Bonus::Kind b) const {
    // Looks at base, so abilities are judged without the current buffs. The qualifier is needed
    // because the member functions named has would hide the free one.
    return detail::has(base, b);
}

Fighter Fighter::make(const content::Content& content, const units::Unit& unit, Team team,
                      std::optional<std::uint32_t> source) {
    const ka::data::UnitDef& kind = content.unit(unit.def);
    Fighter f;
    f.base = unit.stats(content);
    // Without simultaneous bonuses only the last ability counts: A, B, C becomes just C. It is
    // copied out before clear() destroys the list, and the trim comes before stats and start_stats
    // are copied from base, so all three agree.
    if (!content.rules().simultaneous_bonuses && f.base.abilities.size() > 1) {
        const Bonus last = f.base.abilities[f.base.abilities.size() - 1];
        f.base.abilities.clear();
        f.base.abilities.push_back(last);
    }
    f.source = source;
    // An empty source never equals 0, so an enemy is never marked as hero.
    f.hero = source == 0u;
    f.def = unit.def.value;
    f.name = kind.name;
    f.team = team;
    f.row = static_cast<std::uint8_t>(unit.slot.row);
    f.col = unit.slot.col;
    f.level = unit.level;
    f.xp = unit.xp;
    // A wounded unit enters with its wounds, but never above its maximum: 30 hit points against a
    // maximum of 25 become 25.
    f.hp = std::min(f.base[Stat::Hits], unit.hp);
    f.drain = unit.drain;
    f.named = unit.named;
    f.sign_off = unit.sign_off;
    f.potion = !unit.potions.empty();
    f.surrender = kind.surrender;
    f.equipment = unit.items;
    f.stats = f.base;
    f.start_stats = f.base;
    f.power = f.base[Stat::MagicPower];
    f.regen = f.base[Stat::Regen];
    f.strength = 1;
    f.ready = true;
    return f;
}

// --- The battle record ---

Battle Battle::create(std::shared_ptr<const content::Content> content,
                      std::span<const std::pair<std::uint32_t, units::Unit>> player,
                      std::span<const units::Unit> enemy, bool search_mode) {
    base::check(content != nullptr, "battle: no content");
    Battle b;
    const content::Content& c = *content;
    b.fighters.reserve(player.size() + enemy.size());
    for (const auto& [index, unit] : player) {
        b.fighters.push_back(Fighter::make(c, unit, Team::Player, index));
    }
    for (const units::Unit& unit : enemy) {
        b.fighters.push_back(Fighter::make(c, unit, Team::Enemy, std::nullopt));
    }
    // Only the first unit of each list decides this; an empty list gives false.
    b.hero_side[0] = !player.empty() && player.front().second.def.value == 1;
    b.hero_side[1] = !enemy.empty() && enemy.front().def.value == 1;

    b.formation = c.formation();
    // The grid is a fixed 3 by 6 and both sides get the same shape. Cells outside the formation
    // are marked false here, which is what cell_exists later reports.
    for (std::uint8_t r = 0; r < 3; ++r) {
        for (std::uint8_t col = 0; col < 6; ++col) {
            const bool exists = b.formation.contains(static_cast<formation::Row>(r), col);
            b.cells[0][r][col] = exists;
            b.cells[1][r][col] = exists;
        }
    }

    // Units outside the shape, or sharing a cell with an earlier one, get a
    // free cell: melee fighters prefer the front row, the others the back.
    std::vector<formation::Slot> taken;
    // Both sides use the same coordinates, so the taken list starts afresh for each. Earlier
    // fighters have first claim, and a relocated fighter's new cell is taken at once, so a later
    // fighter that was placed there has to move in turn.
    for (const Team side : {Team::Player, Team::Enemy}) {
        taken.clear();
        for (Fighter& f : b.fighters) {
            if (f.team != side) continue;
            const formation::Slot here{static_cast<formation::Row>(f.row), f.col};
            const bool free = std::find(taken.begin(), taken.end(), here) == taken.end();
            if (f.row < 3 && b.formation.contains(here) && free) {
                taken.push_back(here);
                continue;
            }
            const formation::Row preferred =
                f.base[Stat::AttackBlow] < 1 ? formation::Row::Back : formation::Row::Front;
            if (const auto slot = b.formation.free_slot(taken, preferred)) {
                f.row = static_cast<std::uint8_t>(slot->row);
                f.col = slot->col;
                taken.push_back(*slot);
            }
        }
    }

    // The reference c stays valid after this move, since the battle now owns the same content.
    b.content = std::move(content);
    b.search_mode = search_mode;
    return b;
}

void Battle::clone_from(const Battle& other) {
    if (this != &other) *this = other;
}

const Fighter& Battle::fighter(std::size_t i) const {
    base::check(i < fighters.size(), "battle: fighter index out of range");
    return fighters[i];
}

Fighter& Battle::fighter(std::size_t i) {
    base::check(i < fighters.size(), "battle: fighter index out of range");
    return fighters[i];
}

bool Battle::variant_rules() const {
    return globals().drain_rule_a;
}
bool Battle::decay_rules() const {
    return globals().drain_rule_b;
}

std::optional<std::size_t> Battle::at(Team t, std::uint8_t row, std::uint8_t col) const {
    // The fallen keep their row and column, so the standing test is what lets a living fighter be
    // found on a cell where another fell. A dying fighter with zero hit points still holds its
    // cell.
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        const Fighter& f = fighters[i];
        if (f.team == t && f.standing() && f.row == row && f.col == col) return i;
    }
    return std::nullopt;
}

bool Battle::cell_exists(Team t, std::uint8_t row, std::uint8_t col) const {
    // The bounds are tested first, so the array is never indexed outside the grid.
    return row < 3 && col < 6 && cells[side_of(t)][row][col];
}

Stats Battle::shown_stats_of(std::size_t i) const {
    const Fighter& f = fighter(i);
    Stats s = f.stats;
    const std::int32_t d = building_defence(f.team);
    s[Stat::DefenceBlow] = add(s[Stat::DefenceBlow], d);
    s[Stat::DefenceShot] = add(s[Stat::DefenceShot], d);
    // Works on the copy, leaving the fighter's own stats alone. A negative actions_left shows as
    // 0; while arranging, before round 1, or at zero hit points, the ordinary Manevres value
    // stays.
    if (!arranging && round > 0 && f.hp > 0) s[Stat::Manevres] = std::max(f.actions_left, 0);
    return s;
}

std::size_t Battle::standing_count(Team t) const {
    std::size_t n = 0;
    for (const Fighter& f : fighters) n += f.team == t && f.standing();
    return n;
}

bool Battle::side_standing(Team t) const {
    for (const Fighter& f : fighters) {
        if (f.team == t && f.standing()) return true;
    }
    return false;
}

bool Battle::running() const {
    // An end of 4 means no end mark. A side whose last fighter is dying still counts as standing,
    // so the battle keeps running until that is settled.
    return !arranging && end == 4 && side_standing(Team::Player) && side_standing(Team::Enemy);
}

void Battle::say(std::string text) {
    log.push_back(std::move(text));
}

std::size_t Battle::place_of(std::size_t i) const {
    const Fighter& f = fighter(i);
    std::size_t p = 0;
    // Counts the standing fighters of the same side listed earlier. With a side at indexes 3, 4
    // and 5 and 4 fallen, fighter 5 has place 1.
    for (std::size_t k = 0; k < i; ++k) p += fighters[k].team == f.team && fighters[k].standing();
    return p;
}

// Writes to the thread's shared counters, not to this battle, so the last battle to count on a
// thread sets them. The order must match side_of: player, then enemy.
void Battle::count_sides() {
    PatchGlobals& patch = PATCH.slot();
    patch.side_blocks = {standing_count(Team::Player), standing_count(Team::Enemy)};
}

}  // namespace rules::battle
