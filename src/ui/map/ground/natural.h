// The natural ground look: bent, noisy borders between surfaces, a light and
// dark patchwork on meadows, roads narrowing to winding paths and a texture
// phase shift with a fine grain. The player's level (off, soft, strong) and
// the environment's overrides become the four block switches and the twelve
// numbers the terrain shader reads and the ground cache compares.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "settings/choices.h"
#include "ui/core/switches.h"

namespace ui::terrain {

// The twelve numbers of the look, in the order of the shader's uniforms
// `NatS` to `DetScale`.
struct NatTune {
    float nat_s = 0.3f;
    float nat_shore = 0.15f;
    float nat_freq = 0.45f;
    float nat_h = 0.5f;
    float nat_tone = 0.15f;
    float nat_tone_period = 12.0f;
    float nat_path_w = 0.55f;
    float nat_path_soft = 0.45f;
    float nat_warp = 0.0f;
    float nat_warp_freq = 0.1f;
    float det_amp = 0.0f;
    float det_scale = 0.7f;

    // Equal when all twelve numbers are equal as floats.
    bool operator==(const NatTune&) const = default;
};

// The four blocks of the look, each on or off.
struct NatBlocks {
    bool edges = false;   // NAT_EDGES
    bool tone = false;    // NAT_TONE
    bool paths = false;   // NAT_PATHS
    bool detail = false;  // NAT_DETAIL
    bool operator==(const NatBlocks&) const = default;
};

struct NaturalLook {
    NatTune tune;
    NatBlocks blocks;
    bool operator==(const NaturalLook&) const = default;
};

namespace natural_env {

// A block's state from the environment.
enum class Block : std::uint8_t { ByLevel, Off, On };

// How many numbers the environment can set, in `NatTune`'s order, and their
// variables.
inline constexpr std::size_t NUMBERS = 12;
extern const std::array<const char*, NUMBERS> NUMBER_VARS;

struct Env {
    std::optional<NaturalGround> level;
    std::array<Block, 4> blocks{};  // edges, tone, paths, detail
    std::array<std::optional<float>, NUMBERS> numbers{};
    bool operator==(const Env&) const = default;
};

// MORVEK_NATURAL and the twelve numbers' values, as read.
Env parse(env::Raw natural, const std::array<env::Raw, NUMBERS>& numbers);
// MORVEK_NATURAL's value with the twelve numbers read beside it.
Env read(env::Raw natural);
inline constinit const env::Once<Env> ENV{"MORVEK_NATURAL", read};

}  // namespace natural_env

// The look for an environment record and the setting's level.
NaturalLook natural_look(const natural_env::Env& env, NaturalGround setting);
// The look in force now: the environment read once and this thread's level
// (the display follower's `natural`).
NaturalLook natural_look();

}  // namespace ui::terrain
