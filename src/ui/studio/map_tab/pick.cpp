/*
 * Answers a story form's waiting request with a place on the map. Each frame pick passes the
 * request to answer_pick, which asks picked whether the gesture yields a value and, if so, has
 * write_pick put it into the trigger's text through the workspace. An area drag spans frames, so
 * its start is kept in the canvas's pick_start between calls.
 */
#include "ui/studio/map_tab/pick.h"

#include <array>

#include "runtime/i18n.h"
#include "studio/story.h"
#include "studio/story_drafts.h"
#include "studio/workspace.h"

namespace ui::studio::map_tab {

namespace story = ::studio::story;
namespace toml = ::studio::toml;

std::optional<toml::Value> picked(bool area, std::optional<Cell64>& pick_start,
                                  const InputSnapshot& in, std::optional<Cell32> hover,
                                  std::optional<Cell32> press) {
    if (area) {
        if (in.drag_start) {
            // Cleared first, so a drag that begins off the map can't end with the start of an
            // earlier one.
            pick_start.reset();
            if (press) pick_start = Cell64{press->first, press->second};
        }
        if (in.drag_end) {
            // Copied and cleared before the test: a drag that ends off the map gives no value and
            // leaves no start behind, while the request goes on waiting.
            const std::optional<Cell64> start = pick_start;
            pick_start.reset();
            if (start && hover)
                return story::area_value(start->first, start->second, hover->first, hover->second);
            return std::nullopt;
        }
    }
    if (!in.plain_click() || !hover) return std::nullopt;
    if (area) return story::area_value(hover->first, hover->second, hover->first, hover->second);
    const std::array<std::int64_t, 2> cell{hover->first, hover->second};
    return story::cell_value(cell);
}

void write_pick(std::optional<story_ws::PendingPick>& pending, ::studio::Workspace& ws,
                const toml::Value& value, std::vector<std::string>& messages) {
    if (!pending) return;
    // A moved-from optional still holds a value, so the reset is what ends the request. It comes
    // before anything that can fail, so a bad trigger reports once instead of at every later
    // click.
    const story_ws::PendingPick request = std::move(*pending);
    pending.reset();
    const auto text = ws.text_of(request.file);
    if (!text) {
        messages.push_back(text.error());
        return;
    }
    auto draft = story::trigger_draft(*text, request.trigger);
    if (!draft) {
        messages.emplace_back(i18n::tr("The trigger's text is not readable."));
        return;
    }
    const story_forms::PickRequest& r = request.request;
    std::vector<::studio::doc::DocEdit> edits;
    if (r.section == story::Section::Event) {
        toml::Table* table = story::table_of(draft->when);
        if (!table) {
            messages.emplace_back(i18n::tr("The trigger's text is not readable."));
            return;
        }
        story::put_arg(*table, r.key, value);
        edits.push_back(story::set_when(request.trigger, draft->when));
    } else {
        const bool conditions = r.section == story::Section::Condition;
        std::vector<story::Row>& rows = conditions ? draft->if_rows : draft->then_rows;
        // The row is checked against the text as it is now, since the list may have become shorter
        // while the request waited.
        toml::Table* table =
            r.row && *r.row < rows.size() ? story::table_of(rows[*r.row]) : nullptr;
        if (!table) {
            messages.emplace_back(i18n::tr("The pick lost its row."));
            return;
        }
        // The table lies within rows, so this changes the list that is written back whole below.
        story::put_arg(*table, r.key, value);
        edits = story::set_trigger_list(request.trigger, conditions ? "if" : "then", rows, false);
    }
    if (auto done = ws.apply_doc(request.file, "map pick", edits); !done)
        messages.push_back(done.error());
}

void answer_pick(std::optional<story_ws::PendingPick>& pending, ::studio::Workspace& ws,
                 Canvas& canvas, const InputSnapshot& in, bool panned, std::optional<Cell32> hover,
                 std::optional<Cell32> press, std::vector<std::string>& messages) {
    if (!pending || panned) return;
    if (const auto value = picked(pending->request.area, canvas.pick_start, in, hover, press))
        write_pick(pending, ws, *value, messages);
}

void pick(Viewer& viewer, const InputSnapshot& in, std::optional<Cell32> hover,
          std::optional<Cell32> press) {
    if (!viewer.pick_request) return;
    // No result comes back from answer_pick, so a changed number of undo steps is the sign that
    // the write went through.
    const std::size_t steps = viewer.workspace.history.undo.size();
    answer_pick(*viewer.pick_request, viewer.workspace, viewer.canvas, in, false, hover, press,
                viewer.output);
    // The trigger file changed: the next build reads it.
    if (viewer.workspace.history.undo.size() != steps) viewer.changed = true;
}

}  // namespace ui::studio::map_tab
