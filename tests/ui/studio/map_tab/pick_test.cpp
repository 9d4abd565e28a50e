// The story map pick over frames of canvas input on a temporary package
// through the real workspace: a click gives a cell, a drag an area whichever
// way it runs, written as one "map pick" step; a drag released off the map
// and a pan keep the request waiting; a lost row, an unreadable trigger and
// a missing file each give their message and take the request.
#include "ui/studio/map_tab/pick.h"

#include <gtest/gtest.h>

#include "../../../studio/story_pack.h"
#include "runtime/i18n.h"

namespace {
namespace studio_map_pick_test {

using namespace ui::studio;
using namespace ui::studio::map_tab;
namespace story = ::studio::story;

// Builds short lists of input frames and feeds them one at a time to answer_pick, together with a
// folder's workspace, a canvas and a message list. A success shows in three places: the pending
// request is emptied, the trigger file holds the new value and the undo history is one step
// longer. The second test gives requests that cannot be written, and calls write_pick directly to
// see the translated message. Each case opens its own folder, so an edit in one cannot reach the
// next.
const char* const TRIGGERS =
    "[[trigger]]\nid = \"gate\"\nwhen = { event = \"hero_enters\", at = [1, 1] }\n"
    "if = [{ hero_at = [0, 0] }]\n"
    "then = [{ give_gold = 5 }, { teleport_hero = [1, 1] }]  # the way in\n";

// One frame of input: the snapshot and the hovered (on the map) and
// pressed cells.
struct Frame {
    InputSnapshot in;
    // An empty hover means the pointer is off the map; press is the cell where a drag began and
    // stays empty for a plain click.
    std::optional<Cell32> hover, press;
    bool panned = false;
};

Frame hovering(Cell32 at) {
    Frame f;
    f.in.hovered = true;
    f.hover = at;
    return f;
}
Frame click(Cell32 at) {
    Frame f = hovering(at);
    f.in.clicked = true;
    return f;
}
// A primary drag from one cell to another: its start, a frame on the way
// and its release over `to` (none: off the map).
std::vector<Frame> drag(Cell32 from, std::optional<Cell32> to) {
    Frame start = hovering(from), on = hovering(from), end;
    // The press cell is repeated in all three frames and the hover leaves it only at the release,
    // so the area's corners are the press and the last hover.
    start.press = on.press = end.press = from;
    start.in.drag_start = start.in.dragged = on.in.dragged = true;
    end.in.drag_end = true;
    // Without a `to`, the release has neither the hovered flag nor a hover cell, yet still reports
    // the drag's end.
    end.in.hovered = to.has_value();
    end.hover = to;
    return {start, on, end};
}

story_ws::PendingPick request(story::Section section, std::optional<std::size_t> row,
                              std::string key, bool area) {
    return {{section, row, std::move(key), area}, "triggers/north.toml", "gate"};
}

TEST(StudioMapPick, GesturesAnswerTheWaitingRequest) {
    // Rows count from 0 within their list: action 0 is give_gold and action 1 is teleport_hero.
    const story_ws::PendingPick then_cell =
        request(story::Section::Action, 1, "teleport_hero", false);
    // The event is a single table and not a list, so its request has no row and the key alone
    // names the value.
    const story_ws::PendingPick when_area =
        request(story::Section::Event, std::nullopt, "at", true);
    const story_ws::PendingPick if_area = request(story::Section::Condition, 0, "hero_at", true);
    struct Case {
        const char* what;
        story_ws::PendingPick pick;
        std::vector<Frame> frames;
        const char* written;  // none: nothing written, the request waits
    };
    const auto join = [](std::vector<Frame> a, const std::vector<Frame>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The click flag stays set while both signs of being over the map are removed, so the missing
    // cell is what keeps the request waiting.
    Frame off_map = click({0, 0});
    off_map.in.hovered = false;
    off_map.hover.reset();
    Frame pan_click = click({4, 4});
    pan_click.panned = true;
    std::vector<Frame> pan_drag = drag({5, 7}, Cell32{2, 3});
    for (Frame& f : pan_drag) f.panned = true;
    // An area is written as its smallest x and y, then its width and height with both end cells
    // counted. A drag between (5, 7) and (2, 3) gives 2, 3, then 5 - 2 + 1 = 4 and 7 - 3 + 1 = 5,
    // the same in either direction. A click on an area request gives a 1 by 1 area, but a drag on
    // a cell request is not cut down to a cell.
    const std::vector<Case> cases{
        {"a click gives the cell",
         then_cell,
         {hovering({3, 3}), click({4, 6})},
         "{ teleport_hero = [4, 6] }"},
        {"a drag up and left", when_area, drag({5, 7}, Cell32{2, 3}), "at = [2, 3, 4, 5]"},
        {"a drag down and right", when_area, drag({2, 3}, Cell32{5, 7}), "at = [2, 3, 4, 5]"},
        {"a click on an area request", if_area, {click({6, 2})}, "{ hero_at = [6, 2, 1, 1] }"},
        {"a drag on a cell request picks nothing", then_cell, drag({5, 7}, Cell32{2, 3}), nullptr},
        {"a drag released off the map", when_area, drag({5, 7}, std::nullopt), nullptr},
        {"a click off the map", then_cell, {off_map}, nullptr},
        {"a panning click", then_cell, {pan_click}, nullptr},
        {"a panning drag", when_area, pan_drag, nullptr},
        {"the request outlives frames", when_area,
         join(join({hovering({1, 1}), hovering({2, 2})}, drag({5, 7}, std::nullopt)),
              drag({3, 3}, Cell32{4, 4})),
         "at = [3, 3, 2, 2]"},
    };
    for (const Case& c : cases) {
        story_test::Folder f(
            {{"maps/north/map.toml", story_test::map_text()}, {"triggers/north.toml", TRIGGERS}});
        std::optional<story_ws::PendingPick> pending = c.pick;
        Canvas canvas;
        std::vector<std::string> messages;
        // Taken before the frames because the check below is for one step more, not for a total.
        const std::size_t steps = f.ws.history.undo.size();
        // The same request, canvas and messages go through all the frames, since a drag begins in
        // one call and ends in a later one, with canvas.pick_start holding its start between them.
        for (const Frame& frame : c.frames)
            answer_pick(pending, f.ws, canvas, frame.in, frame.panned, frame.hover, frame.press,
                        messages);
        // The streamed front() is evaluated only when the check fails, which is when the list has
        // a message to show.
        EXPECT_TRUE(messages.empty()) << c.what << ": " << messages.front();
        EXPECT_FALSE(canvas.pick_start && c.frames.back().in.drag_end)
            << c.what << ": a drag's end clears its start";
        const std::string now = f.text("triggers/north.toml");
        if (!c.written) {
            EXPECT_EQ(pending, c.pick) << c.what << ": the request waits";
            EXPECT_EQ(now, TRIGGERS) << c.what;
            continue;
        }
        EXPECT_EQ(pending, std::nullopt) << c.what;
        EXPECT_NE(now.find(c.written), std::string::npos) << c.what << "\n" << now;
        // The TOML comment at the end of the `then` line must survive, which shows that the edit
        // replaces the value within the text and does not write the trigger out anew.
        EXPECT_NE(now.find("# the way in"), std::string::npos) << c.what << "\n" << now;
        // ASSERT leaves the test on a mismatch, so back() below is not reached on an empty
        // history.
        ASSERT_EQ(f.ws.history.undo.size(), steps + 1) << c.what;
        EXPECT_EQ(f.ws.history.undo.back().label, "map pick");
    }
}

TEST(StudioMapPick, AFailedWritingTakesTheRequestWithItsMessage) {
    struct Case {
        story_ws::PendingPick pick;
        const char* message;  // none: the workspace's own text
    };
    story_ws::PendingPick gone = request(story::Section::Event, std::nullopt, "at", false);
    gone.trigger = "gone";
    story_ws::PendingPick no_file = request(story::Section::Event, std::nullopt, "at", false);
    no_file.file = "triggers/none.toml";
    // The trigger has actions 0 and 1, so row 2 is one past the end; a condition sits in a list,
    // so a request without a row cannot name one. Both give the same message.
    for (const Case& c : {
             Case{request(story::Section::Action, 2, "teleport_hero", false),
                  "The pick lost its row."},
             Case{request(story::Section::Condition, std::nullopt, "hero_at", true),
                  "The pick lost its row."},
             Case{gone, "The trigger's text is not readable."},
             Case{no_file, nullptr},
         }) {
        story_test::Folder f(
            {{"maps/north/map.toml", story_test::map_text()}, {"triggers/north.toml", TRIGGERS}});
        std::optional<story_ws::PendingPick> pending = c.pick;
        Canvas canvas;
        std::vector<std::string> messages;
        // A complete click on a map cell, enough to answer a cell or an area request, so what
        // fails here is the writing and not the gesture.
        answer_pick(pending, f.ws, canvas, click({4, 6}).in, false, Cell32{4, 6}, std::nullopt,
                    messages);
        EXPECT_EQ(pending, std::nullopt) << c.pick.trigger;
        ASSERT_EQ(messages.size(), 1u) << c.pick.trigger;
        if (c.message) {
            EXPECT_EQ(messages.front(), c.message);
        }
        EXPECT_EQ(f.text("triggers/north.toml"), TRIGGERS);
    }
    // The messages are translated.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    story_test::Folder f(
        {{"maps/north/map.toml", story_test::map_text()}, {"triggers/north.toml", TRIGGERS}});
    std::optional<story_ws::PendingPick> pending =
        request(story::Section::Action, 5, "teleport_hero", false);
    std::vector<std::string> messages;
    // Row 5 does not exist, so the value passed does not matter; no gesture or canvas is needed to
    // reach the message.
    write_pick(pending, f.ws, story::area_value(1, 1, 1, 1), messages);
    // Reset before the ASSERT, which returns from the test on failure and would leave Russian set
    // for the tests that follow.
    i18n::OVERRIDE.slot() = std::nullopt;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages.front(), "The pick lost its row.");
}

}  // namespace studio_map_pick_test
}  // namespace
