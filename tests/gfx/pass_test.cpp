// The low-level pass on the offscreen window, read back against the batcher.
#include "gfx/pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/panic.h"
#include "gl_fixture.h"

namespace low_pass_test {
namespace {

using gfx_test::GlTest;

constexpr const char* VERTEX = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
attribute vec4 normal;
varying lowp vec4 color;
varying mediump vec2 uv;
uniform mat4 Projection;
uniform vec4 Tint;
void main() {
    gl_Position = Projection * vec4(position, 1.0);
    color = color0 / 255.0 * Tint;
    uv = texcoord;
}
)";

constexpr const char* FRAGMENT = R"(#version 100
varying lowp vec4 color;
varying mediump vec2 uv;
uniform sampler2D Texture;
void main() {
    gl_FragColor = color * texture2D(Texture, uv);
}
)";

// The order of the uniforms here is the order of their bytes in the block uniforms() builds:
// Projection takes bytes 0 to 63 and Tint bytes 64 to 79. Change one and the other must follow.
gfx::low::ShaderMeta meta() {
    return {{"Texture"},
            {{"Projection", gfx::UniformType::Mat4}, {"Tint", gfx::UniformType::Vec4}}};
}

gfx::low::PipelineDesc pipeline_of(gfx::low::ShaderId shader) {
    using gfx::low::VertexFormat;
    // The four attributes take 12 + 8 + 4 + 16 = 40 bytes, the whole stride of gfx::Vertex, so
    // their order and formats must follow the fields of that struct. Blending is alpha_blended()
    // so that the pixels can equal those of the batcher.
    return {shader,
            {{"position", VertexFormat::Float3},
             {"texcoord", VertexFormat::Float2},
             {"color0", VertexFormat::Byte4},
             {"normal", VertexFormat::Float4}},
            sizeof(gfx::Vertex),
            gfx::alpha_blended()};
}

// A 2 x 2 texture of four colours.
gfx::Texture tiles() {
    // Top row red and green, bottom row blue and yellow, all with alpha 255, so blending leaves
    // the texel colours as they are.
    const std::vector<std::uint8_t> bytes{255, 0, 0,   255, 0,   255, 0, 255,
                                          0,   0, 255, 255, 255, 255, 0, 255};
    return gfx::Texture::make(2, 2, bytes, gfx::Filter::Nearest);
}

// A quad of the texture at (x, y), size pixels square.
gfx::Mesh quad(const gfx::Texture& texture, float x, float y, float size) {
    gfx::Mesh mesh;
    const std::array<gfx::Vec2, 4> corners{gfx::Vec2{0, 0}, gfx::Vec2{1, 0}, gfx::Vec2{1, 1},
                                           gfx::Vec2{0, 1}};
    // The unit corners serve as texture coordinates too, so the whole 2 x 2 texture fills the
    // square. With size 24 at (4, 4) each texel covers 12 pixels: (8, 8) is red and (8, 20) is
    // blue.
    for (const gfx::Vec2& c : corners) {
        gfx::Vertex v;
        v.position = {x + c.x * size, y + c.y * size, 0.0f};
        v.texcoord = c;
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.texture = texture;
    return mesh;
}

// The uniform block: the projection in use and a white tint.
std::vector<std::uint8_t> uniforms() {
    std::vector<std::uint8_t> bytes(64 + 16);
    // Read at the moment of the call, so the pass draws with the same projection as the batcher
    // does then.
    const gfx::Mat4 projection = gfx::current_projection();
    std::memcpy(bytes.data(), projection.data(), 64);
    const float tint[4] = {1, 1, 1, 1};
    std::memcpy(bytes.data() + 64, tint, sizeof tint);
    return bytes;
}

TEST_F(GlTest, ALowLevelPassDrawsWhatTheBatcherDrawsOverTheFrame) {
    const gfx::Texture texture = tiles();
    const gfx::Mesh marker = quad(texture, 40, 4, 8);
    const gfx::Mesh mesh = quad(texture, 4, 4, 24);

    gfx::draw_mesh(marker);
    gfx::draw_mesh(mesh);
    const gfx::Image live = gfx::read_screen();
    gfx::next_frame();
    // The shift drops the alpha byte. This stops the test early if the batcher's own picture, the
    // reference for the rest, is not what the quad should give.
    ASSERT_EQ(live.pixel(8, 8) >> 8, 0xff0000U);

    auto shader = gfx::low::new_shader(VERTEX, FRAGMENT, meta());
    ASSERT_TRUE(shader) << gfx::message(shader.error());
    const gfx::low::PipelineId pipeline = gfx::low::new_pipeline(pipeline_of(*shader));
    EXPECT_TRUE(gfx::low::pipeline_live(pipeline));
    const gfx::low::BufferId vertices = gfx::low::new_vertex_buffer(mesh.vertices);
    const gfx::low::BufferId indices = gfx::low::new_index_buffer(mesh.indices);
    const gfx::low::Bindings bindings{vertices, indices, {texture.id()}};
    const auto low_level = [&](std::optional<gfx::IRect> scissor) {
        gfx::clear_background(gfx::BLACK);
        gfx::draw_mesh(marker);
        // The marker is only queued until this flush. It has to be on the window before the pass
        // begins, or the order of marker and quad would not be the one under test.
        gfx::flush();
        gfx::low::begin_window_pass();
        gfx::low::apply_pipeline(pipeline);
        gfx::low::apply_viewport({0, 0, gfx::drawable_width(), gfx::drawable_height()});
        if (scissor) gfx::low::apply_scissor_rect(*scissor);
        gfx::low::apply_bindings(bindings);
        gfx::low::apply_uniforms(uniforms());
        gfx::low::draw(0, 6);
        gfx::low::end_pass();
        const gfx::Image image = gfx::read_screen();
        gfx::next_frame();
        return image;
    };

    // The marker drawn before the pass stays: the pass does not clear.
    EXPECT_EQ(low_level(std::nullopt), live);
    // The scissor is in framebuffer pixels, origin bottom-left: the lowest
    // 32 rows of 48 leave the quad's rows above y = 16 out.
    const gfx::Image cut = low_level(gfx::IRect{0, 0, 64, 32});
    // Counted from the top, the scissored rows are 16 to 47. Row 8 is cut, row 20 keeps the blue
    // texel, and the marker at (44, 8) stays because it was drawn before the scissor applied.
    EXPECT_EQ(cut.pixel(8, 8) >> 8, 0U);
    EXPECT_EQ(cut.pixel(8, 20), live.pixel(8, 20));
    EXPECT_EQ(cut.pixel(44, 8), live.pixel(44, 8));
    EXPECT_TRUE(gfx::gl_errors().empty());
    gfx::low::delete_buffer(vertices);
    gfx::low::delete_buffer(indices);

    // A window opened again has no pipelines of the old one.
    gfx::close_window();
    // The fixture's window is replaced in the middle of the test, and the pipeline id from before
    // must not pass for a live one in the new context.
    ASSERT_TRUE(gfx_test::open_test_window(W, H));
    EXPECT_FALSE(gfx::low::pipeline_live(pipeline));
}

TEST_F(GlTest, ALowLevelShaderThatFailsGivesTheCompilersText) {
    auto shader = gfx::low::new_shader(VERTEX, "#version 100\nthis does not compile\n", meta());
    ASSERT_FALSE(shader);
    EXPECT_EQ(shader.error().kind, gfx::MaterialErrorKind::FragmentCompile);
    EXPECT_FALSE(shader.error().text.empty());
}

TEST_F(GlTest, LowLevelDrawingOutsideAPassOrWithoutAPipelinePanics) {
    EXPECT_THROW(gfx::low::draw(0, 3), base::Panic);
    EXPECT_THROW(gfx::low::end_pass(), base::Panic);
    // From here a pass is open but has no pipeline, so the calls that need one throw for that
    // reason. The failed second begin leaves the first pass open, which is why the end_pass()
    // below succeeds.
    gfx::low::begin_window_pass();
    EXPECT_THROW(gfx::low::begin_window_pass(), base::Panic);
    EXPECT_THROW(gfx::low::apply_bindings({}), base::Panic);
    EXPECT_THROW(gfx::low::draw(0, 3), base::Panic);
    EXPECT_THROW(gfx::low::apply_pipeline(0), base::Panic);
    gfx::low::end_pass();
    EXPECT_THROW(gfx::low::new_pipeline({}), base::Panic);
}

}  // namespace
}  // namespace low_pass_test
