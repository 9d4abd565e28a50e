// The Story workspace's Triggers list: which triggers a search shows.
#pragma once

#include <string_view>

namespace ui::studio::story_ws {

// Whether the trigger id holds the folded query ("GUARD" finds
// guard_wakes); an empty query shows every trigger.
bool trigger_shown(std::string_view query, std::string_view trigger_id);

}  // namespace ui::studio::story_ws
