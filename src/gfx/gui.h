// The studio's immediate-mode GUI toolkit bound to the window: one context
// for the process, fed each frame from the window's input and drawn through
// the batcher after its pass. Without a window it runs headless: the font
// atlas is built on the CPU and the draw data is dropped. UI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"

struct ImGuiContext;

namespace gfx::gui {

// The context, made on first use (with the toolkit's stock dark look).
ImGuiContext* context();

// The display size used while no window is open (logical pixels).
void set_headless_size(Vec2 size);

// Starts the toolkit's frame: fills its input from `gfx::input()` (pointer,
// buttons, wheel, typed characters, keys, modifiers), the display size and
// scale from the window, builds and uploads the font atlas when it changed,
// and begins the pass. Keys whose `key_code` is in `hidden` are not shown to
// the toolkit while they stay down, nor are the characters they typed.
void begin_frame(std::span<const std::uint16_t> hidden = {});
// Ends the pass and draws it over the window with the default camera; sets
// the system cursor to the toolkit's shape. Headless: the pass is dropped.
void end_frame();
// `end_frame` in two steps, for drawing between the pass's layout and its
// lists: `end_pass` ends the pass (nothing drawn yet), `draw_pass` draws the
// ended pass's lists and sets the cursor. Headless: nothing is drawn.
void end_pass();
void draw_pass();

// The text field holding the keyboard lets go of it now, as a click
// elsewhere makes it: drawn later in this frame, it reads as left. False
// when no text field held it.
bool leave_text_field();
// The field `leave_text_field` let go of in this frame takes the keyboard
// back, unless something else took it meanwhile: the next frame's keys and
// characters are its. Its caret and selection stay; when its text changed
// meanwhile, the field reads it again as it is next drawn, its caret at the
// end of what changed. Not drawn in the next frame, it lets go again.
void return_text_field();

// The last finished frame's wishes; a text field holding the keyboard at
// its end wants text.
bool want_text_input();
bool want_keyboard();
bool want_pointer();

// The next window or child area begun takes `y` as its vertical scroll
// offset in this frame (a scroll set inside an area lands in the next).
void set_next_scroll_y(float y);

// The toolkit's id of a texture, drawable in this frame's pass.
void* texture_id(const Texture& texture);

// The font atlas was changed: it is built and uploaded again before the next
// frame.
void fonts_changed();

// The toolkit's cursor shape as a system cursor code (`set_system_cursor`).
std::uint8_t system_cursor(int toolkit_cursor);

// A line of text as the last finished pass laid its glyphs: its left, its
// baseline and its advance width, the font's size and a capital's height,
// in logical pixels.
struct DrawnText {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float size = 0.0f;
    float ascent = 0.0f;
};
// The texts of the last finished pass in drawing order, read back from its
// glyph quads: glyphs of one font and size on one line, one after another or
// a few spaces apart, make one text. Glyphs cut by their clip are left out.
std::vector<DrawnText> drawn_texts();

}  // namespace gfx::gui
