/*
 * Builds the item table and trims abilities for builds that lack them. parse_artefacts passes each
 * section that is_item accepts to read_item, then keeps one definition per global_index.
 * apply_build works afterwards on finished unit and item lists and changes them in place.
 */
#include "ka/data/items.h"

#include <array>
#include <map>

#include "ka/data/fields.h"

namespace ka::data {
namespace {

// Indexed by ArtefactType in both directions, so the order must match the enum.
constexpr std::array<std::string_view, 10> TYPE_NAMES = {
    "BlowWeapon", "ShotWeapon", "Staff",  "Armor",  "Helm",
    "Shield",     "Ring",       "Amulet", "Potion", "Item",
};

std::optional<ArtefactDef> read_item(const ini::Section& section,
                                     std::vector<std::string>& warnings) {
    const Fields f(section);
    auto id = f.global_index();
    if (!id) {
        warnings.push_back(std::move(id.error()));
        return std::nullopt;
    }
    ArtefactDef a;
    a.global_index = *id;
    // Marked by hand because the value is read from the section directly, past Fields.
    f.mark("Type");
    if (auto t = section.get_nonempty("Type")) {
        // An unknown type becomes Potion with no warning.
        a.artefact_type = parse_artefact_type(*t).value_or(ArtefactType::Potion);
    }
    a.name = f.text("Name");
    a.descript = f.text("Descript");
    a.icon = f.text("Icon");
    a.cost = f.integer("Cost");
    a.bonus = f.bonus();
    a.magic = f.magic();
    a.flat_changes = f.mods("d-");
    a.percent_changes = f.mods("p-");
    a.fixed_values = f.mods("f-");
    a.extra = f.finish(warnings);
    return a;
}

bool lacking_ability(const std::optional<Bonus>& b) {
    if (!b) return false;
    switch (b->kind()) {
        case Bonus::Flying:
        case Bonus::PreventiveStrike:
        case Bonus::NoHeal:
        case Bonus::Assault:
        case Bonus::EternalGift:
        case Bonus::FateGift:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<ArtefactType> parse_artefact_type(std::string_view text) {
    for (std::size_t i = 0; i < TYPE_NAMES.size(); ++i) {
        if (TYPE_NAMES[i] == text) return static_cast<ArtefactType>(i);
    }
    return std::nullopt;
}

std::string_view to_string(ArtefactType t) {
    return TYPE_NAMES[static_cast<std::size_t>(t)];
}

bool is_item(const ini::Section& s) {
    return s.get_nonempty("Icon") && s.get_nonempty("Name") && s.get_nonempty("Type") &&
           s.get_nonempty("Cost");
}

Loaded<std::vector<ArtefactDef>> parse_artefacts(const ini::Ini& ini) {
    Loaded<std::vector<ArtefactDef>> out;
    std::vector<ArtefactDef> read;
    for (const auto& s : ini.sections) {
        if (!is_item(s)) continue;
        if (auto a = read_item(s, out.warnings)) read.push_back(std::move(*a));
    }
    // The last definition of an id wins and keeps its own place. Ids 5, 7, 5 give last[5] = 2 and
    // last[7] = 1, so the output is 7, then the second 5. Warnings from the dropped one remain.
    std::map<std::uint32_t, std::size_t> last;
    for (std::size_t i = 0; i < read.size(); ++i) last[read[i].global_index] = i;
    out.value.reserve(last.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (last[read[i].global_index] == i) out.value.push_back(std::move(read[i]));
    }
    return out;
}

void apply_build(std::vector<UnitDef>& units, std::vector<ArtefactDef>& items, bool lacking) {
    if (!lacking) return;
    for (auto& u : units) {
        // Only the bonus goes; the unit stays in the list. The three values below are cleared for
        // every unit, whatever its bonus.
        if (lacking_ability(u.bonus)) u.bonus.reset();
        u.evasion.reset();
        u.min_magic_power.reset();
        u.mana_drain.reset();
    }
    for (auto& a : items) {
        if (lacking_ability(a.bonus)) a.bonus.reset();
    }
}

}  // namespace ka::data
