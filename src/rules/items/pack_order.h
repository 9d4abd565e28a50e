// The order in which the inventory and shop views list the pack: the item
// group filter, the sort modes and the alphabet key that puts "ё" right
// after "е".
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ka/data/items.h"
#include "rules/content/content.h"

namespace rules::pack_order {

using content::ItemId;

// The filter groups, one byte: 0 All, 1 Weapons, 2 Armour, 3 Helms,
// 4 Shields, 5 Rings, 6 Amulets, 7 Potions, 8 Other. Any value above 8 holds
// every type, as All does.
struct ItemGroup {
    std::uint8_t value = 0;

    static constexpr std::uint8_t ALL = 0;
    static constexpr std::uint8_t WEAPONS = 1;
    static constexpr std::uint8_t ARMOUR = 2;
    static constexpr std::uint8_t HELMS = 3;
    static constexpr std::uint8_t SHIELDS = 4;
    static constexpr std::uint8_t RINGS = 5;
    static constexpr std::uint8_t AMULETS = 6;
    static constexpr std::uint8_t POTIONS = 7;
    static constexpr std::uint8_t OTHER = 8;

    bool holds(ka::data::ArtefactType type) const;
    // The filter's label in English ("All", "Weapons" ...); translated where
    // shown.
    std::string_view label() const;
};

// Sort modes, one byte; any value above 4 sorts as BY_NAME.
inline constexpr std::uint8_t AS_FOUND = 0;
inline constexpr std::uint8_t BY_NAME = 1;
inline constexpr std::uint8_t BY_NAME_DESC = 2;
inline constexpr std::uint8_t PRICE_DESC = 3;
inline constexpr std::uint8_t PRICE_ASC = 4;

// The labels of a sort mode in the filter's menu ("By name A–Z") and on its
// button ("A–Z"), in English; translated where shown.
std::string_view sort_menu_label(std::uint8_t sort);
std::string_view sort_button_label(std::uint8_t sort);

// Per character of the text: each character of its full lower-case mapping,
// "ё" as ("е", true), every other character c as (c, false). Keys compare
// element by element, a shorter prefix first.
using Key = std::vector<std::pair<char32_t, bool>>;
Key alphabet_key(std::string_view text);

// Compares the items' prices (their cost, 0 when negative or when the content
// has no such item) as unsigned numbers.
std::strong_ordering price_cmp(const content::Content& content, ItemId a, ItemId b);

// The occupied cells whose item the group holds, as (cell index, item),
// sorted by the mode; equal names or prices keep cell order. Every item must
// be in the content.
std::vector<std::pair<std::size_t, ItemId>> pack_view_order(
    std::span<const std::optional<ItemId>> cells, const content::Content& content, ItemGroup group,
    std::uint8_t sort);

}  // namespace rules::pack_order
