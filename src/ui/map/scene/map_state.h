// The per-thread values the scene shares with the world map screen: the pick
// quads of the last scene pass, the spell effects started this frame, the
// light frame and the last map camera's zoom and centre.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "runtime/local.h"
#include "settings/choices.h"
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

// One effect layer of a spell: its picture ("Spells/<name>.ugs"; empty when
// the name was refused), when it plays (milliseconds after the start, and
// how long), its tint, its height offset (texels), its size factor and the
// slot it is drawn in (1 on the ground, 2 behind the figures, 3 in front).
struct FxLayer {
    std::string picture;
    double delay = 0.0;
    double duration = 1.0;
    std::array<float, 4> tint{1.0f, 1.0f, 1.0f, 1.0f};
    float height = 0.0f;
    float size = 1.0f;
    std::uint8_t slot = 1;
    bool operator==(const FxLayer&) const = default;
};

// Whom a spell effect plays at: the hero (none) or an army by its uid.
using FxTarget = std::optional<std::uint32_t>;

namespace fx {
// The spell's layers played at the target; started: seconds of the clock.
struct Layers {
    std::optional<double> started;
    std::vector<FxLayer> layers;
    FxTarget target;
    bool operator==(const Layers&) const = default;
};
// The view gliding to the target; started: when, and the view's centre then.
struct GlideStart {
    double at = 0.0;
    gfx::Vec2 from;
    bool operator==(const GlideStart&) const = default;
};
struct Glide {
    std::optional<GlideStart> started;
    FxTarget target;
    bool operator==(const Glide&) const = default;
};
// An animation of the older game (its picture path) flashed at the target.
struct Flash {
    std::optional<double> started;
    FxTarget target;
    std::string name;
    bool operator==(const Flash&) const = default;
};
}  // namespace fx

// A spell's effect on the map, as the map view queues and plays it.
using SpellFx = std::variant<fx::Layers, fx::Glide, fx::Flash>;

// The playing layers effect as the scene draws it: its layers, its target's
// cell and shown point (map units) and its age in milliseconds.
struct SpellShown {
    std::span<const FxLayer> layers;
    rules::map::Tile cell;
    gfx::Vec2 at;
    double age_ms = 0.0;
};

// The spell effects started this frame, taken by the map view.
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
