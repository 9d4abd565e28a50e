/*
 * Runs one SDL window with an OpenGL ES context: it gathers input, and turns the draw calls
 * recorded in a Batcher into GL commands. The shared state is the Context behind CONTEXT, set by
 * open_window and cleared by close_window. next_frame flushes the recorded calls, swaps, begins a
 * new frame of input, pumps events into it and resets camera, scissor and material. A flush goes
 * through submit, which first works out what later opaque calls hide and then binds and draws call
 * by call. GL deletions wait until the calls that may use the objects are drawn.
 */
#include "gfx/window.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/panic.h"
#include "gfx/context.h"
#include "gfx/draw.h"
#include "gfx/pass.h"
#include "gfx/vertex_source.h"

namespace gfx {
namespace detail {
namespace {

// Raised by one for each window opened and copied into its Context, so that a handle made under an
// earlier window can be told from one of the present window. The first window gets 1, which leaves
// 0 for window_generation() to mean that none is open.
std::uint64_t GENERATION = 0;

// The built-in materials' vertex stage; their fragments read a mediump uv.
std::string default_vertex() {
    return vertex_source({"color", "mediump", true});
}

constexpr const char* DEFAULT_FRAGMENT = R"(#version 100
varying lowp vec4 color;
varying mediump vec2 uv;
uniform sampler2D Texture;
void main() {
    gl_FragColor = color * texture2D(Texture, uv);
}
)";

// The default material's draws with no texture: the white texel multiplies
// the colour by exactly 1, so the colour alone gives the same pixels.
constexpr const char* PLAIN_FRAGMENT = R"(#version 100
varying lowp vec4 color;
void main() {
    gl_FragColor = color;
}
)";

GLenum gl_factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SourceColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SourceAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestinationColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDestinationColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DestinationAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDestinationAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SourceAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

GLenum gl_equation(Equation e) {
    switch (e) {
        case Equation::Add:
            return GL_FUNC_ADD;
        case Equation::Subtract:
            return GL_FUNC_SUBTRACT;
        case Equation::ReverseSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
    }
    return GL_FUNC_ADD;
}

GLenum gl_comparison(Comparison c) {
    switch (c) {
        case Comparison::Never:
            return GL_NEVER;
        case Comparison::Less:
            return GL_LESS;
        case Comparison::LessOrEqual:
            return GL_LEQUAL;
        case Comparison::Greater:
            return GL_GREATER;
        case Comparison::GreaterOrEqual:
            return GL_GEQUAL;
        case Comparison::Equal:
            return GL_EQUAL;
        case Comparison::NotEqual:
            return GL_NOTEQUAL;
        case Comparison::Always:
            return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// Points the attributes at the array buffer bound at this moment, so the buffer must be bound
// first. The shift by first_vertex stands in for a base vertex in the draw: a call's indices count
// from its own first vertex, and so 16-bit indices serve a batch that holds more than 65,536
// vertices. With first_vertex 100 the position pointer starts 100 * sizeof(Vertex) bytes further
// on.
void set_attributes(std::size_t first_vertex) {
    const auto at = [first_vertex](std::size_t offset) {
        return reinterpret_cast<const void*>(first_vertex * sizeof(Vertex) + offset);
    };
    glVertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, position)));
    glVertexAttribPointer(ATTR_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, texcoord)));
    // GL_FALSE hands the bytes over as 0..255, because the vertex shader divides by 255 itself.
    // Normalising here as well would divide twice and leave the colours almost black.
    glVertexAttribPointer(ATTR_COLOR, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, color)));
    glVertexAttribPointer(ATTR_NORMAL, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, normal)));
}

// Id 0 and an id that is not in the table both give the white texel, so a draw whose texture is
// gone still samples something defined and shows its plain vertex colour under the default
// material.
GLuint texture_name(const Context& c, TextureId id) {
    if (id == 0) return c.white;
    const auto it = c.textures.find(id);
    return it == c.textures.end() ? c.white : it->second;
}

void set_uniforms(const PipelineGL& p, const std::vector<std::uint8_t>& bytes) {
    set_uniform_block(p.uniforms, p.offsets, p.locations, bytes);
}

// --- hidden pixels -------------------------------------------------------------
// A call marked opaque whose axis-aligned quads tile a rectangle hides that
// rectangle from the calls of its pass before it: they are drawn through
// scissors round it, which leaves the pixels they write where they show
// the same.

// Pixels [x0, x1) x [y0, y1) of the target as GL counts them, rows from
// the bottom.
struct PixelBox {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    // Boxes are half-open, so equal edges hold no pixel; an inverted box, as meet() gives for
    // boxes that lie apart, counts as empty too.
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const PixelBox&) const = default;
};

// The larger of the lower edges with the smaller of the upper ones. Boxes apart are not turned
// into a zero box: 0..10 met with 20..30 gives x0 = 20 and x1 = 10, so test empty() before using
// the result.
PixelBox meet(PixelBox a, PixelBox b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The call's vertices in target pixels; none for static geometry, a
// viewport, a vertex on or behind the eye, or a position out of range.
bool call_points(const Batcher& b, const DrawCall& call, const PassGL& t, std::vector<Vec2>& out) {
    // On success `out` holds one point for each vertex, in order, so a call's index picks its
    // point directly. After a false return it may hold only the first few, and must not be read.
    out.clear();
    const auto vertices = b.vertices();
    // A call with its own viewport is refused because the mapping below takes the whole target as
    // the viewport. Static geometry lives in its own GL buffers, so its vertices are not in the
    // batcher's array.
    if (call.static_segment || call.viewport || call.vertex_count == 0 ||
        std::size_t{call.first_vertex} + call.vertex_count > vertices.size()) {
        return false;
    }
    const Mat4 m = mul(call.projection, call.model);
    for (std::uint32_t i = 0; i < call.vertex_count; ++i) {
        const Vec3 p = vertices[call.first_vertex + i].position;
        const Vec4 q = mul(m, Vec4{p.x, p.y, p.z, 1.0f});
        // Written as a negation so that a NaN is refused along with zero and negative values; `q.w
        // <= 0` would let it through to the division.
        if (!(q.w > 0.0f)) return false;
        // Clip space -1..1 becomes 0..width: q.x / q.w = 0.5 on a target 800 wide gives (0.25 +
        // 0.5) * 800 = 600. y is not turned over, so row 0 is the bottom one, as PixelBox counts.
        const float x = (q.x / q.w * 0.5f + 0.5f) * static_cast<float>(t.width);
        const float y = (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(t.height);
        // Keeps the later casts to int32 within range, and again refuses NaN by being a negated
        // test.
        if (!(std::abs(x) < 1e6f && std::abs(y) < 1e6f)) return false;
        out.push_back({x, y});
    }
    return true;
}

PixelBox target_box(const PassGL& t) {
    return {0, 0, t.width, t.height};
}

// Turns a clip whose rows count from the top into GL rows: on a target 600 high, y = 100 and h =
// 50 become rows 450 to 500. A negative width or height is taken as zero, so the box comes out
// empty rather than inverted into pixels outside the clip.
PixelBox clip_box(const DrawCall& call, const PassGL& t) {
    if (!call.clip) return target_box(t);
    const IRect r = *call.clip;
    return meet(target_box(t),
                {r.x, t.height - r.y - std::max(r.h, 0), r.x + std::max(r.w, 0), t.height - r.y});
}

// Every pixel the call may write: its vertices' bounds with a pixel's margin.
std::optional<PixelBox> reach(const std::vector<Vec2>& points, const DrawCall& call,
                              const PassGL& t) {
    // points[0] exists because call_points, which must have returned true before this, refuses a
    // call without vertices.
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Rounds outwards, then adds the margin: 10.3 to 20.6 becomes 9 to 22. Too large a box costs a
    // little drawing, while one too small would cut off pixels that ought to show.
    const PixelBox box{static_cast<std::int32_t>(std::floor(x0)) - 1,
                       static_cast<std::int32_t>(std::floor(y0)) - 1,
                       static_cast<std::int32_t>(std::ceil(x1)) + 1,
                       static_cast<std::int32_t>(std::ceil(y1)) + 1};
    return meet(box, clip_box(call, t));
}

// The rectangle an opaque call covers wholly: its quads must be axis-aligned
// and tile their bounds without overlap; a pixel is kept off each side.
std::optional<PixelBox> cover(const Batcher& b, const DrawCall& call, const PassGL& t,
                              const std::vector<Vec2>& points) {
    // Bounds the fixed array below and the test of each quad against those before it: 64 quads
    // make 2,016 pairs at most. A refusal anywhere in this function is harmless, as the call is
    // then drawn without hiding anything.
    constexpr std::uint32_t MOST_QUADS = 64;
    if (call.mode != DrawMode::Triangles || call.index_count % 6 != 0 ||
        call.index_count / 6 > MOST_QUADS) {
        return std::nullopt;
    }
    const auto indices = b.indices().subspan(call.first_index, call.index_count);
    std::array<PixelBox, MOST_QUADS> quads;
    const std::uint32_t n = call.index_count / 6;
    std::int64_t area = 0;
    PixelBox all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (std::uint32_t q = 0; q < n; ++q) {
        const std::uint16_t* i = indices.data() + 6 * q;
        const std::uint16_t v = i[0];
        // Takes just the pattern v, v+1, v+2, v, v+2, v+3: two triangles that share the diagonal
        // from v to v+2 and so fill the quad between them. Other orders might cover the same area,
        // but are not looked into.
        if (i[1] != v + 1 || i[2] != v + 2 || i[3] != v || i[4] != v + 2 || i[5] != v + 3 ||
            std::size_t{v} + 3 >= points.size()) {
            return std::nullopt;
        }
        const Vec2 a = points[v], p1 = points[v + 1], p2 = points[v + 2], p3 = points[v + 3];
        // The corners must run along a row, a column, a row and a column. The comparison is exact
        // on purpose: a quad turned by the slightest angle has edges that leave pixels uncovered,
        // and is refused.
        if (a.y != p1.y || p1.x != p2.x || p2.y != p3.y || p3.x != a.x) return std::nullopt;
        // Pixel centres inside the quad.
        const auto first = [](float e) { return static_cast<std::int32_t>(std::ceil(e - 0.5f)); };
        const PixelBox box{first(std::min(a.x, p1.x)), first(std::min(a.y, p2.y)),
                           first(std::max(a.x, p1.x)), first(std::max(a.y, p2.y))};
        if (box.empty()) return std::nullopt;
        // An overlap has to be refused, since the area sum below would count the shared pixels
        // twice and could hide a hole of the same size.
        for (std::uint32_t e = 0; e < q; ++e) {
            if (!meet(box, quads[e]).empty()) return std::nullopt;
        }
        quads[q] = box;
        area += std::int64_t{box.x1 - box.x0} * (box.y1 - box.y0);
        all = {std::min(all.x0, box.x0), std::min(all.y0, box.y0), std::max(all.x1, box.x1),
               std::max(all.y1, box.y1)};
    }
    // With no overlaps, an area sum equal to the area of the bounds proves that there is no hole.
    // Two boxes of 10 x 10 side by side give 200 and bounds of 20 x 10; with a gap of 5 between
    // them the bounds hold 250, and the call is refused.
    if (n == 0 || area != std::int64_t{all.x1 - all.x0} * (all.y1 - all.y0)) return std::nullopt;
    const PixelBox inner{all.x0 + 1, all.y0 + 1, all.x1 - 1, all.y1 - 1};
    // The clip is applied after the tiling test: the part of a tiled rectangle inside the clip is
    // still covered wholly, whatever the clip cuts away.
    const PixelBox kept = meet(inner, clip_box(call, t));
    if (kept.empty()) return std::nullopt;
    return kept;
}

// Widened to 64 bits before the multiplication, and 0 for an inverted box, whose two negative
// sides would otherwise multiply to a positive area.
std::int64_t area(const PixelBox& b) {
    return b.empty() ? 0 : std::int64_t{b.x1 - b.x0} * (b.y1 - b.y0);
}

// The threads a software renderer rasterises with: LP_NUM_THREADS, else
// one a processor, as llvmpipe counts them (at most 16).
std::int64_t raster_threads() {
    // Worked out once, at the first call; a later change of the environment has no effect. The
    // clamps also take care of odd answers: strtol gives 0 for text that is no number, and
    // hardware_concurrency may give 0 when it cannot tell, and both become 1.
    static const std::int64_t threads = [] {
        if (const char* set = std::getenv("LP_NUM_THREADS")) {
            const long n = std::strtol(set, nullptr, 10);
            return std::int64_t{std::clamp<long>(n, 1, 16)};
        }
        return std::int64_t{std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16)};
    }();
    return threads;
}

// One more draw (a scissored piece, a run of its own) is worth it when it
// leaves out or unblends more pixels than its rasterising threads fill in
// the time the submitting thread spends on a draw: on llvmpipe a draw
// costs that thread about 15 us (a state record of 33 KB), the time one
// thread takes for some 5,000 blended pixels. At most an eighth of the
// target is asked for.
std::int64_t pixels_per_draw(const PassGL& t) {
    constexpr std::int64_t PIXELS_A_THREAD = 5000;
    // For 800 x 600 an eighth is 60,000 pixels: 4 threads ask for 20,000, while 16 threads would
    // ask for 80,000 and get the 60,000. The outer max keeps the answer at 1 or more for a target
    // of no size, which opacity_runs relies on for lines.
    return std::max<std::int64_t>(
        std::min(std::int64_t{t.width} * t.height / 8, PIXELS_A_THREAD * raster_threads()), 1);
}

// `box` less those of the covers worth their pieces, largest first, as at
// most `most` rectangles: a cover that leaves out fewer than `worth` pixels
// for each piece it adds, or that would take more pieces, is drawn over.
std::vector<PixelBox> uncovered(PixelBox box, std::span<const PixelBox> covers, std::size_t most,
                                std::int64_t worth) {
    // Sorted by how much of `box` each cover hides, so the large ones cut first and the limit on
    // pieces is not used up by small ones. The stable sort keeps equal covers in the order of
    // their calls, so the same batch is cut the same way each time.
    std::vector<PixelBox> order(covers.begin(), covers.end());
    std::stable_sort(order.begin(), order.end(), [&](const PixelBox& a, const PixelBox& b) {
        return area(meet(a, box)) > area(meet(b, box));
    });
    // Throughout the loop the pieces are disjoint and together hold each pixel of `box` that the
    // accepted covers leave. submit relies on the disjointness: a pixel in two pieces would be
    // blended twice.
    std::vector<PixelBox> pieces{box};
    std::vector<PixelBox> next;
    for (const PixelBox& c : order) {
        next.clear();
        std::int64_t hidden = 0;
        for (const PixelBox& p : pieces) {
            const PixelBox m = meet(p, c);
            if (m.empty()) {
                next.push_back(p);
                continue;
            }
            hidden += area(m);
            // What is left of p round the hole m: full-width bands below and above it, then the
            // parts to its left and right within m's rows. A 100 x 100 piece with a hole from 20
            // to 80 both ways leaves 2,000 + 2,000 + 1,200 + 1,200 = 6,400 pixels, which is 10,000
            // less the hole's 3,600. Bands of no size are dropped.
            const PixelBox parts[4] = {{p.x0, p.y0, p.x1, m.y0},
                                       {p.x0, m.y1, p.x1, p.y1},
                                       {p.x0, m.y0, m.x0, m.y1},
                                       {m.x1, m.y0, p.x1, m.y1}};
            for (const PixelBox& part : parts) {
                if (!part.empty()) next.push_back(part);
            }
        }
        // `next` is built beside `pieces`, so refusing a cover needs no undoing: the loop goes on
        // from the pieces as they stood.
        if (hidden == 0 || next.size() > most) continue;
        const auto added =
            static_cast<std::int64_t>(next.size()) - static_cast<std::int64_t>(pieces.size());
        // A cover that adds no piece is taken however little it hides. Trimming one side of a lone
        // piece leaves one piece and is free; a hole in its middle makes four out of one, so with
        // `worth` at 20,000 it must hide 60,000 pixels.
        if (added > 0 && hidden < added * worth) continue;
        std::swap(pieces, next);
    }
    // Empty when the covers take the whole box, which submit reads as a call to leave out.
    return pieces;
}

// The pixels a blit call writes: its rectangle within its clip and target.
PixelBox blit_box(const DrawCall& call, const PassGL& t) {
    // The call must have `blit` set. The rows are turned over as in clip_box, and unlike reach()
    // no margin is added, because a blit writes exactly its rectangle.
    const IRect r = *call.blit;
    const PixelBox box{r.x, t.height - r.y - std::max(r.h, 0), r.x + std::max(r.w, 0),
                       t.height - r.y};
    return meet(box, clip_box(call, t));
}

// A blit call, through the given pieces of its pixels (none: all of them).
void blit_call(const Context& c, const DrawCall& call, const PassGL& t,
               const std::optional<std::vector<PixelBox>>& pieces) {
    const PixelBox whole = blit_box(call, t);
    if (whole.empty()) return;
    const IRect r = *call.blit;
    // ox and oy are the GL position of the rectangle's lower left corner, before any clipping.
    // Source pixels are counted from it, so a clipped piece still reads the part of the texture
    // that belongs there.
    const std::int32_t ox = r.x;
    const std::int32_t oy = t.height - r.y - r.h;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture_name(c, call.texture), 0);
    // An incomplete framebuffer, from a texture that cannot be attached for instance, skips the
    // copy but still falls through to the binding and deletion below.
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
        // A blit obeys the scissor, and the one of the call before would cut it; this call's own
        // clip is already in `whole`. Changing the colour mask here is the reason submit forgets
        // its bound pipeline after a blit.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const auto copy = [&](const PixelBox& piece) {
            const PixelBox p = meet(piece, whole);
            if (p.empty()) return;
            // Source and destination have the same size, so the copy is one to one. With rows
            // running down the source is read from its far end: for r.h = 100, the piece's rows 0
            // to 30 above oy read source rows 100 to 70, and the reversed pair makes GL mirror the
            // copy.
            const std::int32_t sy0 = call.blit_rows_down ? r.h - (p.y0 - oy) : p.y0 - oy;
            const std::int32_t sy1 = call.blit_rows_down ? r.h - (p.y1 - oy) : p.y1 - oy;
            glBlitFramebuffer(p.x0 - ox, sy0, p.x1 - ox, sy1, p.x0, p.y0, p.x1, p.y1,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        };
        if (pieces) {
            for (const PixelBox& p : *pieces) copy(p);
        } else {
            copy(whole);
        }
    }
    // GL_FRAMEBUFFER binds both the read and the draw side, which puts back the binding that
    // submit believes in. It comes before the deletion, so the temporary framebuffer is no longer
    // bound when it goes.
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glDeleteFramebuffers(1, &fbo);
}

// For each call, the scissors it is drawn through (none: drawn whole; an
// empty list: hidden).
std::vector<std::optional<std::vector<PixelBox>>> hidden_pixels(Context& c, const Batcher& b) {
    // Works in two sweeps: the first finds the rectangle each call covers wholly, if any; the
    // second cuts from each call the rectangles of the calls after it. `out` and `covers` run
    // parallel to the calls, and submit steps through `out` by the same index.
    const auto calls = b.calls();
    std::vector<std::optional<std::vector<PixelBox>>> out(calls.size());
    std::vector<std::optional<PixelBox>> covers(calls.size());
    std::vector<Vec2> points;
    bool any = false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const DrawCall& call = calls[i];
        // A blit replaces what lies under it without blending, so its whole box counts as a cover,
        // with no need for the opaque mark or the tiling test.
        if (call.blit && c.passes.contains(call.render_pass)) {
            const PixelBox box = blit_box(call, pass(call.render_pass));
            if (!box.empty()) covers[i] = box;
            any = any || covers[i].has_value();
            continue;
        }
        if (!call.opaque || call.index_count == 0 || !c.passes.contains(call.render_pass)) continue;
        // Drawn as triangles that write every channel wherever they fall.
        const auto found = c.pipelines.find(call.pipeline);
        if (found == c.pipelines.end()) continue;
        const PipelineParams& params = found->second.params;
        if (params.primitive != DrawMode::Triangles || params.depth_test != Comparison::Always ||
            params.cull_face != CullFace::Nothing ||
            params.color_write != std::array<bool, 4>{true, true, true, true}) {
            continue;
        }
        const PassGL t = pass(call.render_pass);
        if (!call_points(b, call, t, points)) continue;
        covers[i] = cover(b, call, t, points);
        any = any || covers[i].has_value();
    }
    // Without a single cover there is nothing to cut, and the second sweep with its transforming
    // of vertices is spared.
    if (!any) return out;
    std::vector<PixelBox> later;
    // The last call has none after it and is left out; `j + 1 < size` also holds for an empty
    // list, where `size - 1` would wrap round.
    for (std::size_t j = 0; j + 1 < calls.size(); ++j) {
        const DrawCall& call = calls[j];
        if (call.index_count == 0 && !call.blit) continue;
        later.clear();
        // The search ends at the first call of another pass. A call in between could sample this
        // target as a texture, and would then show pixels that a cover drawn later has not yet
        // replaced.
        for (std::size_t i = j + 1; i < calls.size() && calls[i].render_pass == call.render_pass;
             ++i) {
            if (covers[i]) later.push_back(*covers[i]);
        }
        if (later.empty() || !c.passes.contains(call.render_pass)) continue;
        const PassGL t = pass(call.render_pass);
        std::optional<PixelBox> box;
        if (call.blit) {
            box = blit_box(call, t);
        } else {
            if (!call_points(b, call, t, points)) continue;
            box = reach(points, call, t);
        }
        if (!box) continue;
        // A call wholly outside its clip or target writes nothing, so it gets the empty list and
        // is left out like a hidden one.
        if (box->empty()) {
            out[j] = std::vector<PixelBox>{};
            continue;
        }
        std::vector<PixelBox> pieces = uncovered(*box, later, 16, pixels_per_draw(t));
        // Nothing was cut, so the entry stays without a value and the call is drawn once under its
        // own clip, instead of through a scissor that changes nothing.
        if (pieces.size() == 1 && pieces.front() == *box) continue;
        out[j] = std::move(pieces);
    }
    return out;
}

// A stretch of a call's indices whose primitives are all opaque (every
// vertex at alpha 255) or all not.
struct IndexRun {
    // Counts from the start of the batcher's whole index array, not from the call's first index,
    // so it goes to the draw as it is.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool opaque = false;
};

// The call's primitives (of `corners` indices) in runs of like opacity, in
// order; an opaque run of triangles that covers fewer than `worth` pixels
// of the target joins the translucent runs beside it (blended, an opaque
// colour writes itself: a draw of its own would cost more than it saves).
// One run, not opaque, when there would be more than `most` or an index is
// out of range.
void opacity_runs(const Batcher& b, const DrawCall& call, const PassGL& t, std::uint32_t corners,
                  std::size_t most, std::int64_t worth, std::vector<IndexRun>& out,
                  std::vector<Vec2>& points) {
    out.clear();
    // The fallback for each doubtful case. Marked not opaque, it has the call blended, which is
    // right for opaque colours as well and merely slower.
    const IndexRun whole{call.first_index, call.index_count, false};
    const auto vertices = b.vertices();
    const auto indices = b.indices();
    if (std::size_t{call.first_index} + call.index_count > indices.size() ||
        std::size_t{call.first_vertex} + call.vertex_count > vertices.size() ||
        call.index_count % corners != 0) {
        out.push_back(whole);
        return;
    }
    for (std::uint32_t i = 0; i < call.index_count; i += corners) {
        bool opaque = true;
        for (std::uint32_t k = 0; k < corners; ++k) {
            const std::uint32_t v = indices[call.first_index + i + k];
            if (v >= call.vertex_count) {
                // Replaces the runs gathered so far, so the caller does not draw some primitives
                // twice.
                out.assign(1, whole);
                return;
            }
            opaque = opaque && vertices[call.first_vertex + v].color[3] == 255;
        }
        if (!out.empty() && out.back().opaque == opaque) {
            out.back().count += corners;
            continue;
        }
        out.push_back({call.first_index + i, corners, opaque});
    }
    // Reached with no runs when the call has no indices. submit reads runs.front() without a test,
    // so the list must not be empty on return.
    if (out.empty()) out.push_back(whole);
    // A single run needs no weighing, as splitting costs nothing there. When the points cannot be
    // had, the runs stay as found by their alpha alone.
    if (out.size() > 1 && call_points(b, call, t, points)) {
        for (IndexRun& run : out) {
            if (!run.opaque) continue;
            double pixels = 0.0;
            // The loop is passed over for lines, whose pixels thus stay 0; as `worth` is at least
            // 1, opaque stretches of lines always join their neighbours here.
            for (std::uint32_t i = 0; corners == 3 && i < run.count; i += 3) {
                const std::uint16_t* v = indices.data() + run.first + i;
                const Vec2 p = points[v[0]], q = points[v[1]], r = points[v[2]];
                // Half the cross product of two sides is the triangle's area: corners (0, 0),
                // (100, 0) and (0, 50) give 5,000 / 2 = 2,500 pixels. The absolute value makes the
                // winding irrelevant, and parts outside the target or clip are counted too, so
                // this is an estimate from above.
                pixels += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2.0;
            }
            if (pixels < static_cast<double>(worth)) run.opaque = false;
        }
        std::size_t kept = 0;
        // Joins neighbours that have become alike, in place: `kept` does not get ahead of the run
        // being read, so no run is overwritten before it has been looked at. Runs of opacity true,
        // false, true whose last is too small end as two.
        for (const IndexRun& run : out) {
            if (kept > 0 && out[kept - 1].opaque == run.opaque) {
                out[kept - 1].count += run.count;
            } else {
                out[kept++] = run;
            }
        }
        out.resize(kept);
    }
    // Tested after the joining, so a call with many small runs may still come in under the limit.
    if (out.size() > most) out.assign(1, whole);
}

// Whether every vertex of the call has normal.z zero.
bool zero_z_vertices(const Batcher& b, const DrawCall& call) {
    const auto vertices = b.vertices();
    if (std::size_t{call.first_vertex} + call.vertex_count > vertices.size()) return false;
    for (std::uint32_t i = 0; i < call.vertex_count; ++i) {
        // Negative zero compares equal to zero and passes; a NaN does not, and keeps the call on
        // the material's first program. A call without vertices passes.
        if (vertices[call.first_vertex + i].normal.z != 0.0f) return false;
    }
    return true;
}

// Draws a batch: both arrays go up in one upload, then the calls run in the order they were
// recorded, which blending depends on. The variables before the loop remember what is bound, so
// that pass, program and buffers change only when needed. A step that alters one of these in GL
// must update its variable too, or a later call draws with the wrong state.
void submit(Context& c, const Batcher& b) {
    const auto started = std::chrono::steady_clock::now();
    Counters& counters = c.batcher.counters();
    const auto vertices = b.vertices();
    const auto indices = b.indices();
    glBindBuffer(GL_ARRAY_BUFFER, c.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()),
                 indices.data(), GL_STREAM_DRAW);
    counters.bytes += vertices.size_bytes() + indices.size_bytes();
    for (GLuint a : {ATTR_POSITION, ATTR_TEXCOORD, ATTR_COLOR, ATTR_NORMAL}) {
        glEnableVertexAttribArray(a);
    }

    // Must see the whole list before the first draw, as what a call may leave out depends on the
    // calls after it.
    const auto hidden = hidden_pixels(c, b);
    std::size_t call_index = 0;
    // Empty rather than 0 before the first call, because 0 is a real pass, the window's.
    std::optional<std::uint64_t> bound_pass;
    PassGL target;
    // All bits set stands for no pipeline bound, which makes the next call bind its program and
    // state in full.
    std::uint64_t bound_pipeline = ~std::uint64_t{0};
    const PipelineGL* pipeline = nullptr;
    // True while the batch's own two buffers are bound. A static segment binds its own and clears
    // this, and the next batched call binds the pair again.
    bool batch_buffers = true;
    std::vector<IndexRun> runs;
    std::vector<Vec2> points;
    for (const DrawCall& call : b.calls()) {
        // Stepped before any `continue`, so that the entry read keeps to its call even after calls
        // have been left out.
        const std::optional<std::vector<PixelBox>>& scissors = hidden[call_index++];
        if (call.index_count == 0 && !call.static_segment && !call.blit) continue;
        if (scissors && scissors->empty()) continue;
        if (bound_pass != call.render_pass) {
            const auto it = c.passes.find(call.render_pass);
            // A call for a pass that is gone is left out, and neither the binding nor bound_pass
            // changes, so the two still agree for the next call.
            if (it == c.passes.end()) continue;
            target = pass(call.render_pass);
            glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
            bound_pass = call.render_pass;
        }
        if (call.blit) {
            blit_call(c, call, target, scissors);
            counters.draws += scissors ? scissors->size() : 1;
            bound_pipeline = ~std::uint64_t{0};  // the colour mask is set again
            ++counters.draw_calls;
            continue;
        }
        const auto found = c.pipelines.find(call.pipeline);
        if (found == c.pipelines.end()) continue;
        // The default material's untextured calls go to the plain programs,
        // their opaque triangles unblended: source over at alpha 1 writes the
        // source, colour and alpha alike. The runs are drawn in order, each
        // blended or not, so a few translucent shapes after a large opaque
        // ground leave the ground unblended.
        const bool lines =
            call.mode == DrawMode::Lines || found->second.params.primitive == DrawMode::Lines;
        // Which program the call uses: 0 is the pipeline's own, 1 the plain one blended, 2 the
        // plain one unblended, 3 the material's second program for zero normal.z. Variants 1 and 2
        // are elements 0 and 1 of c.plain, hence the `- 1` where they are looked up.
        std::uint32_t variant = 0;
        runs.clear();
        if (call.pipeline <= 1 && call.texture == 0 && !call.static_segment) {
            // A call marked opaque is allowed a single run: it is drawn with blending off as a
            // whole, and switching runs would apply a state that turns blending on again.
            opacity_runs(b, call, target, lines ? 2 : 3, call.opaque ? 1 : 8,
                         pixels_per_draw(target), runs, points);
            variant = runs.front().opaque ? 2 : 1;
        }
        // A material's second program where every vertex has normal.z zero.
        const auto twin =
            variant == 0 && !call.static_segment ? c.zero_z.find(call.pipeline) : c.zero_z.end();
        if (twin != c.zero_z.end() && zero_z_vertices(b, call)) variant = 3;
        // The low three bits tell apart states of one pipeline: bit 2 for opaque, bits 0 and 1 for
        // the variant. Pipeline 5 drawn opaque with variant 0 gives 5 * 8 + 4 = 44. Were the
        // opaque bit left out, a blended call after an opaque one of the same pipeline would find
        // blending still off.
        const std::uint64_t key =
            (std::uint64_t{call.pipeline} << 3) | (call.opaque ? 4u : 0u) | variant;
        if (key != bound_pipeline) {
            pipeline = variant == 0   ? &found->second
                       : variant == 3 ? &twin->second
                                      : &c.plain[call.pipeline][variant - 1];
            glUseProgram(pipeline->program);
            apply_pipeline(pipeline->params);
            // Has to follow apply_pipeline, which turns blending on for a pipeline that has a
            // blend state.
            if (call.opaque) glDisable(GL_BLEND);
            bound_pipeline = key;
        }
        if (call.viewport) {
            const IRect v = *call.viewport;
            // GL places a viewport by its lower left corner: y = 0 and h = 300 on a target 600
            // high start at row 300.
            glViewport(v.x, target.height - v.y - v.h, v.w, v.h);
        } else {
            glViewport(0, 0, target.width, target.height);
        }
        if (call.clip) {
            const IRect r = *call.clip;
            glEnable(GL_SCISSOR_TEST);
            // Negative sizes are an error to glScissor and would leave the previous call's scissor
            // in force; as zero they clip everything away.
            glScissor(r.x, target.height - r.y - r.h, std::max(r.w, 0), std::max(r.h, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (call.has_uniforms) {
            set_uniforms(*pipeline, call.uniforms);
        } else {
            // Kept between calls to spare an allocation for each draw. Projection at 0 and model
            // at 64 are the places builtin_pipeline writes into its offsets, so the two must
            // change together.
            static std::vector<std::uint8_t> bytes(128);
            std::memcpy(bytes.data(), call.projection.data(), 64);
            std::memcpy(bytes.data() + 64, call.model.data(), 64);
            set_uniforms(*pipeline, bytes);
        }
        // Only the samplers the program reads take units, in order from 0:
        // OpenGL ES 2.0 promises no more than eight.
        GLint units = 0;
        if (pipeline->texture_location >= 0) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture_name(c, call.texture));
            glUniform1i(pipeline->texture_location, units++);
        }
        for (std::size_t i = 0; i < pipeline->sampler_locations.size(); ++i) {
            if (pipeline->sampler_locations[i] < 0) continue;
            // A sampler the call gives no texture for gets id 0, the white texel, instead of what
            // an earlier call left on that unit.
            const TextureId id = i < call.samplers.size() ? call.samplers[i] : 0;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units));
            glBindTexture(GL_TEXTURE_2D, texture_name(c, id));
            glUniform1i(pipeline->sampler_locations[i], units++);
        }
        // Leaves unit 0 active, so that a texture bound later without choosing a unit does not
        // land on this call's last sampler.
        glActiveTexture(GL_TEXTURE0);
        c.most_units = std::max(c.most_units, static_cast<std::uint32_t>(units));
        const GLenum mode = lines ? GL_LINES : GL_TRIANGLES;
        if (call.static_segment) {
            const StaticSegment& s = *call.static_segment;
            glBindBuffer(GL_ARRAY_BUFFER, s.geometry.vertex_buffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.geometry.index_buffer);
            // Follows the two bindings because the pointers are taken from the buffer bound now.
            // The segment's indices count from the start of its own buffer, hence 0.
            set_attributes(0);
            // Placed after the pipeline and the scissor are set and before the draw: it clears
            // depth the pass still owes, and puts both states back as they were.
            pay_depth(c, call.render_pass, pipeline->params);
            ++counters.draws;
            // With an index buffer bound the pointer argument is a byte offset, and an index is
            // two bytes: first_index 6 starts at byte 12.
            glDrawElements(mode, static_cast<GLsizei>(s.index_count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(std::size_t{s.first_index} * 2));
            batch_buffers = false;
        } else {
            if (!batch_buffers) {
                glBindBuffer(GL_ARRAY_BUFFER, c.vertex_buffer);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.index_buffer);
                batch_buffers = true;
            }
            set_attributes(call.first_vertex);
            pay_depth(c, call.render_pass, pipeline->params);
            // Draws the same indices once for each scissor. The pieces do not overlap, so a pixel
            // is still blended once for the call, just as in a single draw.
            const auto draw = [&](std::uint32_t first, std::uint32_t count) {
                if (!scissors) {
                    ++counters.draws;
                    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                                   reinterpret_cast<const void*>(std::size_t{first} * 2));
                    return;
                }
                glEnable(GL_SCISSOR_TEST);
                for (const PixelBox& r : *scissors) {
                    // Replaces the scissor set from the call's clip. Nothing is lost by it, since
                    // reach() had already cut the pieces to that clip.
                    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
                    ++counters.draws;
                    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                                   reinterpret_cast<const void*>(std::size_t{first} * 2));
                }
            };
            if (runs.size() <= 1) {
                draw(call.first_index, call.index_count);
            } else {
                for (const IndexRun& run : runs) {
                    // Both plain variants share one program, so uniforms and texture bindings stay
                    // valid across the switch, and applying the other's blend state is enough.
                    const std::uint32_t v = run.opaque ? 2 : 1;
                    if (v != variant) {
                        pipeline = &c.plain[call.pipeline][v - 1];
                        apply_pipeline(pipeline->params);
                        variant = v;
                        // Written back so that the next call compares with the state the last run
                        // left. The opaque bit is 0 here, as a call marked opaque has one run and
                        // does not come this way.
                        bound_pipeline = (std::uint64_t{call.pipeline} << 3) | v;
                    }
                    draw(run.first, run.count);
                }
            }
        }
        ++counters.draw_calls;
    }
    // Ends with no scissor and the window's framebuffer bound, so that code after a flush does not
    // draw into the last pass by mistake.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The time this thread spent handing the batch over; work that the GPU or the driver's threads
    // finish later is not in it.
    counters.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Mesa's software rasterisers allocate and free tens of megabytes around each
// draw call. With glibc's default trim threshold every free hands the heap's
// top back and the next draw faults it in again, which costs more than the
// drawing; keep up to 128 MiB of freed top instead (unless the user set it).
// Setting the threshold stops glibc from raising its mapping threshold as
// large blocks come and go, so every block over 128 KiB would be mapped
// afresh and faulted in page by page on each draw: those come from the heap
// too, up to glibc's largest threshold (32 MiB).
void keep_heap_top() {
#if defined(__GLIBC__)
    // Needs a current GL context, as the renderer's name comes from it; without a name the heap is
    // left alone.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) return;
    if (!std::strstr(renderer, "llvmpipe") && !std::strstr(renderer, "softpipe")) return;
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 128 << 20);
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

// Runs the deletions put off while calls were recorded, so it must come after the batch is done
// with. Both lists are emptied before a deletion runs, which lets one queue another without
// disturbing the loop. The other threads' list is taken under its lock, but the deletions run with
// the lock released, so a thread that drops a handle does not wait on GL.
void run_deferred(Context& c) {
    auto deferred = std::move(c.deferred);
    c.deferred.clear();
    {
        std::lock_guard lock(c.foreign_mutex);
        for (auto& deletion : c.foreign) deferred.push_back(std::move(deletion));
        c.foreign.clear();
    }
    for (auto& deletion : deferred) deletion();
}

// `start` must come from an earlier reading of the same counter: the subtraction is unsigned, and
// a later one would wrap to a huge time.
double seconds_since(std::uint64_t start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

Context* CONTEXT = nullptr;

void no_window() {
    base::panic("gfx: no window is open");
}

Context& need_gl_thread() {
    Context& c = need_context();
    if (std::this_thread::get_id() != c.thread) {
        base::panic("gfx: GL objects are made on the window's thread only");
    }
    return c;
}

// The first three lists run parallel, one entry a uniform, and `bytes` is the block that the
// offsets point into. The program must be in use, as glUniform writes to the current one.
void set_uniform_block(const std::vector<UniformDesc>& uniforms,
                       const std::vector<std::uint32_t>& offsets,
                       const std::vector<GLint>& locations, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < uniforms.size(); ++i) {
        const GLint location = locations[i];
        const std::uint32_t size = uniform_size(uniforms[i].type);
        // A location of -1 belongs to a uniform the linker found unused. One that would reach past
        // the end of the block is passed over as well, and keeps the value it had.
        if (location < 0 || offsets[i] + size > bytes.size()) continue;
        float v[16];
        // Copied into floats, since the bytes at an offset need not be aligned for them; 16 floats
        // hold the largest type, a Mat4 of 64 bytes.
        std::memcpy(v, bytes.data() + offsets[i], size);
        switch (uniforms[i].type) {
            case UniformType::Float:
                glUniform1fv(location, 1, v);
                break;
            case UniformType::Vec2:
                glUniform2fv(location, 1, v);
                break;
            case UniformType::Vec3:
                glUniform3fv(location, 1, v);
                break;
            case UniformType::Vec4:
                glUniform4fv(location, 1, v);
                break;
            case UniformType::Mat4:
                glUniformMatrix4fv(location, 1, GL_FALSE, v);
                break;
        }
    }
}

// Counts from 1, because 0 has a meaning of its own: the white texel to texture_name, the window
// to pass(). The counter belongs to the process, not to a window, so ids are not used again when a
// window is reopened.
std::uint64_t next_id() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

void delete_later(std::uint64_t generation, std::function<void()> deletion) {
    // The object went with its window's GL context. Its name may by now belong to something made
    // in the new context, so running the deletion would destroy the wrong object.
    if (!CONTEXT || CONTEXT->generation != generation) return;
    if (std::this_thread::get_id() != CONTEXT->thread) {
        // A handle dropped on another thread: GL is touched only on the
        // window's thread, at its next flush.
        std::lock_guard lock(CONTEXT->foreign_mutex);
        CONTEXT->foreign.push_back(std::move(deletion));
        return;
    }
    // With no call recorded nothing can still refer to the object, and it goes at once. Otherwise
    // a recorded call might name it, so it waits for run_deferred after the batch.
    if (CONTEXT->batcher.draw_call_count() == 0) {
        deletion();
    } else {
        CONTEXT->deferred.push_back(std::move(deletion));
    }
}

// Sets each state it governs both ways, on or off, so the result does not depend on the pipeline
// applied before.
void apply_pipeline(const PipelineParams& p) {
    if (p.color_blend) {
        const BlendState color = *p.color_blend;
        // Without a blend state of its own, alpha is blended as the colour is.
        const BlendState alpha = p.alpha_blend.value_or(color);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(gl_factor(color.source), gl_factor(color.destination),
                            gl_factor(alpha.source), gl_factor(alpha.destination));
        glBlendEquationSeparate(gl_equation(color.equation), gl_equation(alpha.equation));
    } else {
        glDisable(GL_BLEND);
    }
    // GL writes depth only while the depth test is enabled, so a pipeline that writes depth
    // without comparing still has to enable it, with GL_ALWAYS as its function.
    if (p.depth_test == Comparison::Always && !p.depth_write) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(gl_comparison(p.depth_test));
    }
    glDepthMask(p.depth_write ? GL_TRUE : GL_FALSE);
    if (p.cull_face == CullFace::Nothing) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(p.cull_face == CullFace::Front ? GL_FRONT : GL_BACK);
    }
    glFrontFace(p.front_face == FrontFace::Clockwise ? GL_CW : GL_CCW);
    glColorMask(p.color_write[0], p.color_write[1], p.color_write[2], p.color_write[3]);
}

// The window's size is asked of SDL on each call, so it follows a resize. An id that is not known
// gives a default PassGL; where that matters, as in submit, c.passes is looked up first.
PassGL pass(std::uint64_t id) {
    Context& c = need_context();
    if (id == 0) {
        PassGL window;
        SDL_GL_GetDrawableSize(c.window, &window.width, &window.height);
        return window;
    }
    const auto it = c.passes.find(id);
    return it == c.passes.end() ? PassGL{} : it->second;
}

// Settles a depth clear that a pass put off. Waiting for the first pipeline that compares or
// writes depth means that a pass which does neither is spared the clear. The pass's framebuffer
// must be bound, and `params` must be the state now applied.
void pay_depth(Context& c, std::uint64_t pass, const PipelineParams& params) {
    if (params.depth_test == Comparison::Always && !params.depth_write) return;
    // erase both asks and settles: it returns 0 when nothing is owed, and otherwise takes the debt
    // away, so that a second draw does not wipe the depth of the first.
    if (c.depth_owed.erase(pass) == 0) return;
    // glClear obeys the scissor and the depth mask. Left as they are, the clear could reach only
    // the call's clip, or write nothing at all under a pipeline that merely compares; so both are
    // opened and then put back.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(params.depth_write ? GL_TRUE : GL_FALSE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

PassGL bind_pass(std::uint64_t id) {
    const PassGL p = pass(id);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    return p;
}

// Compiles both stages and links them; each way out deletes what was made before it, so a failure
// leaves no GL object behind. On success the caller owns the program.
base::Result<GLuint, MaterialError> compile_program(std::string_view vertex,
                                                    std::string_view fragment) {
    const auto compile = [](GLenum kind,
                            std::string_view source) -> std::pair<GLuint, std::string> {
        const GLuint shader = glCreateShader(kind);
        const char* text = source.data();
        // The length is passed because a string_view need not end in a zero, which GL would
        // otherwise look for.
        const auto length = static_cast<GLint>(source.size());
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok) return {shader, {}};
        GLint size = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
        // Room for one byte at least, even when the driver reports no log. The call after it
        // writes back the length without the closing zero, and the resize then cuts that zero off.
        std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
        glGetShaderInfoLog(shader, size, &size, log.data());
        log.resize(static_cast<std::size_t>(std::max(size, 0)));
        glDeleteShader(shader);
        if (log.empty()) log = "compilation failed";
        return {0, log};
    };
    const auto [vs, vs_error] = compile(GL_VERTEX_SHADER, vertex);
    if (!vs) return base::err(MaterialError{MaterialErrorKind::VertexCompile, vs_error});
    const auto [fs, fs_error] = compile(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        glDeleteShader(vs);
        return base::err(MaterialError{MaterialErrorKind::FragmentCompile, fs_error});
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Must come before glLinkProgram, since a binding takes effect at the next link. Fixed places
    // for all programs let set_attributes serve whichever one is in use.
    glBindAttribLocation(program, ATTR_POSITION, "position");
    glBindAttribLocation(program, ATTR_TEXCOORD, "texcoord");
    glBindAttribLocation(program, ATTR_COLOR, "color0");
    glBindAttribLocation(program, ATTR_NORMAL, "normal");
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion and goes with the program, so
    // these can be let go before the link is checked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint size = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
        std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
        glGetProgramInfoLog(program, size, &size, log.data());
        log.resize(static_cast<std::size_t>(std::max(size, 0)));
        glDeleteProgram(program);
        if (log.empty()) log = "linking failed";
        return base::err(MaterialError{MaterialErrorKind::Link, log});
    }
    return program;
}

// Fills a built-in pipeline's uniform table (Projection, Model).
void builtin_pipeline(Context& c, std::uint32_t id, GLuint program, DrawMode mode) {
    PipelineGL p;
    p.program = program;
    p.params = alpha_blended();
    p.params.primitive = mode;
    p.uniforms = {{"Projection", UniformType::Mat4}, {"Model", UniformType::Mat4}};
    // Byte offsets of two 64-byte matrices, in the order submit packs them for a call without
    // uniforms of its own.
    p.offsets = {0, 64};
    p.locations = {glGetUniformLocation(program, "Projection"),
                   glGetUniformLocation(program, "Model")};
    // Comes out as -1 for the plain program, which has no sampler, and submit then binds no
    // texture for it.
    p.texture_location = glGetUniformLocation(program, "Texture");
    c.pipelines[id] = std::move(p);
}

}  // namespace detail

using detail::Context;
using detail::CONTEXT;

// Opens the window in steps, where a failure undoes the steps before it: by hand in reverse order
// until the Context exists, and through close_window from then on. The calling thread becomes the
// one GL may be used on.
base::Result<void, std::string> open_window(const WindowConfig& config) {
    if (CONTEXT) close_window();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return base::err(std::string(SDL_GetError()));
    }
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, config.high_dpi ? "0" : "1");
    // The window's close stays a window event; only a quit request quits.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL keeps these attributes from one window to the next, so without the reset a window opened
    // after a multisampled one would ask for its samples too. They must be set before the window
    // is created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    if (config.sample_count > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, config.sample_count);
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window stays hidden until the first frame is presented, so that it
    // never shows an empty face while the context and programs are made.
    flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(config.width, 1), std::max(config.height, 1), flags);
    if (!window) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return base::err(error);
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return base::err(error);
    }
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(config.swap_interval);
    detail::keep_heap_top();
    const Image* icon = nullptr;
    for (const Image& i : config.icons) {
        // Picks the widest image that has all its pixels: one of 32 x 32 needs 4,096 bytes. A
        // shorter one is passed over, as SDL would read beyond its end.
        if (i.bytes.size() >= std::size_t{i.width} * i.height * 4 &&
            (!icon || i.width > icon->width)) {
            icon = &i;
        }
    }
    if (icon) {
        // The surface borrows the image's bytes and does not own them, so freeing it leaves the
        // icon in `config` untouched. SDL_PIXELFORMAT_RGBA32 means the byte order R, G, B, A on
        // any processor.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(icon->bytes.data()), static_cast<int>(icon->width),
            static_cast<int>(icon->height), 32, static_cast<int>(icon->width * 4),
            SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
    }

    auto* c = new Context{.batcher = Batcher(config.max_vertices, config.max_indices)};
    c->window = window;
    c->gl = gl;
    c->generation = ++detail::GENERATION;
    c->thread = std::this_thread::get_id();
    c->show_pending = !config.hidden;
    // Set before the programs are compiled, because close_window, which cleans up if that fails,
    // finds the window through it.
    CONTEXT = c;

    auto program = detail::compile_program(detail::default_vertex(), detail::DEFAULT_FRAGMENT);
    if (!program) {
        std::string error = message(program.error());
        close_window();
        return base::err(error);
    }
    detail::builtin_pipeline(*c, 0, *program, DrawMode::Triangles);
    detail::builtin_pipeline(*c, 1, *program, DrawMode::Lines);
    auto plain = detail::compile_program(detail::default_vertex(), detail::PLAIN_FRAGMENT);
    if (!plain) {
        std::string error = message(plain.error());
        close_window();
        return base::err(error);
    }
    // builtin_pipeline writes into c->pipelines, so entries 0 and 1 serve as workspace here: each
    // is filled for the plain program, with uniform locations looked up in that program, and
    // copied out.
    for (std::uint32_t mode = 0; mode < 2; ++mode) {
        detail::builtin_pipeline(*c, mode, *plain,
                                 mode == 0 ? DrawMode::Triangles : DrawMode::Lines);
        c->plain[mode][0] = c->pipelines[mode];
        c->plain[mode][1] = c->pipelines[mode];
        // The second copy differs in its blend state alone; with none, apply_pipeline turns
        // blending off. Sharing the program is what lets submit switch between the two in the
        // middle of a call.
        c->plain[mode][1].params.color_blend.reset();
        c->plain[mode][1].params.alpha_blend.reset();
    }
    // Puts the textured program back into entries 0 and 1, which the loop above has overwritten.
    detail::builtin_pipeline(*c, 0, *program, DrawMode::Triangles);
    detail::builtin_pipeline(*c, 1, *program, DrawMode::Lines);
    glGenBuffers(1, &c->vertex_buffer);
    glGenBuffers(1, &c->index_buffer);
    glGenTextures(1, &c->white);
    glBindTexture(GL_TEXTURE_2D, c->white);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes the window a known pass, so the tests of c.passes for id 0 succeed. Its size is not
    // kept here, as pass(0) asks SDL for it.
    c->passes[0] = detail::PassGL{};
    c->start_counter = SDL_GetPerformanceCounter();
    set_default_camera();
    gl_use_default_material();
    return {};
}

namespace {

// Belongs to the process rather than to a Context, so a hook registered once runs at the close of
// each later window too.
struct CloseHooks {
    std::mutex lock;
    std::vector<void (*)()> drops;
};

CloseHooks& close_hooks() {
    static CloseHooks* hooks = new CloseHooks;  // never destroyed: caches go at exit
    return *hooks;
}

}  // namespace

void on_window_close(void (*drop)()) {
    CloseHooks& h = close_hooks();
    std::lock_guard lock(h.lock);
    // The same function given twice is kept once, so a caller may register on each use without its
    // hook running twice.
    if (std::find(h.drops.begin(), h.drops.end(), drop) == h.drops.end()) h.drops.push_back(drop);
}

// The order matters: put-off deletions run while GL can still be called, then CONTEXT goes null,
// then the context's own handles are dropped, then the GL context and the window go. With no
// window open it returns at once, and runs no hooks.
void close_window() {
    Context* c = CONTEXT;
    if (!c) return;
    c->batcher.flush();
    detail::run_deferred(*c);
    // The driver's worker threads may still be writing query results and
    // draws; the context's memory must not go while they run.
    glFinish();
    CONTEXT = nullptr;  // objects still alive no longer touch GL
    // Let go after CONTEXT is null, so that delete_later turns their deletions away; the GL
    // objects go with the context just below.
    c->material = Material{};
    c->target.reset();
    SDL_GL_DeleteContext(c->gl);
    SDL_DestroyWindow(c->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    delete c;
    std::vector<void (*)()> drops;
    {
        CloseHooks& h = close_hooks();
        std::lock_guard lock(h.lock);
        // Copied so that the hooks run with the lock released: one that calls on_window_close
        // itself would otherwise wait for ever on a mutex its own thread holds. By now
        // window_open() is false.
        drops = h.drops;
    }
    for (void (*drop)() : drops) drop();
}

bool window_open() {
    return CONTEXT != nullptr;
}

std::uint64_t window_generation() {
    return CONTEXT ? CONTEXT->generation : 0;
}

// Deletions come second, because the calls just submitted may have used the objects they remove.
void flush() {
    Context& c = detail::need_context();
    c.batcher.flush([&c](const Batcher& b) { detail::submit(c, b); });
    detail::run_deferred(c);
}

void finish() {
    flush();
    glFinish();
}

namespace {

// Decodes UTF-8 and leaves out what is malformed instead of failing: stray continuation bytes,
// broken sequences, surrogates and values above 0x10FFFF. The bytes E2 82 AC give 0x2, then 0x2 <<
// 6 | 0x02 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
std::u32string utf32(const char* text) {
    std::u32string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        char32_t cp = 0;
        int extra = 0;
        if (*s < 0x80) {
            cp = *s;
        } else if ((*s & 0xE0) == 0xC0) {
            cp = *s & 0x1F;
            extra = 1;
        } else if ((*s & 0xF0) == 0xE0) {
            cp = *s & 0x0F;
            extra = 2;
        } else if ((*s & 0xF8) == 0xF0) {
            cp = *s & 0x07;
            extra = 3;
        } else {
            ++s;
            continue;
        }
        ++s;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++s) {
            // The closing zero fails this test as well, so a sequence cut short does not carry the
            // loop past the end of the text. `s` stays on the byte that did not fit, which is then
            // read afresh as a possible first byte.
            if ((*s & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = cp << 6 | (*s & 0x3F);
        }
        if (ok && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) out.push_back(cp);
    }
    return out;
}

// A button outside the five gives 0, which changes nothing when it is or-ed into the held, pressed
// or released bits.
std::uint8_t button_bit(std::uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 1u << static_cast<int>(MouseButton::Left);
        case SDL_BUTTON_MIDDLE:
            return 1u << static_cast<int>(MouseButton::Middle);
        case SDL_BUTTON_RIGHT:
            return 1u << static_cast<int>(MouseButton::Right);
        case SDL_BUTTON_X1:
            return 1u << static_cast<int>(MouseButton::X1);
        case SDL_BUTTON_X2:
            return 1u << static_cast<int>(MouseButton::X2);
        default:
            return 0;
    }
}

void queue_window_event(Context& c, WindowEvent event) {
    // Each consumer has a queue of its own, so one taking its events does not keep them from the
    // others. At 256 the oldest goes, which bounds the memory and keeps the latest state.
    for (auto& queue : c.window_events) {
        if (queue.size() >= 256) queue.erase(queue.begin());  // a consumer that never drains
        queue.push_back(event);
    }
}

// A key that edits a line of text rather than typing into it.
bool edits_text(Key key) {
    switch (key) {
        case Key::Backspace:
        case Key::Delete:
        case Key::Left:
        case Key::Right:
        case Key::Home:
        case Key::End:
        case Key::Enter:
        case Key::KeypadEnter:
        case Key::Tab:
            return true;
        default:
            return false;
    }
}

// A release of a key, button or finger that went down in this same frame:
// it waits for the next frame, so that every reader sees the press first.
// So does a key's release after another key or a button went down in this
// frame: that press is seen with the keys held at its moment (Ctrl let go
// in the frame A went down is still Ctrl+A). A key's press or typed text
// after a press that edits text waits too: a field reads a frame's text
// before its editing keys, so the letter typed after Backspace, or the
// Backspace after Left, would act first. So does a key's second press in a
// frame (it went down or up in it already): the toolkit takes one press of
// a key a frame, and the text typed before the second would wait behind it.
bool ends_fresh_press(const Input& in, const SDL_Event& e) {
    // Judged against what this frame has gathered so far, so the answer for an event depends on
    // those already taken, and pump must ask before it handles the event.
    const auto after_edit = [&in] {
        return std::any_of(in.pressed.begin(), in.pressed.end(), edits_text);
    };
    const auto again = [&in](Key key) {
        return std::find(in.pressed.begin(), in.pressed.end(), key) != in.pressed.end() ||
               std::find(in.released.begin(), in.released.end(), key) != in.released.end();
    };
    switch (e.type) {
        case SDL_KEYUP:
            return !in.pressed.empty() || in.buttons_pressed != 0;
        case SDL_KEYDOWN:
            // Repeats are let through, since pump lists them apart from presses and they cannot be
            // taken for a second one.
            return !e.key.repeat && (after_edit() || again(detail::event_key(e.key.keysym)));
        case SDL_TEXTINPUT:
            return after_edit();
        // A button event that SDL made from a touch is not held back, because pump ignores it
        // anyway; holding it would delay the events behind it for nothing.
        case SDL_MOUSEBUTTONUP:
            return e.button.which != SDL_TOUCH_MOUSEID &&
                   (in.buttons_pressed & button_bit(e.button.button)) != 0;
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            const auto id = static_cast<std::uint64_t>(e.tfinger.fingerId);
            // Only a finger that started in this frame is held back, so that its Started phase is
            // seen before Ended takes its place.
            return std::any_of(in.touches.begin(), in.touches.end(), [id](const Touch& t) {
                return t.id == id && t.phase == TouchPhase::Started;
            });
        }
        default:
            return false;
    }
}

// A quit signal taken as a quit request: set by the signal, and read as SDL
// reads its own quit signals, when the events are gathered.
volatile std::sig_atomic_t QUIT_SIGNALLED = 0;

// A signal may arrive in the middle of any other work, so the handler does nothing beyond setting
// a flag of the type made for that. pump and quit_pending turn it into close_requested; nothing
// sets it back to 0.
void on_quit_signal(int) {
    QUIT_SIGNALLED = 1;
}

// Takes events into the frame's Input until there are none left or one has to wait for the next
// frame. Input's lists must already be begun for the new frame, as events are added to what is
// there.
void pump(Context& c) {
    if (QUIT_SIGNALLED) c.close_requested = true;
    Input& in = c.input;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(c.window, &w, &h);
    SDL_Event e;
    // The events kept from the last frame come first, then the system's.
    const auto next = [&] {
        if (!c.carried.empty()) {
            e = c.carried.front();
            c.carried.pop_front();
            return true;
        }
        return SDL_PollEvent(&e) == 1;
    };
    while (next()) {
        if (ends_fresh_press(in, e)) {
            // It and the events after it wait for the next frame, in order.
            // SDL's poll is still read to its end: one left unfinished keeps
            // its end-of-poll sentinel in the queue, where the next frame's
            // poll stops before that frame's own input, a frame late.
            c.carried.push_front(e);
            while (SDL_PollEvent(&e) == 1) c.carried.push_back(e);
            break;
        }
        switch (e.type) {
            case SDL_QUIT:
                c.close_requested = true;
                break;
            case SDL_WINDOWEVENT:
                // Kept apart from close_requested: a click on the close button is reported through
                // take_window_close, and leaves it to the program whether to quit.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) c.window_closed = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Keys let go elsewhere send no release here.
                    for (Key key : in.held) in.released.push_back(key);
                    in.held.clear();
                    c.focused = false;
                    queue_window_event(c, WindowEvent::FocusLost);
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    c.focused = true;
                    queue_window_event(c, WindowEvent::FocusGained);
                }
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    queue_window_event(c, WindowEvent::Minimized);
                }
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    queue_window_event(c, WindowEvent::Restored);
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    in.resized = true;
                    // Read again at once, because finger positions later in this same loop are
                    // scaled by w and h.
                    SDL_GetWindowSize(c.window, &w, &h);
                }
                break;
            case SDL_KEYDOWN: {
                const Key key = detail::event_key(e.key.keysym);
                if (e.key.repeat) {
                    in.repeated.push_back(key);
                } else if (!in.key_down(key)) {
                    // A press of a key already held is ignored, so a key stands in `held` once and
                    // a single erase on release is enough.
                    in.held.push_back(key);
                    in.pressed.push_back(key);
                    // The keysym's code is what the key gives in the user's layout. It is noted
                    // beside the key where event_key chose a different one, so a reader can have
                    // either.
                    const auto gives = static_cast<Key>(e.key.keysym.sym);
                    if (gives != key) in.placed.emplace_back(key, gives);
                }
                break;
            }
            case SDL_KEYUP: {
                const Key key = detail::event_key(e.key.keysym);
                std::erase(in.held, key);
                in.released.push_back(key);
                break;
            }
            case SDL_TEXTINPUT:
                in.chars += utf32(e.text.text);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as a touch
                in.mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as a touch
                in.mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                in.buttons_held |= button_bit(e.button.button);
                in.buttons_pressed |= button_bit(e.button.button);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as a touch
                in.mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                in.buttons_held &= static_cast<std::uint8_t>(~button_bit(e.button.button));
                in.buttons_released |= button_bit(e.button.button);
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as a touch
                in.wheel.x += e.wheel.preciseX;
                in.wheel.y += e.wheel.preciseY;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, seen as a mouse
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Started
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                // SDL gives finger positions as fractions of the window: 0.25 across a window 800
                // wide is 200, in the same units as the mouse.
                const Vec2 at{e.tfinger.x * static_cast<float>(w),
                              e.tfinger.y * static_cast<float>(h)};
                const auto id = static_cast<std::uint64_t>(e.tfinger.fingerId);
                auto it = std::find_if(in.touches.begin(), in.touches.end(),
                                       [id](const Touch& t) { return t.id == id; });
                if (it == in.touches.end()) {
                    in.touches.push_back({id, phase, at});
                } else {
                    it->position = at;
                    // A finger that starts and moves within one frame stays Started at its new
                    // position, or readers would miss the start. Any other change of phase is
                    // taken over.
                    if (it->phase != TouchPhase::Started || phase != TouchPhase::Moved) {
                        it->phase = phase;
                    }
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERDEVICEREMAPPED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                detail::gamepad_event(e);
                break;
            default:
                break;
        }
    }
}

}  // namespace

std::vector<WindowEvent> take_window_events(WindowEventConsumer consumer) {
    Context* c = detail::context();
    if (!c) return {};
    // Hands over the queue and leaves an empty one, so an event is given to a consumer once.
    return std::exchange(c->window_events[static_cast<std::size_t>(consumer)], {});
}

bool window_focused() {
    const Context* c = detail::context();
    return c && c->focused;
}

// The order carries the frame: recorded calls are drawn before the swap shows them, and input is
// begun before pump fills it, so what pump gathers belongs to the frame now starting. Camera,
// scissor and material are reset at the end and do not carry over from one frame to the next.
void next_frame() {
    Context& c = detail::need_context();
    flush();
    if (c.show_pending) {
        SDL_ShowWindow(c.window);
        c.show_pending = false;
    }
    SDL_GL_SwapWindow(c.window);
    c.input.begin_frame();
    pump(c);
    const double now = get_time();
    c.frame_time = now - c.last_frame;
    c.last_frame = now;
    c.batcher.set_time(static_cast<float>(now));
    set_default_camera();
    set_scissor(std::nullopt);
    gl_use_default_material();
}

// In window units, the ones mouse and touch positions use; drawable_width() gives the pixels,
// which are more on a high-density display.
float screen_width() {
    int w = 0;
    SDL_GetWindowSize(detail::need_context().window, &w, nullptr);
    return static_cast<float>(w);
}

float screen_height() {
    int h = 0;
    SDL_GetWindowSize(detail::need_context().window, nullptr, &h);
    return static_cast<float>(h);
}

std::int32_t drawable_width() {
    return detail::pass(0).width;
}
std::int32_t drawable_height() {
    return detail::pass(0).height;
}

// Pixels for each window unit: a window 800 wide with 1,600 pixels gives 2. A width of zero gives
// 1 instead of a division by zero.
float dpi_scale() {
    const float w = screen_width();
    return w > 0.0f ? static_cast<float>(drawable_width()) / w : 1.0f;
}

void set_window_size(std::int32_t width, std::int32_t height) {
    SDL_SetWindowSize(detail::need_context().window, std::max(width, 1), std::max(height, 1));
}

void set_fullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(detail::need_context().window,
                            fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::optional<WindowRect> window_rect() {
    if (!detail::CONTEXT) return std::nullopt;
    SDL_Window* window = detail::CONTEXT->window;
    WindowRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    return r;
}

std::optional<WindowRect> display_bounds() {
    if (!detail::CONTEXT) return std::nullopt;
    const int index = SDL_GetWindowDisplayIndex(detail::CONTEXT->window);
    SDL_Rect b{};
    if (index < 0 || SDL_GetDisplayBounds(index, &b) != 0) return std::nullopt;
    return WindowRect{b.x, b.y, b.w, b.h};
}

// Full screen and the maximised state are left first, because size and position are those of an
// ordinary window. Only a failure to leave full screen is reported; the later calls are requests,
// and true means that they were made.
bool place_window(bool bordered, WindowRect rect) {
    if (!detail::CONTEXT) return false;
    SDL_Window* window = detail::CONTEXT->window;
    if (SDL_SetWindowFullscreen(window, 0) != 0) return false;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
    SDL_SetWindowBordered(window, bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window, std::max(rect.w, 1), std::max(rect.h, 1));
    SDL_SetWindowPosition(window, rect.x, rect.y);
    return true;
}

bool set_desktop_fullscreen() {
    if (!detail::CONTEXT) return false;
    return SDL_SetWindowFullscreen(detail::CONTEXT->window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void set_always_on_top(bool on) {
    if (!detail::CONTEXT) return;
    SDL_SetWindowAlwaysOnTop(detail::CONTEXT->window, on ? SDL_TRUE : SDL_FALSE);
}

std::uint32_t window_flags() {
    return detail::CONTEXT ? SDL_GetWindowFlags(detail::CONTEXT->window) : 0;
}

// Answers 1 for inside, 0 for outside and 2 when it cannot be told, with no window or one of no
// size.
std::uint8_t cursor_in_window() {
    if (!detail::CONTEXT) return 2;
    SDL_Window* window = detail::CONTEXT->window;
    if (window == nullptr) return 2;
    // SDL's mouse focus settles it quickly. The comparison below covers a pointer over the window
    // that SDL has given no focus for; the right and lower edges are outside, so a window at x =
    // 100 and 800 wide holds 100 to 899.
    if (SDL_GetMouseFocus() == window) return 1;
    int gx = 0;
    int gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return 2;
    return gx >= x && gx < x + w && gy >= y && gy < y + h ? 1 : 0;
}

bool window_minimized() {
    return (window_flags() & SDL_WINDOW_MINIMIZED) != 0;
}

bool window_maximized() {
    return (window_flags() & SDL_WINDOW_MAXIMIZED) != 0;
}

std::string window_flag_names(std::uint32_t flags) {
    static constexpr std::pair<std::uint32_t, const char*> NAMES[] = {
        {SDL_WINDOW_FULLSCREEN_DESKTOP, "fullscreen_desktop"},
        {SDL_WINDOW_FULLSCREEN, "fullscreen"},
        {SDL_WINDOW_BORDERLESS, "borderless"},
        {SDL_WINDOW_RESIZABLE, "resizable"},
        {SDL_WINDOW_ALWAYS_ON_TOP, "always_on_top"},
        {SDL_WINDOW_HIDDEN, "hidden"},
    };
    std::string out;
    for (const auto& [bits, name] : NAMES) {
        if ((flags & bits) != bits) continue;
        // Bits already named are taken out, which makes the order of the table matter: the desktop
        // full-screen value contains the plain full-screen bit, and has to be matched first or
        // both names would appear. A resizable desktop full-screen window gives
        // "fullscreen_desktop|resizable".
        flags &= ~bits;
        if (!out.empty()) out += '|';
        out += name;
    }
    return out.empty() ? "none" : out;
}

void set_system_cursor(std::uint8_t shape) {
    static constexpr SDL_SystemCursor SHAPES[] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_SIZENS,  SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENWSE,
    };
    // Made once each, kept for the process.
    static SDL_Cursor* made[std::size(SHAPES)] = {};
    // A shape beyond the table falls back to 0, the arrow.
    const std::size_t i = shape < std::size(SHAPES) ? shape : 0;
    // A cursor that could not be made stays null and is tried again next time; meanwhile the
    // pointer keeps the shape it had.
    if (!made[i]) made[i] = SDL_CreateSystemCursor(SHAPES[i]);
    if (made[i]) SDL_SetCursor(made[i]);
}

void hide_window() {
    Context& c = detail::need_context();
    // Without this, a window hidden before its first frame would be shown by the next
    // next_frame().
    c.show_pending = false;
    SDL_HideWindow(c.window);
}

void show_window() {
    Context& c = detail::need_context();
    c.show_pending = false;
    SDL_ShowWindow(c.window);
}

void set_swap_interval(std::int32_t interval) {
    detail::need_context();
    SDL_GL_SetSwapInterval(interval);
}

void show_mouse(bool shown) {
    detail::need_context();
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void start_text_input() {
    SDL_StartTextInput();
}
void stop_text_input() {
    SDL_StopTextInput();
}

namespace {
// Takes the clipboard's place while no window is open. It is one to a thread, so text set on one
// thread is not seen on another.
thread_local std::optional<std::string> FAKE_CLIPBOARD;
}  // namespace

std::optional<std::string> clipboard_text() {
    if (CONTEXT == nullptr) return FAKE_CLIPBOARD;
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    // SDL allocates the text for the caller, so it is copied and then given back with SDL_free,
    // not with free or delete.
    std::string out(text);
    SDL_free(text);
    return out;
}

void set_clipboard_text(const std::string& text) {
    if (CONTEXT == nullptr) {
        FAKE_CLIPBOARD = text;
        return;
    }
    SDL_SetClipboardText(text.c_str());
}

// Counts from the opening of the present window, so it starts again from 0 when a window is
// reopened, and stays 0 without one.
double get_time() {
    const Context* c = CONTEXT;
    return c ? detail::seconds_since(c->start_counter) : 0.0;
}

double frame_time() {
    const Context* c = CONTEXT;
    return c ? c->frame_time : 0.0;
}

bool close_requested() {
    const Context* c = CONTEXT;
    return c && c->close_requested;
}

void request_close() {
    detail::need_context().close_requested = true;
}

// Lets a long piece of work ask between frames whether to stop. Once a request is known it answers
// from the flag and does not gather events again.
bool quit_pending() {
    Context* c = CONTEXT;
    if (!c) return false;
    if (QUIT_SIGNALLED) c->close_requested = true;
    if (!c->close_requested) {
        // Gathering adds no end-of-poll mark; the quit event stays queued for
        // the next frame's pump.
        SDL_PumpEvents();
        if (SDL_HasEvent(SDL_QUIT)) c->close_requested = true;
    }
    return c->close_requested;
}

void quit_on_hangup() {
    // SIGTERM and SIGINT too: SDL takes them only once its video starts, and
    // leaves alone a signal that already has a handler.
    for (const int sig : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) {
        struct sigaction now {};
        // One the program was started to ignore (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
            now.sa_handler != SIG_DFL)
            continue;
        struct sigaction taken {};
        taken.sa_handler = on_quit_signal;
        sigemptyset(&taken.sa_mask);
        // SA_RESTART has most system calls that the signal interrupts go on by themselves, so code
        // elsewhere does not start to see EINTR failures.
        taken.sa_flags = SA_RESTART;
        (void)::sigaction(sig, &taken, nullptr);
    }
}

bool take_window_close() {
    Context* c = CONTEXT;
    return c && std::exchange(c->window_closed, false);
}

ContextInfo context_info() {
    detail::need_context();
    const auto text = [](GLenum name) {
        // glGetString may give a null pointer, which std::string must not be built from.
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    ContextInfo info{"OpenGL ES", text(GL_VERSION), text(GL_RENDERER),
                     text(GL_SHADING_LANGUAGE_VERSION)};
    if (const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR)))
        info.vendor = vendor;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    info.max_texture_size = size;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    info.max_texture_units = units;
    return info;
}

std::uint32_t take_most_texture_units() {
    Context& c = detail::need_context();
    // Reading resets the mark, so each answer covers the draws since the one before.
    return std::exchange(c.most_units, 0);
}

std::vector<std::string> gl_errors() {
    std::vector<std::string> out;
    if (!CONTEXT) return out;
    // glGetError gives one recorded error and clears it, so it is asked until none is left. The
    // bound ends the loop where errors keep coming, as they can once a context is lost.
    for (int guard = 0; guard < 32; ++guard) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        switch (e) {
            case GL_INVALID_ENUM:
                out.emplace_back("GL_INVALID_ENUM");
                break;
            case GL_INVALID_VALUE:
                out.emplace_back("GL_INVALID_VALUE");
                break;
            case GL_INVALID_OPERATION:
                out.emplace_back("GL_INVALID_OPERATION");
                break;
            case GL_INVALID_FRAMEBUFFER_OPERATION:
                out.emplace_back("GL_INVALID_FRAMEBUFFER_OPERATION");
                break;
            case GL_OUT_OF_MEMORY:
                out.emplace_back("GL_OUT_OF_MEMORY");
                break;
            default:
                out.push_back("GL error " + std::to_string(e));
                break;
        }
    }
    return out;
}

// Flushes first so that the calls recorded so far are in the picture. To be used before
// next_frame() swaps, since what the back buffer holds after a swap is undefined.
Image read_screen() {
    flush();
    const detail::PassGL p = detail::bind_pass(0);
    Image image;
    image.width = static_cast<std::uint32_t>(std::max(p.width, 0));
    image.height = static_cast<std::uint32_t>(std::max(p.height, 0));
    image.bytes.resize(std::size_t{image.width} * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, image.bytes.data());
    // GL hands out the bottom row first, while the image is wanted from the top down.
    image.flip_rows();
    return image;
}

Batcher& batcher() {
    return detail::need_context().batcher;
}
Counters counters() {
    return detail::need_context().batcher.counters();
}
Counters take_counters() {
    return detail::need_context().batcher.take_counters();
}
void reset_counters() {
    detail::need_context().batcher.counters() = {};
}

// The limit is 65,536 because 16-bit indices reach 0 to 65,535. The result holds plain buffer
// names: copying it copies no geometry, and the buffers last until destroy() is called.
StaticGeometry StaticGeometry::make(std::span<const Vertex> vertices,
                                    std::span<const std::uint16_t> indices) {
    base::check(vertices.size() <= 65536, "StaticGeometry: more vertices than u16 indices reach");
    base::check(!indices.empty(), "StaticGeometry: no indices");
    StaticGeometry g;
    g.vertex_buffer = low::new_vertex_buffer(vertices);
    g.index_buffer = low::new_index_buffer(indices);
    g.index_count = static_cast<std::uint32_t>(indices.size());
    return g;
}

// The caller's value keeps its names after this, so neither it nor a copy of it may be drawn or
// destroyed again.
void StaticGeometry::destroy(const StaticGeometry& geometry) {
    low::delete_buffer(geometry.vertex_buffer);
    low::delete_buffer(geometry.index_buffer);
}

}  // namespace gfx
