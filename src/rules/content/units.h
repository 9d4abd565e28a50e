// A unit's block of numbers: its thirteen stats, abilities, magic values,
// magic school and direction and nature, and how a kind's block grows with
// its level; and the squad unit record that carries a kind, its level,
// experience, hit points, worn items, potions and spell effects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ka/data/bonus.h"
#include "ka/data/types.h"
#include "ka/data/units.h"
#include "record/fwd.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"

namespace rules::units {

// The label of a stat in the item views (English; translated where shown):
// "hits", "melee", "melee def." ...
std::string_view stat_label(ka::data::Stat s);

// Percent stats (ProtectLife and after) grow on what is left of 100 and end
// at 99 or less; the others are additive.
constexpr bool is_percent(ka::data::Stat s) {
    return static_cast<std::uint8_t>(s) >= static_cast<std::uint8_t>(ka::data::Stat::ProtectLife);
}

// A short list of abilities that holds its first few entries in place, so
// that building a unit's stats allocates nothing.
class Abilities {
  public:
    static constexpr std::size_t IN_PLACE = 2;

    class const_iterator {
      public:
        using value_type = ka::data::Bonus;
        using difference_type = std::ptrdiff_t;
        using reference = const ka::data::Bonus&;
        using pointer = const ka::data::Bonus*;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.i_ == b.i_;
        }

      private:
        friend class Abilities;
        const_iterator(const Abilities* list, std::size_t i) : list_(list), i_(i) {}
        const Abilities* list_ = nullptr;
        std::size_t i_ = 0;
    };

    Abilities() = default;
    Abilities(std::initializer_list<ka::data::Bonus> list) {
        for (const auto& b : list) push_back(b);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const ka::data::Bonus& operator[](std::size_t i) const {
        return i < IN_PLACE ? *in_place_[i] : spilled_[i - IN_PLACE];
    }
    void push_back(ka::data::Bonus b);
    void clear();

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    friend bool operator==(const Abilities& a, const Abilities& b);

  private:
    std::array<std::optional<ka::data::Bonus>, IN_PLACE> in_place_{};
    std::vector<ka::data::Bonus> spilled_;
    std::size_t size_ = 0;
};

struct Stats {
    Abilities abilities;
    std::optional<std::int32_t> min_magic_power;
    std::optional<std::int32_t> mana_drain;
    std::array<std::int32_t, 13> values{};  // indexed by ka::data::Stat
    std::int32_t evasion = 0;
    std::optional<ka::data::MagicSchool> magic;
    std::optional<ka::data::MagicDirection> magic_direction;
    ka::data::Nature nature = ka::data::Nature::Normal;

    // The kind's base values and ability with `level - 1` steps of its growth
    // (level 0 and 1 both take none); ends the program on an unknown id.
    // Allocates nothing for a kind with one ability at most.
    static Stats of_level(const content::Content& content, content::UnitId id, std::uint32_t level);

    std::int32_t operator[](ka::data::Stat s) const { return values[static_cast<std::size_t>(s)]; }
    std::int32_t& operator[](ka::data::Stat s) { return values[static_cast<std::size_t>(s)]; }

    std::int32_t max_hp() const { return (*this)[ka::data::Stat::Hits]; }
    bool is_warrior() const { return (*this)[ka::data::Stat::AttackBlow] > 0; }
    bool is_shooter() const { return (*this)[ka::data::Stat::AttackShot] > 0; }
    bool is_mage() const { return (*this)[ka::data::Stat::MagicPower] > 0 && magic.has_value(); }
    bool has(const ka::data::Bonus& b) const;
    // An empty list gives false.
    bool has_any(std::span<const ka::data::Bonus> wanted) const;
    bool has_any(std::initializer_list<ka::data::Bonus> wanted) const {
        return has_any(std::span(wanted.begin(), wanted.size()));
    }
    // "warrior", "shooter", "mage" as they apply, else "civilian", in the
    // language in force, joined with ", ".
    std::string role() const;

    friend bool operator==(const Stats&, const Stats&) = default;
};

// ---------------------------------------------------------------------------
// Squad units

// An active spell effect on a unit.
struct SpellSlot {
    std::uint32_t spell = 0;  // the spell's id in the content
    std::uint64_t until = 0;  // the game minute the effect ends
    bool operator==(const SpellSlot&) const = default;
};

void to_json(record::Writer& out, const SpellSlot& v);
bool from_json(record::Reader& in, SpellSlot& v);

// A kind a unit may be promoted into.
struct UpgradeStep {
    content::UnitId target;
    std::uint32_t level = 0;  // shown: the definition's level (at least 1) + 1
    bool open = false;        // may be taken now; the same for every step of a unit
    bool operator==(const UpgradeStep&) const = default;
};

// One member of the hero's squad (the hero is the first) or of the other unit
// lists kept in the same form. Experience and promotion are defined in
// rules/content/experience.cpp.
struct Unit {
    bool battle_disabled = false;  // sits out battles
    std::uint8_t potions_drunk = 0;
    content::UnitId def;
    std::int32_t level = 1;
    std::int32_t xp = 0;  // toward the next level
    std::int32_t hp = 0;  // 0 or less: dead
    formation::Slot slot;
    bool unpaid = false;
    std::uint64_t last_paid = 0;  // game minute
    content::WageKind wage_kind = content::WageKind::Recruit;
    std::optional<std::uint64_t> died_at;  // game minute
    std::array<std::optional<content::ItemId>, 6> items{};
    std::vector<content::ItemId> potions;  // drunk, counting in the stats
    std::uint8_t named = 0;                // the map's named character, 0 for none
    bool from_event = false;
    std::uint8_t personal = 0;  // leading cells whose items cannot be taken off
    std::uint64_t seen = 0;     // game minute last shown in a garrison
    std::array<std::optional<SpellSlot>, 4> spells{};
    std::int32_t drain = 0;  // percent
    float carry = 0.0f;      // the fraction of a hit point left by follow_max
    bool sign_off = false;   // "Don't remind" ticked for the promotion mark

    // A level-1 unit at full base hit points (at least 1).
    static Unit make(const content::Content& content, content::UnitId kind, formation::Row row,
                     std::uint8_t col);

    // The kind's name.
    std::string_view name(const content::Content& content) const;
    // The kind at its level with worn items, drunk potions and active spells.
    Stats stats(const content::Content& content) const;
    std::int32_t max_hp(const content::Content& content) const;
    void heal_full(const content::Content& content);
    // Rescales the hit points from `old_max` to the current maximum, keeping
    // the share of health; the fraction whole points cannot hold stays in
    // `carry`. Take `old_max` with max_hp before changing what it depends on.
    void follow_max(const content::Content& content, std::int32_t old_max);

    // The world AI's item trial: the gain in tactical value wearing the item
    // would bring, none when it cannot be worn. Changes nothing.
    std::optional<std::int32_t> gain_of(const content::Content& content, content::ItemId item,
                                        std::int32_t defence_bonus) const;
    // Puts the item on where it fits, replacing what was in that cell.
    void wear_item(const content::Content& content, content::ItemId item);

    // Adds experience and rises through every level it reaches; the number
    // of levels gained. Nothing happens for an amount of 0 or less.
    std::uint32_t gain_xp(const content::Content& content, std::int32_t amount);
    std::int32_t xp_to_next(const content::Content& content) const;
    // The kind's upgrades into kinds the content holds; open for a unit
    // other than the hero at level 2 or more.
    std::vector<UpgradeStep> upgrade_tree(const content::Content& content, bool is_hero) const;
    bool promotion_ready(const content::Content& content, bool is_hero) const;
    // promotion_ready and not sign_off.
    bool promotion_sign(const content::Content& content, bool is_hero) const;
    // Becomes the target kind at level 1, keeping the experience (and rising
    // with it) when asked; false and no change unless the target is open.
    bool promote(const content::Content& content, content::UnitId target, bool keep_xp,
                 bool is_hero);
    // The tactical value for scenario scripts, at least 1.
    std::int32_t tactical(const content::Content& content, std::int32_t defence_bonus) const;

    bool operator==(const Unit&) const = default;
};

// The 21 keys in their order; reading also takes the array form and the
// older names and forms (see units.cpp).
void to_json(record::Writer& out, const Unit& v);
bool from_json(record::Reader& in, Unit& v);

// Reads "sign_off": a bool, or an integer (any but 0 is true) as older saves
// wrote it; anything else fails with "data did not match any variant of
// untagged enum Saved".
bool sign_off_from_save(record::Reader& in, bool& out);

}  // namespace rules::units
