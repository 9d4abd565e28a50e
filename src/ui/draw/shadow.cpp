/*
 * Makes shadows by laying the points of a card or picture box down on the ground and fading their
 * alpha with height. The mesh functions of Projection all go through lay_down, which gives each
 * point its place, texture position and alpha. silhouette and blur_alpha prepare soft alpha masks
 * on the CPU. Batch joins vertices into chunks with 16-bit indices, and drawing a batch empties
 * it. The coverage material builds up alpha, while the multiply material darkens what is already
 * drawn.
 */
#include "ui/draw/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "base/num.h"

namespace ui::shadow {

namespace {

// These are 1, 2, 3, 2 and 1 ninths. They sum to 1, so the inside of an even area keeps its value.
constexpr std::array<float, 5> WIDE{0.11111111f, 0.22222222f, 0.33333334f, 0.22222222f,
                                    0.11111111f};
constexpr std::array<float, 3> NARROW{0.25f, 0.5f, 0.25f};

// One blur of `values` (width × height) along rows (step 1) or columns
// (step width); taps outside the picture count as 0.
template <std::size_t N>
void blur(std::vector<float>& values, std::uint32_t width, std::uint32_t height,
          const std::array<float, N>& kernel, bool across) {
    constexpr auto reach = static_cast<std::int64_t>(N / 2);
    // A second buffer is needed because later taps still read the values from before the blur.
    std::vector<float> out(values.size(), 0.0f);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            float sum = 0.0f;
            for (std::int64_t k = -reach; k <= reach; ++k) {
                // Signed 64-bit positions let x + k fall below 0 instead of wrapping round to a
                // huge index.
                const std::int64_t sx = across ? x + k : x;
                const std::int64_t sy = across ? y : y + k;
                // The remaining weights are not scaled up, so a full picture fades at its border:
                // with NARROW an edge value of 1 becomes 0.5 + 0.25 = 0.75.
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                sum += kernel[static_cast<std::size_t>(k + reach)] *
                       values[static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(sx)];
            }
            out[static_cast<std::size_t>(y) * width + x] = sum;
        }
    }
    values = std::move(out);
}

std::uint8_t to_byte_rounded(float v) {
    const float r = base::round_half_away(v);
    // Written as a negation so that NaN gives 0 too; converting NaN to an integer is undefined.
    if (!(r > 0.0f)) return 0;
    return r >= 255.0f ? 255 : static_cast<std::uint8_t>(r);
}

// Drops the fraction: 127.5 gives 127 here but 128 in to_byte_rounded.
std::uint8_t to_byte_truncated(float v) {
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

// Puts the point on the ground line at its own x, then pushes it along dir by its height above the
// ground. With ground 100, y 60, length 0.5 and scale 2 the height is 40 and the push 40 * 0.5 * 2
// = 40. Points below the ground count as height 0 and are not pushed.
gfx::Vertex lay_down(const Projection& p, float x, float y, float ground, gfx::Vec2 offset,
                     float tw, float th, float weight, float product) {
    const float h = std::max(ground - y, 0.0f);
    const float push = h * p.length * p.scale;
    gfx::Vertex v;
    v.position = {p.origin.x + x * p.scale + push * p.dir.x,
                  p.origin.y + ground * p.scale + push * p.dir.y, 0.0f};
    // The texture position comes from the upright point, so the picture is stretched along with
    // the shadow.
    v.texcoord = {(x + offset.x) / tw, (y + offset.y) / th};
    v.color = {COLOR[0], COLOR[1], COLOR[2], to_byte_truncated(weight * product * 255.0f)};
    v.normal = {};
    return v;
}

std::optional<Mesh> box_mesh(const Projection& p, float limit, const Box& box, gfx::Vec2 offset,
                             float tw, float th, float product, Ramp ramp) {
    const float q = std::clamp(p.base, 0.0f, limit);
    if (!(q > 0.0f)) return std::nullopt;
    const float sum = box.y + box.height;
    // The box is cut at q. With base 100, limit 80 and a box from 20 to 110, q and the bottom are
    // both 80.
    const float bottom = std::isnan(sum) ? q : std::min(q, sum);
    // A box that is empty or starts at or below the cut casts nothing.
    if (!(box.y < bottom)) return std::nullopt;
    // Far runs from 1 at y = 0 to 0 at q, the other ramp the opposite way. The weight is not
    // clamped: at y = -20 with q = 80 Far gives 1.25, and to_byte_truncated caps the alpha.
    auto weight = [&](float y) { return ramp == Ramp::Far ? 1.0f - y / q : (y / q - 1.0f) + 1.0f; };
    const std::array<gfx::Vec2, 4> corners{
        gfx::Vec2{box.x, box.y}, gfx::Vec2{box.x + box.width, box.y},
        gfx::Vec2{box.x + box.width, bottom}, gfx::Vec2{box.x, bottom}};
    Mesh mesh;
    // Heights count from p.base, not q, so with base 100 and a bottom of 80 the lower corners are
    // still pushed by a height of 20.
    for (const gfx::Vec2& c : corners) {
        mesh.vertices.push_back(
            lay_down(p, c.x, c.y, p.base, offset, tw, th, weight(c.y), product));
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

void draw_with(const std::optional<gfx::Material>& material, const gfx::Mesh& mesh) {
    if (!material) {
        gfx::draw_mesh(mesh);
        return;
    }
    gfx::gl_use_material(*material);
    gfx::draw_mesh(mesh);
    gfx::gl_use_default_material();
}

void draw_chunks(Batch& batch, const gfx::Texture& texture,
                 const std::optional<gfx::Material>& material) {
    // The vectors are moved into the meshes, so a batch can be drawn once and must then be filled
    // again.
    for (Chunk& chunk : batch.chunks) {
        draw_with(material,
                  gfx::Mesh{std::move(chunk.vertices), std::move(chunk.indices), texture});
    }
    batch.chunks.clear();
}

constexpr std::string_view COVERAGE_BODY =
    R"(    vec4 s = texture2D(Texture, uv);
    gl_FragColor = vec4(1.0, 1.0, 1.0, clamp(color.a * s.a, 0.0, 1.0));)";

// White means no change when multiplied. At a = 0.5 a shadow channel of 0 gives 0.5, which halves
// what lies beneath.
constexpr std::string_view MULTIPLY_BODY =
    R"(    vec4 s = texture2D(Texture, uv);
    float a = clamp(color.a * s.a, 0.0, 1.0);
    gl_FragColor = vec4(mix(vec3(1.0, 1.0, 1.0), color.rgb, a), 1.0);)";

gfx::PipelineParams coverage_pipeline() {
    gfx::PipelineParams p = sharp::sharp_pipeline();
    p.color_blend = gfx::BlendState{gfx::Equation::Add, gfx::BlendFactor::SourceAlpha,
                                    gfx::BlendFactor::OneMinusSourceAlpha};
    // Alpha uses the factor One so that overlaps build up without passing 1: 0.5 over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    p.alpha_blend = gfx::BlendState{gfx::Equation::Add, gfx::BlendFactor::One,
                                    gfx::BlendFactor::OneMinusSourceAlpha};
    return p;
}

gfx::PipelineParams multiply_pipeline() {
    gfx::PipelineParams p = sharp::sharp_pipeline();
    // The result is destination * source. The shader writes alpha 1, so the destination's alpha
    // stays as it was.
    const gfx::BlendState multiply{gfx::Equation::Add, gfx::BlendFactor::Zero,
                                   gfx::BlendFactor::SourceColor};
    p.color_blend = multiply;
    p.alpha_blend = multiply;
    return p;
}

}  // namespace

Mesh Projection::card_mesh_ramp(const Card& card, gfx::Vec2 atlas_offset, float texture_width,
                                float texture_height, float strength, float factor,
                                Ramp ramp) const {
    const float g = card.ground;
    // Keeps the division below defined when the ground is at 0 or negative.
    const float q = g > 0.001f ? g : 0.001f;
    const float product = strength * factor;
    Mesh mesh;
    mesh.vertices.reserve(card.points.size());
    for (const gfx::Vec2& pt : card.points) {
        // With ground 100 a point at y = 25 gets 0.75 for Far and 0.25 for the other ramp; points
        // below the ground get 0 and 1.
        const float far = std::clamp(1.0f - pt.y / q, 0.0f, 1.0f);
        const float weight = ramp == Ramp::Far ? far : 1.0f - far;
        mesh.vertices.push_back(lay_down(*this, pt.x, pt.y, g, atlas_offset, texture_width,
                                         texture_height, weight, product));
    }
    // There is one vertex per point in the same order, so the card's indices stay valid.
    mesh.indices.assign(card.indices.begin(), card.indices.end());
    return mesh;
}

std::optional<Mesh> Projection::picture_mesh_ramp_box(float limit, const Box& box,
                                                      gfx::Vec2 atlas_offset, float texture_width,
                                                      float texture_height, float strength,
                                                      float factor, Ramp ramp) const {
    return box_mesh(*this, limit, box, atlas_offset, texture_width, texture_height,
                    strength * factor, ramp);
}

std::optional<Mesh> Projection::picture_mesh_ramp_box(float limit, const Box& box,
                                                      gfx::Vec2 atlas_offset, float texture_width,
                                                      float texture_height, float strength,
                                                      float factor, float extra, Ramp ramp) const {
    return box_mesh(*this, limit, box, atlas_offset, texture_width, texture_height,
                    strength * factor * extra, ramp);
}

std::vector<std::uint8_t> silhouette(const ka::gfx::Image& picture) {
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    if (w == 0 || h == 0) return {};
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<float> values(n, 0.0f);
    // The second condition stops at the end of a short pixel buffer; the pixels it lacks stay 0.
    for (std::size_t i = 0; i < n && i * 4 + 3 < picture.rgba.size(); ++i) {
        // Alpha becomes all or nothing before the blur: 204 counts as solid, 203 as empty.
        values[i] = picture.rgba[i * 4 + 3] >= 204 ? 1.0f : 0.0f;
    }
    // A pass along rows and one along columns together make a 5 x 5 blur. A lone solid pixel ends
    // as 1/3 * 1/3 * 255, rounded to 28.
    blur(values, w, h, WIDE, true);
    blur(values, w, h, WIDE, false);
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = to_byte_rounded(values[i] * 255.0f);
    return out;
}

void blur_alpha(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                std::uint32_t passes) {
    if (width == 0 || height == 0) return;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    // A buffer too short for the size is left untouched.
    if (rgba.size() < n * 4) return;
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(rgba[i * 4 + 3]);
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        blur(values, width, height, NARROW, true);
        blur(values, width, height, NARROW, false);
    }
    // Only alpha is written back, and it is rounded once after the last pass so that rounding
    // errors do not add up.
    for (std::size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = to_byte_rounded(values[i]);
}

void Batch::push(std::span<const gfx::Vertex> vertices, std::span<const std::uint16_t> indices) {
    if (vertices.empty() || indices.empty()) return;
    // A push is never split, since its triangles refer to its own vertices; if it does not fit, it
    // starts a new chunk.
    if (chunks.empty() || chunks.back().vertices.size() + vertices.size() > CHUNK_VERTICES ||
        chunks.back().indices.size() + indices.size() > CHUNK_INDICES) {
        chunks.emplace_back();
    }
    Chunk& chunk = chunks.back();
    const auto start = static_cast<std::uint16_t>(chunk.vertices.size());
    chunk.vertices.insert(chunk.vertices.end(), vertices.begin(), vertices.end());
    // Incoming indices count from 0 within their push, so they are moved past the vertices already
    // there: after a first push of 4 vertices, 0, 1, 2 become 4, 5, 6.
    for (std::uint16_t i : indices) chunk.indices.push_back(static_cast<std::uint16_t>(i + start));
}

void Batch::draw_coverage(const gfx::Texture& texture) {
    draw_chunks(*this, texture, coverage_material());
}

void Batch::draw(const gfx::Texture& texture) {
    draw_chunks(*this, texture, multiply_material());
}

void draw_multiply(const gfx::Mesh& mesh) {
    draw_with(multiply_material(), mesh);
}

std::optional<gfx::Material> coverage_material() {
    return sharp::get_or_compile<COVERAGE_MATERIAL>("shadow coverage material: ", [] {
        return sharp::material_in(sharp::VERTEX_FOG, sharp::fragment_fog("", COVERAGE_BODY), {}, {},
                                  coverage_pipeline());
    });
}

// Body and blend belong together: the white this body writes where there is no shadow leaves the
// picture unchanged only under the multiply blend.
std::optional<gfx::Material> multiply_material() {
    return sharp::get_or_compile<MULTIPLY_MATERIAL>("shadow multiply material: ", [] {
        return sharp::material_in(sharp::VERTEX_FOG, sharp::fragment_fog("", MULTIPLY_BODY), {}, {},
                                  multiply_pipeline());
    });
}

}  // namespace ui::shadow
