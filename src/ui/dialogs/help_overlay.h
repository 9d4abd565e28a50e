// The key help drawn over any screen: a "Keys" window with one button
// ("tile") per key of the place, which presses that key when tapped, and the
// place's other keys and mouse actions as text. UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/input/hotkeys.h"

namespace ui::hotkeys {

// The content's scroll offset in pixels.
inline constinit local::Local<float> SCROLL{[] { return 0.0f; }};
// Whether the tiles of keys that already have a button on the screen show.
inline constinit local::Local<bool> SECONDARY_OPEN{[] { return false; }};

struct Fitted {
    float size = 0.0f;
    std::vector<std::string> lines;
};
// Wraps at `size`, lowering it by 5 % of it until at most `max_lines` lines
// fit; at 60 % or less the whole text is one line at that size.
Fitted fit_words(std::string_view text, float width, float size, std::size_t max_lines);

// The layout unit u and text unit t in pixels.
struct Units {
    float u = 1.0f;
    float t = 1.0f;
    bool touch = false;
    bool portrait = false;
};
// For a screen of w x h at the chrome scale k, the touch density dp, the text
// size and the bottom bar's height.
Units units(float w, float h, float k, float dp, float text_size, float bar);

// Everything placed in the overlay, in pixels. Tile and row positions are in
// content coordinates (0 at the content's top before scrolling).
struct LayoutIn {
    float w = 0;  // screen
    float h = 0;
    Units units;
    float text_size = 1.0f;
    bool world_map = false;
    std::size_t main_tiles = 0;
    std::size_t second_tiles = 0;  // 0: no second group
    bool second_open = false;
    std::size_t text_rows = 0;
    std::size_t lines = 1;  // most lines of a fitted tile description
    gfx::Rect area;         // where the window is centred
};
struct Layout {
    std::size_t columns = 2;
    float margin = 0;  // p
    float gap = 0;     // g
    float panel_w = 0;
    float tile_w = 0;
    float tile_h = 0;
    float row_w = 0;
    float bottom = 0;  // B
    std::vector<gfx::Rect> main;
    std::vector<gfx::Rect> second;
    std::optional<gfx::Rect> toggle;
    float text_top = 0;  // T
    float heading_y = 0;
    std::vector<float> row_y;
    float row_pitch = 0;
    float content_h = 0;
    gfx::Rect window;
};
Layout layout(const LayoutIn& in);

// Draws the overlay for one frame over the place's screen; true when it is
// to close. `opened_now` in the first frame after a click opened it, so
// that click does not close it.
bool help_overlay(HelpPlace place, const HotkeyContext& ctx, bool opened_now);
// The presses of the keys that close the overlay (Help, Escape, Back) taken
// for the frame: the frame takes them while the overlay is open, before the
// screen under it runs, so that the press that closes the overlay ends
// nothing beneath it. True when one of them was pressed.
bool take_closing_keys();

}  // namespace ui::hotkeys
