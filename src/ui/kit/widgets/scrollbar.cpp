/*
 * Applies a frame's pointer input to the caller's first row and draws the bar from the result. The
 * main function moves a running drag first, then tests a new click, clamps the row, and draws the
 * arrows and thumb last, so the picture shows the new position. The drag sits in one shared slot
 * that names its bar by rectangle, so two bars are not dragged at once and the rectangle must stay
 * the same from frame to frame for a drag to go on. The other entry points wrap this for lists
 * that fit and for pixel offsets.
 */
#include "ui/kit/widgets/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/num.h"
#include "gfx/draw.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/widgets/kit_draw.h"

namespace ui::widgets {

namespace {

constexpr gfx::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr gfx::Color PRESSED{0.8f, 0.8f, 0.8f, 1.0f};
constexpr gfx::Color TRACK_PLAIN{0.3f, 0.31f, 0.34f, 1.0f};
constexpr gfx::Color SHAPE_PLAIN{0.8f, 0.8f, 0.84f, 1.0f};
// The swipe kind of a scrollbar's area.
constexpr std::uint32_t SWIPE_STEP = 5;

// A window-art picture stretched over a rectangle, or the plain stand-in.
void piece(std::string_view name, gfx::Rect r, gfx::Color tint, gfx::Rect plain,
           gfx::Color plain_colour) {
    if (const std::optional<gfx::Texture> tex = chrome::win(name)) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{r.w, r.h};
        sharp::draw(*tex, r.x, r.y, tint, params);
    } else {
        kit::fill(plain, plain_colour);
    }
}

// The thumb's length for a bar t wide with a track of length l.
float thumb_length(float t, float l) {
    // This ratio serves when the picture is absent or has no width to divide by. Otherwise the
    // thumb keeps the picture's proportions: one 16 wide and 32 high on a bar 12 wide gives 24.
    float b = 1.8f * t;
    if (const std::optional<gfx::Texture> tex = chrome::win("VSlider")) {
        if (tex->width() > 0) {
            b = static_cast<float>(tex->height()) * t / static_cast<float>(tex->width());
        }
    }
    // At most half the track, so the thumb keeps room to travel: on a track of 40, a length of 50
    // becomes 20.
    return std::min(b, l / 2.0f);
}

bool over(gfx::Vec2 p, float x, float top, float t) {
    return x <= p.x && p.x <= x + t && top <= p.y && p.y <= top + t;
}

void at_rest(gfx::Rect r) {
    const float t = r.w;
    const float l = r.h - 2.0f * t;
    piece("VSTexture", {r.x, r.y + t, t, l}, WHITE, {r.x + t / 3.0f, r.y + t, t / 3.0f, l},
          TRACK_PLAIN);
    piece("VArrowUp", {r.x, r.y, t, t}, WHITE, {r.x, r.y, t, t}, SHAPE_PLAIN);
    piece("VArrowDown", {r.x, r.y + r.h - t, t, t}, WHITE, {r.x, r.y + r.h - t, t, t}, SHAPE_PLAIN);
    const gfx::Rect thumb{r.x, r.y + t, t, thumb_length(t, l)};
    piece("VSlider", thumb, WHITE, thumb, SHAPE_PLAIN);
}

}  // namespace

std::uint64_t dragged_first(float py, float grab, float track_top, float travel,
                            std::uint64_t largest) {
    // A pointer past either end of the track pins the result to 0 or `largest`. With py 70, grab
    // 5, track_top 15, travel 100 and largest 9, the share is 0.5, and 4.5 rounds to row 5.
    const float at = std::clamp((py - grab - track_top) / travel, 0.0f, 1.0f);
    return base::sat_cast<std::uint64_t>(
        std::round(static_cast<double>(at) * static_cast<double>(largest)));
}

bool scrollbar(gfx::Rect r, std::uint64_t& first, std::uint64_t page, std::uint64_t total) {
    // This also keeps the unsigned subtraction below from wrapping and makes `c` at least 1, so
    // the divisions by `cf` are defined.
    if (page >= total) return false;
    const std::uint64_t entry = first;
    const std::uint64_t c = total - page;
    const float x = r.x, y = r.y, t = r.w, h = r.h;
    const float l = h - 2.0f * t;
    input::swipe_area(r, {SWIPE_STEP, 0.0f});
    piece("VSTexture", {x, y + t, t, l}, WHITE, {x + t / 3.0f, y + t, t / 3.0f, l}, TRACK_PLAIN);

    const float b = thumb_length(t, l);
    const float d = l - b;
    const bool down = input::is_mouse_button_down(input::Button::Left);
    const gfx::Vec2 p = pointer();
    const float cf = static_cast<float>(c);

    std::optional<ScrollDrag>& drag = SCROLL_DRAG.slot();
    // The pointer's x is not tested here, so a drag goes on when the pointer strays sideways off
    // the bar.
    if (drag && drag->bar == r) {
        if (down) {
            first = dragged_first(p.y, drag->grab, y + t, d, c);
        } else {
            drag.reset();
        }
    }

    const float e = y + h - t;
    if (clicked() && x <= p.x && p.x <= x + t) {
        // `first` may still lie past `c` at this point, as the clamp comes after the click, hence
        // the min. The thumb is tested before the arrows and the track; edges are inclusive, so a
        // point on a shared edge goes to the earlier branch.
        const float f = y + t + static_cast<float>(std::min(c, first)) * d / cf;
        if (f <= p.y && p.y <= f + b) {
            // Keeping the distance from the thumb's top stops the thumb from jumping to the
            // pointer when the drag starts.
            drag = ScrollDrag{r, p.y - f};
        } else if (y <= p.y && p.y <= y + t) {
            first = first > 0 ? first - 1 : 0;
        } else if (e <= p.y && p.y <= e + t) {
            first = std::min(first + 1, c);
        } else if (y + t <= p.y && p.y <= y + t + l) {
            if (p.y < f) {
                first = first > page ? first - page : 0;
            } else {
                // Comparing the rows left avoids overflow in first + page. With first 85, page 10
                // and c 90, only 5 rows are left, so it lands on 90.
                first = first >= c || c - first <= page ? c : first + page;
            }
        }
    }
    // Runs without input too: a list that has shrunk pulls `first` back, and that counts as a
    // change.
    first = std::min(first, c);

    piece("VArrowUp", {x, y, t, t}, down && over(p, x, y, t) ? PRESSED : WHITE, {x, y, t, t},
          SHAPE_PLAIN);
    piece("VArrowDown", {x, e, t, t}, down && over(p, x, e, t) ? PRESSED : WHITE, {x, e, t, t},
          SHAPE_PLAIN);
    const gfx::Rect thumb{x, y + t + d * static_cast<float>(first) / cf, t, b};
    piece("VSlider", thumb, WHITE, thumb, SHAPE_PLAIN);
    return first != entry;
}

bool scrollbar_always(gfx::Rect r, std::uint64_t& first, std::uint64_t page, std::uint64_t total) {
    if (page < total) return scrollbar(r, first, page, total);
    at_rest(r);
    // The reset is not reported; the result is false even if `first` was not 0.
    first = 0;
    return false;
}

bool scrollbar_px(gfx::Rect r, float& offset, float content, float view, float row) {
    if (!(content > 0.0f)) return false;
    const auto rows = base::sat_cast<std::uint64_t>(std::ceil(content / row));
    std::uint64_t pos =
        offset >= content ? rows : base::sat_cast<std::uint64_t>(std::round(offset / row));
    pos = std::min(pos, rows);
    const std::uint64_t page =
        std::max<std::uint64_t>(base::sat_cast<std::uint64_t>(std::floor(view / row)), 1);
    // Adding the page makes the last position equal `rows`, so the offset can run up to `content`
    // itself. Content 105, row 20 and view 50 give 6 rows, page 2 and total 8, so positions go
    // from 0 to 6. The sum saturates rather than wraps.
    const std::uint64_t total = rows > ~std::uint64_t{0} - page ? ~std::uint64_t{0} : rows + page;
    const bool changed = scrollbar(r, pos, page, total);
    // An offset between two rows is left as it is until the bar moves, instead of snapping to a
    // row on each draw.
    if (changed) {
        const float to = row * static_cast<float>(pos);
        offset = std::isnan(to) ? content : std::min(content, to);
    }
    return changed;
}

}  // namespace ui::widgets
