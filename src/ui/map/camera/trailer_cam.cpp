/*
 * Turns a camera text into a TrailerCam and chooses which trailer camera is in force. Parsing runs
 * on a table that pairs each key with a range check and a setter, so a new text key needs only a
 * new row. The running shot's camera comes first, and the parsed environment value is the
 * fallback. The fields zoom, height, eyes and down have no key, so a text leaves them at their
 * defaults.
 */
#include "ui/map/camera/trailer_cam.h"
#include "ui/map/camera/trailer_in_force.h"

#include <fmt/format.h>
#include <cmath>

#include "base/utf8.h"
#include "runtime/diag.h"
#include "ui/core/trailer.h"

namespace ui::view25 {

namespace {

using base::unicode::trim;

// NaN compares false, so it is refused here as it is by the other range checks.
bool at_least_0(float v) {
    return v >= 0.0f;
}
bool above_0(float v) {
    return v > 0.0f;
}

struct Key {
    std::string_view name;
    bool (*in_range)(float);
    void (*store)(TrailerCam&, float);
};

const Key KEYS[] = {
    {"pitch", [](float v) { return v >= 5.0f && v <= 89.9f; },
     [](TrailerCam& c, float v) { c.pitch = v; }},
    {"fov", [](float v) { return v >= 5.0f && v <= 120.0f; },
     [](TrailerCam& c, float v) { c.fov = v; }},
    {"dist", above_0, [](TrailerCam& c, float v) { c.dist = v; }},
    {"yaw", [](float v) { return std::isfinite(v); }, [](TrailerCam& c, float v) { c.yaw = v; }},
    {"bend", [](float v) { return v >= 0.0f && v <= 89.0f; },
     [](TrailerCam& c, float v) { c.bend = v; }},
    {"flat", at_least_0, [](TrailerCam& c, float v) { c.flat = v; }},
    {"radius", above_0, [](TrailerCam& c, float v) { c.radius = v; }},
    {"width", above_0, [](TrailerCam& c, float v) { c.width = v; }},
    {"ahead", at_least_0, [](TrailerCam& c, float v) { c.ahead = v; }},
    {"behind", at_least_0, [](TrailerCam& c, float v) { c.behind = v; }},
    {"near", at_least_0, [](TrailerCam& c, float v) { c.near = v; }},
};

}  // namespace

base::Result<TrailerCam, std::string> parse_trailer(std::string_view text) {
    TrailerCam cam;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma, `comma` is npos and substr takes the whole rest. "pitch=60,,fov=30"
        // gives three items, the middle one empty and skipped.
        const std::string_view item = trim(text.substr(0, comma));
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            if (eq == std::string_view::npos)
                return base::err(fmt::format("`{}`: not key=value", item));
            const std::string_view key = trim(item.substr(0, eq));
            const auto value = env::parse_f32(trim(item.substr(eq + 1)));
            if (!value) return base::err(fmt::format("`{}`: not a number", item));
            const Key* found = nullptr;
            for (const Key& k : KEYS)
                if (k.name == key) found = &k;
            if (!found) return base::err(fmt::format("`{}`: no such key", key));
            // The check runs before the store, so `cam` never holds a refused value: "pitch=90"
            // fails because the limit is 89.9.
            if (!found->in_range(*value)) return base::err(fmt::format("`{}`: out of range", item));
            found->store(cam, *value);
        }
        if (comma == std::string_view::npos) return cam;
        text.remove_prefix(comma + 1);
    }
}

float near_of(const TrailerCam& cam) {
    return cam.near;
}

}  // namespace ui::view25

namespace ui::world_view::trailer_env {

std::optional<view25::TrailerCam> parse(env::Raw raw) {
    if (!raw) return std::nullopt;
    auto cam = view25::parse_trailer(*raw);
    if (cam) return *cam;
    diag::log("MORVEK_TRAILER_CAM: " + cam.error());
    // An engaged optional, unlike the unset case, so a bad text still puts a camera in force.
    return view25::TrailerCam{};
}

}  // namespace ui::world_view::trailer_env

namespace ui::world_view {

const view25::TrailerCam* trailer_camera() {
    if (ui::trailer::working()) {
        if (const view25::TrailerCam* shot = ui::trailer::camera()) return shot;
    }
    // Bound by reference because the returned pointer aims into this optional; a local copy would
    // die on return.
    const std::optional<view25::TrailerCam>& env = trailer_env::TRAILER.get();
    return env ? &*env : nullptr;
}

}  // namespace ui::world_view
