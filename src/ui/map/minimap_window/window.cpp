/*
 * Lays out and draws the minimap window, handles its resizing and moving, and turns a press on its
 * picture into map coordinates. Placement follows from SIZE, CORNER and MOVE: outer_at gives the
 * outer box, picture_rect fits the map inside it, and both hit testing and drawing use those
 * boxes. window draws first and then updates DRAG, MOVE, SIZE and CORNER, so a change shows on the
 * next call. The army list hangs below the window and keeps its scroll position in LIST_TOP.
 */
#include "ui/map/minimap_window/window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/input.h"
#include "rules/game/cheats.h"
#include "rules/game/contacts.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/shown.h"
#include "rules/world/world.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/memo.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/cursor.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/text/text.h"

namespace ui::minimap {

namespace {

constexpr std::uint8_t CURSOR_MOVE = 6, CURSOR_EW = 8, CURSOR_NS = 9, CURSOR_NESW = 10,
                       CURSOR_NWSE = 11;

bool right_side(Corner c) {
    return c == Corner::TopRight || c == Corner::BottomRight;
}
bool top_side(Corner c) {
    return c == Corner::TopRight || c == Corner::TopLeft;
}
bool inside(gfx::Rect r, gfx::Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}
// Height of one row in map units. Dividing a map y by it gives a row count, which the minimap
// needs because it draws each row one cell high.
float row_h(const rules::map::TileMap& map) {
    return map.grid.kind() == rules::map::Grid::Hex ? rules::map::HEX_ROW : rules::map::SQUARE_ROW;
}
// Same width as the border around the picture, but never under 6 pixels, so the edges can still be
// grabbed at small scales.
float grab_width(float k) {
    return std::max(12.183721f * k, 6.0f);
}
// The input layer's press, or the left button itself under the fake
// touchpad.
bool primary_down() {
    // Both sources are needed: under the fake touchpad the input layer may not report the button
    // that is physically down.
    if (input::is_mouse_button_down(input::Button::Left)) return true;
    return fake_touch::MODE.slot() == fake_touch::Mode::Touchpad &&
           gfx::input().button_down(gfx::MouseButton::Left);
}

// The lowest bottom a window with these x bounds may reach.
float bottom_for(gfx::Rect area, float x, float w) {
    const display::Insets in = display::safe_insets();
    const float usable = frame_state::screen_w() - in.left - in.right;
    // With a bar_k of 1 and 1920 usable pixels, the bar spans 480 to 1440. A window starting at
    // 1500 is clear of it and may reach the screen's bottom less the inset; one from 1300 to 1600
    // overlaps it and must stop at the area's bottom.
    const float bar_w = std::min(std::round(960.0f * chrome::bar_k()), usable);
    const float bar_x = std::round((usable - bar_w) * 0.5f + in.left);
    float bottom = area.y + area.h;
    if (x >= bar_x + bar_w || x + w <= bar_x) bottom = frame_state::screen_h() - in.bottom;
    return bottom;
}

// Which edges the pointer is on; both at once means the free corner.
struct Hit {
    bool vertical = false;
    bool horizontal = false;
};
// Only the two edges away from the docked corner can be dragged, as the other two stay fixed. For
// a top-right window these are the left and bottom edges. Each edge's reach is lengthened by e
// past the free corner, so a pointer slightly outside that corner still hits both.
Hit hit_edges(gfx::Rect o, Corner c, gfx::Vec2 p, float e) {
    Hit h;
    const float vx = right_side(c) ? o.x : o.x + o.w;
    const float y0 = top_side(c) ? o.y : o.y - e;
    const float y1 = top_side(c) ? o.y + o.h + e : o.y + o.h;
    h.vertical = std::abs(p.x - vx) <= e && p.y >= y0 && p.y <= y1;
    const float hy = top_side(c) ? o.y + o.h : o.y;
    const float x0 = right_side(c) ? o.x - e : o.x;
    const float x1 = right_side(c) ? o.x + o.w : o.x + o.w + e;
    h.horizontal = std::abs(p.y - hy) <= e && p.x >= x0 && p.x <= x1;
    return h;
}
std::uint8_t resize_cursor(Hit h, Corner c) {
    if (h.vertical && h.horizontal)
        return (c == Corner::TopLeft || c == Corner::BottomRight) ? CURSOR_NESW : CURSOR_NWSE;
    return h.vertical ? CURSOR_EW : CURSOR_NS;
}

}  // namespace

// Places a window docked in a corner. `size` and the 403 default are in units before scaling by k,
// while the result is in screen pixels. A chosen size is first fitted to the map's aspect, then to
// the room available. The default stays square, and picture_rect leaves bands around a map that is
// not.
gfx::Rect outer_sized(gfx::Rect area, float k, std::optional<std::array<float, 2>> size,
                      float aspect, Corner corner) {
    const float avail_w = area.w - 14.0f * k;
    const float avail_h = area.h - 4.0f * k;
    float dw = 403.0f, dh = 403.0f;
    if (size) {
        float w = (*size)[0], h = (*size)[1];
        const float iw = std::max(1.0f, w - BORDER), ih = std::max(1.0f, h - BORDER);
        // Shortens the side that is too long for the map. An inner 300 x 300 becomes 300 x 150 at
        // aspect 2 and 150 x 300 at aspect 0.5; the border is added back afterwards.
        if (aspect < iw / ih) {
            w = aspect * ih + BORDER;
        } else {
            h = iw / aspect + BORDER;
        }
        const float fw = w - BORDER, fh = h - BORDER;
        float s =
            std::min(1.0f, std::min((avail_w / k - BORDER) / fw, (avail_h / k - BORDER) / fh));
        // Growing to the minimum is considered only when no shrinking was needed, so it does not
        // undo a fit to a small area.
        if (s == 1.0f) s = std::max({1.0f, MIN_INNER / fw, MIN_INNER / fh});
        dw = fw * s + BORDER;
        dh = fh * s + BORDER;
    }
    // The floor is applied after the limit and wins over it: with k = 1 and an area 100 wide, 86
    // is available but the window is 120.
    const float width = std::max(std::min(dw * k, avail_w), 120.0f * k);
    const float height = std::max(std::min(dh * k, avail_h), 120.0f * k);
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const float x = left ? area.x + 10.0f * k : area.x + area.w - width - 10.0f * k;
    const float y = top_side(corner) ? area.y + 2.0f * k : area.y + area.h - height - 2.0f * k;
    return {x, y, width, height};
}

// The single source of the window's box for this frame, used by both window and under_pointer.
// They must be given the same area, or the pointer test would not match what is drawn.
gfx::Rect outer_at(std::int32_t map_w, std::int32_t map_h, gfx::Rect area, float k) {
    // Only on a portrait screen with a positive DP: the area, held by value here, is moved in by
    // the insets without touching the caller's.
    if (display::DP.load() > 0.0f && frame_state::screen_h() > frame_state::screen_w()) {
        const display::Insets in = display::safe_insets();
        area.x += in.left;
        area.y += in.top;
        area.w = std::max(0.0f, area.w - in.left - in.right);
        area.h = std::max(0.0f, area.h - in.top);
    }
    const float aspect =
        static_cast<float>(std::max(map_w, 1)) / static_cast<float>(std::max(map_h, 1));
    const Corner corner = CORNER.slot();
    gfx::Rect o = outer_sized(area, k, SIZE.slot(), aspect, corner);
    const std::optional<Move>& move = MOVE.slot();
    if (move) {
        const gfx::Vec2 p = widgets::pointer();
        // The pointer leads and the window follows at the offset where it was grabbed. The outer
        // max lets the left edge win when the window is wider than the area. x is settled first
        // because the lowest allowed bottom depends on it.
        o.x = std::max(area.x, std::min(p.x - move->grab.x, area.x + area.w - o.w));
        const float bottom = bottom_for(area, o.x, o.w);
        o.y = std::max(area.y, std::min(p.y - move->grab.y, bottom - o.h));
    } else if (!top_side(corner)) {
        // Replaces the y from outer_sized, so a bottom-docked window that is clear of the bar
        // drops lower, keeping the 2k gap.
        o.y = bottom_for(area, o.x, o.w) - o.h - 2.0f * k;
    }
    return o;
}

// Fits the whole map inside the border at one scale for both axes and centres it. For a 100 x 50
// map in an inner 380 x 380 the cell is min(3.8, 7.6) = 3.8 pixels and the picture 380 x 190, with
// 95 free above and below. The max with 1 prevents a division by zero for an empty map, whose
// picture then has no size.
PictureRect picture_rect(gfx::Rect outer, float k, std::int32_t map_w, std::int32_t map_h) {
    const float b = 12.183721f * k;
    const gfx::Rect inner{outer.x + b, outer.y + b, outer.w - 2 * b, outer.h - 2 * b};
    const float mw = static_cast<float>(std::max(map_w, 1));
    const float mh = static_cast<float>(std::max(map_h, 1));
    const float s = std::min(inner.w / mw, inner.h / mh);
    const float pw = s * static_cast<float>(map_w), ph = s * static_cast<float>(map_h);
    return {{inner.x + (inner.w - pw) * 0.5f, inner.y + (inner.h - ph) * 0.5f, pw, ph}, s};
}

// Picks the corner by the quadrant that holds the window's centre. A centre exactly on a midline
// counts as right or lower.
Corner corner_at(gfx::Rect o, gfx::Rect area) {
    const bool right = o.x + o.w * 0.5f >= area.x + area.w * 0.5f;
    const bool lower = o.y + o.h * 0.5f >= area.y + area.h * 0.5f;
    if (right) return lower ? Corner::BottomRight : Corner::TopRight;
    return lower ? Corner::BottomLeft : Corner::TopLeft;
}

// Tells whether the pointer belongs to the minimap. During a resize or a move the answer is yes
// wherever the pointer is, since it can run ahead of the window. Otherwise the box is grown by the
// grab width on its two free edges, matching hit_edges.
bool under_pointer(const rules::map::TileMap& map, gfx::Rect area) {
    if (DRAG.slot() || MOVE.slot()) return true;
    const float k = chrome::k();
    const gfx::Rect o = outer_at(map.width, map.height, area, k);
    const float e = grab_width(k);
    const Corner c = CORNER.slot();
    gfx::Rect grown = o;
    if (right_side(c)) {
        grown.x -= e;
        grown.w += e;
    } else {
        grown.w += e;
    }
    if (top_side(c)) {
        grown.h += e;
    } else {
        grown.y -= e;
        grown.h += e;
    }
    return inside(grown, widgets::pointer());
}

// Restores the default size and corner; a resize or move under way is not ended here.
void reset() {
    SIZE.slot().reset();
    CORNER.slot() = Corner::TopRight;
}

// Strict parser for option values: " +16711680 " gives 16711680, while an empty text, "12a", "-5"
// and "4294967296" give nothing, the last because it overflows 32 bits.
std::optional<std::uint32_t> option_number(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Checked after the plus is removed, so a lone "+" and "++5" are refused.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The number packs red, green and blue from the high byte to the low one: 16711680 is 0xFF0000,
// pure red. Higher bits are ignored and alpha is always 1. Missing or malformed text gives the
// fallback.
gfx::Color option_color(std::string_view name, gfx::Color fallback) {
    const std::optional<std::string> text = chrome::ui_text("Options", name);
    if (!text) return fallback;
    const std::optional<std::uint32_t> v = option_number(*text);
    if (!v) return fallback;
    return {static_cast<float>((*v >> 16) & 255) / 255.0f,
            static_cast<float>((*v >> 8) & 255) / 255.0f, static_cast<float>(*v & 255) / 255.0f,
            1.0f};
}

// Clips a polygon against the rectangle one side at a time, each pass working on the previous
// pass's output. An empty polygon passes through unchanged, and one wholly outside comes back
// empty, so callers must check the point count.
std::vector<gfx::Vec2> clip_to(std::vector<gfx::Vec2> poly, gfx::Rect r) {
    // Each edge keeps the side where `keep` is not negative.
    const auto edge = [&](const std::function<float(gfx::Vec2)>& keep) {
        std::vector<gfx::Vec2> out;
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i) {
            const gfx::Vec2 a = poly[i], b = poly[(i + 1) % n];
            const float ka = keep(a), kb = keep(b);
            if (ka >= 0) out.push_back(a);
            if ((ka >= 0) != (kb >= 0)) {
                // The signs differ here, so the divisor is not zero. With ka = 3 and kb = -1 the
                // crossing lies at t = 0.75. When ka is exactly 0 and kb negative, t is 0 and the
                // point is written twice, which leaves the shape unchanged.
                const float t = ka / (ka - kb);
                out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            }
        }
        poly = std::move(out);
    };
    edge([&](gfx::Vec2 p) { return p.x - r.x; });
    edge([&](gfx::Vec2 p) { return r.x + r.w - p.x; });
    edge([&](gfx::Vec2 p) { return p.y - r.y; });
    edge([&](gfx::Vec2 p) { return r.y + r.h - p.y; });
    return poly;
}

// Projects the screen's border onto the ground and then onto the minimap. Each side is sampled at
// four points, 16 in total, because under a tilted or bent view a straight screen edge need not be
// straight on the ground. The order round the screen is kept, so the points form a closed outline
// for clip_to.
std::vector<gfx::Vec2> tilted_outline(const view25::TiltCamera& cam, gfx::Rect screen,
                                      gfx::Rect picture,
                                      const std::function<gfx::Vec2(float, float)>& at) {
    const gfx::Vec2 corners[4] = {{screen.x, screen.y},
                                  {screen.x + screen.w, screen.y},
                                  {screen.x + screen.w, screen.y + screen.h},
                                  {screen.x, screen.y + screen.h}};
    const gfx::Vec2 t = cam.target;
    const auto sy = memo::sin_cos(cam.yaw);
    // The looking direction over the ground, used when a ray has no usable horizontal part.
    const gfx::Vec2 forward{-sy.sin, -sy.cos};
    std::vector<gfx::Vec2> poly;
    poly.reserve(16);
    for (int e = 0; e < 4; ++e) {
        const gfx::Vec2 a = corners[e], b = corners[(e + 1) % 4];
        for (int i = 0; i < 4; ++i) {
            const float f = static_cast<float>(i) * 0.25f;
            const gfx::Vec2 s{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            gfx::Vec2 g;
            if (const std::optional<gfx::Vec2> p = cam.pick(s, screen)) {
                g = *p;
            } else {
                // Past the horizon: along the ray's way over the ground.
                const view25::Ray r = cam.ray(s, screen);
                // Ground y is the ray's z here; the ray's own y is height and is left out.
                gfx::Vec2 d{r.dir.x, r.dir.z};
                const float len = std::sqrt(d.x * d.x + d.y * d.y);
                d = len > 0.0f && std::isfinite(len) ? gfx::Vec2{d.x / len, d.y / len} : forward;
                float reach = view25::REACH;
                if (cam.bend) {
                    const float h = cam.bend->horizon_at(d);
                    if (std::isfinite(h) && h >= 0.0f) reach = std::min(reach, h);
                }
                g = {t.x + d.x * reach, t.y + d.y * reach};
            }
            const float dx = g.x - t.x, dy = g.y - t.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Hits found by pick can also lie very far away near the horizon. Pulling them back to
            // REACH along the same direction keeps the outline's coordinates bounded.
            if (len > view25::REACH)
                g = {t.x + dx * view25::REACH / len, t.y + dy * view25::REACH / len};
            poly.push_back(at(g.x, g.y));
        }
    }
    return clip_to(std::move(poly), picture);
}

// Counts the visible pixels of the house icon for the map's size tier, so the view arrow can be
// sized to match it. The count is kept per tier because it needs the sheet's pixels read back.
// When the sheet is missing or its bytes are too short, the full square is returned and not
// stored, so a later call tries again.
float house_area(std::int32_t map_w) {
    const int tier = map_w >= 150 ? 0 : map_w >= 75 ? 1 : 2;
    constexpr float SIDE[3] = {12, 18, 24}, OFFSET[3] = {0, 24, 60};
    std::optional<float>& counted = house_visible_area::COUNTED.slot()[tier];
    if (counted) return *counted;
    const float z = SIDE[tier];
    const std::optional<gfx::Texture> sheet = chrome::win_ugs("MM_Icons");
    if (!sheet) return z * z;
    const gfx::Image image = sheet->read();
    if (image.width == 0 || image.height == 0 ||
        image.bytes.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return z * z;
    // Column 0, row 2 of the tier's grid: for a map 100 wide that is x 24 to 42 and y 36 to 54.
    // The ends are cut to the image, so a smaller sheet is not read past its edge.
    const auto x0 = static_cast<std::uint32_t>(OFFSET[tier]);
    const auto y0 = static_cast<std::uint32_t>(2 * z);
    const std::uint32_t x1 = std::min(image.width, x0 + static_cast<std::uint32_t>(z));
    const std::uint32_t y1 = std::min(image.height, y0 + static_cast<std::uint32_t>(z));
    std::uint32_t n = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            if (image.bytes[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] != 0) ++n;
    counted = static_cast<float>(n);
    return *counted;
}

namespace {

// The tilted view's outline and the arrow of its looking direction.
void draw_tilted_view(const view25::TiltCamera& cam, gfx::Rect screen, gfx::Rect picture,
                      std::int32_t map_w, float opx,
                      const std::function<gfx::Vec2(float, float)>& at) {
    const std::vector<gfx::Vec2> poly = tilted_outline(cam, screen, picture, at);
    if (poly.size() >= 3) {
        // Fills the outline as a fan around the average of its points. This relies on that average
        // seeing each edge, which holds for a convex outline.
        gfx::Vec2 mid{0, 0};
        for (const gfx::Vec2& p : poly) mid = {mid.x + p.x, mid.y + p.y};
        mid = {mid.x / static_cast<float>(poly.size()), mid.y / static_cast<float>(poly.size())};
        for (std::size_t i = 0; i < poly.size(); ++i)
            gfx::draw_triangle(mid, poly[i], poly[(i + 1) % poly.size()], {1, 1, 1, 0.18f});
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const gfx::Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            gfx::draw_line(a.x, a.y, b.x, b.y, 1.0f, {0.85f, 0.85f, 0.85f, 0.6f});
        }
    }
    const auto sy = memo::sin_cos(cam.yaw);
    const gfx::Vec2 a = at(cam.target.x, cam.target.y);
    // A centre off the picture (a small map seen whole) has no arrow.
    if (a.x < picture.x || a.y < picture.y || a.x > picture.x + picture.w ||
        a.y > picture.y + picture.h)
        return;
    // One unit ahead is projected through `at` instead of using the yaw directly, because `at`
    // scales y by the row height and the arrow must point right in the picture.
    const gfx::Vec2 ahead = at(cam.target.x - sy.sin, cam.target.y - sy.cos);
    gfx::Vec2 d{ahead.x - a.x, ahead.y - a.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Written as a negation so that a NaN length is caught as well as zero.
    if (!(len > 0.0f) || !std::isfinite(len)) return;
    d = {d.x / len, d.y / len};
    // The triangle is L long and 2L / 3.4 wide at its base, so its area is L * L / 3.4. With this
    // L that is 4.42 / 3.4 = 1.3 times the house icon's drawn area.
    const float L = std::sqrt(4.42f * house_area(map_w) * opx * opx);
    const gfx::Vec2 tip{a.x + d.x * L / 2, a.y + d.y * L / 2};
    const gfx::Vec2 base{a.x - d.x * L / 2, a.y - d.y * L / 2};
    const gfx::Vec2 side{-d.y * L / 3.4f, d.x * L / 3.4f};
    const gfx::Vec2 b1{base.x + side.x, base.y + side.y}, b2{base.x - side.x, base.y - side.y};
    gfx::draw_triangle(tip, b1, b2, {0.97f, 0.97f, 0.97f, 0.95f});
    const gfx::Color black{0, 0, 0, 1};
    gfx::draw_line(tip.x, tip.y, b1.x, b1.y, 1.0f, black);
    gfx::draw_line(b1.x, b1.y, b2.x, b2.y, 1.0f, black);
    gfx::draw_line(b2.x, b2.y, tip.x, tip.y, 1.0f, black);
}

gfx::Color rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1.0f};
}

struct Sheet {
    std::optional<gfx::Texture> tex;
    float side = 12, offset = 0;
    gfx::Rect big{0, 72, 26, 12};
};
// Chooses the icon set by map width, smaller icons for larger maps. The thresholds, sides and
// offsets must agree with those in house_area. Each set is two columns wide, hence offsets 0, 0 +
// 2 * 12 = 24 and 24 + 2 * 18 = 60. The wide `big` icons stand below each other in the left part:
// 72 + 12 = 84, 84 + 20 = 104.
Sheet icon_sheet(std::int32_t map_w) {
    Sheet s;
    s.tex = chrome::win_ugs("MM_Icons");
    if (map_w >= 150) {
        s.side = 12;
        s.offset = 0;
        s.big = {0, 72, 26, 12};
    } else if (map_w >= 75) {
        s.side = 18;
        s.offset = 24;
        s.big = {0, 84, 26, 20};
    } else {
        s.side = 24;
        s.offset = 60;
        s.big = {0, 104, 26, 24};
    }
    return s;
}

// Both conditions are needed: the meeting has to be marked and the relation above zero. The byte
// is read as signed, so values from 128 up count as negative.
bool ally(const rules::game::Game& game, const rules::world::Army& army) {
    return rules::game::meeting_marked(game, army.id) &&
           static_cast<std::int8_t>(army.ai.relations[0]) > 0;
}

// The places' option colours, read once a frame.
struct PlaceColours {
    // These initialisers do the option lookups, so constructing the struct reads them all. It is
    // built once per draw_places call, outside the loop over places.
    gfx::Color neutral = option_color("ColorNeutral", rgb(255, 255, 255));
    gfx::Color village_empty = option_color("ColorVillageEmpty", rgb(255, 160, 0));
    gfx::Color village_full = option_color("ColorVillageFull", rgb(255, 255, 0));
    gfx::Color player = option_color("ColorBuildingPlayer", rgb(64, 223, 64));
    gfx::Color ally = option_color("ColorBuildingAlly", rgb(0, 160, 255));
    gfx::Color enemy = option_color("ColorBuildingEnemy", rgb(255, 66, 0));
    gfx::Color harbor = option_color("ColorHarbor", rgb(40, 160, 255));
    gfx::Color ruin = option_color("ColorRuin", rgb(195, 195, 195));
};

void draw_places(const rules::game::Game& game, const Sheet& sheet, float opx,
                 const std::function<gfx::Vec2(float, float)>& at) {
    using rules::world::LocationKind;
    const rules::map::TileMap& map = game.world.map;
    const float rh = row_h(map);
    const PlaceColours colours;
    for (const rules::world::Location& l : game.world.locations) {
        // Bridges are already painted into the ground picture.
        if (l.kind == LocationKind::StoneBridge || l.kind == LocationKind::WoodenBridge) continue;
        // One explored cell of the footprint is enough to show a place; the place's own tile is
        // tried after that.
        bool seen = false;
        for (const rules::map::Tile& t :
             footprint(l.anchor.first, l.anchor.second, l.size.first, l.size.second)) {
            if (game.fog.explored(t.x, t.y)) {
                seen = true;
                break;
            }
        }
        if (!seen) seen = game.fog.explored(l.tile.first, l.tile.second);
        if (!seen) continue;
        const auto [cx, cy] = map.center(l.anchor.first, l.anchor.second);
        // The anchor is the bottom-right cell, so the middle lies half of size - 1 to the left and
        // up: one cell for a place 3 wide. The vertical step is in map units, hence the row
        // height.
        const gfx::Vec2 c = at(cx - static_cast<float>(l.size.first - 1) * 0.5f,
                               cy - static_cast<float>(l.size.second - 1) * 0.5f * rh);
        gfx::Color colour = colours.neutral;
        std::optional<gfx::Rect> icon;
        // Cuts a square out of the current tier's grid. The icon used for palaces and towns is not
        // square and lies outside this grid.
        const auto cell = [&](int col, int row) {
            return gfx::Rect{sheet.offset + static_cast<float>(col) * sheet.side,
                             static_cast<float>(row) * sheet.side, sheet.side, sheet.side};
        };
        const bool player = std::holds_alternative<rules::world::PlayerOwner>(l.owner);
        switch (l.kind) {
            case LocationKind::Village:
                colour = l.tribute_gold == 0 ? colours.village_empty : colours.village_full;
                icon = cell(0, 2);
                break;
            case LocationKind::Castle:
            case LocationKind::Fort:
                // The player's ownership is tested first, so the attitude only decides between
                // ally and enemy for the rest. An attitude of 0 counts as enemy.
                colour = player ? colours.player : l.attitude > 0 ? colours.ally : colours.enemy;
                icon = cell(0, 3);
                break;
            case LocationKind::Shipyard:
                colour = colours.harbor;
                icon = cell(1, 1);
                break;
            case LocationKind::Smithy:
                colour = colours.ruin;
                icon = cell(0, 2);
                break;
            case LocationKind::Altar:
                colour = colours.ruin;
                icon = l.picture.second == 2 ? cell(1, 0) : cell(0, 1);
                break;
            case LocationKind::Entrance:
                colour = colours.ruin;
                icon = cell(1, 2);
                break;
            case LocationKind::Ruins:
                colour = colours.ruin;
                icon = cell(1, 3);
                break;
            case LocationKind::Palace:
            case LocationKind::Town:
                icon = sheet.big;
                break;
            case LocationKind::Tavern:
            case LocationKind::Market:
                icon = cell(0, 2);
                break;
            case LocationKind::Church:
                icon = map.width >= 150 ? cell(0, 4) : cell(1, 4);
                break;
            case LocationKind::Camp:
                icon = cell(0, 1);
                break;
            // Kinds without an icon fall through to the neutral-coloured dot drawn below.
            default:
                break;
        }
        if (sheet.tex && icon) {
            gfx::DrawTextureParams params;
            params.source = *icon;
            params.dest_size = gfx::Vec2{icon->w * opx, icon->h * opx};
            sharp::draw(*sheet.tex, c.x - icon->w * opx * 0.5f, c.y - icon->h * opx * 0.5f, colour,
                        params);
        } else {
            // Also used for places that have an icon when the sheet could not be loaded; the
            // colour still tells them apart.
            gfx::draw_circle(c.x, c.y, 3.5f, {0, 0, 0, 0.85f});
            gfx::draw_circle(c.x, c.y, 2.5f, colour);
        }
    }
}

}  // namespace

// Draws from back to front: bands, ground, fog, places, marks, view and frame. Only then is the
// pointer read against the box just drawn. The return value is the map point under a button held
// down on the picture, and it is repeated each frame while held, so the caller can follow the
// pointer. It is empty while the frame is being resized or moved, or when input is blocked,
// swallowed or held elsewhere.
std::optional<gfx::Vec2> window(const rules::game::Game& game, const ka_art::KaArt* art,
                                gfx::Rect area, const ViewShown& view, const SurfaceColor& colour) {
    const rules::map::TileMap& map = game.world.map;
    const float k = chrome::k();
    const float opx = chrome::opx();
    const float rh = row_h(map);
    const gfx::Rect o = outer_at(map.width, map.height, area, k);
    const PictureRect pr = picture_rect(o, k, map.width, map.height);
    const gfx::Rect P = pr.rect;
    const float s = pr.cell;
    const std::optional<gfx::Texture> frame = chrome::win_fx("MiniMap_Frame_400x400", true);

    // 2. Black bands outside the picture.
    const float ix0 = std::max(P.x, o.x), iy0 = std::max(P.y, o.y);
    const float ix1 = std::min(P.x + P.w, o.x + o.w), iy1 = std::min(P.y + P.h, o.y + o.h);
    const gfx::Color black{0, 0, 0, 1};
    // If the picture and the box do not overlap, the whole box is black.
    if (ix1 > ix0 && iy1 > iy0) {
        const auto band = [&](float x, float y, float w, float h) {
            if (w > 0 && h > 0) gfx::draw_rectangle(x, y, w, h, black);
        };
        // Top and bottom bands span the full width and the side bands only the height between
        // them, so they do not overlap. Empty bands are skipped.
        band(o.x, o.y, o.w, iy0 - o.y);
        band(o.x, iy1, o.w, o.y + o.h - iy1);
        band(o.x, iy0, ix0 - o.x, iy1 - iy0);
        band(ix1, iy0, o.x + o.w - ix1, iy1 - iy0);
    } else {
        gfx::draw_rectangle(o.x, o.y, o.w, o.h, black);
    }
    // 3. 4. 5.
    if (!frame)
        gfx::draw_rectangle_lines(o.x + 1, o.y + 1, o.w - 2, o.h - 2, 2.0f,
                                  {0.62f, 0.64f, 0.62f, 1.0f});
    {
        const gfx::Texture tex = ground(game, art, colour);
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{P.w, P.h};
        gfx::draw_texture_ex(tex, P.x, P.y, {1, 1, 1, 1}, params);
    }
    {
        const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
        draw_fog_boxed(game.fog, hidden, P.x, P.y, P.x + P.w, P.y + P.h);
    }
    // 6. Places, marks, the view.
    const auto at = [&](float x, float y) {
        // Whole map coordinates name cell centres, hence the added half: with s = 4, x = 10 lands
        // 42 pixels right of the picture's edge. The final return value inverts this formula, so
        // the two must change together.
        return gfx::Vec2{(x + 0.5f) * s + P.x, (y / rh + 0.5f) * s + P.y};
    };
    const std::function<gfx::Vec2(float, float)> at_fn = at;
    const Sheet sheet = icon_sheet(map.width);
    draw_places(game, sheet, opx, at_fn);
    {
        const gfx::Color enemy = option_color("ColorMarkEnemy", rgb(255, 66, 0));
        const gfx::Color friendly = option_color("ColorMarkAlly", rgb(0, 160, 255));
        struct Mark {
            rules::map::Tile tile;
            gfx::Color colour;
        };
        std::vector<Mark> marks;
        // The player's mark goes in first, so army marks drawn later lie on top of it.
        marks.push_back(
            {rules::game::tile(game), option_color("ColorMarkPlayer", rgb(255, 255, 255))});
        for (const rules::world::Army& a : game.world.armies) {
            const rules::map::Tile t = a.tile(map);
            // Armies standing on a place are left out, since its icon is already there, and so are
            // armies on unexplored tiles.
            if (!game.fog.explored(t.x, t.y) || game.world.location_at(t)) continue;
            marks.push_back({t, ally(game, a) ? friendly : enemy});
        }
        const float m = std::max(opx, 1.0f);
        if (game.cheats.routes) {
            const float t = std::max(1.5f * opx, 1.0f);
            gfx::Color line = enemy;
            line.a = 0.85f;
            for (const rules::cheats::Route& r : rules::cheats::routes(game)) {
                const auto [sx, sy] = map.center(r.tile.x, r.tile.y);
                // An empty path leaves prev at the army's own tile, and the end ring is then drawn
                // there.
                gfx::Vec2 prev = at(sx, sy);
                for (const auto& [tx, ty] : r.path) {
                    const auto [px, py] = map.center(tx, ty);
                    const gfx::Vec2 next = at(px, py);
                    gfx::draw_line(prev.x, prev.y, next.x, next.y, t, line);
                    prev = next;
                }
                // The wider black ring goes first as an outline for the coloured one.
                gfx::draw_circle_lines(prev.x, prev.y, 3.0f * m, t, black);
                gfx::draw_circle_lines(prev.x, prev.y, 2.5f * m, t, line);
            }
        }
        for (const Mark& mk : marks) {
            const auto [cx, cy] = map.center(mk.tile.x, mk.tile.y);
            const gfx::Vec2 c = at(cx, cy);
            if (sheet.tex) {
                gfx::DrawTextureParams params;
                params.source = gfx::Rect{1, 61, 9, 9};
                params.dest_size = gfx::Vec2{9 * opx, 9 * opx};
                sharp::draw(*sheet.tex, c.x - 4.5f * opx, c.y - 4.5f * opx, mk.colour, params);
            } else {
                gfx::draw_circle(c.x, c.y, 3.5f * m, black);
                gfx::draw_circle(c.x, c.y, 2.5f * m, mk.colour);
            }
        }
    }
    if (view.tilt) {
        draw_tilted_view(*view.tilt, view.screen, P, map.width, opx, at_fn);
    } else {
        gfx::Vec2 a = at(view.rect.x, view.rect.y);
        gfx::Vec2 b = at(view.rect.x + view.rect.w, view.rect.y + view.rect.h);
        // The flat view may extend beyond the map, so it is cut to the picture; when nothing
        // remains, nothing is drawn.
        a.x = std::max(a.x, P.x);
        a.y = std::max(a.y, P.y);
        b.x = std::min(b.x, P.x + P.w);
        b.y = std::min(b.y, P.y + P.h);
        if (a.x < b.x && a.y < b.y) {
            gfx::draw_rectangle(a.x, a.y, b.x - a.x, b.y - a.y, {1, 1, 1, 0.18f});
            gfx::draw_rectangle_lines(a.x, a.y, b.x - a.x, b.y - a.y, 1.0f,
                                      {0.85f, 0.85f, 0.85f, 0.6f});
        }
    }
    // 7. The frame, eight pieces.
    if (frame) {
        const float tw = frame->size().x, th = frame->size().y;
        // Corner pieces take at most 32 texels and at most half the texture, so opposite corners
        // do not overlap in the source.
        const float c = std::min({tw * 0.5f, 32.0f, th * 0.5f});
        // Texels are scaled as if the frame were 403 units wide: at k = 1 a texture 403 wide gives
        // 32 pixels for 32 texels, one 806 wide gives 16. The limit of half the window keeps a
        // small window's corners apart.
        const float d = std::min({k * c * 403.0f / std::max(tw, 1.0f), o.w * 0.5f, o.h * 0.5f});
        const auto piece = [&](float x, float y, float w, float h, gfx::Rect src) {
            gfx::DrawTextureParams params;
            params.source = src;
            params.dest_size = gfx::Vec2{w, h};
            sharp::draw(*frame, x, y, {1, 1, 1, 1}, params);
        };
        piece(o.x, o.y, d, d, {0, 0, c, c});
        piece(o.x, o.y + d, d, o.h - 2 * d, {0, c, c, th - 2 * c});
        piece(o.x, o.y + o.h - d, d, d, {0, th - c, c, c});
        piece(o.x + d, o.y, o.w - 2 * d, d, {c, 0, tw - 2 * c, c});
        piece(o.x + d, o.y + o.h - d, o.w - 2 * d, d, {c, th - c, tw - 2 * c, c});
        piece(o.x + o.w - d, o.y, d, d, {tw - c, 0, c, c});
        piece(o.x + o.w - d, o.y + d, d, o.h - 2 * d, {tw - c, c, c, th - 2 * c});
        piece(o.x + o.w - d, o.y + o.h - d, d, d, {tw - c, th - c, c, c});
    }

    // 8. The interaction.
    const gfx::Vec2 p = widgets::pointer();
    const bool blocked = widgets::BLOCKED.slot();
    const bool held = input::HELD.slot();
    const bool down = primary_down();
    const Corner corner = CORNER.slot();
    const float e = grab_width(k);
    bool taken = false;
    std::optional<Drag>& drag = DRAG.slot();
    std::optional<Move>& move = MOVE.slot();
    // A running resize comes before anything else. Without one the edges are tested before the
    // border, so a press in the shared strip resizes and does not move the window.
    if (!drag) {
        const Hit hit = !blocked && !move ? hit_edges(o, corner, p, e) : Hit{};
        if (hit.vertical || hit.horizontal) {
            if (widgets::clicked()) {
                const double now = clock::now();
                const double last = LAST_PRESS.slot();
                LAST_PRESS.slot() = now;
                // A second quick press on an edge returns to the default size instead of starting
                // a resize. The press time is stored either way, so a third quick press resets as
                // well.
                if (now - last < DOUBLE_PRESS_S) {
                    SIZE.slot().reset();
                } else {
                    // The starting pointer and size are kept, and later frames compute from them,
                    // so rounding does not add up during the drag. The size is stored without the
                    // scale k.
                    drag = Drag{p, hit.vertical, hit.horizontal, {o.w / k, o.h / k}};
                }
            }
            cursor::slots().system = resize_cursor(hit, corner);
            taken = true;
        } else if (move) {
            if (!down || held) {
                // The window was following the pointer up to here; with MOVE cleared, the next
                // frame docks it in the corner nearest to where it was let go.
                CORNER.slot() = corner_at(o, area);
                move.reset();
            }
            cursor::slots().system = CURSOR_MOVE;
            taken = true;
        } else if (!blocked && inside(o, p) && !inside(P, p)) {
            cursor::slots().system = CURSOR_MOVE;
            taken = true;
            // Keeping the offset from the window's corner prevents a jump when the move begins.
            if (widgets::clicked()) move = Move{1, {p.x - o.x, p.y - o.y}};
        }
    } else if (held) {
        // The last size was already written to SIZE during the drag, so ending it loses nothing.
        drag.reset();
    } else if (down) {
        float dx = p.x - drag->start.x, dy = p.y - drag->start.y;
        // Signs are turned so that pulling away from the docked corner is positive. For a window
        // docked right, 20 pixels to the left become +20 and widen it by 20 / k.
        if (right_side(corner)) dx = -dx;
        if (!top_side(corner)) dy = -dy;
        float w = drag->size.x, h = drag->size.y;
        if (drag->vertical) w = std::max(w + dx / k, 120.0f);
        if (drag->horizontal) h = std::max(h + dy / k, 120.0f);
        const float a = static_cast<float>(std::max(map.width, 1)) /
                        static_cast<float>(std::max(map.height, 1));
        // The width that suits the dragged height, and below it the height that suits the dragged
        // width, both with the border set aside so that the picture keeps the map's aspect.
        const float wide = (h - BORDER) * a + BORDER;
        const float tall = (w - BORDER) / a + BORDER;
        std::array<float, 2> size{w, tall};
        if (drag->vertical && !drag->horizontal) {
            size = {w, tall};
        } else if (!drag->vertical && drag->horizontal) {
            // An edge drag follows its own axis. A corner drag takes whichever candidate has the
            // larger area: on a square map, 300 wide and 400 high compares 300 x 300 with 400 x
            // 400 and takes the latter.
            size = {wide, h};
        } else if (w * tall < wide * h) {
            size = {wide, h};
        }
        // The wish passes through the same limits as the layout, and the limited size is stored.
        // Otherwise SIZE could run past the edge of the area and the pointer would have to travel
        // back before anything changed.
        const gfx::Rect fitted = outer_sized(area, k, size, a, corner);
        SIZE.slot() = std::array<float, 2>{fitted.w / k, fitted.h / k};
        cursor::slots().system = resize_cursor({drag->vertical, drag->horizontal}, corner);
        taken = true;
    } else {
        drag.reset();
    }

    // 9. The result.
    if (taken || blocked || widgets::SWALLOWED.slot() || held || !down || !inside(P, p) ||
        s <= 0.0f)
        return std::nullopt;
    // Undoes the drawing transform: pixels to cells, less the half cell, with rows turned back
    // into map units.
    return gfx::Vec2{(p.x - P.x) / s - 0.5f, ((p.y - P.y) / s - 0.5f) * rh};
}

// The list takes the minimap's width and whole rows only: ten armies at a row height of 18 with
// 100 pixels of space give 5 rows, 90 pixels. No armies, or no room for even one row, means no
// list. army_list and list_under_pointer both ask here, so drawing and pointer test agree.
std::optional<gfx::Rect> list_area(const rules::game::Game& game, gfx::Rect minimap, float bottom) {
    const std::size_t n = rules::game::visible_armies(game).size();
    if (n == 0) return std::nullopt;
    const float k = chrome::k();
    const float rh = std::max(std::round(18.0f * k), 14.0f);
    const float top = minimap.y + minimap.h + 4.0f * k;
    const float space = bottom - 4.0f * k - top;
    if (rh > space) return std::nullopt;
    const float q = std::floor(space / rh);
    return gfx::Rect{minimap.x, top, minimap.w, std::min(static_cast<float>(n) * rh, q * rh)};
}

bool list_under_pointer(const rules::game::Game& game, gfx::Rect minimap, float bottom) {
    const std::optional<gfx::Rect> r = list_area(game, minimap, bottom);
    return r && inside(*r, widgets::pointer());
}

// Shortens a name from its end until it fits together with an ellipsis. A name that fits is
// returned unchanged. If even one character is too wide, the ellipsis stands alone, whatever its
// width.
std::string fit_name(std::string_view name, float size, float width) {
    if (widgets::measure(name, size).width <= width) return std::string(name);
    std::string cut(name);
    while (!cut.empty()) {
        // Steps back over UTF-8 continuation bytes to the start of the last character, so a
        // multi-byte letter is removed whole.
        std::size_t end = cut.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
        cut.resize(end);
        if (widgets::measure(cut + "\xE2\x80\xA6", size).width <= width) break;
    }
    return cut + "\xE2\x80\xA6";
}

// Draws the visible armies as rows and returns the map centre of the one clicked. The fallback
// name stands in for an army without a name of its own.
std::optional<gfx::Vec2> army_list(const rules::game::Game& game, gfx::Rect minimap, float bottom,
                                   std::string_view fallback_name) {
    const std::optional<gfx::Rect> r = list_area(game, minimap, bottom);
    if (!r) return std::nullopt;
    const std::vector<rules::game::ArmyIndex> armies = rules::game::visible_armies(game);
    const std::size_t n = armies.size();
    const float k = chrome::k();
    // Must equal the row height in list_area, because the number of rows is recovered by dividing
    // the list's height by it.
    const float rh = std::max(std::round(18.0f * k), 14.0f);
    const float T = 12.0f * k;
    const std::size_t m = std::max<std::size_t>(1, static_cast<std::size_t>(r->h / rh));
    const gfx::Vec2 p = widgets::pointer();
    std::size_t& top = LIST_TOP.slot();
    if (inside(*r, p) && !input::HELD.slot()) {
        const float wheel = input::mouse_wheel().y;
        if (wheel > 0 && top > 0) --top;
        if (wheel < 0) ++top;
    }
    // This bound also covers stepping past the end with the wheel and armies that have vanished
    // since the last frame. With 10 armies and 5 rows the first row shown is at most number 5,
    // counted from 0.
    top = std::min(top, n > m ? n - m : 0);
    const gfx::Color enemy = option_color("ColorMarkEnemy", rgb(255, 66, 0));
    const gfx::Color friendly = option_color("ColorMarkAlly", rgb(0, 160, 255));
    gfx::draw_rectangle(r->x, r->y, r->w, r->h, {0, 0, 0, 0.55f});
    std::optional<gfx::Vec2> result;
    for (std::size_t i = 0; i < m && top + i < n; ++i) {
        const float y = r->y + static_cast<float>(i) * rh;
        // Both ends are inclusive, so a pointer exactly on the line between two rows hovers both,
        // and the lower row's result is the one returned.
        const bool hovered = p.x >= r->x && p.x <= r->x + r->w && p.y >= y && p.y <= y + rh;
        if (hovered) gfx::draw_rectangle(minimap.x, y, minimap.w, rh, {1, 1, 1, 0.14f});
        const rules::world::Army& a = game.world.armies[armies[top + i]];
        const gfx::Color c = ally(game, a) ? friendly : enemy;
        gfx::draw_circle(minimap.x + 7 * k, y + rh / 2, 3.5f * k, {0, 0, 0, 1});
        gfx::draw_circle(minimap.x + 7 * k, y + rh / 2, 2.5f * k, c);
        std::string_view name = a.shown_name();
        if (name.empty()) name = fallback_name;
        const std::string shown = fit_name(name, T, minimap.w - 20 * k);
        chrome::shadow_text(shown, minimap.x + 16 * k, y + rh / 2 + 0.36f * T, T, c);
        if (hovered && widgets::clicked()) {
            const rules::map::Tile t = a.tile(game.world.map);
            const auto [cx, cy] = game.world.map.center(t.x, t.y);
            result = gfx::Vec2{cx, cy};
        }
    }
    return result;
}

}  // namespace ui::minimap
