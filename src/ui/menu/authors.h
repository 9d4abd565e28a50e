// The authors window over the menu backdrop: the older game's credits
// picture scrolling by itself (and by hand) beside the program's own credit
// lines, with an OK button.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/menu/main_menu.h"

namespace ui::main_menu {

// The credits picture: a black shade with the alpha picture's brightest
// channel as alpha, and the colour picture made opaque.
struct Credits {
    gfx::Texture shade;
    gfx::Texture colour;
};
// Empty until first use, then the pair or none (never retried).
inline constinit local::Local<std::optional<std::optional<Credits>>> CREDITS{
    [] { return std::optional<std::optional<Credits>>{}; }};

// The hand scroll relative to the automatic one, for the window opened at `opened`.
struct Nudge {
    double opened = std::nan("");
    float nudge = 0.0f;
};
inline constinit local::Local<Nudge> CREDITS_NUDGE{[] { return Nudge{}; }};

// Picture pixels a second of the automatic scroll, and per wheel notch or arrow key.
inline constexpr float AUTO_SPEED = 35.0f;
inline constexpr float STEP = 48.0f;

// The two pictures' bytes made into the pair's bytes (shade, colour); none
// when the sizes differ or a side is 65536 or more.
struct CreditBytes {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::vector<std::uint8_t> shade;
    std::vector<std::uint8_t> colour;
};
std::optional<CreditBytes> credit_bytes(const std::vector<std::uint8_t>& alpha, std::uint32_t aw,
                                        std::uint32_t ah, const std::vector<std::uint8_t>& colour,
                                        std::uint32_t cw, std::uint32_t ch);

// The credit lines, in order.
std::vector<CreditLine> credit_lines();

// The offset shown and the nudge kept: the hand scroll and the automatic
// one clamped to the picture.
struct Scroll {
    float offset = 0.0f;
    float nudge = 0.0f;
};
Scroll scroll_offset(Nudge& stored, double opened, double now, float hand, float most);

// Where the credit lines go beside or below the window; the column count.
struct LinesPlace {
    gfx::Rect rect;
    std::size_t columns = 1;
};
LinesPlace lines_place(const gfx::Rect& window, float screen_w, float screen_h, float k,
                       float title_bottom, const std::vector<CreditLine>& lines);

// Where the OK button and the picture box go in the window's content, at
// the chrome's scale k and text size factor t.
struct Parts {
    gfx::Rect ok;
    gfx::Rect box;
};
Parts parts(const gfx::Rect& content, float k, float t);

// What the last frame of the window laid out and showed.
struct Shown {
    gfx::Rect window;
    gfx::Rect content;
    Parts parts;
    LinesPlace lines;
    float k = 0.0f;
    std::optional<float> offset;  // picture pixels; none without the picture
};
inline constinit local::Local<std::optional<Shown>> SHOWN{[] { return std::optional<Shown>{}; }};

// One frame of the window opened at `opened`; true when it closed.
bool authors_window(double opened);

}  // namespace ui::main_menu
