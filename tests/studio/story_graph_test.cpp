// The story graph of one map: which triggers act on it and which dialogs
// its story reaches.
#include "studio/story_graph.h"

#include <gtest/gtest.h>

#include "story_pack.h"

namespace {
namespace story_graph_test {

using namespace studio::story_graph;

// `choices` is appended as plain text. TOML ties a `[[dialog.choice]]` table to the `[[dialog]]`
// opened last, so choices must directly follow their own dialog. A bare key appended after a
// dialog without choices still belongs to that dialog.
std::string dialog(const std::string& id, const std::string& choices = "") {
    return "[[dialog]]\nid = \"" + id + "\"\ntitle = \"t\"\ntext = \"t\"\n" + choices;
}

// `then` goes in raw between the brackets: an empty string gives `then = []`, and several actions
// must bring their own commas.
std::string choice(const std::string& id, const std::string& then) {
    return "[[dialog.choice]]\nid = \"" + id + "\"\ntext = \"t\"\nthen = [" + then + "]\n";
}

// An empty `map` leaves the key out, which makes the trigger act on any map. An empty `then`
// leaves its key out too, unlike choice(), which writes an empty list.
std::string trigger(const std::string& id, const std::string& map, const std::string& when,
                    const std::string& then = "") {
    return "[[trigger]]\nid = \"" + id + "\"\n" + (map.empty() ? "" : "map = \"" + map + "\"\n") +
           "when = " + when + "\n" + (then.empty() ? "" : "then = [" + then + "]\n");
}

// Keeps order and repeats, so the comparisons below check the order of the nodes as well as their
// ids.
std::vector<std::string> ids(const Story& s) {
    std::vector<std::string> out;
    for (const Node& n : s.nodes) out.push_back(n.id);
    return out;
}

// "gate" leads to "hall", "hall" and "tower" lead to each other, and "tower" leads back to "gate".
// "nowhere" is named but not defined, "far" is reached only from the map south, "asked" only
// through an event, and nothing names "local" or "lonely".
const story_test::Files FILES = {
    {"triggers/story.toml",
     trigger("open_gate", "north", "{ event = \"hero_enters\", at = [2, 3, 4, 5] }",
             "{ dialog = \"gate\" }, { dialog = \"nowhere\" }") +
         trigger("everywhere", "", "{ event = \"game_start\" }") +
         trigger("elsewhere", "south", "{ event = \"game_start\" }", "{ dialog = \"far\" }") +
         trigger("answer", "north",
                 "{ event = \"dialog_choice\", dialog = \"asked\", choice = \"yes\" }") +
         trigger("end", "north", "{ event = \"day_start\" }", "{ ending = \"epilogue\" }")},
    {"dialogs/a.toml", dialog("gate", choice("in", "{ dialog = \"hall\" }")) +
                           dialog("hall", choice("up", "{ dialog = \"tower\" }")) +
                           dialog("tower", choice("down", "{ dialog = \"hall\" }") +
                                               choice("back", "{ dialog = \"gate\" }")) +
                           dialog("far") + dialog("asked", choice("yes", "")) + dialog("epilogue") +
                           dialog("lonely")},
    {"dialogs/north.toml", dialog("local") + dialog("gate")},
};

TEST(StudioStoryGraph, TheMapsTriggersAndTheDialogsTheyReach) {
    const auto p = story_test::package_of(FILES);
    // Neither the undefined "nowhere" nor the doubled "gate" is a report item. The message is
    // built only on failure, so front() is not called on an empty list.
    ASSERT_TRUE(p.report.items.empty()) << p.report.items.front().message;
    const Story s = build(p, "north");
    EXPECT_EQ(s.map, "north");
    // Choices followed through a loop; `ending`, a `dialog_choice` event
    // and the map's own dialogs file reach theirs; the undefined dialog,
    // the other map's and the unreached one give no node; both dialogs of
    // the id "gate" are listed.
    EXPECT_EQ(ids(s), (std::vector<std::string>{"d:gate", "d:hall", "d:tower", "d:asked",
                                                "d:epilogue", "d:local", "d:gate", "t:open_gate",
                                                "t:everywhere", "t:answer", "t:end"}));
    // Nodes 0 and 6 share the id "d:gate"; the file tells them apart.
    EXPECT_EQ(s.nodes[0].file, "dialogs/a.toml");
    EXPECT_EQ(s.nodes[6].file, "dialogs/north.toml");
    EXPECT_EQ(s.nodes[0].kind, NodeKind::Dialog);
    EXPECT_EQ(s.nodes[7], (Node{"t:open_gate", "open_gate", "hero_enters Area(2, 3, 4, 5)",
                                "triggers/story.toml", NodeKind::Trigger}));
    EXPECT_EQ(s.nodes[9].detail, "dialog_choice asked.yes");

    // A map the package does not know: the triggers of every map and what
    // they reach.
    EXPECT_EQ(ids(build(p, "west")), (std::vector<std::string>{"t:everywhere"}));
    // Dialogs stand before triggers, and the triggers keep their file order: "everywhere", then
    // "elsewhere".
    EXPECT_EQ(ids(build(p, "south")),
              (std::vector<std::string>{"d:far", "t:everywhere", "t:elsewhere"}));
}

TEST(StudioStoryGraph, ADialogTheReaderRefusedStaysListed) {
    story_test::Files files = FILES;
    // open_gate already names "nowhere", so this refused dialog is reached, while nothing names
    // "unreached". The `speaker` line is what sets both apart from the dialogs that load.
    files.push_back({"dialogs/bad.toml", dialog("nowhere") + "speaker = \"Elder\"\n" +
                                             dialog("unreached") + "speaker = \"Elder\"\n"});
    const auto p = story_test::package_of(files);
    ASSERT_EQ(p.refused_dialogs.size(), 2u);
    EXPECT_EQ(p.refused_dialogs[0].value, "nowhere");
    EXPECT_EQ(p.refused_dialogs[0].file, "dialogs/bad.toml");
    // Lines count from 1: this dialog's header opens the file.
    EXPECT_EQ(p.refused_dialogs[0].line, 1u);
    const Story s = build(p, "north");
    // After the loaded dialogs; the one nothing reaches is not listed.
    const auto listed = ids(s);
    // The map north has seven loaded dialogs, nodes 0 to 6, so the refused one takes index 7,
    // ahead of the triggers.
    ASSERT_EQ(listed[7], "d:nowhere");
    EXPECT_TRUE(s.nodes[7].refused);
    EXPECT_EQ(s.nodes[7].file, "dialogs/bad.toml");
    EXPECT_FALSE(s.nodes[0].refused);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "d:unreached"), 0);
}

TEST(StudioStoryGraph, EventTexts) {
    namespace ev = pack::triggers::event;
    using rules::triggers::Area;
    using rules::triggers::Cell;
    // The army_arrives entry holds a cell, yet its text names the army alone, whereas hero_enters
    // writes its place out.
    const std::pair<pack::triggers::Event, std::string_view> cases[] = {
        {ev::GameStart{}, "game_start"},
        {ev::DayStart{}, "day_start"},
        {ev::WeekStart{}, "week_start"},
        {ev::NewMoon{}, "new_moon"},
        {ev::HeroEnters{Cell{3, 4}}, "hero_enters Cell(3, 4)"},
        {ev::HeroEnters{Area{2, 3, 4, 5}}, "hero_enters Area(2, 3, 4, 5)"},
        {ev::HeroEntersBuilding{"keep"}, "hero_enters_building keep"},
        {ev::ArmyDefeated{"guard"}, "army_defeated guard"},
        {ev::BuildingCaptured{"mill"}, "building_captured mill"},
        {ev::BuildingLost{"mill"}, "building_lost mill"},
        {ev::SimVictory{}, "sim_victory"},
        {ev::DialogChoice{"gate", "pay"}, "dialog_choice gate.pay"},
        {ev::VarChanged{"gold"}, "var_changed gold"},
        {ev::ArmyArrives{"guard", Cell{1, 1}, std::nullopt}, "army_arrives guard"},
        {ev::HeroMeetsArmy{"guard"}, "hero_meets_army guard"},
    };
    for (const auto& [event, text] : cases) EXPECT_EQ(event_text(event), text);
    // The prefix keeps a trigger "gate" apart from the dialog node "d:gate".
    EXPECT_EQ(trigger_id("gate"), "t:gate");
}

}  // namespace story_graph_test
}  // namespace
