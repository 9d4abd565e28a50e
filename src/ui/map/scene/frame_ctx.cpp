/*
 * Gathers the facts of one frame and runs drawing steps under the camera they need. in_view calls
 * a step directly for a flat camera, under a placed matrix for a tilted one, and for a bent ground
 * bakes the flat footprint into a target, lays that as a curved sheet and runs the step again on
 * top. It publishes the view rectangle and the pass number in slots, and FrameCtx::of reads them
 * back, so a context built inside a step matches the pass in progress. The fog shade and the
 * daylight form draw nothing; they compute values from the frame's slots and settings.
 */
#include "ui/map/scene/frame_ctx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/window.h"
#include "rules/map/fog.h"
#include "runtime/frame_probe.h"
#include "runtime/mem_probe.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/display/map_anim.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/memo.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/hero_box.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/sky/daylight.h"

namespace ui::world_view {

namespace {

constexpr float TAU = 6.2831855f;

float smoothstep(float t) {
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// The sun's angle is 0 at hour 6 and a quarter turn at hour 12, so s is its height. The fade q is
// 0 up to s = -0.05, about 11 minutes before hour 6, and reaches 1 at s = 0.1. Hour 6 gives q of
// about 0.26 and a strength near 0.10; hour 12 gives q = 1 and 0.4 - 0.2 = 0.2, so a high sun
// shades less than a low one.
std::optional<DaylightForm> daylight_form_at(float hour, std::optional<float> yaw) {
    const float a = (hour - 6.0f) * TAU / 24.0f;
    const float s = std::sin(a);
    const float q = smoothstep(std::clamp((0.05f + s) / 0.15f, 0.0f, 1.0f));
    if (q <= 0.0f) return std::nullopt;
    gfx::Vec2 d{std::cos(a), s};
    // The height s was taken before this turn, so yaw changes the direction but not the strength.
    if (yaw) {
        const memo::Trig::SinCos t = memo::sin_cos(*yaw);
        d = {t.cos * d.x - t.sin * d.y, t.sin * d.x + t.cos * d.y};
    }
    const float len2 = d.x * d.x + d.y * d.y;
    if (len2 < 1e-8f) return std::nullopt;
    const float len = std::sqrt(len2);
    return DaylightForm{{d.x / len, d.y / len}, (0.4f - 0.2f * std::clamp(s, 0.0f, 1.0f)) * q};
}

std::optional<DaylightForm> daylight_form(const Camera& camera) {
    const std::optional<float> hour = daylight::LAST_HOUR.slot();
    // The casts exist exactly while the light has an hour and shadows come from the sun.
    if (!hour || !daylight::frame_casts()) return std::nullopt;
    return daylight_form_at(*hour,
                            camera.tilt ? std::optional<float>(camera.tilt->yaw) : std::nullopt);
}

gfx::Vec2 screen_size() {
    const frame_state::Screen& s = frame_state::SCREEN.slot();
    if (s.width > 0 && s.height > 0) return {s.width, s.height};
    return {gfx::screen_width(), gfx::screen_height()};
}

FrameCtx FrameCtx::of(const Camera& camera) {
    FrameCtx ctx;
    // The slot wins over the camera's own viewport because a bent view hands its step a footprint
    // camera, which describes the baked picture and not the rectangle on the screen.
    const std::optional<gfx::Rect>& view = SCREEN_VIEW.slot();
    ctx.view = view ? *view : camera.viewport();
    const frame_state::Screen& s = frame_state::SCREEN.slot();
    if (s.width > 0 && s.height > 0) {
        ctx.screen = {0, 0, s.width, s.height};
        ctx.dpi = s.dpi;
    } else {
        ctx.screen = {0, 0, gfx::screen_width(), gfx::screen_height()};
        ctx.dpi = gfx::dpi_scale();
    }
    // The map clock's lost time comes off before the change to whole milliseconds: a clock at 12.5
    // s with 2.0 s lost gives 10500.
    ctx.now_ms = sat<std::int64_t>((clock::now() - map_anim::clock_state().lost) * 1000.0);
    if (const auto form = daylight_form(camera)) {
        ctx.sun_on = true;
        ctx.sun_dir = form->dir;
        ctx.shadow_strength = form->strength;
    }
    if (camera.tilt) ctx.view_proj = view_proj_of(*camera.tilt, ctx.view);
    ctx.hero_window = HERO_ON_WINDOW.slot();
    ctx.near_limit = NEAR_LIMIT.slot();
    ctx.anim_level = map_anim::clock_state().level;
    ctx.pass = PASS.slot();
    {
        // The borrow ends with this block. With no frame in the slot both flags are false.
        auto frame = lights::FRAME.slot().borrow();
        ctx.lights_on = *frame && !(*frame)->lights.empty();
        ctx.whole_picture = *frame && (*frame)->night > 0.0f;
    }
    return ctx;
}

// Takes a point in flat pixels, finds its cell and turns the cell's darkness o into a shade with
// soft ends: 1 up to o = 0.15, 0 from o = 0.85. At o = 0.5 the ramp gives (0.5 - 0.15) / 0.7 =
// 0.5, which smoothstep leaves at 0.5.
float Shade::at(const Camera& camera, float x, float y) const {
    const rules::map::Grid grid = camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex;
    rules::map::Tile t = rules::map::Grid::tile_at(grid, (x + camera.scroll.x) / camera.tile_px,
                                                   (y + camera.scroll.y) / camera.tile_px);
    // Sizes of 0 or less must leave here, since the clamps to width - 1 and height - 1 below need
    // an upper bound of at least 0.
    if (fog == nullptr || !fog->enabled || fog->width <= 0 || fog->height <= 0) return 1.0f;
    // With a trailer configured, the fog counts only in Render or Plan mode and only for a shot
    // that asks for it.
    if (const auto& config = trailer::CONFIG::get()) {
        const bool fogged =
            (config->mode == trailer::Mode::Render || config->mode == trailer::Mode::Plan) &&
            config->shot && config->shot->fog;
        if (!fogged) return 1.0f;
    }
    if (trailer_nofog::NOFOG.get()) return 1.0f;
    // A point off the map keeps this full darkness and so gets shade 0, unless extend_edge lets it
    // borrow the nearest edge cell.
    float o = 1.0f;
    const bool inside = t.x >= 0 && t.y >= 0 && t.x < fog->width && t.y < fog->height;
    if (inside || extend_edge) {
        t.x = std::clamp(t.x, 0, fog->width - 1);
        t.y = std::clamp(t.y, 0, fog->height - 1);
        const std::size_t cell = static_cast<std::size_t>(t.y) * fog->width + t.x;
        const minimap::FogShown& shown = minimap::SHOWN.slot();
        float g = 0.0f;
        // The shown layer is used only when its size matches the fog's; otherwise the cell index
        // would mean another place, and g stays 0.
        if (shown.width == static_cast<std::uint32_t>(fog->width) &&
            shown.height == static_cast<std::uint32_t>(fog->height) && cell < shown.darkness.size())
            g = shown.darkness[cell] / 255.0f;
        float h = 0.0f;
        for (const auto& showing : reveals.list) {
            if (!showing || !showing->veil) continue;
            // A veil stops counting 2.0 s after its show started: 0.8 s of delay and 1.2 s of
            // opening. Until then it counts in full, and so does the veil of a show that has not
            // started.
            if (showing->started && (reveals.now - showing->started->at - 0.8) / 1.2 >= 1.0)
                continue;
            const std::vector<std::uint8_t>& rgba = showing->veil->rgba;
            // Veils hold four bytes a cell in the fog's row order, with the alpha last. Where
            // several cover the cell, the darkest wins.
            const std::size_t at = cell * 4 + 3;
            if (at < rgba.size()) h = std::max(h, rgba[at] / 255.0f);
        }
        // The clear parts multiply, so two half-dark layers give 1 - 0.5 * 0.5 = 0.75, and either
        // layer at full darkness hides the cell alone.
        o = 1.0f - (1.0f - h) * (1.0f - g);
    }
    const float t2 = std::clamp((std::clamp(1.0f - o, 0.0f, 1.0f) - 0.15f) / 0.7f, 0.0f, 1.0f);
    return smoothstep(t2);
}

std::optional<gfx::RenderTarget> View3d::render_pass() {
    if (auto t = render_cache::filling_target()) return t;
    if (auto t = render_cache::base_target()) return t;
    return render_cache::screen_target();
}

gfx::MatrixCamera View3d::camera() const {
    gfx::MatrixCamera c;
    c.matrix = matrix;
    c.render_target = render_pass();
    return c;
}

gfx::Mat4 placed_view_proj(const Camera& camera, gfx::Rect view) {
    gfx::Vec2 s = screen_size();
    {
        // While a target is being filled, the matrix must be placed by the fill rectangle's size,
        // since the screen's size would put the view in the wrong part of the target.
        const render_cache::Slot fill = *render_cache::FILLING.slot().borrow();
        if (fill) s = {fill->second.w, fill->second.h};
    }
    const gfx::Mat4 vp = camera.tilt ? camera.tilt->view_proj(view) : gfx::IDENTITY;
    return gfx::mul(render_cache::place_on_screen(view, s), vp);
}

void set_tilted_camera(const Camera& camera, gfx::Rect view) {
    frame_probe::batch_break();
    gfx::batch_break();
    gfx::set_camera(View3d{placed_view_proj(camera, view)}.camera());
}

// The table keeps red in the lowest byte, then green, then blue; the top byte is ignored and alpha
// is 1. An entry 0x00ff8040 would give 64, 128 and 255, each over 255.
gfx::Color surface_color(std::uint8_t code) {
    const std::uint32_t c = terrain::FALLBACK_COLOURS[std::min<std::uint8_t>(code, 15)];
    const auto channel = [c](int shift) {
        return static_cast<float>((c >> shift) & 0xffu) / 255.0f;
    };
    return {channel(0), channel(8), channel(16), 1.0f};
}

// --- the bent arrangement ----------------------------------------------------------

namespace bent_target {

// A hit does not move its entry, so the order is that of creation, not of last use. A fifth size
// drops the entry made first.
gfx::RenderTarget take(std::uint32_t width, std::uint32_t height) {
    std::vector<Entry>& list = TARGETS.slot();
    for (const Entry& e : list) {
        if (e.width == width && e.height == height) return e.target;
    }
    Entry e{width, height, gfx::RenderTarget::make(width, height, gfx::Filter::Nearest)};
    mem_probe::set_texture("bent view target", std::uint64_t{width} * height * 4);
    if (list.size() >= 4) list.erase(list.begin());
    list.push_back(e);
    return e.target;
}

// Density is limited so that the longer side stays within 8192 before scale is applied. Sides are
// then rounded up to a multiple of 64, so small changes of the footprint keep the same target. A
// 1000 x 500 picture at density 1.5 and scale 1 needs 1500 x 750 and gets 1536 x 768.
Size size_for(gfx::Vec2 picture, float density, float scale) {
    const float s = std::min(8192.0f / std::max({picture.x, picture.y, 1.0f}), density) * scale;
    const auto side = [](float v) {
        const double n = std::max(std::ceil(static_cast<double>(v)), 1.0);
        const std::uint64_t whole = n >= 4294967295.0 ? 4294967295u : static_cast<std::uint64_t>(n);
        // The limit is the largest multiple of 64 that fits 32 bits, so the cast cannot wrap to a
        // small size.
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>((whole + 63) / 64 * 64, 4294967232u));
    };
    return {side(picture.x * s), side(picture.y * s)};
}

// Divides the screen pixels that one map unit covers at the orbit distance by tile_px. With a view
// 1000 high, a fov of 90 degrees and distance 10, a unit covers 500 / 10 = 50 pixels; at tile_px
// 40 the density is 1.25.
float density(const Camera& camera) {
    if (!camera.tilt) return 1.0f;
    const view25::TiltCamera& t = *camera.tilt;
    const float d = 0.5f * camera.size.y /
                    (std::tan(0.5f * t.fov * std::numbers::pi_v<float> / 180.0f) * t.distance) /
                    camera.tile_px;
    return std::max(d, 0.05f);
}

}  // namespace bent_target

// A mesh holds 9 x 65 = 585 vertices and 8 x 64 x 6 = 3072 indices, so its highest index, 584,
// fits 16 bits.
std::vector<gfx::Mesh> sheet_meshes(const view25::Bend& bend, gfx::Rect ground) {
    std::vector<gfx::Mesh> meshes(16);
    for (std::uint32_t m = 0; m < 16; ++m) {
        gfx::Mesh& mesh = meshes[m];
        mesh.vertices.reserve(585);
        mesh.indices.reserve(3072);
        for (std::uint32_t r = 0; r <= 8; ++r) {
            // Neighbouring meshes compute their shared row from the same j (row 8 of mesh 0 and
            // row 0 of mesh 1 are both j = 8), so the sheet has no gaps between them.
            const std::uint32_t j = m * 8 + r;
            for (std::uint32_t i = 0; i <= 64; ++i) {
                gfx::Vertex v;
                v.position = bend.point({ground.x + ground.w * static_cast<float>(i) / 64.0f,
                                         ground.y + ground.h * static_cast<float>(j) / 128.0f});
                // The vertical coordinate runs backwards: the ground's first row reads 1 and its
                // last row 0.
                v.texcoord = {static_cast<float>(i) / 64.0f, 1.0f - static_cast<float>(j) / 128.0f};
                mesh.vertices.push_back(v);
            }
        }
        for (std::uint16_t r = 0; r < 8; ++r) {
            for (std::uint16_t i = 0; i < 64; ++i) {
                const auto tl = static_cast<std::uint16_t>(r * 65 + i);
                const auto tr = static_cast<std::uint16_t>(tl + 1);
                const auto bl = static_cast<std::uint16_t>(tl + 65);
                const auto br = static_cast<std::uint16_t>(bl + 1);
                mesh.indices.insert(mesh.indices.end(), {tl, tr, bl, tr, br, bl});
            }
        }
    }
    return meshes;
}

namespace draw_sheet {

namespace {
bool same(const view25::Bend& a, const view25::Bend& b) {
    return a == b;
}
}  // namespace

// One sheet is kept between calls, so a still camera skips building the vertices again. The
// texture is no part of that test because it is set anew at each draw.
void draw(const view25::Bend& bend, gfx::Rect footprint, const gfx::Texture& texture) {
    std::optional<Sheet>& sheet = SHEET.slot();
    if (!sheet || !same(sheet->bend, bend) || !(sheet->footprint == footprint)) {
        sheet = Sheet{bend, footprint, sheet_meshes(bend, footprint)};
    }
    for (gfx::Mesh& mesh : sheet->meshes) {
        mesh.texture = texture;
        sharp::count_draw(&texture, static_cast<std::uint32_t>(mesh.vertices.size()));
        gfx::draw_mesh(mesh);
        // The kept meshes must not hold on to the texture, whose target may be dropped from the
        // list before the next draw.
        mesh.texture.reset();
    }
}

}  // namespace draw_sheet

// The footprint is in map units and its corner becomes pixel (0, 0). A footprint at (10, 5) of 30
// x 20 units at tile_px 32 gives scroll (320, 160) and size 960 x 640.
Camera footprint_camera(const Camera& camera) {
    Camera c = camera;
    const gfx::Rect& f = camera.bar_footprint;
    const gfx::Vec2 p{f.w * camera.tile_px, f.h * camera.tile_px};
    c.scroll = {f.x * camera.tile_px, f.y * camera.tile_px};
    c.origin = {0.0f, 0.0f};
    c.size = p;
    c.area = {0.0f, 0.0f, p.x, p.y};
    return c;
}

void in_view(const Camera& camera, StepRef step) {
    if (!camera.tilt) {
        step(camera);
        return;
    }
    const gfx::Rect view = camera.viewport();
    Keep<std::optional<gfx::Rect>> keep_view(SCREEN_VIEW, view);
    // Read before the bent path starts a fill of its own. A caller's fill gets a single run of the
    // step, and PASS stays as the caller left it.
    const bool filling = render_cache::filling_target().has_value();
    const std::optional<view25::Bend>& bend = camera.tilt->bend;
    if (!bend) {
        set_tilted_camera(camera, view);
        step(camera);
        render_cache::back_to_2d();
        return;
    }
    const Camera foot = footprint_camera(camera);
    if (filling) {
        set_tilted_camera(camera, view);
        step(foot);
        render_cache::back_to_2d();
        return;
    }
    const float scale = bent_ground_scale::SCALE.get();
    const bent_target::Size n =
        bent_target::size_for(foot.size, bent_target::density(camera), scale);
    const gfx::RenderTarget target = bent_target::take(n.width, n.height);
    gfx::Texture texture = target.texture();
    // Nearest keeps the bake sharp at full scale or above; below that the enlarged texels are
    // blended.
    texture.set_filter(scale >= 1.0f ? gfx::Filter::Nearest : gfx::Filter::Linear);
    {
        // The raster scale is multiplied, not replaced, so an outer setting still counts. It
        // covers the bake alone and is back before the second pass.
        Keep<float> raster(sharp::RASTER, scale * sharp::RASTER.slot());
        render_cache::fill_space(target, {0.0f, 0.0f, foot.size.x, foot.size.y}, [&] {
            render_cache::back_to_2d();
            Keep<std::uint8_t> pass(PASS, 1);
            step(foot);
        });
        render_cache::back_to_2d();
    }
    // The tilted camera is set only after the bake, which leaves the 2d camera in force. The sheet
    // goes down first, so that what pass 2 draws lies over the ground.
    set_tilted_camera(camera, view);
    draw_sheet::draw(*bend, camera.bar_footprint, texture);
    {
        Keep<std::uint8_t> pass(PASS, 2);
        step(foot);
    }
    render_cache::back_to_2d();
}

}  // namespace ui::world_view
