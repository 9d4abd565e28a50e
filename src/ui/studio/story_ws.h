// The Story workspace's Triggers tab: the open map's triggers with a folded
// search, a new trigger or one made from a template (its steps applied in
// order, the new trigger selected), and the older game's raw events of the
// map, read only. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "studio/doc.h"
#include "studio/story_drafts.h"
#include "ui/studio/story_forms/rows.h"

namespace pack::load {
struct Package;
}
namespace studio {
class Workspace;
}

namespace ui::studio::story_ws {

// Whether the trigger id holds the folded query ("GUARD" finds
// guard_wakes); an empty query shows every trigger.
bool trigger_shown(std::string_view query, std::string_view trigger_id);

// A template's title translated; any other text as it is.
std::string template_title(std::string_view title);

// A trigger-making outcome: the new trigger's id and its steps, or why not.
using Made = base::Result<std::pair<std::string, std::vector<::studio::story::Step>>, std::string>;

// What the tab borrows for a frame.
struct Borrowed {
    ::studio::Workspace& ws;
    const pack::load::Package* package;
    const std::optional<std::string>& map;       // the open map
    std::optional<std::string>& chosen_trigger;  // a story graph node id
    std::vector<std::string>& output;
};

// Applies the steps in order under `label`; a failing step keeps the
// earlier ones and logs its message; on success the new trigger is chosen.
void create_trigger(const Borrowed& b, const std::string& label, const Made& made);

// Draws the Triggers tab.
void triggers_tab(const Borrowed& b);

// A map pick a trigger form row asked for, with the trigger it belongs to.
struct PendingPick {
    story_forms::PickRequest request;
    std::string file;
    std::string trigger;
    bool operator==(const PendingPick&) const = default;
};

// The frame's edits of one trigger from its three sections' answers, in
// section order: the event row's `when`, then the `if` and `then` lists
// (an emptied list takes its key out); messages go to `output`.
std::vector<::studio::doc::DocEdit> form_edits(std::string_view trigger,
                                               const story_forms::RowEdit& when,
                                               const story_forms::ListEdit& conditions,
                                               const story_forms::ListEdit& actions,
                                               std::vector<std::string>& output);

// Draws the Trigger tab for the chosen trigger; its frame's edits are one
// "trigger form" change of the trigger's file.
void trigger_tab(const Borrowed& b, std::optional<PendingPick>& pending_pick);

}  // namespace ui::studio::story_ws
