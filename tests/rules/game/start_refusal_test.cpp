// Games made from maps over damaged unit tables and damaged maps, through the
// game-start fuzz target's entry: refused with the ids the content lacks,
// never a panic, and a game made names nothing its content lacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../../fuzz/game_start_entry.h"
#include "ka/text.h"
#include "rules/world/world_helpers.h"

namespace start_refusal_test {

using rules::map_refs::Unknown;

std::string unit_section(std::uint32_t id) {
    const std::string n = std::to_string(id);
    return "[" + n + " Воин" + n + "]\r\nGlobalIndex=" + n + "\r\nName=Воин" + n +
           "\r\nStartExpirience=10\r\nHits=40\r\nAttackBlow=6\r\nInitiative=5\r\nManevres=1\r\n"
           "Cost=100\r\n";
}

// A unit table in the older game's encoding.
std::string table(const std::vector<std::uint32_t>& ids) {
    std::string text;
    for (const std::uint32_t id : ids) text += unit_section(id);
    const auto bytes = ka::text::encode_any(text);
    return std::string(bytes.begin(), bytes.end());
}

// A map whose army beside the start is of unit `kind` and whose market
// sells `item` (0: none).
std::vector<std::uint8_t> map(std::uint8_t kind, std::uint16_t item = 0) {
    auto s = world_test::scenario(16, 16);
    s.title = "Watch Test";
    for (auto& block : s.header.classes) {
        block.start_x = 4;
        block.start_y = 4;
    }
    auto a = world_test::army(5, 12, 12);
    a.troops[0] = {kind, 0, 2};
    s.armies.push_back(a);
    if (item) {
        auto market = world_test::building(2, 8, 8);
        market.items[0] = item;
        s.buildings.push_back(market);
    }
    return s.to_payload().value();
}

// The fuzz input of a hero class, a table and a map; `carried` makes it the
// campaign's next map with that unit id in the carried army.
std::vector<std::uint8_t> input(std::uint8_t hero_class, const std::string& units,
                                const std::vector<std::uint8_t>& map_bytes,
                                std::optional<std::uint8_t> carried = std::nullopt) {
    std::vector<std::uint8_t> in;
    in.push_back(static_cast<std::uint8_t>(hero_class | (carried ? 4 : 0)));
    in.push_back(static_cast<std::uint8_t>(units.size() & 0xff));
    in.push_back(static_cast<std::uint8_t>(units.size() >> 8));
    in.insert(in.end(), units.begin(), units.end());
    if (carried) in.push_back(*carried);
    in.insert(in.end(), map_bytes.begin(), map_bytes.end());
    return in;
}

TEST(GameStartRefusal, DamagedTablesAndMapsAreRefusedWithTheIds) {
    const std::string full = table({1, 2, 3, 4});
    struct Case {
        const char* what;
        std::uint8_t hero_class;
        std::string units;
        std::vector<std::uint8_t> map;
        std::optional<std::uint8_t> carried;
        Unknown refused;  // empty: made
    };
    const std::vector<Case> cases = {
        {"the whole table", 0, full, map(4), {}, {}},
        {"an empty table", 0, "", map(4), {}, {{1, 4}, {}}},
        {"a table without the knight's unit", 0, table({2, 3, 4}), map(4), {}, {{1}, {}}},
        {"the same table, the archmage", 1, table({2, 3, 4}), map(4), {}, {}},
        {"two units", 0, table({1, 2}), map(4), {}, {{4}, {}}},
        {"a table cut in its second section",
         0,
         full.substr(0, full.size() / 4 + 20),
         map(4),
         {},
         {{4}, {}}},
        {"a unit past the table", 2, full, map(200), {}, {{200}, {}}},
        {"an item past the table", 0, full, map(4, 60000), {}, {{}, {60000}}},
        {"a carried unit past the table", 0, full, map(4), 99, {{99}, {}}},
        {"a carried army on a cut table", 1, table({1, 2}), map(4), 3, {{3, 4}, {}}},
    };
    for (const Case& c : cases) {
        const auto in = input(c.hero_class, c.units, c.map, c.carried);
        // The entry itself aborts on a panic-free path that breaks a promise.
        game_start_fuzz::run_one(in.data(), in.size());
        const auto parts = game_start_fuzz::split(in.data(), in.size());
        const auto content = game_start_fuzz::content_of(parts.table);
        const auto scenario = ka::kam::Scenario::from_file_bytes(parts.map);
        ASSERT_TRUE(scenario) << c.what;
        const Unknown got =
            c.carried ? rules::script::lacking(
                            *scenario, *content,
                            [&] {
                                rules::script::NextMap next;
                                next.hero_class = rules::content::HeroClass{
                                    static_cast<rules::content::HeroClass::Value>(c.hero_class)};
                                next.army = std::vector<rules::units::Unit>(1);
                                next.army->front().def = rules::content::UnitId(*c.carried);
                                return next;
                            }())
                      : rules::game::lacking(*scenario, *content, c.hero_class);
        EXPECT_EQ(got, c.refused) << c.what << ": " << got.text();
        if (c.carried) continue;
        const auto made = rules::game::from_scenario(content, *scenario, c.hero_class);
        EXPECT_EQ(made.has_value(), c.refused.units.empty() && c.refused.items.empty()) << c.what;
        if (!made) {
            EXPECT_EQ(made.error().lacking, c.refused) << c.what;
        }
    }
}

// Inputs the map reader turns away, or that are not even a header, end
// before a content is built; none of them stops the process.
TEST(GameStartRefusal, CutAndEmptyInputsEndCleanly) {
    const auto whole = map(4);
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {0},
        {7, 0},
        input(0, table({1}), {}),
        input(0, table({1}), std::vector<std::uint8_t>(whole.begin(), whole.begin() + 40)),
        input(0, table({1}), std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)),
        input(2, std::string(5, '\xff'), whole, 255),
    };
    for (const auto& in : inputs) game_start_fuzz::run_one(in.data(), in.size());
}

}  // namespace start_refusal_test
