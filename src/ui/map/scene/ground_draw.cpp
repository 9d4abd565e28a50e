/*
 * Draws the map's ground along one of two paths: one textured quad from the terrain layer on
 * square rows, or a loop over the visible cells when the layer is missing or the rows are hexes.
 * On the layer path the view is hashed into a key, the layer answers with a plan for its cached
 * land picture, the picture is brought up to date and then shown, and water follows on top. The
 * order matters: the cache must be filled before the Cached pass reads it, and the sub-pixel shift
 * must be set before either. Drawing for a tilted camera goes through ground_step, which may hand
 * the drawing code another camera than the one it was given. The flat scroll stays out of the key
 * and travels beside it in device pixels, so a scrolled view can reuse the picture it already has.
 */
#include "ui/map/scene/ground_draw.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "base/siphash.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "ka/atlas.h"
#include "rules/game/game.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/lab.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/frame_state.h"
#include "ui/core/gpu_probe.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"
#include "ui/map/ground/water.h"
#include "ui/map/scene/map_caches.h"
#include "ui/map/scene/scroll_check.h"
#include "ui/map/scene/stages.h"

namespace ui::world_view {

namespace {

using frame_probe::Stage;
using terrain::GroundPlan;
using terrain::PlanKind;
using terrain::TerrainPass;

float row_step(bool square) {
    return square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
}

// The bytes the view key hashes, in order.
struct KeyBytes {
    std::vector<std::uint8_t> bytes;
    // Lowest byte first whatever the machine's own order: 0x01020304 is pushed as 04 03 02 01.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void f(float v) { u32(bits(v)); }
    void vec(gfx::Vec2 v) {
        f(v.x);
        f(v.y);
    }
    void rect(gfx::Rect r) {
        f(r.x);
        f(r.y);
        f(r.w);
        f(r.h);
    }
};

// The frame's screen size and display scale.
struct ScreenScale {
    gfx::Vec2 size;
    float scale = 1.0f;
};
// The frame state's size counts once both sides are above 0; until then size and scale come
// together from the window, so the two sources are not mixed.
ScreenScale screen_scale() {
    const frame_state::Screen& s = frame_state::SCREEN.slot();
    if (s.width > 0 && s.height > 0) return {{s.width, s.height}, s.dpi};
    return {{gfx::screen_width(), gfx::screen_height()}, gfx::dpi_scale()};
}

// layer_ground divides by the scale, so zero, subnormal, infinite and NaN values are turned away
// here.
bool normal_scale(float s) {
    return std::isnormal(s);
}

// Animation milliseconds of the map clock, saturating (NaN gives 0).
std::int64_t anim_ms() {
    return sat<std::int64_t>(map_anim::now() * 1000.0);
}

// Both the switch and a map clock level above 0 are needed. While this holds, baked_water_frame
// gives none, so water is drawn on the screen and not into the land picture.
bool live_water_on() {
    return water::live() && map_anim::clock_state().level > 0.0f;
}

// The variable's presence is what counts; even an empty value turns the check on.
bool scroll_check_on() {
    return std::getenv("MORVEK_SCROLL_CHECK") != nullptr;
}

std::string plan_text(const std::optional<GroundPlan>& plan) {
    if (!plan) return "None";
    switch (plan->kind) {
        case PlanKind::Scroll:
            // The doubled braces are fmt's escape for single ones: a shift of 3 and -2 texels
            // gives "Scroll { shift: (3, -2), refresh: true }".
            return fmt::format("Scroll {{ shift: ({}, {}), refresh: {} }}", plan->shift[0],
                               plan->shift[1], plan->refresh);
        case PlanKind::Moving:
            return "Moving";
        case PlanKind::Fill:
            return "Fill";
        case PlanKind::Refresh:
            return "Refresh";
        case PlanKind::Copy:
            return "Copy";
    }
    return "None";
}

// The scissor of the pass in use, put back when the scope ends.
struct KeepScissor {
    // Read when the object is made, so a KeepScissor has to stand before the first set_scissor of
    // its scope. It cannot be copied, as a copy would put the scissor back a second time.
    std::optional<gfx::IRect> saved = gfx::scissor();
    KeepScissor() = default;
    KeepScissor(const KeepScissor&) = delete;
    KeepScissor& operator=(const KeepScissor&) = delete;
    ~KeepScissor() { gfx::set_scissor(saved); }
};

// The terrain-layer ground of step 1 of draw_ground.
void layer_ground(const rules::game::Game& game, terrain::TerrainLayer& layer, const Camera& camera,
                  bool live) {
    const rules::map::TileMap& map = game.world.map;
    // The span below points into this field, so flow_field has to stay in scope until the last
    // pass of the function is drawn.
    const SharedFlow flow_field = map_flow(game);
    const std::span<const rules::flow::Dir> flow =
        flow_field ? std::span<const rules::flow::Dir>(*flow_field)
                   : std::span<const rules::flow::Dir>{};
    const std::uint64_t key = ground_view_key(game, camera);
    const std::optional<terrain::Scroll> scroll = pixel_scroll(camera);
    const std::optional<std::uint32_t> baked = baked_water_frame();
    const bool filling = render_cache::filling_target().has_value();
    const bool bent = camera.tilt && camera.tilt->bend;
    std::optional<GroundPlan> plan;
    // Without a plan the ground is drawn in full. That is the case for a view that is not live,
    // with the cache option off, in a bent view, and while another render-cache target is being
    // filled. The separate flag tells baked frame 0 from no baked frame.
    if (live && layer.options_in_force().ground_cache && !filling && !bent)
        plan = layer.ground_target(key, scroll, baked.has_value(), baked.value_or(0));
    const bool check = scroll_check_on();
    if (check) diag::log(ground_step_line(plan, scroll));

    // Draws a pass with the true camera, for what lands on the screen and for the water picture;
    // cache_quad below uses the rounded camera instead.
    const auto quad = [&](TerrainPass pass) {
        const auto step = [&](const Camera& c) { terrain_quad(game, layer, c, pass, flow); };
        ground_step(camera, step);
    };
    // The Full pass stands alone: the return skips the cache, the water picture and the separate
    // Overlay.
    if (!plan || plan->kind == PlanKind::Moving) {
        note("ground_full");
        quad(TerrainPass::Full);
        return;
    }

    const float s = screen_scale().scale;
    Camera cache = camera;
    if (!camera.tilt && normal_scale(s)) {
        // The cached picture sits on whole device pixels, by the same rounding as pixel_scroll. At
        // scale 1.5 a scroll of 10.3 is 15.45 pixels, rounded to 15, so the cache camera scrolls
        // by 10 and the shift below keeps the remaining 0.45 pixel. Without the rounding, strips
        // added after a scroll would not line up with the moved picture.
        cache.scroll = {std::round(camera.scroll.x * s) / s, std::round(camera.scroll.y * s) / s};
    }
    const gfx::Vec2 shift = camera.tilt ? gfx::Vec2{}
                                        : gfx::Vec2{s * (camera.scroll.x - cache.scroll.x),
                                                    s * (camera.scroll.y - cache.scroll.y)};
    layer.set_cache_shift(shift);
    // Takes the shift off the layer however the function ends. It lives to the end of the
    // function, so the water passes below still run with the shift set.
    struct ShiftBack {
        terrain::TerrainLayer& layer;
        ~ShiftBack() { layer.set_cache_shift({}); }
    } shift_back{layer};

    const auto cache_quad = [&](TerrainPass pass) {
        const auto step = [&](const Camera& c) { terrain_quad(game, layer, c, pass, flow); };
        ground_step(cache, step);
    };
    // What a fresh piece of the cache needs: the land, then the water of the baked frame. Unbaked
    // water stays out of the cache and is drawn on the screen at the end.
    const auto land = [&] {
        cache_quad(TerrainPass::Ground);
        if (baked) cache_quad(TerrainPass::Overlay);
    };
    staged(Stage::GroundCache, [&] {
        const gfx::RenderTarget& target = plan->target;
        switch (plan->kind) {
            case PlanKind::Fill:
                note("ground_fill");
                render_cache::fill(target, [&] {
                    render_cache::back_to_2d();
                    if (lab::clear_targets()) gfx::clear_background(gfx::BLANK);
                    land();
                });
                break;
            case PlanKind::Scroll:
                note("ground_scroll");
                render_cache::fill(target, [&] {
                    render_cache::back_to_2d();
                    const gfx::Vec2 logical{gfx::screen_width(), gfx::screen_height()};
                    const gfx::Vec2 texels = target.texture().size();
                    // The plan's shift counts texels while drawing uses logical units. With 1920
                    // units over 2880 texels the factor is 2/3, so a shift of 3 texels moves the
                    // old picture by 2 units. An empty texture gives 1 in place of a division by
                    // zero.
                    const float kx = texels.x > 0 ? logical.x / texels.x : 1.0f;
                    const float ky = texels.y > 0 ? logical.y / texels.y : 1.0f;
                    // The old picture goes in first, moved to its new place; the strips then draw
                    // the land anew within their own rectangles.
                    if (plan->old) {
                        gfx::DrawTextureParams params;
                        params.dest_size = logical;
                        params.flip_y = true;
                        gfx::draw_texture_ex(
                            plan->old.texture(), static_cast<float>(plan->shift[0]) * kx,
                            static_cast<float>(plan->shift[1]) * ky, gfx::WHITE, params);
                    }
                    {
                        // The inner block puts the scissor back before the Overlay below, which
                        // has to reach the whole target and not just the last strip.
                        KeepScissor keep;
                        for (const auto& strip : plan->strips) {
                            if (!strip) continue;
                            note("ground_strip");
                            gfx::set_scissor(gfx::IRect{strip->x, strip->y, strip->w, strip->h});
                            land();
                        }
                    }
                    // Brings water over the moved part too, not just over the new strips.
                    if (plan->refresh && baked) cache_quad(TerrainPass::Overlay);
                });
                if (check)
                    scroll_check(game, layer, cache, target.texture(), baked.has_value(), flow);
                break;
            case PlanKind::Refresh:
                note("ground_refresh");
                render_cache::fill(target, [&] {
                    render_cache::back_to_2d();
                    // The land in the target is kept, so no Ground pass is drawn here.
                    cache_quad(TerrainPass::Overlay);
                });
                break;
            // The picture already fits this view, so nothing is drawn into it and the Cached pass
            // below shows it as it is.
            case PlanKind::Copy:
                note("ground_copy");
                break;
            // Handled by the early return above; the case is here to complete the switch.
            case PlanKind::Moving:
                break;
        }
        // Shows the picture on the current target, whichever way the plan brought it up to date.
        quad(TerrainPass::Cached);
    });
    gpu_close(live, Stage::GpuGroundCache);

    const std::int64_t t = anim_ms();
    std::uint64_t picture_key = key;
    // The key leaves out the flat scroll, but the water picture depends on it, so it is mixed in
    // here. The row scroll takes the high half and the column scroll the low one; the cast to 32
    // unsigned bits keeps a negative column from spilling into the row half: (-1, 2) packs to
    // 0x00000002ffffffff. The multiplier is odd, so under one key two different scrolls cannot
    // give the same picture key.
    if (scroll) {
        const std::uint64_t packed =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>((*scroll)[1])) << 32) |
            static_cast<std::uint32_t>((*scroll)[0]);
        picture_key ^= packed * 0x9e3779b97f4a7c15ull;
    }
    const terrain::MapExtras extras{flow, map.generation};
    // A target comes back when there is a picture to draw; otherwise this step is skipped. It has
    // to run before the Overlay passes below.
    if (const std::optional<gfx::RenderTarget> picture = layer.water_picture_prepare(
            map.codes, static_cast<std::uint32_t>(map.width),
            static_cast<std::uint32_t>(map.height), extras, t, picture_key)) {
        staged(Stage::Water, [&] {
            render_cache::fill(*picture, [&] {
                render_cache::back_to_2d();
                quad(TerrainPass::WaterPicture);
            });
        });
        gpu_close(live, Stage::GpuWater);
    }
    // Live water is drawn over the cached land on each call. With live water off and nothing
    // baked, the ground runs on past the map's edges, and the Overlay is drawn here as well. Baked
    // water is already in the cache, and a further Overlay would lay it on twice.
    if (live_water_on()) {
        staged(Stage::Water, [&] { quad(TerrainPass::Overlay); });
        gpu_close(live, Stage::GpuWater);
    } else if (!baked) {
        note("ground_overlay");
        quad(TerrainPass::Overlay);
    }
}

}  // namespace

// --- the facts -------------------------------------------------------------------

std::uint64_t ground_view_key(const rules::game::Game& game, const Camera& camera) {
    const rules::map::TileMap& map = game.world.map;
    const ScreenScale screen = screen_scale();
    KeyBytes k;
    k.vec(screen.size);
    k.f(screen.scale);
    // A tilted view has no pixel scroll to move its picture by, so there a changed scroll must
    // change the key.
    if (camera.tilt) k.vec(camera.scroll);
    k.f(camera.tile_px);
    k.vec(camera.origin);
    k.vec(camera.size);
    k.rect(camera.area);
    if (camera.tilt) {
        k.f(camera.tilt->pitch);
        k.f(camera.tilt->yaw);
        k.rect(camera.footprint);
        k.rect(camera.bar_footprint);
        // Tilted views alone depend on the curve, so a change to it leaves the key of a flat view
        // as it was.
        for (const std::uint32_t b : curve_bits()) k.u32(b);
    }
    k.u32(static_cast<std::uint32_t>(map.width));
    k.u32(static_cast<std::uint32_t>(map.height));
    k.f(row_step(camera.square));
    k.u32(display::map_switches().extend_edge ? 1 : 0);
    // Reduced to on or off: going from mist 1 to 3 keeps the key, going from 0 to 1 changes it.
    const auto mist = static_cast<std::uint8_t>(display::map_switches().mist);
    k.u32(mist >= 1 && mist <= 3 ? 1 : 0);
    // The terrain codes themselves are not hashed. The generation stands for them, so codes
    // changed under the same generation would leave an outdated picture in use.
    k.u64(map.generation);
    return base::sip_hash({0, 0}, k.bytes, 1, 3);
}

std::optional<terrain::Scroll> pixel_scroll(const Camera& camera) {
    // In a tilted view a scroll does not move the picture by whole pixels, so there is no value
    // that could be used to shift it.
    if (camera.tilt) return std::nullopt;
    const float s = screen_scale().scale;
    return terrain::Scroll{sat<std::int32_t>(std::round(camera.scroll.x * s)),
                           sat<std::int32_t>(std::round(camera.scroll.y * s))};
}

bool ground_edge() {
    if (!display::map_switches().extend_edge) return false;
    // A trailer config without a shot, or with a shot that frees the edges, leaves the answer to
    // the fog switch below.
    if (const auto& config = trailer::CONFIG::get()) {
        if (config->shot && !config->shot->edge_free) return false;
    }
    return !trailer_nofog::NOFOG.get();
}

std::optional<std::uint32_t> baked_water_frame() {
    // In both cases the caller draws the water itself, over the cached land.
    if (live_water_on() || ground_edge()) return std::nullopt;
    return ka::atlas::water_frame(anim_ms());
}

std::string ground_step_line(const std::optional<GroundPlan>& plan,
                             std::optional<terrain::Scroll> scroll) {
    // For a flat view scrolled by 15 pixels across, a Copy plan reads "ground step Copy origin
    // Some((15, 0))"; a tilted view ends in "origin None".
    const std::string origin =
        scroll ? fmt::format("Some(({}, {}))", (*scroll)[0], (*scroll)[1]) : std::string("None");
    return "ground step " + plan_text(plan) + " origin " + origin;
}

// --- drawing ------------------------------------------------------------------------

void ground_step(const Camera& camera, StepRef step) {
    if (!camera.tilt) {
        step(camera);
        return;
    }
    // The step gets the camera that is handed in here, which can differ from the caller's, so it
    // has to compute its positions from its own argument.
    const auto laid = [&](const Camera& c) { ground(c, [&] { step(c); }); };
    if (camera.tilt->bend) {
        in_view(camera, laid);
        return;
    }
    const gfx::Rect view = camera.viewport();
    // Set before the step runs, for code that reads SCREEN_VIEW while drawing, and put back when
    // the function returns.
    Keep<std::optional<gfx::Rect>> keep_view(SCREEN_VIEW, view);
    set_tilted_camera(camera, view);
    laid(footprint_camera(camera));
    // Leaves the tilted camera, so that whatever is drawn next is in flat screen coordinates
    // again.
    render_cache::back_to_2d();
}

void terrain_quad(const rules::game::Game& game, terrain::TerrainLayer& layer, const Camera& camera,
                  TerrainPass pass, std::span<const rules::flow::Dir> flow) {
    const rules::map::TileMap& map = game.world.map;
    const float p = row_step(camera.square);
    const float t = camera.tile_px;
    // From here both axes count in tile widths: m is the top-left of the visible area, q its
    // bottom-right. Rows lie p apart in this unit.
    const gfx::Vec2 m{camera.scroll.x / t, camera.scroll.y / t};
    const gfx::Vec2 e{camera.area.w / t, camera.area.h / t};
    const gfx::Vec2 q{m.x + e.x, m.y + e.y};
    const float W = static_cast<float>(std::max(map.width, 0));
    const float H = static_cast<float>(std::max(map.height, 0));
    float x0 = m.x, y0 = m.y, x1 = q.x, y1 = q.y;
    // Tile centres lie on whole numbers, so the map begins half a tile before 0. With 32-pixel
    // tiles, a scroll of -48 and an area 640 wide on a map of 100 columns, the span -1.5 to 18.5
    // is cut to -0.5 to 18.5, and the quad starts 32 pixels right of the origin and is 608 wide.
    if (!display::map_switches().extend_edge) {
        x0 = std::max(m.x, -0.5f);
        y0 = std::max(m.y, -0.5f * p);
        x1 = std::min(q.x, W - 0.5f);
        y1 = std::min(q.y, (H - 0.5f) * p);
    }
    // Written as a negation so that NaN ends here too, together with a view that lies wholly off
    // the map.
    if (!(x0 < x1 && y0 < y1)) return;
    terrain::DrawView view;
    view.dest = {t * x0 - camera.scroll.x + camera.origin.x,
                 t * y0 - camera.scroll.y + camera.origin.y, t * (x1 - x0), t * (y1 - y0)};
    if (pass == TerrainPass::Full || pass == TerrainPass::Ground)
        frame_probe::terrain(view.dest.w, view.dest.h);
    // Divided by p, the vertical range counts in rows, as the horizontal one counts in columns.
    view.view = {x0, y0 / p, x1, y1 / p};
    view.cell_px = {32.0f, 32.0f * p};
    view.animated = true;
    view.time_ms = anim_ms();
    view.edge = ground_edge();
    layer.draw(map.codes, static_cast<std::uint32_t>(std::max(map.width, 0)),
               static_cast<std::uint32_t>(std::max(map.height, 0)), view, pass,
               terrain::MapExtras{flow, map.generation});
}

namespace {

// Flat tiles of one colour side by side in a row, drawn as one rectangle
// from the first tile's left edge to the last one's right edge. Each tile
// overlaps the next, so the rectangle covers the same pixels as the tiles,
// and its corners are the same floats as theirs.
struct FlatRun {
    // -2 means no open run. The column after it would be -1, and columns start at 0, so the first
    // tile of a row always opens a new run.
    std::int32_t last = -2;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    gfx::Color color;

    // Columns 4, 5, 6 and 8 give two rectangles, one for 4 to 6 and one for 8. Neither colour nor
    // row is compared, so a run must be fed from one row in one colour, columns ascending, and
    // flushed at the end.
    void add(std::int32_t x, float l, float t, float w, float h, gfx::Color c) {
        if (x != last + 1) {
            flush();
            left = l;
            top = t;
            bottom = t + h;
            color = c;
        }
        right = l + w;
        last = x;
    }
    void flush() {
        if (last < -1) return;
        const auto bytes = gfx::color_bytes(color);
        gfx::Vertex v[4];
        v[0].position = {left, top, 0.0f};
        v[1].position = {right, top, 0.0f};
        v[2].position = {right, bottom, 0.0f};
        v[3].position = {left, bottom, 0.0f};
        for (gfx::Vertex& corner : v) corner.color = bytes;
        gfx::draw_mesh(v, gfx::quad_indices(0), nullptr);
        // Closes the run, so a second flush draws nothing.
        last = -2;
    }
};

}  // namespace

std::vector<WrappedPiece> wrapped_pieces(float tw, float th, gfx::Rect dest, float ax, float ay,
                                         float sx, float sy) {
    std::vector<WrappedPiece> out;
    // Each test is negated so that NaN also gives no pieces. Spans of 0.01 or less count as empty,
    // matching the loop ends below.
    if (!(tw > 0.0f) || !(th > 0.0f) || !(sx - 0.01f > 0.0f) || !(sy - 0.01f > 0.0f)) return out;
    // fmod keeps the sign, so a negative offset is moved up by one texture: -8 in a width of 32
    // becomes 24.
    ax = std::fmod(ax, tw);
    if (ax < 0.0f) ax += tw;
    if (!(ax < tw)) ax = 0.0f;  // NaN, or a tiny negative rounded up to tw
    ay = std::fmod(ay, th);
    if (ay < 0.0f) ay += th;
    if (!(ay < th)) ay = 0.0f;
    const float kx = dest.w / sx;
    const float ky = dest.h / sy;
    // The first row and column start inside the texture, the later ones at its edge. With tw 64,
    // ax 48 and sx 32, the first piece takes 48 to 64 and the second 0 to 16. The 0.01 keeps a
    // rounding remainder from adding a sliver at the end.
    for (float dv = 0.0f; dv < sy - 0.01f;) {
        const float v = dv == 0.0f ? ay : 0.0f;
        const float ph = std::min(sy - dv, th - v);
        for (float du = 0.0f; du < sx - 0.01f;) {
            const float u = du == 0.0f ? ax : 0.0f;
            const float pw = std::min(sx - du, tw - u);
            out.push_back({{u, v, pw, ph},
                           {dest.x + kx * du, dest.y + ky * dv},
                           {kx * pw + 0.6f, ky * ph + 0.6f}});
            du += pw;
        }
        dv += ph;
    }
    return out;
}

void draw_wrapped(const gfx::Texture& texture, gfx::Rect dest, float ax, float ay, float sx,
                  float sy) {
    for (const WrappedPiece& p :
         wrapped_pieces(static_cast<float>(texture.width()), static_cast<float>(texture.height()),
                        dest, ax, ay, sx, sy)) {
        gfx::DrawTextureParams params;
        params.source = p.source;
        params.dest_size = p.size;
        sharp::draw(texture, p.at.x, p.at.y, gfx::WHITE, params);
    }
}

void draw_terrain(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera) {
    const rules::map::TileMap& map = game.world.map;
    const float p = row_step(camera.square);
    const float t = camera.tile_px;
    // Starts one cell early for tiles cut by the edge. With 32-pixel tiles, a scroll of 100 and an
    // area 640 wide, the first column is floor(3.125 - 1) = 2 and the end, not included, is 2 + 20
    // + 3 = 25, or the map's width if that is less.
    const std::int32_t c0_ = sat<std::int32_t>(std::floor(camera.scroll.x / t - 1.0f));
    const std::int32_t r0_ = sat<std::int32_t>(std::floor(camera.scroll.y / t / p - 1.0f));
    // Adds in 64 bits and clamps, because a saturated first column plus the span could overflow 32
    // bits.
    const auto add = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    };
    const std::int32_t c1 =
        std::min(map.width, add(add(c0_, sat<std::int32_t>(camera.area.w / t)), 3));
    const std::int32_t r1 =
        std::min(map.height, add(add(r0_, sat<std::int32_t>(camera.area.h / (p * t))), 3));
    // Clamped to 0 after the ends are computed; doing it before would push the ends outward for a
    // view that starts left of or above the map.
    const std::int32_t c0 = std::max(c0_, 0);
    const std::int32_t r0 = std::max(r0_, 0);
    if (c0 >= c1 || r0 >= r1) return;
    // Has no bounds check of its own; the ranges clamped above keep the index inside the map.
    const auto byte_at = [&](std::int32_t x, std::int32_t y) {
        return map.codes[static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) +
                         static_cast<std::size_t>(x)];
    };
    // Marks the codes in view, so that the loop below fetches a texture once per code and skips
    // codes that do not occur.
    std::array<bool, 16> present{};
    for (std::int32_t y = r0; y < r1; ++y)
        for (std::int32_t x = c0; x < c1; ++x) present[byte_at(x, y) & 15] = true;
    const float f = t / 32.0f;
    const float th = camera.square ? 22.0f : 32.0f * rules::map::HEX_ROW;
    for (std::uint8_t c = 0; c < 16; ++c) {
        if (!present[c]) continue;
        const std::optional<gfx::Texture> texture =
            art != nullptr ? art->terrain(c) : std::optional<gfx::Texture>{};
        const gfx::Color flat = surface_color(c);
        const bool plain = !texture || texture->width() == 0 || texture->height() == 0;
        for (std::int32_t y = r0; y < r1; ++y) {
            // One run per row, since add compares columns alone and could otherwise join tiles of
            // two rows.
            FlatRun run;
            for (std::int32_t x = c0; x < c1; ++x) {
                if (byte_at(x, y) != c) continue;
                const auto [cx, cy] = map.center(x, y);
                const float L = cx * t - camera.scroll.x + camera.origin.x - t / 2.0f;
                const float T = cy * t - camera.scroll.y + camera.origin.y - p * t / 2.0f;
                if (plain) {
                    run.add(x, L, T, t + 0.5f, p * t + 0.5f, flat);
                    continue;
                }
                // The window into the texture follows the cell's place on the map, not on the
                // screen, so the pattern runs on from tile to tile and stays put while scrolling.
                // In a texture 128 wide, centre 3 starts at 96 and centre 4 wraps to 0.
                draw_wrapped(*texture, {L, T, 32.0f * f, th * f}, cx * 32.0f, cy * 32.0f, 32.0f,
                             th);
            }
            // Draws the row's last run, which no later tile would close.
            run.flush();
        }
    }
}

void scene_terrain(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera) {
    terrain::TerrainLayer* layer = art != nullptr ? terrain::layer_of(*art) : nullptr;
    if (layer != nullptr && camera.square) {
        // Held in a local variable because the span passed on points into it.
        const SharedFlow flow = map_flow(game);
        terrain_quad(
            game, *layer, camera, TerrainPass::Full,
            flow ? std::span<const rules::flow::Dir>(*flow) : std::span<const rules::flow::Dir>{});
        return;
    }
    draw_terrain(game, art, camera);
}

void draw_ground(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                 bool live) {
    terrain::TerrainLayer* layer = art != nullptr ? terrain::layer_of(*art) : nullptr;
    if (layer != nullptr && camera.square) {
        if (!frame_probe::gpu_timers_on()) {
            layer_ground(game, *layer, camera, live);
            return;
        }
        // Waits for the work queued earlier, so that it does not count towards the ground's time;
        // the second flush and finish wait for the ground's own work. With the timers on, the CPU
        // therefore stalls twice here.
        gfx::flush();
        gfx::finish();
        const auto start = std::chrono::steady_clock::now();
        layer_ground(game, *layer, camera, live);
        gfx::flush();
        gfx::finish();
        const std::chrono::duration<float, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        const frame_probe::KindView kind = frame_probe::current_kind();
        frame_probe::record_gpu(kind.kind, kind.view, spent.count());
        return;
    }
    // Without the layer nothing is cached, and the cells are drawn anew on each call, live or not.
    const auto step = [&](const Camera& c) { draw_terrain(game, art, c); };
    ground_step(camera, step);
}

}  // namespace ui::world_view
