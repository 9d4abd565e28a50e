/*
 * Chooses the target the next draw lands on and copies finished pictures over the window.
 * Per-thread slots hold the targets, and back_to_2d takes the first one set, in the order fill,
 * base, screen, then the window. The begin and end functions change a slot and then set the camera
 * again, while set_screen_target only stores its target, so the camera follows at the next such
 * call. For draw_cached, cached_target supplies a target of the right size and blit_entry copies
 * it out, by a plain blit where possible and by a textured draw otherwise.
 */
#include "ui/draw/render_cache.h"

#include <algorithm>
#include <string>

#include "gfx/blit.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/draw/blit_holes.h"
#include "ui/draw/sharp.h"

namespace ui::render_cache {

namespace {

// Vertex colours arrive as 0 to 255 and are scaled to 0..1, so white leaves the texel unchanged.
constexpr std::string_view COPY_VERTEX = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
attribute vec4 normal;
varying lowp vec4 color;
varying highp vec2 uv;
varying highp vec2 FogAt;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
    color = color0 / 255.0;
    uv = texcoord;
    FogAt = normal.zw;
}
)";

constexpr std::string_view COPY_FRAGMENT_TEXT = R"(#version 100
precision lowp float;
varying lowp vec4 color;
varying highp vec2 uv;
uniform sampler2D Texture;
void main() {
    gl_FragColor = texture2D(Texture, uv) * color;
}
)";

std::optional<gfx::Material> compile_copy() {
    gfx::MaterialParams params;
    // The result is source * 1 + destination * 0: a source pixel with alpha 0.5 over an opaque one
    // leaves alpha 0.5, where blending would mix the two.
    const gfx::BlendState replace{gfx::Equation::Add, gfx::BlendFactor::One,
                                  gfx::BlendFactor::Zero};
    params.pipeline.color_blend = replace;
    params.pipeline.alpha_blend = replace;
    const std::string_view swapped = detail::COPY_FRAGMENT.slot();
    auto made =
        gfx::load_material(COPY_VERTEX, swapped.empty() ? COPY_FRAGMENT_TEXT : swapped, params);
    if (!made) {
        diag::log("copy material: " + gfx::message(made.error()));
        return std::nullopt;
    }
    return *made;
}

std::optional<gfx::RenderTarget> target_of(const Slot& slot) {
    if (!slot) return std::nullopt;
    return slot->first;
}

}  // namespace

bool cacheable(std::int32_t width, std::int32_t height) {
    return width >= 1 && width <= 8192 && height >= 1 && height <= 8192;
}

gfx::Camera2D pixel_camera(const gfx::RenderTarget& target, gfx::Rect rect) {
    gfx::Camera2D camera = gfx::Camera2D::from_display_rect(rect);
    camera.render_target = target;
    return camera;
}

void back_to_2d() {
    frame_probe::batch_break();
    // The slot is copied out, so the borrow ends with this statement and is not held while the
    // camera is set.
    Slot fill = *FILLING.slot().borrow();
    if (fill) {
        gfx::set_camera(pixel_camera(fill->first, fill->second));
        return;
    }
    Slot base = *BASE.slot().borrow();
    if (base) {
        gfx::set_camera(pixel_camera(base->first, base->second));
        return;
    }
    to_screen();
}

void to_screen() {
    std::optional<gfx::RenderTarget> screen = *SCREEN.slot().borrow();
    if (screen) {
        // The screen target gets the window's logical rectangle, so drawing code uses the same
        // coordinates with or without it.
        gfx::set_camera(pixel_camera(*screen, detail::window_rect()));
    } else {
        gfx::set_default_camera();
    }
}

std::optional<gfx::Vec2> base_pixels() {
    std::optional<gfx::RenderTarget> base = base_target();
    if (!base) return std::nullopt;
    return base->texture().size();
}

namespace {
CopyCell& copy_material() {
    sharp::follow_window<COPY>();
    CopyCell& copy = COPY.slot();
    // The outer optional means "not tried yet". A failed compile stores an inner none, so it is
    // not compiled and logged again on every draw.
    if (!copy) copy = compile_copy();
    return copy;
}
}  // namespace

// Starts with the whole area and cuts each hole out of every piece it overlaps: full-width strips
// above and below, then what is left beside it. Pieces never overlap, so no pixel is copied twice.
// A 100 x 100 area with the hole {20, 30, 40, 10} gives {0, 0, 100, 30}, {0, 40, 100, 60}, {0, 30,
// 20, 10} and {60, 30, 40, 10}.
std::vector<gfx::IRect> around_holes(std::int32_t w, std::int32_t h,
                                     std::span<const gfx::IRect> holes) {
    std::vector<gfx::IRect> pieces{{0, 0, w, h}};
    for (const gfx::IRect& c : holes) {
        std::vector<gfx::IRect> next;
        for (const gfx::IRect& p : pieces) {
            const std::int32_t x0 = std::max(p.x, c.x);
            const std::int32_t y0 = std::max(p.y, c.y);
            const std::int32_t x1 = std::min(p.x + p.w, c.x + c.w);
            const std::int32_t y1 = std::min(p.y + p.h, c.y + c.h);
            // A hole that lies outside the piece or only touches its edge leaves it whole.
            if (x0 >= x1 || y0 >= y1) {
                next.push_back(p);
                continue;
            }
            const gfx::IRect parts[4] = {{p.x, p.y, p.w, y0 - p.y},
                                         {p.x, y1, p.w, p.y + p.h - y1},
                                         {p.x, y0, x0 - p.x, y1 - y0},
                                         {x1, y0, p.x + p.w - x1, y1 - y0}};
            for (const gfx::IRect& part : parts) {
                // A hole reaching the piece's edge gives parts without width or height; one
                // covering the whole piece leaves nothing of it.
                if (part.w > 0 && part.h > 0) next.push_back(part);
            }
        }
        pieces = std::move(next);
    }
    return pieces;
}

bool blit_replaces() {
    return copy_material()->has_value();
}

namespace {

// The entry's top-row-first picture, made once after each refill; none when
// it cannot be made or is not wanted.
const gfx::Texture* rows_down_of(Cached& entry) {
    if (!ROWS_DOWN_COPIES.slot() || !*copy_material() || !detail::COPY_FRAGMENT.slot().empty())
        return nullptr;
    if (!entry.rows_down_tried) {
        // Set before the attempt, so a failure is not retried each frame; draw_cached clears it
        // after a refill.
        entry.rows_down_tried = true;
        (void)gfx::refresh_rows_down(entry.rows_down, entry.target->texture());
    }
    return entry.rows_down ? &entry.rows_down->texture() : nullptr;
}

}  // namespace

void blit_screen(const gfx::Texture& texture, const gfx::Texture* rows_down) {
    sharp::count_draw(&texture, 4);
    frame_probe::batch_break();
    CopyCell& copy = copy_material();
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{gfx::screen_width(), gfx::screen_height()};
    params.flip_y = true;
    // The copy shader left as it is copies pixel for pixel, which a blit does
    // at a fraction of the cost where it can.
    if (*copy && detail::COPY_FRAGMENT.slot().empty()) {
        const bool down = rows_down && ROWS_DOWN_COPIES.slot();
        const gfx::Texture& from = down ? *rows_down : texture;
        const std::vector<gfx::IRect>& holes = HOLES.slot();
        if (holes.empty() && gfx::blit_to_window(from, down)) return;
        // The pieces are cut in physical pixels, unlike the logical size in dest_size.
        if (!holes.empty() &&
            gfx::blit_parts_to_window(
                from, around_holes(gfx::drawable_width(), gfx::drawable_height(), holes), down))
            return;
    }
    // Reached when no blit was possible. This draws `texture` and not the top-row-first copy,
    // because flip_y already turns the rows over.
    if (*copy) {
        gfx::gl_use_material(**copy);
        gfx::draw_texture_ex(texture, 0.0f, 0.0f, gfx::WHITE, params);
        gfx::gl_use_default_material();
    } else {
        gfx::draw_texture_ex(texture, 0.0f, 0.0f, gfx::WHITE, params);
    }
}

// The entry must hold a target; draw_cached ensures this through cached_target.
void blit_entry(Cached& entry) {
    blit_screen(entry.target->texture(), rows_down_of(entry));
}

void set_screen_target(std::optional<gfx::RenderTarget> target) {
    *SCREEN.slot().borrow() = std::move(target);
}

std::optional<gfx::RenderTarget> screen_target() {
    return *SCREEN.slot().borrow();
}

std::optional<gfx::RenderTarget> filling_target() {
    return target_of(*FILLING.slot().borrow());
}

std::optional<gfx::RenderTarget> base_target() {
    return target_of(*BASE.slot().borrow());
}

// Clip space runs from -1 to 1 with y upwards, so the rectangle's centre is moved there and its y
// negated. On a 960 x 720 screen the rectangle (0, 0, 480, 360) gives scale 0.5, 0.5 and move
// -0.5, 0.5: the upper left quarter.
gfx::Mat4 place_on_screen(gfx::Rect rect, gfx::Vec2 screen) {
    const float sx = rect.w / screen.x;
    const float sy = rect.h / screen.y;
    const float tx = (2.0f * rect.x + rect.w) / screen.x - 1.0f;
    const float ty = 1.0f - (2.0f * rect.y + rect.h) / screen.y;
    return gfx::mul(gfx::translation(tx, ty, 0.0f), gfx::scaling(sx, sy, 1.0f));
}

namespace detail {

gfx::Rect window_rect() {
    return {0.0f, 0.0f, gfx::screen_width(), gfx::screen_height()};
}

// There is one slot, not a stack: end_fill empties it, so a fill must not be started inside
// another.
void begin_fill(const gfx::RenderTarget& target, gfx::Rect rect) {
    *FILLING.slot().borrow() = std::pair{target, rect};
    back_to_2d();
}

void end_fill() {
    FILLING.slot().borrow()->reset();
    back_to_2d();
}

void begin_base(const gfx::RenderTarget& target, gfx::Rect rect) {
    *BASE.slot().borrow() = std::pair{target, rect};
    back_to_2d();
}

void end_base() {
    BASE.slot().borrow()->reset();
    to_screen();
}

std::pair<std::int32_t, std::int32_t> physical_size() {
    return {gfx::drawable_width(), gfx::drawable_height()};
}

gfx::RenderTarget& cached_target(Cached& entry, std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    if (!entry.target || entry.target->texture().width() != w ||
        entry.target->texture().height() != h) {
        entry.target = gfx::RenderTarget::make(w, h, gfx::Filter::Nearest);
        // A new target does not show the old picture. Without a key it differs from every
        // requested key, which makes draw_cached refill it.
        entry.key.reset();
    }
    return *entry.target;
}

}  // namespace detail

}  // namespace ui::render_cache
