// The hero figure's box on the screen in the tilted view, which the scene
// keeps in HERO_ON_WINDOW for the sprites that would cover him, and the
// per-thread memo of the tilted camera's view-projection matrix that it
// shares with the frame context.
#pragma once

#include <optional>

#include "gfx/camera.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/scene/slots.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::world_view {

struct Camera;

// The last camera and viewport and the matrix made from them.
struct ViewProjMemo {
    view25::TiltCamera camera;
    gfx::Rect viewport;
    gfx::Mat4 matrix = gfx::IDENTITY;
};
inline constinit local::Local<std::optional<ViewProjMemo>> VIEW_PROJ{
    [] { return std::optional<ViewProjMemo>{}; }};

// The camera's view-projection for the viewport, made afresh only when a
// float of the camera, its bend or the viewport differs from the memo's.
gfx::Mat4 view_proj_of(const view25::TiltCamera& camera, gfx::Rect viewport);

// The hero's picture box and depth in the tilted view; none in the flat
// view, while he is hidden, or when his picture lies behind the eye.
std::optional<HeroWindow> hero_on_screen(const rules::game::Game& game, const ka_art::KaArt* art,
                                         const Camera& camera);

}  // namespace ui::world_view
