/*
 * Turns the hero's standing picture into a box on the screen plus a depth. The shown point goes to
 * flat coordinates, then to a standing model, and the picture's corners are projected through the
 * memoised matrix and bounded.
 */
#include "ui/map/scene/hero_box.h"

#include "rules/game/shown.h"
#include "ui/draw/memo.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

gfx::Mat4 view_proj_of(const view25::TiltCamera& camera, gfx::Rect viewport) {
    std::optional<ViewProjMemo>& memo = VIEW_PROJ.slot();
    if (!memo || !(memo->camera == camera) || !(memo->viewport == viewport))
        memo = ViewProjMemo{camera, viewport, camera.view_proj(viewport)};
    return memo->matrix;
}

std::optional<HeroWindow> hero_on_screen(const rules::game::Game& game, const ka_art::KaArt* art,
                                         const Camera& camera) {
    if (!camera.tilt || rules::game::hero_hidden(game)) return std::nullopt;
    const view25::TiltCamera& view = *camera.tilt;
    const auto [x, y] = rules::game::hero_shown_point(game);
    const gfx::Vec2 at = flat_point(camera, {x, y});
    const StandingModel model = standing_model(camera, view, at, at, true);
    const gfx::Rect picture = hero_picture(game, art, camera);
    // The same rectangle must feed the matrix and the quad, or the box would drift from the
    // picture.
    const gfx::Rect viewport = SCREEN_VIEW.slot().value_or(camera.viewport());
    const auto quad = picture_quad(view_proj_of(view, viewport), viewport, model.model, picture);
    if (!quad) return std::nullopt;
    const memo::Trig::SinCos r = memo::sin_cos(view.yaw);
    const float px = x + camera.origin.x / camera.tile_px;
    const float py = y + camera.origin.y / camera.tile_px;
    // The depth is the negated reach along the yaw: at yaw 0 it is -py, so a larger y gives a
    // smaller value.
    return HeroWindow{quad_bounds(*quad), -(r.sin * px + r.cos * py)};
}

}  // namespace ui::world_view
