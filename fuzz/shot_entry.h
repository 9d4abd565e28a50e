// One input through the trailer shot script parser. Shared by the libFuzzer
// target and the seed replay test.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "trailer/shot.h"

namespace shot_fuzz {

// Aborting, rather than returning a failure, is what makes libFuzzer report the input as a crash
// and keep it. The text printed first tells which rule broke.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "shot fuzz: %s\n", what);
    std::abort();
}

// Both ends count: with a duration of 5, the times 0 and 5 pass while -1, 5.1 and NaN fail.
inline bool in_time(double t, double duration) {
    return std::isfinite(t) && t >= 0 && t <= duration;
}

// Checks what a parsed shot promises its users, so a limit changed in the parser has to be changed
// here as well.
inline void check_shot(const trailer::Shot& s) {
    require(s.map.has_value(), "a shot names its map");
    require(std::isfinite(s.duration) && s.duration > 0, "a shot has time to play");
    for (std::size_t i = 0; i < s.camera_keys.size(); ++i) {
        require(in_time(s.camera_keys[i].time, s.duration), "keyframes lie within the shot");
        // The first key has no neighbour before it. From the second on, two keys at the same time
        // fail.
        if (i)
            require(s.camera_keys[i - 1].time < s.camera_keys[i].time,
                    "keyframes strictly in time order");
    }
    for (std::size_t i = 0; i < s.actions.size(); ++i) {
        require(in_time(s.actions[i].time(), s.duration), "actions lie within the shot");
        // Unlike keyframes, actions may share a time: 2, 2, 3 passes and 2, 1 fails.
        if (i) require(s.actions[i - 1].time() <= s.actions[i].time(), "actions in time order");
        // get_if gives null for the other kinds of action, so each range is tested only on its own
        // kind. The upper limit of 8760 hours is 365 days of 24.
        if (const auto* p = std::get_if<trailer::Action::Pass>(&s.actions[i].value))
            require(p->hours >= 1 && p->hours <= 8760, "a pass spans 1 to 8760 hours");
        if (const auto* r = std::get_if<trailer::Action::Reveal>(&s.actions[i].value))
            require(r->radius >= 0 && r->radius <= 40, "a reveal radius is 0 to 40");
        if (const auto* w = std::get_if<trailer::Action::Walk>(&s.actions[i].value))
            require(!w->route.empty(), "a walk has a cell");
    }
    for (std::size_t i = 0; i < s.hour_keys.size(); ++i) {
        require(in_time(s.hour_keys[i].time, s.duration), "timed hours lie within the shot");
        // The hour is half open: 0 and 23.5 pass, 24 does not.
        require(s.hour_keys[i].hour >= 0 && s.hour_keys[i].hour < 24, "hours of day");
        if (i)
            require(s.hour_keys[i - 1].time < s.hour_keys[i].time, "hours strictly in time order");
    }
    for (std::size_t i = 0; i < s.speed_keys.size(); ++i) {
        require(s.speed_keys[i].pace >= 0.05f && s.speed_keys[i].pace <= 8.0f, "paces in range");
        if (i)
            require(s.speed_keys[i - 1].time < s.speed_keys[i].time,
                    "paces strictly in time order");
    }
    if (s.start_hour) require(*s.start_hour >= 0 && *s.start_hour < 24, "the start hour");
    // With battles hidden, neither a pace header nor a single pace key may be present.
    require(s.battles_shown || (!s.speed_header && s.speed_keys.empty()),
            "a pace needs battles shown");
    require(s.width >= 16 && s.width <= 5120 && s.width % 2 == 0, "the width");
    require(s.height >= 16 && s.height <= 2160 && s.height % 2 == 0, "the height");
    require(s.fps >= 1 && s.fps <= 120, "the frame rate");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto shot = trailer::parse(text);
    if (shot) {
        check_shot(*shot);
        return 0;
    }
    // Without this, an empty list of messages would pass the loop below unnoticed.
    require(!shot.error().empty(), "a refused script has a message");
    for (const std::string& m : shot.error())
        require(m.starts_with("line ") || m.starts_with("map: ") || m.starts_with("duration: ") ||
                    m.starts_with("hour: "),
                "a message names its line or its check");
    return 0;
}

}  // namespace shot_fuzz
