/*
 * Stands upright sprites on their feet in the tilted view and draws them plainly in the flat one.
 * The wrappers at the end pair a drawing step with a Member and go through `standing`, which takes
 * the pending pick request, rejects on the cheap tests first, then builds the models and draws.
 * The drawing reads its alpha from SPRITE_VIS, so near and sprite fades reach it without a
 * parameter. In return `draw_figure` leaves its cell in FIGURE_SRC, which `standing` collects
 * straight after the drawing to tell the pointer what was drawn there.
 */
#include "ui/map/scene/standing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "rules/game/figures.h"
#include "rules/game/shown.h"
#include "runtime/frame_probe.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/switches.h"
#include "ui/display/display_follow.h"
#include "ui/draw/memo.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sprite_alpha.h"
#include "ui/draw/sprite_fog.h"
#include "ui/kit/chrome/blend.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

namespace {

// Expects t already clamped to 0..1; it keeps 0, 0.5 and 1 where they are and flattens the slope
// at both ends.
float smoothstep(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Turns view-plane pixels into ground units of one tile: with scroll 100 and tiles of 32 pixels, x
// = 60 lies at (60 + 100) / 32 = 5.
gfx::Vec2 ground_of(const Camera& camera, gfx::Vec2 p) {
    return {(p.x + camera.scroll.x) / camera.tile_px, (p.y + camera.scroll.y) / camera.tile_px};
}

// Whether the fog table shows the sprite's cell; `texel` gets its fog
// coordinate, left empty for an unfogged sprite.
bool fog_of(const rules::map::Tile& cell, std::optional<sharp::Size>& texel) {
    auto state = sprite_fog::STATE.slot().borrow();
    // Without a table nothing is hidden, and the empty texel makes the sprite draw unfogged.
    if (!state->table) return true;
    const auto at = state->table->at(cell.x, cell.y, Camera::Inputs::now().extend_edge);
    if (!at) return false;
    texel = sharp::Size{(*at)[0], (*at)[1]};
    return true;
}

// How a sprite's size, perspective and near fade come out, or none when it
// fades away.
struct Near {
    float perspective = 1.0f;
    float w = 1.0f;
};

// Measures from the eye to the foot of model A, the sprite's anchor, while `model_b` is the model
// the picture is drawn under.
std::optional<Near> near_of(const Camera& camera, const FrameCtx& ctx, const StandingModel& a,
                            const gfx::Mat4& model_b, const Sprite& sprite) {
    const view25::TiltCamera& t = *camera.tilt;
    const bool free = t.kind == view25::TiltKind::Eye;
    const Camera::Inputs in = free ? Camera::Inputs{} : Camera::Inputs::now();
    const view25::TrailerCam* shot = in.trailer ? in.trailer_cam : nullptr;
    // An ordinary tilted view, with neither a free eye nor a trailer or environment camera, keeps
    // perspective 1 and full weight.
    if (!free && shot == nullptr && in.env_cam == nullptr) return Near{};
    const auto yaw = memo::sin_cos(t.yaw);
    const auto pitch = memo::sin_cos(t.pitch);
    // A view that is no free eye stores only target, distance and angles, so the eye is rebuilt
    // from them; at yaw 0 and pitch 0 it sits `distance` units from the target along +z.
    const gfx::Vec3 eye =
        free ? t.eye_point
             : gfx::Vec3{t.target.x + t.distance * yaw.sin * pitch.cos, t.distance * pitch.sin,
                         t.target.y + t.distance * yaw.cos * pitch.cos};
    const float dx = a.foot.x - eye.x;
    const float dy = a.foot.y - eye.y;
    const float dz = a.foot.z - eye.z;
    // The floor keeps the division below finite when the eye is on the foot itself.
    const float d = std::max(0.001f, std::sqrt(dx * dx + dy * dy + dz * dz));
    const float half = std::tan(t.fov * 0.5f * std::numbers::pi_v<float> / 180.0f);
    Near out;
    // The factor is 1 at the distance where a ground unit spans `tile_px` pixels. With a height of
    // 800, a field of view of 90 degrees and tiles of 40 pixels that is 400 / (1 * 40 * 10), so d
    // = 10; at d = 20 it is 0.5.
    out.perspective = (camera.size.y * 0.5f) / (half * camera.tile_px * d);
    if (!NEAR_FADE.slot()) return out;
    if (free) {
        // Gone at 2.5 units or nearer, half faded at 2.75, full from 3 units on.
        out.w = smoothstep(std::clamp((d - 2.5f) * 2.0f, 0.0f, 1.0f));
        return out;
    }
    float v = ctx.near_limit;
    if (shot != nullptr) {
        v = std::min(v, view25::near_of(*shot));
    } else if (in.env_cam != nullptr) {
        v = std::min(v, view25::near_of(*in.env_cam));
    }
    // The negated test also catches not-a-number; a limit that is zero, negative or not finite
    // means no fade.
    if (!(v > 0.0f) || !std::isfinite(v)) return out;
    if (shot != nullptr || in.env_cam != nullptr) {
        // The fade runs from v to one and a half times v: for v = 4 the weight is 0 at distance 4,
        // 0.5 at 5 and 1 at 6.
        out.w = smoothstep(std::clamp((d - v) / (v * 0.5f), 0.0f, 1.0f));
        return out;
    }
    const gfx::Vec2 g = ground_of(camera, sprite.anchor);
    const float depth = -(yaw.sin * g.x + yaw.cos * g.y);
    if (const auto k = covering_gap(ctx, model_b, sprite.picture, depth)) {
        const float s = std::clamp((v * 0.01f + *k) / (v * 0.02f), 0.0f, 1.0f);
        out.w = 1.0f - smoothstep(s);
    }
    return out;
}

}  // namespace

void pick_next(PickTarget target, std::optional<PickSource> source) {
    if (target.kind == PICK_NONE) {
        PICK_NEXT.slot().reset();
        return;
    }
    PICK_NEXT.slot() = PickRequest{target, source};
}

// --- figures -------------------------------------------------------------------------

std::uint32_t facing_row(const Camera& camera, gfx::Vec2 at, std::optional<gfx::Vec2> heading) {
    gfx::Vec2 g{0.0f, 0.0f};
    if (heading) {
        const gfx::Vec2 a = flat_point(camera, at);
        const gfx::Vec2 b = flat_point(camera, *heading);
        g = {b.x - a.x, b.y - a.y};
    }
    // Turning the heading by the yaw makes the row match the direction seen on the screen rather
    // than the one on the map.
    if (camera.tilt) {
        const auto r = memo::sin_cos(camera.tilt->yaw);
        g = {r.cos * g.x - r.sin * g.y, r.sin * g.x + r.cos * g.y};
    }
    // A heading onto the figure's own point has no direction, so it gets the same row as no
    // heading at all.
    if (g.x * g.x + g.y * g.y < 0.000001f) return 5;
    // The angle counts clockwise from up in steps of 45 degrees, and the added 1 is there because
    // row 0 is up-left. Right gives step 2 and row 3; left gives step -2, then -1, which the last
    // line wraps to 7.
    const double step = std::round(std::atan2(static_cast<double>(g.x), -static_cast<double>(g.y)) /
                                   (std::numbers::pi / 4.0));
    const auto row = (static_cast<std::int64_t>(step) + 1) % 8;
    return static_cast<std::uint32_t>(row < 0 ? row + 8 : row);
}

bool draw_figure(const ka_art::KaArt* art, std::string_view name, gfx::Vec2 position,
                 std::optional<gfx::Vec2> heading, std::uint32_t frame, const Camera& camera,
                 bool ship) {
    if (art == nullptr) return false;
    const ka_art::OptTexture sheet = art->figure_sheet(name);
    if (!sheet) return false;
    const auto rect = figure_rect(art, name, position, camera, ship);
    if (!rect) return false;
    // The sheet is a grid of eight columns, and its cells are square, so the width alone sets the
    // row height too.
    const float c = static_cast<float>(sheet->width()) * 0.125f;
    const auto column = static_cast<float>(std::min<std::uint32_t>(frame, 7));
    const auto row = static_cast<float>(facing_row(camera, position, heading));
    frame_probe::sprite(rect->w, rect->w);
    const gfx::Rect cell{column * c, row * c, c, c};
    // The key travels with the cell so that the pick quad can refer to the sheet's alpha mask once
    // the drawing is over.
    FIGURE_SRC.slot() = PickSource{cell, sprite_alpha::key_of(*sheet)};
    chrome::premultiplied([&] {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{rect->w, rect->w};
        params.source = cell;
        // The colours are premultiplied, so a fade has to scale all four channels; scaling alpha
        // alone would leave the sprite too bright.
        const float v = SPRITE_VIS.slot();
        gfx::draw_texture_ex(*sheet, rect->x, rect->y, {v, v, v, v}, params);
    });
    return true;
}

gfx::Rect hero_picture(const rules::game::Game& game, const ka_art::KaArt* art,
                       const Camera& camera) {
    const rules::game::Figure figure = rules::game::hero_figure(game);
    const auto [x, y] = rules::game::hero_shown_point(game);
    if (auto rect = figure_rect(art, figure.name, {x, y}, camera, figure.ship)) return *rect;
    const gfx::Vec2 s = flat_point(camera, {x, y});
    return {s.x - 15.0f, s.y - 25.0f, 30.0f, 30.0f};
}

// --- the standing procedure ----------------------------------------------------------

float sprite_factor() {
    if (const auto env = sprite_size::ENV.get()) return *env;
    return display::map_switches().sprite_view;
}

StandingModel standing_model(const Camera& camera, const view25::TiltCamera& view, gfx::Vec2 anchor,
                             gfx::Vec2 turning, bool bent) {
    const float k = sprite_factor();
    const gfx::Vec2 g = ground_of(camera, anchor);
    // A bend of angle 0 takes the flat path below, where the foot has height 0 and the ground's y
    // becomes the model's z.
    if (bent && view.bend && view.bend->angle != 0.0f) {
        const gfx::Vec3 p = view.bend->point(g);
        return {view25::billboard_model_about_at(anchor, turning, camera.tile_px, view.pitch,
                                                 view.yaw, k, p),
                p};
    }
    return {view25::billboard_model_about(camera.scroll.x, camera.scroll.y, anchor, turning,
                                          camera.tile_px, view.pitch, view.yaw, k),
            {g.x, 0.0f, g.y}};
}

StandingModel sprite_model(const Camera& camera, const view25::TiltCamera& view,
                           const FrameCtx& ctx, gfx::Vec2 at, gfx::Vec2 turning) {
    return standing_model(camera, view, at, turning, ctx.pass == 2);
}

bool beyond_horizon(const Camera& camera, const view25::Bend& bend, gfx::Vec2 drawing) {
    const gfx::Vec2 g = ground_of(camera, drawing);
    const gfx::Vec2 d{g.x - bend.center.x, g.y - bend.center.y};
    float s = 0.0f;
    // A globe falls away in every direction, so the plain distance from its centre counts.
    // Otherwise only the distance along the view does: at yaw 0 a point 12 units up the map from
    // the centre gives s = 12, and points on the near side come out negative.
    if (bend.globe) {
        s = std::sqrt(d.x * d.x + d.y * d.y);
    } else {
        const auto r = memo::sin_cos(bend.yaw);
        s = -(r.sin * d.x + r.cos * d.y);
    }
    return s > bend.horizon_at(g);
}

gfx::Rect quad_bounds(const std::array<gfx::Vec2, 4>& corners) {
    // Starting from not-a-number lets the first usable coordinate set both ends. An axis left
    // without one makes every comparison in `off_screen` false, so that axis never rejects a
    // sprite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 2> lo{nan, nan};
    std::array<float, 2> hi{nan, nan};
    for (const gfx::Vec2 p : corners) {
        const std::array<float, 2> v{p.x, p.y};
        for (std::size_t i = 0; i < 2; ++i) {
            if (std::isnan(v[i])) continue;
            lo[i] = std::isnan(lo[i]) ? v[i] : std::min(lo[i], v[i]);
            hi[i] = std::isnan(hi[i]) ? v[i] : std::max(hi[i], v[i]);
        }
    }
    return {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};
}

bool off_screen(const FrameCtx& ctx, gfx::Rect bounds) {
    const float m = 16.0f;
    return bounds.x + bounds.w < -m || bounds.y + bounds.h < -m || bounds.x > ctx.screen.w + m ||
           bounds.y > ctx.screen.h + m;
}

std::optional<float> covering_gap(const FrameCtx& ctx, const gfx::Mat4& model, gfx::Rect picture,
                                  float depth) {
    if (!ctx.hero_window) return std::nullopt;
    const HeroWindow& hero = *ctx.hero_window;
    const auto quad = picture_quad(ctx.view_proj, ctx.view, model, picture);
    // A picture whose quad can't be projected counts as covering him.
    if (!quad) return hero.depth - depth;
    float x0 = (*quad)[0].x, x1 = x0, y0 = (*quad)[0].y, y1 = y0;
    for (const gfx::Vec2 p : *quad) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The margin lets near misses count: for a hero rectangle 30 wide, a quad ending 3 pixels
    // beside it still covers.
    const float m = hero.rect.w * 0.1f;
    const gfx::Rect r = hero.rect;
    if (x1 < r.x - m || x0 > r.x + r.w + m || y1 < r.y - m || y0 > r.y + r.h + m) {
        return std::nullopt;
    }
    return hero.depth - depth;
}

void standing(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx, const Member& member,
              DrawRef upright, DrawRef flat) {
    if (member.request) pick_next(member.request->target, member.request->source);
    // Taken before any return, so a sprite that is rejected can't leave its request to the next
    // one.
    const std::optional<PickRequest> request = std::exchange(PICK_NEXT.slot(), std::nullopt);
    // The flat view skips every rejection below and records no pick quad here.
    if (!camera.tilt) {
        flat();
        return;
    }
    const view25::TiltCamera& view = *camera.tilt;
    std::optional<sharp::Size> fog_cell;
    if (member.fog_lookup && sprite.fog) {
        if (!fog_of(*sprite.fog, fog_cell)) return;
    }
    float fade = sprite.fade;
    if (fade <= 0.0f) return;
    if (view.bend && beyond_horizon(camera, *view.bend, sprite.drawing)) return;
    // Pass 1 draws no standing sprite, though the request has been used up by now.
    if (ctx.pass == 1) return;
    // Model A stands at the anchor and gives the foot for the near fade; model B stands at the
    // drawing point and carries the picture, its quad and the eye test.
    const StandingModel a = sprite_model(camera, view, ctx, sprite.anchor, sprite.turning);
    const StandingModel b = sprite.drawing == sprite.anchor
                                ? a
                                : sprite_model(camera, view, ctx, sprite.drawing, sprite.turning);
    if (view.kind == view25::TiltKind::Eye) {
        const auto r = memo::sin_cos(view.yaw);
        const gfx::Vec3 e = view.eye_point;
        // Drops feet level with the eye or behind it, by yaw alone. At yaw 0 the view runs along
        // -z, so a foot 5 units lower in z than the eye gives 5 and stays, one 5 higher gives -5
        // and goes.
        if (-r.cos * (b.foot.z - e.z) - r.sin * (b.foot.x - e.x) <= 0.0f) return;
    }
    const auto quad = picture_quad(ctx.view_proj, ctx.view, b.model, sprite.picture);
    // A sprite without a quad can't be judged here: it is still drawn, but gets no pick quad.
    if (quad && off_screen(ctx, quad_bounds(*quad))) return;
    const auto near = near_of(camera, ctx, a, b.model, sprite);
    if (!near) return;
    fade *= near->w;
    if (fade <= 0.0f) return;

    if (depth_fast::NOTING.slot()) depth_fast::PUSHED.slot().push_back(b.model);
    gfx::push_cpu_model_matrix(b.model);
    std::optional<PickSource> drawn;
    {
        // The destructor pairs the push above with a pop on every way out of the block, so later
        // drawings never inherit this model.
        struct Pop {
            ~Pop() { gfx::pop_cpu_model_matrix(); }
        } pop;
        const Keep<float> vis(SPRITE_VIS, fade);
        // Cleared first, or a drawing step that draws no figure would pass off an earlier sprite's
        // cell as its own.
        FIGURE_SRC.slot().reset();
        sharp::with_fog_cell(fog_cell, near->perspective, [&] { upright(); });
        drawn = std::exchange(FIGURE_SRC.slot(), std::nullopt);
    }
    if (request && quad) {
        PickQuad q;
        // A picture named by the request wins over the figure cell just drawn; with neither, the
        // quad is recorded without a source.
        q.source = request->source ? request->source : drawn;
        q.target = request->target;
        q.corners = *quad;
        PICKS.slot().borrow()->push_back(q);
    }
}

void standing_core(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                   const rules::map::MapObject& object, const ka_art::KaArt* art, bool own_fade) {
    // DrawRef keeps only a pointer to the step, so both lambdas must be named locals that outlive
    // the call to `standing`.
    auto upright = [&] { draw_object(object, art, camera, ctx); };
    auto flat = [&] {
        // `standing` doesn't apply the sprite's fade in the flat view, so it is set here, with no
        // fog cell and perspective 1.
        if (own_fade && sprite.fade < 1.0f) {
            const Keep<float> vis(SPRITE_VIS, sprite.fade);
            sharp::with_fog_cell(std::nullopt, 1.0f,
                                 [&] { draw_object(object, art, camera, ctx); });
            return;
        }
        draw_object(object, art, camera, ctx);
    };
    standing(sprite, camera, ctx, Member{true, std::nullopt}, upright, flat);
}

void standing_picked(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                     PickTarget target, std::optional<PickSource> source, DrawRef draw) {
    standing(sprite, camera, ctx, Member{false, PickRequest{target, source}}, draw, draw);
}

void standing_picked_map(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                         PickTarget target, std::optional<PickSource> source,
                         const rules::world::Location& building, const ka_art::KaArt* art,
                         bool highlighted) {
    auto draw = [&] { draw_building(building, art, camera, highlighted); };
    standing(sprite, camera, ctx, Member{true, PickRequest{target, source}}, draw, draw);
}

void without_near_fade(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                       PickTarget target, std::optional<PickSource> source, DrawRef draw) {
    // Only the fade weight is dropped; `near_of` still works out the perspective before it looks
    // at this switch.
    const Keep<bool> near(NEAR_FADE, false);
    standing(sprite, camera, ctx, Member{false, PickRequest{target, source}}, draw, draw);
}

}  // namespace ui::world_view
