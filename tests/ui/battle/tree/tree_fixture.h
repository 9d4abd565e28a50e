// Unit tables for the evolution tree's tests: kinds named "Unit <id>" with
// the given upgrades, and content made of them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ka/data/units.h"
#include "rules/content/content.h"

namespace tree_test {

struct Kind {
    std::uint32_t id = 0;
    std::vector<std::optional<std::uint32_t>> upgrades;
    std::string name;
};

inline ka::data::UnitDef def_of(const Kind& k) {
    ka::data::UnitDef d;
    d.global_index = k.id;
    d.name = k.name.empty() ? "Unit " + std::to_string(k.id) : k.name;
    d.hits = 10;
    d.attack_blow = 2;
    d.cost = 10;
    d.level_multipler = 100;
    d.start_expirience = 10;
    for (const auto& up : k.upgrades) d.upgrades.push_back({"", up, 1, 1});
    return d;
}

inline rules::content::Content content_of(const std::vector<Kind>& kinds) {
    std::vector<ka::data::UnitDef> defs;
    for (const auto& k : kinds) defs.push_back(def_of(k));
    return rules::content::Content(std::move(defs), {}, {}, {}, true, 6);
}

inline std::shared_ptr<const rules::content::Content> shared_of(const std::vector<Kind>& kinds) {
    return std::make_shared<const rules::content::Content>(content_of(kinds));
}

// A chain first..last, each kind upgrading into the next.
inline std::vector<Kind> chain(std::uint32_t first, std::uint32_t last) {
    std::vector<Kind> out;
    for (std::uint32_t i = first; i <= last; ++i) {
        out.push_back({i, i < last ? std::vector<std::optional<std::uint32_t>>{i + 1}
                                   : std::vector<std::optional<std::uint32_t>>{}});
    }
    return out;
}

}  // namespace tree_test

namespace tree_test {

// A few dozen kinds: a small tree (10), a wide one whose line is followed
// (20), a cycle (40 -> 41 -> 42 -> 40), a short chain (50) and the Knight
// hero (1).
inline std::vector<Kind> army_kinds() {
    std::vector<Kind> k{
        {1, {}, "Knight"},         {10, {11, 12}, "Recruit"}, {11, {13, 14}, "Spearman"},
        {12, {15}, "Archer"},      {13, {}, "Pikeman"},       {14, {}, "Royal Guard"},
        {15, {}, "Crossbowman"},   {20, {21, 22}, "Squire"},  {21, {}, "Knight-Errant"},
        {22, {23}, "Sergeant"},    {23, {}, "Captain"},       {40, {41}, "Acolyte"},
        {41, {42, 43}, "Cultist"}, {42, {40}, "Zealot"},      {43, {}, "Heretic"},
        {50, {51}, "Wolf"},        {51, {52}, "Dire Wolf"},   {52, {}, "Wolf Lord"},
    };
    const char* orders[] = {"Paladin",  "Templar", "Crusader", "Warden",      "Marshal",
                            "Champion", "Avenger", "Justicar", "Lightbringer"};
    for (std::uint32_t i = 0; i < 9; ++i) {
        k[8].upgrades.push_back(30 + i);
        k.push_back({30 + i, {}, orders[i]});
    }
    return k;
}

}  // namespace tree_test
