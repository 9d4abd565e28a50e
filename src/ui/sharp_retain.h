// The retained sprite passes' entry points as the drawing primitive, the
// sessions, panning and the chrome call them, with their idle behaviour.
// While no pass is in progress (always, unless MORVEK_SPRITE_RETAIN is
// "1") every entry point is inert.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/batch.h"
#include "gfx/types.h"
#include "local.h"
#include "ui/sharp_cell.h"

namespace ui::sharp::retain {

// The clip rectangle in force, in window pixels (origin top-left).
struct Clip {
    bool set = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Clip&) const = default;
};

inline constinit local::Local<Clip> CLIP{[] { return Clip{}; }};

enum class Mode : std::uint8_t { Idle, Recording, Replaying };

// What a pass is kept under: the projection and the fog upload count.
struct PassKey {
    gfx::Mat4 projection = gfx::IDENTITY;
    std::uint64_t fog_uploads = 0;
    bool operator==(const PassKey&) const = default;
};

// The pass kept from the last recording.
struct Retained {
    PassKey key;
    Clip clip;
    std::vector<std::string> boundaries;  // segment ends marked, in order
    std::uint32_t offered = 0;            // pieces offered
};

struct State {
    std::optional<Retained> pass;
    Mode mode = Mode::Idle;
    // The pass in progress.
    std::optional<Retained> current;
};

inline constinit local::Local<Cell<State>> STATE{[] { return Cell<State>{}; }};

// Segment names of mark_boundary.
inline constexpr std::string_view SEGMENT_CLIP = "clip";
inline constexpr std::string_view SEGMENT_PLAIN = "plain";
inline constexpr std::string_view SEGMENT_WHITE = "white";
inline constexpr std::string_view SEGMENT_BLEND = "blend";
inline constexpr std::string_view SEGMENT_END = "end";

// The switch is `retain::enabled::ON` (ui/switches.h): MORVEK_SPRITE_RETAIN,
// trimmed of white space, is "1" (read once).
bool switched_on();

// Whether no pass is in progress.
bool idle();

// Starts a pass; false (nothing changed) unless idle.
bool begin_pass(const PassKey& key, const Clip& clip);
// True when the piece belongs to a replayed segment and is not to be drawn.
bool offer_piece(std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
                 gfx::TextureId texture, std::array<float, 2> texel_size);
void mark_boundary(std::string_view name, const Clip& clip);
// Ends the pass begun by begin_pass; back to idle.
void finish_pass();

}  // namespace ui::sharp::retain
