// The Inspector tab: the map entry selected on the canvas as a header and
// one row per known key of its kind, searchable, each row's committed text,
// toggle or reset turned into one entry edit through the workspace after
// the rows are drawn. UI thread only, within the toolkit's frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/map.h"

namespace studio {
class Workspace;
}

namespace ui::studio::inspector {

namespace ask {
struct SetText {
    std::string text;
    bool operator==(const SetText&) const = default;
};
struct Reset {
    bool operator==(const Reset&) const = default;
};
}  // namespace ask
// What one field row asks for.
using Ask = std::variant<ask::SetText, ask::Reset>;

// The studio state the tab borrows for a frame.
struct Borrowed {
    ::studio::Workspace& ws;
    const std::optional<::studio::map::Selection>& selection;
    const std::optional<std::string>& map;  // the current map's id
    std::vector<std::string>& output;       // the message log
    bool& edited;                           // set when an edit was applied
    bool field_keys = false;                // the "File keys in labels" preference
};

// The header of an entry kind: its icon code point, English title and
// subtitle.
struct Header {
    char32_t icon = 0;
    std::string_view title;
    std::string subtitle;
};
Header header_of(const ::studio::map::Selection& pick);

// The English label of a field key; the key itself when it has none.
std::string_view label_of(std::string_view key);

// A row drawn: its key and the middle of its value widget, in screen points.
struct Shown {
    std::string_view key;
    float x = 0, y = 0;
};

// What a frame drew: the rows, and the middle of the search field; and the
// pick that names the entry after an applied change of its id.
struct Drawn {
    std::vector<Shown> rows;
    std::optional<Shown> search;
    std::optional<::studio::map::Selection> selection;
    bool refused = false;  // a row's typed text was refused
};

// Draws the tab for one frame and applies its asks.
Drawn show(const Borrowed& b);
// The row whose typed text was refused in this frame shows the value
// again.
void take_back_refused();
// Forgets what the tab keeps while the program runs (the search text, the
// rows' typed texts and their refusals), as at the program's start.
void forget();

}  // namespace ui::studio::inspector
