/*
 * Turns bonuses, stats and item kinds into translated names by using their enum value as an index
 * into constant tables. describe_with joins those names and the item's values into one line, and
 * filter_match searches that same line, so whatever a list shows in it can also be found. The
 * tables hold English keys that are translated at each call, which lets a change of language take
 * effect without rebuilding anything. Their order must follow the enums.
 */
#include "rules/items/item_texts.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/i18n.h"

namespace rules::items {
namespace {

using ka::data::ArtefactType;
using ka::data::Bonus;
using ka::data::Stat;

// In the order of Bonus::Kind.
constexpr std::array<std::string_view, 52> BONUS_NAMES = {
    "Long weapon",
    "Fast attack",
    "Piercing blow",
    "Healer",
    "Expert trader",
    "Death's curse",
    "Wrath of God",
    "Anger of God",
    "Invulnerable",
    "Dark gift",
    "Dark art",
    "Evasive",
    "Ghost",
    "Barrage",
    "Garrison",
    "Quartermaster",
    "Poisoned weapon",
    "Undead",
    "Fast undead",
    "Counterblow",
    "Flank strike",
    "Hunger",
    "Berserk",
    "Exhausting magic",
    "Withering magic",
    "Poisonous body",
    "Last strike",
    "Spellcaster",
    "Sweeping blow",
    "Entrenchment",
    "Dominance",
    "Strong poison",
    "Concentration",
    "Potent magic",
    "Stunning blow",
    "First shot",
    "Bastion",
    "Flying",
    "Bleeding wounds",
    "Preventive strike",
    "Strength in numbers",
    "Armour breaker",
    "Festering wounds",
    "Swift assault",
    "Poisoned piercing",
    "Hold the line",
    "Neutralising blow",
    "Killing strike",
    "Bloodthirst",
    "Assault",
    "Lasting gift",
    "Gift of fate",
};
// A kind added before Other without a name stops the build here. Only the length is checked, so
// two swapped names would still compile.
static_assert(BONUS_NAMES.size() == Bonus::Other);

// In the order of Stat.
constexpr std::array<std::string_view, 13> STAT_LABELS = {
    "hits",        "attack",     "defence",     "shot",       "shot defence",
    "magic",       "initiative", "actions",     "life prot.", "death prot.",
    "elem. prot.", "regen %",    "vampirism %",
};

// In the order of ArtefactType.
constexpr std::array<std::string_view, 10> KIND_NAMES = {
    "melee weapon", "ranged weapon", "staff",  "armour", "helm",
    "shield",       "ring",          "amulet", "potion", "trade goods",
};

// to_string writes the minus itself, so only the plus is added: 5 gives "+5", -5 gives "-5" and 0
// gives "+0".
std::string signed_value(std::int32_t v) {
    return (v >= 0 ? "+" : "") + std::to_string(v);
}

}  // namespace

std::string bonus_name(const Bonus& bonus) {
    const auto k = static_cast<std::size_t>(bonus.kind());
    // Other and anything above it lie past the end of the table, so the bonus's own token stands
    // in for a name.
    if (k >= BONUS_NAMES.size()) return std::string(bonus.token());
    return std::string(i18n::tr(BONUS_NAMES[k]));
}

// A value past the table gives an empty view instead of a read beyond its end.
std::string_view stat_label(Stat stat) {
    const auto s = static_cast<std::size_t>(stat);
    return s < STAT_LABELS.size() ? i18n::tr(STAT_LABELS[s]) : std::string_view();
}

std::string_view kind_name(ArtefactType type) {
    const auto t = static_cast<std::size_t>(type);
    return t < KIND_NAMES.size() ? i18n::tr(KIND_NAMES[t]) : std::string_view();
}

// Entries follow the order of each map, and a stored 0 is written too. A ring with fixed attack 5
// and 10 percent hits reads "ring, attack = 5, hits +10%" in English.
std::string describe_with(const content::Content& content, content::ItemId item,
                          const BonusNamer& name) {
    const ka::data::ArtefactDef& def = content.item(item);
    std::string line(kind_name(def.artefact_type));
    // The line already starts with the kind, so each part can put its separator in front and none
    // is left over at the end.
    auto part = [&](std::string_view text) {
        line += ", ";
        line += text;
    };
    for (const auto& [stat, v] : def.fixed_values) {
        // Fixed hits of a potion are the amount it heals, not a new value for the stat, so 50
        // reads "heals 50" and not "hits = 50".
        if (def.artefact_type == ArtefactType::Potion && stat == Stat::Hits) {
            part(i18n::fill(i18n::tr("heals {v}"), {{"v", v}}));
        } else {
            part(std::string(stat_label(stat)) + " = " + std::to_string(v));
        }
    }
    for (const auto& [stat, v] : def.flat_changes) {
        part(std::string(stat_label(stat)) + " " + signed_value(v));
    }
    for (const auto& [stat, v] : def.percent_changes) {
        part(std::string(stat_label(stat)) + " " + signed_value(v) + "%");
    }
    // The namer is called only for an item with a bonus, but it must then hold a function, as
    // calling an empty std::function throws.
    if (def.bonus) part(name(*def.bonus));
    return line;
}

std::optional<search::Match> filter_match(std::string_view query, const content::Content& content,
                                          content::ItemId item, const BonusNamer& name) {
    const ka::data::ArtefactDef& def = content.item(item);
    const std::string line = describe_with(content, item, name);
    // The array holds views, so the line stays in a named local that lives until the search
    // returns.
    const std::string_view extra[] = {line, def.descript};
    return search::matches(query, def.name, extra);
}

}  // namespace rules::items
