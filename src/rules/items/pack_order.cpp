/*
 * Builds the pack list a view shows: filter the occupied cells by group, then sort the remaining
 * pairs by the chosen mode. Each pair carries its original cell index through the sort, so a row
 * can be traced back to its pack cell. Nothing here changes the pack, and sort values outside the
 * named modes fall through to the name order in the labels as well as in the sort.
 */
#include "rules/items/pack_order.h"

#include <algorithm>

#include "base/text_case.h"
#include "base/utf8.h"

namespace rules::pack_order {
namespace {

using ka::data::ArtefactType;

// Indexed by the group value, so the order must match the ItemGroup constants.
constexpr std::string_view GROUP_LABELS[] = {
    "All", "Weapons", "Armour", "Helms", "Shields", "Rings", "Amulets", "Potions", "Other",
};

// The price the views sort by.
std::uint32_t price(const content::Content& content, ItemId id) {
    const auto* item = content.try_item(id);
    // Negative costs must stop here: cast to unsigned they would become huge and sort as the
    // dearest items.
    if (item == nullptr || item->cost <= 0) return 0;
    return static_cast<std::uint32_t>(item->cost);
}

}  // namespace

bool ItemGroup::holds(ArtefactType type) const {
    const auto t = static_cast<std::uint8_t>(type);
    switch (value) {
        case WEAPONS:
            return type == ArtefactType::BlowWeapon || type == ArtefactType::ShotWeapon ||
                   type == ArtefactType::Staff;
        case ARMOUR:
            return type == ArtefactType::Armor;
        case HELMS:
            return type == ArtefactType::Helm;
        case SHIELDS:
            return type == ArtefactType::Shield;
        case RINGS:
            return type == ArtefactType::Ring;
        case AMULETS:
            return type == ArtefactType::Amulet;
        case POTIONS:
            return type == ArtefactType::Potion;
        case OTHER:
            // Compares by position in the enum, so a type declared after Potion lands here without
            // further change, and reordering the enum would alter this group.
            return t > static_cast<std::uint8_t>(ArtefactType::Potion);
        default:
            return true;
    }
}

std::string_view ItemGroup::label() const {
    return value <= OTHER ? GROUP_LABELS[value] : GROUP_LABELS[ALL];
}

std::string_view sort_menu_label(std::uint8_t sort) {
    switch (sort) {
        case AS_FOUND:
            return "As found";
        case BY_NAME_DESC:
            return "By name Z–A";
        case PRICE_DESC:
            return "Price ↓";
        case PRICE_ASC:
            return "Price ↑";
        default:
            return "By name A–Z";
    }
}

std::string_view sort_button_label(std::uint8_t sort) {
    switch (sort) {
        case AS_FOUND:
            return "As found";
        case BY_NAME_DESC:
            return "Z–A";
        case PRICE_DESC:
            return "Price ↓";
        case PRICE_ASC:
            return "Price ↑";
        default:
            return "A–Z";
    }
}

// In Unicode "ё" (U+0451) comes after "я" (U+044F), so plain code points would put it behind the
// whole alphabet. Keyed as "е" with true, it follows plain "е" and precedes "ж". The flag counts
// at its own position, not as a last tie-break: "ея" sorts before "ёж", since (е, false) < (е,
// true) decides at the first character.
Key alphabet_key(std::string_view text) {
    const std::string lower = base::unicode::lower_full(text);
    Key key;
    // The byte length is an upper bound, as a character takes at least one byte in UTF-8.
    key.reserve(lower.size());
    std::size_t pos = 0;
    while (pos < lower.size()) {
        const char32_t c = base::unicode::next_lossy(lower, pos);
        if (c == U'ё') {
            key.emplace_back(U'е', true);
        } else {
            key.emplace_back(c, false);
        }
    }
    return key;
}

std::strong_ordering price_cmp(const content::Content& content, ItemId a, ItemId b) {
    return price(content, a) <=> price(content, b);
}

std::vector<std::pair<std::size_t, ItemId>> pack_view_order(
    std::span<const std::optional<ItemId>> cells, const content::Content& content, ItemGroup group,
    std::uint8_t sort) {
    std::vector<std::pair<std::size_t, ItemId>> out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]) continue;
        if (group.holds(content.item(*cells[i]).artefact_type)) out.emplace_back(i, *cells[i]);
    }
    switch (sort) {
        case AS_FOUND:
            break;
        case PRICE_DESC:
            // The comparison must stay strict and the sort stable: equal prices then keep the cell
            // order the loop above produced, in both directions.
            std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
                return price_cmp(content, a.second, b.second) > 0;
            });
            break;
        case PRICE_ASC:
            std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
                return price_cmp(content, a.second, b.second) < 0;
            });
            break;
        default: {
            // Each key once; the position breaks ties, so equal names keep cell order.
            std::vector<std::pair<Key, std::size_t>> keys;
            keys.reserve(out.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                keys.emplace_back(alphabet_key(content.item(out[i].second).name), i);
            }
            const bool descending = sort == BY_NAME_DESC;
            std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
                // Descending compares the keys alone and leaves ties to the stable sort. Comparing
                // whole pairs with > would also reverse the positions, so two items of the same
                // name in cells 2 and 5 would be listed as 5, 2.
                return descending ? a.first > b.first : a < b;
            });
            std::vector<std::pair<std::size_t, ItemId>> sorted;
            sorted.reserve(out.size());
            for (const auto& k : keys) sorted.push_back(out[k.second]);
            out = std::move(sorted);
            break;
        }
    }
    return out;
}

}  // namespace rules::pack_order
