// One input through the making of a game from a map: a unit table (an older
// game's Rus_Units.ini, cp1251) and a map file, each as damaged as it comes,
// made into a game for a hero class, or into a campaign's next map with a
// carried army. The game is either refused with the ids the content lacks or
// made naming nothing it lacks. Shared by the libFuzzer target and the table
// test.
//
// Input: one byte (bits 0-1 the hero class, taken modulo 3; bit 2 the
// campaign's next map, carrying an army of the table's unit ids and of the
// next byte's), a 16-bit little-endian length n, n bytes of the unit table,
// then the map file's bytes. A shorter input stands for empty parts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "ka/data/units.h"
#include "ka/ini.h"
#include "ka/install.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/game/map_refs.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/script/campaign.h"

namespace game_start_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "game start fuzz: %s\n", what);
    std::abort();
}

// The parts of one input.
struct Input {
    std::uint8_t hero_class = 0;
    bool campaign = false;
    std::uint8_t carried = 0;  // a further unit id in the carried army
    std::string_view table;
    std::span<const std::uint8_t> map;
};

inline Input split(const std::uint8_t* data, std::size_t size) {
    Input in;
    if (size == 0) return in;
    in.hero_class = static_cast<std::uint8_t>((data[0] & 3) % 3);
    in.campaign = (data[0] & 4) != 0;
    std::size_t at = 1;
    std::size_t n = 0;
    if (size >= 3) {
        n = std::size_t{data[1]} | std::size_t{data[2]} << 8;
        at = 3;
    }
    n = std::min(n, size - at);
    in.table = std::string_view(reinterpret_cast<const char*>(data + at), n);
    at += n;
    if (in.campaign && at < size) in.carried = data[at++];
    in.map = std::span<const std::uint8_t>(data + at, size - at);
    return in;
}

// The install's content over the built-in demo's other tables, with the
// given unit table in place of its units.
inline std::shared_ptr<const rules::content::Content> content_of(std::string_view table) {
    static const rules::content::Content demo = rules::content::Content::builtin();
    ka::install::KaInstall install;
    install.units = ka::data::parse_units(ka::ini::Ini::from_cp1251(table)).value;
    install.artefacts = demo.items();
    install.spells = demo.spells();
    install.options = demo.globals();
    return std::make_shared<const rules::content::Content>(
        rules::content::Content::from_ka(install));
}

inline bool empty(const rules::map_refs::Unknown& u) {
    return u.units.empty() && u.items.empty();
}

inline void check(const rules::game::Made& made, const rules::map_refs::Unknown& expected,
                  const rules::content::Content& content) {
    if (!made) {
        require(!empty(made.error().lacking), "a refusal names the ids");
        require(made.error().lacking == expected, "the refusal is the check's");
        require(!made.error().text("map").empty(), "a refusal has a text");
        return;
    }
    require(empty(expected), "a map the check refuses makes no game");
    require(!made->squad.empty(), "a game has its hero");
    require(empty(rules::map_refs::unknown_in_game(*made, content)),
            "a game names nothing its content lacks");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    const Input in = split(data, size);
    auto scenario = ka::kam::Scenario::from_file_bytes(in.map);
    if (!scenario) return 0;
    const auto content = content_of(in.table);
    if (!in.campaign) {
        const auto expected = rules::game::lacking(*scenario, *content, in.hero_class);
        check(rules::game::from_scenario(content, *scenario, in.hero_class), expected, *content);
        return 0;
    }
    rules::script::NextMap next;
    next.hero_class =
        rules::content::HeroClass{static_cast<rules::content::HeroClass::Value>(in.hero_class)};
    next.hero.def = next.hero_class.hero_unit();
    next.hero.hp = 1;
    std::vector<rules::units::Unit> army;
    for (const ka::data::UnitDef& d : content->units()) {
        rules::units::Unit u;
        u.def = rules::content::UnitId(d.global_index);
        u.hp = 1;
        army.push_back(u);
    }
    rules::units::Unit extra;
    extra.def = rules::content::UnitId(in.carried);
    extra.hp = 1;
    army.push_back(extra);
    next.army = std::move(army);
    const auto expected = rules::script::lacking(*scenario, *content, next);
    check(rules::script::from_campaign(content, *scenario, next), expected, *content);
    require(rules::recording::hook::HOOK.slot().engine_depth == 0, "the engine scope ends");
    return 0;
}

}  // namespace game_start_fuzz
