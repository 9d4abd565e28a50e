// A unit's block of numbers: its thirteen stats, abilities, magic values,
// magic school and direction and nature, and how a kind's block grows with
// its level.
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
#include "rules/content.h"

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

}  // namespace rules::units
