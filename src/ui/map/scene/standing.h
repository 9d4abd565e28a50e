// Figures and standing sprites: one figure cell drawn from its sheet, the
// hero's picture on the screen, and the standing procedure that stands every
// upright sprite of the tilted view on its foot: it rejects before it draws
// (fog, fade, horizon, pass, behind the eye, off screen), places the sprite
// on the model stack, runs the drawing under it and records what the pointer
// may pick. Every member of the family runs the one chain (`standing`),
// differing only in its `Member`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/map_state.h"

namespace rules::game {
struct Game;
}
namespace rules::map {
struct MapObject;
}
namespace rules::world {
struct Location;
}
namespace ui::ka_art {
class KaArt;
}
namespace ui::view25 {
struct TiltCamera;
struct Bend;
}  // namespace ui::view25

namespace ui::world_view {

// The figure cell last drawn: its source rectangle in sheet texels and the
// sheet's alpha-mask key.
inline constinit local::Local<std::optional<PickSource>> FIGURE_SRC{
    [] { return std::optional<PickSource>{}; }};

// What the next standing sprite records for the pointer, with its own
// picture or none (then the figure drawn names it).
struct PickRequest {
    PickTarget target;
    std::optional<PickSource> source;
    bool operator==(const PickRequest&) const = default;
};
// The pick kind of nothing to pick: it leaves the request empty.
inline constexpr std::uint64_t PICK_NONE = 3;
// The request of the next standing sprite, taken by it drawn or not.
inline constinit local::Local<std::optional<PickRequest>> PICK_NEXT{
    [] { return std::optional<PickRequest>{}; }};
// Sets PICK_NEXT for a target (kind 3 empties it).
void pick_next(PickTarget target, std::optional<PickSource> source = std::nullopt);

// Whether sprites near the eye fade.
inline constinit local::Local<bool> NEAR_FADE{[] { return true; }};

namespace depth_fast {
// While on, the model of every standing sprite pushed is noted in PUSHED.
inline constinit local::Local<bool> NOTING{[] { return false; }};
inline constinit local::Local<std::vector<gfx::Mat4>> PUSHED{
    [] { return std::vector<gfx::Mat4>{}; }};
}  // namespace depth_fast

// --- figures -------------------------------------------------------------------------

// The sheet row of a figure at `at` facing `heading` (map points): 0 up-left
// clockwise to 7 left; 5 (towards the viewer) without a facing.
std::uint32_t facing_row(const Camera& camera, gfx::Vec2 at, std::optional<gfx::Vec2> heading);

// Draws the cell of the named figure's sheet for its facing and `frame`
// (past 7: 7) standing at map point `position`, and leaves the cell in
// FIGURE_SRC. False, drawing nothing, without art, sheet or rectangle.
bool draw_figure(const ka_art::KaArt* art, std::string_view name, gfx::Vec2 position,
                 std::optional<gfx::Vec2> heading, std::uint32_t frame, const Camera& camera,
                 bool ship);

// The hero's figure rectangle on the screen at his shown point; without art or sheet 30 x 30 at
// his screen point + (-15, -25).
gfx::Rect hero_picture(const rules::game::Game& game, const ka_art::KaArt* art,
                       const Camera& camera);

// --- the standing procedure ----------------------------------------------------------

// The size factor of standing sprites: MORVEK_VIEW_SPRITE, else the setting.
float sprite_factor();

struct StandingModel {
    gfx::Mat4 model = gfx::IDENTITY;
    gfx::Vec3 foot;
};
// The model of a card whose anchor and turning point are view-plane points,
// laid on the ground bend when `bent` and the bend is not flat.
StandingModel standing_model(const Camera& camera, const view25::TiltCamera& view, gfx::Vec2 anchor,
                             gfx::Vec2 turning, bool bent);

// The model a sprite of the chain stands under at view-plane point `at`
// (model B at its drawing point), laid on the bend in the bent pass.
StandingModel sprite_model(const Camera& camera, const view25::TiltCamera& view,
                           const FrameCtx& ctx, gfx::Vec2 at, gfx::Vec2 turning);

// Whether a sprite drawn at view-plane point `drawing` stands beyond the
// bend's horizon.
bool beyond_horizon(const Camera& camera, const view25::Bend& bend, gfx::Vec2 drawing);

// The bounding rectangle of four points, not-a-number coordinates left out
// (an axis with none: NaN).
gfx::Rect quad_bounds(const std::array<gfx::Vec2, 4>& corners);

// Whether projected bounds lie wholly outside the frame's screen grown by
// 16 pixels on each side.
bool off_screen(const FrameCtx& ctx, gfx::Rect bounds);

// One standing sprite: its fog cell, its anchor, turning and drawing points
// (view-plane points), its fade (0..1) and its picture in sprite pixels.
struct Sprite {
    std::optional<rules::map::Tile> fog;
    gfx::Vec2 anchor;
    gfx::Vec2 turning;
    gfx::Vec2 drawing;
    float fade = 1.0f;
    gfx::Rect picture;
};

// How a member of the family differs: whether it looks its fog cell up and
// the pick request it sets first (none: it only takes one set before).
struct Member {
    bool fog_lookup = true;
    std::optional<PickRequest> request;
};

// The gap between the hero's depth and a sprite's of `depth` at model B
// covering him on the screen; none without the hero's rectangle or when
// the sprite's quad misses it.
std::optional<float> covering_gap(const FrameCtx& ctx, const gfx::Mat4& model, gfx::Rect picture,
                                  float depth);

// A drawing step without a copy, run with no arguments.
class DrawRef {
  public:
    template <class F>
    DrawRef(F& step)  // NOLINT(google-explicit-constructor)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(step)))),
          call_([](void* f) { (*static_cast<F*>(f))(); }) {}
    void operator()() const { call_(object_); }

  private:
    void* object_;
    void (*call_)(void*);
};

// The chain: `flat` in the flat view, else `upright` under the sprite's
// model when nothing rejects it, with the pick quad recorded after.
void standing(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx, const Member& member,
              DrawRef upright, DrawRef flat);

// Map objects: the request set before, the fog looked up, `draw_object`
// upright and flat (`own_fade`: flat with the sprite's fade when below 1).
void standing_core(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                   const rules::map::MapObject& object, const ka_art::KaArt* art, bool own_fade);
// Armies: their own request, no fog lookup, `draw` both ways.
void standing_picked(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                     PickTarget target, std::optional<PickSource> source, DrawRef draw);
// Buildings: their own request, the fog looked up, `draw_building` both ways.
void standing_picked_map(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                         PickTarget target, std::optional<PickSource> source,
                         const rules::world::Location& building, const ka_art::KaArt* art,
                         bool highlighted);
// The hero: his own request, no fog lookup, NEAR_FADE off for the call.
void without_near_fade(const Sprite& sprite, const Camera& camera, const FrameCtx& ctx,
                       PickTarget target, std::optional<PickSource> source, DrawRef draw);

}  // namespace ui::world_view
