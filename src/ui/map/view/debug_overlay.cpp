/*
 * Works in two stages: the builders turn the game and the camera into lists of coloured tiles,
 * marks and text lines, and draw_debug_overlay then paints those lists. The grid goes down first,
 * then points, then buildings, and last the header with the pointer's box. Map labels share one
 * list of placed boxes, made anew for each draw, so an earlier label keeps its space and a later
 * one is shortened or dropped. The marks serve twice, for the labels on the map and for the
 * pointer's box. The header and the pointer's box bypass the list and cover what lies under them.
 */
#include "ui/map/view/debug_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"
#include "gfx/draw.h"
#include "rules/day/event_world.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/world/world.h"
#include "ui/input/keymap.h"
#include "ui/map/camera/camera.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::world_view {

namespace {

// The alphas are low so that the map shows through. Slow land has the green of other land at twice
// the alpha, 0.12 against 0.06.
constexpr gfx::Color WATER_OK{0.2f, 0.5f, 1.0f, 0.09f};
constexpr gfx::Color BLOCKED{0.9f, 0.1f, 0.1f, 0.14f};
constexpr gfx::Color LAND_OK{0.1f, 0.9f, 0.2f, 0.06f};
constexpr gfx::Color LAND_SLOW{0.1f, 0.9f, 0.2f, 0.12f};

float line_width(std::string_view line, float size) {
    return widgets::measure(line, size).width;
}

// Casting a double that does not fit the integer is undefined, so the value is clamped first: 1e12
// gives 2147483647. The cast then drops the fraction, so 3.9 gives 3.
std::int32_t clamp_i32(double v) {
    // NaN alone differs from itself. std::clamp would pass it on to the cast, as its comparisons
    // with NaN are false.
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(
        std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

// Two lines at size 13, the wider 50, give a box 58 wide and 2 * 15 + 4 = 34 high. No lines give 8
// by 4.
gfx::Rect label_box(float size, std::span<const std::string> lines, gfx::Vec2 at) {
    float widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, line_width(line, size));
    return {at.x, at.y, 8.0f + widest, (size + 2.0f) * static_cast<float>(lines.size()) + 4.0f};
}

// The comparisons are inclusive: a box from x 0 to 10 collides with one starting at x 10 if their
// heights meet as well.
bool boxes_touch(const gfx::Rect& a, const gfx::Rect& b) {
    return b.x <= a.x + a.w && a.x <= b.x + b.w && b.y <= a.y + a.h && a.y <= b.y + b.h;
}

// Three lines give 3, 1 or 0, never 2. An empty label gives 0 whether or not its place is free.
std::size_t label_fit(float size, std::span<const gfx::Rect> placed,
                      std::span<const std::string> lines, gfx::Vec2 at) {
    const auto free = [&](const gfx::Rect& box) {
        return std::none_of(placed.begin(), placed.end(),
                            [&](const gfx::Rect& p) { return boxes_touch(box, p); });
    };
    if (free(label_box(size, lines, at))) return lines.size();
    // The empty test must come first, since first(1) on an empty span is undefined.
    if (lines.empty() || !free(label_box(size, lines.first(1), at))) return 0;
    return 1;
}

bool place_label(float size, std::vector<gfx::Rect>& placed, std::span<const std::string> lines,
                 gfx::Vec2 at, gfx::Color first) {
    const std::size_t kept = label_fit(size, placed, lines, at);
    // Zero means dropped only when there were lines to keep. An empty label goes on as a bare box
    // and returns true.
    if (kept == 0 && !lines.empty()) return false;
    const std::span<const std::string> shown = lines.first(kept);
    draw_label_box(size, shown, at, first);
    // Records the box of the lines shown, not of the whole label, so a shortened label blocks only
    // the space it uses.
    placed.push_back(label_box(size, shown, at));
    return true;
}

void draw_label_box(float size, std::span<const std::string> lines, gfx::Vec2 at,
                    gfx::Color first) {
    const gfx::Rect box = label_box(size, lines, at);
    gfx::draw_rectangle(box.x, box.y, box.w, box.h, LABEL_BACK);
    const float native = ka_font::native_size(ka_font::FACE.slot(), size);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // At size 13 the baselines lie 13, 28 and 43 below the top, the same 15 a line that
        // label_box counts. The 4 on the left is half of the 8 it adds to the width.
        const float baseline = at.y + (size + 2.0f) * static_cast<float>(k + 1) - 2.0f;
        widgets::text_exact(lines[k], at.x + 4.0f, baseline, native,
                            k == 0 ? first : gfx::Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
}

std::vector<std::string> event_lines(const rules::events::EventEngine& engine,
                                     const rules::events::Place& place) {
    std::vector<std::string> out;
    for (const std::uint16_t n : engine.events_at(place)) {
        std::string title;
        // Event numbers count from 1, so event 1 is at index 0. A number outside the list keeps an
        // empty title, and its line is still written.
        if (n >= 1 && n <= engine.events.size())
            title = std::string(base::unicode::trim(engine.events[n - 1u].title_text()));
        std::string line = fmt::format("E{} \u00ab{}\u00bb", n, title);
        if (const std::uint32_t times = engine.times_fired(n); times != 0)
            line += fmt::format(" \u00d7{}", times);
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<GridTile> debug_grid(const rules::game::Game& game, const Camera& camera) {
    std::vector<GridTile> out;
    const rules::map::TileMap& map = game.world.map;
    const float zoom = camera.tile_px;
    // Zoom is a divisor below. Written this way round, the test also turns away NaN.
    if (!(zoom > 0.0f)) return out;
    const float f = camera.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    // Starts at least one tile before the view's edge. With scroll 100, zoom 32 and width 320, c0
    // is floor(2.125) = 2 and x1 is 2 + 10 + 3 = 15, so columns 2 to 14 are visited, less what the
    // map's bounds cut off.
    const double c0 = std::floor(camera.scroll.x / zoom - 1.0f);
    const double r0 = std::floor(camera.scroll.y / (zoom * f) - 1.0f);
    const std::int32_t x1 = std::min(map.width, clamp_i32(c0 + camera.size.x / zoom + 3.0));
    const std::int32_t y1 = std::min(map.height, clamp_i32(r0 + camera.size.y / (zoom * f) + 3.0));
    const bool by_ship = game.ship && game.ship->aboard;
    for (std::int32_t y = std::max(clamp_i32(r0), 0); y < y1; ++y) {
        for (std::int32_t x = std::max(clamp_i32(c0), 0); x < x1; ++x) {
            // A tile stays BLOCKED unless the cost lookup for the hero's way of travel finds
            // something.
            gfx::Color colour = BLOCKED;
            if (by_ship) {
                if (map.water_cost(x, y)) colour = WATER_OK;
            } else if (const std::optional<std::uint16_t> cost = map.cost(x, y)) {
                colour = *cost == 3 ? LAND_SLOW : LAND_OK;
            }
            const auto [cx, cy] = map.center(x, y);
            const gfx::Vec2 c = camera.screen_at({cx, cy});
            out.push_back({{c.x - zoom / 2.0f, c.y - zoom * f / 2.0f, zoom, zoom * f}, colour});
        }
    }
    return out;
}

std::vector<PointMark> debug_points(const rules::game::Game& game, const Camera& camera) {
    std::vector<PointMark> out;
    const rules::map::TileMap& map = game.world.map;
    const std::vector<rules::world::MapPoint>& points = game.world.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const rules::world::MapPoint& p = points[i];
        const rules::map::Tile tile{clamp_i32(p.x), clamp_i32(p.y)};
        const auto [cx, cy] = map.center(tile.x, tile.y);
        const gfx::Vec2 c = camera.screen_at({cx, cy});
        // The right and bottom edges are outside the view. The negated form also skips a centre
        // with a NaN coordinate.
        if (!(c.x >= camera.origin.x && c.x < camera.origin.x + camera.size.x &&
              c.y >= camera.origin.y && c.y < camera.origin.y + camera.size.y))
            continue;
        PointMark mark{tile, c, EVENT_POINT_MARK, std::nullopt, {}};
        std::string name = "event point";
        if (p.radius >= 1) {
            mark.colour = LANTERN_MARK;
            // The extra half tile carries the ring from the centre past the last tile's middle:
            // radius 2 at 32 pixels a tile gives 80.
            mark.ring = (static_cast<float>(p.radius) + 0.5f) * camera.tile_px;
            name = fmt::format("lantern r{}{}", p.radius, p.lit ? ", lit" : "");
        }
        // Comes from the index among all points, so scrolling others out of view does not renumber
        // it. The script lookup below uses the same number.
        const std::uint8_t number = rules::game::point_number(i);
        mark.lines.push_back(fmt::format("#{} {} ({}, {})", number, name, tile.x, tile.y));
        if (game.script) {
            for (std::string& line : event_lines(**game.script, rules::events::Point{number}))
                mark.lines.push_back(std::move(line));
        }
        out.push_back(std::move(mark));
    }
    return out;
}

std::vector<PlaceMark> debug_places(const rules::game::Game& game, const Camera& camera) {
    std::vector<PlaceMark> out;
    const rules::map::TileMap& map = game.world.map;
    for (std::size_t i = 0; i < game.world.locations.size(); ++i) {
        const rules::world::Location& l = game.world.locations[i];
        if (l.id == 0) continue;
        const rules::map::Tile tile{l.tile.first, l.tile.second};
        // Stores the index in the world's list, not in the result, as the two part once a location
        // with id 0 is skipped. A location out of view is still returned, without a centre,
        // because pointer_box may need its lines.
        PlaceMark mark{i, tile, std::nullopt, {}};
        const auto [cx, cy] = map.center(tile.x, tile.y);
        const gfx::Vec2 c = camera.screen_at({cx, cy});
        if (c.x >= camera.origin.x && c.x < camera.origin.x + camera.size.x &&
            c.y >= camera.origin.y && c.y < camera.origin.y + camera.size.y)
            mark.centre = c;
        mark.lines.push_back(
            fmt::format("B{} {} ({}, {})", l.id, base::unicode::trim(l.name), tile.x, tile.y));
        if (game.script) {
            for (std::string& line : event_lines(**game.script, rules::events::Building{l.id}))
                mark.lines.push_back(std::move(line));
        }
        out.push_back(std::move(mark));
    }
    return out;
}

gfx::Vec2 place_label_at(const Camera& camera, gfx::Vec2 centre) {
    const float f = camera.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    return {centre.x - 40.0f, centre.y - camera.tile_px * f};
}

std::vector<std::string> debug_header(const rules::game::Game& game,
                                      std::optional<rules::map::Tile> pointer) {
    const rules::map::Tile hero = rules::game::tile(game);
    std::vector<std::string> lines{
        fmt::format("Debug ({})", keymap::display(keymap::key(keymap::Action::Debug))),
        fmt::format("Hero at ({}, {}), {}", hero.x, hero.y, game.clock.label())};
    if (pointer) lines.push_back(fmt::format("Pointer at ({}, {})", pointer->x, pointer->y));
    return lines;
}

std::optional<PointerBox> pointer_box(const rules::game::Game& game,
                                      std::span<const PointMark> points,
                                      std::span<const PlaceMark> places,
                                      std::optional<rules::map::Tile> pointer) {
    if (!pointer) return std::nullopt;
    std::optional<PointerBox> out;
    // When several points share the tile, the last one wins.
    for (const PointMark& m : points)
        if (m.tile == *pointer) out = PointerBox{m.lines, m.colour};
    // A covering location with id 0 has no mark, so the point's lines then stay.
    if (const std::optional<std::size_t> covering = game.world.location_covering(*pointer)) {
        for (const PlaceMark& p : places)
            if (p.location == *covering) out = PointerBox{p.lines, PLACE_MARK};
    }
    return out;
}

void draw_debug_overlay(const rules::game::Game& game, const Camera& camera,
                        std::optional<rules::map::Tile> pointer) {
    if (camera.tilt) return;
    for (const GridTile& t : debug_grid(game, camera))
        gfx::draw_rectangle(t.rect.x, t.rect.y, t.rect.w, t.rect.h, t.colour);
    // Clearing the pointer here removes both its header line and its box.
    if (pointer && !game.world.map.inside(pointer->x, pointer->y)) pointer.reset();
    const float f = camera.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    const float zoom = camera.tile_px;
    std::vector<gfx::Rect> placed;
    const std::vector<PointMark> points = debug_points(game, camera);
    for (const PointMark& m : points) {
        if (m.ring) gfx::draw_circle_lines(m.centre.x, m.centre.y, *m.ring, 1.0f, LANTERN_RING);
        gfx::draw_rectangle_lines(m.centre.x - zoom / 2.0f, m.centre.y - zoom * f / 2.0f, zoom,
                                  zoom * f, 2.0f, m.colour);
        gfx::draw_circle(m.centre.x, m.centre.y, 4.0f, m.colour);
        place_label(DEBUG_TEXT, placed, m.lines, {m.centre.x + 6.0f, m.centre.y + 6.0f}, m.colour);
    }
    // Placed after the points, so their labels have first claim on the space.
    const std::vector<PlaceMark> places = debug_places(game, camera);
    for (const PlaceMark& p : places) {
        // The first line is the building's own, so more than one means that the engine has events
        // for it.
        if (p.centre && p.lines.size() > 1)
            place_label(DEBUG_TEXT, placed, p.lines, place_label_at(camera, *p.centre), PLACE_MARK);
    }
    const std::vector<std::string> header = debug_header(game, pointer);
    const gfx::Vec2 corner{camera.origin.x + 8.0f, camera.origin.y + 8.0f};
    draw_label_box(DEBUG_TEXT, header, corner, DEBUG_HEADER);
    // The 15 is DEBUG_TEXT + 2 and must change with it. A header of two lines is 34 high and this
    // box starts 40 below the corner, which leaves a gap of 6.
    if (const std::optional<PointerBox> box = pointer_box(game, points, places, pointer)) {
        draw_label_box(DEBUG_TEXT, box->lines,
                       {corner.x, corner.y + 15.0f * static_cast<float>(header.size()) + 10.0f},
                       box->colour);
    }
}

}  // namespace ui::world_view
