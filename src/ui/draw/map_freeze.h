// One kept copy of the map picture, shown instead of redrawing the map
// while windows cover it and nothing that shows in it has changed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/texture.h"
#include "runtime/local.h"

namespace ui::audio {
struct Settings;
}

namespace ui::map_freeze {

struct Lease {
    std::optional<gfx::Texture> texture;
    std::uint64_t key = 0;
    std::uint32_t width = 0;  // physical pixels
    std::uint32_t height = 0;
    bool used = false;  // shown or taken during the current frame
    // The copy top row first (see gfx::copy_rows_down), made when first
    // shown; unset: not made, or it could not be.
    std::optional<gfx::RenderTarget> rows_down;
    bool rows_down_tried = false;
};

struct Gate {
    bool failed = false;
    std::uint32_t error = 0;  // the GL error code of the failed copy
};

inline constinit local::Local<Lease> LEASE{[] { return Lease{}; }};
inline constinit local::Local<Gate> GATE{[] { return Gate{}; }};
// The hash of the settings that change how the map looks.
inline constinit local::Local<std::uint64_t> LOOK{[] { return std::uint64_t{0}; }};

// FNV-1a, 64 bits.
std::uint64_t hash(std::span<const std::uint8_t> bytes);
// The hash of the settings with the five that do not show in the map reset.
std::uint64_t look_of(const audio::Settings& settings);
void note_settings(const audio::Settings& settings);

// Copies the picture drawn so far into a new copy for the key, or latches
// the gate with one log line when the copy fails.
void capture(std::uint64_t key, std::uint32_t width, std::uint32_t height);

// At the start of the app's frame: keeps a copy used last frame, else drops it.
void begin_frame();
// Drops the copy.
void release();
// Whether the map may be frozen this frame (no old-monitor pass, the gate
// open, the physical size within 1..8192).
bool can_freeze(std::int32_t width, std::int32_t height);
// Marks the copy used and, when it was taken for the key and size, draws it
// over the window; false: draw the map live, then capture.
bool show(std::uint64_t key, std::uint32_t width, std::uint32_t height);

namespace detail {
// Copies the current frame buffer into the texture; the GL error code, none
// on success. Tests swap it to inject an error.
using Copy = std::optional<std::uint32_t> (*)(gfx::Texture& texture);
std::optional<std::uint32_t> copy_frame(gfx::Texture& texture);
inline constinit local::Local<Copy> COPY{[] { return Copy{copy_frame}; }};
}  // namespace detail

}  // namespace ui::map_freeze
