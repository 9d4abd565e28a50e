// The default dock layouts by width, the canonical layout text, and the
// layouts kept in the studio preferences.
#include <gtest/gtest.h>

#include <string>

#include "ui/studio/workspaces.h"
#include "ui/studio/workspaces_json.h"

namespace {

using ui::studio::Tab;
using ui::studio::dock::DockState;
using ui::studio::dock::NodeKind;
using ui::studio::dock::Tree;
namespace ws = ui::studio::workspaces;
using ws::Workspace;

// A missing node and a split both give an empty list, so a layout of the wrong shape shows up as a
// failed comparison and not as a crash.
std::vector<Tab> tabs_at(const DockState& s, std::size_t i) {
    const auto* n = s.main().node(i);
    return n && n->kind == NodeKind::Leaf ? n->tabs : std::vector<Tab>{};
}

// The index must name an existing node, as the pointer is used unchecked. The fraction is the
// share of a split that its first child takes.
float fraction_at(const DockState& s, std::size_t i) {
    return s.main().node(i)->fraction;
}

// The tree is stored as an array in which node i has its children at 2i + 1 and 2i + 2. Root 0
// splits into 1 and 2, node 1 into the palette (3) and the map (4), and node 2 into the file
// system (5) above the inspector group (6), which makes the seven nodes.
TEST(StudioWorkspaces, TheMapLayoutHasThreeColumnsWithTheRightOneSplit) {
    const DockState s = ws::default_dock(Workspace::Map, 1280);
    const Tree& t = s.main();
    ASSERT_EQ(t.nodes.size(), 7u);
    EXPECT_EQ(t.nodes[0].kind, NodeKind::Horizontal);
    EXPECT_EQ(t.nodes[1].kind, NodeKind::Horizontal);
    EXPECT_EQ(t.nodes[2].kind, NodeKind::Vertical);
    EXPECT_EQ(tabs_at(s, 3), (std::vector{Tab::Palette, Tab::Stamps}));
    EXPECT_EQ(tabs_at(s, 4), (std::vector{Tab::Map}));
    EXPECT_EQ(tabs_at(s, 5), (std::vector{Tab::FileSystem}));
    EXPECT_EQ(tabs_at(s, 6), (std::vector{Tab::Inspector, Tab::Layers, Tab::Minimap}));
    EXPECT_FLOAT_EQ(fraction_at(s, 2), 0.45f);
    EXPECT_FALSE(s.find_tab(Tab::Script));
    const DockState script = ws::default_dock(Workspace::Map, 1280, true);
    ASSERT_TRUE(script.find_tab(Tab::Script));
    // Adding the script splits leaf 4, and the map moves to its first child, 2 × 4 + 1 = 9.
    EXPECT_EQ(script.find_tab(Tab::Map)->node, 9u);
}

// Here node 1 is a leaf, so its child places 3 and 4 stay without tabs while the right side goes
// deeper: 2 splits into 5 and 6, and 5 into the trigger form (11) over the variables (12). The
// form gets 0.72 of that height.
TEST(StudioWorkspaces, TheStoryLayout) {
    const DockState s = ws::default_dock(Workspace::Story, 1280);
    const Tree& t = s.main();
    EXPECT_EQ(t.nodes[0].kind, NodeKind::Horizontal);
    EXPECT_EQ(tabs_at(s, 1), (std::vector{Tab::Triggers}));
    EXPECT_EQ(t.nodes[2].kind, NodeKind::Horizontal);
    EXPECT_EQ(t.nodes[5].kind, NodeKind::Vertical);
    EXPECT_EQ(tabs_at(s, 6), (std::vector{Tab::Dialogs, Tab::Map, Tab::Inspector}));
    EXPECT_EQ(tabs_at(s, 11), (std::vector{Tab::TriggerForm}));
    EXPECT_EQ(tabs_at(s, 12), (std::vector{Tab::Variables}));
    EXPECT_FLOAT_EQ(fraction_at(s, 5), 0.72f);
}

// The map fractions leave 44 pixels out of the width and keep 304 for the right column: at 1280
// that is 1236 - 304 = 932 of 1236. The palette then takes 200 of the 932. The story takes 200 of
// the full width for its first column and keeps 300 of the rest for its last: (1080 - 300) / 1080.
// Results are held within 0.05 and 0.95, so at 400 the palette's 200 of 52 becomes 0.95. At 300 no
// room is left beside the right column and the palette falls back to 0.5. Widths 0 and 1 give the
// fractions of 1280.
TEST(StudioWorkspaces, DefaultFractionsByWidth) {
    const struct {
        float width;
        float map_right, map_palette, story_first, story_second;
    } cases[] = {
        {1280, 932.0f / 1236.0f, 200.0f / 932.0f, 0.15625f, 780.0f / 1080.0f},
        {800, 452.0f / 756.0f, 200.0f / 452.0f, 0.25f, 0.5f},
        {400, 52.0f / 356.0f, 0.95f, 0.5f, 0.05f},
        {300, 0.05f, 0.5f, 200.0f / 300.0f, 0.05f},
        {0, 932.0f / 1236.0f, 200.0f / 932.0f, 0.15625f, 780.0f / 1080.0f},
        {1, 932.0f / 1236.0f, 200.0f / 932.0f, 0.15625f, 780.0f / 1080.0f},
    };
    for (const auto& c : cases) {
        const DockState map = ws::default_dock(Workspace::Map, c.width);
        const DockState story = ws::default_dock(Workspace::Story, c.width);
        EXPECT_NEAR(fraction_at(map, 0), c.map_right, 1e-6) << c.width;
        EXPECT_NEAR(fraction_at(map, 1), c.map_palette, 1e-6) << c.width;
        EXPECT_NEAR(fraction_at(story, 0), c.story_first, 1e-6) << c.width;
        EXPECT_NEAR(fraction_at(story, 2), c.story_second, 1e-6) << c.width;
    }
}

// Layouts are compared as text, so equal layouts must give equal bytes: no spaces, a fixed key
// order and one spelling for each number.
TEST(StudioWorkspaces, TheLayoutTextIsCanonical) {
    DockState s = ws::default_dock(Workspace::Map, 1280);
    const auto text = ws::to_json(s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(' '), std::string::npos);
    // The fraction is a float widened to double before it is printed, so 0.45f appears with all
    // these digits.
    EXPECT_NE(text->find("\"fraction\":0.44999998807907104"), std::string::npos);
    EXPECT_NE(text->find("{\"Leaf\":{\"active\":0,\"collapsed\":false,\"rect\":{\"max\":{\"x\":0.0,"
                         "\"y\":0.0},\"min\":{\"x\":0.0,\"y\":0.0}},\"scroll\":0.0,\"tabs\":["
                         "\"palette\",\"stamps\"],\"viewport\":{\"max\":{\"x\":0.0,\"y\":0.0},"
                         "\"min\":{\"x\":0.0,\"y\":0.0}}}}"),
              std::string::npos)
        << *text;
    EXPECT_TRUE(
        text->starts_with("{\"focused_surface\":null,\"surfaces\":[{\"Main\":{"
                          "\"collapsed\":false,\"collapsed_leaf_count\":0,"
                          "\"focused_node\":null,\"nodes\":[{\"Horizontal\":{"
                          "\"collapsed_leaf_count\":0,\"fraction\":"))
        << *text;
    EXPECT_TRUE(text->ends_with("]}}],\"translations\":{\"leaf\":{},\"tab_context_menu\":{}}}"))
        << *text;
    // Only the screen rectangles differ: the same text.
    s.main().nodes[4].rect = {{10, 20}, {300, 400}};
    s.main().nodes[4].viewport = {{10, 46}, {300, 400}};
    s.main().nodes[0].rect = {{0, 0}, {1280, 800}};
    // Drawing changes the rectangles, and they are written as zeros. Without that, a resized
    // window alone would make the layout look edited.
    EXPECT_EQ(ws::to_json(s), text);
    // It reads back as the same layout.
    const auto back = ws::from_json(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(ws::to_json(*back), text);
    EXPECT_EQ(back->main().nodes.size(), 7u);
}

// A member named exactly "rect" or "viewport" is replaced whatever it holds, here a number, a
// partial object and a null, inside arrays and nested objects too. "rects" is another name and
// keeps its 1.
TEST(StudioWorkspaces, TidyZeroesRectanglesAtAnyDepth) {
    nlohmann::json v = nlohmann::json::parse(
        R"({"a":[{"rect":5,"b":{"viewport":{"x":1}}}],"rect":null,"rects":1})");
    ws::tidy(v);
    const char* zero = R"({"max":{"x":0.0,"y":0.0},"min":{"x":0.0,"y":0.0}})";
    // The "b" member comes out ahead of "rect" because nlohmann::json keeps object keys sorted,
    // not in the order they were read.
    EXPECT_EQ(v.dump(), std::string(R"({"a":[{"b":{"viewport":)") + zero + R"(},"rect":)" + zero +
                            R"(}],"rect":)" + zero + R"(,"rects":1})");
}

TEST(StudioWorkspaces, StoredLayoutsThatDoNotReadAreRefused) {
    const std::string good = *ws::to_json(ws::default_dock(Workspace::Story, 1280));
    // Changes only the first occurrence in a copy of the good text, and reports a pattern that is
    // not there, so that each bad case really differs from the good one.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    EXPECT_TRUE(ws::from_json(good));
    EXPECT_TRUE(ws::from_json(with("\"variables\"", "{\"variables\":null}")))
        << "the one-member form of a tab";
    // Names must match exactly, in tabs as well as in node kinds and members: "Map" is refused
    // where "map" reads. One bad name rejects the whole layout.
    for (const std::string& bad :
         {with("\"map\"", "\"Map\""), with("\"map\"", "\"file_system\""),
          with("\"map\"", "\"nowhere\""), std::string("not json"), std::string("[]"),
          with("\"surfaces\"", "\"surface\""), with("\"Leaf\"", "\"Leaves\""), std::string()}) {
        EXPECT_FALSE(ws::from_json(bad)) << bad;
    }
}

// Each test gets fresh preferences and layouts. The order is load first, which fills the docks and
// the defaults for the width, then store, which compares the shown dock against them.
struct Stored : ::testing::Test {
    ui::audio::StudioPrefs prefs;
    ws::Layouts layouts = ws::Layouts::open();
};

TEST_F(Stored, OnlyALayoutOtherThanTheDefaultIsKept) {
    ws::load(layouts, prefs, 1280);
    // The result says whether the preferences changed, so an untouched default has nothing to
    // report.
    EXPECT_FALSE(ws::store(layouts, prefs));
    EXPECT_TRUE(prefs.layouts.empty());
    // Moving a separator stores the shown workspace's entry.
    const float before = layouts.shown().main().nodes[0].fraction;
    layouts.shown().main().nodes[0].fraction = 0.6f;
    EXPECT_TRUE(ws::store(layouts, prefs));
    ASSERT_TRUE(prefs.layouts.contains("mvpack-map-3"));
    EXPECT_EQ(prefs.layouts["mvpack-map-3"], *ws::to_json(layouts.shown()));
    EXPECT_FALSE(ws::store(layouts, prefs)) << "the same text again";
    // Back to exactly the default fraction: the entry goes.
    layouts.shown().main().nodes[0].fraction = before;
    // Removing an entry is a change as well, so this store returns true although nothing is
    // written.
    EXPECT_TRUE(ws::store(layouts, prefs));
    EXPECT_TRUE(prefs.layouts.empty());
}

// The stored layouts are built for the same width that is loaded, so they differ from the defaults
// by one fraction each. Index 0 is the map and 1 the story, in docks and in saved_layouts alike.
TEST_F(Stored, ReadOnTheFirstFrameAndResetPerWorkspace) {
    DockState map = ws::default_dock(Workspace::Map, 1000);
    map.main().nodes[2].fraction = 0.3f;
    DockState story = ws::default_dock(Workspace::Story, 1000);
    story.main().nodes[0].fraction = 0.4f;
    prefs.layouts["mvpack-map-3"] = *ws::to_json(map);
    prefs.layouts["mvpack-story-1"] = *ws::to_json(story);
    ws::load(layouts, prefs, 1000);
    EXPECT_EQ(ws::to_json(layouts.docks[0]), ws::to_json(map));
    EXPECT_EQ(ws::to_json(layouts.docks[1]), ws::to_json(story));
    // saved_layouts holds the default's text even when a stored layout was read; reset and store
    // both depend on it.
    EXPECT_EQ(layouts.saved_layouts[0], *ws::to_json(ws::default_dock(Workspace::Map, 1000)));
    // Resetting the Story layout leaves the Map entry in place.
    layouts.current = Workspace::Story;
    // Reset acts on the current workspace, which is why it is set to the story just before.
    ws::reset_layout(layouts, prefs);
    EXPECT_EQ(ws::to_json(layouts.docks[1]), layouts.saved_layouts[1]);
    EXPECT_FALSE(prefs.layouts.contains("mvpack-story-1"));
    EXPECT_TRUE(prefs.layouts.contains("mvpack-map-3"));
    EXPECT_EQ(ws::to_json(layouts.docks[0]), ws::to_json(map));
}

// The stored text lacks its closing brace and does not parse. The dock then equals the default, so
// the next store removes the entry and reports the change.
TEST_F(Stored, AnUnreadableEntryGivesTheDefaultAndGoesOnTheFirstStore) {
    prefs.layouts["mvpack-map-3"] = "{\"surfaces\":[]";
    ws::load(layouts, prefs, 1280);
    EXPECT_EQ(ws::to_json(layouts.docks[0]), layouts.saved_layouts[0]);
    EXPECT_TRUE(ws::store(layouts, prefs));
    EXPECT_TRUE(prefs.layouts.empty());
}

TEST_F(Stored, APreselectionNeitherReadsNorWrites) {
    DockState map = ws::default_dock(Workspace::Map, 1280);
    map.main().nodes[0].fraction = 0.5f;
    prefs.layouts["mvpack-map-3"] = *ws::to_json(map);
    // Must be set before load: from then on the stored 0.5 is ignored, and the 0.7 set below does
    // not overwrite it.
    layouts.staged = true;
    ws::load(layouts, prefs, 1280);
    EXPECT_EQ(ws::to_json(layouts.docks[0]), layouts.saved_layouts[0]);
    layouts.shown().main().nodes[0].fraction = 0.7f;
    EXPECT_FALSE(ws::store(layouts, prefs));
    EXPECT_EQ(prefs.layouts["mvpack-map-3"], *ws::to_json(map));
}

TEST_F(Stored, FocusingATabShowsTheWorkspaceThatHoldsIt) {
    ws::load(layouts, prefs, 1280);
    EXPECT_TRUE(ws::focus_tab(layouts, Tab::Variables));
    EXPECT_EQ(layouts.current, Workspace::Story);
    EXPECT_TRUE(ws::focus_tab(layouts, Tab::Inspector)) << "the shown one is searched first";
    EXPECT_EQ(layouts.current, Workspace::Story);
    // Node 6 of the story holds dialogs, map and inspector, so the inspector is index 2.
    EXPECT_EQ(layouts.docks[1].main().nodes[6].active, 2u);
    // Layers is not in the story layout, so the search goes on to the map, where it is index 1 of
    // node 6.
    EXPECT_TRUE(ws::focus_tab(layouts, Tab::Layers));
    EXPECT_EQ(layouts.current, Workspace::Map);
    EXPECT_EQ(layouts.docks[0].main().nodes[6].active, 1u);
    // Neither default layout holds the script tab, so there is nothing to focus.
    EXPECT_FALSE(ws::focus_tab(layouts, Tab::Script));
}

}  // namespace
