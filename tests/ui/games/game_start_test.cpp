// New games of the demo and of map files, their play lines, the class
// cards' attack and army lines, and the hand-over of a won campaign map to
// the next map of the list.
#include "ui/games/game_start.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "rules/content/units.h"
#include "rules/events/state.h"
#include "rules/game/settings.h"
#include "rules/save/format.h"
#include "rules/save/load_helpers.h"
#include "rules/script/campaign.h"
#include "rules/script/script_fixture.h"
#include "support/support.h"
#include "ui/games/class_select.h"
#include "ui/games/entry_map.h"
#include "ui/games/victory.h"

namespace {
namespace game_start_tests {

namespace fs = std::filesystem;
using rules::content::UnitId;
using namespace ui::screens;

// Takes the started games' play lines.
struct PlayLines {
    std::vector<std::string> lines;
    // The slot's function captures `this`, so the object has to stay where it was built for as
    // long as games log. The destructor empties the slot, since a later play line would otherwise
    // write into a dead vector.
    PlayLines() {
        PLAY.slot() = [this](std::string_view, std::string_view text) { lines.emplace_back(text); };
    }
    ~PlayLines() { PLAY.slot() = nullptr; }
};

// Built on the first call and then shared by the tests here, so a start that changed it in place
// would show up in later tests.
const ContentRef& demo() {
    static const ContentRef c = load_test::demo_content();
    return c;
}

// A map file written by the map writer, listed under `name`.
ui::ScenarioEntry written(const fs::path& file, const std::string& name,
                          const ka::kam::Scenario& map = load_test::small_map()) {
    load_test::write_bytes(file, load_test::bytes_of(map));
    auto entry = ui::load_entry({name, file}, std::nullopt);
    // An ASSERT can't be used in a function that returns a value, so a failed load is recorded
    // here and the caller gets an empty entry instead of a dereferenced empty optional.
    EXPECT_TRUE(entry.has_value());
    return entry.value_or(ui::ScenarioEntry{});
}

TEST(GameStart, TheDemoStartsPerClassAndName) {
    PlayLines play;
    // Classes count from 0 while their hero units count from 1: class 2 must start with the hero
    // UnitId(3).
    for (std::uint8_t c = 0; c < 3; ++c) {
        for (const std::string name : {"", "Mira"}) {
            const auto game = start_game_with_rules(demo(), nullptr, nullptr, c, name, {}).value();
            EXPECT_EQ(rules::game::hero(game).def, UnitId(c + 1u));
            // An unnamed hero may be stored as no name or as an empty one; both pass.
            EXPECT_EQ(game.hero_name.value_or(""), name);
            ASSERT_FALSE(play.lines.empty());
            const std::string want = fmt::format("GAME new game: map «demo», hero {} «{}» at (",
                                                 demo()->unit(UnitId(c + 1u)).name, name);
            // `rfind(want, 0)` can match only at position 0, so this is a prefix test. The text
            // stops at the opening bracket because the hero's coordinates are not checked.
            EXPECT_EQ(play.lines.back().rfind(want, 0), 0u) << play.lines.back();
        }
    }
    // Three classes times two names: each start logs exactly one line.
    EXPECT_EQ(play.lines.size(), 6u);
}

TEST(GameStart, TheChosenRulesComeWithTheGame) {
    PlayLines play;
    // `start_game` gets no rules argument, unlike `start_game_with_rules`, so the choice can reach
    // the game only through this slot. It is set back before the checks, or later games would
    // start with the fast AI as well.
    auto& chosen = ui::new_game::EXPERIMENTAL.slot();
    chosen.fast_ai = true;
    const auto game = start_game(demo(), nullptr, nullptr, 0, "").value();
    chosen = {};
    EXPECT_TRUE(game.content->rules().fast_ai);
    // The game must carry its own content with the chosen rules, leaving the shared demo content
    // as it was.
    EXPECT_FALSE(demo()->rules().fast_ai);
}

TEST(GameStart, AMapFileGameIsReferencedByItsFile) {
    PlayLines play;
    testing_support::TempDir dir;
    const auto entry = written(dir / "Isles.KAm", "Isles");
    const auto map = ui::read_game_map(entry);
    ASSERT_TRUE(map) << map.error();
    const auto game = start_game_with_rules(demo(), &*map, demo(), 1, "Ada", {}).value();
    // The same map is written out again to get the bytes that went into the file; the reference
    // must pair the entry's name with the hash of exactly these bytes.
    const auto bytes = load_test::bytes_of(load_test::small_map());
    ASSERT_TRUE(game.origin.has_value());
    EXPECT_EQ(*game.origin,
              rules::save::ScenarioRef(rules::save::MapRef{"Isles", rules::save::fnv1a(bytes)}));
    EXPECT_EQ(game.campaign, "Isles");
    EXPECT_NE(play.lines.back().find("map «Isles», hero "), std::string::npos);

    // A map file gone since it was listed still plays, without a reference.
    fs::remove(entry.path);
    const auto gone = ui::read_game_map(entry);
    ASSERT_TRUE(gone) << gone.error();
    const auto lost = start_game_with_rules(demo(), &*gone, demo(), 1, "", {}).value();
    // No origin at all and an origin of another kind are both accepted; only a reference to a map
    // file is ruled out.
    EXPECT_FALSE(lost.origin && std::holds_alternative<rules::save::MapRef>(*lost.origin));
    EXPECT_EQ(lost.campaign, "Isles");
}

TEST(GameStart, AttackLines) {
    using ka::data::MagicSchool;
    using ka::data::Stat;
    struct Case {
        std::int32_t blow, shot, power;
        std::optional<MagicSchool> school;
        const char* want;
    };
    // The parts come in the order attack, shot, magic, and a zero part is dropped along with its
    // comma: blow 1, shot 0 and power 3 with a school give "attack 1, Elemental magic 3". With no
    // part left the line is "no attack".
    const Case cases[] = {
        {5, 3, 2, MagicSchool::Life, "attack 5, shot 3, Life magic 2"},
        {0, 0, 0, std::nullopt, "no attack"},
        {0, 4, 0, std::nullopt, "shot 4"},
        {1, 0, 3, MagicSchool::Elemental, "attack 1, Elemental magic 3"},
        {0, 0, 7, MagicSchool::Death, "Death magic 7"},
        // Magic power without a school makes no caster.
        {0, 0, 7, std::nullopt, "no attack"},
    };
    for (const auto& c : cases) {
        rules::units::Stats s;
        s[Stat::AttackBlow] = c.blow;
        s[Stat::AttackShot] = c.shot;
        s[Stat::MagicPower] = c.power;
        s.magic = c.school;
        EXPECT_EQ(attack_line(s), c.want) << c.want;
    }
}

TEST(GameStart, ArmyLines) {
    ka::kam::HeroClass block;
    // An empty kind, a zero count and a unit the content lacks name nobody.
    block.troops[0] = {0, 0, 5};
    // The first number is the unit's id and the last its count, as the final check shows: {4, 0,
    // 2} reads as two of unit 4.
    block.troops[1] = {4, 0, 0};
    block.troops[2] = {250, 0, 2};
    EXPECT_EQ(army_line(block, *demo()), "alone");
    block.troops[3] = {4, 0, 2};
    // Slot 4 stays as constructed, and the three slots filled above still name nobody, so neither
    // gaps nor skipped slots may leave a stray comma. The middle number, 1 here, doesn't show in
    // the line.
    block.troops[5] = {8, 1, 3};
    EXPECT_EQ(army_line(block, *demo()), fmt::format("2 {}, 3 {}", demo()->unit(UnitId(4)).name,
                                                     demo()->unit(UnitId(8)).name));
}

// A won map handing over to `next`.
rules::game::Game won(std::string next) {
    // The victory is written straight into the script's saved state, so no event has to run.
    // `next` goes in untouched, with its blanks, case and extension, which leaves the matching to
    // `next_campaign_map`.
    auto s = rules::script_test::start_map();
    s.next_map = std::move(next);
    auto g = rules::script_test::game_of(s);
    (*g.script)->saved.ended = rules::events::Victory{1};
    return g;
}

// The entry has no path, so a lookup can find it by its name only.
ui::ScenarioEntry named(std::string name) {
    ui::ScenarioEntry e;
    e.name = std::move(name);
    e.scenario = std::make_shared<const ka::kam::Scenario>(load_test::small_map());
    return e;
}

TEST(GameStart, TheNextCampaignMapByItsStem) {
    // For "  Next.KAm " the outer blanks and the extension go, leaving "Next". Entry 0 keeps its
    // own trailing blank and differs, so entry 1, "NEXT", wins over the equal entry 2. The
    // Cyrillic name checks that case is ignored beyond ASCII too.
    const std::vector<ui::ScenarioEntry> list = {named("next "), named("NEXT"), named("next"),
                                                 named("Остров")};
    struct Case {
        const char* hand_over;
        std::optional<std::size_t> want;  // into the list
    };
    const Case cases[] = {
        // The entry with a trailing blank never matches; the first of equal
        // names in any case is taken.
        {"  Next.KAm ", 1},
        {"next.KAM", 1},
        {"ОСТРОВ.kam", 3},
        {"Nowhere.KAm", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = next_campaign_map(won(c.hand_over), list);
        ASSERT_EQ(found.has_value(), c.want.has_value()) << c.hand_over;
        if (!found) continue;
        // The four names differ when compared exactly, so equal names prove that the right entry
        // was taken, "NEXT" and not "next".
        EXPECT_EQ(found->second.name, list[*c.want].name) << c.hand_over;
        EXPECT_EQ(found->first.name, rules::script::next_map(won(c.hand_over))->name);
    }
    EXPECT_FALSE(next_campaign_map(std::nullopt, list));
    // The same hand-over with its ending cleared: naming a next map is not enough, the game must
    // also have been won.
    auto lost = won("next");
    (*lost.script)->saved.ended.reset();
    EXPECT_FALSE(next_campaign_map(lost, list));
}

TEST(GameStart, TheNextMapKeepsTheCampaignName) {
    PlayLines play;
    testing_support::TempDir dir;
    // The file holds the same map that `won` plays, so the bytes handed over can be compared with
    // `start_map()` further down.
    const auto entry = written(dir / "Next.KAm", "Next", rules::script_test::start_map());
    const auto found = next_campaign_map(won("Next.KAm"), {entry});
    ASSERT_TRUE(found);
    const auto map = ui::read_game_map(found->second);
    ASSERT_TRUE(map) << map.error();
    const auto game = campaign_game(demo(), found->first, *map, "The long road").value();
    // The campaign name passed in wins over the map's own, whereas a map started by itself is
    // named after its entry, as "Isles" is above.
    EXPECT_EQ(game.campaign, "The long road");
    // Checked first because `std::get` throws when the origin holds another kind.
    ASSERT_TRUE(game.origin && std::holds_alternative<rules::save::MapRef>(*game.origin));
    EXPECT_EQ(std::get<rules::save::MapRef>(*game.origin).file, "Next");
    EXPECT_EQ(play.lines.back().rfind("GAME next campaign map: map «Next», hero ", 0), 0u)
        << play.lines.back();

    // The hand-over reads the next map's file for its game: bytes that no
    // longer read as a map give no next map.
    const auto handed = hand_over(won("Next.KAm"), {entry}, demo());
    ASSERT_TRUE(handed);
    // Null map bytes become an empty vector, so the comparison fails instead of dereferencing
    // null.
    EXPECT_EQ(handed->map_bytes ? *handed->map_bytes : std::vector<std::uint8_t>{},
              load_test::bytes_of(rules::script_test::start_map()));
    load_test::write_bytes(entry.path, {1, 2, 3, 4});
    EXPECT_FALSE(hand_over(won("Next.KAm"), {entry}, demo()));

    // A file that is gone differs from one that no longer reads: `hand_over` refused the four
    // stray bytes, but here the entry found earlier still gives a map, and the game keeps its
    // campaign name.
    fs::remove(entry.path);
    const auto gone = ui::read_game_map(found->second);
    ASSERT_TRUE(gone) << gone.error();
    EXPECT_EQ(campaign_game(demo(), found->first, *gone, "The long road").value().campaign,
              "The long road");
}

}  // namespace game_start_tests
}  // namespace
