/*
 * Decides which sky effects the map frame draws itself and which the scene's layers draw. With a
 * flat camera draw_map_sky draws fog, weather, show overlays and the front ring in that order. A
 * plane tilt leaves it the weather and the ring, a bent view the ring alone. The functions in
 * layers pass the scene's own camera, game and reveals on to the matching drawing calls.
 */
#include "ui/map/scene/sky_layers.h"

#include "runtime/frame_probe.h"
#include "ui/display/map_anim.h"
#include "ui/map/scene/flyovers.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/raised_mist.h"
#include "ui/map/scene/scene.h"
#include "ui/map/sky/daylight.h"

namespace ui::world_view {

FrameLight hour_light() {
    // With no hour stored the default FrameLight goes out, so callers need no check of their own.
    const std::optional<float> hour = daylight::LAST_HOUR.slot();
    if (!hour) return {};
    const daylight::Rgb c = daylight::lit(*hour).colour;
    return FrameLight{gfx::Vec3{c.r, c.g, c.b}};
}

void draw_map_sky(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                  Shows shows, double now, const Showing* front) {
    const bool bent = camera.tilt && camera.tilt->bend;
    if (!camera.tilt) {
        frame_probe::time(frame_probe::Stage::Fog, [&] { draw_fog(camera, game, shows, now); });
    }
    if (!bent) {
        frame_probe::time(frame_probe::Stage::Weather,
                          [&] { draw_weather(game, art, camera, hour_light()); });
    }
    // The overlays come after fog and weather so that they lie on top of both.
    if (!camera.tilt) draw_showing(camera, game, shows, now);
    if (front == nullptr) return;
    if (!camera.tilt) {
        draw_known_place(*front, now, camera);
        return;
    }
    // The ring draws with the camera in_view hands it, not with the outer one.
    const auto ring = [&](const Camera& c) { draw_known_place(*front, now, c); };
    in_view(camera, ring);
}

namespace layers {

void fog_flat(const Layer& layer) {
    draw_fog_flat(layer.camera, layer.game, layer.args.reveals.list, layer.args.reveals.now);
}

void raised_mist(const Layer& layer) {
    draw_raised_mist(layer.camera, layer.game, layer.args.reveals.list, layer.args.reveals.now);
}

void showing_flat(const Layer& layer) {
    draw_showing_flat(layer.camera, layer.game, layer.args.reveals.list, layer.args.reveals.now);
}

void weather(const Layer& layer) {
    draw_weather(layer.game, layer.art, layer.camera, hour_light());
}

void flyovers(const rules::game::Game& game, const Camera& camera) {
    flyover::draw(game, camera, map_anim::now());
}

}  // namespace layers

}  // namespace ui::world_view
