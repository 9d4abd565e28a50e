// The air's passes on the ground passes' window and path (1280 x 800, the
// demo map, 600 frames), each against the screen blit of the same run:
// weather (snow in 3 layers, rain, heat with its sand gusts, ash, snow whose
// mask lies in one corner so that the scissor keeps the pass there), cloud
// shadows (smooth and in 4-cell blocks), the menu's snow, the weather and
// the clouds through a tilted camera's homography, and one frame of the
// default look (the planned ground, the water overlay, the cloud mist, the
// weather and the cloud shadows), a lean look (the flat mist, one depth of
// flakes, no cloud shadows) and the ground with its overlay alone. The counters give the median and
// the 90th percentile in ms and the frames over 16.7 ms. Apart: the cloud calibration (the noise
// baked and 262,144 samples sorted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "ui/display/display_follow.h"
#include "ui/draw/render_cache.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/ground/ground_bench_scene.h"
#include "ui/map/sky/cloud_shadow.h"
#include "ui/map/sky/mist.h"
#include "ui/map/sky/weather.h"

namespace sky_bench {

namespace gb = ground_bench;
namespace w = ui::weather;
namespace cs = ui::cloud_shadow;

enum class Air {
    Blit,
    Snow,
    Rain,
    HeatGusts,
    Ash,
    CornerSnow,
    CloudsSmooth,
    CloudsBlocks,
    MenuSnow,
    TiltedWeather,
    TiltedClouds,
    DefaultLook,
    LeanLook,
    GroundOnly,
};

// Every kind on every cell: the masks all 255, their boxes the whole map.
struct AirScene {
    gfx::Texture mask;
    gfx::Texture fog;
    w::MaskBoxes all;
    w::MaskBoxes corner;
};

AirScene& air(const gb::Scene& s) {
    static AirScene a = [&] {
        AirScene made;
        const std::vector<std::uint8_t> full(std::size_t(s.w) * s.h * 4, 255);
        made.mask = gfx::Texture::make(s.w, s.h, full, gfx::Filter::Nearest);
        // Explored but for a band of unexplored rows at the bottom.
        std::vector<std::uint8_t> fog(std::size_t(s.w) * s.h * 4, 0);
        for (std::uint32_t y = s.h * 3 / 4; y < s.h; ++y)
            for (std::uint32_t x = 0; x < s.w; ++x) fog[(std::size_t(y) * s.w + x) * 4 + 3] = 255;
        made.fog = gfx::Texture::make(s.w, s.h, fog, gfx::Filter::Linear);
        const w::Box box{0, 0, std::int32_t(s.w), std::int32_t(s.h)};
        made.all = {box, box, box, box, box};
        made.corner = {w::Box{0, 0, 4, 4}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        return made;
    }();
    return a;
}

// The flat view of a path frame: pixels per cell and the view's corner
// (row height 1, as the path's square cells).
w::FlatView flat_of(const gb::Frame& f) {
    const float scale = float(gb::W) / (f.view.view[2] - f.view.view[0]);
    return {scale, {f.view.view[0], f.view.view[1]}};
}

// A tilted camera over the map's middle, turning with the frame.
std::optional<w::Homography> tilted(const gb::Scene& s, int i) {
    ui::view25::TiltCamera cam;
    cam.target = {float(s.w) / 2, float(s.h) / 2};
    cam.distance = 24.0f;
    cam.pitch = 50.0f;
    cam.yaw = float(i % 360);
    const auto h = ui::view25::ground_homography(cam, {0, 0, float(gb::W), float(gb::H)});
    if (!h) return std::nullopt;
    return w::Homography{h->h};
}

w::WeatherParams weather_of(const gb::Scene& s, const AirScene& a, const gb::Frame& f,
                            const w::Levels& levels, double now) {
    w::WeatherParams p;
    p.projection = flat_of(f);
    p.weather_mask = a.mask;
    p.lowland_mask = a.mask;
    p.fog = a.fog;
    p.map_size = {float(s.w), float(s.h)};
    p.dest = {0, 0, float(gb::W), float(gb::H)};
    p.visible = {std::int32_t(std::floor(f.view.view[0])), std::int32_t(std::floor(f.view.view[1])),
                 std::int32_t(std::ceil(f.view.view[2])) + 1,
                 std::int32_t(std::ceil(f.view.view[3])) + 1};
    p.boxes = a.all;
    p.levels = levels;
    p.phase = float(std::fmod(now, 32.0));
    p.layers = 3.0f;
    p.zoom = flat_of(f).scale / 32.0f;
    p.sun = 1.0f;
    p.row_height = 1.0f;
    return p;
}

cs::CloudShadowParams clouds_of(const gb::Scene& s, const AirScene& a, const gb::Frame& f,
                                double now) {
    cs::CloudShadowParams p;
    p.projection = flat_of(f);
    p.fog = a.fog;
    p.map_size = {float(s.w), float(s.h)};
    p.dest = {0, 0, float(gb::W), float(gb::H)};
    p.time = now;
    p.game_hours = now / 60.0;  // game time running
    p.row_height = 1.0f;
    p.strength = 1.0f;
    return p;
}

void BM_AirPass(benchmark::State& state) {
    gb::Scene* s = gb::scene();
    if (!s || !s->layer) {
        state.SkipWithError("no window or no terrain layer");
        return;
    }
    const auto pass = static_cast<Air>(state.range(0));
    auto& sw = ui::display::map_switches();
    const auto saved = sw;
    sw.weather = true;
    sw.cloud_shadows = true;
    sw.mist = ui::mist::MistMode::Clouds;
    sw.live_water = true;
    sw.water_quality = ui::water::Quality::Medium;
    sw.water_rate = ui::water::FrameRate::EveryFrame;
    AirScene& a = air(*s);
    cs::Tuning smooth = cs::tuning::TUNING.get();
    smooth.block = 0.0f;
    cs::Tuning blocks = smooth;
    blocks.block = 4.0f;
    const ui::terrain::MapExtras extras{};
    gb::FrameTimes times;
    int i = 0;
    for (auto _ : state) {
        const gb::Frame f = gb::frame_of(i % gb::PATH_FRAMES);
        const double now = 30.0 + i / 60.0;  // crosses the 32 s loop
        ++i;
        const auto start = std::chrono::steady_clock::now();
        switch (pass) {
            case Air::Blit:
                ui::render_cache::blit_screen(s->blit_source);
                break;
            case Air::Snow:
                w::draw(weather_of(*s, a, f, {1, 0, 0, 0, 0}, now));
                break;
            case Air::Rain:
                w::draw(weather_of(*s, a, f, {0, 1, 1, 0, 0}, now));
                break;
            case Air::HeatGusts: {
                // The gusts' gate open: the phase at the height of a gust.
                w::WeatherParams p = weather_of(*s, a, f, {0, 0, 0, 1, 0}, now);
                p.phase = 2.0f + float(std::fmod(now, 0.5));
                w::draw(p);
                break;
            }
            case Air::Ash:
                w::draw(weather_of(*s, a, f, {0, 0, 0, 0, 1}, now));
                break;
            case Air::CornerSnow: {
                w::WeatherParams p = weather_of(*s, a, f, {1, 0, 0, 0, 0}, now);
                p.boxes = a.corner;
                p.visible = {0, 0, std::int32_t(s->w), std::int32_t(s->h)};
                w::draw(p);
                break;
            }
            case Air::CloudsSmooth:
                cs::draw(clouds_of(*s, a, f, now), smooth);
                break;
            case Air::CloudsBlocks:
                cs::draw(clouds_of(*s, a, f, now), blocks);
                break;
            case Air::MenuSnow:
                w::draw_menu_snow(float(gb::W), float(gb::H), false, now);
                break;
            case Air::TiltedWeather:
            case Air::TiltedClouds:
                if (const auto h = tilted(*s, i)) {
                    if (pass == Air::TiltedWeather) {
                        w::WeatherParams p = weather_of(*s, a, f, {1, 1, 1, 1, 1}, now);
                        p.projection = *h;
                        p.visible = {0, 0, std::int32_t(s->w), std::int32_t(s->h)};
                        w::draw(p);
                    } else {
                        cs::CloudShadowParams p = clouds_of(*s, a, f, now);
                        p.projection = *h;
                        cs::draw(p, blocks);
                    }
                }
                break;
            case Air::DefaultLook:
            case Air::LeanLook:
            case Air::GroundOnly: {
                gb::planned_ground(*s, f, extras);
                s->layer->draw(s->cells, s->w, s->h, f.view, ui::terrain::TerrainPass::Overlay,
                               extras);
                if (pass == Air::GroundOnly) break;
                // The lean look: the flat mist, one depth of flakes, no clouds.
                const bool lean = pass == Air::LeanLook;
                sw.mist = lean ? ui::mist::MistMode::Flat : ui::mist::MistMode::Clouds;
                const float k = flat_of(f).scale;
                ui::mist::draw(a.fog,
                               {-(f.view.view[0] + 0.5f) * k, -(f.view.view[1] + 0.5f) * k,
                                float(s->w) * k, float(s->h) * k},
                               std::nullopt, {1, 1, 1});
                w::WeatherParams p = weather_of(*s, a, f, {1, 0, 0, 0, 0}, now);
                if (lean) p.layers = 1.0f;
                w::draw(p);
                if (!lean) cs::draw(clouds_of(*s, a, f, now));
                break;
            }
        }
        gb::finish();
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        times.add(spent, i);
        state.SetIterationTime(spent / 1000.0);
        if (i % 30 == 0) gfx::next_frame();
    }
    sw = saved;
    times.report(state);
}

BENCHMARK(BM_AirPass)
    ->ArgName("air")
    ->DenseRange(0, 13)
    ->Iterations(gb::PATH_FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The cloud threshold as the first draw computes it: the noise baked on the
// processor, every fourth texel sampled and sorted.
void BM_CloudCalibration(benchmark::State& state) {
    for (auto _ : state) {
        const float t = cs::threshold_for_cover(cs::samples_of(ui::mist::bake_noise()), 0.28f);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_CloudCalibration)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace sky_bench
