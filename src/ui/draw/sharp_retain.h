// Retained sprite passes: an unlit pass recorded once into GPU buffers and,
// while later passes offer the very same pieces, redrawn segment by segment
// from those buffers; the first difference falls back to ordinary drawing.
// While no pass is in progress (always, unless MORVEK_SPRITE_RETAIN is "1")
// every entry point is inert.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/batch.h"
#include "gfx/pass.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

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

// One recorded piece: positions in the recording's vertex and index lists.
struct PieceRecord {
    gfx::TextureId identity = 0;
    gfx::Texture texture;  // kept alive for drawing the piece alone
    std::array<float, 2> texel_size{};
    std::uint32_t first_vertex = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
};

// A segment's end: its name, its pieces [first, end) and the clip in force.
struct Boundary {
    std::string name;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    Clip clip;
    bool operator==(const Boundary&) const = default;
};

struct Recording {
    PassKey key;
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;  // each piece's own
    std::vector<PieceRecord> pieces;
    std::vector<Boundary> boundaries;
    std::uint32_t segment_start = 0;
    Clip clip;
};

// A run of a segment's pieces of one texture in the merged index buffer.
struct Group {
    gfx::TextureId identity = 0;
    gfx::Texture texture;
    std::array<float, 2> texel_size{};
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct Seg {
    std::vector<Group> groups;
    std::string name;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    Clip clip;
};

// The pass kept from the last recording, with its buffers: every vertex,
// and every piece's indices offset by its first vertex.
struct Retained {
    Recording recording;
    std::vector<Seg> segments;
    gfx::StaticGeometry buffers;
};

struct Progress {
    std::vector<std::uint32_t> pending;  // matched pieces not yet drawn
    std::size_t segment = 0;
    std::uint32_t matched = 0;
    bool diverged = false;
};

struct State {
    std::optional<Retained> retained;
    Mode mode = Mode::Idle;
    Recording recording;  // while recording
    Progress replay;      // while replaying
};

// Where retained passes go on the GPU; the window's by default: immutable
// buffers, and segments drawn by the platform layer's low-level pass.
class Gpu {
  public:
    virtual ~Gpu() = default;
    virtual gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                                       std::span<const std::uint16_t> indices) = 0;
    virtual void release(const gfx::StaticGeometry& buffers) = 0;
    // Draws a segment's groups straight from the buffers.
    virtual void draw_segment(const Retained& retained, const Seg& segment) = 0;
    // Draws one recorded piece the ordinary way.
    virtual void emit(const Retained& retained, std::uint32_t piece) = 0;
};
Gpu& window_gpu();
inline constinit local::Local<Gpu*> GPU{[] { return &window_gpu(); }};

inline constinit local::Local<Cell<State>> STATE{[] { return Cell<State>{}; }};

// The window's pipeline for drawing segments, made on first use; none while
// its shader cannot be made (segments are then drawn piece by piece).
inline constinit local::Local<std::optional<gfx::low::PipelineId>> PIPELINE{
    [] { return std::optional<gfx::low::PipelineId>{}; }};

// Segment names of mark_boundary.
inline constexpr std::string_view SEGMENT_CLIP = "clip";
inline constexpr std::string_view SEGMENT_PLAIN = "plain";
inline constexpr std::string_view SEGMENT_WHITE = "white";
inline constexpr std::string_view SEGMENT_BLEND = "blend";
inline constexpr std::string_view SEGMENT_END = "end";

// The switch is `retain::enabled::ON` (ui/core/switches.h): MORVEK_SPRITE_RETAIN,
// trimmed of white space, is "1" (read once).
bool switched_on();

// Whether no pass is in progress.
bool idle();

// Starts a pass; false (nothing changed) unless idle.
bool begin_pass(const PassKey& key, const Clip& clip);
// True when the piece belongs to a replayed segment and is not to be drawn.
bool offer_piece(std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
                 const gfx::Texture& texture, std::array<float, 2> texel_size);
void mark_boundary(std::string_view name, const Clip& clip);
// Ends the pass begun by begin_pass; back to idle.
void finish_pass();

// Whether a recorded piece is the one offered (contents skipped with NOCMP).
bool same_as(const Recording& recording, const PieceRecord& piece,
             std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
             gfx::TextureId identity, std::array<float, 2> texel_size);
// Keeps the pass (or none) as the retained one, dropping the previous one.
void end(std::optional<Retained> retained);
void drop_retained(Retained& retained);

}  // namespace ui::sharp::retain
