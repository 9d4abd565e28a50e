/*
 * Turns a kind's definition and a level into a block of stats, and reads, writes and changes the
 * unit record built on it. Stats::of_level gives the bare kind; Unit::stats looks up the active
 * spells and hands them with the unit to items::rebuild_stats for the full block. The maximum of
 * hit points is not stored but computed anew on each call, so code that changes worn items takes
 * the old maximum first and calls follow_max afterwards. In saves a unit goes through one of two
 * key tables, which share a per-thread counter that from_json resets.
 */
#include "rules/content/units.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/num.h"
#include "record/record.h"
#include "rules/content/experience.h"
#include "rules/content/worn.h"
#include "rules/items/items.h"
#include "runtime/i18n.h"

namespace rules::units {
namespace {

using ka::data::Stat;

// Indexed by the number of the Stat, so the order here must follow the enum; stat_label reads it
// without a range check.
constexpr std::array<std::string_view, 13> LABELS = {
    "hits",    "melee",      "melee def.",  "ranged",      "ranged def.", "magic",     "initiative",
    "actions", "life prot.", "death prot.", "elem. prot.", "regen",       "vampirism",
};

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new Stat; the 0 at the end answers for a number outside the enum.
std::int32_t base_value(const ka::data::UnitDef& d, Stat s) {
    switch (s) {
        case Stat::Hits:
            return d.hits;
        case Stat::AttackBlow:
            return d.attack_blow;
        case Stat::DefenceBlow:
            return d.defence_blow;
        case Stat::AttackShot:
            return d.attack_shot;
        case Stat::DefenceShot:
            return d.defence_shot;
        case Stat::MagicPower:
            return d.magic_power;
        case Stat::Initiative:
            return d.initiative;
        case Stat::Manevres:
            return d.manevres;
        case Stat::ProtectLife:
            return d.protect_life;
        case Stat::ProtectDeath:
            return d.protect_death;
        case Stat::ProtectElemental:
            return d.protect_elemental;
        case Stat::Regen:
            return d.regen;
        case Stat::Vampirizm:
            return d.vampirizm;
    }
    return 0;
}

// The remaining vulnerability 100 - value shrunk `steps` times by g percent,
// in single precision. Once the value repeats with period 1 or 2 the rest of
// the steps are skipped (any 32-bit input gets there within some 10,000).
float shrink(float u, float gf, std::uint64_t steps) {
    float before = u;  // the value one step back
    for (std::uint64_t k = 0; k < steps; ++k) {
        const float next = u - (u * gf) / 100.0f;
        // Bits are compared instead of floats because a growth far above 100 can end in NaN, which
        // never equals itself: the loop would then run through all its steps.
        const auto bits = std::bit_cast<std::uint32_t>(next);
        if (bits == std::bit_cast<std::uint32_t>(u)) return u;
        // Here the value after k + 1 steps equals the one after k - 1, so the parity of the steps
        // left decides. With 7 steps and the repeat found at k = 4, 7 - 3 is even and the answer
        // is `before`, the value after step 3. At k = 0 `before` is not yet an earlier value.
        if (k >= 1 && bits == std::bit_cast<std::uint32_t>(before)) {
            // Alternates between `before` and `u` from step k - 1 on.
            return (steps - (k - 1)) % 2 == 0 ? before : u;
        }
        before = u;
        u = next;
    }
    return u;
}

// A percent stat after its growth: capped at 99.
std::int32_t percent_value(std::int32_t value, std::optional<std::int32_t> growth,
                           std::uint64_t steps) {
    // A value of 40 growing by 10 over 2 steps leaves 60, then 54, then 48.6, which rounds to 49
    // and gives 51. The subtraction is done in 64 bits because a very low value would overflow 32.
    float u = static_cast<float>(std::int64_t{100} - value);
    if (growth) u = shrink(u, static_cast<float>(*growth), steps);
    const double rounded = base::round_half_even(static_cast<double>(u));
    const auto n = base::wrap_narrow<std::int32_t>(base::sat_cast<std::int64_t>(rounded));
    // The cap holds without growth too: a base of 100 leaves nothing to shrink and still ends at
    // 99.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{100} - n, 99));
}

}  // namespace

std::string_view stat_label(Stat s) {
    return LABELS[static_cast<std::size_t>(s)];
}

// size_ decides where an entry goes, and operator[] splits at the same IN_PLACE: the third entry
// has index 2 and lies in spilled_[0]. The two must change together.
void Abilities::push_back(ka::data::Bonus b) {
    if (size_ < IN_PLACE) {
        in_place_[size_].emplace(std::move(b));
    } else {
        spilled_.push_back(std::move(b));
    }
    ++size_;
}

// spilled_ has to be emptied along with size_, or later entries would land behind the old ones
// while operator[] still counts from the front.
void Abilities::clear() {
    for (auto& b : in_place_) b.reset();
    spilled_.clear();
    size_ = 0;
}

// Compares by position, so the same abilities in another order count as different; the defaulted
// comparison of Stats uses this one.
bool operator==(const Abilities& a, const Abilities& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

// Additive stats gain all their steps at once inside the loop, while percent growth is only
// collected there and applied afterwards. Hits of 30 growing by 5 become 45 at level 4, which is
// three steps up.
Stats Stats::of_level(const content::Content& content, content::UnitId id, std::uint32_t level) {
    const ka::data::UnitDef& d = content.unit(id);
    Stats s;
    for (Stat k : ka::data::STATS) s[k] = base_value(d, k);
    if (d.bonus) s.abilities.push_back(*d.bonus);
    s.min_magic_power = d.min_magic_power;
    s.mana_drain = d.mana_drain;
    s.evasion = d.evasion.value_or(0);
    s.magic = d.magic;
    s.magic_direction = d.magic_direction;
    s.nature = d.nature;
    // Without a magic school the power is 0 whatever the definition holds, and the loop below
    // leaves out its growth as well.
    if (!s.magic) s[Stat::MagicPower] = 0;

    // A level beyond the signed 32-bit range turns negative here and, like level 0, takes no
    // steps. gain_of casts a signed level to unsigned for this call, and the cast back restores
    // it.
    const std::int64_t below = static_cast<std::int64_t>(static_cast<std::int32_t>(level)) - 1;
    const std::int64_t steps = std::max<std::int64_t>(below, 0);
    const auto steps32 = static_cast<std::int32_t>(steps);

    std::array<std::optional<std::int32_t>, 13> percent_growth{};
    for (const auto& [k, g] : d.level_gains) {
        if (is_percent(k)) {
            percent_growth[static_cast<std::size_t>(k)] = g;
        } else if (k != Stat::MagicPower || s.magic) {
            s[k] = base::wrapping_add(s[k], base::wrapping_mul(g, steps32));
        }
    }
    // Visits the percent stats with no growth as well, so that the cap of 99 reaches them too.
    for (Stat k : ka::data::STATS) {
        if (!is_percent(k)) continue;
        s[k] = percent_value(s[k], percent_growth[static_cast<std::size_t>(k)],
                             static_cast<std::uint64_t>(steps));
    }
    return s;
}

bool Stats::has(const ka::data::Bonus& b) const {
    for (const ka::data::Bonus& a : abilities) {
        if (a == b) return true;
    }
    return false;
}

bool Stats::has_any(std::span<const ka::data::Bonus> wanted) const {
    for (const ka::data::Bonus& b : wanted) {
        if (has(b)) return true;
    }
    return false;
}

// Each word is translated by itself and several can apply, as in "warrior, mage"; the order is
// fixed by the order of the tests.
std::string Stats::role() const {
    std::string out;
    auto add = [&out](std::string_view word) {
        if (!out.empty()) out.append(", ");
        out.append(word);
    };
    if (is_warrior()) add(i18n::tr("warrior"));
    if (is_shooter()) add(i18n::tr("shooter"));
    if (is_mage()) add(i18n::tr("mage"));
    if (out.empty()) add(i18n::tr("civilian"));
    return out;
}

// ---------------------------------------------------------------------------
// Squad units

namespace {

using content::ItemId;
using content::UnitId;

constexpr std::string_view SAVED_MISMATCH = "data did not match any variant of untagged enum Saved";

bool read_unit_id(record::Reader& in, UnitId& v) {
    return in.read(v.value);
}
void write_unit_id(record::Writer& out, const UnitId& v) {
    out.write_u64(v.value);
}

// Reads into plain numbers first, so `v` keeps its old contents when the read fails.
bool read_potions(record::Reader& in, std::vector<ItemId>& v) {
    std::vector<std::uint32_t> ids;
    if (!in.read(ids)) return false;
    v.clear();
    for (std::uint32_t id : ids) v.emplace_back(id);
    return true;
}

void write_potions(record::Writer& out, const std::vector<ItemId>& v) {
    out.begin_array();
    for (ItemId id : v) out.write_u64(id.value);
    out.end_array();
}

// A fraction that is not finite would be written as null, which the reader
// refuses: such a value is stored as 0.
void write_carry(record::Writer& out, const float& v) {
    out.write_f32(std::isfinite(v) ? v : 0.0f);
}
bool read_carry(record::Reader& in, float& v) {
    return in.read(v);
}

// Writes a bool even when the value was read from an integer, so the older form does not survive a
// save.
void write_sign_off(record::Writer& out, const bool& v) {
    out.write_bool(v);
}

// How many times one object gave "sign_off" under either name; a unit holds
// no units, so one counter per thread serves.
thread_local int SIGN_OFF_SEEN = 0;

// Serves both spellings of the key, so an object holding "sign_off" and also "sign_off_level"
// fails at the second one, as a repeated key does.
bool read_sign_off_once(record::Reader& in, bool& v) {
    if (++SIGN_OFF_SEEN > 1) return in.fail_at_key("duplicate field `sign_off`");
    return sign_off_from_save(in, v);
}

constexpr auto SPELL_SLOT = record::table<SpellSlot>(
    "SpellSlot", record::key("spell", &SpellSlot::spell), record::key("until", &SpellSlot::until));

// One list for both tables, so they cannot drift apart. The order is part of the saved form:
// elements of the array form are told apart by position, and moving or inserting a key would shift
// those after it.
#define MORVEK_UNIT_KEYS                                                                           \
    record::key("battle_disabled", &Unit::battle_disabled).or_default(),                           \
        record::key("potions_drunk", &Unit::potions_drunk).or_default(),                           \
        record::key("def", &Unit::def).with(read_unit_id, write_unit_id),                          \
        record::key("level", &Unit::level), record::key("xp", &Unit::xp),                          \
        record::key("hp", &Unit::hp), record::key("slot", &Unit::slot),                            \
        record::key("unpaid", &Unit::unpaid),                                                      \
        record::key("last_paid", &Unit::last_paid).or_default(),                                   \
        record::key("wage_kind", &Unit::wage_kind),                                                \
        record::key("died_at", &Unit::died_at).or_default(),                                       \
        record::key("items", &Unit::items).with(items::deserialize_cells, items::serialize_cells), \
        record::key("potions", &Unit::potions).with(read_potions, write_potions),                  \
        record::key("named", &Unit::named), record::key("from_event", &Unit::from_event),          \
        record::key("personal", &Unit::personal).or_default(),                                     \
        record::key("seen", &Unit::seen).or_default(),                                             \
        record::key("spells", &Unit::spells).or_default(),                                         \
        record::key("drain", &Unit::drain).or_default(),                                           \
        record::key("carry", &Unit::carry).or_default().with(read_carry, write_carry),             \
        record::key("sign_off", &Unit::sign_off)                                                   \
            .or_default()                                                                          \
            .with(read_sign_off_once, write_sign_off)

// The written form, and the array form with its 21 elements.
constexpr auto UNIT = record::table<Unit>("Unit", MORVEK_UNIT_KEYS);
// The object form also takes the older name of "sign_off".
constexpr auto UNIT_OBJECT = record::table<Unit>("Unit", MORVEK_UNIT_KEYS,
                                                 record::key("sign_off_level", &Unit::sign_off)
                                                     .or_default()
                                                     .read_only()
                                                     .with(read_sign_off_once, write_sign_off));

#undef MORVEK_UNIT_KEYS

}  // namespace

void to_json(record::Writer& out, const SpellSlot& v) {
    SPELL_SLOT.write(out, v);
}
bool from_json(record::Reader& in, SpellSlot& v) {
    return SPELL_SLOT.read(in, v);
}

void to_json(record::Writer& out, const Unit& v) {
    UNIT.write(out, v);
}

// The counter must go back to 0 before either table runs, because the unit read before may have
// left it at 1. Arrays take UNIT, since the extra key of UNIT_OBJECT has no place among the 21
// elements.
bool from_json(record::Reader& in, Unit& v) {
    SIGN_OFF_SEEN = 0;
    if (in.peek() == record::Reader::Kind::Array) return UNIT.read(in, v);
    return UNIT_OBJECT.read(in, v);
}

// The kind of the next value picks the branch: true and 5 give true, 0 gives false, while 1.5 or a
// string fails.
bool sign_off_from_save(record::Reader& in, bool& out) {
    switch (in.peek()) {
        case record::Reader::Kind::Bool:
            return in.read_bool(out);
        case record::Reader::Kind::Number: {
            record::Value n;
            if (!in.read_number(n)) return false;
            // Integers within the signed 64-bit range; no floats.
            const auto i = n.as_i64();
            if (!i) return in.fail(std::string(SAVED_MISMATCH));
            out = *i != 0;
            return true;
        }
        default:
            if (!in.skip()) return false;
            return in.fail(std::string(SAVED_MISMATCH));
    }
}

// Sets the kind, hit points and slot and leaves the rest at the defaults of Unit. Base hits of 0
// or less become 1, because 0 would mean a dead unit.
Unit Unit::make(const content::Content& content, UnitId kind, formation::Row row,
                std::uint8_t col) {
    Unit u;
    u.def = kind;
    const std::int32_t hits = content.unit(kind).hits;
    u.hp = hits >= 2 ? hits : 1;
    u.slot = formation::Slot{row, col};
    return u;
}

std::string_view Unit::name(const content::Content& content) const {
    return content.unit(def).name;
}

// Passes on the definitions of the filled spell slots, leaving out ids the content does not hold.
// The end minute is not looked at here. `active` must be as long as Unit::spells, as nothing else
// bounds `n`.
Stats Unit::stats(const content::Content& content) const {
    std::array<const ka::data::SpellDef*, 4> active{};
    std::size_t n = 0;
    for (const auto& s : spells) {
        if (!s) continue;
        if (const auto* d = content.spell(s->spell)) active[n++] = d;
    }
    return items::rebuild_stats(content, *this, std::span(active.data(), n));
}

std::int32_t Unit::max_hp(const content::Content& content) const {
    return stats(content).max_hp();
}

void Unit::heal_full(const content::Content& content) {
    hp = max_hp(content);
}

// Scales hp plus carry by the ratio of the maxima. With 10 of 30 and a new maximum of 40 the
// result is 13.33: hp 13, carry 0.33. Going back to 30 uses that carry and gives 10 again, where
// 13 alone would give 9.
void Unit::follow_max(const content::Content& content, std::int32_t old_max) {
    const std::int32_t now_max = max_hp(content);
    // A dead unit stays dead whatever the new maximum is.
    if (hp <= 0) {
        carry = 0.0f;
        return;
    }
    // Full health stays full, and hit points above the old maximum come down to the new one.
    // Returning here also keeps a zero old_max out of the division below.
    if (hp >= old_max) {
        hp = now_max;
        carry = 0.0f;
        return;
    }
    // old_max > hp > 0 here.
    const auto d = static_cast<float>(static_cast<double>(now_max) *
                                      (static_cast<double>(carry) + static_cast<double>(hp)) /
                                      static_cast<double>(old_max));
    // A living unit is not rounded down to death: 1 of 100 with a new maximum of 20 gives 0.2,
    // which becomes 1. The carry is kept only when hp is the whole part of `d`; after raising to 1
    // or capping it would add health that was not there.
    const std::int32_t t = base::sat_cast<std::int32_t>(std::trunc(d));
    const std::int32_t f = t == 0 ? 1 : t;
    hp = std::min(f, now_max);
    carry = (t != 0 && f <= now_max) ? d - static_cast<float>(t) : 0.0f;
}

// Tries the item on a copy, so the unit itself stays as it is.
std::optional<std::int32_t> Unit::gain_of(const content::Content& content, ItemId item,
                                          std::int32_t defence_bonus) const {
    Unit copy = *this;
    const auto cell = items::slot_for(content, copy, item);
    if (!cell) return std::nullopt;
    items::put_on(content, copy, *cell, item);
    // The comparison is with the bare kind at this level, so the result also includes what the
    // other worn items, potions and spells add.
    const Stats bare = Stats::of_level(content, copy.def, static_cast<std::uint32_t>(copy.level));
    const std::int32_t base = experience::tactical(content, copy.def, bare, defence_bonus);
    const std::int32_t now =
        experience::tactical(content, copy.def, copy.stats(content), defence_bonus);
    return base::wrapping_sub(now, base);
}

// An item that fits nowhere is silently left off; the reason slot_for gives is dropped.
void Unit::wear_item(const content::Content& content, ItemId item) {
    if (const auto cell = items::slot_for(content, *this, item)) {
        items::put_on(content, *this, *cell, item);
    }
}

}  // namespace rules::units
