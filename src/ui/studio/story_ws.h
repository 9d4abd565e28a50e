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
#include "studio/story_drafts.h"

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

}  // namespace ui::studio::story_ws
