// Text fields and the editing keys shared by every line the player types
// into: one-line and multi-line fields, the popup list's filter and the
// number field. A focused field owns the keyboard through FOCUS and edits
// its caller's text in place. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/kit/text_edit.h"

namespace ui::widgets {

// The rules of one editing call: which typed or pasted characters are
// accepted, the most characters the text may hold, line breaks allowed.
struct EditRules {
    bool (*accept)(char32_t) = nullptr;
    std::size_t max_chars = 0;
    bool multi_line = false;
};

inline constexpr std::size_t FIELD_MAX_CHARS = 2000;
inline constexpr std::size_t FILTER_MAX_CHARS = 40;
inline constexpr std::size_t NUMBER_MAX_CHARS = 7;

EditRules text_field_rules(bool multi_line);
EditRules filter_rules();
EditRules number_rules(bool negatives);

// The look of a one-line field.
struct LineStyle {
    gfx::Color colour;
    float size = 17.0f;
    bool centred = false;
    bool shadowed = false;
};

// The field whose text is being selected by dragging the pointer.
inline constinit local::Local<std::optional<std::uint64_t>> DRAG{
    [] { return std::optional<std::uint64_t>{}; }};

struct EditAnswer {
    bool changed = false;  // the text differs from what it was on entry
    bool enter = false;    // Return or keypad Enter was pressed
};

// Applies this frame's editing keys, clipboard keys and typed characters.
EditAnswer edit_keys(std::string& text, text_edit::TextEdit& edit, std::u32string_view typed,
                     const EditRules& rules);

// A text that changed under the field from `was` to `now` (an undo, a
// redo): the caret, with no selection, at the end of what changed; left as
// it was when nothing did.
void follow_change(std::string_view was, std::string_view now, text_edit::TextEdit& edit);

// A one-line or multi-line field; true when the text changed this frame.
bool text_field_sized(std::string_view label, float x, float y, float w, float h, std::string& text,
                      bool multi_line, float size);

// Draws and drives a one-line field inside `box`.
void edit_line_kb(std::uint64_t id, std::string_view text, text_edit::TextEdit& edit, bool focused,
                  bool selectable, gfx::Rect box, float baseline, const LineStyle& style,
                  bool keyboard);

// At the end of a frame: a press that nothing claimed drops the focus.
void fields_end_frame();

// --- layout, apart from input and drawing -------------------------------

// A character range [start, end) of a text.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

// The positions of a one-line text shown in `width`, from its caret stops
// `xs`, keeping `caret` at or left of the right edge.
Span visible_span(const std::vector<float>& xs, std::size_t caret, float width);
// The stop of xs[from..to] whose x (origin + xs[i] - xs[from]) is nearest
// to px, the first of equals.
std::size_t nearest_stop(const std::vector<float>& xs, std::size_t from, std::size_t to,
                         float origin, float px);

// The rows of a multi-line text wrapped into `width`, from its caret stops;
// a row's end leaves out the line feed that closes its paragraph.
std::vector<Span> wrap_rows(std::string_view text, const std::vector<float>& xs, float width);
// The last row starting at or before `caret`.
std::size_t caret_row(const std::vector<Span>& rows, std::size_t caret);
// The first row shown of `visible`, keeping the caret's row in view while
// focused.
std::size_t first_row(const std::vector<Span>& rows, std::size_t caret, std::size_t visible,
                      bool focused);
// The character under a pointer at (dx, dy) from the inner box's corner.
std::size_t edit_rows(const std::vector<Span>& rows, const std::vector<float>& xs,
                      std::size_t first, float dx, float dy);

inline constexpr float ROW_HEIGHT = 19.0f;

}  // namespace ui::widgets
