// The scenario list as a frame builds it (campaign chains, the default
// order, the base-game split, the orders), the rules window's presets,
// notes and column choice, the class screen's characteristics and the
// tutorial's rules, as values.
#include "ui/games/new_game/list.h"

#include <gtest/gtest.h>

#include <memory>

#include "ka/install.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/save/folders.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/games/new_game/class_select.h"
#include "ui/games/new_game/rules_window.h"
#include "ui/games/new_game/state.h"
#include "ui/games/new_game/tutorial.h"

namespace {
namespace new_game_list_tests {

namespace ng = ui::new_game;
using rules::content::ExperimentalRules;

// role 0 single, 1 campaign start, 2 later chapter.
ui::ScenarioEntry entry(std::string name, std::uint8_t role = 0, std::string next = {},
                        std::string title = {}, std::uint32_t width = 40, bool from_mod = true) {
    auto map = std::make_shared<ka::kam::Scenario>();
    map->header.scenario_kind = role;
    map->next_map = std::move(next);
    // The name is copied here as the default title, so this must stay before the line that moves
    // the name into the entry.
    map->title = title.empty() ? name : std::move(title);
    map->header.width = width;
    ui::ScenarioEntry e;
    e.name = std::move(name);
    e.scenario = std::move(map);
    e.from_mod = from_mod;
    return e;
}

// Lower-cases the names as build_lists' callers need not do themselves: build_groups takes them as
// a second list, where lower[i] belongs to entries[i], so both must keep the same length and
// order.
std::vector<ng::Group> groups_of(const std::vector<ui::ScenarioEntry>& entries) {
    std::vector<std::string> lower;
    for (const auto& e : entries) lower.push_back(rules::save::lower_full(e.name));
    return ng::build_groups(entries, lower);
}

// Each expected group is its chapters' indices, then its head's index. A single map has no
// chapters, so "solo" is {{}, 0}, while a campaign start without a next map still lists itself,
// {{2}, 2}. In the ".kmp" case the link keeps its ending and so finds entry 2, "b2.kmp", and not
// entry 1, "b2".
TEST(ListGroups, ChainsEndingsLoopsAndOrphans) {
    struct Case {
        std::string name;
        std::vector<ui::ScenarioEntry> entries;
        std::vector<ng::Group> groups;
    };
    const std::vector<Case> cases = {
        {"a loop lists each chapter once",
         {entry("a1", 1, "a2.KAm"), entry("a2", 2, "a3"), entry("a3", 2, "A1.kam")},
         {{{0, 1, 2}, 0}}},
        {"the ending in any case, the name in any case, spaces trimmed",
         {entry("Start", 1, "  NEXT.kAm "), entry("next", 2, "third.KAM"), entry("Third", 2)},
         {{{0, 1, 2}, 0}}},
        {"another ending is compared whole",
         {entry("b1", 1, "b2.kmp"), entry("b2", 2), entry("b2.kmp", 2)},
         {{{0, 2}, 0}}},
        {"the dot is part of the ending", {entry("c1", 1, "c2xkam"), entry("c2", 2)}, {{{0}, 0}}},
        {"an orphan chapter is in no group",
         {entry("solo"), entry("lost", 2, "solo"), entry("start", 1, "")},
         {{{}, 0}, {{2}, 2}}},
        {"a missing next map ends the chain",
         {entry("d1", 1, "nowhere"), entry("d2", 2)},
         {{{0}, 0}}},
        {"a chapter pointing back to itself stops",
         {entry("e1", 1, "e2"), entry("e2", 2, "e2")},
         {{{0, 1}, 0}}},
        {"Cyrillic names match in any case",
         {entry("Сага", 1, "ГЛАВА.KAm"), entry("глава", 2)},
         {{{0, 1}, 0}}},
    };
    // Whole vectors are compared, so the order of the groups and of the chapters inside them
    // counts too.
    for (const Case& c : cases) EXPECT_EQ(groups_of(c.entries), c.groups) << c.name;
}

// Reduces the rows to the entry index of each group's head, so the tests below can state an order
// as plain numbers. Later chapters never show up as heads of their own.
std::vector<std::size_t> heads(const std::vector<ng::Row>& rows) {
    std::vector<std::size_t> out;
    for (const auto& r : rows) out.push_back(r.first.head);
    return out;
}

class Lists : public ::testing::Test {
  protected:
    // Reset before and after each test, so a test neither starts from what ran earlier nor leaves
    // anything behind.
    void SetUp() override { ng::reset_for_tests(); }
    void TearDown() override { ng::reset_for_tests(); }
};

// All widths are 40, so the default order leaves the heads as the entries stand. Entries 2 and 5
// are later chapters and are missing from the expected heads. Group 4 goes to the base list
// because its chapter 5 is a base map too, while chapter 2 from the mod keeps group 1 in the main
// one.
TEST_F(Lists, TheBaseGameSplitTakesWholeGroupsOnly) {
    // Under a running mod: a base head with a mod chapter stays in the main list.
    const std::vector<ui::ScenarioEntry> entries = {
        entry("base", 0, {}, {}, 40, false),       entry("mixed1", 1, "mixed2", {}, 40, false),
        entry("mixed2", 2, {}, {}, 40, true),      entry("own", 0, {}, {}, 40, true),
        entry("base2", 1, "base3", {}, 40, false), entry("base3", 2, {}, {}, 40, false)};
    ng::ListChoice choice;
    choice.mod = "mod";
    const ng::Lists with_mod = ng::build_lists(entries, {}, choice);
    EXPECT_EQ(heads(with_mod.main), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(heads(with_mod.base), (std::vector<std::size_t>{0, 4}));
    // Without a mod nothing is the base game's.
    const ng::Lists plain = ng::build_lists(entries, {}, {});
    EXPECT_EQ(heads(plain.main), (std::vector<std::size_t>{0, 1, 3, 4}));
    EXPECT_TRUE(plain.base.empty());
}

TEST_F(Lists, DefaultOrderPutsTheTutorialFirstThenByWidthStably) {
    const std::vector<ui::ScenarioEntry> entries = {
        entry("wide", 0, {}, {}, 120), entry("narrow", 0, {}, {}, 30),
        entry("My_Tutorial_1", 0, {}, {}, 90), entry("also30", 0, {}, {}, 30)};
    ng::ListChoice choice;
    // The tutorial's name is found inside "My_Tutorial_1" whatever the case, which lifts entry 2
    // to the front in spite of its width of 90. The two maps 30 wide then keep their order, 1
    // before 3.
    choice.tutorial = "tutorial";
    EXPECT_EQ(heads(ng::build_lists(entries, {}, choice).main),
              (std::vector<std::size_t>{2, 1, 3, 0}));
    // Without a tutorial name entry 2 falls back to its place by width: 30, 30, 90, 120.
    choice.tutorial.clear();
    EXPECT_EQ(heads(ng::build_lists(entries, {}, choice).main),
              (std::vector<std::size_t>{1, 3, 2, 0}));
}

TEST_F(Lists, ByNameFoldsTitlesAndKeepsTiesInPlace) {
    const std::vector<ui::ScenarioEntry> entries = {
        entry("1", 0, {}, "beta", 10), entry("2", 0, {}, "Alpha", 20),
        entry("3", 0, {}, "ALPHA", 30), entry("4", 0, {}, "alphabet", 5),
        entry("5", 0, {}, "alpha", 40)};
    ng::ListChoice choice;
    // The widths first give 3, 0, 1, 2, 4. Sorting by folded title then puts the three "alpha"
    // first as 1, 2, 4, then "alphabet" (3) and "beta" (0). An unstable sort could shuffle the
    // three equal titles.
    choice.order = 3;
    // Default order first (by width), then the folded titles, ties as they stood.
    EXPECT_EQ(heads(ng::build_lists(entries, {}, choice).main),
              (std::vector<std::size_t>{1, 2, 4, 3, 0}));
}

TEST_F(Lists, TheFiltersUseTheLowerCasedNames) {
    const std::vector<ui::ScenarioEntry> entries = {entry("Ёлка"), entry("Other"),
                                                    entry("Camp", 1, "camp2"), entry("camp2", 2)};
    ng::Marks marks;
    // The mark's case differs from the entry's "Ёлка" in each letter, so a match needs folding
    // beyond ASCII.
    marks.favourites = {"ёЛКА"};
    // With no mod chosen, the completed maps are looked up under the key "none".
    marks.completed["none"] = {"CAMP2"};
    ng::ListChoice choice;
    choice.show = 7;  // favourites
    EXPECT_EQ(heads(ng::build_lists(entries, marks, choice).main), (std::vector<std::size_t>{0}));
    choice.show = 5;  // completed: a campaign by its last chapter
    // The mark names chapter 3, but the list shows its campaign by the head, entry 2.
    EXPECT_EQ(heads(ng::build_lists(entries, marks, choice).main), (std::vector<std::size_t>{2}));
}

// Goes through the switch table, so the cheats are turned on along with the fixes; a switch added
// to the table is on here as well.
ExperimentalRules all_on() {
    ExperimentalRules r;
    for (const auto& s : rules::content::SWITCHES) s.set(r, true);
    return r;
}

// Preset 0 has the fixes off, 1 has them all on, and 2 stands for a mix, such as fast_ai alone.
// The notes go from three to eight: the line on equipment slots is replaced, not added to, and
// five more come between it and the last two.
TEST(RulesWindow, PresetsAndNotes) {
    ExperimentalRules r;
    EXPECT_EQ(ng::preset_index(r), 0u);
    EXPECT_EQ(ng::preset_index(all_on()), 1u) << "cheats never change the preset";
    r.fast_ai = true;
    EXPECT_EQ(ng::preset_index(r), 2u);
    // "Rules KA" with cheats on keeps the cheats.
    ExperimentalRules cheats = all_on();
    cheats.set_fixes(false);
    EXPECT_EQ(ng::preset_index(cheats), 0u);
    EXPECT_TRUE(cheats.undying_units && cheats.six_cells && cheats.free_units);

    const std::vector<std::string_view> none = {
        "Four equipment slots. Duplicate abilities do not stack.",
        "Applies to all armies; saved with this playthrough.",
        "The potion limit resets after a battle."};
    EXPECT_EQ(ng::rules_notes({}), none);
    const std::vector<std::string_view> every = {
        "Six equipment slots. Duplicate abilities do not stack.",
        "Any wearable item on any living fighter.",
        "Units of the hero's army ask no daily wages.",
        "Dead units of the hero's army come back with 1 HP after a battle.",
        "Units promote on their own to a random option of their upgrade tree.",
        "Armies think faster on big maps. They move a little differently from the original.",
        "Applies to all armies; saved with this playthrough.",
        "The potion limit resets after a battle."};
    EXPECT_EQ(ng::rules_notes(all_on()), every);
}

TEST(RulesWindow, ColumnsByScreenHeight) {
    // Every text one line, but long labels that wrap below 350 pixels.
    const ng::LineCount lines = [](std::string_view text, float width, float) -> std::size_t {
        return width < 350.0f && text.size() > 20 ? 2 : 1;
    };
    // A lower window gets more columns, up to three; when three still don't fit, the content is
    // higher than the window's part of it and scrolls.
    struct Case {
        float w, h;
        std::size_t columns;
        bool scrolls;
    };
    const Case cases[] = {
        {1600, 1200, 1, false},
        {1600, 700, 2, false},
        {1600, 600, 3, false},
        {1600, 300, 3, true},
    };
    for (const Case& c : cases) {
        ng::RulesScreen s;
        s.w = c.w;
        s.h = c.h;
        const ng::RulesLayout l = ng::rules_layout(s, {}, lines);
        EXPECT_EQ(l.columns, c.columns) << c.h;
        EXPECT_EQ(l.content > l.height, c.scrolls) << c.h;
        EXPECT_LE(l.height, c.h - 12.0f);
        // The column count picks the width in units, so two columns take 1100 * u, but never more
        // than the screen less 12 pixels.
        EXPECT_EQ(l.width, std::min(std::array<float, 3>{550, 1100, 1500}[l.columns - 1] * l.u,
                                    c.w - 12.0f));
    }
    // One row height for all: two lines once any label wraps.
    ng::RulesScreen narrow;
    narrow.w = 400;
    narrow.h = 2000;
    const ng::RulesLayout two = ng::rules_layout(narrow, {}, lines);
    EXPECT_GT(two.row, 28.0f * two.u);
    // Two lines of 1.2 * 16 plus a margin of 6: with t and u both 1 that would be 44.4, against 28
    // for the plain row.
    EXPECT_FLOAT_EQ(two.row, 2.0f * 1.2f * 16.0f * two.t + 6.0f * two.u);

    // A portrait touch screen: one column across the screen less the insets
    // and 24 pixels, at most 0.6 of the screen high.
    ng::RulesScreen touch;
    touch.w = 800;
    touch.h = 1280;
    touch.dp = 2;
    touch.inset_left = 10;
    touch.inset_right = 6;
    const ng::RulesLayout p = ng::rules_layout(touch, {}, lines);
    EXPECT_TRUE(p.portrait);
    EXPECT_EQ(p.columns, 1u);
    // The insets 10 and 6 and the 24 pixels leave 760 of 800; the height limit below comes to 768
    // of 1280.
    EXPECT_FLOAT_EQ(p.width, 800.0f - 16.0f - 24.0f);
    EXPECT_LE(p.height, 0.6f * 1280.0f);
    EXPECT_FLOAT_EQ(p.row, std::max(28.0f * p.u, 80.0f));
}

TEST(RulesWindow, TheUnitFollowsScaleTextSizeAndLargeWindows) {
    const ng::LineCount one = [](std::string_view, float, float) -> std::size_t { return 1; };
    ng::RulesScreen s;
    s.w = 1280;
    s.h = 800;
    s.k = 1.5f;
    s.text_size = 1.5f;
    ng::RulesLayout l = ng::rules_layout(s, {}, one);
    // The smallest limit wins: 1.5 from the scale, about 2.31 from the width, 1.92 from the
    // height. The text size is applied after the limits, so u becomes 2.25, more than the height
    // limit alone would allow.
    EXPECT_FLOAT_EQ(l.u0, std::min({1.5f, 1268.0f / 550.0f, 788.0f / 410.0f}));
    EXPECT_FLOAT_EQ(l.u, l.u0 * 1.5f);
    s.k = 1.0f;
    s.text_size = 1.0f;
    s.large = true;
    s.bar = 40;
    l = ng::rules_layout(s, {}, one);
    // The large window raises the first limit to 2.0 although k is 1. The bar's 40 pixels and 4
    // more leave 756 of the 800, and that limit, about 1.84, is the smallest.
    EXPECT_FLOAT_EQ(l.u0, std::min({2.0f, 1268.0f / 550.0f, 756.0f / 410.0f, 788.0f / 410.0f}));
}

// Three equal protections fold into one row only when they aren't zero. A zero protection gets no
// row, so 20, 10, 0 shows two rows and 0, 0, 0 none.
TEST(ClassRows, ImmunityReplacesThreeEqualProtections) {
    struct Case {
        std::array<std::int32_t, 3> protect;  // life, death, elemental
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {{20, 20, 20}, {"Hits", "Melee attack", "Immunity to magic", "Initiative", "Actions"}},
        {{20, 10, 0},
         {"Hits", "Melee attack", "Life magic protection", "Death magic protection", "Initiative",
          "Actions"}},
        {{0, 0, 0}, {"Hits", "Melee attack", "Initiative", "Actions"}},
    };
    for (const Case& c : cases) {
        ka::install::KaInstall install;
        ka::data::UnitDef def;
        def.global_index = 1;
        def.name = "Knight";
        def.hits = 30;
        def.attack_blow = 5;
        def.initiative = 4;
        def.manevres = 1;
        def.protect_life = c.protect[0];
        def.protect_death = c.protect[1];
        def.protect_elemental = c.protect[2];
        install.units.push_back(def);
        const auto content = rules::content::Content::from_ka(install);
        const auto rows = ng::stat_rows(content, 1);
        std::vector<std::string> labels;
        for (const auto& r : rows) labels.push_back(r.label);
        EXPECT_EQ(labels, c.labels);
        // True for the first case only, where row 2, after hits and melee attack, is the immunity
        // row.
        if (c.protect[0] == 20 && c.protect[1] == 20) {
            EXPECT_EQ(rows[2].value, "20%");
        }
    }
    // An install without the class's unit shows no rows rather than failing.
    EXPECT_TRUE(ng::stat_rows(rules::content::Content::from_ka({}), 2).empty());
}

// The folders go at either kind of slash. Then one ".lit" and after it one ".LIT" are cut, in that
// order: "Tutor.LIT.lit" loses both, but "Tutor.lit.LIT" ends in ".LIT" at the first cut and keeps
// its ".lit". The mixed-case ".Lit" matches neither.
TEST(Tutorial, PictureName) {
    EXPECT_EQ(ng::tutorial_picture_name("Graphics\\Windows\\Tutor.lit"), "Tutor");
    EXPECT_EQ(ng::tutorial_picture_name("a/b/Tutor.LIT"), "Tutor");
    EXPECT_EQ(ng::tutorial_picture_name("Tutor.LIT.lit"), "Tutor");
    EXPECT_EQ(ng::tutorial_picture_name("Tutor.lit.LIT"), "Tutor.lit");
    EXPECT_EQ(ng::tutorial_picture_name("Tutor.Lit"), "Tutor.Lit");
    EXPECT_EQ(ng::tutorial_picture_name("Tutor"), "Tutor");
}

}  // namespace new_game_list_tests
}  // namespace
