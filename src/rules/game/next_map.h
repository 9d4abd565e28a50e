// What the hero carries from one map of a campaign to the next.
#pragma once

#include "record/fwd.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "rules/events/chronicle.h"
#include "rules/events/journal.h"
#include "rules/items/pack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rules::script {

struct NextMap {
    // A record that does not name its rules carries the default set.
    content::ExperimentalRules experimental = content::RulesWire{}.rules();
    std::string name;  // the next map's file name
    std::optional<std::pair<std::int16_t, std::int16_t>> branch;
    std::optional<std::int32_t> gold;
    std::optional<std::int32_t> mana;
    bool fame = true;
    units::Unit hero;
    std::optional<std::vector<std::uint8_t>> spells;
    bool hero_items = true;
    std::optional<pack::Pack> inventory;
    std::optional<std::vector<units::Unit>> army;  // the squad without the hero
    std::string flags;                             // the engine's flags, decoded
    content::HeroClass hero_class;                 // saved as "class"
    std::optional<std::string> hero_name;
    std::optional<std::uint8_t> figure;
    journal::History journal;
    chronicle::Chronicle chronicle;
    bool operator==(const NextMap&) const = default;
};

// The 17 keys in order, optional values written as null. "name", "fame",
// "hero", "hero_items", "flags", "class" and "journal" are required; a
// missing optional key reads as none, a missing "experimental" as the
// default rule set and a missing "chronicle" as the empty chronicle.
void to_json(record::Writer& out, const NextMap& v);
bool from_json(record::Reader& in, NextMap& v);

}  // namespace rules::script
