// The per-thread values the scene shares with the world map screen: the pick
// quads of the last scene pass, the spell effects started this frame, the
// light frame and the last map camera's zoom and centre.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/types.h"
#include "local.h"
#include "rules/map/map.h"
#include "ui/audio/choices.h"
#include "ui/draw/sharp_cell.h"

namespace ui::world_view {

// What a drawn standing sprite stands for, to the map's picking.
struct PickTarget {
    std::uint64_t kind = 0;
    std::uint64_t id = 0;
    bool operator==(const PickTarget&) const = default;
};
// The picture a pick is tested against: its source rectangle and the key of
// its alpha mask.
struct PickSource {
    gfx::Rect rect;
    std::uint64_t mask = 0;
    bool operator==(const PickSource&) const = default;
};
struct PickQuad {
    std::optional<PickSource> source;
    PickTarget target;
    std::array<gfx::Vec2, 4> corners{};
    bool operator==(const PickQuad&) const = default;
};
inline constinit local::Local<sharp::Cell<std::vector<PickQuad>>> PICKS{
    [] { return sharp::Cell<std::vector<PickQuad>>{}; }};

// A spell effect on the map: where it stands (its cell and its point in map
// units); its layers join it with the spell effects.
struct SpellFx {
    rules::map::Tile cell;
    gfx::Vec2 at;
    std::optional<std::uint32_t> target;
    bool operator==(const SpellFx&) const = default;
};
inline constinit local::Local<sharp::Cell<std::vector<SpellFx>>> SPELL_FX{
    [] { return sharp::Cell<std::vector<SpellFx>>{}; }};

// The zoom and optional centre of the last map camera.
struct LastCam {
    float zoom = 1.0f;
    std::optional<gfx::Vec2> centre;
    bool operator==(const LastCam&) const = default;
};
inline constinit local::Local<std::optional<LastCam>> LAST_CAM{
    [] { return std::optional<LastCam>{}; }};

}  // namespace ui::world_view

namespace ui::lights {

enum class LightKind : std::uint64_t { Place = 0, Torch = 1 };

// A point light of the frame (32 bytes).
struct Light {
    LightKind kind = LightKind::Place;
    std::uint64_t place = 0;
    gfx::Vec2 pos;
    float radius = 0.0f;
    float night = 0.0f;
    bool operator==(const Light&) const = default;
};
static_assert(sizeof(Light) == 32);

// The frame's lights, nearest the view's centre first.
struct Frame {
    std::vector<Light> lights;
    float night = 0.0f;
    Quality quality = Quality::High;
    bool operator==(const Frame&) const = default;
};
inline constinit local::Local<sharp::Cell<std::optional<Frame>>> FRAME{
    [] { return sharp::Cell<std::optional<Frame>>{}; }};

// Replaces the stored lights.
inline void set_frame(std::optional<Frame> frame) {
    *FRAME.slot().borrow() = std::move(frame);
}

}  // namespace ui::lights
