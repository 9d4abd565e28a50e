// The options window's controls: sliders with and without step arrows, the
// five standard sliders, the older game's check toggles, the label-with-
// button and label-and-value rows, the "?" help buttons and their pop-up,
// the tab buttons, the scrolling pane of a tab's rows and the window frame.
// Immediate mode: each is called once a frame, draws itself and answers
// what the player did. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "settings/settings.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_rows.h"

namespace ui::main_menu {

// The layout every row function takes.
struct RowStyle {
    std::int32_t kind = 0;  // 0 pointer (desktop), 1 touch
    float button_text = 0;  // button label size in the touch layout
    float scale = 1;        // s
    float row_height = 0;
    float gap = 0;
    float text_size = 0;
    float line_height = 0;
    float button_min = 0;
    bool touch() const { return kind == 1; }
};

// The running position of the rows in a pane.
struct RowCursor {
    float x = 0;
    float w = 0;
    float y = 0;
};

// --- sliders ------------------------------------------------------------------

// The knob's width for a slider of height h.
float knob_width(float h);
// The vertical band around a slider that takes the pointer.
float grab_margin(float h);
// The value under a pointer at px: the knob's centre follows it.
float slider_value_at(gfx::Rect rect, float px);
// A slider; the new value while the pointer drags it.
std::optional<float> slider(gfx::Rect rect, float value);
// A slider between two step arrows with its label.
std::optional<float> option_slider_step(gfx::Rect rect, std::string_view label, float value,
                                        float text_size, float step);
std::optional<float> slider_row_at(RowCursor& cursor, const RowStyle& style, std::string_view label,
                                   float value, float step);
// A label line with a value text above a full-width slider.
std::optional<float> tune_slider(RowCursor& cursor, const RowStyle& style, std::string_view label,
                                 std::string_view value_text, float value,
                                 const std::optional<std::string>& help);

// One of the five standard sliders: its label and its value in 0..1.
std::pair<std::string, float> slider_row(const audio::Settings& settings, std::uint8_t index);
// A standard slider 2 to 4 drawn as a pane row, writing the settings.
void slider_draw(RowCursor& cursor, const RowStyle& style, audio::Settings& settings,
                 std::uint8_t index);
// A moved standard slider 2 to 4 written into the settings.
void slider_store(audio::Settings& settings, std::uint8_t index, float value);
// A volume moved from `shown` to `moved`, in whole percent.
float volume_moved(float volume, float shown, float moved);

// --- checks, rows, help -------------------------------------------------------

// Stores the opposite of `shown` in the field of the older game's check key
// ("Touchpad", "Option5" … "Option8"); any other key changes nothing.
void toggle_check(audio::Settings& settings, std::string_view key, bool shown);

struct RowButton {
    bool clicked = false;
    gfx::Rect button;
};
RowButton labelled_row_help(RowCursor& cursor, const RowStyle& style, std::string_view label,
                            std::string_view button_text, const std::optional<std::string>& help);
void value_text_row(RowCursor& cursor, const RowStyle& style, std::string_view label,
                    std::string_view value_text, const std::optional<std::string>& help);

// The help button's size in the style.
float help_size(const RowStyle& style);
void help_button(float row_x, float row_w, const RowStyle& style, float y, const std::string& help);
bool scroll_button(gfx::Rect rect, std::string_view label, bool touch, float touch_text_size);
// The pinned help, else the hovered one, in a hint box beside the pointer.
void draw_help_pop(float k, bool touch);
// The frame's help housekeeping before the rows draw: last frame's "?"
// squares taken, the hover cleared, a pinned help closed by the cancel
// gesture or a click outside every square.
void help_frame_start();

// --- tabs, pane, window -------------------------------------------------------

bool tab_buttons(const std::vector<gfx::Rect>& rects, float text_size,
                 std::optional<gfx::Rect> clip);
// The rectangle as the scissor gives it, in physical pixels.
gfx::IRect physical_clip(gfx::Rect rect, float dpi);
float pane_begin(gfx::Rect rect, float step, float k);
void pane_end(float content_top, float bottom);
void group_pane(audio::Settings& settings, bool in_game, Group group, gfx::Rect rect,
                const RowStyle& style, float step, float k, bool wide_default);
chrome::Styled window(std::string_view title, float w, float h);

// One row of the catalogue at the cursor, its click applied.
void draw_row(Row row, RowCursor& cursor, const RowStyle& style, audio::Settings& settings,
              bool in_game, bool wide_default);

// The language, log folder and performance test rows.
void language_row(RowCursor& cursor, const RowStyle& style);
void send_log_row(RowCursor& cursor, const RowStyle& style);
void bench_row(RowCursor& cursor, const RowStyle& style, bool in_game);
// The log folder handed to the opener; false when there is none to open.
bool open_log_folder();

}  // namespace ui::main_menu
