/*
 * Runs the editor's find over small scenarios and checks which records it returns, in what order,
 * and what each hit shows. Most tests start from `thirteen()`, write a few fields into chosen
 * records and then query; the records left blank show that nothing else matches. `labels()`
 * reduces a result to its labels where order matters, while highlight, detail and place are
 * compared on single hits. The last test builds its own map of 600 objects to reach the limit on
 * hits.
 */
#include "editor/find.h"

#include <gtest/gtest.h>

#include "editor/defaults.h"
#include "editor/palette.h"

namespace {

namespace v = editor::validate;
using editor::find::Hit;
using ka::kam::Scenario;

// Ids start at 1, and there is no unit 37, which a later test relies on.
const editor::palette::Names FIND_NAMES{
    {{"Peasant", 1}, {"Archer", 2}}, {{"Sword of kings", 1}, {"Shield", 2}}, {{"Heal", 1}}};

// Thirteen buildings, armies, points, events and objects, all without names.
Scenario thirteen() {
    Scenario s = editor::defaults::new_scenario({40, 40, 5});
    // Counts from 1, so the record numbered `i` sits at index `i - 1`: `buildings[2]` below is
    // Building 3.
    for (std::uint16_t i = 1; i <= 13; ++i) {
        s.buildings.push_back(editor::defaults::new_building(s.header, i, 20, 2, 2, 0, 1, 1));
        s.armies.push_back(
            editor::defaults::new_army(s.header, static_cast<std::uint8_t>(i), i, 30));
        ka::kam::Point p;
        p.x = i;
        s.points.push_back(p);
        ka::kam::Event e;
        e.kind = 1;
        s.events.push_back(e);
        // The order is x, y, picture, class; picture 3 of class 9 gives the label text "Trees and
        // bushes, picture 3".
        s.objects.push_back({i, 10, 3, 9});
    }
    return s;
}

// Keeps the order of the hits, so comparing the result also checks the ranking.
std::vector<std::string> labels(const std::vector<Hit>& hits) {
    std::vector<std::string> out;
    for (const Hit& h : hits) out.push_back(h.label);
    return out;
}

TEST(Find, ByNumberOrText) {
    Scenario s = thirteen();
    // The line break and the runs of spaces must come out as single spaces in the hit's detail,
    // with the ends trimmed.
    s.buildings[2].description = "the gate\n  of   12 ";
    s.armies[1].description = "attack +7";
    s.events[6].message = "+7 gold";
    s.buildings[8].description = "-7";
    s.armies[6].description = "-7";
    s.buildings[0].name = "Gate #x2";
    const std::string object = "Trees and bushes, picture 3";
    // A `#` with a number looks up by number alone: "#12" leaves out Building 3, whose description
    // holds a 12, while plain "12" includes it. Zero and a number too big for 32 bits find
    // nothing. "+7" puts Event 7 before Army 2 because its number is 7 too, but "-7" is only text,
    // so Army 7 gets no such lead over Building 9. "#x2" is no number and is searched as text.
    const struct {
        const char* query;
        std::vector<std::string> want;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"#0", {}},
        {"#12", {"Building 12", "Army 12", "Point 12", "Event 12", "Object 12: " + object}},
        {"# 7", {"Building 7", "Army 7", "Point 7", "Event 7", "Object 7: " + object}},
        {"#+7", {"Building 7", "Army 7", "Point 7", "Event 7", "Object 7: " + object}},
        {"#99999999999", {}},
        // The id's own text matches: the number's records first, then the rest in order.
        {"12",
         {"Building 12", "Army 12", "Point 12", "Event 12", "Building 3", "Object 12: " + object}},
        // "+7" is the number 7 given, but its word is searched as written.
        {"+7", {"Event 7", "Army 2"}},
        {"-7", {"Building 9", "Army 7"}},
        {"#x2", {"Building 1: Gate #x2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels(editor::find::find(s, FIND_NAMES, c.query)), c.want) << c.query;
    }
    const auto twelve = editor::find::find(s, FIND_NAMES, "12");
    EXPECT_EQ(twelve[4].detail, "description: the gate of 12");
    EXPECT_EQ(twelve[0].place, v::Place{v::place::Building{12}});
    // Object places count from 0 and building places from 1, so Object 12 is `Object{11}` but
    // Building 12 is `Building{12}`.
    EXPECT_EQ(twelve[5].place, v::Place{v::place::Object{11}});
    const auto gate = editor::find::find(s, FIND_NAMES, "#x2");
    // The range is half-open and counts within the whole label: "Building 1: " takes 12, "Gate " 5
    // more, so "#x2" is 17 to 20.
    EXPECT_EQ(gate[0].highlight, (search::Range{17, 20}));
}

TEST(Find, NameHighlightAndFieldDetail) {
    Scenario s = thirteen();
    ka::kam::Building& b = s.buildings[3];
    b.name = "Gorn";
    b.items[0] = 1;
    b.gar[0] = {2, 0, 5};
    s.armies[2].name = "Red army";
    s.armies[4].name = "Елка";
    s.armies[4].leader_name = "  Old   Ёж ";
    s.armies[4].leader = 1;

    const auto gorn = editor::find::find(s, FIND_NAMES, "gorn sword");
    ASSERT_EQ(gorn.size(), 1u);
    // The words may match in different fields: "gorn" is in the name and gets the highlight,
    // "sword" comes from item 1 and supplies the detail.
    EXPECT_EQ(gorn[0], (Hit{search::Range{12, 16}, "Building 4: Gorn", "goods: Sword of kings",
                            v::place::Building{4}}));

    // Every army by its place text; a highlight only where the name has the word.
    const auto armies = editor::find::find(s, FIND_NAMES, "ARMY");
    ASSERT_EQ(armies.size(), 13u);
    EXPECT_EQ(armies[2].label, "Army 3: Red army");
    // The highlight skips the "Army" that opens the label and marks the one in the name: 8 for
    // "Army 3: " plus 4 for "Red " is 12.
    EXPECT_EQ(armies[2].highlight, (search::Range{12, 16}));
    EXPECT_EQ(armies[0].highlight, std::nullopt);
    EXPECT_EQ(armies[0].detail, std::nullopt);

    // The capital yo reads as ye; the detail is the field of a word the name lacks.
    const auto yo = editor::find::find(s, FIND_NAMES, "Ёлка еж");
    ASSERT_EQ(yo.size(), 1u);
    EXPECT_EQ(yo[0].label, "Army 5: Елка");
    // Offsets are in bytes: each of the four Cyrillic letters takes two in UTF-8, so the name runs
    // from 8 to 16.
    EXPECT_EQ(yo[0].highlight, (search::Range{8, 16}));
    // The leader's own name and the name of unit 1 form one field, with the extra spaces removed.
    EXPECT_EQ(yo[0].detail, "leader: Old Ёж Peasant");

    // A garrison unit by its name, and a unit the content lacks.
    b.gar[1] = {37, 0, 1};
    const auto archer = editor::find::find(s, FIND_NAMES, "archer");
    ASSERT_EQ(archer.size(), 1u);
    EXPECT_EQ(archer[0].detail, "garrison: Archer, unit #37");
    // The same text as in the detail, without the field's prefix; the remaining garrison slots add
    // nothing to it.
    EXPECT_EQ(editor::find::troop_names(FIND_NAMES, b.gar), "Archer, unit #37");
}

TEST(Find, HeroStartsAndEvents) {
    Scenario s = thirteen();
    s.events[1].title = "Wolves %+wolf";
    s.events[1].question = "Fight?";
    EXPECT_EQ(labels(editor::find::find(s, FIND_NAMES, "archmage")),
              std::vector<std::string>{"Archmage start: Archmage"});
    const auto wolves = editor::find::find(s, FIND_NAMES, "wolves fight");
    ASSERT_EQ(wolves.size(), 1u);
    // The name ends just before `%`, so its trailing space stays in the label, but the highlight
    // covers only the word, 9 to 15.
    EXPECT_EQ(wolves[0], (Hit{search::Range{9, 15}, "Event 2: Wolves ", "question: Fight?",
                              v::place::Event{2}}));
    // The flag script is not the name.
    EXPECT_TRUE(editor::find::find(s, FIND_NAMES, "wolf%").empty());
}

TEST(Find, AtMostFiveHundredHits) {
    Scenario s = editor::defaults::new_scenario({40, 40, 5});
    for (std::uint16_t i = 0; i < 600; ++i) {
        s.objects.push_back(
            {static_cast<std::uint16_t>(i % 40), static_cast<std::uint16_t>(i / 40), 1, 9});
    }
    const auto hits = editor::find::find(s, FIND_NAMES, "picture");
    ASSERT_EQ(hits.size(), 500u);
    // The hits kept are the first 500 in map order, so the last has index 499.
    EXPECT_EQ(hits.back().place, v::Place{v::place::Object{499}});
    // The limit is on hits, not on records looked at: object 600 can still be reached by its
    // number.
    EXPECT_EQ(editor::find::find(s, FIND_NAMES, "#600").size(), 1u);
}

}  // namespace
