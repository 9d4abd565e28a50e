// A multi-line text field whose lines wrap at its width. The toolkit's field
// breaks lines only at line feeds, so the field is given the text with each
// space where a line wraps shown as a line feed (the same length, so every
// place in it is the same place in the text); an edit of what is shown is
// carried back into the text, where a shown break stays a space and what
// was typed or pasted is kept as typed. A copy or cut across a shown break
// leaves the text's space on the clipboard. The field's own undo is off:
// undo is the workspace's. UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ui::studio::wrapped_field {

// The text as shown in lines `width` wide: the last space before each word
// that would pass the width becomes a line feed. A word wider than the
// width stays whole on its line. `measure` gives the width of a piece.
std::string shown(std::string_view text, float width,
                  const std::function<float(std::string_view)>& measure);

// A place in the shown text: the caret and the other end of the selection.
struct Caret {
    std::size_t at = 0;
    std::size_t other = 0;
};

// An edit of the shown text carried into the text: `before` and `text` the
// shown text and the text before it, `after` the shown text after it with
// `caret` where the edit left the caret, `was` where it stood before.
struct Carried {
    std::string text;
    std::size_t from = 0;  // the place in `before` the edit replaced from
    std::size_t to = 0;    // and up to
};
Carried carried(std::string_view before, std::string_view text, std::string_view after, Caret was,
                Caret caret);

// What the field keeps between frames besides its text; its texts are as
// the toolkit's field holds them (gfx/gui_text.h).
struct State {
    std::string shown;        // the field's buffer
    std::string seen;         // the shown text the text was last carried with
    std::string start_shown;  // shown and text when the field took the keyboard
    std::string start_text;
    Caret caret;
    float width = 0.0f;  // the width its lines wrap at, this frame
    bool active = false;
};

// Draws the field over `text`, as wide as the row allows and `height` high;
// `text` follows every edit. After a change of `text` from outside, pass a
// fresh state.
void field(const char* id, std::string& text, State& state, float height);

}  // namespace ui::studio::wrapped_field
