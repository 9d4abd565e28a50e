/*
 * Shows hover texts in two ways: one path queues lines with a faded opacity and paints them when
 * the queue is drawn, the other paints a box at once at full opacity. The fade rests on a single
 * shared record of the last hint, refreshed by each request, so a hint has to be asked for again
 * and again while it shows. Box functions and drawing functions work out the same font size and
 * line height separately, so a change to one must be made in both. The last part paints a styled
 * panel and recolours its corner pictures pixel by pixel.
 */
#include "ui/kit/widgets/tooltip.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/popup_place.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/treat.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::widgets {

namespace {

constexpr float HINT_ALPHA = 160.0f / 255.0f;
constexpr gfx::Color TIP_FILL{0.0f, 0.05f, 0.03f, 0.2f};

// min(v, bound), the bound when v is not a number.
float below(float v, float bound) {
    // std::min alone would hand back a NaN `v`, because a comparison with NaN is false.
    return std::isnan(v) ? bound : std::min(v, bound);
}

gfx::Color faded(gfx::Color c, float f) {
    return {c.r, c.g, c.b, c.a * f};
}

}  // namespace

float hint_fade(const TipLines& lines, float opacity) {
    // Colours are not part of the key, so the same text in another colour carries on the running
    // fade.
    std::string key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) key.push_back('\n');
        key.append(lines[i].text);
    }
    const double now = std::trunc(clock::now() * 1000.0);
    std::optional<HintShown>& shown = HINT_SHOWN.slot();
    // `last` moves with each request, so the 500 ms gap counts from the latest one and not from
    // the start of the hint.
    if (shown && shown->key == key && now - shown->last <= 500.0) {
        shown->last = now;
    } else {
        shown = HintShown{std::move(key), now, now};
    }
    // The first request gives 0, since `first` equals `now`. Asked at 1000 ms and again at 1150
    // ms, the hint gets half of `opacity`.
    const double fade = std::clamp((now - shown->first) / 300.0, 0.0, 1.0);
    return opacity * static_cast<float>(fade);
}

void info_later(const TipLines& lines) {
    // Leaving before the fade is computed keeps a hint that may not show from refreshing the
    // shared record.
    if (!input::hint_hover()) return;
    const float opacity = hint_fade(lines, HINT_ALPHA);
    LATER.slot().push_back({lines, opacity});
}

void draw_later() {
    // The queue is taken out before drawing, so a tip added meanwhile waits for the next call
    // instead of disturbing the loop. The clear is needed because a moved-from vector is not
    // guaranteed to be empty.
    std::vector<LaterTip> queue = std::move(LATER.slot());
    LATER.slot().clear();
    for (const LaterTip& tip : queue) {
        ka_font::with_face(ka_font::Face::Sans, [&] { tooltip_content(tip.lines, tip.opacity); });
    }
}

TipLines screen_wide_tip(std::string_view text, gfx::Color colour) {
    return ka_font::with_face(ka_font::Face::Sans, [&] {
        // Face and size must match what tooltip_content uses under draw_later, or the lines would
        // be measured for another font.
        const float s = ka_font::native_size(ka_font::Face::Sans, 17.0f);
        // The box's padding and its margins to the screen's edges.
        const float width = std::max(frame_state::screen_w() - 24.0f - 8.0f, 1.0f);
        TipLines out;
        for (std::string& line : wrap_within(text, width, s))
            out.push_back({std::move(line), colour});
        return out;
    });
}

gfx::Rect tooltip_rect(const TipLines& lines) {
    const ka_font::Face face = ka_font::FACE.slot();
    const float s = ka_font::native_size(face, 17.0f);
    const float lh = ka_font::native_line_height(face, 21.0f);
    float widest = 0.0f;
    // Measured in the current face, so call this under the face the lines are drawn in.
    for (const TipLine& line : lines) widest = std::max(widest, measure(line.text, s).width);
    const float w = widest + 24.0f;
    const float h = static_cast<float>(lines.size()) * lh + 14.0f;
    const gfx::Vec2 p = pointer();
    // The box starts 18 right of the pointer unless that would pass the 4 pixel margin. On a
    // screen 800 wide with a box of 200 and the pointer at 700, 718 is cut back to 596.
    const float x = below(p.x + 18.0f, frame_state::screen_w() - w - 4.0f);
    const float y = below(p.y + 18.0f, frame_state::screen_h() - h - 4.0f);
    return popup::placed({x, y, w, h}, p, w, h);
}

void tooltip_content(const TipLines& lines, float a) {
    if (lines.empty()) return;
    const ka_font::Face face = ka_font::FACE.slot();
    const float s = ka_font::native_size(face, 17.0f);
    const float lh = ka_font::native_line_height(face, 21.0f);
    const gfx::Rect r = tooltip_rect(lines);
    chrome::surface(r, chrome::SurfaceKind::Marble, a);
    paint::fill(r, faded(TIP_FILL, a));
    paint::outline(r, 1.5f, {0.8f, 0.8f, 0.84f, a});
    // The text fades in with the box but ends fully opaque: at an opacity of 160/255 or more `f`
    // is 1, at half of that 0.5. The max also keeps the divisor above 0 when `a` is 0.
    const float f = std::min(a / std::max(a, HINT_ALPHA), 1.0f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        chrome::shadow_text(lines[i].text, r.x + 12.0f,
                            r.y + 7.0f + 0.8f * s + static_cast<float>(i) * lh, s,
                            faded(lines[i].colour, f));
    }
}

gfx::Rect hint_box_rect(const TipLines& lines, float box_width) {
    const float k = chrome::k();
    const float lh = ka_font::native_line_height(ka_font::Face::Sans, 21.0f * k);
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float w = std::min(box_width, sw - 8.0f);
    const float h = 14.0f * k + static_cast<float>(lines.size()) * lh;
    const gfx::Vec2 p = pointer();
    float x = p.x + 21.0f * k;
    // Flips to the pointer's left when the right side lacks room. With k 1, a screen of 800, a box
    // of 200 and the pointer at 700, 721 + 200 is too wide, so x becomes 479.
    if (x + w > sw) x = p.x - 21.0f * k - w;
    float y = p.y + 37.0f * k;
    if (y + h > sh) y = p.y - 37.0f * k - h;
    // Catches boxes that fit on neither side. The inner max keeps the upper bound from dropping
    // below 4, since std::clamp is undefined when its bounds are crossed.
    x = std::clamp(x, 4.0f, std::max(sw - w - 4.0f, 4.0f));
    y = std::clamp(y, 4.0f, std::max(sh - h - 4.0f, 4.0f));
    return popup::placed({x, y, w, h}, p, w, h);
}

void hint_box_always(const TipLines& lines, float box_width) {
    if (lines.empty()) return;
    const float k = chrome::k();
    const float s = ka_font::native_size(ka_font::Face::Sans, 17.0f * k);
    const float lh = ka_font::native_line_height(ka_font::Face::Sans, 21.0f * k);
    const gfx::Rect r = hint_box_rect(lines, box_width);
    chrome::surface(r, chrome::SurfaceKind::Marble, 1.0f);
    paint::fill(r, TIP_FILL);
    chrome::silver_frame(r, 1.5f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines are not wrapped here, and the box may be narrower than asked on a small screen, so
        // each line is cut to the box less 8 units a side. The cut text is then measured for
        // centring.
        const std::string cut = ellipsize(lines[i].text, r.w - 16.0f * k, s);
        const float width = measure(cut, s).width;
        chrome::shadow_text(cut, r.x + r.w / 2.0f - width / 2.0f,
                            r.y + 7.0f * k + (static_cast<float>(i) + 0.5f) * lh + 0.36f * s, s,
                            lines[i].colour);
    }
}

}  // namespace ui::widgets

namespace ui::chrome {

namespace {

constexpr std::string_view CORNER_TAGS[3] = {"tip-corner-normal", "tip-corner-hostile",
                                             "tip-corner-neutral"};

std::uint8_t dimmed(std::uint8_t v, int by) {
    // Subtracts as int so that a dark channel stops at 0 instead of wrapping: 100 less 160 gives
    // 0.
    return static_cast<std::uint8_t>(std::max(static_cast<int>(v) - by, 0));
}

}  // namespace

void tip_corner_image(std::span<std::uint8_t> rgba, std::uint8_t style) {
    // The bound leaves an incomplete pixel at the end untouched.
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        std::uint8_t* p = rgba.data() + i;
        switch (style) {
            case TIP_NORMAL:
                p[0] = dimmed(p[0], 192);
                p[1] = dimmed(p[1], 160);
                p[2] = dimmed(p[2], 160);
                break;
            case TIP_HOSTILE:
                p[0] = dimmed(p[0], 128);
                p[1] = dimmed(p[1], 192);
                p[2] = dimmed(p[2], 250);
                break;
            default: {
                // Builds a tint from green alone, so `c` must be read before p[1] is overwritten.
                // The shifts scale it by about 0.666 and 0.444: green 250 gives c 90 and the pixel
                // 90, 59, 39.
                const std::uint32_t c = dimmed(p[1], 160);
                p[0] = static_cast<std::uint8_t>(c);
                p[1] = static_cast<std::uint8_t>((682u * c) >> 10);
                p[2] = static_cast<std::uint8_t>((29120u * c) >> 16);
                break;
            }
        }
    }
}

void tooltip_panel_styled(gfx::Rect r, std::uint8_t style, float u) {
    if (style == TIP_NORMAL || style == TIP_HOSTILE) {
        surface(r, style == TIP_NORMAL ? SurfaceKind::Marble : SurfaceKind::Red, 1.0f);
    } else if (const std::optional<gfx::Texture> marble =
                   win_adjusted("Win-marble", "neutral-tip", neutral_tip)) {
        // Reached by any style other than normal and hostile; the tile scale stops growing at 1.4.
        // If the picture is absent, a flat brown fill takes its place.
        tiled(*marble, r, std::min(k(), 1.4f), gfx::WHITE);
    } else {
        paint::fill(r, {0.3f, 0.2f, 0.13f, 1.0f});
    }
    paint::fill({r.x + 2.0f * u, r.y + 27.0f * u, r.w - 4.0f * u, 2.0f * u},
                {0.3f, 0.31f, 0.34f, 1.0f});
    paint::line(r.x + 2.0f * u, r.y + 27.0f * u, r.x + r.w - 2.0f * u, r.y + 27.0f * u, 1.0f,
                STEEL_GREY);
    // Keeps the index inside CORNER_TAGS: a style of 7 is treated as 2.
    const std::uint8_t st = style > TIP_NEUTRAL ? TIP_NEUTRAL : style;
    const auto recolour = [st](ka::gfx::Image& image) { tip_corner_image(image.rgba, st); };
    const std::optional<gfx::Texture> left = win_adjusted("Corner-Left", CORNER_TAGS[st], recolour);
    const std::optional<gfx::Texture> right =
        win_adjusted("Corner-Right", CORNER_TAGS[st], recolour);
    additive([&] {
        if (left) {
            paint::image(*left,
                         {r.x + 2.0f * u, r.y, static_cast<float>(left->width()) * u,
                          static_cast<float>(left->height()) * u},
                         gfx::WHITE);
        }
        if (right) {
            // The right corner is placed by its right edge, so its scaled width is needed first.
            // Either corner is skipped on its own when its picture is absent.
            const float w = static_cast<float>(right->width()) * u;
            paint::image(
                *right, {r.x + r.w - 2.0f * u - w, r.y, w, static_cast<float>(right->height()) * u},
                gfx::WHITE);
        }
    });
    silver_frame(r, 1.5f);
}

}  // namespace ui::chrome
