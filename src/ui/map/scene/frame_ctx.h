// The facts of one frame of the world scene gathered once (`FrameCtx`), the
// fog shade of a standing sprite, the tilted camera as the drawing layer
// takes it, the terrain colours, and the one bent arrangement that lays a
// tilted view with a ground bend on the screen: the flat picture of its
// footprint baked into the bent view target, laid as the bent ground sheet,
// then what stands up from the ground drawn over it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/showing.h"
#include "ui/map/scene/slots.h"

namespace rules::fog {
struct Fog;
}

namespace ui::world_view {

// The side shading of sunlit pictures: the sun's unit direction on the
// screen's map plane and its strength.
struct DaylightForm {
    gfx::Vec2 dir;
    float strength = 0.0f;
    bool operator==(const DaylightForm&) const = default;
};
// The form of an hour (0..24); `yaw` turns it for a tilted view. None when
// the sun is down or the direction vanishes.
std::optional<DaylightForm> daylight_form_at(float hour, std::optional<float> yaw);
// The form of this frame: only with an hour of light and shadows from the sun.
std::optional<DaylightForm> daylight_form(const Camera& camera);

struct FrameCtx {
    bool sun_on = false;
    gfx::Vec2 sun_dir;
    float shadow_strength = 0.0f;
    std::optional<HeroWindow> hero_window;
    std::int64_t now_ms = 0;
    gfx::Rect view;
    gfx::Rect screen;
    gfx::Mat4 view_proj = gfx::IDENTITY;
    float dpi = 1.0f;
    float anim_level = 1.0f;
    float near_limit = 0.0f;
    bool lights_on = false;
    // Night: pictures are drawn whole, as the window glow draws them.
    bool whole_picture = false;
    std::uint8_t pass = 0;

    static FrameCtx of(const Camera& camera);
};

// This frame's screen size (frame_state::SCREEN when both sides are above 0,
// else the window's) and display scale.
gfx::Vec2 screen_size();

// The fog shade a sprite gets: the war fog darkened by the minimap's shown
// layer and the showings' masks. Without a fog every point is clear.
struct Shade {
    const rules::fog::Fog* fog = nullptr;
    Reveals reveals;
    bool extend_edge = false;
    // 1 clear, falling to 0 under full darkness.
    float at(const Camera& camera, float x, float y) const;
};

// The tilted camera as the drawing layer takes it: the matrix, no depth,
// the whole current target, the pass of the target in use.
struct View3d {
    gfx::Mat4 matrix = gfx::IDENTITY;
    gfx::Mat4 matrix_of() const { return matrix; }
    static constexpr bool depth_enabled() { return false; }
    static std::optional<gfx::IRect> viewport() { return std::nullopt; }
    // The target being filled, else the base target, else the screen target;
    // none: the window.
    static std::optional<gfx::RenderTarget> render_pass();
    gfx::MatrixCamera camera() const;
};

// The view-projection of the tilted camera placed into its view rectangle on
// the current target (the fill rectangle's size, else the screen's).
gfx::Mat4 placed_view_proj(const Camera& camera, gfx::Rect view);
// Sets the drawing layer's camera to it, after a batch break.
void set_tilted_camera(const Camera& camera, gfx::Rect view);

// The colour of a terrain code where it has no picture; codes above 14 give
// (250, 250, 255) / 255.
gfx::Color surface_color(std::uint8_t code);

// --- the bent arrangement ----------------------------------------------------------

namespace bent_target {
struct Entry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    gfx::RenderTarget target;
};
// The bent view targets by size, at most four, the oldest first.
inline constinit local::Local<std::vector<Entry>> TARGETS{[] { return std::vector<Entry>{}; }};
// The target of exactly that size; a new one (the oldest dropped past four).
gfx::RenderTarget take(std::uint32_t width, std::uint32_t height);
// The bent target's size for a footprint picture of `picture` logical pixels.
struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};
Size size_for(gfx::Vec2 picture, float density, float scale);
// The density that puts one texel on a screen pixel at the orbit target.
float density(const Camera& camera);
}  // namespace bent_target

// The bent ground sheet: the ground rectangle cut into 64 x 128 squares, 16
// meshes of 8 rows each, laid on the bend; no texture.
std::vector<gfx::Mesh> sheet_meshes(const view25::Bend& bend, gfx::Rect ground);

namespace draw_sheet {
struct Sheet {
    view25::Bend bend;
    gfx::Rect footprint;
    std::vector<gfx::Mesh> meshes;
};
inline constinit local::Local<std::optional<Sheet>> SHEET{[] { return std::optional<Sheet>{}; }};
// Draws the sheet of the bend and footprint (rebuilt when either changed)
// textured with `texture`.
void draw(const view25::Bend& bend, gfx::Rect footprint, const gfx::Texture& texture);
}  // namespace draw_sheet

// The flat mapping of a tilted camera's footprint onto a picture of its
// footprint's size in logical pixels, tilt kept.
Camera footprint_camera(const Camera& camera);

// A drawing step handed down without a copy.
class StepRef {
  public:
    template <class F>
    StepRef(F& step)  // NOLINT(google-explicit-constructor)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(step)))),
          call_([](void* f, const Camera& c) { (*static_cast<F*>(f))(c); }) {}
    void operator()(const Camera& camera) const { call_(object_, camera); }

  private:
    void* object_;
    void (*call_)(void*, const Camera&);
};

// Runs a drawing step for the camera of the frame. Flat: as it is. Tilted
// without bend, or while a target is filled: once under the placed
// view-projection (a bent view with the footprint camera). Bent: with PASS 1
// into the bent view target, the target laid as the ground sheet, then with
// PASS 2 over it. SCREEN_VIEW, PASS and sharp::RASTER are back as they were
// afterwards, also when the step throws.
void in_view(const Camera& camera, StepRef step);

}  // namespace ui::world_view
