/*
 * Records the sprite pieces of a pass, merges them into static buffers grouped by texture, and
 * draws those groups when a later pass offers the same pieces again. A pass runs from begin_pass
 * through offered pieces and boundaries to finish_pass, and the mode in the shared state decides
 * what each call does. While replaying, a matching piece is held as pending until its segment is
 * drawn whole. At the first mismatch the pending pieces are drawn singly and the caller draws the
 * rest of the pass itself.
 */
#include "ui/sharp_retain.h"

#include <cstdio>
#include <cstring>

#include "frame_probe.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "ui/sharp.h"
#include "ui/switches.h"

namespace ui::sharp::retain {

namespace {

// A segment's texel size set on the session material, as the sprite path
// does before its quads.
void texel_size_on_base(std::array<float, 2> texel) {
    std::optional<gfx::Material> base = *BASE.slot().borrow();
    if (!base) return;
    if (LAST.slot() != texel) {
        // The batch is broken before the uniform changes, so that quads already gathered are not
        // drawn with the new texel size. An unchanged size skips both and keeps the batch going.
        gfx::batch_break();
        base->set_uniform("TexSize", gfx::Vec2{texel[0], texel[1]});
        LAST.slot() = texel;
    }
    session_material();
}

// Segments through the window batcher's static segments: each group one
// indexed draw from the retained buffers with the session material, under
// the segment's own clip.
class WindowGpu final : public Gpu {
  public:
    gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                               std::span<const std::uint16_t> indices) override {
        return gfx::StaticGeometry::make(vertices, indices);
    }
    void release(const gfx::StaticGeometry& buffers) override {
        gfx::StaticGeometry::destroy(buffers);
    }
    void draw_segment(const Retained& retained, const Seg& segment) override {
        // Noted before the groups are drawn, because they switch to the session material; the
        // plain stretch is restored at the end.
        const bool plain = PLAIN.slot();
        // The scissor in force is put back after the groups. A segment whose clip is not set is
        // drawn with no scissor at all, not with this one.
        const std::optional<gfx::IRect> scissor = gfx::scissor();
        const Clip& clip = segment.clip;
        gfx::set_scissor(clip.set ? std::optional<gfx::IRect>(
                                        gfx::IRect{clip.x, clip.y, clip.width, clip.height})
                                  : std::nullopt);
        for (const Group& group : segment.groups) {
            texel_size_on_base(group.texel_size);
            // The range is given as start and end: a group with first 12 and count 6 draws indices
            // 12 to 18, the end not included.
            gfx::draw_static(retained.buffers, group.first, group.first + group.count,
                             &group.texture);
        }
        gfx::set_scissor(scissor);
        frame_probe::batch_break();
        // A plain stretch in progress goes on with the default material.
        if (plain) {
            PLAIN.slot() = true;
            gfx::batch_break();
            gfx::gl_use_default_material();
        }
    }
    void emit(const Retained& retained, std::uint32_t piece) override {
        const Recording& r = retained.recording;
        const PieceRecord& p = r.pieces[piece];
        gfx::Mesh mesh;
        mesh.vertices.assign(r.vertices.begin() + p.first_vertex,
                             r.vertices.begin() + p.first_vertex + p.vertex_count);
        // The recording keeps indices relative to their own piece, and build shifts just its
        // merged copy, so they fit this small mesh unchanged.
        mesh.indices.assign(r.indices.begin() + p.first_index,
                            r.indices.begin() + p.first_index + p.index_count);
        mesh.texture = p.texture;
        texel_size_on_base(p.texel_size);
        gfx::draw_mesh(mesh);
    }
};

void emit_pending(const Retained& retained, Progress& replay) {
    for (std::uint32_t i : replay.pending) GPU.slot()->emit(retained, i);
    replay.pending.clear();
}

// The pending pieces were already answered with true, so their caller will not draw them; they are
// drawn here in the order offered or they would be absent from the frame. Segments drawn at an
// earlier boundary are not repeated, since mark_boundary clears the list.
void diverge(State& state) {
    state.replay.diverged = true;
    if (state.retained) emit_pending(*state.retained, state.replay);
    state.replay.pending.clear();
}

// Closes the segment from the last boundary up to the pieces recorded so far. Boundaries after 3
// and 5 pieces give the ranges 0 to 3 and 3 to 5, ends not included. The segment gets the clip it
// began with, and the next one begins with the clip now in CLIP.
void add_boundary(Recording& r, std::string_view name) {
    const auto count = static_cast<std::uint32_t>(r.pieces.size());
    r.boundaries.push_back(Boundary{std::string(name), r.segment_start, count, r.clip});
    r.segment_start = count;
    r.clip = CLIP.slot();
}

std::optional<Retained> build(Recording recording, std::size_t& groups) {
    groups = 0;
    // At most 65535 vertices pass, so the shifted indices below fit in 16 bits. With nothing
    // returned there is no kept pass, and the next one records again.
    if (recording.pieces.empty() || recording.vertices.size() >= 65536) return std::nullopt;
    std::vector<Seg> segments;
    std::vector<std::uint16_t> merged;
    for (const Boundary& b : recording.boundaries) {
        Seg seg{{}, b.name, b.first, b.end, b.clip};
        for (std::uint32_t i = b.first; i < b.end; ++i) {
            const PieceRecord& p = recording.pieces[i];
            const auto first = static_cast<std::uint32_t>(merged.size());
            for (std::uint32_t k = 0; k < p.index_count; ++k) {
                // Indices count from the piece's own first vertex: index 2 of a piece that starts
                // at vertex 8 becomes 10 in the shared buffer.
                merged.push_back(static_cast<std::uint16_t>(recording.indices[p.first_index + k] +
                                                            p.first_vertex));
            }
            // Merging is limited to neighbours, which keeps the drawing order: textures A, A, B, A
            // give three groups, not two.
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
    // Buffers need at least one index.
    if (merged.empty()) {
        groups = 0;
        return std::nullopt;
    }
    // The upload reads the vertices before the recording is moved into the result. From here the
    // buffers belong to the kept pass until drop_retained releases them.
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

bool begin_pass(const PassKey& key, const Clip& clip) {
    auto state = STATE.slot().borrow();
    // A false answer means another pass is in progress; calling finish_pass after it would end
    // that other pass.
    if (state->mode != Mode::Idle) return false;
    const std::optional<Retained>& kept = state->retained;
    // The projection is compared byte by byte, so even 0.0 against -0.0 leads to a new recording.
    // Just the first segment's clip is checked here, the later ones at the boundary before them.
    const bool replay =
        kept && kept->recording.key.fog_uploads == key.fog_uploads &&
        std::memcmp(&kept->recording.key.projection, &key.projection, sizeof(gfx::Mat4)) == 0 &&
        (kept->segments.empty() || kept->segments.front().clip == clip);
    if (replay) {
        state->mode = Mode::Replaying;
        state->replay = Progress{};
    } else {
        state->mode = Mode::Recording;
        // The previously kept pass stays in place for now; finish_pass releases it once the new
        // one is built.
        state->recording = Recording{key, {}, {}, {}, {}, 0, clip};
    }
    return true;
}

bool same_as(const Recording& recording, const PieceRecord& piece,
             std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
             gfx::TextureId identity, std::array<float, 2> texel_size) {
    if (piece.identity != identity || piece.texel_size != texel_size ||
        piece.vertex_count != vertices.size() || piece.index_count != indices.size()) {
        return false;
    }
    // With this switch on, equal texture, texel size and counts are enough, and changed vertex
    // contents go unnoticed.
    if (same::NOCMP.get()) return true;
    const gfx::Vertex* recorded = recording.vertices.data() + piece.first_vertex;
    if (!vertices.empty() &&
        std::memcmp(recorded, vertices.data(), vertices.size() * sizeof(gfx::Vertex)) != 0) {
        return false;
    }
    return std::equal(indices.begin(), indices.end(),
                      recording.indices.begin() + piece.first_index);
}

bool offer_piece(std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices,
                 const gfx::Texture& texture, std::array<float, 2> texel_size) {
    auto state = STATE.slot().borrow();
    if (state->mode == Mode::Recording) {
        Recording& r = state->recording;
        // The vector sizes are read before the inserts below, which makes them the start offsets
        // of this piece. Recording answers false, so the caller still draws the piece itself.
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
    // `matched` is both the number of pieces accepted and the index of the next one expected. A
    // piece past the end of the current segment counts as a mismatch, because a boundary was due
    // first.
    const std::uint32_t i = replay.matched;
    if (state->retained && replay.segment < state->retained->segments.size() &&
        i < state->retained->segments[replay.segment].end &&
        same_as(state->retained->recording, state->retained->recording.pieces[i], vertices, indices,
                texture.id(), texel_size)) {
        replay.pending.push_back(i);
        ++replay.matched;
        return true;
    }
    // The offered piece is not in the pending list, so after the earlier ones are drawn the false
    // answer leaves this one to the caller, and the order holds.
    diverge(*state);
    return false;
}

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
    // The name must agree, the segment's pieces must all have been matched, and the new clip must
    // be the one recorded for the next segment. After the last segment there is no clip to
    // compare.
    if (s < kept.segments.size() && kept.segments[s].name == name &&
        replay.matched == kept.segments[s].end &&
        (s + 1 == kept.segments.size() || kept.segments[s + 1].clip == clip)) {
        if (!kept.segments[s].groups.empty()) GPU.slot()->draw_segment(kept, kept.segments[s]);
        replay.pending.clear();
        ++replay.segment;
        return;
    }
    diverge(*state);
}

void finish_pass() {
    auto state = STATE.slot().borrow();
    // Going idle first means that whichever way the function returns, a new pass can begin.
    const Mode mode = std::exchange(state->mode, Mode::Idle);
    if (mode == Mode::Idle) return;
    if (mode == Mode::Replaying) {
        // Taken out of the state and put back just for a complete replay. In the other cases it is
        // dropped, so the next pass records.
        std::optional<Retained> kept = std::exchange(state->retained, std::nullopt);
        Progress& replay = state->replay;
        const std::size_t segments = kept ? kept->segments.size() : 0;
        const std::size_t recorded = kept ? kept->recording.pieces.size() : 0;
        // The closing segment has no mark_boundary call of its own, hence the plus one: with 3
        // segments, 2 boundaries were crossed and `segment` is 2. The last segment is then drawn
        // here.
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
        // A pass that stopped short without a mismatch still owes its accepted pieces. After a
        // mismatch diverge has already drawn them.
        if (kept && !replay.diverged) emit_pending(*kept, replay);
        if (kept) drop_retained(*kept);
        replay = Progress{};
        return;
    }
    add_boundary(state->recording, SEGMENT_END);
    const std::size_t pieces = state->recording.pieces.size();
    std::size_t groups = 0;
    std::optional<Retained> result = build(std::exchange(state->recording, Recording{}), groups);
    say("retain: record pieces=" + std::to_string(pieces) + " groups=" + std::to_string(groups));
    if (state->retained) drop_retained(*state->retained);
    state->retained = std::move(result);
}

// Takes over the given pass after releasing the one held; passing nothing simply releases.
void end(std::optional<Retained> retained) {
    auto state = STATE.slot().borrow();
    if (state->retained) drop_retained(*state->retained);
    state->retained = std::move(retained);
}

void drop_retained(Retained& retained) {
    // The release comes before the reset, while the buffer handles are still there to pass on.
    GPU.slot()->release(retained.buffers);
    retained = Retained{};
}

}  // namespace ui::sharp::retain
