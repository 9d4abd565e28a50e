// Building the map camera and picking the ground: each bent set-up against
// the flat build (the yardstick) in the same run. The camera is rebuilt
// several times a frame, so a bent build with both footprints should stay
// well under a millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/game/game.h"
#include "ui/core/display.h"
#include "ui/map/camera/camera.h"

namespace {

namespace wv = ui::world_view;
using wv::Camera;

const rules::game::Game& game() {
    static const rules::game::Game g = [] {
        rules::game::Game out;
        out.world.map = rules::map::TileMap::from_codes(
            rules::map::Grid::Square, 200, 200, std::vector<std::uint8_t>(200 * 200, 0), {});
        out.pos = {100.0f, 70.0f};
        return out;
    }();
    return g;
}

constexpr gfx::Rect VIEW{0.0f, 0.0f, 1280.0f, 720.0f};

void build(benchmark::State& state, const Camera::Inputs& in) {
    ui::display::SCALE.store(1.0f);
    for (auto _ : state) {
        Camera cam = Camera::looking_in(in, game(), 1.0f, {100.0f, 70.0f}, VIEW);
        benchmark::DoNotOptimize(cam);
    }
    ui::display::SCALE.store(0.0f);
}

Camera::Inputs inputs(const char* view, std::uint8_t far) {
    Camera::Inputs in;
    in.view = view;
    in.far = far;
    return in;
}

void BM_LookingInFlat(benchmark::State& state) {
    build(state, inputs("flat", 0));
}
void BM_LookingInFreeTilted(benchmark::State& state) {
    build(state, inputs("25d", 0));
}
void BM_LookingInBehindHorizon(benchmark::State& state) {
    build(state, inputs("third", 1));
}
void BM_LookingInBehindUp(benchmark::State& state) {
    build(state, inputs("third", 0));
}
void BM_LookingInEyesGlobe(benchmark::State& state) {
    build(state, inputs("fp-eyes", 2));
}

// One pick a quarter of the way down the view, of the camera of a set-up.
void pick(benchmark::State& state, const Camera::Inputs& in) {
    ui::display::SCALE.store(1.0f);
    const Camera cam = Camera::looking_in(in, game(), 1.0f, {100.0f, 70.0f}, VIEW);
    ui::display::SCALE.store(0.0f);
    if (!cam.tilt) return state.SkipWithError("not tilted");
    const ui::view25::Viewport vp = cam.viewport();
    for (auto _ : state) {
        auto hit = cam.tilt->pick({640.0f, 180.0f}, vp);
        benchmark::DoNotOptimize(hit);
    }
}

void BM_PickFlatGround(benchmark::State& state) {
    pick(state, inputs("25d", 0));
}
void BM_PickUp(benchmark::State& state) {
    pick(state, inputs("third", 0));
}
void BM_PickHorizon(benchmark::State& state) {
    pick(state, inputs("third", 1));
}
void BM_PickGlobe(benchmark::State& state) {
    pick(state, inputs("third", 2));
}

BENCHMARK(BM_LookingInFlat);
BENCHMARK(BM_LookingInFreeTilted);
BENCHMARK(BM_LookingInBehindUp);
BENCHMARK(BM_LookingInBehindHorizon);
BENCHMARK(BM_LookingInEyesGlobe);
BENCHMARK(BM_PickFlatGround);
BENCHMARK(BM_PickUp);
BENCHMARK(BM_PickHorizon);
BENCHMARK(BM_PickGlobe);

}  // namespace
