/*
 * Computes window scales and rectangles from one snapshot of the screen, safe area, game bar and
 * chrome scale. Placement functions choose a scale that fits and centre the window; the scale
 * functions store that result in WINDOW_K and return the old value for the caller to restore. The
 * rectangle functions work in units multiplied by the frame's k, and in portrait they stack the
 * parts that sit side by side otherwise. The stacking class decides how far the parts move, so
 * window, panes and divider lines must be asked with the same class.
 */
#include "ui/display/window_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"

namespace ui::window_layout {

namespace {

// min and max that pass over a value that is not a number.
float mn(float a, float b) {
    return std::fmin(a, b);
}
float mx(float a, float b) {
    return std::fmax(a, b);
}
float rnd(float v) {
    return std::round(v);
}

// Per-class figures in units.
struct Class {
    float height;      // the portrait window's height (class 3: computed)
    float right_down;  // the right part moved down by
    float band;        // the band's upper line
    gfx::Vec2 lower;   // the lower pane's offset
    float upper_top;
    float upper_h;
};
// Indexed by class 0 to 2. In each row the band, the lower pane's y and upper_top are row 0's
// figures plus right_down, for example 298.65 + 420 = 718.65, so these must change together.
constexpr Class CLASSES[3] = {
    {746.0f, 0.0f, 298.65f, {2.0f, 327.35f}, 28.0f, 270.65f},
    {1092.0f, 420.0f, 718.65f, {2.0f, 747.35f}, 448.0f, 270.65f},
    {1024.65f, 278.65f, 577.3f, {2.0f, 606.0f}, 306.65f, 270.65f},
};

// One touch unit expressed in window units; multiplying by k again yields dp pixels, whatever the
// chrome's scale.
float d_of(const Frame& f) {
    return f.dp > 0 ? f.dp / f.k : 1.0f;
}

// Here avail is the lower limit in pixels, not a height. With top 40, avail 800 and a height of
// 600 the window starts at 120; one that is too tall starts at top and runs past the limit.
Placement centred(float s, float bw, float bh, float W, float avail, float top) {
    Placement p;
    p.s = s;
    p.w = rnd(bw * s);
    p.h = rnd(bh * s);
    p.x = rnd((W - p.w) * 0.5f);
    p.y = rnd(mx(top, (avail - top - p.h) * 0.5f + top));
    return p;
}

}  // namespace

Frame Frame::now() {
    Frame f;
    f.w = frame_state::screen_w();
    f.h = frame_state::screen_h();
    f.dp = display::DP.load();
    f.k = chrome::k();
    f.fit_k = chrome::fit_k();
    const float cap = display::SCALE.load();
    // A setting of 0 means no cap, and the cap can only lower the fit scale.
    if (cap > 0) f.fit_k = mn(f.fit_k, cap);
    f.bar = chrome::bar_height();
    const display::Insets in = display::safe_insets();
    f.left = in.left;
    f.top = in.top;
    f.right = in.right;
    f.large_windows = display::LARGE_WINDOWS.load();
    // Has to come last: the provider receives this frame and may read any of the values filled in
    // above.
    if (const auto& limit = TITLE_LIMIT.slot()) f.title_limit = limit(f);
    return f;
}

bool portrait(const Frame& f) {
    return f.dp > 0 && f.h > f.w;
}
bool sideways(const Frame& f) {
    return !portrait(f) && f.dp > 0 && f.large_windows;
}

std::optional<Placement> portrait_game(const Frame& f, float bw, float bh) {
    if (!portrait(f)) return std::nullopt;
    const float kf = f.fit_k;
    // The largest scale that leaves 16 pixels free both ways, but never under fit_k, so on a very
    // small screen the window may overrun.
    const float s = mx(kf, mn((f.w - 16) / bw, (f.h - f.bar - 8 * kf - f.top - 16) / bh));
    return centred(s, bw, bh, f.w, f.h - f.bar - 8 * kf, f.top);
}

float title_bottom(const Frame& f) {
    if (!portrait(f)) return f.h;
    return f.title_limit.value_or(f.h) - 16 * f.fit_k;
}

std::optional<Placement> portrait_title(const Frame& f, float bw, float bh) {
    if (!portrait(f)) return std::nullopt;
    const float kf = f.fit_k;
    const float L = title_bottom(f);
    const float s = mx(kf, mn((f.w - 16) / bw, (L - f.top - 16) / bh));
    return centred(s, bw, bh, f.w, L, f.top);
}

namespace {
Placement sideways_place(const Frame& f, float bw, float bh) {
    const float aw = f.w - f.left - f.right;
    const float ah = f.h - f.top - f.bar;
    Placement p;
    // The fit is capped at dp and then raised to at least k; k wins if the two conflict, even when
    // the window no longer fits.
    p.s = mx(f.k, mn(mn((aw - 12) / bw, (ah - 4) / bh), f.dp));
    p.w = rnd(bw * p.s);
    p.h = rnd(bh * p.s);
    p.x = (aw - p.w) * 0.5f + f.left;
    p.y = mx(0.0f, (ah - p.h) * 0.5f) + f.top;
    return p;
}
}  // namespace

std::optional<Placement> sideways_title(const Frame& f, float bw, float bh) {
    if (portrait(f) || !f.large_windows || f.dp <= 0) return std::nullopt;
    return sideways_place(f, bw, bh);
}

std::optional<Placement> sideways_game(const Frame& f, float bw, float bh) {
    if (portrait(f) || !f.large_windows || f.dp <= 0) return std::nullopt;
    Placement p = sideways_place(f, bw, bh);
    const float ah = f.h - f.top - f.bar;
    // The minimum of k can make the window too tall. In a game the height wins: it is cut to whole
    // pixels and the scale is worked back from it, which may end below k.
    if (p.h > ah) {
        p.h = std::floor(ah);
        p.s = p.h / bh;
        p.w = rnd(bw * p.s);
    }
    return p;
}

bool portrait() {
    return portrait(Frame::now());
}
std::optional<Placement> portrait_game_now(float bw, float bh) {
    return portrait_game(Frame::now(), bw, bh);
}
std::optional<Placement> sideways_game_now(float bw, float bh) {
    return sideways_game(Frame::now(), bw, bh);
}
std::optional<Placement> portrait_title_now(float bw, float bh) {
    return portrait_title(Frame::now(), bw, bh);
}
std::optional<Placement> sideways_now(float bw, float bh) {
    return sideways_title(Frame::now(), bw, bh);
}
float title_bottom() {
    return title_bottom(Frame::now());
}

float window_scale_in(const Frame& f, bool over_game, float bw, float bh) {
    const float previous = display::WINDOW_K.load();
    // Portrait is tried before sideways. If neither applies, as on the desktop, the previous scale
    // stays in place, except that a value that is not positive becomes 0.
    std::optional<Placement> p = over_game ? portrait_game(f, bw, bh) : portrait_title(f, bw, bh);
    if (!p) p = over_game ? sideways_game(f, bw, bh) : sideways_title(f, bw, bh);
    const float s = p ? p->s : previous;
    display::WINDOW_K.store(s > 0 ? s : 0.0f);
    return previous;
}
float window_scale(bool over_game, float bw, float bh) {
    return window_scale_in(Frame::now(), over_game, bw, bh);
}

float exit_scale_in(const Frame& f) {
    const float previous = display::WINDOW_K.load();
    // This size is 634 x 516 times 0.9375. The sideways branch below fits the full 634 x 516 and
    // divides by 0.9375, so both scales refer to the same base.
    if (auto p = portrait_game(f, 594.375f, 483.75f)) {
        display::WINDOW_K.store(p->s > 0 ? p->s : 0.0f);
    } else if (f.dp > 0) {
        float s = f.k;
        if (f.large_windows)
            s = mx(f.k, mn(mn((f.w - f.left - f.right - 12) / 634.0f,
                              (f.h - f.top - f.bar - 4) / 516.0f),
                           f.dp) /
                            0.9375f);
        display::WINDOW_K.store(s > 0 ? s : 0.0f);
    } else if (!(previous > 0)) {
        display::WINDOW_K.store(0.0f);
    }
    return previous;
}
float exit_scale() {
    return exit_scale_in(Frame::now());
}

float class3_height(const Frame& f) {
    // Negated tests also catch NaN, and they keep the division below away from a zero width.
    if (!(f.w > 0) || !(f.h > 0)) return 840.0f;
    // Measures the free height in units of 1/590 of the screen width: a 590 pixel wide screen with
    // 1100 pixels free gives 1100 units, and less than 840 gives 840.
    return mx(840.0f, (f.h - 8 * f.dp - f.top - f.bar) / (f.w / 590.0f));
}

float portrait_k_for(const Frame& f, std::uint8_t cls) {
    const float sw = f.w / 590.0f;
    // Class 1 is sized by itself. Every other class gets the smallest of the three building window
    // scales, so switching between those windows doesn't change the scale.
    if (cls == 1) return mx(f.k, mn(sw, (f.h - f.bar - 4) / 1092.0f));
    const float a = mx(f.k, mn(sw, (f.h - f.bar - 4) / 746.0f));
    const float b = mx(f.k, mn(sw, (f.h - f.top - f.bar - 4) / 1024.65f));
    const float c = mx(f.k, mn(sw, (f.h - 4 * f.dp - f.top - f.bar - 4) / class3_height(f)));
    return mn(mn(a, b), c);
}
float portrait_k_for(std::uint8_t cls) {
    return portrait_k_for(Frame::now(), cls);
}

KeepScale::KeepScale() : k_(display::WINDOW_K.load()), stack_(STACK.slot()) {}
KeepScale::~KeepScale() {
    display::WINDOW_K.store(k_);
    STACK.slot() = stack_;
}

// Overwrites both values without saving them, so a KeepScale must already exist, as in scaled.
void set_class_scale(std::uint8_t cls) {
    const float s = portrait_k_for(cls);
    STACK.slot() = cls;
    display::WINDOW_K.store(s > 0 ? s : 0.0f);
}

gfx::Rect window(const Frame& f, std::uint8_t cls) {
    gfx::Rect r;
    if (!portrait(f)) {
        r.w = rnd(836 * f.k);
        r.h = rnd(600 * f.k);
        r.x = rnd((f.w - r.w) * 0.5f);
        r.y = rnd(mx(2.0f, (f.h - f.bar - r.h) * 0.5f));
        return r;
    }
    // Class 3 has no row in the table and must be caught first; classes above 3 fall back to row
    // 0.
    const float height = cls == 3 ? class3_height(f) : CLASSES[cls > 2 ? 0 : cls].height;
    r.w = rnd(590 * f.k);
    r.h = rnd(height * f.k);
    r.x = rnd((f.w - r.w) * 0.5f);
    // Class 1 is centred above the bar, while the others rest 4 dp above it within reach of the
    // lower edge. Both stay at least 2 pixels from the top.
    r.y = cls == 1 ? rnd(mx(2.0f, (f.h - f.bar - r.h) * 0.5f))
                   : rnd(mx(2.0f, f.h - f.bar - 4 * f.dp - r.h));
    return r;
}
gfx::Rect window() {
    return window(Frame::now(), STACK.slot());
}

gfx::Rect at(const Frame& f, std::uint8_t cls, gfx::Vec2 origin, float x, float y, float w,
             float h) {
    float factor = 1.0f;
    // Stretches the older y coordinates piecewise so the pieces meet the band's edges: 300 becomes
    // 298.65 and 326 becomes 327.35. The height takes the factor of the piece its top lies in,
    // even if it reaches into the next.
    if (y >= 326) {
        factor = 0.9950367f;
        y = (y - 326) * factor + 327.35f;
    } else if (y >= 300) {
        factor = 1.1038462f;
        y = (y - 300) * factor + 298.65f;
    } else if (y >= 28) {
        factor = 0.9950367f;
        y = (y - 28) * factor + 28;
    }
    h *= factor;
    if (portrait(f)) {
        // The left column shifts right by 171, and the right column moves to the left edge and
        // down. In class 1, x 248 and y 28 become 2 and 448, the upper pane's corner.
        if (x < 247) {
            x += 171;
        } else {
            x -= 246;
            y += cls == 3 ? 0.0f : CLASSES[cls > 2 ? 0 : cls].right_down;
        }
    }
    return {origin.x + x * f.k, origin.y + y * f.k, w * f.k, h * f.k};
}
gfx::Rect at(gfx::Vec2 origin, float x, float y, float w, float h) {
    return at(Frame::now(), STACK.slot(), origin, x, y, w, h);
}

gfx::Rect upper(const Frame& f, std::uint8_t cls, const gfx::Rect& win) {
    const float k = f.k;
    if (!portrait(f)) return {win.x + 248 * k, win.y + 28 * k, 586 * k, 270.65f * k};
    if (cls == 3) {
        const float d = d_of(f);
        // Begins 6 dp plus 49 units down and is 145 dp tall. frame_lines puts its class 3 divider
        // on this pane's lower edge, and market_panes_in repeats the figures, so keep the three in
        // step.
        return {win.x + 2 * k, win.y + (6 * d + 49) * k, 586 * k, 145 * d * k};
    }
    const Class& c = CLASSES[cls > 2 ? 0 : cls];
    return {win.x + 2 * k, win.y + c.upper_top * k, 586 * k, c.upper_h * k};
}

gfx::Rect lower_content(const Frame& f, std::uint8_t cls, const gfx::Rect& win) {
    gfx::Vec2 o{248.0f, 327.35f};
    if (portrait(f)) o = cls == 3 ? gfx::Vec2{2.0f, 327.35f} : CLASSES[cls > 2 ? 0 : cls].lower;
    const float k = f.k;
    // Insets the lower pane by 8 units. Outside portrait at k 1 the content runs from y 335.35 to
    // 590, 10 short of the 600 high window's end.
    return {win.x + (o.x + 8) * k, win.y + (o.y + 8) * k, 572 * k, 254.65f * k};
}

std::vector<Line> frame_lines(const Frame& f, std::uint8_t cls, const gfx::Rect& win, float opx) {
    const float k = f.k;
    const float right = win.x + win.w - 2 * opx;
    std::vector<Line> lines;
    const bool tall = portrait(f);
    if (tall && cls == 3) {
        const float d = d_of(f);
        const float y = win.y + (145 * d + 6 * d + 49) * k;
        lines.push_back({win.x + 2 * k, y, right, y});
        return lines;
    }
    float start = win.x + 2 * k;
    float band = 298.65f;
    if (!tall) {
        const float x = win.x + 247 * k;
        lines.push_back({x, win.y + 29 * opx, x, win.y + win.h - 2 * opx});
        // Starting one opx further right keeps the horizontal lines off the vertical one.
        start = x + opx;
    } else {
        band = CLASSES[cls > 2 ? 0 : cls].band;
    }
    // Both lines sit one opx inside the 28.7 unit band: with k and opx 1 outside portrait, at
    // 299.65 and 326.35 below the window's top.
    const float y0 = win.y + band * k + opx;
    const float y1 = win.y + band * k + 28.7f * k - opx;
    lines.push_back({start, y0, right, y0});
    lines.push_back({start, y1, right, y1});
    if (auto s = seam_line(f, cls, win, opx)) lines.push_back(*s);
    return lines;
}

std::optional<Line> seam_line(const Frame& f, std::uint8_t cls, const gfx::Rect& win, float opx) {
    if (!portrait(f) || cls != 1) return std::nullopt;
    // Equals upper_top of class 1 in the table and has to follow it.
    const float y = win.y + 448 * f.k;
    return Line{win.x + 2 * f.k, y, win.x + win.w - 2 * opx, y};
}

MarketPanes market_panes_in(const Frame& f, const gfx::Rect& area, float k) {
    const float d = f.dp > 0 ? f.dp / k : 1.0f;
    // Offsets in units from the area's top, each built on the one before: with d 1 they are 34,
    // 55, 206, 227 and 292. The buttons are measured from the bottom instead, and the last pane
    // takes what remains between.
    const float a = 6 * d + 28;
    const float b = a + 21;
    const float c = 145 * d + b + 6;
    const float e = c + 21;
    const float ff = e + 65;
    const float y0 = area.y + area.h - 210 * k;
    const float t = (area.h / k - 210) - 6 - ff;
    MarketPanes m;
    // Rows are at least 64 units high while four or more fit, and stretch to fill the pane: 332
    // units give 5 rows of 66.4. Below 256 units there are still 4, only lower.
    m.rows = static_cast<std::uint32_t>(std::max(4.0f, std::floor(t / 64.0f)));
    constexpr float XS[4] = {2, 146, 272, 390};
    constexpr float WS[4] = {130, 112, 104, 198};
    for (int i = 0; i < 4; ++i) m.buttons[i] = {area.x + XS[i] * k, y0, WS[i] * k, 64 * k};
    const float x = area.x + 2 * k;
    m.panes[0] = {x, area.y + b * k, 586 * k, 145 * d * k};
    m.panes[1] = {x, area.y + c * k, 586 * k, 18 * k};
    m.panes[2] = {x, area.y + e * k, 586 * k, 60 * k};
    m.panes[3] = {x, area.y + ff * k, 586 * k, t * k};
    m.heading_y = area.y + (a + 15) * k;
    m.row_h = t / static_cast<float>(m.rows);
    return m;
}

}  // namespace ui::window_layout
