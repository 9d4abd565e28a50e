/*
 * Builds the summary window's data once and paints it anew on each frame. `open` packs a chronicle
 * summary and the map bounds into a View; `frame` hands that to `draw`, which works out font
 * sizes, asks `layout` for the boxes, paints picture, highlights and totals into them and turns
 * buttons and keys into one answer code. Measuring and painting are separate passes over the same
 * text, so the row steps and cell margins in `highlights_need` and `layout_at` must match those in
 * `draw_highlights` and `draw_totals`.
 */
#include "ui/games/summary.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "ka/markup.h"
#include "rules/events/chronicle_text.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_context.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/core/scale.h"
#include "ui/display/display_fit.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::summary {

namespace {

constexpr gfx::Color BACKDROP{20 / 255.0f, 18 / 255.0f, 16 / 255.0f, 1.0f};
constexpr gfx::Color HEADING{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color TEXT{0.93f, 0.9f, 0.82f, 1.0f};
constexpr gfx::Color LABEL{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color PICTURE_FRAME{0.62f, 0.64f, 0.62f, 1.0f};
constexpr gfx::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr gfx::Color WON{0.94f, 0.94f, 0.94f, 1.0f};
constexpr gfx::Color LOST{0.92f, 0.22f, 0.18f, 1.0f};
constexpr gfx::Color PENNANT{0.95f, 0.75f, 0.25f, 1.0f};
constexpr gfx::Color BONE{0.94f, 0.93f, 0.9f, 1.0f};

// Shares of the body size that `layout` tries in turn, largest first because the first that fits
// is taken. A body of 11 gives 11, 10.12, 9.35, 8.58 and 7.7.
constexpr float LADDER[] = {1.0f, 0.92f, 0.85f, 0.78f, 0.7f};

// The eight totals: label and value, column 0 first.
std::array<std::pair<std::string_view, std::uint64_t>, 8> totals_of(
    const rules::chronicle::Totals& t) {
    // The labels are translation keys, passed through i18n::tr where they are measured and drawn.
    // Their order fixes the grid: entries 0 to 3 fill the left column, 4 to 7 the right.
    return {{{"Days", t.days},
             {"Battles won", t.battles_won},
             {"Battles lost", t.battles_lost},
             {"Our losses", t.own_losses},
             {"Their losses", t.foe_losses},
             {"Places taken", t.places_taken},
             {"Artefacts got", t.artefacts_got},
             {"Quests done", t.quests_done}}};
}

// The height estimate and the drawing both wrap through here, so they agree on the number of rows
// as long as the same font face is current for both.
std::vector<std::string> wrap_markup(std::string_view text, float width, float size) {
    std::vector<std::string> out;
    const auto measure = [size](char32_t c) { return widgets::glyph_width(c, size); };
    for (const auto& row : ka::markup::wrap(text, width, measure)) out.push_back(row.text);
    return out;
}

// 1.8 headings for the title, then four rows of 1.5 body sizes, as `draw_totals` spaces them. Size
// and heading 11 give 19.8 + 66 = 85.8.
float totals_height(float size, float heading) {
    return 1.8f * heading + 6.0f * size;
}

// The cap height of the face's bitmap font, or 11 when there is no font or its height is not
// positive.
float native_of(ka_font::Face face) {
    const auto cap = ka_font::with_face(face, [] {
        return ka_font::with_current([](const ka_font::BitmapFont& f) { return f.cap_height; });
    });
    return cap && *cap > 0.0f ? *cap : 11.0f;
}

// The right and bottom edges are exclusive. With signed 64-bit coordinates a negative one compares
// as below the unsigned bounds instead of wrapping to a large value.
bool inside(const Bounds& b, std::int64_t x, std::int64_t y) {
    return x >= b[0] && y >= b[1] && x < b[2] && y < b[3];
}

// The layout at one body size; whether everything fits in it.
std::pair<Layout, bool> layout_at(const LayoutInput& in, float size) {
    const auto [X, Y, W, H] = in.content;
    const float k = in.k;
    const float p = 8.0f * k;
    const float b = 36.0f * k * std::max(1.0f, in.text_size);
    const float B = Y + H - p - b;
    const float T = Y + p;
    // The height for the parts between the top padding and the gap above the buttons, held at 0 in
    // a tiny window. Content 540 high from y 0, with k and text size 1, gives B 496, T 8 and A
    // 480.
    const float A = std::max(0.0f, B - p - T);
    const float h = in.heading;
    const float TH = totals_height(size, h);
    const float widest = in.widest_cell ? in.widest_cell(size) : 0.0f;
    Layout out;
    out.size = size;
    out.buttons = {X + (W - 160.0f * k) / 2.0f, B, 160.0f * k, b};
    if (!in.stacked) {
        // The square picture takes the height the totals leave: A 480 less totals of 85.8 and a
        // gap of 8 makes a side of 386.2.
        const float P = std::max(0.0f, A - TH - p);
        out.picture = {X + p, T, P, P};
        // The left column takes the largest of the picture's side, 36% of the content and two of
        // the widest cells, the last capped at 70%. Dividing by 0.9 undoes the margin in the fit
        // test below: a widest cell of 200 asks for 444.4.
        const float L = std::max({P, 0.36f * W, std::min(2.0f * widest / 0.9f, 0.7f * W)});
        const float ty = T + P + p;
        out.totals = {X + p, ty, L, std::max(0.0f, B - p - ty)};
        out.highlights = {X + 2.0f * p + L, T, std::max(0.0f, W - 3.0f * p - L), A};
    } else {
        // Stacked, the text width is known beforehand, so the highlights are measured first and
        // the picture gets the rest, but at least 30% of A unless the content is narrower. Where
        // that floor applies, the highlights lose height and the fit test can turn this size down.
        const float N = highlights_need(in.highlights, W - 2.0f * p, size, h).first;
        const float S =
            std::max(0.0f, std::min(W - 2.0f * p, std::max(A - N - TH - 2.0f * p, 0.3f * A)));
        out.picture = {X + (W - S) / 2.0f, T, S, S};
        const float ty = B - p - TH;
        out.totals = {X + p, ty, W - 2.0f * p, std::min(TH, std::max(0.0f, B - p - T))};
        const float hy = T + S + p;
        out.highlights = {X + p, hy, W - 2.0f * p, std::max(0.0f, ty - p - hy)};
    }
    // The highlights are measured at the width they really got. The 0.01 absorbs float rounding
    // where the column was sized to match the widest cell exactly.
    const bool fits =
        highlights_need(in.highlights, out.highlights.w, size, h).first <= out.highlights.h &&
        TH <= out.totals.h &&
        widest <= 0.9f * out.totals.w / 2.0f + 0.01f;  // the column is made for the widest

    return {out, fits};
}

// The bounds' picture in the box: scaled to fit with its proportions kept,
// centred.
gfx::Rect fitted_of(gfx::Rect box, const Bounds& b) {
    // At least one column and row, so an empty map does not divide by zero. Bounds of 40 by 20
    // tiles in a 200 by 200 box give scale 5, a 200 by 100 picture and 50 free above and below.
    const float cols = float(std::max(1u, b[2] - b[0]));
    const float rows = float(std::max(1u, b[3] - b[1]));
    const float scale = std::min(box.w / cols, box.h / rows);
    return {box.x + (box.w - cols * scale) / 2.0f, box.y + (box.h - rows * scale) / 2.0f,
            cols * scale, rows * scale};
}

// The wide black pass comes first, so the narrower coloured one over it keeps a dark rim.
void cross(gfx::Vec2 at, float d, float k, gfx::Color colour) {
    for (const auto& [w, c] : {std::pair{4.0f * k, BLACK}, std::pair{2.4f * k, colour}}) {
        gfx::draw_line(at.x - d, at.y - d, at.x + d, at.y + d, w, c);
        gfx::draw_line(at.x - d, at.y + d, at.x + d, at.y - d, w, c);
    }
}

// Paints from back to front, later marks covering earlier ones. Without a minimap callback in the
// slot, the marks stand on plain black.
void draw_picture(const rules::game::Game& game, const View& view, gfx::Rect box, float k) {
    gfx::draw_rectangle(box.x, box.y, box.w, box.h, BLACK);
    const auto& b = view.bounds;
    const gfx::Rect fitted = fitted_of(box, b);
    if (const auto& minimap = MINIMAP.slot()) minimap(game, fitted, b);
    const Picture pic = picture_of(game, view, box, k);
    const float line = std::max(2.5f * k, 2.0f);
    for (const auto& step : pic.route)
        gfx::draw_line(step.from.x, step.from.y, step.to.x, step.to.y, line, step.colour);
    for (const auto& c : pic.battles) cross(c.at, c.d, k, c.won ? WON : LOST);
    for (const auto& [at, f] : pic.places) {
        gfx::draw_line(at.x, at.y - f, at.x, at.y + 0.3f * f, 2.0f * k, BLACK);
        gfx::draw_triangle({at.x, at.y - f}, {at.x + 0.8f * f, at.y - 0.7f * f},
                           {at.x, at.y - 0.4f * f}, PENNANT);
    }
    if (pic.skull) {
        const auto [at, d, won] = *pic.skull;
        (void)won;
        gfx::draw_circle(at.x, at.y, d, BONE);
        gfx::draw_circle(at.x - 0.4f * d, at.y - 0.15f * d, 0.25f * d, BLACK);
        gfx::draw_circle(at.x + 0.4f * d, at.y - 0.15f * d, 0.25f * d, BLACK);
        gfx::draw_rectangle(at.x - 0.4f * d, at.y + 0.35f * d, 0.8f * d, 0.3f * d, BLACK);
    }
    gfx::draw_rectangle_lines(fitted.x, fitted.y, fitted.w, fitted.h, 1.0f, PICTURE_FRAME);
    chrome::silver_frame(box, std::max(1.0f, k));
}

void draw_highlights(const std::vector<std::string>& lines, gfx::Rect box, float size, float h,
                     ka_font::Face body, ka_font::Face head) {
    ka_font::with_face(
        head, [&] { chrome::shadow_text(i18n::tr("Highlights"), box.x, box.y + h, h, HEADING); });
    ka_font::with_face(body, [&] {
        // Start, step and gap are those of `highlights_need`; changed in one place alone, the
        // layout would accept a size whose text overruns its box.
        float y = box.y + 1.8f * h;
        const float step = std::round(1.15f * size);
        for (const auto& line : lines) {
            for (const auto& row : wrap_markup(line, box.w, size)) {
                widgets::text(row, box.x, y + 0.85f * size, size, TEXT);
                y += step;
            }
            y += 0.6f * size;
        }
    });
}

void draw_totals(const rules::chronicle::Totals& totals, gfx::Rect box, float size, float h,
                 ka_font::Face body, ka_font::Face head) {
    ka_font::with_face(
        head, [&] { chrome::shadow_text(i18n::tr("Totals"), box.x, box.y + h, h, HEADING); });
    ka_font::with_face(body, [&] {
        const float half = box.w / 2.0f;
        const auto pairs = totals_of(totals);
        // The index divided by 4 picks the column and the remainder the row: entry 5, Places
        // taken, stands in column 1, row 1.
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const float x = box.x + float(i / 4) * half;
            const float y = box.y + 1.8f * h + 1.5f * size * float(i % 4) + 0.85f * size;
            const std::string value = std::to_string(pairs[i].second);
            const float vw = widgets::measure(value, size).width;
            // The value ends at 90% of the half column; the label gets what remains before it,
            // less a third of the size, and is cut with an ellipsis beyond that. `widest_cell` in
            // `draw` adds the same third, so the fit test allows for this gap.
            const std::string label =
                widgets::ellipsize(i18n::tr(pairs[i].first), 0.9f * half - vw - size / 3.0f, size);
            widgets::text(label, x, y, size, LABEL);
            widgets::text(value, x + 0.9f * half - vw, y, size, TEXT);
        }
    });
}

}  // namespace

Bounds bounds_of(const rules::game::Game& game) {
    const auto& fog = game.fog;
    const std::int32_t w = std::max(game.world.map.width, 0);
    const std::int32_t h = std::max(game.world.map.height, 0);
    // The box starts inverted, so the first explored tile sets its four edges; x1 still at -1
    // after the scan means there was none.
    std::int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            if (!fog.explored(x, y)) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {0, 0, std::uint32_t(w), std::uint32_t(h)};
    // x1 and y1 are inclusive but the result's ends are exclusive, hence the margin of 3 plus 1.
    // Explored columns 10 to 20 on a map 100 wide give 7 to 24; the map's edges clamp the margin.
    return {std::uint32_t(std::max(0, x0 - 3)), std::uint32_t(std::max(0, y0 - 3)),
            std::uint32_t(std::min(w, x1 + 4)), std::uint32_t(std::min(h, y1 + 4))};
}

std::optional<Screen> open(const rules::game::Game& game, After after, bool defeat) {
    const auto& chapters = game.chronicle.chapters;
    if (chapters.empty()) return std::nullopt;
    // Decided before `after` is moved into the View. A game won in battle starts at the last
    // chapter, like the two ends.
    const bool hero = std::holds_alternative<screens::Hero>(after);
    const std::size_t first = hero ? 0 : chapters.size() - 1;
    const double minutes = game.clock.minutes;
    const std::uint64_t now = minutes > 0.0 ? game.clock.whole() : 0;
    auto summary = game.chronicle.summary(first, now, defeat);
    if (!summary) return std::nullopt;
    // The bounds are worked out here once, since their scan visits each map tile and `draw` runs
    // every frame.
    auto view =
        std::make_shared<View>(View{std::move(*summary), std::move(after), bounds_of(game)});
    return Screen(screens::Summary{std::move(view)});
}

// A line takes its rows at a rounded step plus a gap of 0.6 of the size. Size and heading 11 with
// one line of two rows need 19.8 + 2 x 13 + 6.6 = 52.4; without lines the title's height remains.
std::pair<float, std::size_t> highlights_need(const std::vector<std::string>& lines, float width,
                                              float size, float heading) {
    std::size_t count = 0;
    float height = 1.8f * heading;
    const float step = std::round(1.15f * size);
    for (const auto& line : lines) {
        const std::size_t n = wrap_markup(line, width, size).size();
        count += n;
        height += float(n) * step + 0.6f * size;
    }
    return {height, count};
}

// Shrinks the body size alone; heading, paddings and buttons keep theirs. If no size fits, the
// smallest is used all the same.
Layout layout(const LayoutInput& in) {
    for (const float f : LADDER) {
        auto [out, fits] = layout_at(in, in.body * f);
        if (fits) return out;
    }
    return layout_at(in, in.body * LADDER[std::size(LADDER) - 1]).first;
}

Picture picture_of(const rules::game::Game& game, const View& view, gfx::Rect box, float k) {
    Picture out;
    const auto& b = view.bounds;
    // The marks stand on the map's picture, which keeps its proportions in
    // the box: a tile's cell is the picture's, not the box's.
    const gfx::Rect map = fitted_of(box, b);
    const float cw = map.w / float(std::max(1u, b[2] - b[0]));
    const float ch = map.h / float(std::max(1u, b[3] - b[1]));
    const float side = std::min(cw, ch);
    // Half a tile leads to the tile's middle: with cells of 5 and bounds from column 7, column 7
    // lies 2.5 from the picture's left edge.
    const auto centre = [&](std::int64_t x, std::int64_t y) {
        return gfx::Vec2{map.x + (float(x - b[0]) + 0.5f) * cw,
                         map.y + (float(y - b[1]) + 0.5f) * ch};
    };
    const auto& route = view.summary.route;
    if (route.size() >= 2) {
        const float last = float(route.size() - 1);
        for (std::size_t i = 0; i + 1 < route.size(); ++i) {
            const auto& a = route[i];
            const auto& c = route[i + 1];
            // A step with either end outside the bounds is left out whole, not clipped, yet still
            // counts in the colour run.
            if (!inside(b, a.first, a.second) || !inside(b, c.first, c.second)) continue;
            // Rises from 0 towards 1 along the route and shifts the colour from blue to orange,
            // which shows the direction of travel. Five points give 0, 0.25, 0.5 and 0.75; the
            // check for two points keeps the divisor above zero.
            const float t = float(i) / last;
            out.route.push_back({centre(a.first, a.second),
                                 centre(c.first, c.second),
                                 {(70.0f + 185.0f * t) / 255.0f, (160.0f - 50.0f * t) / 255.0f,
                                  (255.0f - 215.0f * t) / 255.0f, 1.0f}});
        }
    }
    // Marks grow with the tiles but keep a least size on large maps. At k 1, cells of 10 give 11
    // and 22, cells of 3 the floors 7 and 12.
    const float d = std::max(7.0f * k, 1.1f * side);
    const float f = std::max(12.0f * k, 2.2f * side);
    for (const auto& site : view.summary.sites) {
        if (!site.captured) {
            if (inside(b, site.at.first, site.at.second))
                out.battles.push_back({centre(site.at.first, site.at.second), d, site.won});
            continue;
        }
        const auto& places = game.world.locations;
        // A captured site names its place by id, and the pennant stands on that place's own tile;
        // an id the world does not hold is skipped.
        const auto it = std::find_if(places.begin(), places.end(),
                                     [&](const auto& l) { return l.id == site.location; });
        if (it == places.end() || !inside(b, it->tile.first, it->tile.second)) continue;
        out.places.push_back({centre(it->tile.first, it->tile.second), f});
    }
    // The skull stands on the route's last point, so one point is enough, and a defeat with an
    // empty route shows none.
    if (view.summary.defeat && !route.empty() && inside(b, route.back().first, route.back().second))
        out.skull = Picture::Cross{centre(route.back().first, route.back().second), d, false};
    return out;
}

std::uint8_t draw(const rules::game::Game& game, View& view, std::unique_ptr<Screen>& boxed) {
    const float dp = display::DP.load();
    const bool touch = dp > 0.0f;
    display::WindowScale scale(touch ? dp : 0.0f);
    gfx::clear_background(BACKDROP);
    const float k = chrome::k();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    gfx::Rect rect;
    if (touch) {
        const auto insets = display::safe_insets();
        const float m = 6.0f * dp;
        rect = {insets.left + m, insets.top + m, sw - insets.left - insets.right - 2.0f * m,
                sh - insets.top - 2.0f * m};
    } else {
        // Leaves at least 8 units free on each side. A screen 1280 wide at k 1 gives a window 800
        // wide that starts at 240.
        const float w = std::min(sw - 16.0f, 800.0f * k);
        const float h = std::min(sh - 16.0f, 600.0f * k);
        rect = {(sw - w) / 2.0f, (sh - h) / 2.0f, w, h};
    }
    const auto styled = chrome::window_grown(rect, i18n::tr("Summary"), 0, true);

    const float factor = touch ? display::text_for(k, 480.0f, 211.0f)
                               : display::text_for(k * 0.9272152f, 480.0f, 211.0f);
    const ka_font::Face body_face = touch ? ka_font::Face::Body : ka_font::Face::Caption;
    const ka_font::Face head_face = ka_font::Face::Caption;
    const float s = native_of(body_face) * factor / 0.72f;
    const float h = native_of(head_face) * factor / 0.72f;

    const auto pairs = totals_of(view.summary.totals);
    LayoutInput in;
    in.content = styled.content;
    in.k = k;
    in.text_size = display::TEXT_SIZE.load();
    in.body = s;
    in.heading = h;
    in.stacked = touch && window_layout::portrait();
    in.highlights = rules::chronicle_text::highlight_lines(game, view.summary);
    // The layout calls this for each size it tries. It captures locals by reference, which holds
    // because `in` lives no longer than they do.
    in.widest_cell = [&](float size) {
        return ka_font::with_face(body_face, [&] {
            float widest = 0.0f;
            for (const auto& [label, value] : pairs) {
                widest = std::max(widest, widgets::measure(i18n::tr(label), size).width +
                                              widgets::measure(std::to_string(value), size).width +
                                              size / 3.0f);
            }
            return widest;
        });
    };
    // The body face must be current here, as the highlights are wrapped by glyph widths and later
    // drawn in that face.
    const Layout lay = ka_font::with_face(body_face, [&] { return layout(in); });

    draw_picture(game, view, lay.picture, k);
    draw_highlights(in.highlights, lay.highlights, lay.size, h, body_face, head_face);
    draw_totals(view.summary.totals, lay.totals, lay.size, h, body_face, head_face);

    const bool to_hero = std::holds_alternative<screens::Hero>(view.after);
    const std::string_view main = to_hero ? i18n::tr("Close") : i18n::tr("Next");
    const gfx::Rect row = lay.buttons;
    bool watch = false;
    bool leave = false;
    // With a session the row of 160k is split into two buttons of 76k with a gap of 8k; without
    // one the main button fills it.
    if (game.session) {
        const float p = 8.0f * k;
        const float half = (row.w - p) / 2.0f;
        watch = widgets::button(row.x, row.y, half, row.h, i18n::tr("Watch the record"), true);
        leave = widgets::button(row.x + half + p, row.y, half, row.h, main, true);
    } else {
        leave = widgets::button(row.x, row.y, row.w, row.h, main, true);
    }
    // Watching wins when both answers come in the same frame.
    if (watch) return WATCH;
    // Enter and Escape only while nothing lies over the window.
    const bool keys = !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
    leave = leave || styled.closed ||
            (keys && (input::is_key_pressed(widgets::keys::RETURN) ||
                      input::is_key_pressed(widgets::keys::ESCAPE)));
    if (!leave) return NOTHING;
    // `boxed` is filled just where the answer is GO_BOXED. The hero screen is copied, so the View
    // keeps its own.
    if (const auto* hero = std::get_if<screens::Hero>(&view.after)) {
        boxed = std::make_unique<Screen>(*hero);
        return GO_BOXED;
    }
    if (std::holds_alternative<screens::Victory>(view.after)) {
        boxed = std::make_unique<Screen>(screens::Victory{});
        return GO_BOXED;
    }
    return std::holds_alternative<VictoryEnd>(view.after) ? FINISH_VICTORY : END_GAME;
}

// Leaves the context untouched when there is no summary screen, View or game; otherwise it writes
// an answer each frame, NOTHING included.
void frame(AppContext& app, FrameContext& ctx) {
    auto* state = app.screen.get<screens::Summary>();
    if (!state || !state->view || !app.game) return;
    ctx.summary = draw(*app.game, *state->view, ctx.summary_screen);
}

}  // namespace ui::summary
