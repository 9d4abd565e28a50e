// The quad batcher: every draw appends 40-byte vertices and 16-bit indices
// to two per-frame buffers and extends the current draw call or opens a new
// one when the drawing state changes; a flush submits the calls in order.
// The CPU side lives here (and can be driven without a GPU); the window's
// context owns one batcher and submits it through GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx {

// The batch buffer's element. `normal` carries four free floats for the
// materials (the sharp materials put their scale and fog cell there).
struct Vertex {
    Vec3 position;
    Vec2 texcoord;
    std::array<std::uint8_t, 4> color{255, 255, 255, 255};
    Vec4 normal;
    bool operator==(const Vertex&) const = default;
};
static_assert(sizeof(Vertex) == 40);

inline constexpr std::uint32_t MAX_VERTICES = 10000;  // per draw call
inline constexpr std::uint32_t MAX_INDICES = 5000;    // per draw call

// Immutable GPU buffers of geometry drawn by index ranges.
struct StaticGeometry {
    std::uint32_t vertex_buffer = 0;
    std::uint32_t index_buffer = 0;
    std::uint32_t index_count = 0;
    bool operator==(const StaticGeometry&) const = default;

    // At most 65536 vertices and at least one index, else a panic.
    static StaticGeometry make(std::span<const Vertex> vertices,
                               std::span<const std::uint16_t> indices);
    // Deletes the vertex buffer, then the index buffer.
    static void destroy(const StaticGeometry& geometry);
};

struct StaticSegment {
    StaticGeometry geometry;
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    bool operator==(const StaticSegment&) const = default;
};

// One draw call. Records are reused from frame to frame; the draw call
// count says how many are live.
struct DrawCall {
    std::uint32_t first_vertex = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    std::optional<IRect> clip;
    std::optional<IRect> viewport;
    TextureId texture = 0;  // 0: none (drawn with a white texel)
    Mat4 model = IDENTITY;
    Mat4 projection = IDENTITY;
    DrawMode mode = DrawMode::Triangles;
    std::uint32_t pipeline = 0;  // 0, 1: built-in triangles, lines; else a material
    bool has_uniforms = false;
    std::vector<std::uint8_t> uniforms;  // copied when the call opened
    std::vector<TextureId> samplers;     // the material's sampler textures then
    std::uint64_t render_pass = 0;       // 0: the window, else a render target's id
    bool capture = false;
    // The caller's word that every fragment of the call is opaque and does
    // not depend on what lies under it (see Batcher::set_opaque).
    bool opaque = false;
    std::optional<StaticSegment> static_segment;
    // Set: the call has no geometry and copies its texture, stored as
    // `copy_framebuffer` stores it, texel for texel onto these pixels of its
    // pass (rows from the top; texel (0, 0) at their bottom-left corner),
    // within the clip. It replaces the pixels, so it counts as opaque.
    std::optional<IRect> blit;
    // The blit's texture holds its rows top row first instead (see
    // copy_rows_down in gfx/blit.h).
    bool blit_rows_down = false;
};

// A call's state without its ranges. The bytes of "Model", "_Time" and
// "Projection" in the uniforms are zeroed. Matrices compare as floats.
struct DrawState {
    std::uint64_t render_pass = 0;
    std::optional<std::vector<std::uint8_t>> uniforms;
    std::optional<TextureId> texture;
    Mat4 model = IDENTITY;
    std::uint32_t pipeline = 0;
    std::optional<IRect> clip;
    std::optional<IRect> viewport;
    DrawMode mode = DrawMode::Triangles;
    bool capture = false;
    bool operator==(const DrawState&) const = default;
};

struct BatchMark {
    std::size_t draw_calls = 0;
    std::size_t vertices = 0;
    std::size_t indices = 0;
    std::uint64_t epoch = 0;
    bool operator==(const BatchMark&) const = default;
};

struct BatchSave {
    std::vector<DrawCall> calls;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::size_t vertex_base = 0;
    std::size_t index_base = 0;
};

// Submission counters, kept until read and reset.
struct Counters {
    std::uint64_t draw_calls = 0;
    std::uint64_t bytes = 0;  // vertex and index bytes uploaded
    double seconds = 0.0;     // time spent submitting
    // The draws handed to GL: a call drawn through several scissors or in
    // runs of like opacity counts each.
    std::uint64_t draws = 0;
    bool operator==(const Counters&) const = default;
};

class Batcher {
  public:
    Batcher(std::uint32_t max_vertices = MAX_VERTICES, std::uint32_t max_indices = MAX_INDICES);

    // State for the geometry that follows.
    void set_projection(const Mat4& projection);
    void set_render_pass(std::uint64_t pass);
    void set_clip(std::optional<IRect> clip);
    void set_viewport(std::optional<IRect> viewport);
    // The pipeline and the material's live uniform block and sampler
    // textures (both must outlive their use; the context keeps the material
    // alive). Pipeline 0 with empty spans is the built-in material.
    void set_pipeline(std::uint32_t pipeline, std::span<const std::uint8_t> uniforms,
                      std::span<const TextureId> samplers);
    // The material's uniforms or samplers changed in place.
    void touch() {
        dirty_ = true;
        quad_room_ = 0;
    }
    void set_capture(bool capture);
    // The geometry that follows writes opaque colours that do not depend on
    // the target's pixels (for example source-over at alpha 1 of an opaque
    // texture): it is drawn unblended, and where its axis-aligned quads
    // tile a rectangle, earlier calls of the same pass are drawn through
    // scissors round it.
    void set_opaque(bool opaque);
    // Appends a call copying the texture onto pixels of the current pass
    // (see DrawCall::blit); the next geometry opens a new call.
    void blit(TextureId texture, IRect pixels, bool rows_down = false);
    void set_time(float seconds) { time_ = seconds; }

    // The framework's model stack (part of the draw state).
    void push_model_matrix(const Mat4& matrix);
    void pop_model_matrix();
    const Mat4& model() const { return model_stack_.back(); }
    // The CPU model stack: its top transforms positions before batching
    // without changing the draw state.
    void push_cpu_model_matrix(const Mat4& matrix);
    void pop_cpu_model_matrix();
    bool cpu_identity() const { return cpu_identity_; }
    const std::optional<IRect>& viewport() const { return viewport_; }

    // Appends geometry (indices relative to the given vertices). Geometry
    // beyond one call's limits is dropped and counted.
    void geometry(std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
                  TextureId texture, DrawMode mode = DrawMode::Triangles);
    // Reserves room for a quad in the current call (opening one as needed)
    // and returns its four vertices to fill; the indices are written.
    Vertex* quad(TextureId texture) {
        if (texture == quad_texture_ && quad_room_ != 0) [[likely]] {
            --quad_room_;
            const auto n = static_cast<std::uint16_t>(quad_call_->vertex_count);
            quad_call_->vertex_count += 4;
            quad_call_->index_count += 6;
            std::uint16_t* index = indices_.data() + icount_;
            index[0] = n;
            index[1] = static_cast<std::uint16_t>(n + 1);
            index[2] = static_cast<std::uint16_t>(n + 2);
            index[3] = n;
            index[4] = static_cast<std::uint16_t>(n + 2);
            index[5] = static_cast<std::uint16_t>(n + 3);
            Vertex* out = vertices_.data() + vcount_;
            vcount_ += 4;
            icount_ += 6;
            return out;
        }
        return quad_slow(texture);
    }

    // The next geometry opens a new call.
    void set_break() {
        break_ = true;
        quad_room_ = 0;
    }
    bool break_flag() const { return break_; }

    std::size_t draw_call_count() const { return count_; }
    std::span<const DrawCall> calls() const { return {calls_.data(), count_}; }
    std::span<const Vertex> vertices() const { return {vertices_.data(), vcount_}; }
    std::span<const std::uint16_t> indices() const { return {indices_.data(), icount_}; }
    std::uint64_t epoch() const { return epoch_; }
    std::uint64_t dropped() const { return dropped_; }

    // Raises the epoch, hands the live calls to the submitter (when given),
    // then empties the batch. The calls' state is reset for the next frame
    // only by the setters.
    using Submit = std::function<void(const Batcher&)>;
    void flush(const Submit& submit = {});

    Counters& counters() { return counters_; }
    const Counters& counters() const { return counters_; }
    // Reads and resets the counters.
    Counters take_counters() { return std::exchange(counters_, Counters{}); }

    // Marks and the record/replay operations.
    BatchMark mark() const { return {count_, vcount_, icount_, epoch_}; }
    // The vertices and indices appended between two marks of this epoch.
    std::optional<std::pair<std::span<const Vertex>, std::span<const std::uint16_t>>> batch_span(
        const BatchMark& start, const BatchMark& end) const;
    std::optional<DrawState> draw_state(std::size_t call) const;
    // Draws indices first..end-1 of the geometry with the current state.
    void draw_static(const StaticGeometry& geometry, std::uint32_t first, std::uint32_t end,
                     TextureId texture = 0);
    // Everything recorded since the mark, to be re-emitted in a later frame.
    std::optional<BatchSave> batch_save(const BatchMark& start) const;
    void batch_replay(const BatchSave& saved);

  private:
    Vertex* quad_slow(TextureId texture);
    DrawCall& open_call(TextureId texture, DrawMode mode);
    bool fits(TextureId texture, DrawMode mode, std::size_t vertices, std::size_t indices);
    bool same_state(const DrawCall& call) const;
    Vertex* grow_vertices(std::size_t n);
    std::uint16_t* grow_indices(std::size_t n);

    std::uint32_t max_vertices_;
    std::uint32_t max_indices_;
    std::vector<DrawCall> calls_;
    std::size_t count_ = 0;
    std::vector<Vertex> vertices_;  // the first vcount_ are live
    std::vector<std::uint16_t> indices_;
    std::size_t vcount_ = 0;
    std::size_t icount_ = 0;
    std::vector<Vertex> scratch_;
    std::uint64_t epoch_ = 0;
    bool break_ = false;
    bool dirty_ = true;
    std::uint64_t dropped_ = 0;
    Counters counters_;

    Mat4 projection_ = IDENTITY;
    std::uint64_t render_pass_ = 0;
    std::optional<IRect> clip_;
    std::optional<IRect> viewport_;
    std::uint32_t pipeline_ = 0;
    std::span<const std::uint8_t> uniforms_;
    std::span<const TextureId> samplers_;
    bool capture_ = false;
    bool opaque_ = false;
    float time_ = 0.0f;
    std::vector<Mat4> model_stack_{IDENTITY};
    std::vector<Mat4> cpu_stack_{IDENTITY};
    bool cpu_identity_ = true;

    // The quad fast path: how many more quads of quad_texture_ the open call
    // quad_call_ takes without a look at the state (0 after any change).
    DrawCall* quad_call_ = nullptr;
    TextureId quad_texture_ = 0;
    std::size_t quad_room_ = 0;
};

// The zeroed ranges of `DrawState`: the offsets of "Model", "_Time" and
// "Projection" in a uniform list laid out in order.
void mask_builtin_uniforms(std::span<const UniformDesc> list, std::vector<std::uint8_t>& bytes);

}  // namespace gfx
