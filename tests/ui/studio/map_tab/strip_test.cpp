// The tool strip's buttons, the selection commands' enabling, the density
// rule, the selection size label, the Move option's click, and every tool's
// options row laid out headless.
#include "ui/studio/map_tab/strip.h"

#include <gtest/gtest.h>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "studio/select.h"
#include "ui/studio/commands.h"
#include "ui/studio/frames.h"
#include "ui/studio/icons.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace strip_test {

using namespace ui::studio::map_tab;

TEST(MapStrip, Buttons) {
    const auto entries = strip_entries();
    // Fatal, because entries[12] and entries[13] are indexed further down.
    ASSERT_EQ(entries.size(), 14u);
    std::vector<std::string_view> ids;
    for (const StripEntry& e : entries) ids.push_back(e.command);
    EXPECT_EQ(ids, (std::vector<std::string_view>{
                       "tool-select", "tool-brush", "tool-eraser", "tool-fill", "tool-eyedrop",
                       "tool-marquee", "tool-lasso", "tool-wand", "tool-stamp", "tool-army",
                       "tool-building", "tool-point", "tool-trigger", "tool-hand"}));
    EXPECT_EQ(entries[12].tool, std::nullopt) << "the trigger zone has no tool";
    EXPECT_EQ(entries[13].group, 6);
    EXPECT_EQ(entries[1].tool, Tool::Terrain);
}

TEST(MapStrip, SelectionCommandsAndLabels) {
    Canvas c;
    const struct {
        bool selection, clip;
        std::vector<bool> enabled;  // in the commands' order
    } cases[] = {
        {false, false, {true, false, true, false, false, false, false, false}},
        {false, true, {true, false, true, false, false, true, false, false}},
        {true, false, {true, true, true, true, true, false, true, true}},
    };
    // In the expected rows commands 0 and 2 are enabled each time, command 5 only with a clip, and
    // the other five only with a selection.
    for (const auto& k : cases) {
        // The same canvas serves each row, so both are emptied first; otherwise the second row's
        // clip would still be held in the third.
        c.selection.reset();
        c.clip.reset();
        if (k.selection) c.selection = studio::select::Mask::all(2, 3);
        // A default Clip is enough: what enables the command here is that a clip is held, not what
        // it holds.
        if (k.clip) c.clip = studio::region::Clip{};
        std::vector<bool> got;
        for (const std::string_view id : selection_commands())
            got.push_back(command_enabled(id, c));
        // Whole vectors are compared, so a command added, dropped or moved in selection_commands()
        // fails here until the rows are changed to match.
        EXPECT_EQ(got, k.enabled);
    }
    c.selection.reset();
    EXPECT_EQ(selection_size_label(c), "No selection");
    // The mask covers the full 2 by 3 grid, so the label counts 2 * 3 = 6 cells.
    c.selection = studio::select::Mask::all(2, 3);
    EXPECT_EQ(selection_size_label(c), "6 cells");
    // The bound is written by hand and covers the values 0 to 15; a Tool numbered 16 or higher
    // would need it raised.
    for (std::size_t t = 0; t < 16; ++t) {
        const Tool tool = static_cast<Tool>(t);
        EXPECT_EQ(shows_density(tool), tool == Tool::Hills || tool == Tool::Forest) << t;
    }
}

TEST(MapStrip, MoveDropsACarriedEntry) {
    Canvas c;
    // The carried army is put straight into the grab state, so no press or drag has to be played
    // first. Turning the mode on must let go of it; the second toggle only turns the mode off.
    c.grab.state = Grab::Holding{studio::map::Army{"a"}, {1, 1}, {2, 2}, {0, 0}};
    toggle_move(c);
    EXPECT_TRUE(c.move_mode);
    EXPECT_TRUE(c.grab.none());
    toggle_move(c);
    EXPECT_FALSE(c.move_mode);
}

TEST(MapStrip, EveryToolsRowAndTheStripHeadless) {
    testing_support::ViewerState state;
    // A reference into the state behind the viewer, so a tool set here is the one options_row(v)
    // lays out.
    Canvas& canvas = state.canvas;
    ui::studio::Viewer v = state.viewer();
    for (std::size_t t = 0; t < 16; ++t) {
        canvas.tool = static_cast<Tool>(t);
        // Begin and End, and the two frame calls, must stay paired for each tool. The checks
        // between them are EXPECTs because an ASSERT would return with the window and the frame
        // still open.
        gfx::gui::begin_frame();
        ImGui::Begin("##strip-test");
        EXPECT_FALSE(options_row(v));
        EXPECT_FALSE(tool_strip(canvas.tool, [](std::string_view id) { return std::string(id); }));
        ImGui::End();
        gfx::gui::end_frame();
        EXPECT_FALSE(canvas.burn_open) << "nothing until it is clicked";
        // The canvas is kept over all the passes, so a row that changed the brush size merely by
        // being drawn would be caught here.
        EXPECT_EQ(canvas.brush_size, 1u);
    }
}

// The strip at full height, hover texts from the command table.
class MapStripFrames : public studio_frames::Frames {
  protected:
    MapStripFrames() { size = {240, 640}; }
    // ImGui shows only what stands before "##" but makes the item's id from the whole string, so
    // this has to match the label the strip gives its button.
    static std::string label(const StripEntry& e) {
        return ui::studio::icons::text(e.glyph) + "##" + std::string(e.command);
    }
    std::optional<std::string> requested;
    Tool current = Tool::Select;
    std::function<void()> body = [this] {
        auto clicked = tool_strip(
            current, [](std::string_view id) { return ui::studio::commands::tip_of(id, {}); });
        // The body runs once per frame and a click is reported in just one of them, so an empty
        // result must not wipe out a command already caught.
        if (clicked) requested = clicked;
    };
};

TEST_F(MapStripFrames, AClickRequestsTheToolsCommandExceptTheTriggerZones) {
    for (const StripEntry& e : strip_entries()) {
        SCOPED_TRACE(e.command);
        // Without this the trigger zone, which expects no request, would see the command of the
        // button clicked before it.
        requested.reset();
        ASSERT_TRUE(click_item(label(e), body));
        EXPECT_EQ(requested, e.tool ? std::optional<std::string>(e.command) : std::nullopt);
    }
}

TEST_F(MapStripFrames, HoverTextsNameTheBindingAndTheNote) {
    struct Case {
        std::string_view command;
        std::string text;
    };
    for (const Case& c :
         {Case{"tool-select", "Select and move · V"}, Case{"tool-hand", "Hand · H"},
          Case{"tool-trigger", "Trigger zone · R\nnot in the package format yet"}}) {
        SCOPED_TRACE(c.command);
        // The two iterators come from separate calls, which works only because strip_entries()
        // hands out the same lasting storage each time.
        const auto entry =
            std::find_if(strip_entries().begin(), strip_entries().end(),
                         [&](const StripEntry& e) { return e.command == c.command; });
        const auto at = find(label(*entry), body);
        ASSERT_TRUE(at);
        const auto hover = [&](gfx::Input& in) { in.mouse = *at; };
        // One frame with the mouse resting on the button goes before the one whose texts are read,
        // so the hover is already established there.
        frame(body, hover);
        const std::string shown = texts(body, hover);
        // Only the end is compared, as the strip's own texts come before the hover text.
        EXPECT_TRUE(shown.ends_with(c.text)) << shown;
    }
}

}  // namespace strip_test
}  // namespace
