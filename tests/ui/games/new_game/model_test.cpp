// The new-game list's model: order keys, the facts of maps and campaigns,
// the filters and orders, and the keeping of the choices in a temporary
// "settings.json".
#include "ui/games/new_game/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "ka/kam.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/games/new_game/state.h"
#include "ui/text/language.h"

namespace {
namespace new_game_model_tests {

namespace ng = ui::new_game;
using rules::marks::Level;
using rules::marks::RunMark;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Builds a list row around a scenario that exists only in memory, so the model's tests need no map
// files. Passing std::nullopt for the language makes a row whose language is not known; leaving
// the argument out makes an English one.
ui::ScenarioEntry entry(std::string name, std::string title = {}, std::uint32_t width = 40,
                        std::string campaign = {},
                        std::optional<i18n::Lang> lang = i18n::Lang::En) {
    auto map = std::make_shared<ka::kam::Scenario>();
    map->title = std::move(title);
    map->campaign_name = std::move(campaign);
    map->header.width = width;
    ui::ScenarioEntry e;
    e.name = std::move(name);
    e.scenario = map;
    // An unknown language still stores English here, so code that reads lang without checking
    // lang_known would take the map for an English one. The facts of "Quiet.KAm" below, whose
    // language must come out empty, rest on this pair.
    e.lang = lang.value_or(i18n::Lang::En);
    e.lang_known = lang.has_value();
    return e;
}

RunMark mark(Level level) {
    RunMark m;
    m.level = level;
    return m;
}

// Keys are stored as the test spells them, so a test can give a key in another letter case than
// the entry's name and check that the lookup folds it.
rules::marks::Records records(std::initializer_list<std::pair<std::string, Level>> marks) {
    rules::marks::Records r;
    for (const auto& [key, level] : marks) r.record_victory(key, mark(level), "2026-01-01");
    return r;
}

// The model keeps its state in slots that outlive a single test, so they are reset on both sides
// of each one: no test sees what an earlier one left, and none leaves anything to tests outside
// this fixture.
class NewGameModel : public ::testing::Test {
  protected:
    void SetUp() override { ng::reset_for_tests(); }
    void TearDown() override {
        ng::reset_for_tests();
        // FactsOfASingleMap replaces the stock names with its own list, so the real table is put
        // back here as a separate step after the reset.
        ng::STOCK_NAMES.slot() = ng::stock_table();
    }
};

// The key is the map's width, or 0 when the name contains the tutorial word in any letter case,
// which sorts such a map before the others.
TEST_F(NewGameModel, ListKeyPutsTheTutorialFirst) {
    struct Case {
        std::string_view name;
        std::uint32_t width;
        std::string_view tutorial;
        std::uint32_t key;
    };
    // An empty tutorial word must match nothing, although an empty string is found in every name:
    // "Tutorial.KAm" then keeps 64. The word has to lie inside the name, not the reverse, so "Tut"
    // keeps 32. The Cyrillic row needs folding beyond ASCII.
    const Case cases[] = {
        {"Tutorial.KAm", 64, "", 64},         {"Tutorial.KAm", 64, "tutorial", 0},
        {"my_TUTORIAL_2", 64, "Tutorial", 0}, {"Valley", 64, "Tutorial", 64},
        {"УЧЕБНАЯ карта", 96, "учебная", 0},  {"Tut", 32, "Tutorial", 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ng::list_key(c.name, c.width, c.tutorial), c.key)
            << c.name << " / " << c.tutorial;
}

// Names are compared whole after folding. The last pair has the same length and differs only in
// its final letter, so it must not match.
TEST_F(NewGameModel, ListedComparesInFullLowerCase) {
    EXPECT_FALSE(ng::listed({}, "a"));
    EXPECT_TRUE(ng::listed({"x", "ДОЛИНА.KAm"}, "долина.kam"));
    EXPECT_FALSE(ng::listed({"долина"}, "долины"));
}

TEST_F(NewGameModel, FactsOfASingleMap) {
    // The names here, in the stock list, the records, the favourites and the completed lists
    // differ in letter case on purpose: each lookup has to fold both sides.
    const std::vector<ui::ScenarioEntry> es = {entry("Valley.KAm", "  The Valley ", 72),
                                               entry("Blank.KAm", " \t ", 20),
                                               entry("Quiet.KAm", "", 30, "", std::nullopt)};
    ng::STOCK_NAMES.slot() = {"valley.kam"};
    ng::Marks m;
    m.records = records({{"VALLEY.kam", Level::Yellow}});
    m.favourites = {"VALLEY.KAM"};
    // Completion is keyed by mod id, and "none" is the key for playing without a mod, which the
    // calls below ask for with std::nullopt.
    m.completed = {{"none", {"valley.kam"}}, {"hub-mod", {"Blank.KAm"}}};

    // A group with no members stands for the single map at its head index, here entry 0.
    const ng::Facts valley = ng::facts_of(es, {{}, 0}, m, std::nullopt);
    ASSERT_TRUE(valley.run);
    EXPECT_EQ(valley.run->level, Level::Yellow);
    EXPECT_EQ(valley.title, "  The Valley ");  // untrimmed
    EXPECT_EQ(valley.width, 72u);
    EXPECT_FALSE(valley.campaign);
    EXPECT_TRUE(valley.stock);
    EXPECT_TRUE(valley.completed);
    EXPECT_TRUE(valley.favourite);
    EXPECT_EQ(valley.lang, i18n::Lang::En);
    // Completion is per mod.
    EXPECT_FALSE(ng::facts_of(es, {{}, 0}, m, "hub-mod").completed);

    // A title of blanks only falls back to the entry's name, while a title with text, as for the
    // first map, is kept with its spaces.
    const ng::Facts blank = ng::facts_of(es, {{}, 1}, m, "hub-mod");
    EXPECT_EQ(blank.title, "Blank.KAm");
    EXPECT_FALSE(blank.run);
    EXPECT_FALSE(blank.stock);
    EXPECT_TRUE(blank.completed);
    EXPECT_FALSE(blank.favourite);
    EXPECT_FALSE(ng::facts_of(es, {{}, 1}, m, std::nullopt).completed);

    EXPECT_EQ(ng::facts_of(es, {{}, 2}, m, std::nullopt).lang, std::nullopt);
}

TEST_F(NewGameModel, FactsOfACampaign) {
    const std::vector<ui::ScenarioEntry> es = {
        entry("c1", "Chapter one", 50, " The Long Road ", std::nullopt),
        entry("c2", "Chapter two", 60, "", std::nullopt),
        entry("c3", "Chapter three", 70, "", i18n::Lang::Ru),
        entry("d1", "Dawn", 50, "  "),
    };
    // The head, entry 0, gives the campaign its name and width. The language is searched through
    // the members in order: c1 and c2 do not know theirs, so c3 decides.
    const ng::Group road{{0, 1, 2}, 0};
    ng::Marks m;
    m.completed = {{"none", {"C3"}}, {"mod", {"c1", "c2"}}};

    ng::Facts f = ng::facts_of(es, road, m, std::nullopt);
    EXPECT_TRUE(f.campaign);
    EXPECT_EQ(f.title, "The Long Road");
    EXPECT_EQ(f.width, 50u);
    EXPECT_EQ(f.lang, i18n::Lang::Ru);  // the first member that tells
    EXPECT_TRUE(f.completed);           // by its last chapter
    // Under "mod" the first two chapters are completed but not c3, the last one, so the campaign
    // does not count as completed.
    EXPECT_FALSE(ng::facts_of(es, road, m, "mod").completed);
    EXPECT_FALSE(f.run);  // no chapter has a mark

    // A mark only when every chapter has one, then the worst.
    m.records = records({{"c1", Level::Green}, {"c3", Level::Yellow}});
    // c2 has no mark, and one gap is enough to leave the whole campaign without one.
    EXPECT_FALSE(ng::facts_of(es, road, m, std::nullopt).run);
    // The worst mark sits on the middle chapter, so taking the first or the last chapter's mark
    // instead would fail. Yellow has to rank below both Green and Fixes.
    m.records = records({{"c1", Level::Green}, {"c2", Level::Yellow}, {"C3", Level::Fixes}});
    f = ng::facts_of(es, road, m, std::nullopt);
    ASSERT_TRUE(f.run);
    EXPECT_EQ(f.run->level, Level::Yellow);

    // A blank campaign name leaves the head map's title.
    EXPECT_EQ(ng::facts_of(es, {{3, 1}, 3}, m, std::nullopt).title, "Dawn");
}

TEST_F(NewGameModel, ChaptersAreListedUnderTheirOwnCampaignOnly) {
    const std::vector<ui::ScenarioEntry> es = {
        entry("c1", " Road ", 50, "Road"), entry("c2", "", 50, ""), entry("d1", "Dawn", 50, "Dusk"),
        entry("Road", "  ", 50, " Road")};
    // The cases agree with one rule: the head's trimmed title, or its name when the title is
    // blank, must equal its trimmed campaign name. " Road " matches "Road"; "Dawn" does not match
    // "Dusk"; the blank title falls back to the name "Road" and matches " Road".
    EXPECT_EQ(ng::listed_chapters(es, {{0, 1}, 0}), (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(ng::listed_chapters(es, {{2, 1}, 2}).empty());
    EXPECT_EQ(ng::listed_chapters(es, {{3, 1}, 3}), (std::vector<std::size_t>{3, 1}));
    EXPECT_TRUE(ng::listed_chapters(es, {{}, 0}).empty());
}

TEST_F(NewGameModel, Filters) {
    ng::Facts ru;
    ru.lang = i18n::Lang::Ru;
    ng::Facts en = ru;
    en.lang = i18n::Lang::En;
    ng::Facts unknown;
    // Value 1 hides English maps and 2 hides Russian ones; 0 and the values outside the range, 3
    // and -1, hide nothing. A map of unknown language passes every value, so a filter cannot make
    // it unreachable.
    for (std::int64_t lang : {0, 1, 2, 3, -1}) {
        EXPECT_EQ(ng::passes_lang(ru, lang), lang != 2) << lang;
        EXPECT_EQ(ng::passes_lang(en, lang), lang != 1) << lang;
        EXPECT_TRUE(ng::passes_lang(unknown, lang)) << lang;
    }

    ng::Facts campaign;
    campaign.campaign = true;
    campaign.stock = true;
    ng::Facts single;
    single.completed = true;
    single.favourite = true;
    // show index: campaign passes, single passes
    const std::pair<bool, bool> expected[] = {{true, true},  {true, false}, {false, true},
                                              {true, false}, {false, true}, {false, true},
                                              {true, false}, {false, true}, {true, true}};
    // The two rows have opposite values of campaign, stock, completed and favourite, so a filter
    // on one of these flags passes exactly one of them. Indexes 0 and 8 pass both.
    for (std::int64_t show = 0; show < 9; ++show) {
        EXPECT_EQ(ng::passes_show(campaign, show), expected[show].first) << show;
        EXPECT_EQ(ng::passes_show(single, show), expected[show].second) << show;
    }
}

TEST_F(NewGameModel, FilteredKeepsOrderAndOrdersAreStable) {
    const std::vector<ui::ScenarioEntry> es = {
        entry("a", "beta", 80), entry("b", "Alpha", 40, "", i18n::Lang::Ru),
        entry("c", "ALPHA", 60), entry("d", "gamma", 20, "Saga"), entry("e", "Alphabet", 40)};
    // Only entry 3 is a campaign, with itself as its one member; the other groups are single maps.
    const std::vector<ng::Group> groups = {{{}, 0}, {{}, 1}, {{}, 2}, {{3}, 3}, {{}, 4}};
    const auto heads = [](const std::vector<ng::Row>& rows) {
        std::vector<std::size_t> out;
        for (const auto& r : rows) out.push_back(r.first.head);
        return out;
    };
    // The language value comes before the show value. Language 2 drops entry 1, the Russian map,
    // and the rest stay in group order.
    EXPECT_EQ(heads(ng::filtered(es, groups, {}, std::nullopt, 2, 0)),
              (std::vector<std::size_t>{0, 2, 3, 4}));
    EXPECT_EQ(heads(ng::filtered(es, groups, {}, std::nullopt, 0, 1)),
              (std::vector<std::size_t>{3}));

    // Rows are filtered afresh on each call because order_rows sorts in place; otherwise one order
    // would start from the result of the one before.
    const auto ordered = [&](std::int64_t order) {
        auto rows = ng::filtered(es, groups, {}, std::nullopt, 0, 0);
        ng::order_rows(rows, order);
        return heads(rows);
    };
    EXPECT_EQ(ordered(0), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // Ascending width: 40, 40, 60, 80, with entry 1 before entry 4 because equal widths keep their
    // order. The campaign comes last although its width of 20 is the smallest.
    EXPECT_EQ(ordered(1), (std::vector<std::size_t>{1, 4, 2, 0, 3}));
    EXPECT_EQ(ordered(2), (std::vector<std::size_t>{0, 2, 1, 4, 3}));
    // Folded titles; "alpha" twice keeps its order; a prefix first.
    EXPECT_EQ(ordered(3), (std::vector<std::size_t>{1, 2, 4, 0, 3}));
}

TEST_F(NewGameModel, EntryRoleAndBaseGameFlag) {
    auto e = entry("m");
    EXPECT_EQ(ng::role_of(e), 0);
    // The entry holds its scenario as const, but entry() created the object non-const, so casting
    // the const away and writing to it is well defined.
    std::const_pointer_cast<ka::kam::Scenario>(e.scenario)->header.scenario_kind = 2;
    EXPECT_EQ(ng::role_of(e), 2);
    // A default entry has no scenario to read a kind from, and its role is 0.
    EXPECT_EQ(ng::role_of(ui::ScenarioEntry{}), 0);
    EXPECT_FALSE(ng::base_game(e, false));
    EXPECT_TRUE(ng::base_game(e, true));
    // Being from a mod outweighs the flag: the same call with true gave true a moment ago.
    e.from_mod = true;
    EXPECT_FALSE(ng::base_game(e, true));
}

TEST_F(NewGameModel, ModChoice) {
    // An id that is not installed selects label 0, "No mod", instead of an index past the labels.
    const ng::ModChoice none = ng::mod_choice({}, std::string("sea"), false);
    EXPECT_EQ(none.labels, std::vector<std::string>{"Mod: No mod"});
    EXPECT_EQ(none.selected, 0u);
    // Label 0 is "No mod", so mod i has label i + 1. Ids are compared with their case, so "Sea"
    // finds nothing, and the repeated "sea" resolves to its first entry, label 1, not 3.
    const ng::Mods mods = {{"sea", "Sea"}, {"hills", "Hills"}, {"sea", "Sea again"}};
    EXPECT_EQ(ng::mod_choice(mods, std::string("Sea"), false).selected, 0u);
    EXPECT_EQ(ng::mod_choice(mods, std::nullopt, false).selected, 0u);
    const ng::ModChoice sea = ng::mod_choice(mods, std::string("sea"), true);
    EXPECT_EQ(sea.selected, 1u);  // the first of that id
    EXPECT_TRUE(sea.switching);
    EXPECT_EQ(sea.labels.back(), "Mod: Sea again");
}

// The members are built in the order written: the folder has to exist before save_dir puts its
// path into the environment. Both are ready before SetUp runs, so settings read or written in a
// test go to this folder.
class NewGameSettings : public NewGameModel {
  protected:
    std::filesystem::path file() const { return dir / "settings.json"; }
    TempDir dir;
    EnvVar save_dir{"MORVEK_SAVE_DIR", dir.path().string()};
};

TEST_F(NewGameSettings, KeepMarksWritesItsFourKeysOnly) {
    ui::language::Settings stored;
    stored.language = "ru";
    stored.tutorial_completed = true;
    stored.completed_by_mod = {{"none", {"Valley.KAm"}}, {"hub", {"x"}}};
    stored.experimental_rules.keep_xp = true;
    // The stored file has values outside the four keys, so that a write which rebuilt the settings
    // from the marks alone would lose them and be noticed below.
    ui::language::Settings::save(stored);

    ng::Marks m = ng::load_marks();
    EXPECT_EQ(m.completed, stored.completed_by_mod);
    EXPECT_FALSE(m.lang);
    m.lang = 1;
    m.show = 7;
    m.order = 3;
    m.favourites = {"Valley.KAm"};
    m.completed = {{"none", {"changed"}}};  // never written
    ng::keep_marks(m);

    const auto after = ui::language::Settings::load();
    EXPECT_EQ(after.scenario_lang, 1);
    EXPECT_EQ(after.scenario_show, 7);
    EXPECT_EQ(after.scenario_order, 3);
    EXPECT_EQ(after.favourite_scenarios, std::vector<std::string>{"Valley.KAm"});
    EXPECT_TRUE(after.tutorial_completed);
    EXPECT_EQ(after.completed_by_mod, stored.completed_by_mod);
    EXPECT_EQ(after.language, "ru");
    EXPECT_TRUE(after.experimental_rules.keep_xp);
    ASSERT_TRUE(ng::MARKS.slot());
    // The slot takes the marks exactly as passed, with the changed completed list, although the
    // file keeps the old one.
    EXPECT_EQ(*ng::MARKS.slot(), m);
}

TEST_F(NewGameSettings, KeepRulesLeavesAnUnchangedFileAlone) {
    ui::language::Settings stored;
    stored.experimental_rules.fast_ai = true;
    ui::language::Settings::save(stored);
    const std::string before = read_file(file());
    // The file's time is moved an hour back because a rewrite with the same bytes would pass the
    // content check; only a newer time gives it away.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file(), old_time);

    ng::keep_rules(stored.experimental_rules);
    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(std::filesystem::last_write_time(file()), old_time);

    auto changed = stored.experimental_rules;
    changed.six_cells = true;
    ng::keep_rules(changed);
    EXPECT_EQ(ui::language::Settings::load().experimental_rules, changed);
    EXPECT_NE(std::filesystem::last_write_time(file()), old_time);
}

TEST_F(NewGameSettings, OpenListResetsTheSlotsAndReloadsTheRules) {
    ui::language::Settings stored;
    stored.experimental_rules.bless_once = true;
    ui::language::Settings::save(stored);
    // Each slot first gets a value other than its reset one, otherwise a slot that open_list
    // forgot would still pass. The rules go the other way: they must arrive from the file.
    ng::RULES_OPEN.slot() = true;
    ng::PICKED.slot() = 4;
    ng::PICKED_MAP.slot() = 2;
    ng::SCROLL.slot() = 30;
    ng::BASE_OPEN.slot() = true;
    ng::MARKS.slot() = ng::Marks{};
    ng::CARD.slot() = true;
    ng::CARD_SCROLL.slot() = 12;
    ng::CARD_H.slot() = 300;
    ng::CARD_DRAG.slot().phase = ng::PaneDrag::Phase::Dragging;
    ng::open_list();
    EXPECT_TRUE(ng::EXPERIMENTAL.slot().bless_once);
    EXPECT_FALSE(ng::RULES_OPEN.slot());
    EXPECT_EQ(ng::PICKED.slot(), 0u);
    EXPECT_FALSE(ng::PICKED_MAP.slot());
    EXPECT_EQ(ng::SCROLL.slot(), 0.0f);
    EXPECT_FALSE(ng::BASE_OPEN.slot());
    // The marks slot must end up empty, which differs from holding default marks as it did before
    // the call.
    EXPECT_FALSE(ng::MARKS.slot());
    EXPECT_FALSE(ng::CARD.slot());
    EXPECT_EQ(ng::CARD_SCROLL.slot(), 0.0f);
    EXPECT_EQ(ng::CARD_H.slot(), 0.0f);
    EXPECT_EQ(ng::CARD_DRAG.slot(), ng::PaneDrag{});
    // Opening the card is a separate step after open_list, which closes it; in the reverse order
    // the card would not stay open.
    ng::open_card();
    EXPECT_TRUE(ng::CARD.slot());
}

TEST_F(NewGameSettings, NoMapSlotWithoutASave) {
    // The save folder is a new temporary one with no save in it, so the lookup has to return
    // nothing.
    EXPECT_FALSE(ng::map_slot_of("Valley.KAm"));
}

}  // namespace new_game_model_tests
}  // namespace
