// The item table ("Rus_Artefacts.ini" and the demo's items) and the
// adjustment of units and items to the install's build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ka/data/bonus.h"
#include "ka/data/types.h"
#include "ka/data/units.h"
#include "ka/ini.h"

namespace ka::data {

enum class ArtefactType : std::uint8_t {
    BlowWeapon,
    ShotWeapon,
    Staff,
    Armor,
    Helm,
    Shield,
    Ring,
    Amulet,
    Potion,
    Item,
};
std::optional<ArtefactType> parse_artefact_type(std::string_view text);
std::string_view to_string(ArtefactType t);

struct ArtefactDef {
    std::uint32_t global_index = 0;
    ArtefactType artefact_type = ArtefactType::Potion;
    std::string name;
    std::string descript;
    // A file name inside the install: look it up through ka::files, which
    // refuses a name that would leave the install folder.
    std::string icon;
    std::int32_t cost = 0;
    std::optional<Bonus> bonus;  // granted while worn
    std::optional<MagicSchool> magic;
    StatMap flat_changes;
    StatMap percent_changes;
    StatMap fixed_values;  // on a potion "f-Hits" heals
    Extra extra;

    bool operator==(const ArtefactDef&) const = default;
};

// "Icon", "Name", "Type" and "Cost" each present and non-empty.
bool is_item(const ini::Section& section);

Loaded<std::vector<ArtefactDef>> parse_artefacts(const ini::Ini& ini);

// For a build that lacks them, removes the abilities Flying, PreventiveStrike,
// NoHeal, Assault, EternalGift and FateGift and the units' evasion, minimum
// magic power and mana drain. Does nothing when `lacking` is false.
void apply_build(std::vector<UnitDef>& units, std::vector<ArtefactDef>& items, bool lacking);

}  // namespace ka::data
