/*
 * Records the textured pieces of one drawing pass and replays them from static GPU buffers while
 * the next passes offer the same pieces again. begin_pass chooses between recording and replaying,
 * offer_piece takes the pieces, mark_boundary closes a segment and finish_pass the last one. In a
 * replay, matched pieces wait as pending until their segment closes and is drawn at once. The
 * first mismatch draws the pending pieces singly and leaves the rest to the caller; finish_pass
 * then drops the buffers, so the next pass records anew. The progress lives in STATE, which stays
 * borrowed during the GPU calls.
 */
#include "ui/draw/sharp_retain.h"

#include <cstdio>
#include <cstring>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "runtime/frame_probe.h"
#include "ui/core/switches.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sprite_fog.h"

namespace ui::sharp::retain {

namespace {

// A piece's texel size set on the session material, as the sprite path
// does before its quads.
void texel_size_on_base(std::array<float, 2> texel) {
    // The material is copied out, so the borrow of BASE ends with this statement and is not held
    // during the calls below.
    std::optional<gfx::Material> base = *BASE.slot().borrow();
    if (!base) return;
    // One TexSize holds for a whole batch, so the batch is broken before another size is set.
    // Pieces of equal size in a row leave the uniform alone.
    if (LAST.slot() != texel) {
        frame_probe::batch_break();
        gfx::batch_break();
        base->set_uniform("TexSize", gfx::Vec2{texel[0], texel[1]});
        LAST.slot() = texel;
    }
    session_material();
}

// The uniform block of the segment shader: Model, Projection, TexSize.
constexpr std::size_t MODEL_AT = 0;
constexpr std::size_t PROJECTION_AT = 64;
constexpr std::size_t TEX_SIZE_AT = 128;
// Two 4x4 float matrices of 64 bytes each put TexSize at 128, and its two floats end the block at
// 136. The offsets must follow the order of the uniforms listed in make_pipeline().
constexpr std::size_t UNIFORM_BYTES = 136;

// Builds the segment pipeline, or none when the shader fails. Scale and fog cell travel in each
// vertex's normal, so pieces of different scales can share one draw and only the texture and
// TexSize differ between groups.
std::optional<gfx::low::PipelineId> make_pipeline() {
    using gfx::UniformType;
    using gfx::low::VertexFormat;
    // The sampler order here must match the texture order in draw_segment's bindings: the picture
    // first, the fog second.
    auto shader = gfx::low::new_shader(VERTEX_SCALED, fragment_fog_scaled("", DRAW_BODY),
                                       {{"Texture", "FogVis"},
                                        {{"Model", UniformType::Mat4},
                                         {"Projection", UniformType::Mat4},
                                         {"TexSize", UniformType::Vec2}}});
    if (!shader) return std::nullopt;
    return gfx::low::new_pipeline({*shader,
                                   {{"position", VertexFormat::Float3},
                                    {"texcoord", VertexFormat::Float2},
                                    {"color0", VertexFormat::Byte4},
                                    {"normal", VertexFormat::Float4}},
                                   sizeof(gfx::Vertex),
                                   sharp_pipeline()});
}

// Retained passes on the window: the buffers are immutable GPU buffers and
// a segment is drawn by the low-level pass, one indexed draw per group.
class WindowGpu final : public Gpu {
  public:
    gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                               std::span<const std::uint16_t> indices) override {
        return {gfx::low::new_vertex_buffer(vertices), gfx::low::new_index_buffer(indices),
                static_cast<std::uint32_t>(indices.size())};
    }
    // Frees both buffers; the handles in `buffers` are stale afterwards, which is why
    // drop_retained() resets its Retained.
    void release(const gfx::StaticGeometry& buffers) override {
        gfx::low::delete_buffer(buffers.vertex_buffer);
        gfx::low::delete_buffer(buffers.index_buffer);
    }
    // Draws a segment straight to the window, outside the batching layer, then puts back the
    // material that layer expects. Without a pipeline it falls back to emitting the pieces one by
    // one, in their recorded order.
    void draw_segment(const Retained& retained, const Seg& segment) override {
        if (segment.groups.empty()) return;
        // What was drawn before reaches the GPU first.
        gfx::flush();
        const gfx::Mat4 projection = gfx::current_projection();
        std::optional<gfx::low::PipelineId>& pipeline = PIPELINE.slot();
        // A pipeline that is no longer live is dropped and built again; a failed build leaves the
        // slot empty, so the next segment tries once more.
        if (pipeline && !gfx::low::pipeline_live(*pipeline)) pipeline.reset();
        if (!pipeline) pipeline = make_pipeline();
        if (!pipeline) {
            for (std::uint32_t i = segment.first; i < segment.end; ++i) emit(retained, i);
            return;
        }
        const std::int32_t w = gfx::drawable_width();
        const std::int32_t h = gfx::drawable_height();
        const gfx::Texture fog = sprite_fog::texture_or_placeholder();
        gfx::low::begin_window_pass();
        gfx::low::apply_pipeline(*pipeline);
        gfx::low::apply_viewport({0, 0, w, h});
        const Clip& clip = segment.clip;
        // The clip counts y from the top and the scissor from the bottom: with h = 720, y = 100
        // and height = 200 the rectangle starts at 720 - 100 - 200 = 420. An unset clip opens the
        // whole window.
        gfx::low::apply_scissor_rect(
            clip.set ? gfx::IRect{clip.x, h - clip.y - clip.height, clip.width, clip.height}
                     : gfx::IRect{0, 0, w, h});
        std::array<std::uint8_t, UNIFORM_BYTES> uniforms{};
        std::memcpy(uniforms.data() + MODEL_AT, gfx::IDENTITY.data(), sizeof(gfx::Mat4));
        std::memcpy(uniforms.data() + PROJECTION_AT, projection.data(), sizeof(gfx::Mat4));
        for (const Group& group : segment.groups) {
            gfx::low::apply_bindings({retained.buffers.vertex_buffer,
                                      retained.buffers.index_buffer,
                                      {group.texture.id(), fog.id()}});
            // Model and Projection stay as written above the loop; just the texel size is replaced
            // for each group.
            std::memcpy(uniforms.data() + TEX_SIZE_AT, group.texel_size.data(),
                        sizeof group.texel_size);
            gfx::low::apply_uniforms(uniforms);
            gfx::low::draw(group.first, group.count);
        }
        gfx::low::end_pass();
        frame_probe::batch_break();
        // Forgetting the last texel size makes the next sharp piece set TexSize again instead of
        // relying on the state before this pass.
        LAST.slot().reset();
        if (PLAIN.slot()) {
            gfx::gl_use_default_material();
        } else if (std::optional<gfx::Material> base = *BASE.slot().borrow()) {
            gfx::gl_use_material(*base);
        }
    }
    // Rebuilds one piece as a mesh of its own. The recorded indices still count from the piece's
    // first vertex, so they are copied without rebasing; only the uploaded buffer holds rebased
    // ones.
    void emit(const Retained& retained, std::uint32_t piece) override {
        const Recording& r = retained.recording;
        const PieceRecord& p = r.pieces[piece];
        gfx::Mesh mesh;
        mesh.vertices.assign(r.vertices.begin() + p.first_vertex,
                             r.vertices.begin() + p.first_vertex + p.vertex_count);
        mesh.indices.assign(r.indices.begin() + p.first_index,
                            r.indices.begin() + p.first_index + p.index_count);
        mesh.texture = p.texture;
        texel_size_on_base(p.texel_size);
        gfx::draw_mesh(mesh);
    }
};

// Draws the matched but still undrawn pieces in the order they were offered, then empties the list
// so that none is drawn twice.
void emit_pending(const Retained& retained, Progress& replay) {
    for (std::uint32_t i : replay.pending) GPU.slot()->emit(retained, i);
    replay.pending.clear();
}

// Ends matching for the rest of the pass. The caller was told that the pending pieces were taken,
// so they must be drawn here, before the caller draws the piece that did not match. Segments
// already drawn stay as they are.
void diverge(State& state) {
    state.replay.diverged = true;
    if (state.retained) emit_pending(*state.retained, state.replay);
    state.replay.pending.clear();
}

// Closes the half-open piece range since the previous boundary: boundaries after 5 and 8 pieces
// give [0, 5) and [5, 8). The closed segment keeps the clip it started with, and the current CLIP
// goes to the next one.
void add_boundary(Recording& r, std::string_view name) {
    const auto count = static_cast<std::uint32_t>(r.pieces.size());
    r.boundaries.push_back(Boundary{std::string(name), r.segment_start, count, r.clip});
    r.segment_start = count;
    r.clip = CLIP.slot();
}

// Turns a recording into segments and uploaded buffers, with the number of groups in `groups`. An
// empty recording gives none, and so does one of 65536 vertices or more, because the merged
// indices are 16-bit; the next pass then records again.
std::optional<Retained> build(Recording recording, std::size_t& groups) {
    groups = 0;
    if (recording.pieces.empty() || recording.vertices.size() >= 65536) return std::nullopt;
    std::vector<Seg> segments;
    std::vector<std::uint16_t> merged;
    for (const Boundary& b : recording.boundaries) {
        Seg seg{{}, b.name, b.first, b.end, b.clip};
        for (std::uint32_t i = b.first; i < b.end; ++i) {
            const PieceRecord& p = recording.pieces[i];
            const auto first = static_cast<std::uint32_t>(merged.size());
            for (std::uint32_t k = 0; k < p.index_count; ++k) {
                // Rebased onto the shared vertex buffer: a quad with first_vertex 4 and indices 0
                // 1 2 0 2 3 becomes 4 5 6 4 6 7.
                merged.push_back(static_cast<std::uint16_t>(recording.indices[p.first_index + k] +
                                                            p.first_vertex));
            }
            // Only neighbours with the same texture merge, which keeps the blending order:
            // textures A A B A make three groups, not two. Groups never cross a segment, since
            // each segment has its own clip.
            if (!seg.groups.empty() && seg.groups.back().identity == p.identity) {
                seg.groups.back().count += p.index_count;
            } else {
                seg.groups.push_back(
                    Group{p.identity, p.texture, p.texel_size, first, p.index_count});
            }
        }
        groups += seg.groups.size();
        segments.push_back(std::move(seg));
    }
    gfx::StaticGeometry buffers = GPU.slot()->upload(recording.vertices, merged);
    return Retained{std::move(recording), std::move(segments), buffers};
}

void say(const std::string& line) {
    if (switched_on()) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

Gpu& window_gpu() {
    static WindowGpu gpu;
    return gpu;
}

bool switched_on() {
    return enabled::ON.get();
}

bool idle() {
    return STATE.slot().borrow()->mode == Mode::Idle;
}

// Returns false when a pass is already open. A replay needs the same fog upload count, a bitwise
// equal projection and the same first clip; later clips are checked at their boundaries. Otherwise
// a recording starts, and the old retained pass stays until finish_pass() replaces it.
bool begin_pass(const PassKey& key, const Clip& clip) {
    auto state = STATE.slot().borrow();
    if (state->mode != Mode::Idle) return false;
    const std::optional<Retained>& kept = state->retained;
    const bool replay =
        kept && kept->recording.key.fog_uploads == key.fog_uploads &&
        std::memcmp(&kept->recording.key.projection, &key.projection, sizeof(gfx::Mat4)) == 0 &&
        (kept->segments.empty() || kept->segments.front().clip == clip);
    if (replay) {
        state->mode = Mode::Replaying;
        state->replay = Progress{};
    } else {
        state->mode = Mode::Recording;
        state->recording = Recording{key, {}, {}, {}, {}, 0, clip};
    }
    return true;
}

// Tells whether an offered piece equals a recorded one. The cheap fields and the counts go first,
// which also keeps the content comparisons below within the recorded ranges.
bool same_as(const Recording& recording, const PieceRecord& piece,
             std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
             gfx::TextureId identity, std::array<float, 2> texel_size) {
    if (piece.identity != identity || piece.texel_size != texel_size ||
        piece.vertex_count != vertices.size() || piece.index_count != indices.size()) {
        return false;
    }
    // With this switch on, equal texture, texel size and counts pass as a match without a look at
    // the contents.
    if (same::NOCMP.get()) return true;
    const gfx::Vertex* recorded = recording.vertices.data() + piece.first_vertex;
    // Vertices are compared byte by byte, so even 0.0 against -0.0 is a mismatch. The test for
    // empty keeps a possibly null pointer away from memcmp.
    if (!vertices.empty() &&
        std::memcmp(recorded, vertices.data(), vertices.size() * sizeof(gfx::Vertex)) != 0) {
        return false;
    }
    return std::equal(indices.begin(), indices.end(),
                      recording.indices.begin() + piece.first_index);
}

// True means the piece was taken and will be drawn with its segment; false leaves the drawing to
// the caller, as it does throughout a recording.
bool offer_piece(std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
                 const gfx::Texture& texture, std::array<float, 2> texel_size) {
    auto state = STATE.slot().borrow();
    if (state->mode == Mode::Recording) {
        Recording& r = state->recording;
        // The offsets are the sizes before the data is appended, so this must come before the
        // inserts: after one quad, the next piece starts at vertex 4 and index 6.
        r.pieces.push_back(PieceRecord{texture.id(), texture, texel_size,
                                       static_cast<std::uint32_t>(r.vertices.size()),
                                       static_cast<std::uint32_t>(vertices.size()),
                                       static_cast<std::uint32_t>(r.indices.size()),
                                       static_cast<std::uint32_t>(indices.size())});
        r.vertices.insert(r.vertices.end(), vertices.begin(), vertices.end());
        r.indices.insert(r.indices.end(), indices.begin(), indices.end());
        return false;
    }
    if (state->mode != Mode::Replaying || state->replay.diverged) return false;
    Progress& replay = state->replay;
    const std::uint32_t i = replay.matched;
    // The segment's end bounds the match: a piece offered past it diverges even if it equals the
    // next recorded one, because a boundary was missed.
    if (state->retained && replay.segment < state->retained->segments.size() &&
        i < state->retained->segments[replay.segment].end &&
        same_as(state->retained->recording, state->retained->recording.pieces[i], vertices, indices,
                texture.id(), texel_size)) {
        replay.pending.push_back(i);
        ++replay.matched;
        return true;
    }
    diverge(*state);
    return false;
}

// Closes the current segment under `name`; `clip` is the one the next segment is to be drawn with.
// Does nothing when no pass is open or the replay has diverged.
void mark_boundary(std::string_view name, const Clip& clip) {
    auto state = STATE.slot().borrow();
    if (state->mode == Mode::Recording) {
        add_boundary(state->recording, name);
        return;
    }
    if (state->mode != Mode::Replaying || state->replay.diverged) return;
    if (!state->retained) {
        state->replay.diverged = true;
        return;
    }
    const Retained& kept = *state->retained;
    Progress& replay = state->replay;
    const std::size_t s = replay.segment;
    // The name must agree, every piece of the segment must have been matched, and the following
    // segment, if there is one, must have been recorded under this clip.
    if (s < kept.segments.size() && kept.segments[s].name == name &&
        replay.matched == kept.segments[s].end &&
        (s + 1 == kept.segments.size() || kept.segments[s + 1].clip == clip)) {
        if (!kept.segments[s].groups.empty()) GPU.slot()->draw_segment(kept, kept.segments[s]);
        // The segment's draw has covered these pieces, so they must not be emitted again by a
        // later divergence.
        replay.pending.clear();
        ++replay.segment;
        return;
    }
    diverge(*state);
}

// Closes the open pass, or does nothing when idle. A complete replay keeps its buffers for the
// next pass, an incomplete one drops them, and a recording is built into the new retained pass.
void finish_pass() {
    auto state = STATE.slot().borrow();
    const Mode mode = std::exchange(state->mode, Mode::Idle);
    if (mode == Mode::Idle) return;
    if (mode == Mode::Replaying) {
        std::optional<Retained> kept = std::exchange(state->retained, std::nullopt);
        Progress& replay = state->replay;
        const std::size_t segments = kept ? kept->segments.size() : 0;
        const std::size_t recorded = kept ? kept->recording.pieces.size() : 0;
        // The last segment has no mark_boundary() of its own, so a full replay stops one short:
        // with 3 segments, replay.segment is 2 and 2 + 1 == 3.
        const bool complete = kept && !replay.diverged && segments > 0 &&
                              replay.segment + 1 == segments && replay.matched == recorded &&
                              kept->segments.back().name == SEGMENT_END;
        if (complete) {
            say("retain: replay pieces=" + std::to_string(replay.matched) +
                " segments=" + std::to_string(segments));
            if (!kept->segments.back().groups.empty()) {
                GPU.slot()->draw_segment(*kept, kept->segments.back());
            }
            state->retained = std::move(kept);
            replay = Progress{};
            return;
        }
        say(std::string("retain: diverged=") + (replay.diverged ? "true" : "false") +
            " seg=" + std::to_string(replay.segment) + "/" + std::to_string(segments) +
            " matched=" + std::to_string(replay.matched) + "/" + std::to_string(recorded));
        // A pass that merely ended early still owes its pending pieces; after a divergence they
        // are already drawn.
        if (kept && !replay.diverged) emit_pending(*kept, replay);
        if (kept) drop_retained(*kept);
        replay = Progress{};
        return;
    }
    // Closes the trailing segment, even when it holds no pieces, under the name that a complete
    // replay checks for.
    add_boundary(state->recording, SEGMENT_END);
    const std::size_t pieces = state->recording.pieces.size();
    std::size_t groups = 0;
    std::optional<Retained> result = build(std::exchange(state->recording, Recording{}), groups);
    say("retain: record pieces=" + std::to_string(pieces) + " groups=" + std::to_string(groups));
    // The previous buffers are released before the new result takes their place, also when build()
    // gave none.
    if (state->retained) drop_retained(*state->retained);
    state->retained = std::move(result);
}

// Replaces the retained pass with the given one and releases the old buffers; passing none just
// frees them.
void end(std::optional<Retained> retained) {
    auto state = STATE.slot().borrow();
    if (state->retained) drop_retained(*state->retained);
    state->retained = std::move(retained);
}

// Leaves an empty Retained behind rather than an empty optional, so the callers overwrite or
// discard it afterwards.
void drop_retained(Retained& retained) {
    GPU.slot()->release(retained.buffers);
    retained = Retained{};
}

}  // namespace ui::sharp::retain
