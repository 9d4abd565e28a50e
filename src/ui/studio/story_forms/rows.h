// The row editor and the row list editor: a row's answer from its kind
// pick, its grid's change and message and the button clicked; a list's
// answer from its rows' answers and the add button; the binding of a
// pending map pick to the row that armed it; and the drawn editors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/story.h"
#include "ui/studio/story_forms/values.h"

namespace ui::studio::story_forms {

namespace row_edit {
struct Unchanged {};
struct Changed {
    story::Row row;
};
struct Remove {};
struct Up {};
struct Down {};
struct Message {
    std::string text;
};
}  // namespace row_edit
using RowEdit = std::variant<row_edit::Unchanged, row_edit::Changed, row_edit::Remove, row_edit::Up,
                             row_edit::Down, row_edit::Message>;

namespace list_edit {
struct Unchanged {};
struct Rows {
    std::vector<story::Row> rows;
};
struct Message {
    std::string text;
};
}  // namespace list_edit
using ListEdit = std::variant<list_edit::Unchanged, list_edit::Rows, list_edit::Message>;

// A header button of a row editor.
enum class RowButton : std::uint8_t { None, Up, Down, Remove };

// What one row editor's frame gave: the kind picked in its chooser, the
// grid's edited copy when it changed the row, the grid's last message, and
// the button clicked.
struct RowInput {
    std::optional<std::string> picked_kind;
    std::optional<story::Row> grid_row;
    std::optional<std::string> grid_message;
    RowButton button = RowButton::None;
};

// "message (hint)", or the message alone without a hint.
std::string problem_text(const pack::triggers::Problem& problem);

// The row editor's answer: a message wins over every button, a button over
// a change; a changed row keeps its garrison form and must pass the check.
RowEdit row_outcome(story::Section section, const story::Row& row, const RowInput& input,
                    const story::Options& options);

// The list's rows with its rows' answers applied in order and a row added
// when `add` is set; the whole list is checked before it is handed back.
ListEdit list_outcome(story::Section section, const std::vector<story::Row>& rows,
                      const std::vector<RowEdit>& answers, bool add, const story::Options& options);

// Binds a pick armed in the list's row `index` (a request of the list's
// section without a row yet) to that row.
void bind_pick(std::optional<PickRequest>& slot, story::Section section, std::size_t index);

// Drawn in the current toolkit window, once per frame.

// The kind chooser's width in points; a row's frame has this inner margin.
inline constexpr float KIND_WIDTH = 240.0f;
inline constexpr float FRAME_MARGIN = 6.0f;

// One row: its kind chooser, Up and Down when movable, Remove when
// removable, and its argument grid; the answer of `row_outcome`.
RowEdit row_editor(std::string_view row_id, story::Section section, const story::Row& row,
                   const FormContext& context, bool movable, bool removable);
// A list of rows, each framed, and the add button; the answer of
// `list_outcome`. A pick armed in a row is bound to it.
ListEdit list_editor(std::string_view list_id, story::Section section,
                     const std::vector<story::Row>& rows, const FormContext& context);

// The id of row `index` of a list, and of a row's kind chooser.
std::string row_id(std::string_view list_id, std::size_t index);
std::string kind_id(std::string_view row_id);

}  // namespace ui::studio::story_forms
