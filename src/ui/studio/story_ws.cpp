#include "ui/studio/story_ws.h"

#include "runtime/search.h"

namespace ui::studio::story_ws {

bool trigger_shown(std::string_view query, std::string_view trigger_id) {
    return search::fold(trigger_id).find(search::fold(query)) != std::string::npos;
}

}  // namespace ui::studio::story_ws
