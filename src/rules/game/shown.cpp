/*
 * Works out what to draw between two rule steps, without changing the game. The seconds since the
 * step began become a progress from 0 to 1, and segment finds which move of an army's walk that
 * falls in. The drawn point and the hidden test both use that segment, so they agree on the move
 * shown. The rules have already put everyone at the end of the step, so drawing runs from the past
 * up to the present position.
 */
#include "rules/game/shown.h"

#include "base/num.h"
#include "rules/game/routes.h"

#include <algorithm>
#include <cmath>

namespace rules::game {

namespace {

constexpr float GLIDE_SECONDS = 0.15f;

// The step's progress 0 to 1; a NaN counts as a step drawn.
float progress(float since_step) {
    // Negated so that a NaN fails the comparison and takes this branch. Halfway, at 0.075 s, the
    // result is 0.5.
    if (!(since_step < GLIDE_SECONDS)) return 1.0f;
    if (!(since_step > 0.0f)) return 0.0f;
    return std::min(1.0f, since_step / GLIDE_SECONDS);
}

// The current move k of a usable walk, the share [h, l) of the step it
// spans and the local progress t within it.
struct Segment {
    std::size_t k = 0;
    float h = 0.0f;
    float l = 1.0f;
    float t = 1.0f;
    // False for a move that spans no time or is finished; the army then counts as standing.
    bool under_way() const { return h < l && t < 1.0f; }
};

std::optional<Segment> segment(const world::Army& army, float g) {
    const world::Walk& w = army.walk;
    // A walk is usable only if it ends exactly at the army's position and has one more point than
    // moves. Callers rely on this when they read point k + 1.
    if (w.points.empty() || w.points.back() != army.pos || w.minutes.empty() ||
        w.points.size() != w.minutes.size() + 1) {
        return std::nullopt;
    }
    // Keeps the division below away from zero when no minutes are banked.
    const float span = std::max(w.banked, 0.001f);
    Segment s;
    const std::size_t last = w.minutes.size() - 1;
    // With 10 minutes banked and moves of 4 and 6 minutes, move 0 spans 0 to 0.4 and move 1 spans
    // 0.4 to 1. At g = 0.7 this gives k = 1 and t = 0.3 / 0.6 = 0.5.
    for (std::size_t k = 0; k <= last; ++k) {
        // The last move always ends at 1, so rounding or minutes that fall short of the bank leave
        // no gap.
        const float l = k == last ? 1.0f : std::min(1.0f, s.h + w.minutes[k] / span);
        s.k = k;
        s.l = l;
        if (g < l || k == last) break;
        s.h = l;
    }
    // A move with an empty share counts as finished instead of dividing by zero.
    s.t = s.h < s.l ? std::min(1.0f, std::max(0.0f, (g - s.h) / (s.l - s.h))) : 1.0f;
    return s;
}

map::Tile tile_of(const map::TileMap& m, Point p) {
    return m.tile_at(p.first, p.second);
}

// Hidden: an enterable location at the end cell and any location at the
// start cell.
bool inside_building(const world::World& w, map::Tile from, map::Tile to) {
    return w.location_at(to).has_value() && w.location_covering(from).has_value();
}

// The hero's step being drawn: a glide that ends where he stands.
const std::pair<Point, Point>* glide_drawn(const Game& game) {
    if (!game.hero_glide || game.hero_glide->second != game.pos) return nullptr;
    if (!(game.since_step < GLIDE_SECONDS)) return nullptr;
    return &*game.hero_glide;
}

}  // namespace

Point hero_shown_point(const Game& game) {
    if (!game.hero_glide || game.hero_glide->second != game.pos || !(game.since_step < 0.15f))
        return game.pos;
    // Straight-line blend from the glide's start: at 0.075 s he is drawn halfway.
    const float t = std::clamp(game.since_step / 0.15f, 0.0f, 1.0f);
    const auto& [from, to] = *game.hero_glide;
    return {from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t};
}

Point army_display_pos(const Game& game, const world::Army& army) {
    const auto s = segment(army, progress(game.since_step));
    // Without a usable walk the army is drawn where it stands.
    if (!s) return army.pos;
    const Point a = army.walk.points[s->k];
    const Point b = army.walk.points[s->k + 1];
    return {a.first + s->t * (b.first - a.first), a.second + s->t * (b.second - a.second)};
}

std::optional<std::uint64_t> army_walk_frame(const Game& game, const world::Army& army) {
    if (army.path.empty()) return std::nullopt;
    const double g = progress(game.since_step);
    // The clock already shows the end of the stretch, so the part not yet drawn is taken off. At
    // minute 125 after a stretch of 10, progress 0.5 shows minute 120, which is ten-minute step 12
    // and so frame 3.
    const double shown = game.clock.minutes - double{game.stretch_minutes} * (1.0 - g);
    const auto tens = base::sat_cast<std::int64_t>(std::floor(shown / 10.0));
    // The mask keeps the low two bits, 0 to 3 even for a negative count, so the frame changes
    // every ten shown minutes and repeats after forty.
    return 3 + static_cast<std::uint64_t>(tens & 3);
}

bool army_hidden(const Game& game, const world::Army& army) {
    const world::World& w = game.world;
    map::Tile to = army.tile(w.map);
    // An army not under way has the same start and end cell, so both building tests apply to the
    // cell it stands on.
    map::Tile from = to;
    if (const auto s = segment(army, progress(game.since_step)); s && s->under_way()) {
        from = tile_of(w.map, army.walk.points[s->k]);
        to = tile_of(w.map, army.walk.points[s->k + 1]);
    }
    return inside_building(w, from, to);
}

bool hero_hidden(const Game& game) {
    const map::Tile to = tile(game);
    const auto* glide = glide_drawn(game);
    // Without a glide being drawn, start and end are both his own cell.
    const map::Tile from = glide ? tile_of(game.world.map, glide->first) : to;
    return inside_building(game.world, from, to);
}

std::vector<ArmyIndex> visible_armies(const Game& game) {
    const world::World& w = game.world;
    std::vector<ArmyIndex> out;
    for (std::size_t i = 0; i < w.armies.size(); ++i) {
        const map::Tile t = w.armies[i].tile(w.map);
        // Cells outside the fog's grid are skipped before the fog is asked about them.
        if (t.x < 0 || t.y < 0 || t.x >= game.fog.width || t.y >= game.fog.height) continue;
        if (game.fog.enabled && !game.fog.explored(t.x, t.y)) continue;
        // Uses the same enterable-cell lookup as the end cell in inside_building.
        if (w.location_at(t)) continue;
        out.push_back(i);
    }
    return out;
}

std::vector<map::Tile> unshown_cells(const Game& game) {
    std::vector<map::Tile> out;
    // The waiting reveals come first, then the held ones.
    for (const Shown& s : game.reveals) out.insert(out.end(), s.cells.begin(), s.cells.end());
    for (const auto& [stamp, s] : game.held_reveals) {
        out.insert(out.end(), s.cells.begin(), s.cells.end());
    }
    return out;
}

std::optional<Point> display_heading(const Game& game) {
    // While a glide is drawn he looks at its end, even if the path already leads on.
    if (const auto* glide = glide_drawn(game)) return glide->second;
    if (game.path.empty()) return std::nullopt;
    const map::Tile next = game.path.front();
    return game.world.map.center(next.x, next.y);
}

std::optional<Point> standing_heading(const Game& game) {
    if (!game.facing) return std::nullopt;
    // Starts from the point where he is drawn, so the heading moves with him during a glide.
    Point d = game.pos;
    if (const auto* glide = glide_drawn(game)) {
        const float g = std::min(1.0f, std::max(0.0f, game.since_step / GLIDE_SECONDS));
        const auto [a, b] = *glide;
        d = {a.first + g * (b.first - a.first), a.second + g * (b.second - a.second)};
    }
    const auto [fx, fy] = *game.facing;
    // The row of the cell he stands on by the rules, not of the drawn point; its parity decides
    // the hex shift.
    const std::int64_t row = tile(game).y;
    float dx = static_cast<float>(fx);
    float dy = 0.0f;
    if (game.world.map.grid.kind() == map::Grid::Hex) {
        // Odd hex rows lie half a cell further along x. One row down from row 2 adds 0.5, and from
        // row 3 takes 0.5 off, before the step's own fx.
        dx += 0.5f * static_cast<float>((row + fy) & 1) - 0.5f * static_cast<float>(row & 1);
        dy = static_cast<float>(fy) * map::HEX_ROW;
    } else {
        dy = static_cast<float>(fy) * map::SQUARE_ROW;
    }
    return Point{d.first + dx, d.second + dy};
}

std::vector<bool> occupied_locations(const Game& game) {
    std::vector<bool> out(game.world.locations.size(), false);
    auto mark = [&](std::optional<std::uint64_t> at) {
        // An index past the list is ignored, and several visitors to one location set the same
        // flag.
        if (at && *at < out.size()) out[static_cast<std::size_t>(*at)] = true;
    };
    mark(game.location);
    for (const world::Army& a : game.world.armies) mark(a.mind.standing);
    return out;
}

}  // namespace rules::game
