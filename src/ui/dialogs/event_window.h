// The event window: one queued dialog measured afresh each frame and drawn
// in the older game's window style, answering what the player chose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ui/core/dialog.h"
#include "ui/kit/widgets/markup_rows.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::dialog {

// The measured window. Units are layout units, pixels screen pixels.
struct EventLayout {
    std::vector<std::string> lines;         // the plain body wrapped
    std::vector<widgets::MarkupRow> rows;   // the marked-up body wrapped
    std::vector<std::uint8_t> row_styles;   // each row's colour style
    std::vector<std::string> caption_rows;  // at most three
    std::size_t total_lines = 0;
    std::size_t visible_lines = 0;
    float width = 0;  // units
    float height = 0;
    float text_x = 0;
    float text_w = 0;
    float box_h = 0;
    float stacked_h = 0;
    bool has_picture = false;
    float picture_w = 0;
    float picture_h = 0;
    bool wraps_picture = false;
    float picture_column = 0;
    float picture_block_h = 0;
    float side_column = 0;
    float wrap_width = 0;  // pixels
    float caption_h = 0;   // units
    bool stacked = false;
    float scale = 1;
    float text_scale = 1;
    float font_size = 0;    // pixels
    float line_height = 0;  // pixels
    float grow = 1;
    float resources_h = 0;  // pixels
    float items_h = 0;
    float items_lost_h = 0;
    float spells_h = 0;
    float lists_h = 0;
};

// The whole number near x when it is at least 1 and within 0.85 x ... 1.12 x.
float snap(float x);

// The window and text scales for this screen and dialog, and the final
// layout with the large-windows passes.
struct Scales {
    float s = 1;
    float t = 1;
    float opx = 1;
};
Scales base_scales();
EventLayout measure(const Dialog& dialog);

EventLayout event_layout(const Dialog& dialog, float s, float t, float width, bool upright);
std::vector<std::string> caption_lines(std::string_view text, float width, float size);
std::string ellipsize_to(std::string_view text, float width, float size);

// Spells gained and no body text.
bool spells_only(const Dialog& dialog);
// The large-windows mode on an upright touch screen: a spells-only dialog
// shows its spell cards under the title; the others, bar defeats,
// questions and reports, one 120 x 44 marble button.
bool spell_cards_on_top(const Dialog& dialog);
bool big_marble(const Dialog& dialog);

// The button-row growth in pixels.
float button_growth(const Dialog& dialog, float s, bool upright);
// The dialog's picture size in units, before the upright enlargement.
std::optional<gfx::Vec2> picture_size(const Picture& picture);

// A section heading: the older game's "Event" text in Russian, else the
// fallback translated.
std::string caption_text(std::string_view key, std::string_view fallback);

// Draws the dialog and answers 0 (OK), 1 (Yes), 2 (No), 3 (load the last
// save) or 4 (nothing yet).
std::uint8_t draw_content(Dialog& dialog, assets::Assets& assets, const rules::game::Game* game);
// The body's input and scroll bar; the first visible line.
std::uint64_t scrolled(Dialog& dialog, std::size_t total, std::size_t visible, gfx::Rect box,
                       float scale);
// A resource's icon centred at (x, y), `size` pixels square.
void resource_icon(Resource kind, float x, float y, float size);
// The tip of an item or spell.
void draw_tip_padded(const Tip& tip, const rules::game::Game* game, assets::Assets& assets,
                     float scale, float margin);

}  // namespace ui::dialog
