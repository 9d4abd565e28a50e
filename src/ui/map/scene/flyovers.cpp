/*
 * Computes and draws the crossing of the current clock window from the time and the view alone.
 * draw asks flight_at for the path, then places either the sleigh with its sparkles or the flock
 * of birds along it. The random choices are hashes of the window's number, so a later frame of the
 * same window finds the same flight without stored state. Points go through one shared step that
 * hides them over unexplored cells and lifts the rest above the ground.
 */
#include "ui/map/scene/flyovers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/draw.h"
#include "rules/game/game.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/sharp.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view::flyover {

namespace {

// Each constant separates one random choice of a window from the others; two equal ones would tie
// their choices together, and changing one changes that choice in all windows.
constexpr std::uint64_t GOLDEN = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t START = 0x910a2dec382f022cull;
constexpr std::uint64_t HEADING = 0x6e73e372531ed427ull;
constexpr std::uint64_t START_X = 0x975835deadba0823ull;
constexpr std::uint64_t START_Y = 0x1d0b14e46a2cd100ull;
constexpr std::uint64_t REACH = 0x63033b0c12a49db7ull;
constexpr std::uint64_t SWAY = 0xbd64a5d91cc2beedull;
constexpr std::uint64_t FLOCK = 0x63cbe1e4e81f533aull;
// The sparkles' jitter stream; the sparkle's number is added to it.
constexpr std::uint64_t JITTER = 0x2545f4914f6cdd1dull;

float side(float v) {
    // The NaN test is needed because std::max would hand a NaN first argument back.
    return std::isnan(v) ? 1.0f : std::max(v, 1.0f);
}

}  // namespace

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double unit(std::uint64_t v, std::uint64_t c) {
    // The shift keeps the top 24 bits and the divisor is 2 to the 24th, so the largest result is
    // 16777215/16777216, which stays below 1 even as a float.
    return static_cast<double>(mix((v ^ c) + GOLDEN) >> 40) / 16777216.0;
}

std::uint64_t window_value(std::uint64_t n) {
    return mix(n + GOLDEN);
}

gfx::Vec2 Flight::at(double tt) const {
    // The sine is 0 at both ends and 1 halfway, so the bow leaves p0 and p1 in place and pushes
    // the middle of the path sideways by its full size.
    const auto s = static_cast<float>(std::sin(std::numbers::pi * tt));
    const auto f = static_cast<float>(tt);
    return {p0.x + f * d.x + s * bow * normal.x, p0.y + f * d.y + s * bow * normal.y};
}

std::optional<Flight> flight_at(double now, gfx::Vec2 m, gfx::Vec2 size) {
    // The negated test turns away NaN as well as negative times, before the cast to an unsigned
    // window number.
    if (!(now >= 0.0)) return std::nullopt;
    const auto n = static_cast<std::uint64_t>(std::floor(now / WINDOW));
    Flight f;
    f.value = window_value(n);
    // The start is delayed by less than 20 s and the crossing lasts 14 s, so it ends within its 40
    // s window. At now 95 the window is 2, and its flight starts between 80 and 100.
    f.start = WINDOW * static_cast<double>(n) + 20.0 * unit(f.value, START);
    if (!(f.start <= now && now < f.start + CROSSING)) return std::nullopt;
    f.t = std::clamp((now - f.start) / CROSSING, 0.0, 1.0);
    const gfx::Vec2 e{side(size.x), side(size.y)};
    const double theta = 2.0 * std::numbers::pi * unit(f.value, HEADING);
    // The path is laid out in the view passed in, so it moves along when the view scrolls or zooms
    // during a crossing.
    f.p0 = {m.x + static_cast<float>(unit(f.value, START_X)) * e.x,
            m.y + static_cast<float>(unit(f.value, START_Y)) * e.y};
    const float l = std::min(e.x, e.y) * static_cast<float>(0.35 + 0.25 * unit(f.value, REACH));
    // The end is held inside the view, so the path can come out shorter than l; d is therefore
    // taken from the clamped points.
    f.p1 = {std::clamp(f.p0.x + l * static_cast<float>(std::cos(theta)), m.x, m.x + size.x),
            std::clamp(f.p0.y + l * static_cast<float>(std::sin(theta)), m.y, m.y + size.y)};
    f.bow = static_cast<float>(unit(f.value, SWAY) - 0.5) * 0.2f * l;
    f.d = {f.p1.x - f.p0.x, f.p1.y - f.p0.y};
    // The lower bound avoids a division by zero when the end lands on the start.
    const float len = std::max(std::hypot(f.d.x, f.d.y), 0.001f);
    f.normal = {-f.d.y / len, f.d.x / len};
    // Gives 3 to 7 birds: a draw of 0.5 makes floor(2.5) + 3 = 5.
    f.flock = std::min(static_cast<std::uint32_t>(std::floor(5.0 * unit(f.value, FLOCK))) + 3u, 7u);
    return f;
}

std::vector<Bird> birds(const Flight& flight, double now) {
    const gfx::Vec2 q = flight.at(flight.t);
    const float len = std::max(std::hypot(flight.d.x, flight.d.y), 0.001f);
    const gfx::Vec2 dir{flight.d.x / len, flight.d.y / len};
    std::vector<Bird> out;
    for (std::uint32_t i = 0; i < flight.flock; ++i) {
        // Forms a wedge: bird 0 leads at rank 0, birds 1 and 2 share rank 1 on opposite sides, 3
        // and 4 rank 2. A rank lies 0.5 map units further back and 0.6 further out, so bird 4 is
        // 1.0 behind and 1.2 aside.
        const auto rank = static_cast<float>((i + 1) / 2);
        const float sigma = i % 2 == 0 ? 1.0f : -1.0f;
        out.push_back({{q.x - 0.5f * rank * dir.x + 0.6f * sigma * rank * flight.normal.x,
                        q.y - 0.5f * rank * dir.y + 0.6f * sigma * rank * flight.normal.y},
                       static_cast<float>(std::sin(1.3 * static_cast<double>(i) + 8.0 * now))});
    }
    return out;
}

std::vector<Sparkle> sparkles(const Flight& flight, double now) {
    std::vector<Sparkle> out;
    for (std::uint64_t k = 0;; ++k) {
        // Sparkles are born 0.75 s after the start and every 1.5 s from there, nine in a crossing,
        // the last at 12.75 s. One lives 1.1 s, less than the gap, so the list holds at most one.
        const double e = flight.start + (static_cast<double>(k) + 0.5) * 1.5;
        if (!(e < flight.start + CROSSING)) break;
        const double a = now - e;
        if (!(a >= 0.0 && a < 1.1)) continue;
        Sparkle s;
        // The birthplace is worked out again from the path, so a sparkle stays behind while the
        // sleigh flies on.
        s.at = flight.at(std::clamp((e - flight.start) / CROSSING, 0.0, 1.0));
        s.drop = static_cast<float>(std::min(a / 0.8, 1.0));
        // Full alpha during the 0.8 s fall, then a fade over 0.3 s: at age 0.95 the alpha is 0.5.
        s.alpha = a <= 0.8 ? 1.0f : static_cast<float>(1.0 - (a - 0.8) / 0.3);
        s.jitter = static_cast<float>(unit(flight.value, JITTER + k));
        out.push_back(s);
    }
    return out;
}

float zoom_fade(float tile_px) {
    // Nothing shows at 8 pixels a tile or less, half at 12, all from 16 up.
    return std::clamp((tile_px - 8.0f) / 8.0f, 0.0f, 1.0f);
}

gfx::Rect view_of(const Camera& camera) {
    if (camera.tilt) return camera.footprint;
    const float t = camera.tile_px;
    return {camera.scroll.x / t, camera.scroll.y / t, camera.size.x / t, camera.size.y / t};
}

void draw(const rules::game::Game& game, const Camera& camera, double now) {
    const bool holiday = holiday::ON.slot() && holiday::MOD_RUNNING.slot();
    if (!display::map_switches().living && !holiday) return;
    const float fade = zoom_fade(camera.tile_px);
    if (!(fade > 0.0f) || !(map_anim::clock_state().level > 0.0f) || !(now >= 0.0)) return;
    const gfx::Rect view = view_of(camera);
    const std::optional<Flight> flight = flight_at(now, {view.x, view.y}, {view.w, view.h});
    if (!flight) return;
    const rules::map::TileMap& map = game.world.map;
    const float lift = 1.2f * camera.tile_px;
    // The raised screen point of a map point over an explored cell.
    const auto raised = [&](gfx::Vec2 p) -> std::optional<gfx::Vec2> {
        const rules::map::Tile cell = map.tile_at(p.x, p.y);
        if (!game.fog.explored(cell.x, cell.y)) return std::nullopt;
        const gfx::Vec2 s = camera.screen_at(p);
        return gfx::Vec2{s.x, s.y - lift};
    };
    const std::optional<holiday::sleigh::Sleigh>& sleigh = holiday::sleigh::SLEIGH.slot();
    if (holiday && sleigh) {
        const float k = camera.tile_px / 32.0f;
        if (const auto at = raised(flight->at(flight->t))) {
            // Eight pictures a second in a cycle of four: at 1.3 s floor(10.4) is 10, which gives
            // frame 2. The check that now is not negative keeps the cast valid.
            const gfx::Texture& frame =
                sleigh->frames[static_cast<std::size_t>(std::floor(8.0 * now)) % 4];
            const gfx::Vec2 size{frame.size().x * k * 0.9f, frame.size().y * k * 0.9f};
            gfx::DrawTextureParams params;
            params.dest_size = size;
            params.flip_x = flight->p1.x < flight->p0.x;
            sharp::draw(frame, at->x - size.x / 2.0f, at->y - size.y / 2.0f, gfx::WHITE, params);
        }
        if (holiday::CHEAP.slot()) return;
        const float s = sleigh->sparkle.size().x * k;
        for (const Sparkle& sp : sparkles(*flight, now)) {
            const auto at = raised(sp.at);
            if (!at) continue;
            // Up to 6 pixels to either side, reached as the drop completes, so a sparkle starts on
            // the path and drifts while it falls 40 pixels.
            const float j = (sp.jitter - 0.5f) * 12.0f;
            gfx::DrawTextureParams params;
            params.dest_size = gfx::Vec2{s, s};
            sharp::draw(sleigh->sparkle, at->x + j * sp.drop - s / 2.0f,
                        at->y + 40.0f * sp.drop - s / 2.0f, gfx::Color{1.0f, 1.0f, 1.0f, sp.alpha},
                        params);
        }
        return;
    }
    const gfx::Color stroke{0.12f, 0.12f, 0.14f, 0.85f * fade};
    const float span = 0.22f * camera.tile_px;
    for (const Bird& b : birds(*flight, now)) {
        const auto at = raised(b.at);
        if (!at || at->x < -10000.0f) continue;
        // Maps the wing phase from -1 to 1 onto an angle of 0.2 to 0.7 radians, so the wings stay
        // raised and never fold flat or upright.
        const float beta = (b.phase * 0.5f + 0.5f) * 0.5f + 0.2f;
        const float dx = span * std::cos(beta);
        const float dy = span * std::sin(beta);
        gfx::draw_line(at->x, at->y, at->x - dx, at->y - dy, 1.5f, stroke);
        gfx::draw_line(at->x, at->y, at->x + dx, at->y - dy, 1.5f, stroke);
    }
}

}  // namespace ui::world_view::flyover
