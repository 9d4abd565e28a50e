// The world map frame's state kept outside the map view: per-thread values
// other screens and passes of the UI thread read or fill without being handed
// the map view, and a few process-wide flags.
//
// Beside these the frame uses, as they are defined where they belong:
// TARGETING (windows/spellbook/targeting.h); PICKS, SPELL_FX, LAST_CAM and
// lights::FRAME (map/scene/map_state.h); TILT_PITCH,
// TILT_YAW, TILT_YAW_SHOWN and WATCH_AREA (map/camera/camera.h);
// keymap::BINDINGS, rest::state(), widgets::HELD_KEY; map_fit_env::ENV;
// daylight::ENV_QUALITY; and display::map_switches()'s home_zoom,
// zoom_locked and auto_turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "runtime/local.h"
#include "ui/windows/spellbook/targeting.h"

namespace ui::world_view {

// The zoom is held at the fitted zoom (the benchmark's runs).
inline constinit std::atomic<bool> BENCH_FIT{false};
// A manual turn pauses the automatic turn until the next walk starts.
inline constinit std::atomic<bool> AUTO_PAUSED{false};
// Whether the hero was walking at the last map frame; replaced by `exchange`.
inline constinit std::atomic<bool> WAS_WALKING{false};
// The camera sits at the hero's eyes (the view options' choice).
inline constinit std::atomic<bool> EYES{false};

}  // namespace ui::world_view
