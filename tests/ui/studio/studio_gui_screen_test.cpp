// The studio's GUI foundation in a real window on the offscreen driver: a
// test screen with a toolbar and the dock area of stub tabs, the bindings
// grid while it captures a key, and the theme at two scales, in English and
// Russian, compared with reviewed pictures; and synthetic input through the
// same window dragging tabs, resetting the layout and pressing keys.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "gfx/gl_fixture.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/studio/commands.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/theme.h"
#include "ui/studio/vocab_labels.h"
#include "ui/studio/workspaces.h"

namespace {

namespace studio = ui::studio;
namespace commands = studio::commands;
namespace ws = studio::workspaces;
using studio::Tab;

// The reviewed pictures are taken at this size, and the click positions below count on it.
constexpr int W = 1280;
constexpr int H = 800;
// This height and the strip's width are in points before the zoom; the drawing code multiplies
// them by the current zoom.
constexpr float TOOLBAR = 40.0f;
constexpr float TOOL_STRIP = 44.0f;

// Stub tabs: a title and a body of studio texts to show.
struct StubViewer : studio::dock::TabViewer {
    bool ru = false;
    // The set grows through the whole test and is not cleared between frames.
    std::set<Tab> shown;  // the tabs whose bodies were drawn
    std::string title(Tab tab) override {
        // The rows are indexed by the value of Tab, so they must stand in the order of the enum. A
        // tab added or moved there needs the same change here, or panes show each other's titles.
        static constexpr std::array<std::array<const char*, 2>, 14> TITLES{{
            {"File system", "Файлы"},
            {"Map", "Карта"},
            {"Script", "Скрипт"},
            {"Problems", "Проблемы"},
            {"Output", "Вывод"},
            {"Minimap", "Мини-карта"},
            {"Stamps", "Штампы"},
            {"Palette", "Палитра"},
            {"Layers", "Слои"},
            {"Inspector", "Инспектор"},
            {"Triggers", "Триггеры"},
            {"Trigger", "Триггер"},
            {"Dialogs", "Диалоги"},
            {"Variables", "Переменные"},
        }};
        return TITLES[static_cast<std::size_t>(tab)][ru ? 1 : 0];
    }
    // Every pane filled.
    bool see_through(Tab) override { return false; }
    void ui(Tab tab) override {
        // Recorded here, so a tab counts as shown only when the dock asked for its body, which it
        // does for the active tab of a pane.
        shown.insert(tab);
        ImGui::PushFont(studio::theme::font(studio::theme::TextStyle::Heading));
        ImGui::TextUnformatted(title(tab).c_str());
        ImGui::PopFont();
        switch (tab) {
            case Tab::Triggers:
                // The first argument picks the vocabulary: 0 is used with event words, 1 with
                // condition words and 2 with action words.
                for (const char* w : {"game_start", "day_start", "hero_enters", "army_defeated"})
                    ImGui::BulletText("%s", studio::vocab_labels::kind_label(0, w).c_str());
                break;
            case Tab::TriggerForm:
                for (const char* w : {"has_item", "gold", "random"})
                    ImGui::BulletText("%s", studio::vocab_labels::kind_label(1, w).c_str());
                for (const char* w : {"give_gold", "spawn_army", "dialog", "victory"})
                    ImGui::BulletText("%s", studio::vocab_labels::kind_label(2, w).c_str());
                break;
            case Tab::Variables:
                for (const char* k : {"var", "op", "value", "none"})
                    ImGui::BulletText("%s", studio::vocab_labels::arg_label(k).c_str());
                break;
            default:
                for (const char* id : {"save", "undo", "tool-brush", "tool-trigger"})
                    ImGui::TextWrapped("%s", commands::tip_of(id, {}).c_str());
                break;
        }
    }
};

// The window is opened once for the suite, while GoogleTest builds a new fixture object for each
// test. Preferences, layouts and recorded commands therefore start fresh, and the language
// override, which lives outside the fixture, is cleared after each test.
class StudioScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ui::display::DP.store(0.0f);
        layouts = ws::Layouts::open();
    }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    // The runtime's language and the stub's titles have to change together, or a picture would mix
    // the two. English is set outright, so the pictures do not rest on the default.
    void russian(bool on) {
        i18n::OVERRIDE.slot() = on ? i18n::Lang::Ru : i18n::Lang::En;
        viewer.ru = on;
    }

    // One frame of the test screen; `input` sets this frame's synthetic input.
    template <class Input, class Extra>
    commands::Matched frame(Input input, Extra extra) {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        // Input goes in after the frame has advanced and before begin(), which matches the presses
        // to commands. Presses and characters count for one frame, but held keys and buttons stay
        // until a later frame changes them, so the tests clear those themselves.
        input(gfx::input_mut());
        const bool story = layouts.current == ws::Workspace::Story;
        // The grid is handed over only while it is shown, which lets it take a press before the
        // commands see it.
        auto begun =
            studio::gui_frame::begin(prefs.keys, prefs.scale, story, grid_shown ? &grid : nullptr);
        // Loading waits for the first frame because it needs the display width, which ImGui
        // reports once the frame has begun.
        if (!layouts.layouts_loaded) ws::load(layouts, prefs, ImGui::GetIO().DisplaySize.x);
        toolbar();
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        const float z = studio::theme::current_zoom();
        if (!story) tool_strip();
        // The tool strip belongs to the Map workspace, so in Story the dock area starts at the
        // left edge. At zoom 1 the Map's area is 1236 by 760 points at (44, 40), out of 1280 by
        // 800.
        const float left = story ? 0.0f : TOOL_STRIP * z;
        studio::dock::show(layouts.shown(), viewer,
                           {left, TOOLBAR * z, size.x - left, size.y - TOOLBAR * z});
        if (grid_shown) {
            // The pivot of one half puts the middle of the window, not its corner, at the centre
            // of the display.
            ImGui::SetNextWindowPos(ImVec2(size.x / 2, size.y / 2), ImGuiCond_Always,
                                    ImVec2(0.5f, 0.5f));
            ImGui::SetNextWindowSize(ImVec2(620, 600));
            ImGui::Begin(std::string(i18n::tr("Settings")).c_str(), nullptr,
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
            grid.show(prefs.keys);
            ImGui::End();
        }
        extra();
        // Storing comes after the dock is drawn, since drawing is what applies a drag. The flag
        // gathers over frames.
        changed |= ws::store(layouts, prefs);
        studio::gui_frame::end();
        // Commands run after the frame has ended, so a reset started by a key does not replace the
        // tree while it is being drawn; the next frame shows it.
        for (std::string_view id : begun.commands.ids) {
            started.push_back(std::string(id));
            if (id == "reset-layout") ws::reset_layout(layouts, prefs);
        }
        return begun.commands;
    }
    template <class Input>
    commands::Matched frame(Input input) {
        return frame(input, [] {});
    }
    commands::Matched frame() {
        return frame([](gfx::Input&) {});
    }

    void toolbar() {
        const float z = studio::theme::current_zoom();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(ImGui::GetIO().DisplaySize.x, TOOLBAR * z));
        // ImGui reads the rounding when the window begins, so the value is pushed before Begin and
        // popped right after it, leaving later windows alone.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        ImGui::Begin("##toolbar", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoMove);
        ImGui::PopStyleVar();
        for (const char* id : {"save", "save-all", "undo", "redo", "check", "play", "palette"}) {
            if (commands::cmd_button(id, prefs.keys, true, false)) started.emplace_back(id);
            ImGui::SameLine();
        }
        // A click on a button does not pass through the matched key commands, so the reset is
        // recorded and carried out here.
        if (commands::cmd_button("reset-layout", prefs.keys, true, false)) {
            started.emplace_back("reset-layout");
            ws::reset_layout(layouts, prefs);
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(240 * z);
        ImGui::InputText("##field", field, sizeof field);
        // ImGui's item rectangle is that of the last item, so it must be read straight after the
        // field.
        field_rect = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y,
                      ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
        ImGui::End();
    }

    // The Map workspace's tools, outside the dock area.
    void tool_strip() {
        const float z = studio::theme::current_zoom();
        ImGui::SetNextWindowPos(ImVec2(0, TOOLBAR * z));
        ImGui::SetNextWindowSize(
            ImVec2(TOOL_STRIP * z, ImGui::GetIO().DisplaySize.y - TOOLBAR * z));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        // With 9 points of padding on both sides, the 44-point strip leaves 26 points, the width
        // of a tool button.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(9 * z, 8 * z));
        ImGui::Begin("##tools", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoMove);
        // Two style values were pushed, so two are popped; an unequal count trips ImGui's own
        // checks.
        ImGui::PopStyleVar(2);
        for (const char* id :
             {"tool-select", "tool-brush", "tool-eraser", "tool-fill", "tool-eyedrop",
              "tool-marquee", "tool-lasso", "tool-wand", "tool-stamp", "tool-army", "tool-building",
              "tool-point", "tool-trigger", "tool-hand"}) {
            // The result of find is used without a test, so an id listed above must exist in the
            // command table.
            const commands::Command& c = *commands::find(id);
            commands::cmd_button(id, prefs.keys, c.note.empty(), c.id == "tool-brush");
        }
        ImGui::End();
    }

    // Takes three frames: the pointer arrives, the button goes down, the button comes up. ImGui
    // settles what is under the pointer before it accepts the press, and a button fires on release
    // over the same item.
    void click(gfx::Vec2 at) {
        frame([&](gfx::Input& in) { in.mouse = at; });
        frame([&](gfx::Input& in) {
            in.mouse = at;
            in.buttons_held = 1;
            in.buttons_pressed = 1;
        });
        frame([&](gfx::Input& in) {
            in.mouse = at;
            in.buttons_held = 0;
            in.buttons_released = 1;
        });
    }

    // A few frames first: tables measure their columns on the way.
    void shot(const char* name) {
        // The name is completed with the language by the callers, and a picture is compared only
        // once these frames have settled the layout.
        for (int i = 0; i < 3; ++i) frame();
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H),
                                   std::string("ui/studio/") + name + ".png");
    }

    ui::audio::StudioPrefs prefs;
    ws::Layouts layouts;
    StubViewer viewer;
    commands::Grid grid;
    bool grid_shown = false;
    bool changed = false;
    // Holds commands started by key and by button alike, in the order they came.
    std::vector<std::string> started;
    char field[64] = "";
    // Filled while the toolbar is drawn, so a test has to run one frame before it clicks the
    // field.
    gfx::Rect field_rect;
};

TEST_F(StudioScreen, TheMapLayoutAtTheDefaultWidth) {
    for (const bool ru : {false, true}) {
        russian(ru);
        frame();
        // Three columns, the right one split 45 to 55.
        const auto& nodes = layouts.shown().main().nodes;
        // Node 3 is the left column, node 4 the map between, and node 2 the right column with its
        // panes at 5 and 6.
        EXPECT_NEAR(nodes[3].rect.max.x - nodes[3].rect.min.x, 200, 4);
        EXPECT_NEAR(nodes[2].rect.max.x - nodes[2].rect.min.x, 304, 40);
        // The splitter's own thickness is taken off first, because the 45 and 55 shares divide
        // what is left.
        const float column = nodes[2].rect.max.y - nodes[2].rect.min.y - studio::dock::SPLITTER;
        EXPECT_NEAR(nodes[5].rect.max.y - nodes[5].rect.min.y, column * 0.45f, 1);
        shot(ru ? "map_layout_ru" : "map_layout_en");
    }
    EXPECT_TRUE(prefs.layouts.empty()) << "the default layout is not stored";
}

TEST_F(StudioScreen, TheStoryLayout) {
    // Set before the first frame, so the tool strip is absent from the start and the Story layout
    // is the one drawn.
    layouts.current = ws::Workspace::Story;
    for (const bool ru : {false, true}) {
        russian(ru);
        shot(ru ? "story_layout_ru" : "story_layout_en");
    }
}

TEST_F(StudioScreen, TheBindingsGridWhileCapturing) {
    grid_shown = true;
    // The state is set by hand to get a capture, a clash note and a changed key into one picture.
    // The frames drawn for the pictures carry no presses, so the capture is still waiting when F9
    // arrives.
    grid.capturing = "undo";
    grid.note = commands::Grid::Note{"save", "tool-brush", false};
    prefs.keys["check"] = "F8";
    for (const bool ru : {false, true}) {
        russian(ru);
        shot(ru ? "bindings_grid_ru" : "bindings_grid_en");
    }
    // The capture takes the next press; the command it belongs to does not start.
    frame([](gfx::Input& in) { in.pressed = {gfx::Key::F9}; });
    EXPECT_FALSE(grid.capturing);
    EXPECT_EQ(prefs.keys.at("undo"), "F9");
    EXPECT_TRUE(started.empty());
}

TEST_F(StudioScreen, TheThemeAtScales80And150) {
    const auto sample = [] {
        ImGui::SetNextWindowPos(ImVec2(420, 200));
        ImGui::Begin("Theme", nullptr,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
        using studio::theme::TextStyle;
        ImGui::PushFont(studio::theme::font(TextStyle::Heading));
        ImGui::TextUnformatted(std::string(i18n::tr("Story workspace")).c_str());
        ImGui::PopFont();
        ImGui::TextUnformatted(std::string(i18n::tr("Hide side panels")).c_str());
        ImGui::PushFont(studio::theme::font(TextStyle::Small));
        ImGui::TextUnformatted(std::string(i18n::tr("Copy, cut and paste keys are fixed")).c_str());
        ImGui::PopFont();
        ImGui::Button(std::string(i18n::tr("Reset layout")).c_str());
        ImGui::SameLine();
        // Static, because the checkbox needs a variable that lives on from frame to frame.
        static bool on = true;
        ImGui::Checkbox(std::string(i18n::tr("Permanent")).c_str(), &on);
        for (const auto& c : commands::TABLE) {
            // The address difference gives the row number. Numbers 0, 14, 28 and so on start a new
            // line, and the others stay on the current one.
            if (&c != &commands::TABLE.front() && (&c - &commands::TABLE.front()) % 14 != 0)
                ImGui::SameLine();
            commands::cmd_button(c.id, {}, c.note.empty(), c.id == "tool-brush");
        }
        ImGui::End();
    };
    for (const std::uint32_t scale : {80u, 150u}) {
        prefs.scale = scale;
        for (const bool ru : {false, true}) {
            russian(ru);
            // The shared shot helper draws frames without extras, so the sample window needs its
            // own loop. An auto-sized window also takes a frame or more to find its size, after a
            // change of scale or language too.
            for (int i = 0; i < 3; ++i) frame([](gfx::Input&) {}, sample);
            gfx_test::same_as_reviewed(
                gfx_test::screen_top_left(W, H),
                "ui/studio/theme_" + std::to_string(scale) + (ru ? "_ru.png" : "_en.png"));
        }
    }
}

// Node rectangles exist only after a frame has been drawn, so one runs first. The drag starts on
// the palette's tab in node 3 and ends at the middle of node 4, which joins the tabs there; both
// points are copied out before the tree changes under them.
TEST_F(StudioScreen, DraggingATabToAnotherPaneIsStoredAndResetRestoresIt) {
    frame();
    const auto& nodes = layouts.shown().main().nodes;
    const gfx::Vec2 from{nodes[3].rect.min.x + 20, nodes[3].rect.min.y + 12};
    const gfx::Vec2 to{(nodes[4].rect.min.x + nodes[4].rect.max.x) / 2,
                       (nodes[4].rect.min.y + nodes[4].rect.max.y) / 2};
    frame([&](gfx::Input& in) { in.mouse = from; });
    frame([&](gfx::Input& in) {
        in.mouse = from;
        in.buttons_held = 1;
        in.buttons_pressed = 1;
    });
    // The pointer travels in eighths of the way, as a hand would, with the button held in each
    // frame. A single jump would give ImGui no drag to follow.
    for (int step = 1; step <= 8; ++step) {
        frame([&](gfx::Input& in) {
            in.mouse = {from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8};
            in.buttons_held = 1;
        });
    }
    frame([&](gfx::Input& in) {
        in.mouse = to;
        in.buttons_held = 0;
        in.buttons_released = 1;
    });
    frame();
    const auto map = layouts.shown().find_tab(Tab::Map);
    const auto palette = layouts.shown().find_tab(Tab::Palette);
    // Both are needed by the next check, which reads through the optionals.
    ASSERT_TRUE(map && palette);
    EXPECT_EQ(map->node, palette->node) << "the palette went to the map's pane";
    ASSERT_TRUE(prefs.layouts.contains("mvpack-map-3"));
    // The stored text must equal the shown layout written anew, so the drop was saved in its final
    // form.
    EXPECT_EQ(prefs.layouts.at("mvpack-map-3"), *ws::to_json(layouts.shown()));
    // The toolbar's "Reset layout" button.
    // The eighth button: 8 points in, each button 26 wide and 6 apart.
    click({8 + 7 * 32 + 13, 20});
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back(), "reset-layout");
    EXPECT_FALSE(prefs.layouts.contains("mvpack-map-3"));
    EXPECT_EQ(ws::to_json(layouts.shown()), layouts.saved_layouts[0]);
}

TEST_F(StudioScreen, DraggingASplitterChangesTheStoredFraction) {
    frame();
    const auto& nodes = layouts.shown().main().nodes;
    // The splitter between the map and the right-hand column.
    const gfx::Vec2 from{nodes[1].rect.max.x + studio::dock::SPLITTER / 2, 400};
    // Copied now, because the drag changes the same node.
    const float before = nodes[0].fraction;
    frame([&](gfx::Input& in) { in.mouse = from; });
    frame([&](gfx::Input& in) {
        in.mouse = from;
        in.buttons_held = 1;
        in.buttons_pressed = 1;
    });
    // Four steps of 25 points move the splitter 100 points to the left.
    for (int step = 1; step <= 4; ++step) {
        frame([&](gfx::Input& in) {
            in.mouse = {from.x - 25.0f * step, from.y};
            in.buttons_held = 1;
        });
    }
    frame([&](gfx::Input& in) {
        in.buttons_held = 0;
        in.buttons_released = 1;
    });
    // The fraction divides the width without the splitter, so 100 points are 100 / width of it.
    // With an area 1236 wide that is about 0.08, and the tolerance of 0.002 allows about 2.5
    // points.
    const float width = nodes[0].rect.max.x - nodes[0].rect.min.x - studio::dock::SPLITTER;
    EXPECT_NEAR(layouts.shown().main().nodes[0].fraction, before - 100.0f / width, 0.002f);
    ASSERT_TRUE(prefs.layouts.contains("mvpack-map-3"));
    // Compared exactly: a fraction that lost digits in the stored text would shift the pane a
    // little at each start.
    EXPECT_EQ(ws::from_json(prefs.layouts.at("mvpack-map-3"))->main().nodes[0].fraction,
              layouts.shown().main().nodes[0].fraction);
}

// A stored layout whose tabs stand in a floating window: the window is
// shown where the layout keeps it, with its active tab, and moving it by its
// title bar is stored.
TEST_F(StudioScreen, AStoredFloatingWindowShowsItsTab) {
    namespace dock = studio::dock;
    // Starts from the default layout for this width and adds one surface, so the floating window
    // is the only difference.
    dock::DockState map = ws::default_dock(ws::Workspace::Map, W);
    dock::Surface window{dock::SurfaceKind::Window, {}, {{700, 300}, {360, 260}, true}};
    window.tree.nodes.push_back(dock::Node::leaf({Tab::Script, Tab::Problems}));
    map.surfaces.push_back(window);
    // Must be stored before the first frame, as that is when layouts are loaded.
    prefs.layouts["mvpack-map-3"] = *ws::to_json(map);
    frame();
    EXPECT_TRUE(viewer.shown.contains(Tab::Script));
    EXPECT_TRUE(viewer.shown.contains(Tab::Map));
    EXPECT_FALSE(viewer.shown.contains(Tab::Problems)) << "only a pane's active tab";
    const auto script = layouts.shown().find_tab(Tab::Script);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->surface, 1u);
    EXPECT_EQ(layouts.shown().surfaces[1].window, window.window) << "at its stored place";
    // Showing a layout must not rewrite it; otherwise opening the studio would count as a change
    // by the user.
    EXPECT_EQ(prefs.layouts.at("mvpack-map-3"), *ws::to_json(map)) << "unchanged by showing";
    shot("floating_window_en");
    // Its title bar dragged 100 points left and 50 down.
    const gfx::Vec2 from{760, 308};
    frame([&](gfx::Input& in) { in.mouse = from; });
    frame([&](gfx::Input& in) {
        in.mouse = from;
        in.buttons_held = 1;
        in.buttons_pressed = 1;
    });
    for (int step = 1; step <= 4; ++step) {
        frame([&](gfx::Input& in) {
            in.mouse = {from.x - 25.0f * step, from.y + 12.5f * step};
            in.buttons_held = 1;
        });
    }
    frame([&](gfx::Input& in) {
        in.mouse = {from.x - 100, from.y + 50};
        in.buttons_held = 0;
        in.buttons_released = 1;
    });
    frame();
    const auto stored = ws::from_json(prefs.layouts.at("mvpack-map-3"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->surfaces.size(), 2u);
    // From (700, 300), 100 left and 50 down gives (600, 350). The size is checked too, because a
    // grab at the window's edge would resize it instead.
    EXPECT_EQ(stored->surfaces[1].window.position, (gfx::Vec2{600, 350}));
    EXPECT_EQ(stored->surfaces[1].window.size, (gfx::Vec2{360, 260}));
}

TEST_F(StudioScreen, CtrlSInAFocusedFieldSavesOnceAndTypesNothing) {
    // This frame fills in the field's rectangle for the click.
    frame();
    click({field_rect.x + 10, field_rect.y + field_rect.h / 2});
    frame([](gfx::Input& in) {
        in.pressed = {gfx::char_key('a')};
        in.held = {gfx::char_key('a')};
        in.chars = U"a";
    });
    frame([](gfx::Input& in) { in.held.clear(); });
    // This state makes the command matching leave plain letters to the field, so the rest of the
    // test depends on it.
    EXPECT_TRUE(gfx::gui::want_text_input());
    ASSERT_EQ(std::string(field), "a");
    // S alone types into the field: it starts no stamp tool.
    frame([](gfx::Input& in) {
        in.pressed = {gfx::char_key('s')};
        in.held = {gfx::char_key('s')};
        in.chars = U"s";
    });
    frame([](gfx::Input& in) { in.held.clear(); });
    EXPECT_EQ(std::string(field), "as");
    EXPECT_TRUE(started.empty());
    // Ctrl+S, held for three frames; the platform also reports the character.
    frame([](gfx::Input& in) {
        // Control goes down a frame before the S, so the modifier is already held when the letter
        // is pressed.
        in.pressed = {gfx::Key::LeftControl};
        in.held = {gfx::Key::LeftControl};
    });
    frame([](gfx::Input& in) {
        in.pressed = {gfx::char_key('s')};
        in.held = {gfx::Key::LeftControl, gfx::char_key('s')};
        in.chars = U"s";
    });
    // Only the held keys are set here, with no new press, so a command that followed held keys
    // would save again in each of these frames.
    for (int i = 0; i < 2; ++i)
        frame([](gfx::Input& in) { in.held = {gfx::Key::LeftControl, gfx::char_key('s')}; });
    frame([](gfx::Input& in) { in.held.clear(); });
    // One entry covers both halves of the rule: the key reached the command from inside the field,
    // and holding it did not repeat it.
    EXPECT_EQ(started, std::vector<std::string>{"save"});
    EXPECT_EQ(std::string(field), "as") << "the field saw the s";
    // A function key fires once however long it is held.
    started.clear();
    frame([](gfx::Input& in) {
        in.pressed = {gfx::Key::F5};
        in.held = {gfx::Key::F5};
    });
    for (int i = 0; i < 3; ++i) frame([](gfx::Input& in) { in.held = {gfx::Key::F5}; });
    frame([](gfx::Input& in) { in.held.clear(); });
    EXPECT_EQ(started, std::vector<std::string>{"play"});
}

}  // namespace
