// The facts of the scene drawing in progress that every drawing step reads
// instead of taking them as arguments: which pass of the bent view is drawn,
// where the tilted view lies on the screen, the near-fade distance and the
// hero's window of the frame. With them the ground rule that lays a flat
// drawing step on the tilted ground, the nearest footprint tile, saturating
// conversions and the scene's step log for tests.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/draw.h"
#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/map/camera/camera.h"

namespace ui::world_view {

// 0 plain drawing, 1 the picture pass of the bent view, 2 its sheet pass.
inline constinit local::Local<std::uint8_t> PASS{[] { return std::uint8_t{0}; }};
// The tilted view's rectangle on the screen while it is drawn.
inline constinit local::Local<std::optional<gfx::Rect>> SCREEN_VIEW{
    [] { return std::optional<gfx::Rect>{}; }};
// The near-fade distance of standing sprites (map units) during a scene pass.
inline constinit local::Local<float> NEAR_LIMIT{
    [] { return std::numeric_limits<float>::infinity(); }};

// The hero figure's screen rectangle and depth, in the hero camera.
struct HeroWindow {
    gfx::Rect rect;
    float depth = 0.0f;
    bool operator==(const HeroWindow&) const = default;
};
inline constinit local::Local<std::optional<HeroWindow>> HERO_ON_WINDOW{
    [] { return std::optional<HeroWindow>{}; }};

// Puts a slot's value back when the scope ends, also when it unwinds.
template <class T>
class Keep {
  public:
    explicit Keep(const local::Local<T>& slot) : slot_(slot), saved_(slot.slot()) {}
    Keep(const local::Local<T>& slot, T now) : Keep(slot) { slot_.slot() = std::move(now); }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;
    ~Keep() { slot_.slot() = std::move(saved_); }

  private:
    const local::Local<T>& slot_;
    T saved_;
};

// --- conversions -------------------------------------------------------------

// f32 or f64 to a signed integer type, saturating, NaN giving 0.
template <class I, class F>
I sat(F v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

inline std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// --- the ground rule ------------------------------------------------------------

// The model matrix laying flat-view pixel (x, y) on the ground point
// ((x + scroll.x) / t, 0, (y + scroll.y) / t), t the pixels per map unit.
gfx::Mat4 ground_matrix(float tile_px, gfx::Vec2 scroll);

// Runs a ground-attached drawing step for the camera: flat as it is; tilted
// by PASS, 0 under the ground matrix, 1 as it is, 2 not at all. True when it ran.
template <class F>
bool ground(const Camera& camera, F&& step) {
    if (!camera.tilt) {
        std::forward<F>(step)();
        return true;
    }
    switch (PASS.slot()) {
        case 2:
            return false;
        case 1:
            std::forward<F>(step)();
            return true;
        default: {
            gfx::push_model_matrix(ground_matrix(camera.tile_px, camera.scroll));
            struct Pop {
                ~Pop() { gfx::pop_model_matrix(); }
            } pop;
            std::forward<F>(step)();
            return true;
        }
    }
}

// The tile whose centre lies nearest to p (map units): the smaller y, then
// the smaller x on a tie of whole millionths, the first met on a full tie.
// None for no tiles.
std::optional<rules::map::Tile> nearest_footprint_tile(std::span<const rules::map::Tile> tiles,
                                                       rules::map::Grid grid, gfx::Vec2 p);

// --- the step log --------------------------------------------------------------

// The scene's steps as they run, in order, while a test turns the log on;
// off, nothing is kept. A test may name a step to fail at, to see the scene
// unwind.
struct StepLog {
    bool on = false;
    std::vector<std::string_view> steps;
    std::string_view fail_at;
};
inline constinit local::Local<StepLog> STEP_LOG{[] { return StepLog{}; }};

struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void note(std::string_view step) {
    StepLog& log = STEP_LOG.slot();
    if (log.on) [[unlikely]] {
        log.steps.push_back(step);
        if (step == log.fail_at) throw StepFailed(std::string(step));
    }
}

}  // namespace ui::world_view
