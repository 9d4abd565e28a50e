// The editor screen headless with scripted input: the start state and
// title, the input gate and its shortcuts, the pointer on the canvas and
// over the record panel, the toolbar's rows and title, the record panel's
// close button and the point panel on a real document.
#include "ui/editor/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "screen_fixture.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/input.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/map/view/tile_probe.h"

namespace {

namespace c = editor::command;
namespace ed = ui::editor;
namespace placed = editor::doc::placed;
namespace tool = editor::tools::tool;

// Plays scripted pointer, key and wheel input through whole frames of the screen and checks the
// tools, selection, camera, undo list, modal and drawn texts that result. Tests set up state
// directly on the screen's fields, queue keys or wheel notches, then call `run` for one frame; a
// click takes two, the press and the release. Selections number records from 1, while the
// scenario's lists count from 0. The point panel tests build on the same fixture, with three
// points placed and the last one selected.
class Screen : public editor_test::ScreenTest {
  protected:
    // One frame of the screen; its action kept.
    void run(gfx::Vec2 at = {-100, -100}, std::optional<bool> down = {}) {
        // The default position is outside the window, so the pointer hovers over nothing. An empty
        // `down` leaves the button as it was, which is how a drag goes on over several calls.
        frame([&] { last = screen->frame(nullptr); }, at, down);
    }
    void key(char ch) { keys.push_back(gfx::char_key(ch)); }
    void with_ctrl(char ch) {
        // Sets the whole key list, dropping keys queued before, and runs the frame itself, unlike
        // `key`.
        keys = {gfx::Key::LeftControl, gfx::char_key(ch)};
        run();
    }
    // On open canvas, clear of the record panel on the left and the palette column on the right.
    static constexpr gfx::Vec2 MIDDLE{490, 400};

    ed::EditorAction last = ed::action::Stay{};
};

TEST_F(Screen, StartsOnANewMapWithItsStatusAndTitle) {
    run();
    EXPECT_EQ(screen->doc.scenario.header.width, 50u);
    EXPECT_EQ(screen->doc.scenario.header.height, 50u);
    EXPECT_EQ(screen->doc.scenario.terrain.front(), 6);
    EXPECT_TRUE(std::holds_alternative<tool::Pick>(screen->tools.tool));
    EXPECT_EQ(screen->status, "New 50 x 50 map. Maps are saved to your own folder; see Save as.");
    // The star marks unsaved changes; a new map has it from the start.
    EXPECT_EQ(ed::window_title(screen->doc), "* New scenario  (50 x 50)");
    EXPECT_TRUE(drew("* New scenario  (50 x 50)"));
    // The camera is empty until the first frame makes it.
    ASSERT_TRUE(screen->cam);
    EXPECT_FLOAT_EQ(screen->cam->zoom, 0.75f);
    // One row of 28 plus 16 makes 44. Other tests rely on this height in their click positions.
    EXPECT_FLOAT_EQ(ed::top(), 44.0f);
}

TEST_F(Screen, PlainKeysSwitchToolsAndOverlays) {
    // The numbers are positions in the tool variant, so reordering its alternatives breaks this
    // table.
    const struct {
        char key;
        std::size_t tool;
    } cases[] = {{'T', 0}, {'O', 2}, {'E', 3}, {'B', 4}, {'A', 5}, {'P', 6}, {'V', 1}};
    for (const auto& k : cases) {
        key(k.key);
        run();
        EXPECT_EQ(screen->tools.tool.index(), k.tool) << k.key;
    }
    // Plain keys of one frame all act, whereas of several Ctrl shortcuts just one does.
    key('G');
    key('H');
    key('R');
    run();
    EXPECT_TRUE(screen->switches.grid && screen->switches.hills && screen->switches.routes);
}

TEST_F(Screen, CtrlKeysActAloneAndTheFirstWins) {
    // Ctrl with O, N and T: O comes first, and no tool changes.
    keys = {gfx::Key::LeftControl, gfx::char_key('N'), gfx::char_key('T'), gfx::char_key('O')};
    // N stands before O in the list, so it is the screen's own order that decides, not the order
    // of the keys.
    run();
    ASSERT_TRUE(screen->modal);
    EXPECT_TRUE(std::holds_alternative<ed::modal::Open>(*screen->modal));
    EXPECT_TRUE(std::holds_alternative<tool::Pick>(screen->tools.tool));
    // An open modal would stop the next shortcut.
    screen->modal.reset();
    // Ctrl+F opens the find bar with focus; letters then type and switch nothing.
    with_ctrl('F');
    EXPECT_EQ(screen->find_bar, std::optional<std::size_t>(0));
    // Without focus the 0 makes the comparison fail instead of reading an empty slot.
    EXPECT_EQ(ui::widgets::FOCUS.slot() ? ui::widgets::FOCUS.slot()->id : 0,
              ui::widgets::field_id("find:query"));
    key('T');
    run();
    EXPECT_TRUE(std::holds_alternative<tool::Pick>(screen->tools.tool));
}

TEST_F(Screen, EscapeClosesTheFindBarThenUnselectsThenPicks) {
    // The selection below needs a real army, because one that points at a missing record is
    // dropped.
    ASSERT_TRUE(screen->doc.apply_merging(c::PlaceArmy{10, 10}, std::nullopt));
    screen->tools.tool = tool::Terrain{};
    screen->tools.selection = placed::Army{1};
    screen->find_bar = 0;
    keys = {gfx::Key::Escape};
    // Each Escape undoes one layer only: first the find bar, then the selection, then the tool.
    run();
    EXPECT_FALSE(screen->find_bar);
    EXPECT_TRUE(screen->tools.selection);
    keys = {gfx::Key::Escape};
    run();
    EXPECT_FALSE(screen->tools.selection);
    EXPECT_TRUE(std::holds_alternative<tool::Terrain>(screen->tools.tool));
    keys = {gfx::Key::Escape};
    run();
    EXPECT_TRUE(std::holds_alternative<tool::Pick>(screen->tools.tool));
}

TEST_F(Screen, AStrokeIsOneStepAndLeavesTheCanvas) {
    // The new map is filled with 6, so painting 2 really changes cells and leaves a step to count.
    screen->palette_state.surface = 2;
    key('T');
    run();
    // Counted after the tool switch and before the press, so that the difference is the stroke
    // alone.
    const std::size_t steps = screen->doc.undo_list.size();
    run(MIDDLE, true);
    EXPECT_TRUE(screen->pressing);
    run({700, 400});
    run({1200, 400});  // off the canvas, over the palette column
    EXPECT_TRUE(screen->pressing) << "the drag goes on off the canvas";
    // The release comes over the palette, yet it must still end the stroke begun on the canvas.
    run({1200, 400}, false);
    EXPECT_FALSE(screen->pressing);
    EXPECT_EQ(screen->doc.undo_list.size(), steps + 1);
    EXPECT_EQ(screen->doc.undo_list.back().label, "Paint terrain");
    // Ctrl+Z undoes the whole stroke.
    with_ctrl('Z');
    EXPECT_EQ(screen->doc.undo_list.size(), steps);
}

TEST_F(Screen, AModalStopsPressesKeysAndTheWheelButNotARunningViewDrag) {
    run(MIDDLE);
    frame(
        [&] {
            // `run` drives only the main button, so the right one is pressed inside the frame,
            // just before the screen reads it.
            button(gfx::MouseButton::Right, true);
            last = screen->frame(nullptr);
        },
        MIDDLE);
    ASSERT_TRUE(screen->pan_from);
    screen->modal = ed::modal::Check{};
    const gfx::Vec2 before = screen->cam->pan;
    run({MIDDLE.x - 64, MIDDLE.y});
    // The map follows the pointer: moving it 64 to the left shows more of the right side, so the
    // pan grows.
    EXPECT_GT(screen->cam->pan.x, before.x) << "the view drag goes on";
    // Ends the drag before the zoom is noted, so that the input below meets the modal with no drag
    // running.
    button(gfx::MouseButton::Right, false);
    run(MIDDLE);
    const float zoom = screen->cam->zoom;
    wheel_notches = 1;
    key('T');
    run(MIDDLE, true);
    run(MIDDLE, false);
    EXPECT_FLOAT_EQ(screen->cam->zoom, zoom);
    EXPECT_FALSE(screen->pressing);
    EXPECT_TRUE(std::holds_alternative<tool::Pick>(screen->tools.tool));
}

TEST_F(Screen, NothingReactsWhileTheAppHoldsTheInput) {
    ui::input::HELD.slot() = true;
    key('T');
    wheel_notches = 1;
    run(MIDDLE, true);
    run(MIDDLE, false);
    // Let go before the checks; the flag is global, and the fixture's teardown clears it too.
    ui::input::HELD.slot() = false;
    EXPECT_TRUE(std::holds_alternative<tool::Pick>(screen->tools.tool));
    EXPECT_FLOAT_EQ(screen->cam->zoom, 0.75f);
    EXPECT_FALSE(screen->pressing);
}

TEST_F(Screen, APressOverTheRecordPanelLeavesTheMap) {
    ASSERT_TRUE(screen->doc.apply_merging(c::PlaceArmy{25, 25}, std::nullopt));
    screen->tools.selection = placed::Army{1};
    key('T');
    run();
    // Selected again after the frame with T, so that the panel is open for the press whatever the
    // tool switch did to the selection.
    screen->tools.selection = placed::Army{1};
    // A copy, to compare every cell with after the click.
    const auto terrain = screen->doc.scenario.terrain;
    run({200, 400}, true);
    run({200, 400}, false);
    EXPECT_EQ(screen->doc.scenario.terrain, terrain);
    wheel_notches = 1;
    run({200, 400});
    EXPECT_FLOAT_EQ(screen->cam->zoom, 0.75f);
}

TEST_F(Screen, UndoOfThePlacementUnselectsTheArmy) {
    screen->tools.tool = tool::Army{};
    run(MIDDLE, true);
    run(MIDDLE, false);
    ASSERT_EQ(screen->doc.scenario.armies.size(), 1u);
    screen->tools.selection = placed::Army{1};
    with_ctrl('Z');
    EXPECT_TRUE(screen->doc.scenario.armies.empty());
    // The army it named is gone, so the selection must not outlive it.
    EXPECT_FALSE(screen->tools.selection);
    // Ctrl+Shift+Z and Ctrl+Y both redo; each is tried after an undo of its own.
    keys = {gfx::Key::LeftControl, gfx::Key::LeftShift, gfx::char_key('Z')};
    run();
    EXPECT_EQ(screen->doc.scenario.armies.size(), 1u);
    with_ctrl('Z');
    with_ctrl('Y');
    EXPECT_EQ(screen->doc.scenario.armies.size(), 1u);
}

TEST_F(Screen, ExitAsksOnAChangedMapAndLeavesASavedOne) {
    // False means that the action must wait for an answer; true, below, that it may go ahead at
    // once.
    EXPECT_FALSE(screen->guarded(ed::then::Exit{}));
    ASSERT_TRUE(screen->modal);
    // A reference into the modal, valid only until the reset below.
    const auto& q = std::get<ed::modal::Confirm>(*screen->modal);
    EXPECT_EQ(q.question, "The map has unsaved changes. Discard them?");
    EXPECT_TRUE(std::holds_alternative<ed::then::Exit>(q.then));
    screen->modal.reset();
    // Makes the map count as saved without writing a file: the saved stamp has to equal that of
    // the last undo step, or 0 when there is none.
    screen->doc.saved_stamp =
        screen->doc.undo_list.empty() ? 0 : screen->doc.undo_list.back().stamp;
    ASSERT_FALSE(screen->doc.dirty());
    EXPECT_TRUE(screen->guarded(ed::then::Exit{}));
    EXPECT_FALSE(screen->modal);
}

TEST_F(Screen, HomeOnAOneCellMapZoomsToTheLimit) {
    screen->set_doc(editor::doc::EditorDoc::new_map({1, 1, 6}));
    run();
    keys = {gfx::Key::Home};
    run();
    // Fitting a single cell to the canvas would take a larger zoom, so the upper limit decides.
    EXPECT_FLOAT_EQ(screen->cam->zoom, 2.5f);
}

TEST_F(Screen, TheCloseButtonDropsTheChangeOfItsFrame) {
    ASSERT_TRUE(screen->doc.apply_merging(c::PlaceArmy{25, 25}, std::nullopt));
    screen->tools.selection = placed::Army{1};
    // Lets the panel appear before the click aimed at its button.
    run();
    const std::size_t steps = screen->doc.undo_list.size();
    // The close button at (390 - 26, 44 + 14): a press there and the release.
    run({377, 64}, true);
    // With the button's corner at (364, 58), the click lands 13 across and 6 down, inside it.
    run({377, 64}, false);
    EXPECT_FALSE(screen->tools.selection);
    EXPECT_EQ(screen->doc.undo_list.size(), steps);
}

TEST_F(Screen, ToolbarRows) {
    const std::vector<std::string_view> labels = {
        "New",  "Open",     "Save",   "Save as", "Save to game folder", "Undo",
        "Redo", "Settings", "Events", "Check",   "Test play",           "Exit"};
    // At k = 1 a narrow window shrinks one row.
    const ed::ToolbarLayout narrow = ed::toolbar_layout(labels, 600, 1);
    EXPECT_EQ(narrow.rows, 1u);
    // The last slot keeps 6 pixels free at the right edge; 0.01 allows for float rounding.
    EXPECT_LE(narrow.slots.back().x + narrow.slots.back().width, 600 - 6 + 0.01f);
    // At k = 2 it wraps, unscaled, and the toolbar grows a row at a time.
    const ed::ToolbarLayout wrapped = ed::toolbar_layout(labels, 800, 2);
    EXPECT_GT(wrapped.rows, 1u);
    for (const auto& s : wrapped.slots) EXPECT_LE(s.x + s.width, 800 - 6 + 0.01f);
    ui::frame_state::SCREEN.slot() = {800, 600, 1};
    // The text size is the k of the layout above, so the screen wraps its toolbar into as many
    // rows. Teardown sets it back to 1.
    ui::display::TEXT_SIZE.store(2.0f);
    const float r = static_cast<float>(wrapped.rows);
    // With two rows this is 112 + 16 + 4 = 132: one gap of 4 for each row after the first.
    EXPECT_FLOAT_EQ(ed::top(), 56.0f * r + 16.0f + 4.0f * (r - 1.0f));
    EXPECT_FLOAT_EQ(screen->canvas_rect().y, ed::top());
    // The title moves up a row, and with no row to hold it whole it is cut
    // on the last, its mark kept.
    run();
    EXPECT_TRUE(drew("* New scenario  (50 x 50)"));
    ui::frame_state::SCREEN.slot() = {300, 600, 1};
    ui::display::TEXT_SIZE.store(1.0f);
    run();
    EXPECT_FALSE(drew("* New scenario  (50 x 50)"));
    // Found by its mark, since the cut may fall anywhere after it.
    const std::string cut = texts_starting("* ");
    EXPECT_TRUE(cut.ends_with("\u2026")) << cut;
}

TEST_F(Screen, UndoHoveredShowsTheStepItWouldUndo) {
    screen->palette_state.surface = 2;
    key('T');
    run();
    run(MIDDLE, true);
    run(MIDDLE, false);
    // "Undo" is the sixth slot of the row.
    const std::vector<std::string_view> labels = {
        "New",  "Open",     "Save",   "Save as", "Save to game folder", "Undo",
        "Redo", "Settings", "Events", "Check",   "Test play",           "Exit"};
    // Index 5 is the sixth slot. The labels, width and text size must match those of the screen,
    // or the pointer would rest beside the button.
    const ed::Slot undo = ed::toolbar_layout(labels, 1280, 1).slots[5];
    const gfx::Vec2 on{undo.x + 5, 20};
    // The pointer rests on the button for 40 frames to give the tooltip time to appear.
    for (int i = 0; i < 40; ++i) run(on);
    // The tooltip is put off until after the frame, so its text reaches the drawn list only
    // through this call.
    ui::widgets::draw_later();
    bool shown = false;
    for (const auto& d : seam_.drawn) shown = shown || d.text == "Paint terrain";
    EXPECT_TRUE(shown);
}

TEST_F(Screen, ARefusedToolShowsInTheStatus) {
    // A full army list refuses the next army.
    for (std::size_t i = 0; i < editor::doc::MAX_ARMIES; ++i)
        ASSERT_TRUE(
            screen->doc.apply_merging(c::PlaceArmy{std::uint16_t(i % 50), 1}, std::nullopt));
    // The armies above stand in row 1 with x = i % 50, so number 50 starts again at column 0 and
    // none is off the map.
    screen->tools.tool = tool::Army{};
    run(MIDDLE, true);
    run(MIDDLE, false);
    ASSERT_TRUE(screen->status);
    EXPECT_TRUE(screen->status->starts_with("Refused: ")) << *screen->status;
    EXPECT_TRUE(screen->status->ends_with(".")) << *screen->status;
}

// --- The point panel ---------------------------------------------------------

class PointPanel : public Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(screen->doc.apply_merging(c::PlacePoint{std::uint16_t(5 + i), 5, true},
                                                  std::nullopt));
        // The third point, which `point` returns as index 2. The frame after it opens its panel,
        // ready for a click.
        screen->tools.selection = placed::Point{3};
        run();
    }
    // Looked up anew at each call, since adding, deleting or undoing may move the list's storage.
    ka::kam::Point& point() { return screen->doc.scenario.points[2]; }
};

TEST_F(PointPanel, AModelOtherThanEightOrNineIsStoredAsNineInOneStep) {
    // Set without a command, so the step counted below can come only from the panel's own frame.
    point().kind = 7;
    const std::size_t steps = screen->doc.undo_list.size();
    run();
    EXPECT_EQ(point().kind, 9);
    EXPECT_EQ(screen->doc.undo_list.size(), steps + 1);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, std::optional<std::string>("edit"));
    EXPECT_TRUE(drew("Event point #3"));
}

TEST_F(PointPanel, TheLanternBoxAndTitle) {
    EXPECT_TRUE(drew("Lantern #3"));
    // The box is the first row of the band: y = 44 + 8 + 10 + 24 + 4 + 2.
    run({30, 100}, true);
    // The sum above gives 92 for the top of the row, so a click at y = 100 is 8 pixels into it.
    run({30, 100}, false);
    EXPECT_EQ(point().kind, 9);
    // One more frame, so that the title is drawn from the kind just stored.
    run();
    EXPECT_TRUE(drew("Event point #3"));
    // The key names the point and the field, unlike the plain "edit" of the panel's own
    // correction.
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, std::optional<std::string>("p3:lantern"));
}

TEST_F(PointPanel, SevenEventsShowAndAddingIsRefused) {
    // Eight events exist, so the pick of 8 below names a real one and is not refused for being
    // unknown.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(screen->doc.push_event(ka::kam::Event{}));
    point().events = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0};
    point().event_count = 7;
    run();
    // A copy, not the reference `point` returns, which would always equal itself.
    const ka::kam::Point before = point();
    pick("p3:eventsadd", 8);
    run();
    run();
    EXPECT_EQ(point(), before) << "only the first five slots take new entries";
}

TEST_F(PointPanel, DeletePointDropsTheSelection) {
    const float k = 1;
    // The panel's band runs from 52 to 766. Less 10 of padding and a button 30 high its top is
    // 726, and 5 more puts the click at 731.
    const float y = 44 + 8 + (800 - 44 - 26 - 16) - 10 - 30 * k + 5;
    run({30, y}, true);
    run({30, y}, false);
    EXPECT_EQ(screen->doc.scenario.points.size(), 2u);
    EXPECT_FALSE(screen->tools.selection);
}

}  // namespace

// The tile probe's record names the cells a click reaches: none under the
// record panel or while a window is open.
TEST_F(Screen, TheTileRecordLeavesOutCoveredCells) {
    namespace probe = ui::world_view::tile_probe;
    // The switch and its record are global, so the test turns one off and empties the other at its
    // end.
    probe::ON.slot() = true;
    const auto under_panel = [&] {
        // Asked at each call, so the panel's current place is used.
        const gfx::Rect r = screen->panel_rect();
        for (const probe::Seen& s : probe::LOG.slot())
            if (s.at.x >= r.x && s.at.x < r.x + r.w && s.at.y >= r.y && s.at.y < r.y + r.h)
                return true;
        return false;
    };
    run();
    ASSERT_FALSE(probe::LOG.slot().empty());
    EXPECT_TRUE(under_panel()) << "with nothing selected the panel's place is open canvas";
    screen->apply(c::PlaceArmy{30, 30}, std::nullopt);
    screen->tools.selection = placed::Army{1};
    run();
    run();
    // Checked first, because an empty record would pass the next check without proving anything.
    ASSERT_FALSE(probe::LOG.slot().empty());
    EXPECT_FALSE(under_panel());
    screen->modal = ed::modal::Check{};
    run();
    // A modal covers the whole canvas, so no cell can be reached.
    EXPECT_TRUE(probe::LOG.slot().empty());
    probe::ON.slot() = false;
    probe::LOG.slot().clear();
}
