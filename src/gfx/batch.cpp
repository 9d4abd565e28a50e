/*
 * Queues a frame's drawing as a list of draw calls over two shared buffers, one for vertices and
 * one for indices. Setters only store state and mark it dirty; the next geometry compares that
 * state with the last call and either extends the call or opens a new one with a snapshot of the
 * state. Indices count from their call's first vertex, so saved geometry can move within the
 * buffers without rewriting them. A nonzero `quad_room_` promises that the last call still matches
 * the state and that both buffers have space, so whatever may break that must zero it. `flush`
 * hands the calls over and empties the batch.
 */
#include "gfx/batch.h"

#include <algorithm>
#include <cstring>

#include "base/panic.h"

namespace gfx {
namespace {

// Byte offsets in a material's uniform block of Projection, Model and _Time, in the order
// `draw_state` lists them.
constexpr std::uint32_t PROJECTION_AT = 0;
constexpr std::uint32_t MODEL_AT = 64;
constexpr std::uint32_t TIME_AT = 128;

// Leaves a block too short for the whole matrix untouched, so a material with a smaller block is
// never written past its end.
void put_mat(std::vector<std::uint8_t>& bytes, std::uint32_t at, const Mat4& m) {
    if (bytes.size() >= at + sizeof m) std::memcpy(bytes.data() + at, m.data(), sizeof m);
}

}  // namespace

// The buffers' sizes are room, not content: `vcount_` and `icount_` say how much is live. They
// start at a modest size and grow on demand.
Batcher::Batcher(std::uint32_t max_vertices, std::uint32_t max_indices)
    : max_vertices_(max_vertices), max_indices_(max_indices) {
    vertices_.resize(4096);
    indices_.resize(8192);
}

// Like the other setters, this opens no call. Zeroing `quad_room_` sends the next quad through
// `quad_slow`, where `fits` sees `dirty_` and compares. Changing a value and restoring it before
// anything is drawn therefore keeps the batch whole.
void Batcher::set_projection(const Mat4& projection) {
    quad_room_ = 0;
    projection_ = projection;
    dirty_ = true;
}

void Batcher::set_render_pass(std::uint64_t pass) {
    quad_room_ = 0;
    render_pass_ = pass;
    dirty_ = true;
}

void Batcher::set_clip(std::optional<IRect> clip) {
    quad_room_ = 0;
    clip_ = clip;
    dirty_ = true;
}

void Batcher::set_viewport(std::optional<IRect> viewport) {
    quad_room_ = 0;
    viewport_ = viewport;
    dirty_ = true;
}

// Stores views, not copies. The bytes are read when a later draw compares state and are copied
// when a call opens, so an edit in place between draws needs `touch()` to be noticed.
void Batcher::set_pipeline(std::uint32_t pipeline, std::span<const std::uint8_t> uniforms,
                           std::span<const TextureId> samplers) {
    quad_room_ = 0;
    pipeline_ = pipeline;
    uniforms_ = uniforms;
    samplers_ = samplers;
    dirty_ = true;
}

void Batcher::set_capture(bool capture) {
    quad_room_ = 0;
    capture_ = capture;
    dirty_ = true;
}

void Batcher::set_opaque(bool opaque) {
    quad_room_ = 0;
    opaque_ = opaque;
    dirty_ = true;
}

void Batcher::blit(TextureId texture, IRect pixels, bool rows_down) {
    DrawCall& call = open_call(texture, DrawMode::Triangles);
    call.blit = pixels;
    call.blit_rows_down = rows_down;
    call.opaque = true;
    // Must follow `open_call`, which clears the flag. Without it, matching geometry could be
    // appended to a call that is meant to have none.
    break_ = true;
}

// The matrix is applied on top of the current top, and the identity at the bottom is never popped,
// so `back()` is valid at any depth.
void Batcher::push_model_matrix(const Mat4& matrix) {
    quad_room_ = 0;
    model_stack_.push_back(mul(model_stack_.back(), matrix));
    dirty_ = true;
}

void Batcher::pop_model_matrix() {
    quad_room_ = 0;
    if (model_stack_.size() > 1) model_stack_.pop_back();
    dirty_ = true;
}

// Leaves `quad_room_` and `dirty_` alone because the draw state does not change. Within the
// batcher only `geometry` applies this stack; vertices returned by `quad` stay as the caller fills
// them.
void Batcher::push_cpu_model_matrix(const Mat4& matrix) {
    cpu_stack_.push_back(mul(cpu_stack_.back(), matrix));
    cpu_identity_ = cpu_stack_.back() == IDENTITY;
}

void Batcher::pop_cpu_model_matrix() {
    if (cpu_stack_.size() > 1) cpu_stack_.pop_back();
    cpu_identity_ = cpu_stack_.back() == IDENTITY;
}

// Static segments never match, since their indices lie in other buffers. Time is not compared, so
// a new time alone does not split a batch.
bool Batcher::same_state(const DrawCall& call) const {
    if (call.static_segment || call.pipeline != pipeline_ || call.render_pass != render_pass_ ||
        call.clip != clip_ || call.viewport != viewport_ || call.capture != capture_ ||
        call.opaque != opaque_ || call.model != model_stack_.back() ||
        call.projection != projection_) {
        return false;
    }
    if (call.has_uniforms != !uniforms_.empty()) return false;
    if (call.has_uniforms) {
        if (call.uniforms.size() != uniforms_.size()) return false;
        // The leading built-in bytes are skipped because `open_call` overwrites them in the call's
        // copy, so they need not equal the live block. Projection and model were already compared
        // as matrices above.
        const std::size_t from = std::min<std::size_t>(BUILTIN_UNIFORM_BYTES, uniforms_.size());
        if (!std::equal(uniforms_.begin() + from, uniforms_.end(), call.uniforms.begin() + from)) {
            return false;
        }
    }
    return std::equal(samplers_.begin(), samplers_.end(), call.samplers.begin(),
                      call.samplers.end());
}

// Tells whether the last call can take this geometry. At the default limit of 5000 indices, a call
// holding 4998 refuses another quad's 6. The state comparison comes last and only when dirty; a
// match clears the flag, so a run of draws in one state pays for it once.
bool Batcher::fits(TextureId texture, DrawMode mode, std::size_t vertices, std::size_t indices) {
    if (break_ || count_ == 0) return false;
    const DrawCall& call = calls_[count_ - 1];
    if (call.texture != texture || call.mode != mode) return false;
    if (call.vertex_count + vertices > max_vertices_ || call.index_count + indices > max_indices_) {
        return false;
    }
    if (dirty_) {
        if (!same_state(call)) return false;
        dirty_ = false;
    }
    return true;
}

// Records are reused across frames and still hold an old call's values, so each field has to be
// set or reset here; a new field in `DrawCall` needs a line too. Growing `calls_` may move the
// records, which is why `quad_room_` is zeroed first: it keeps `quad` from using a stale
// `quad_call_`.
DrawCall& Batcher::open_call(TextureId texture, DrawMode mode) {
    quad_room_ = 0;
    if (count_ == calls_.size()) calls_.emplace_back();
    DrawCall& call = calls_[count_++];
    call.first_vertex = static_cast<std::uint32_t>(vcount_);
    call.vertex_count = 0;
    call.first_index = static_cast<std::uint32_t>(icount_);
    call.index_count = 0;
    call.clip = clip_;
    call.viewport = viewport_;
    call.texture = texture;
    call.model = model_stack_.back();
    call.projection = projection_;
    call.mode = mode;
    call.pipeline = pipeline_;
    call.has_uniforms = !uniforms_.empty();
    call.uniforms.assign(uniforms_.begin(), uniforms_.end());
    if (call.has_uniforms) {
        put_mat(call.uniforms, PROJECTION_AT, projection_);
        put_mat(call.uniforms, MODEL_AT, call.model);
        // Time goes in the first of four floats. The block must reach 144 bytes to hold it.
        if (call.uniforms.size() >= TIME_AT + 16) {
            const float time[4] = {time_, 0.0f, 0.0f, 0.0f};
            std::memcpy(call.uniforms.data() + TIME_AT, time, sizeof time);
        }
    }
    call.samplers.assign(samplers_.begin(), samplers_.end());
    call.render_pass = render_pass_;
    call.capture = capture_;
    call.opaque = opaque_;
    call.static_segment.reset();
    call.blit.reset();
    call.blit_rows_down = false;
    break_ = false;
    dirty_ = false;
    return call;
}

// At least doubles the buffer when it is full, so repeated appends stay cheap. The returned
// pointer holds only until the next growth moves the buffer.
Vertex* Batcher::grow_vertices(std::size_t n) {
    if (vcount_ + n > vertices_.size())
        vertices_.resize(std::max(vertices_.size() * 2, vcount_ + n));
    Vertex* out = vertices_.data() + vcount_;
    vcount_ += n;
    return out;
}

std::uint16_t* Batcher::grow_indices(std::size_t n) {
    if (icount_ + n > indices_.size()) indices_.resize(std::max(indices_.size() * 2, icount_ + n));
    std::uint16_t* out = indices_.data() + icount_;
    icount_ += n;
    return out;
}

void Batcher::geometry(std::span<const Vertex> vertices, std::span<const std::uint16_t> indices,
                       TextureId texture, DrawMode mode) {
    quad_room_ = 0;
    // Checked against an empty call's limits: geometry that fails here would not fit even in a new
    // one.
    if (vertices.size() > max_vertices_ || indices.size() > max_indices_) {
        ++dropped_;
        return;
    }
    if (vertices.empty() && indices.empty()) return;
    if (!fits(texture, mode, vertices.size(), indices.size())) open_call(texture, mode);
    DrawCall& call = calls_[count_ - 1];
    // Rebases the indices onto the call: if it already holds 8 vertices, an incoming index 2 is
    // stored as 10.
    const auto base = static_cast<std::uint16_t>(call.vertex_count);
    Vertex* out = grow_vertices(vertices.size());
    if (cpu_identity_) {
        std::copy(vertices.begin(), vertices.end(), out);
    } else {
        const Mat4& m = cpu_stack_.back();
        for (const Vertex& v : vertices) {
            Vertex t = v;
            const Vec4 p = mul(m, Vec4{v.position.x, v.position.y, v.position.z, 1.0f});
            t.position = {p.x, p.y, p.z};
            *out++ = t;
        }
    }
    std::uint16_t* index = grow_indices(indices.size());
    for (std::uint16_t i : indices) *index++ = static_cast<std::uint16_t>(i + base);
    call.vertex_count += static_cast<std::uint32_t>(vertices.size());
    call.index_count += static_cast<std::uint32_t>(indices.size());
}

// Adds one quad with full checks, then works out how many more `quad` may add without any.
Vertex* Batcher::quad_slow(TextureId texture) {
    if (!fits(texture, DrawMode::Triangles, 4, 6)) open_call(texture, DrawMode::Triangles);
    DrawCall& call = calls_[count_ - 1];
    const auto n = static_cast<std::uint16_t>(call.vertex_count);
    Vertex* out = grow_vertices(4);
    std::uint16_t* index = grow_indices(6);
    index[0] = n;
    index[1] = static_cast<std::uint16_t>(n + 1);
    index[2] = static_cast<std::uint16_t>(n + 2);
    index[3] = n;
    index[4] = static_cast<std::uint16_t>(n + 2);
    index[5] = static_cast<std::uint16_t>(n + 3);
    call.vertex_count += 4;
    call.index_count += 6;
    quad_call_ = &call;
    quad_texture_ = texture;
    // The smallest of four limits wins. After the first quad at default sizes these are 2499 by
    // call vertices, 832 by call indices, 1023 by vertex buffer and 1364 by index buffer, so 832
    // more follow unchecked. The inner `min` keeps the unsigned subtraction from wrapping.
    quad_room_ = std::min({(max_vertices_ - std::min(max_vertices_, call.vertex_count)) / 4,
                           (max_indices_ - std::min(max_indices_, call.index_count)) / 6,
                           static_cast<std::uint32_t>((vertices_.size() - vcount_) / 4),
                           static_cast<std::uint32_t>((indices_.size() - icount_) / 6)});
    return out;
}

void Batcher::flush(const Submit& submit) {
    quad_room_ = 0;
    // Raised before submitting, so marks taken earlier are refused from here on, even by the
    // submitter.
    ++epoch_;
    if (submit && count_ > 0) submit(*this);
    count_ = 0;
    vcount_ = 0;
    icount_ = 0;
}

// The spans view the live buffers, so later appends that grow them, or a flush followed by new
// geometry, invalidate what they show.
std::optional<std::pair<std::span<const Vertex>, std::span<const std::uint16_t>>>
Batcher::batch_span(const BatchMark& start, const BatchMark& end) const {
    if (start.epoch != epoch_ || end.epoch != epoch_ || start.vertices > end.vertices ||
        start.indices > end.indices || end.vertices > vcount_ || end.indices > icount_) {
        return std::nullopt;
    }
    return std::pair{
        std::span<const Vertex>(vertices_.data() + start.vertices, end.vertices - start.vertices),
        std::span<const std::uint16_t>(indices_.data() + start.indices,
                                       end.indices - start.indices)};
}

// Offsets are the running sum of the sizes, with no padding added. A range that does not fit in
// the bytes is left as it is.
void mask_builtin_uniforms(std::span<const UniformDesc> list, std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    for (const UniformDesc& u : list) {
        const std::size_t size = uniform_size(u.type);
        if (u.name == "Model" || u.name == "_Time" || u.name == "Projection") {
            if (at + size <= bytes.size()) std::fill_n(bytes.begin() + at, size, 0);
        }
        at += size;
    }
}

std::optional<DrawState> Batcher::draw_state(std::size_t index) const {
    if (index >= count_) return std::nullopt;
    const DrawCall& call = calls_[index];
    DrawState state;
    state.render_pass = call.render_pass;
    if (call.has_uniforms) {
        // Every material's block starts with Projection, Model and _Time.
        static const UniformDesc builtins[] = {{"Projection", UniformType::Mat4},
                                               {"Model", UniformType::Mat4},
                                               {"_Time", UniformType::Vec4}};
        state.uniforms = call.uniforms;
        // Masks the state's own copy; the call keeps its real matrices for submission.
        mask_builtin_uniforms(builtins, *state.uniforms);
    }
    if (call.texture != 0) state.texture = call.texture;
    state.model = call.model;
    state.pipeline = call.pipeline;
    state.clip = call.clip;
    state.viewport = call.viewport;
    state.mode = call.mode;
    state.capture = call.capture;
    return state;
}

// `end` is exclusive: first 6 and end 18 draw 12 indices. An empty range adds no call.
void Batcher::draw_static(const StaticGeometry& geometry, std::uint32_t first, std::uint32_t end,
                          TextureId texture) {
    base::check(first <= end && end <= geometry.index_count,
                "draw_static: indices out of the geometry");
    if (first == end) return;
    DrawCall& call = open_call(texture, DrawMode::Triangles);
    call.static_segment = StaticSegment{geometry, first, end - first};
    break_ = true;
}

// Copies everything out, because the next flush lets the buffers be overwritten. The bases are
// kept so that `batch_replay` can shift the ranges.
std::optional<BatchSave> Batcher::batch_save(const BatchMark& start) const {
    if (start.epoch != epoch_ || count_ < start.draw_calls || start.vertices > vcount_ ||
        start.indices > icount_) {
        return std::nullopt;
    }
    BatchSave out;
    out.calls.assign(calls_.begin() + static_cast<std::ptrdiff_t>(start.draw_calls),
                     calls_.begin() + static_cast<std::ptrdiff_t>(count_));
    out.vertices.assign(vertices_.begin() + static_cast<std::ptrdiff_t>(start.vertices),
                        vertices_.begin() + static_cast<std::ptrdiff_t>(vcount_));
    out.indices.assign(indices_.begin() + static_cast<std::ptrdiff_t>(start.indices),
                       indices_.begin() + static_cast<std::ptrdiff_t>(icount_));
    out.vertex_base = start.vertices;
    out.index_base = start.indices;
    return out;
}

void Batcher::batch_replay(const BatchSave& saved) {
    quad_room_ = 0;
    const std::size_t vstart = vcount_;
    const std::size_t istart = icount_;
    std::copy(saved.vertices.begin(), saved.vertices.end(), grow_vertices(saved.vertices.size()));
    std::copy(saved.indices.begin(), saved.indices.end(), grow_indices(saved.indices.size()));
    for (const DrawCall& from : saved.calls) {
        if (count_ == calls_.size()) calls_.emplace_back();
        DrawCall& call = calls_[count_++];
        call = from;
        // A call saved at vertex 120 with base 100, replayed when 40 vertices are live, starts at
        // 120 - 100 + 40 = 60.
        call.first_vertex =
            static_cast<std::uint32_t>(from.first_vertex - saved.vertex_base + vstart);
        call.first_index = static_cast<std::uint32_t>(from.first_index - saved.index_base + istart);
    }
    // The replayed calls carry their own state, not the batcher's. With `dirty_` clear, `fits`
    // would not notice the difference and would extend the last of them.
    break_ = true;
}

}  // namespace gfx
