// The Map tab's frame: the empty-state lines in order, the burn window's
// answers, "save-stamp" without a selection, the staging words, the canvas
// floor of 60 points, the secondary click's tool change after a placement;
// and whole frames laid out headless.
#include "ui/studio/map_tab/frame.h"

#include <gtest/gtest.h>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "pack/load/package.h"
#include "studio/workspace.h"
#include "support/support.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace frame_test {

namespace fs = std::filesystem;
using namespace ui::studio::map_tab;
namespace m = studio::map;

// put() resolves this path against the temporary folder, and the empty-state test files its
// diagnostic under the same path.
const std::string FILE_A = "maps/a/map.toml";
const std::string ENTRIES = "title = \"t\"\n\n[[object]]\nkind = \"trees\"\ncell = [5, 5]\n";

// Map "a" of 50 × 50 cells of code 6, compiled at `w` × `h` and shown.
struct Fixture : testing_support::ViewerState {
    testing_support::TempDir tmp;
    // The base ViewerState is constructed before this member, so viewer() has its state to work
    // on; the tests drive v and then check the base's own fields.
    ui::studio::Viewer v = viewer();

    // With compiled false the map is shown but nothing is installed for it. w and h size just the
    // compiled scenario: the terrain document stays 50 × 50 even when the view is 10 × 8.
    explicit Fixture(bool compiled = true, std::uint32_t w = 50, std::uint32_t h = 50) {
        put("package.toml", "id = \"p\"\n");
        put(FILE_A, ENTRIES);
        pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 6)};
        // Row 10, codes 500 to 549, splits the code-6 ground into rows 0–9 and 11–49, which is
        // what stops the wand. The compiled terrain below is code 6 throughout and lacks this row.
        for (std::uint32_t x = 0; x < 50; ++x) g.codes[10 * 50 + x] = 1;
        const auto png = *pack::terrain::encode(g, {});
        put("maps/a/terrain.png", std::string(png.begin(), png.end()));
        ws = std::move(*studio::Workspace::open(tmp.path()));
        v.package = std::make_shared<pack::load::Package>();
        view.show("a");
        if (!compiled) return;
        studio::build::Compiled c;
        c.scenario.header.width = w;
        c.scenario.header.height = h;
        // Widening w first makes the product run in size_t instead of 32 bits.
        c.scenario.terrain = std::vector<std::uint8_t>(std::size_t{w} * h, 6);
        view.install("a", std::move(c));
    }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, text);
    }
    FrameOutput frame(FrameInput in = {}) {
        // A width of 0 means the test set no canvas; it then gets 1600 × 1100, whose middle is
        // (800, 550).
        if (in.canvas.w == 0) in.canvas = {0, 0, 1600, 1100};
        return run_frame(v, in);
    }
    // One label per undo step, so an empty list means the frames left nothing to undo.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& step : ws.history.undo) out.push_back(step.label);
        return out;
    }
};

// Several obstacles stand at once and are cleared one by one, so each expected line also proves
// that its check comes before those still failing.
TEST(MapFrame, EmptyStatesInOrder) {
    Fixture f(false);
    f.v.install_present = false;
    f.v.package.reset();
    f.diagnostics = {{FILE_A, "broken"}};
    f.v.build_answered = false;
    const char* const order[] = {
        "Install not found: set MORVEK_KA_DIR to the game's folder, or install the game from the "
        "main menu",
        "Reading the package...",
        "The package could not be read: see Output.",
        "The map does not compile: see Problems.",
        "No map in the package.",
        "Compiling the map..."};
    std::vector<std::string> seen;
    seen.emplace_back(empty_state(f.v));
    f.v.install_present = true;
    seen.emplace_back(empty_state(f.v));
    f.v.build_answered = true;
    seen.emplace_back(empty_state(f.v));
    // The diagnostic has been there from the start, but its line surfaces only now that a package
    // is present.
    f.v.package = std::make_shared<pack::load::Package>();
    seen.emplace_back(empty_state(f.v));
    f.diagnostics.clear();
    // A second viewer on an empty MapView has no map shown. It needs the package copied over, or
    // the line about the unreadable package would come first.
    m::MapView none;
    auto unshown = f.viewer(&none);
    unshown.package = f.v.package;
    seen.emplace_back(empty_state(unshown));
    seen.emplace_back(empty_state(f.v));
    EXPECT_EQ(seen, std::vector<std::string>(std::begin(order), std::end(order)));
    // A frame without a compiled map shows the line and does nothing else.
    f.canvas.hover = Cell32{1, 1};
    const FrameOutput out = f.frame();
    EXPECT_EQ(out.centre_text, std::optional<std::string>("Compiling the map..."));
    EXPECT_FALSE(f.canvas.hover);
    EXPECT_FALSE(f.canvas.cam);
    EXPECT_TRUE(f.canvas.shown);
}

TEST(MapFrame, TheCanvasKeepsSixtyPoints) {
    // With a text height of 14 the canvas gets the available height less 20: 500 gives 480, 80
    // lands exactly on 60, and 10 or −5 would go below zero and are raised to 60.
    const struct {
        float available, text, height;
    } cases[] = {{500, 14, 480}, {80, 14, 60}, {10, 14, 60}, {-5, 14, 60}};
    for (const auto& c : cases) EXPECT_EQ(canvas_height(c.available, c.text), c.height);
}

TEST(MapFrame, TheBurnWindowsAnswers) {
    for (const BurnAnswer answer : {BurnAnswer::Cancel, BurnAnswer::Burn}) {
        Fixture f;
        // The answer comes in through FrameInput, so the test opens the window by flag and needs
        // no drawn button.
        f.canvas.burn_open = true;
        FrameInput in;
        in.burn = answer;
        f.frame(in);
        EXPECT_FALSE(f.canvas.burn_open);
        EXPECT_EQ(f.labels(), answer == BurnAnswer::Burn
                                  ? std::vector<std::string>{"burn everything"}
                                  : std::vector<std::string>{});
        // A second frame without an answer must not burn again: the number of undo steps stays as
        // it was.
        f.frame();
        EXPECT_EQ(f.labels().size(), answer == BurnAnswer::Burn ? 1u : 0u) << "once";
    }
}

TEST(MapFrame, Commands) {
    Fixture f;
    FrameInput in;
    in.command = "save-stamp";
    f.frame(in);
    EXPECT_EQ(f.v.output, (std::vector<std::string>{"Select cells first: M, L or W"}));
    EXPECT_FALSE(f.canvas.save_stamp_open);
    // The same FrameInput is reused, so each frame sends just the command set last.
    in.command = "select-all";
    f.frame(in);
    EXPECT_EQ(f.canvas.selection->count(), 2500u);
    in.command = "save-stamp";
    f.frame(in);
    EXPECT_TRUE(f.canvas.save_stamp_open);
    // The window's answer saves and closes it.
    f.canvas.stamp_name = "All";
    FrameInput answer;
    answer.stamp = ui::studio::stamp_form::Answer::Save;
    f.frame(answer);
    EXPECT_FALSE(f.canvas.save_stamp_open);
    EXPECT_TRUE(fs::exists(f.tmp / ".editor/stamps/All.toml"));
    in.command = "deselect";
    f.frame(in);
    EXPECT_FALSE(f.canvas.selection);
}

TEST(MapFrame, StagingWords) {
    struct Case {
        const char* word;
        std::uint32_t w, h;
        Tool tool;
        // 0 means that no count is checked: the lasso has its own checks and the unknown word
        // selects nothing.
        std::size_t cells;
        std::vector<std::string> messages;
    };
    // The staged rectangle is 19 × 13 cells around the map's middle, columns 16–34 and rows 19–31
    // on 50 × 50. On 10 × 8 it covers everything, so 80 cells remain. The wand's 39 × 50 is rows
    // 11–49, which shows that it matches the document's codes, since the compiled terrain has no
    // row 10 to stop it.
    const Case cases[] = {
        {"rect", 50, 50, Tool::Marquee, 19 * 13, {}},
        {"rect", 10, 8, Tool::Marquee, 10 * 8, {}},  // clipped to a small map
        {"wand", 50, 50, Tool::Wand, 39 * 50, {}},   // the code-6 cells below row 10
        {"paint", 50, 50, Tool::Terrain, 19 * 13, {}},
        {"float", 50, 50, Tool::Marquee, 19 * 13, {}},
        {"lasso", 50, 50, Tool::Lasso, 0, {}},
        {"blob\"",
         50,
         50,
         Tool::Select,
         0,
         {"no selection \"blob\\\"\": rect, lasso, wand, paint or float"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Fixture f(true, c.w, c.h);
        f.canvas.staged_selection = c.word;
        f.frame();
        EXPECT_FALSE(f.canvas.staged_selection) << "taken";
        EXPECT_EQ(f.canvas.tool, c.tool);
        EXPECT_EQ(f.v.output, c.messages);
        // The lasso's outline gives no round number, so the test takes a lower bound, one cell
        // inside and one below the shape.
        if (std::string(c.word) == "lasso") {
            ASSERT_TRUE(f.canvas.selection);
            EXPECT_GT(f.canvas.selection->count(), 300u);
            EXPECT_TRUE(f.canvas.selection->get(25, 25));
            EXPECT_FALSE(f.canvas.selection->get(25, 40));
        } else if (c.cells > 0) {
            ASSERT_TRUE(f.canvas.selection);
            EXPECT_EQ(f.canvas.selection->count(), c.cells);
        }
        if (std::string(c.word) == "paint") {
            EXPECT_EQ(f.labels().size(), 1u);
            // The paint must reach both copies of the terrain: the document, which is saved, and
            // the compiled scenario, which is drawn. Both are 50 wide here, so one index serves
            // both.
            const auto& codes = f.ws.terrain[*f.ws.open_terrain("a")].terrain.codes;
            const auto& shown = f.view.current()->compiled.scenario.terrain;
            std::size_t snowy = 0;
            for (std::size_t i = 0; i < codes.size(); ++i) {
                // The grid starts with codes 6 and 1 alone, so a 14 can only come from the staged
                // stroke.
                if (codes[i] != 14) continue;
                ++snowy;
                EXPECT_TRUE(f.canvas.selection->get(i % 50, i / 50)) << i;
                EXPECT_EQ(shown[i], 14) << "the view shows the paint";
            }
            EXPECT_EQ(snowy, 19u) << "the stroke across the 19 columns of the rectangle";
        }
        if (std::string(c.word) == "float") {
            EXPECT_TRUE(f.canvas.paste_armed && f.canvas.paste_once);
            EXPECT_EQ(f.canvas.staged_pointer, (std::optional<Cell32>{{39, 27}}));
            // The clip remembers the rectangle's top left corner, column 16 and row 19.
            EXPECT_EQ(f.canvas.clip_origin, (Cell64{16, 19}));
        }
    }
    // Nothing is staged before a compiled frame, and a stamp goes with it.
    Fixture late(false);
    late.canvas.staged_selection = "rect";
    late.canvas.staged_stamp = "Middle";
    late.frame();
    EXPECT_TRUE(late.canvas.staged_selection);
    Fixture f;
    f.canvas.staged_selection = "rect";
    f.canvas.staged_stamp = "Middle";
    // Both are staged for one frame: the selection has to be made before the stamp, which is saved
    // from it under the staged name.
    f.frame();
    EXPECT_FALSE(f.canvas.staged_stamp);
    EXPECT_TRUE(fs::exists(f.tmp / ".editor/stamps/Middle.toml"));
}

TEST(MapFrame, ASecondaryClickLeavesTheArmyToolAfterItsPlacement) {
    Fixture f;
    f.canvas.tool = Tool::Army;
    // The pointer can be turned into a cell only once a camera exists, so a plain frame runs
    // first.
    f.frame();  // the camera
    FrameInput in;
    in.in.hovered = true;
    in.in.pointer = gfx::Vec2{800, 550};
    in.in.secondary_click = true;
    f.frame(in);
    EXPECT_EQ(f.canvas.tool, Tool::Select);
    EXPECT_TRUE(f.labels().empty());
    // A refused act says so: an erase with the objects layer locked.
    f.canvas.tool = Tool::Hills;
    // With the Delete option the hills tool's click becomes an erase, which the locked objects
    // layer then refuses.
    f.canvas.delete_mode = true;
    f.canvas.layer_sets["a"].toggle_locked("objects");
    FrameInput click;
    click.in.hovered = click.in.clicked = true;
    click.in.pointer = click.in.press_origin = gfx::Vec2{800, 550};
    f.frame(click);
    EXPECT_EQ(f.v.output.back(), "The layer is hidden or locked: nothing is changed");
}

TEST(MapFrame, WholeFramesHeadless) {
    // A window only 120 high leaves too little room for the canvas, so the floor has to take
    // effect.
    gfx::gui::set_headless_size({400, 120});
    Fixture f;
    // The fixture lives across the three frames, so the values checked below are those the last
    // frame left behind.
    for (int i = 0; i < 3; ++i) {
        gfx::gui::begin_frame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 120));
        ImGui::Begin("##map-tab-test", nullptr, ImGuiWindowFlags_NoDecoration);
        map_tab(f.v);
        ImGui::End();
        gfx::gui::end_frame();
    }
    // ASSERT ends the test here when there is no rectangle; the next line dereferences it.
    ASSERT_TRUE(f.canvas.rect);
    EXPECT_GE(f.canvas.rect->h, 60.0f) << "squeezed, still 60 points";
    EXPECT_TRUE(f.canvas.cam);
    // The headless size outlives the test, so later tests in the process get 1280 × 800 again.
    gfx::gui::set_headless_size({1280, 800});
}

}  // namespace frame_test
}  // namespace
