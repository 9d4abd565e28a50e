// Hover texts: tooltip lines queued while the pointer rests on something,
// faded in over 300 ms and drawn on top of everything at the end of the
// frame; a centred hint box shown at once; and the world map's framed
// tooltip panel with recoloured corner art. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::widgets {

// Hints are shown (the older game's "hints off" the other way round).
inline constinit local::Local<bool> HINTS{[] { return true; }};

struct TipLine {
    std::string text;
    gfx::Color colour;
    bool operator==(const TipLine&) const = default;
};
using TipLines = std::vector<TipLine>;

struct LaterTip {
    TipLines lines;
    float opacity = 0.0f;
    bool operator==(const LaterTip&) const = default;
};
// Tooltips queued for the end of the frame, in request order.
inline constinit local::Local<std::vector<LaterTip>> LATER{[] { return std::vector<LaterTip>{}; }};

// The hint now showing: its key (the lines' texts joined by line feeds) and
// when it was first and last asked for, in whole milliseconds.
struct HintShown {
    std::string key;
    double first = 0.0;
    double last = 0.0;
    bool operator==(const HintShown&) const = default;
};
inline constinit local::Local<std::optional<HintShown>> HINT_SHOWN{
    [] { return std::optional<HintShown>{}; }};

// The opacity scaled by this hint's fade-in: 300 ms from when it first
// showed; another hint or a gap over 500 ms starts it again.
float hint_fade(const TipLines& lines, float opacity);
// While a hint may show, queues the lines at their faded opacity (of 160/255).
void info_later(const TipLines& lines);
// Draws and empties the queue, each in face 0.
void draw_later();
// A one-colour hint in lines whose box, as draw_later draws it, fits the
// screen's width.
TipLines screen_wide_tip(std::string_view text, gfx::Color colour);
// The tooltip's box beside the pointer, kept on the screen.
gfx::Rect tooltip_rect(const TipLines& lines);
void tooltip_content(const TipLines& lines, float opacity);
// The centred hint box beside the pointer, flipped to stay on the screen.
gfx::Rect hint_box_rect(const TipLines& lines, float box_width);
void hint_box_always(const TipLines& lines, float box_width);

}  // namespace ui::widgets

namespace ui::chrome {

// Tooltip panel styles.
inline constexpr std::uint8_t TIP_NORMAL = 0;
inline constexpr std::uint8_t TIP_HOSTILE = 1;
inline constexpr std::uint8_t TIP_NEUTRAL = 2;

// The panel background with header rule and corner art; `u` is one
// older-game pixel at the caller's scale.
void tooltip_panel_styled(gfx::Rect rect, std::uint8_t style, float u);
// Recolours corner art in place (whole RGBA pixels; alpha kept).
void tip_corner_image(std::span<std::uint8_t> rgba, std::uint8_t style);

}  // namespace ui::chrome
