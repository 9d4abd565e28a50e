// Drawing on the offscreen window, checked by reading the pixels back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
#include <thread>

#include "base/panic.h"
#include "gfx/blit.h"
#include "gfx/events.h"
#include "gl_fixture.h"
#include "support/support.h"

namespace {

using gfx::Color;
using gfx::Image;
using gfx_test::GlTest;

// Colours are packed with red in the highest byte and alpha in the lowest, the order
// Image::pixel() gives, so p >> 24 is red and p & 0xff is alpha.
constexpr std::uint32_t RED = 0xff0000ff;
constexpr std::uint32_t GREEN = 0x00ff00ff;
constexpr std::uint32_t BLUE = 0x0000ffff;
constexpr std::uint32_t WHITE = 0xffffffff;
constexpr std::uint32_t BLACK = 0x000000ff;

std::vector<std::uint8_t> rgba(std::initializer_list<std::uint32_t> pixels) {
    std::vector<std::uint8_t> out;
    // The bytes are split off by shifts from the high end, so memory holds red, green, blue, alpha
    // whatever the byte order of the machine.
    for (std::uint32_t p : pixels) {
        out.push_back(static_cast<std::uint8_t>(p >> 24));
        out.push_back(static_cast<std::uint8_t>(p >> 16));
        out.push_back(static_cast<std::uint8_t>(p >> 8));
        out.push_back(static_cast<std::uint8_t>(p));
    }
    return out;
}

// The pixels of a w x h rectangle at (x, y) that differ from `colour`.
int wrong_pixels(const Image& image, int x, int y, int w, int h, std::uint32_t colour) {
    // Counting the wrong pixels instead of stopping at the first makes a failure tell its size: a
    // few pixels point to an edge, hundreds to a wrong place. The rectangle must lie inside the
    // image, since nothing here clips it.
    int wrong = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            if (image.pixel(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)) !=
                colour) {
                ++wrong;
            }
        }
    }
    return wrong;
}

// Every pixel outside the rectangle.
int wrong_outside(const Image& image, int x, int y, int w, int h, std::uint32_t colour) {
    int wrong = 0;
    for (std::uint32_t j = 0; j < image.height; ++j) {
        for (std::uint32_t i = 0; i < image.width; ++i) {
            // The right and bottom edges are exclusive, as in wrong_pixels(), so the two calls
            // with one rectangle split the image with no pixel counted twice or missed.
            const bool inside = static_cast<int>(i) >= x && static_cast<int>(i) < x + w &&
                                static_cast<int>(j) >= y && static_cast<int>(j) < y + h;
            if (!inside && image.pixel(i, j) != colour) ++wrong;
        }
    }
    return wrong;
}

// With MORVEK_GFX_KEEP_DIR set, the pictures are written there to be looked at.
void keep_png(const std::string& name, const Image& image) {
    if (const char* dir = std::getenv("MORVEK_GFX_KEEP_DIR")) {
        // An ASSERT in a helper returns from the helper only: the failure is recorded, and the
        // calling test goes on.
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / (name + ".png"), image));
    }
}

// The colour attribute arrives as numbers from 0 to 255, hence the division. Projection and Model
// are not listed in any MaterialParams of these tests; load_material() supplies them itself, at
// the offsets the uniform test below checks.
constexpr const char* VERTEX = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
varying lowp vec4 color;
varying mediump vec2 uv;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
    color = color0 / 255.0;
    uv = texcoord;
}
)";

constexpr const char* FRAGMENT = R"(#version 100
precision mediump float;
varying lowp vec4 color;
varying mediump vec2 uv;
uniform sampler2D Texture;
void main() {
    gl_FragColor = color * texture2D(Texture, uv);
}
)";

// Four different texels make each flip or turn give its own arrangement, so a wrong order of steps
// cannot pass by symmetry. The flip comes before the turn: flipping gives green, red over white,
// blue, and the clockwise quarter turn then brings white to the top left and green to the top
// right. Turning first would put red at the top left.
TEST_F(GlTest, ACheckerAtEightTimesFlipsAndTurnsAboutItsPivot) {
    const auto checker =
        gfx::Texture::make(2, 2, rgba({RED, GREEN, BLUE, WHITE}), gfx::Filter::Nearest);
    struct Case {
        const char* name;
        gfx::DrawTextureParams params;
        std::uint32_t top_left, top_right, bottom_left, bottom_right;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    const Case cases[] = {
        {"plain", {}, RED, GREEN, BLUE, WHITE},
        {"flip x", {.flip_x = true}, GREEN, RED, WHITE, BLUE},
        {"flip y", {.flip_y = true}, BLUE, WHITE, RED, GREEN},
        // A quarter turn is clockwise on screen (y grows downwards).
        {"flip x, quarter turn about the centre",
         {.rotation = quarter, .flip_x = true},
         WHITE,
         GREEN,
         BLUE,
         RED},
        // About the quad's bottom-left corner: it swings from (16..32, 8..24)
        // to (32..48, 8..24).
        {"quarter turn about a corner",
         {.rotation = quarter, .pivot = gfx::Vec2{32, 24}},
         BLUE,
         RED,
         WHITE,
         GREEN},
    };
    // The 2 x 2 texture is drawn 16 pixels wide, so each texel fills an 8 x 8 block exactly, and
    // nearest filtering keeps the block edges hard enough to count pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::clear_background(gfx::BLACK);
        auto params = c.params;
        params.dest_size = gfx::Vec2{16, 16};
        // With the pivot at (32, 24) the quad starts at x = 16 and ends up at x = 32. The corner
        // (16, 8) lies 16 left of and 16 above the pivot; the turn takes it to 16 right and 16
        // above, at (48, 8). The other cases turn about the centre and stay at x = 24.
        const bool corner = c.params.pivot.has_value();
        gfx::draw_texture_ex(checker, corner ? 16 : 24, 8, gfx::WHITE, params);
        const Image image = gfx::read_screen();
        keep_png(c.name, image);
        const int x = corner ? 32 : 24;
        EXPECT_EQ(wrong_pixels(image, x, 8, 8, 8, c.top_left), 0);
        EXPECT_EQ(wrong_pixels(image, x + 8, 8, 8, 8, c.top_right), 0);
        EXPECT_EQ(wrong_pixels(image, x, 16, 8, 8, c.bottom_left), 0);
        EXPECT_EQ(wrong_pixels(image, x + 8, 16, 8, 8, c.bottom_right), 0);
        EXPECT_EQ(wrong_outside(image, x, 8, 16, 16, BLACK), 0);
    }
}

TEST_F(GlTest, ATopLeftMarkerStaysTopLeftThroughATargetTheReadBackAndThePng) {
    // The marker is 4 x 2 in one corner, so a picture turned upside down, mirrored or with its
    // axes swapped is told apart from the right one.
    const auto target = gfx::RenderTarget::make(W, H, gfx::Filter::Nearest);
    auto camera = gfx::Camera2D::from_display_rect({0, 0, W, H});
    camera.render_target = target;
    gfx::set_camera(camera);
    gfx::clear_background(Color{0, 0, 1, 1});
    gfx::draw_rectangle(0, 0, 4, 2, Color{1, 0, 0, 1});

    // Drawn as the camera saw it, and stored upside down in texture rows.
    const Image seen = target.read_pixels();
    EXPECT_EQ(wrong_pixels(seen, 0, 0, 4, 2, RED), 0);
    EXPECT_EQ(wrong_outside(seen, 0, 0, 4, 2, BLUE), 0);
    // read_pixels() gives the picture as the camera saw it, while reading the texture gives its
    // stored rows. The marker's rows 0 and 1 are therefore found at H - 2 and H - 1 here.
    const Image rows = target.texture().read();
    EXPECT_EQ(wrong_pixels(rows, 0, H - 2, 4, 2, RED), 0);

    // Drawn back flipped, the marker is top-left on the window.
    gfx::set_default_camera();
    gfx::draw_texture_ex(target.texture(), 0, 0, gfx::WHITE, {.flip_y = true});
    const Image screen = gfx::read_screen();
    EXPECT_EQ(wrong_pixels(screen, 0, 0, 4, 2, RED), 0);
    EXPECT_EQ(wrong_outside(screen, 0, 0, 4, 2, BLUE), 0);

    // The file goes through the encoder and the decoder, so row order and channel order must
    // survive both. The comparison is of the whole image, and the corner pixel then ties it to the
    // expected colour.
    testing_support::TempDir dir;
    ASSERT_TRUE(gfx::write_png(dir / "marker.png", screen));
    const auto png = gfx::read_png(dir / "marker.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, screen);
    EXPECT_EQ(png->pixel(0, 0), RED);
    keep_png("marker", screen);

    // Not flipped, it lands bottom-left: the target keeps GL's row order.
    gfx::draw_texture(target.texture(), 0, 0, gfx::WHITE);
    EXPECT_EQ(wrong_pixels(gfx::read_screen(), 0, H - 2, 4, 2, RED), 0);
}

TEST_F(GlTest, OnTheWindowATwoDCameraIsNegatedAndAMatrixCameraIsNot) {
    // The marker is drawn at the origin of the camera's coordinates, so its place on the screen
    // shows which way y runs under that camera. The lambda goes back to the default camera before
    // it returns, so that one case does not affect the next.
    const auto marker_at = [](auto camera) {
        gfx::clear_background(gfx::BLACK);
        gfx::set_camera(camera);
        gfx::draw_rectangle(0, 0, 4, 2, Color{1, 0, 0, 1});
        const Image image = gfx::read_screen();
        gfx::set_default_camera();
        if (wrong_pixels(image, 0, 0, 4, 2, RED) == 0) return std::string("top");
        if (wrong_pixels(image, 0, H - 2, 4, 2, RED) == 0) return std::string("bottom");
        return std::string("nowhere");
    };
    gfx::Camera2D window;
    // Clip space is two units wide, so a zoom of 2 / W with the target at the middle maps x = 0 to
    // -1 and x = W to 1: one unit is one pixel.
    window.zoom = {2.0f / W, 2.0f / H};
    window.target = {W / 2.0f, H / 2.0f};
    EXPECT_EQ(marker_at(window), "top");
    const auto into_target = gfx::Camera2D::from_display_rect({0, 0, W, H});
    EXPECT_EQ(marker_at(into_target), "bottom");  // no target: the window's sign rule
    // The pixel camera's matrix, set as a matrix, is never negated.
    const gfx::Mat4 pixels = gfx::ortho(0, W, H, 0, -1, 1);
    EXPECT_EQ(marker_at(gfx::MatrixCamera{pixels}), "top");
    const gfx::Mat4 upward = gfx::ortho(0, W, 0, H, -1, 1);
    EXPECT_EQ(marker_at(gfx::MatrixCamera{upward}), "bottom");
    // The default camera is the pixel camera of the window.
    EXPECT_EQ(marker_at(gfx::MatrixCamera{gfx::current_projection()}), "top");
    // Elements 0 and 5 are the scales of x and y, 12 and 13 their offsets. Together they fix the
    // whole mapping in the plane, so this camera is the pixel camera and not merely one that puts
    // the marker in the same corner.
    for (int i : {0, 5, 12, 13}) EXPECT_NEAR(window.matrix()[i], pixels[i], 1e-6) << i;
}

TEST_F(GlTest, ScissorIsTopLeftOnTheWindowAndInATarget) {
    // The rectangle is off centre in height on purpose. Read from the bottom, y = 4 with height 8
    // would light rows 36 to 43 of 48, and both counts below would fail.
    gfx::set_scissor(gfx::IRect{8, 4, 16, 8});
    gfx::draw_rectangle(0, 0, W, H, gfx::WHITE);
    gfx::set_scissor(std::nullopt);
    const Image screen = gfx::read_screen();
    EXPECT_EQ(wrong_pixels(screen, 8, 4, 16, 8, WHITE), 0);
    EXPECT_EQ(wrong_outside(screen, 8, 4, 16, 8, BLACK), 0);

    // A target stores its rows the other way up from the window, so the scissor is tried again
    // there: the same numbers must cut the same rectangle as the camera sees it.
    const auto target = gfx::RenderTarget::make(W, H, gfx::Filter::Nearest);
    auto camera = gfx::Camera2D::from_display_rect({0, 0, W, H});
    camera.render_target = target;
    gfx::set_camera(camera);
    gfx::clear_background(gfx::BLACK);
    gfx::set_scissor(gfx::IRect{8, 4, 16, 8});
    gfx::draw_rectangle(0, 0, W, H, gfx::WHITE);
    gfx::set_scissor(std::nullopt);
    const Image seen = target.read_pixels();
    EXPECT_EQ(wrong_pixels(seen, 8, 4, 16, 8, WHITE), 0);
    EXPECT_EQ(wrong_outside(seen, 8, 4, 16, 8, BLACK), 0);
}

TEST_F(GlTest, ColourAndAlphaBlendApart) {
    using gfx::BlendFactor;
    using gfx::BlendState;
    using gfx::Equation;
    // These factors serve for the colour in each case. White with alpha 128 over a clear target
    // gives 128 in red, whatever the alpha rule does, and only the low byte differs between the
    // cases.
    const BlendState over{Equation::Add, BlendFactor::SourceAlpha,
                          BlendFactor::OneMinusSourceAlpha};
    struct Case {
        const char* name;
        std::optional<BlendState> alpha;
        int alpha_byte;
    };
    // Starting from alpha 0, replacing gives 128 and keeping gives 0. Without a rule of its own,
    // alpha is blended like the colour: 128 * 128 / 255 is about 64.
    const Case cases[] = {
        {"alpha replaced", BlendState{Equation::Add, BlendFactor::One, BlendFactor::Zero}, 128},
        {"alpha kept", BlendState{Equation::Add, BlendFactor::Zero, BlendFactor::One}, 0},
        {"alpha as colour", std::nullopt, 64},
    };
    const auto target = gfx::RenderTarget::make(8, 8, gfx::Filter::Nearest);
    auto camera = gfx::Camera2D::from_display_rect({0, 0, 8, 8});
    camera.render_target = target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::MaterialParams params;
        params.pipeline.color_blend = over;
        params.pipeline.alpha_blend = c.alpha;
        const auto material = gfx::load_material(VERTEX, FRAGMENT, params);
        ASSERT_TRUE(material) << gfx::message(material.error());
        gfx::set_camera(camera);
        // Each case needs an empty target, because the result of the one before would otherwise be
        // the destination of this blend.
        gfx::clear_background(gfx::BLANK);
        gfx::gl_use_material(*material);
        gfx::draw_rectangle(0, 0, 8, 8, Color{1, 1, 1, 128.0f / 255.0f});
        gfx::gl_use_default_material();
        const std::uint32_t p = target.read_pixels().pixel(3, 3);
        EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);  // colour: half of white over black
        EXPECT_NEAR(static_cast<int>(p & 0xff), c.alpha_byte, 1);
    }
}

// One untextured call of opaque and translucent shapes in any order gives
// the pixels of the same shapes blended throughout (a material of its own
// blends every triangle): the opaque runs may draw unblended.
TEST_F(GlTest, OpaqueAndTranslucentShapesInOneCallBlendAsEverywhere) {
    constexpr const char* COLOUR = R"(#version 100
varying lowp vec4 color;
void main() {
    gl_FragColor = color;
}
)";
    gfx::MaterialParams params;
    params.pipeline = gfx::alpha_blended();
    // The reference material blends the whole call, so its picture is the ground truth for the
    // default path, which may split the call into opaque and blended runs.
    const auto blended = gfx::load_material(VERTEX, COLOUR, params);
    ASSERT_TRUE(blended) << gfx::message(blended.error());
    const Color solid{0.2f, 0.6f, 0.4f, 1};
    const Color other{0.9f, 0.3f, 0.1f, 1};
    const Color glass{0.1f, 0.2f, 0.9f, 0.5f};
    // A quad whose corners fade from opaque to clear.
    const auto fading = [](float x, float y) {
        gfx::Vertex v[4];
        const float at[4][2] = {{0, 0}, {12, 0}, {12, 10}, {0, 10}};
        // One quad mixes opaque and translucent corners, so judging a shape by its first corner
        // alone would wrongly take this one for opaque.
        const std::uint8_t alpha[4] = {255, 255, 40, 0};
        for (int i = 0; i < 4; ++i) {
            v[i].position = {x + at[i][0], y + at[i][1], 0};
            v[i].color = {250, 240, 10, alpha[i]};
        }
        gfx::draw_mesh(v, gfx::quad_indices(0), nullptr);
    };
    // An opaque run of its own covers at least an eighth of the target
    // (384 pixels here); smaller ones are drawn blended with their
    // neighbours.
    struct Case {
        const char* name;
        std::function<void()> shapes;
        std::uint64_t draws;
    };
    // The last field is the number of GL draws expected when the single call is split. In the
    // second case the shapes form an opaque run of 1200 pixels, a translucent one, an opaque one
    // of 600, then a fading quad with a 100-pixel square too small for a run of its own: four
    // draws. In the third, each 14 x 14 shape has 196 pixels, under the 384 needed, so one draw
    // takes them all.
    const Case cases[] = {
        {"opaque ground, then small translucent shapes",
         [&] {
             for (int y = 0; y < H; y += 7) gfx::draw_rectangle(0.3f, y + 0.25f, W, 7.5f, solid);
             gfx::draw_rectangle(5, 5, 9, 9, glass);
             fading(20, 20);
         },
         2},
        {"translucent between opaque runs, the last one small",
         [&] {
             gfx::draw_rectangle(0, 0, 40, 30, solid);
             gfx::draw_rectangle(10, 10, 40, 30, glass);
             gfx::draw_rectangle(20, 20, 30, 20, other);
             fading(30, 5);
             gfx::draw_rectangle(34, 8, 10, 10, solid);
         },
         4},
        {"small opaque shapes between translucent ones",
         [&] {
             for (int i = 0; i < 12; ++i) {
                 gfx::draw_rectangle(4.0f * i, 2.0f * i, 14, 14, i % 2 ? glass : other);
             }
         },
         1},
        {"more large runs than drawn apart",
         [&] {
             for (int i = 0; i < 10; ++i) {
                 gfx::draw_rectangle(0, 0, W, H, other);
                 gfx::draw_rectangle(0, 0, 2, 2, glass);
             }
         },
         1},
        {"translucent only",
         [&] {
             fading(1, 1);
             fading(6, 4);
         },
         1},
    };
    const auto target = gfx::RenderTarget::make(W, H, gfx::Filter::Nearest);
    auto camera = gfx::Camera2D::from_display_rect({0, 0, W, H});
    camera.render_target = target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](bool all_blended) {
            gfx::set_camera(camera);
            // The ground has half alpha, so a difference in how alpha is written shows up in the
            // byte comparison as well as one in colour.
            gfx::clear_background(Color{0.5f, 0.25f, 0.75f, 0.5f});
            if (all_blended) gfx::gl_use_material(*blended);
            // Taking the counters also resets them. What an earlier case counted is dropped here,
            // and the flush below submits this case's shapes before they are read.
            gfx::take_counters();
            c.shapes();
            gfx::flush();
            const gfx::Counters counted = gfx::take_counters();
            // draw_calls counts the batcher's calls and stays at one, however the call is split;
            // draws counts the pieces it was submitted in. The split is checked on the default
            // path only, as the reference is not meant to be split.
            EXPECT_EQ(counted.draw_calls, 1u);
            if (!all_blended) {
                EXPECT_EQ(counted.draws, c.draws);
            }
            gfx::gl_use_default_material();
            return target.read_pixels();
        };
        const Image reference = draw(true);
        const Image plain = draw(false);
        ASSERT_EQ(plain.bytes.size(), reference.bytes.size());
        // The number of differing bytes is gathered first and checked once, so that a bad case
        // gives one line and not thousands.
        std::size_t off = 0;
        for (std::size_t i = 0; i < plain.bytes.size(); ++i)
            off += plain.bytes[i] != reference.bytes[i];
        EXPECT_EQ(off, 0u) << "bytes off";
    }
    EXPECT_TRUE(gfx::gl_errors().empty());
}

// A material's second program draws the calls whose every vertex has
// normal.z zero; a call with any other vertex, the first.
TEST_F(GlTest, TheZeroZProgramDrawsCallsWithNormalZZeroOnly) {
    constexpr const char* NORMAL_VERTEX = R"(#version 100
attribute vec3 position;
attribute vec4 normal;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
}
)";
    // Each program paints one flat colour, so the pixel of a quad names the program that drew it:
    // red for the zero-z one, green for the first.
    const auto fill = [](const char* rgb) {
        return std::string("#version 100\nvoid main() {\n    gl_FragColor = vec4(") + rgb +
               ", 1.0);\n}\n";
    };
    gfx::MaterialParams params;
    params.zero_z_fragment = fill("1.0, 0.0, 0.0");
    const auto material = gfx::load_material(NORMAL_VERTEX, fill("0.0, 1.0, 0.0"), params);
    ASSERT_TRUE(material) << gfx::message(material.error());
    // Quads at x = 0, 16, 32 with normal.z of each corner.
    const auto quad = [](float x, std::array<float, 4> z) {
        gfx::Vertex v[4];
        const float at[4][2] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = {x + at[i][0], at[i][1], 0};
            v[i].normal = {3.0f, -2.0f, z[i], 0.5f};
        }
        gfx::draw_mesh(v, gfx::quad_indices(0), nullptr);
    };
    gfx::gl_use_material(*material);
    // The breaks keep the quads in calls of their own. Joined together, the quads with a non-zero
    // z would send the first one to the green program as well.
    quad(0, {0, 0, 0, 0});
    gfx::batch_break();
    // One corner out of four is enough to rule out the zero-z program for the call. The next quad
    // does the same with negative values, which a test for z above zero would miss.
    quad(16, {0, 0, 0.25f, 0});
    gfx::batch_break();
    quad(32, {-1, -1, -1, -1});
    gfx::batch_break();
    // Two quads with no break between them make the case of more than one quad whose vertices are
    // all zero.
    quad(48, {0, 0, 0, 0});
    quad(48, {0, 0, 0, 0});
    gfx::gl_use_default_material();
    const Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(6, 6), RED);
    EXPECT_EQ(image.pixel(22, 6), GREEN);
    EXPECT_EQ(image.pixel(38, 6), GREEN);
    EXPECT_EQ(image.pixel(54, 6), RED);
    EXPECT_TRUE(gfx::gl_errors().empty());
}

// A clear leaves the depth owed until a draw tests or writes it, drawn
// before or after other draws.
TEST_F(GlTest, TheDepthOfAClearHoldsForTheFirstDepthTestedDraw) {
    gfx::MaterialParams params;
    // With Less, a fragment at the depth already stored is refused. The second of two rectangles
    // at one depth is therefore rejected only if the first really wrote its depth.
    params.pipeline.depth_test = gfx::Comparison::Less;
    params.pipeline.depth_write = true;
    const auto material = gfx::load_material(VERTEX, FRAGMENT, params);
    ASSERT_TRUE(material) << gfx::message(material.error());
    const auto target = gfx::RenderTarget::make(8, 8, gfx::Filter::Nearest, true);
    auto camera = gfx::Camera2D::from_display_rect({0, 0, 8, 8});
    camera.render_target = target;
    const auto depth_rect = [&](Color c) {
        gfx::gl_use_material(*material);
        gfx::draw_rectangle(0, 0, 8, 8, c);
        gfx::gl_use_default_material();
    };
    // The depth clear has to reach the first depth-tested draw both when that draw opens the pass
    // and when a plain draw, which neither tests nor writes depth, has gone before it.
    for (const bool plain_first : {false, true}) {
        SCOPED_TRACE(plain_first ? "after a plain draw" : "first");
        gfx::set_camera(camera);
        gfx::clear_background(gfx::BLANK);
        if (plain_first) gfx::draw_rectangle(0, 0, 8, 8, Color{0, 0, 1, 1});
        depth_rect(Color{1, 0, 0, 1});  // passes the cleared depth and writes it
        depth_rect(Color{0, 1, 0, 1});  // at the same depth, not nearer
        EXPECT_EQ(target.read_pixels().pixel(3, 3), RED);
    }
    // The loop left the red rectangle's depth in the target. Green lies at that same depth, so it
    // can show only if this clear reset the depth along with the colour.
    gfx::set_camera(camera);
    gfx::clear_background(gfx::BLANK);
    depth_rect(Color{0, 1, 0, 1});
    EXPECT_EQ(target.read_pixels().pixel(3, 3), GREEN) << "the depth was cleared again";
    gfx::set_default_camera();
}

TEST_F(GlTest, TheColourMaskKeepsTheMaskedChannels) {
    gfx::MaterialParams params;
    // Red and alpha are written, green and blue are masked. White over the blue ground gives red
    // 255, green still 0 and blue still 255, which is 0xff00ffff.
    params.pipeline.color_write = {true, false, false, true};
    const auto material = gfx::load_material(VERTEX, FRAGMENT, params);
    ASSERT_TRUE(material);
    gfx::clear_background(Color{0, 0, 1, 1});
    gfx::gl_use_material(*material);
    gfx::draw_rectangle(0, 0, 8, 8, gfx::WHITE);
    gfx::gl_use_default_material();
    // Drawn with the default material, this rectangle must write each channel again. If the mask
    // stayed set, the blue ground would show through and the green would be missing.
    gfx::draw_rectangle(8, 0, 8, 8, Color{0, 1, 0, 1});
    const Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(4, 4), 0xff00ffffu);
    EXPECT_EQ(image.pixel(12, 4), GREEN);
}

TEST_F(GlTest, UniformsAreTakenWhenADrawCallOpens) {
    gfx::MaterialParams params;
    params.uniforms = {{"Tint", gfx::UniformType::Vec4}, {"Gain", gfx::UniformType::Float}};
    params.textures = {"Extra"};
    const char* fragment = R"(#version 100
precision mediump float;
varying lowp vec4 color;
varying mediump vec2 uv;
uniform sampler2D Texture;
uniform sampler2D Extra;
uniform vec4 Tint;
uniform float Gain;
void main() {
    gl_FragColor = Tint * Gain * texture2D(Extra, uv) * color * texture2D(Texture, uv);
}
)";
    auto material = gfx::load_material(VERTEX, fragment, params);
    ASSERT_TRUE(material) << gfx::message(material.error());
    // The built-in uniforms come first: two matrices of 64 bytes and 16 bytes for _Time put the
    // first declared one at 144. Tint adds 16, Gain 4, and the block ends at 164 with no padding
    // after it.
    EXPECT_EQ(material->uniform_offset("Projection"), 0u);
    EXPECT_EQ(material->uniform_offset("Model"), 64u);
    EXPECT_EQ(material->uniform_offset("_Time"), 128u);
    EXPECT_EQ(material->uniform_offset("Tint"), 144u);
    EXPECT_EQ(material->uniform_offset("Gain"), 160u);
    EXPECT_EQ(material->uniform_bytes().size(), 164u);

    const auto white = gfx::Texture::make(1, 1, rgba({WHITE}));
    material->set_texture("Extra", white);
    material->set_uniform("Gain", 1.0f);
    gfx::gl_use_material(*material);
    // Set after gl_use_material(), yet the first rectangle is red: the material in use sees later
    // changes. A call takes the values when it opens, so the change to green below must start a
    // new call and leave the queued red one alone.
    material->set_uniform("Tint", gfx::Vec4{1, 0, 0, 1});
    gfx::draw_rectangle(0, 0, 8, 8, gfx::WHITE);
    material->set_uniform("Tint", gfx::Vec4{0, 1, 0, 1});
    gfx::draw_rectangle(8, 0, 8, 8, gfx::WHITE);
    // Gain alone changes here, which must open a call too. The output is then zero in each
    // channel, so only the colour bytes of this pixel are checked.
    material->set_uniform("Gain", 0.0f);
    gfx::draw_rectangle(16, 0, 8, 8, gfx::WHITE);
    material->set_uniform("Gain", 1.0f);
    // The temporary texture has no other owner once this statement ends. The material must keep it
    // alive until the draw is submitted, or the last rectangle would not be blue.
    material->set_texture("Extra", gfx::Texture::make(1, 1, rgba({BLUE})));
    material->set_uniform("Tint", gfx::Vec4{1, 1, 1, 1});
    gfx::draw_rectangle(24, 0, 8, 8, gfx::WHITE);
    gfx::gl_use_default_material();
    // Read before read_screen(), while the calls are still queued: one call for each of the four
    // rectangles, since a uniform or a texture changed before each.
    EXPECT_EQ(gfx::batcher().draw_call_count(), 4u);
    const Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(4, 4), RED);
    EXPECT_EQ(image.pixel(12, 4), GREEN);
    EXPECT_EQ(image.pixel(20, 4) >> 8, 0u);
    EXPECT_EQ(image.pixel(28, 4), BLUE);
}

// Eight samplers read by a program that does not read the drawn texture,
// each picked in turn, and the units the draws took beside the device's
// own limit: only the samplers the program reads take units.
TEST_F(GlTest, OnlyTheSamplersAProgramReadsTakeTextureUnits) {
    const gfx::ContextInfo info = gfx::context_info();
    ASSERT_GE(info.max_texture_units, 8) << "every GL ES 2 device has eight";
    struct Case {
        const char* name;
        bool reads_texture;
        std::vector<std::string> samplers;  // declared; the first `read` are read
        std::size_t read;
        std::uint32_t units;
    };
    // The units expected are the samplers read, plus one when the drawn texture is read too: 8 +
    // 0, 7 + 1 and 2 + 1. In the last case four samplers have textures set, but the two that the
    // program does not read must take no unit.
    const std::vector<Case> cases = {
        {"eight of eight", false, {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}, 8, 8},
        {"the texture and seven", true, {"S0", "S1", "S2", "S3", "S4", "S5", "S6"}, 7, 8},
        {"two of four", true, {"S0", "S1", "S2", "S3"}, 2, 3},
    };
    const std::uint32_t colours[8] = {RED,         GREEN,       BLUE,        0xffff00ffu,
                                      0x00ffffffu, 0xff00ffffu, 0x808080ffu, 0x804000ffu};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string fragment =
            "#version 100\nprecision mediump float;\nvarying lowp vec4 color;\n"
            "varying mediump vec2 uv;\nuniform sampler2D Texture;\nuniform float Pick;\n";
        // Only the first c.read samplers are declared in the shader, though the material is told
        // of each name in c.samplers. load_material() must accept a name the program does not
        // have.
        for (std::size_t i = 0; i < c.read; ++i)
            fragment += "uniform sampler2D S" + std::to_string(i) + ";\n";
        fragment += "void main() {\n    vec4 c = vec4(0.0);\n";
        for (std::size_t i = 0; i < c.read; ++i) {
            // Each sampler has its own branch, and Pick is compared within a half because it is a
            // float. Each sampler is thereby used in the source, so the compiler has to keep it.
            fragment += "    if (abs(Pick - " + std::to_string(i) + ".0) < 0.5) c = texture2D(S" +
                        std::to_string(i) + ", uv);\n";
        }
        fragment += c.reads_texture ? "    gl_FragColor = c * texture2D(Texture, uv);\n}\n"
                                    : "    gl_FragColor = c;\n}\n";
        gfx::MaterialParams params;
        params.uniforms = {{"Pick", gfx::UniformType::Float}};
        params.textures = c.samplers;
        auto material = gfx::load_material(VERTEX, fragment, params);
        ASSERT_TRUE(material) << gfx::message(material.error());
        std::vector<gfx::Texture> textures;
        for (std::size_t i = 0; i < c.samplers.size(); ++i) {
            // Each sampler gets a colour of its own, so two textures bound to each other's units
            // would show as wrong pixels and not only as a wrong count.
            textures.push_back(gfx::Texture::make(1, 1, rgba({colours[i]})));
            material->set_texture(c.samplers[i], textures.back());
        }
        // A new frame first, then the take of the highest count below: what earlier draws used
        // must not leak into this case's number.
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        (void)gfx::take_most_texture_units();
        gfx::gl_use_material(*material);
        for (std::size_t i = 0; i < c.read; ++i) {
            // A new value of Pick before each rectangle opens a new call, so rectangle i at x = 8
            // * i shows the texture of sampler i.
            material->set_uniform("Pick", static_cast<float>(i));
            gfx::draw_rectangle(static_cast<float>(i) * 8, 0, 8, 8, gfx::WHITE);
        }
        gfx::gl_use_default_material();
        const Image image = gfx::read_screen();
        for (std::size_t i = 0; i < c.read; ++i)
            EXPECT_EQ(image.pixel(static_cast<std::uint32_t>(i) * 8 + 4, 4), colours[i]) << i;
        // Taken after read_screen(), since the units are counted when the calls are submitted and
        // not when they are queued.
        const std::uint32_t units = gfx::take_most_texture_units();
        EXPECT_EQ(units, c.units);
        EXPECT_LE(units, std::min<std::int64_t>(8, info.max_texture_units));
    }
}

TEST_F(GlTest, AVec3UniformTakesTwelveBytesAndOnlyAVec3) {
    gfx::MaterialParams params;
    params.uniforms = {{"Tint", gfx::UniformType::Vec3}, {"Gain", gfx::UniformType::Float}};
    const char* fragment = R"(#version 100
precision mediump float;
varying lowp vec4 color;
varying mediump vec2 uv;
uniform sampler2D Texture;
uniform vec3 Tint;
uniform float Gain;
void main() {
    gl_FragColor = vec4(Tint * Gain, 1.0) * color * texture2D(Texture, uv);
}
)";
    auto material = gfx::load_material(VERTEX, fragment, params);
    ASSERT_TRUE(material) << gfx::message(material.error());
    // Unlike the 16-byte slots that uniform blocks often use, a Vec3 is packed tightly here: 144 +
    // 12 puts Gain at 156, and 4 more bytes end the block at 160.
    EXPECT_EQ(material->uniform_offset("Tint"), 144u);
    EXPECT_EQ(material->uniform_offset("Gain"), 156u);
    EXPECT_EQ(material->uniform_bytes().size(), 160u);

    material->set_uniform("Gain", 1.0f);
    material->set_uniform("Tint", gfx::Vec3{0, 0, 1});
    gfx::gl_use_material(*material);
    gfx::draw_rectangle(0, 0, 8, 8, gfx::WHITE);
    material->set_uniform("Tint", gfx::Vec3{1, 0, 0});
    gfx::draw_rectangle(8, 0, 8, 8, gfx::WHITE);
    // Another type under the name, or a vec3 under a float's name, changes nothing.
    material->set_uniform("Tint", gfx::Vec4{0, 1, 0, 1});
    material->set_uniform("Gain", gfx::Vec3{0, 0, 0});
    // If the Vec4 had been taken for Tint this rectangle would be green, and if the Vec3 had been
    // written at Gain's place it would be black and might run past the end of the block. Red shows
    // that both were ignored.
    gfx::draw_rectangle(16, 0, 8, 8, gfx::WHITE);
    gfx::gl_use_default_material();
    const Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(4, 4), BLUE);
    EXPECT_EQ(image.pixel(12, 4), RED);
    EXPECT_EQ(image.pixel(20, 4), RED);
}

TEST_F(GlTest, ABadShaderGivesTheCompilersText) {
    const auto broken = gfx::load_material(VERTEX, "#version 100\nvoid main() { nonsense; }\n", {});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, gfx::MaterialErrorKind::FragmentCompile);
    // The compiler's message quotes the unknown name, which shows that the driver's own text is
    // passed on and not a general one.
    EXPECT_NE(broken.error().text.find("nonsense"), std::string::npos) << broken.error().text;
    // rfind() with position 0 can match only at the start, so this checks the prefix of the
    // message.
    EXPECT_EQ(gfx::message(broken.error()).rfind("fragment shader: ", 0), 0u);

    const auto vertex =
        gfx::load_material("#version 100\nvoid main() { gl_Position = 1; }\n", FRAGMENT, {});
    ASSERT_FALSE(vertex);
    EXPECT_EQ(vertex.error().kind, gfx::MaterialErrorKind::VertexCompile);
    EXPECT_FALSE(vertex.error().text.empty());
    // A failed compile is an ordinary result here, so it must leave no GL error behind for a later
    // check to trip over.
    EXPECT_TRUE(gfx::gl_errors().empty());
}

TEST_F(GlTest, NoTextureIdentityReturnsAndAGoneTextureStillDrawsWhatWasQueued) {
    std::vector<gfx::TextureId> seen;
    const std::size_t live = gfx::live_textures();
    // Each texture dies at the end of its turn, so GL is free to hand out the same name again. The
    // ids must still differ, because anything that remembers an id would otherwise take the new
    // texture for the old one.
    for (int i = 0; i < 20; ++i) {
        const auto t = gfx::Texture::make(1, 1, rgba({RED}));
        for (gfx::TextureId id : seen) ASSERT_NE(id, t.id());
        seen.push_back(t.id());
    }
    EXPECT_EQ(gfx::live_textures(), live);
    // Sorted, and by the check above without repeats, so the ids strictly rise. The id 0 belongs
    // to an empty handle, so no real texture may have it.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(gfx::Texture().id(), 0u);

    {
        // The handle goes out of scope while its draw is still queued, so the batch itself has to
        // hold on to the texture.
        const auto red = gfx::Texture::make(1, 1, rgba({RED}));
        gfx::draw_texture_ex(red, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{8, 8}});
    }
    // A texture made now may take the freed GL name; the queued draw keeps
    // its own texture until the flush.
    const auto green = gfx::Texture::make(1, 1, rgba({GREEN}));
    gfx::draw_texture_ex(green, 8, 0, gfx::WHITE, {.dest_size = gfx::Vec2{8, 8}});
    const Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(4, 4), RED);
    EXPECT_EQ(image.pixel(12, 4), GREEN);
}

TEST_F(GlTest, TexturesAreMadeUpdatedAndReadBack) {
    auto t = gfx::Texture::make(2, 2, rgba({RED, GREEN, BLUE, WHITE}));
    EXPECT_EQ(t.read().bytes, rgba({RED, GREEN, BLUE, WHITE}));
    gfx::draw_texture_ex(t, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{8, 8}});
    t.update(rgba({WHITE, WHITE, WHITE, WHITE}));  // the queued draw keeps the old picture
    EXPECT_EQ(gfx::read_screen().pixel(1, 1), RED);
    // The arguments are x, y, width, height, so only the last of the four texels changes and the
    // other three stay white.
    t.update_part(1, 1, 1, 1, rgba({BLACK}));
    EXPECT_EQ(t.read().bytes, rgba({WHITE, WHITE, WHITE, BLACK}));
    // An empty byte list is allowed and means a texture of zeros: 3 x 1 texels of 4 bytes make the
    // 12 bytes read back.
    EXPECT_EQ(gfx::Texture::make(3, 1, {}).read().bytes, std::vector<std::uint8_t>(12, 0));
}

TEST_F(GlTest, RepeatingTexturesWrapAndOthersClamp) {
    // A 3 x 1 picture (not a power of two) drawn over 6 pixels from a source
    // twice its width: repeated it shows twice, clamped its last texel
    // stretches.
    ASSERT_TRUE(gfx::npot_repeat());  // Mesa's GL ES 3 context
    auto t = gfx::Texture::make(3, 1, rgba({RED, GREEN, BLUE}), gfx::Filter::Nearest);
    EXPECT_EQ(t.wrap(), gfx::Wrap::Clamp);
    // The source is 6 texels wide on a texture of 3, so u runs from 0 to 2. Pixel 4 samples at u =
    // 4.5 / 3 = 1.5: wrapped that is 0.5, the green texel, and clamped it is the blue one at the
    // edge.
    const gfx::DrawTextureParams wide{.dest_size = gfx::Vec2{6, 1},
                                      .source = gfx::Rect{0, 0, 6, 1}};
    gfx::draw_texture_ex(t, 0, 0, gfx::WHITE, wide);
    // Row 0 is still queued when the wrap changes. It must come out clamped all the same, so the
    // change may not reach draws made before it.
    t.set_wrap(gfx::Wrap::Repeat);
    gfx::draw_texture_ex(t, 0, 1, gfx::WHITE, wide);
    // Filter and wrap are both sampling settings of the texture. Setting one must not put the
    // other back to its default, and row 2 must look like row 1.
    t.set_filter(gfx::Filter::Linear);  // a filter change keeps the wrap
    t.set_filter(gfx::Filter::Nearest);
    gfx::draw_texture_ex(t, 0, 2, gfx::WHITE, wide);
    const Image screen = gfx::read_screen();
    const std::uint32_t clamped[] = {RED, GREEN, BLUE, BLUE, BLUE, BLUE};
    const std::uint32_t repeated[] = {RED, GREEN, BLUE, RED, GREEN, BLUE};
    for (std::uint32_t x = 0; x < 6; ++x) {
        EXPECT_EQ(screen.pixel(x, 0), clamped[x]) << x;
        EXPECT_EQ(screen.pixel(x, 1), repeated[x]) << x;
        EXPECT_EQ(screen.pixel(x, 2), repeated[x]) << x;
    }
    EXPECT_EQ(t.wrap(), gfx::Wrap::Repeat);
    // A recorded handle keeps what it was asked.
    gfx::Texture unbacked = gfx::Texture::unbacked(3, 1);
    unbacked.set_wrap(gfx::Wrap::Repeat);
    EXPECT_EQ(unbacked.wrap(), gfx::Wrap::Repeat);
}

TEST_F(GlTest, TheFrameBufferCopyIsStoredLikeATarget) {
    gfx::draw_rectangle(0, 0, 4, 2, Color{1, 0, 0, 1});
    auto copy = gfx::Texture::make(W, H, {}, gfx::Filter::Nearest);
    ASSERT_TRUE(gfx::copy_framebuffer(copy));
    // The window is wiped after the copy, so the marker can come back only from the copied
    // texture. It is drawn flipped because the copy holds the bottom row first.
    gfx::clear_background(gfx::BLACK);
    gfx::draw_texture_ex(copy, 0, 0, gfx::WHITE, {.flip_y = true});
    const Image screen = gfx::read_screen();
    EXPECT_EQ(wrong_pixels(screen, 0, 0, 4, 2, RED), 0);
    EXPECT_EQ(wrong_outside(screen, 0, 0, 4, 2, BLACK), 0);
}

// The blit gives what the flipped quad gives, and declines where the quad
// would not cover the window pixel for pixel.
TEST_F(GlTest, TheWindowBlitOfACopyIsTheFlippedQuadOrNothing) {
    gfx::draw_rectangle(0, 0, 4, 2, Color{1, 0, 0, 1});
    // A second rectangle in the opposite corner, translucent and of another size, makes any flip,
    // shift or change of alpha visible in the byte comparison.
    gfx::draw_rectangle(W - 3, H - 5, 3, 5, Color{0, 0, 1, 0.5f});
    const Image drawn = gfx::read_screen();
    auto copy = gfx::Texture::make(W, H, {}, gfx::Filter::Nearest);
    ASSERT_TRUE(gfx::copy_framebuffer(copy));
    gfx::clear_background(gfx::BLACK);
    gfx::draw_texture_ex(copy, 0, 0, gfx::WHITE, {.flip_y = true});
    const Image quad = gfx::read_screen();
    // White matches neither the ground nor the marks, so a blit that reported success and wrote
    // nothing would fail the comparison below.
    gfx::clear_background(gfx::WHITE);
    ASSERT_TRUE(gfx::blit_to_window(copy));
    EXPECT_EQ(gfx::read_screen().bytes, quad.bytes);
    EXPECT_EQ(quad.bytes, drawn.bytes);

    // From here each condition for the blit is broken in turn, with the others met: the size, the
    // clip, the camera's place, then the surface drawn to. A caller that gets false has to draw
    // the quad itself.
    auto small = gfx::Texture::make(W - 1, H, {}, gfx::Filter::Nearest);
    EXPECT_FALSE(gfx::blit_to_window(small)) << "another size";
    gfx::set_scissor(gfx::IRect{0, 0, 8, 8});
    EXPECT_FALSE(gfx::blit_to_window(copy)) << "a clip";
    gfx::set_scissor(std::nullopt);
    gfx::Camera2D moved = gfx::Camera2D::from_display_rect({0, 0, float(W), float(H)});
    // One pixel of shift is enough to be refused, because the blit knows only the whole window and
    // could not follow the camera.
    moved.target.x += 1;
    gfx::set_camera(moved);
    EXPECT_FALSE(gfx::blit_to_window(copy)) << "a moved camera";
    const auto target = gfx::RenderTarget::make(W, H);
    gfx::Camera2D into = gfx::Camera2D::from_display_rect({0, 0, float(W), float(H)});
    into.render_target = target;
    gfx::set_camera(into);
    EXPECT_FALSE(gfx::blit_to_window(copy)) << "a target";
    gfx::set_default_camera();
    // With the state put back the same copy is accepted again, which shows that the refusals came
    // from the state and left nothing behind.
    EXPECT_TRUE(gfx::blit_to_window(copy));
}

// A copied rectangle comes back texel for texel in draw order: over what
// was drawn before it, under what is drawn after it, within the clip, and
// as an opaque call hides the calls before it where it lies.
TEST_F(GlTest, AQueuedBlitOfCopiedPixelsIsThePixelsInDrawOrder) {
    // The rectangle lies across the edges of the shapes in pattern() and away from the window's
    // corner, so a copy taken from the wrong place or row order cannot match.
    const gfx::IRect at{3, 2, 9, 6};
    const auto pattern = [] {
        gfx::draw_rectangle(0, 0, 8, 5, Color{1, 0, 0, 1});
        gfx::draw_rectangle(5, 3, 9, 7, Color{0, 0, 1, 0.5f});
        gfx::draw_triangle({4, 2}, {12, 2}, {4, 8}, Color{0, 1, 0, 1});
    };
    pattern();
    const Image drawn = gfx::read_screen();
    // The texture must have exactly the rectangle's size, since copying and blitting are texel for
    // texel; a blit to a rectangle one column wider is refused further down.
    auto copy = gfx::Texture::make(at.w, at.h, {}, gfx::Filter::Nearest);
    ASSERT_TRUE(gfx::copy_pixels(copy, at));

    // Over other pixels, then a rectangle over part of it.
    gfx::clear_background(gfx::BLACK);
    gfx::draw_rectangle(0, 0, 20, 20, Color{1, 1, 1, 1});
    ASSERT_TRUE(gfx::blit_pixels(copy, at));
    gfx::draw_rectangle(10, 6, 4, 4, Color{0, 1, 0, 1});
    const Image back = gfx::read_screen();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const auto px = static_cast<std::uint32_t>(x);
            const auto py = static_cast<std::uint32_t>(y);
            const bool inside = x >= at.x && x < at.x + at.w && y >= at.y && y < at.y + at.h;
            const bool over = x >= 10 && x < 14 && y >= 6 && y < 10;
            // The later rectangle wins, then the blit, then the white ground. The green one starts
            // at (10, 6) and the blit ends before (12, 8), so a 2 x 2 corner of the blit is
            // covered and the order is really tested.
            const std::uint32_t want = over ? GREEN : inside ? drawn.pixel(px, py) : WHITE;
            EXPECT_EQ(back.pixel(px, py), want) << x << ", " << y;
        }
    }

    // Hidden by a later opaque rectangle, the earlier calls give the same
    // pixels as drawn one flush at a time.
    const auto layered = [&](bool apart) {
        gfx::clear_background(gfx::BLACK);
        pattern();
        if (apart) gfx::flush();
        ASSERT_TRUE(gfx::blit_pixels(copy, gfx::IRect{1, 1, at.w, at.h}));
        if (apart) gfx::flush();
        gfx::set_opaque(true);
        gfx::draw_rectangle(2, 2, 5, 4, Color{0, 0, 1, 1});
        // The opaque mark stays in force until it is cleared, so it is taken back at once; a
        // translucent shape drawn under it could wrongly hide the calls below.
        gfx::set_opaque(false);
    };
    layered(true);
    const Image one_by_one = gfx::read_screen();
    layered(false);
    EXPECT_EQ(gfx::read_screen().bytes, one_by_one.bytes);

    // Within the clip only.
    gfx::clear_background(gfx::BLACK);
    gfx::set_scissor(gfx::IRect{0, 0, 6, 20});
    ASSERT_TRUE(gfx::blit_pixels(copy, at));
    gfx::set_scissor(std::nullopt);
    const Image clipped = gfx::read_screen();
    EXPECT_EQ(clipped.pixel(5, 4), drawn.pixel(5, 4));
    // The blit spans columns 3 to 11 and the clip ends before column 6. The width 3 + 9 - 6 = 6
    // covers exactly the part that was cut, which must have stayed black.
    EXPECT_EQ(wrong_pixels(clipped, 6, at.y, at.x + at.w - 6, at.h, BLACK), 0);

    EXPECT_FALSE(gfx::blit_pixels(copy, gfx::IRect{0, 0, at.w + 1, at.h})) << "another size";
    // The window is W wide and the rectangle starts two columns before its edge, so seven of its
    // nine columns would lie outside. The copy is refused and not cut short.
    EXPECT_FALSE(gfx::copy_pixels(copy, gfx::IRect{W - 2, 0, at.w, at.h})) << "off the window";
    const auto target = gfx::RenderTarget::make(W, H);
    gfx::Camera2D into = gfx::Camera2D::from_display_rect({0, 0, float(W), float(H)});
    into.render_target = target;
    gfx::set_camera(into);
    EXPECT_FALSE(gfx::blit_pixels(copy, at)) << "a target";
    gfx::set_default_camera();
}

// A later opaque rectangle hides the calls of the pass before it where
// that leaves out at least an eighth of the target (384 pixels here) for
// each scissored piece it adds, and a call it hides wholly is left out;
// the pixels are those of the calls drawn one flush at a time.
TEST_F(GlTest, ALaterOpaqueRectangleHidesEarlierCallsWhereThatSavesDraws) {
    const auto picture =
        gfx::Texture::make(2, 2, rgba({RED, GREEN, BLUE, WHITE}), gfx::Filter::Nearest);
    struct Case {
        const char* name;
        gfx::Rect cover;
        std::uint64_t draws;
    };
    // The draws expected are listed as ground + picture + cover. The band hides 64 * 30 = 1920
    // pixels of the ground, enough to pay for its pieces; the small square hides 36. The 12 x 12
    // square hides too little of the ground but encloses the picture, which lies at 10 to 18
    // across and 5 to 13 down.
    const Case cases[] = {
        // The ground in four pieces round the band; the picture hidden.
        {"a band over the top", {0, 0, W, 30}, 4 + 0 + 1},
        // Too small to pay for the ground's pieces.
        {"a small square", {40, 36, 6, 6}, 1 + 1 + 1},
        // The picture wholly under it: left out; the ground drawn whole.
        {"a square over the picture", {8, 3, 12, 12}, 1 + 0 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](bool apart) {
            gfx::clear_background(gfx::BLACK);
            gfx::take_counters();
            // The ground is translucent, so a pixel drawn twice where its pieces meet, or left out
            // between them, would differ from the reference.
            gfx::draw_rectangle(0, 0, W, H, Color{0, 1, 0, 0.5f});
            if (apart) gfx::flush();
            gfx::DrawTextureParams params;
            params.dest_size = gfx::Vec2{8, 8};
            gfx::draw_texture_ex(picture, 10, 5, gfx::WHITE, params);
            if (apart) gfx::flush();
            gfx::set_opaque(true);
            gfx::draw_rectangle(c.cover.x, c.cover.y, c.cover.w, c.cover.h, Color{0, 0, 1, 1});
            gfx::set_opaque(false);
            gfx::flush();
            // The count is checked only for the calls queued together; drawn one flush at a time,
            // no call can be hidden by a later one. The reset at the top of the lambda clears what
            // the reference run left.
            if (!apart) {
                EXPECT_EQ(gfx::take_counters().draws, c.draws);
            }
            return gfx::read_screen();
        };
        // The reference is drawn first and each run starts with a clear, so the two pictures
        // depend on nothing but the way the calls were flushed.
        const Image one_by_one = draw(true);
        EXPECT_EQ(draw(false).bytes, one_by_one.bytes);
    }
}

// A copy of the window's picture kept top row first comes back as the
// picture, in the parts asked for only.
TEST_F(GlTest, ARowsDownCopyGivesBackThePicture) {
    gfx::clear_background(gfx::BLACK);
    gfx::draw_rectangle(0, 0, 8, 5, Color{1, 0, 0, 1});
    gfx::draw_rectangle(5, 3, 9, 7, Color{0, 0, 1, 0.5f});
    gfx::draw_triangle({4, 2}, {40, 2}, {4, 30}, Color{0, 1, 0, 1});
    const Image drawn = gfx::read_screen();
    auto copy = gfx::Texture::make(W, H, {}, gfx::Filter::Nearest);
    ASSERT_TRUE(gfx::copy_framebuffer(copy));
    // The reordered copy needs a surface of its own with the same size as the source; a target one
    // row shorter is refused at the end of the test.
    const auto kept = gfx::RenderTarget::make(W, H, gfx::Filter::Nearest);
    ASSERT_TRUE(gfx::copy_rows_down(copy, kept));

    gfx::clear_background(gfx::WHITE);
    const gfx::IRect whole[1] = {{0, 0, W, H}};
    ASSERT_TRUE(gfx::blit_parts_to_window(kept.texture(), whole, true));
    EXPECT_EQ(gfx::read_screen().bytes, drawn.bytes);

    gfx::clear_background(gfx::WHITE);
    // The two parts do not touch and lie at different heights. A part taken from the right columns
    // but from mirrored rows would bring back the wrong pixels.
    const gfx::IRect parts[2] = {{0, 0, 6, 4}, {3, 20, 30, 5}};
    ASSERT_TRUE(gfx::blit_parts_to_window(kept.texture(), parts, true));
    const Image back = gfx::read_screen();
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
            const auto in = [&](const gfx::IRect& r) {
                return int(x) >= r.x && int(x) < r.x + r.w && int(y) >= r.y && int(y) < r.y + r.h;
            };
            // Outside the parts the white of the clear must remain, which catches a blit that
            // copies the whole picture or the box around both parts.
            const std::uint32_t want = in(parts[0]) || in(parts[1]) ? drawn.pixel(x, y) : WHITE;
            EXPECT_EQ(back.pixel(x, y), want) << x << ", " << y;
        }
    }

    const auto small = gfx::RenderTarget::make(W, H - 1, gfx::Filter::Nearest);
    EXPECT_FALSE(gfx::copy_rows_down(copy, small)) << "another size";
}

TEST_F(GlTest, CountersCountTheSubmittedCalls) {
    // Whatever the fixture or an earlier draw counted is dropped here, so the figures below belong
    // to this test alone.
    gfx::take_counters();
    const auto a = gfx::Texture::make(1, 1, rgba({RED}));
    const auto b = gfx::Texture::make(1, 1, rgba({GREEN}));
    gfx::draw_texture(a, 0, 0, gfx::WHITE);
    // The same texture as the draw before, so both quads share one call; the change to b opens the
    // second.
    gfx::draw_texture(a, 2, 0, gfx::WHITE);
    gfx::draw_texture(b, 4, 0, gfx::WHITE);
    const std::uint64_t epoch = gfx::batcher().epoch();
    gfx::flush();
    // The epoch moves on by one for the whole flush, not for each call in it. The batch marks used
    // in a later test depend on it.
    EXPECT_EQ(gfx::batcher().epoch(), epoch + 1);
    const gfx::Counters c = gfx::take_counters();
    EXPECT_EQ(c.draw_calls, 2u);
    // Uploads count too. Two pictures of 4 bytes and three quads of 4 * 40 + 6 * 2 = 172 bytes
    // make 8 + 516 = 524.
    EXPECT_EQ(c.bytes, 2u * 4 + 3u * (4 * 40 + 6 * 2));  // two 1 x 1 pictures, three quads
    EXPECT_GT(c.seconds, 0.0);
    EXPECT_EQ(gfx::counters(), gfx::Counters{});
}

TEST_F(GlTest, ShapesMeshesModelMatricesAndStaticGeometry) {
    gfx::draw_circle(8, 8, 6, Color{1, 0, 0, 1});
    gfx::draw_triangle({20, 2}, {30, 2}, {20, 12}, Color{0, 1, 0, 1});
    gfx::draw_line(0, 20, W, 20, 2, Color{0, 0, 1, 1});
    // The matrix moves the rectangle from the origin to x = 40, where pixel (41, 1) is checked. It
    // is popped before the outline is drawn, or that would be moved too and land beyond the
    // window.
    gfx::push_model_matrix(gfx::translation(40, 0, 0));
    gfx::draw_rectangle(0, 0, 4, 4, gfx::WHITE);
    gfx::pop_model_matrix();
    gfx::draw_rectangle_lines(40, 30, 10, 10, 1, gfx::WHITE);

    // 65536 vertices are as many as 16-bit indices can reach, so this is the largest geometry they
    // can address. Only the first four get a place and are drawn.
    std::vector<gfx::Vertex> v(65536);
    const float corners[4][2] = {{0, 40}, {8, 40}, {8, 48}, {0, 48}};
    for (int i = 0; i < 4; ++i)
        v[static_cast<std::size_t>(i)].position = {corners[i][0], corners[i][1], 0};
    const auto indices = gfx::quad_indices(0);
    const auto geometry = gfx::StaticGeometry::make(v, indices);
    gfx::draw_static(geometry, 0, 6);

    gfx::Mesh mesh;
    mesh.vertices = {v[0], v[1], v[2]};
    // Three corners of the static quad moved right by 16 make the triangle (16, 40), (24, 40),
    // (24, 48). Pixel (22, 41) lies inside it, above the slanted edge.
    for (auto& vertex : mesh.vertices) vertex.position.x += 16;
    mesh.indices = {0, 1, 2};
    mesh.texture = gfx::Texture::make(1, 1, rgba({GREEN}));
    gfx::draw_mesh(mesh);

    const Image image = gfx::read_screen();
    // The static draw is only queued until read_screen() submits it, so the geometry has to live
    // until then.
    gfx::StaticGeometry::destroy(geometry);
    EXPECT_EQ(image.pixel(8, 8), RED);
    EXPECT_EQ(image.pixel(22, 4), GREEN);
    EXPECT_EQ(image.pixel(32, 20), BLUE);
    EXPECT_EQ(image.pixel(41, 1), WHITE);
    EXPECT_EQ(image.pixel(0, 0), BLACK);
    // Column 40 is the left edge of the outline and column 45 its inside, so the pair tells an
    // outline from a filled rectangle.
    EXPECT_EQ(image.pixel(40, 35), WHITE);
    EXPECT_EQ(image.pixel(45, 35), BLACK);
    EXPECT_EQ(image.pixel(4, 44), WHITE);
    EXPECT_EQ(image.pixel(22, 41), GREEN);
    EXPECT_TRUE(gfx::gl_errors().empty());
}

TEST_F(GlTest, ASavedBatchDrawsAgainInALaterFrame) {
    const auto red = gfx::Texture::make(1, 1, rgba({RED}));
    // The break closes any open call, so the saved stretch begins with a call of its own and
    // cannot include shapes drawn before the mark.
    gfx::batch_break();
    const auto start = gfx::batch_mark();
    gfx::draw_texture_ex(red, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{8, 8}});
    gfx::draw_rectangle(8, 0, 8, 8, Color{0, 1, 0, 1});
    const auto saved = gfx::batch_save(start);
    ASSERT_TRUE(saved);
    // One call is textured and the other is not, so the saved batch has two; the replay must bring
    // back the texture of the first as well as the shapes.
    EXPECT_EQ(saved->calls.size(), 2u);
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    // Something is already in the new frame's batch when the replay comes, so the saved indices
    // have to be placed after the vertices that are there. Both the square and the replayed quads
    // must show.
    gfx::draw_rectangle(0, 16, 4, 4, gfx::WHITE);
    gfx::batch_replay(*saved);
    const Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(4, 4), RED);
    EXPECT_EQ(image.pixel(12, 4), GREEN);
    EXPECT_EQ(image.pixel(1, 17), WHITE);
    // The mark belongs to the epoch in which it was taken, and the flushes since then have emptied
    // that batch. Saving from it must fail and not pick up unrelated vertices.
    EXPECT_FALSE(gfx::batch_save(start));  // its epoch is gone
}

TEST_F(GlTest, TheFramePumpRecordsACloseAndKeepsTheWindow) {
    EXPECT_FALSE(gfx::close_requested());
    // The window's close button: a window event only, taken once.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), "0");
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    // Pushed events wait in SDL's queue and are turned into state by next_frame(), so each check
    // below needs this call after its push.
    gfx::next_frame();
    EXPECT_FALSE(gfx::close_requested());
    EXPECT_TRUE(gfx::take_window_close());
    // Taking the close clears it, so one click is acted on once. The window stays open in the
    // meantime: closing it is left to the caller.
    EXPECT_FALSE(gfx::take_window_close());
    SDL_Event quit{};  // what a signal or the session's end sends
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    gfx::next_frame();
    EXPECT_TRUE(gfx::close_requested());
    // The two signals must not set each other. The quit sets close_requested() without counting as
    // a click, just as the click above left close_requested() false.
    EXPECT_FALSE(gfx::take_window_close());
    EXPECT_TRUE(gfx::window_open());
    EXPECT_EQ(gfx::screen_width(), W);
    EXPECT_EQ(gfx::dpi_scale(), 1.0f);
    EXPECT_GT(gfx::get_time(), 0.0);
    EXPECT_EQ(gfx::context_info().backend, "OpenGL ES");
}

// Keys each pressed, typed and let go within one frame, one a frame, as a
// quick typist or a test's script sends them: every frame reads its own
// key's press and character and the release of the key before; the release
// kept for the next frame holds back nothing that comes after it.
TEST_F(GlTest, KeysTappedWithinAFrameAreReadInTheirOwnFrames) {
    gfx::next_frame();
    const std::string word = "bram";
    // One turn more than the word has letters: frame 0 sees b pressed and nothing released, frame
    // 1 sees r pressed and b released, and frame 4 sees only the release of m.
    for (std::size_t i = 0; i <= word.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        if (i < word.size()) {
            // Press, text and release are queued in the order a keyboard gives them. Handling the
            // release at once would let the key be down for no frame at all, so it shows one frame
            // later.
            ASSERT_TRUE(gfx::push_key(gfx::char_key(word[i]), true));
            ASSERT_TRUE(gfx::push_text(word.substr(i, 1)));
            ASSERT_TRUE(gfx::push_key(gfx::char_key(word[i]), false));
        }
        gfx::next_frame();
        const gfx::Input& in = gfx::input();
        const std::vector<gfx::Key> pressed =
            i < word.size() ? std::vector{gfx::char_key(word[i])} : std::vector<gfx::Key>{};
        const std::vector<gfx::Key> released =
            i > 0 ? std::vector{gfx::char_key(word[i - 1])} : std::vector<gfx::Key>{};
        EXPECT_EQ(in.pressed, pressed);
        EXPECT_EQ(in.chars, i < word.size() ? std::u32string(1, char32_t(word[i])) : U"");
        EXPECT_EQ(in.released, released);
    }
    // A further frame with no events shows that no release is repeated and no key is stuck as
    // held.
    gfx::next_frame();
    EXPECT_TRUE(gfx::input().released.empty());
    EXPECT_TRUE(gfx::input().held.empty());
}

// A key the bindings cannot name (a Cyrillic letter, an accented one, a
// colon) comes as the key a US layout has at its place; a key they can name
// comes as it is wherever it stands, and so does one at a place where the US
// layout has no such key. Its release is the same key's.
TEST_F(GlTest, AKeyWithNoNameComesAsTheUsKeyAtItsPlace) {
    // sym is the key by the user's layout and place its position on the keyboard; key is what the
    // input should report and code what key_code() gives for it. Letters have the code of their
    // capital, as in 'M' for m.
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode place;
        gfx::Key key;
        std::uint16_t code;
    };
    // The AZERTY rows hold the rule from the other side: a sits where a US keyboard has q, and it
    // must stay a because it has a name. The last row has no known place to fall back on, so the
    // key keeps its own number and gets the code 0.
    const Case cases[] = {
        {"a Cyrillic letter at M", 0x44c, SDL_SCANCODE_M, gfx::char_key('m'), 'M'},
        {"a Cyrillic letter at the grave accent", 0x451, SDL_SCANCODE_GRAVE, gfx::char_key('`'),
         '`'},
        {"a Cyrillic letter at the semicolon", 0x436, SDL_SCANCODE_SEMICOLON, gfx::char_key(';'),
         ';'},
        {"an accented letter at 2", 0xe9, SDL_SCANCODE_2, gfx::char_key('2'), '2'},
        {"a colon at the period", ':', SDL_SCANCODE_PERIOD, gfx::char_key('.'), '.'},
        {"AZERTY's A at Q", SDLK_a, SDL_SCANCODE_Q, gfx::char_key('a'), 'A'},
        {"AZERTY's comma at M", SDLK_COMMA, SDL_SCANCODE_M, gfx::char_key(','), ','},
        {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, gfx::Key::KeypadPlus, 0xffab},
        {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, gfx::Key::KeypadMinus, 0xffad},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, gfx::Key::Escape, 0xff1b},
        {"a Cyrillic letter at no known place", 0x44c, SDL_SCANCODE_UNKNOWN, gfx::Key{0x44c}, 0},
    };
    gfx::next_frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.sym;
        e.key.keysym.scancode = c.place;
        SDL_PushEvent(&e);
        gfx::next_frame();
        // The reference is taken once and read again after the next frame, which relies on
        // gfx::input() giving the same object with its contents replaced.
        const gfx::Input& in = gfx::input();
        EXPECT_EQ(in.pressed, std::vector{c.key});
        EXPECT_EQ(gfx::key_code(c.key), c.code);
        // Only the type is changed, so the release has the same sym and place as the press. If the
        // two were translated differently, the key would stay in held.
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        gfx::next_frame();
        EXPECT_EQ(in.released, std::vector{c.key});
        EXPECT_TRUE(in.held.empty());
    }
}

TEST_F(GlTest, TheContextNamesItsVendorAndLargestTexture) {
    gfx::ContextInfo info = gfx::context_info();
    // The vendor is optional, so its presence is asserted before it is read on the next line.
    ASSERT_TRUE(info.vendor.has_value());
    EXPECT_FALSE(info.vendor->empty());
    // Every GL ES 2 context takes textures of at least 64 pixels a side.
    EXPECT_GE(info.max_texture_size, 64);
}

TEST_F(GlTest, TheFramePumpGathersHeldAndPressedInput) {
    SDL_Event key{};
    // Only the sym is filled in; the zeroed event leaves the scancode unknown. The key comes
    // through as a because it has a name and needs no place.
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The letter takes two bytes in UTF-8 and the exclamation mark one, so three bytes must become
    // two characters in chars.
    std::strcpy(text.text.text, "\xd1\x8f!");  // "я!"
    SDL_PushEvent(&text);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 5;
    button.button.y = 7;
    SDL_PushEvent(&button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    SDL_PushEvent(&wheel);
    gfx::next_frame();
    const gfx::Input& in = gfx::input();
    // char_key('A') finds the key pressed as a, so one key answers to either case.
    EXPECT_TRUE(in.key_pressed(gfx::char_key('A')));
    EXPECT_TRUE(in.key_down(gfx::Key{'a'}));
    EXPECT_EQ(in.chars, U"я!");
    EXPECT_TRUE(in.button_pressed(gfx::MouseButton::Left));
    EXPECT_EQ(in.mouse, (gfx::Vec2{5, 7}));
    EXPECT_EQ(in.wheel.y, 1.5f);

    // A frame with no events separates the two kinds of state: presses, characters and wheel
    // movement last one frame, while keys and buttons that are down stay down until their release
    // arrives.
    gfx::next_frame();
    EXPECT_FALSE(in.key_pressed(gfx::Key{'a'}));
    EXPECT_TRUE(in.key_down(gfx::Key{'a'}));
    EXPECT_TRUE(in.button_down(gfx::MouseButton::Left));
    EXPECT_FALSE(in.button_pressed(gfx::MouseButton::Left));
    EXPECT_TRUE(in.chars.empty());
    EXPECT_EQ(in.wheel.y, 0.0f);

    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    // SDL gives finger places as fractions of the window, so (0.5, 0.25) becomes the pixel (W / 2,
    // H / 4), which is (32, 12).
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    gfx::next_frame();
    EXPECT_TRUE(in.key_released(gfx::Key{'a'}));
    EXPECT_FALSE(in.key_down(gfx::Key{'a'}));
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0], (gfx::Touch{3, gfx::TouchPhase::Started, {W / 2.0f, H / 4.0f}}));
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    // A lifted finger is kept for one frame with the phase Ended, so that a reader can see the end
    // of the touch. The frame after that drops it.
    gfx::next_frame();
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, gfx::TouchPhase::Ended);
    gfx::next_frame();
    EXPECT_TRUE(in.touches.empty());
}

}  // namespace

namespace {

TEST(Window, AWindowThatCannotBeMadeGivesSdlsText) {
    // An open window would make the attempt below meaningless, so the test stops here if an
    // earlier one left its window behind.
    ASSERT_FALSE(gfx::window_open());
    testing_support::EnvVar driver("SDL_VIDEODRIVER", "nosuchdriver");
    const auto opened = gfx::open_window({});
    ASSERT_FALSE(opened);
    // The name of the driver appears in the error, which shows that SDL's own text reaches the
    // caller. The failure must also leave the state closed, so that the frame pump refuses to run.
    EXPECT_NE(opened.error().find("nosuchdriver"), std::string::npos) << opened.error();
    EXPECT_FALSE(gfx::window_open());
    EXPECT_THROW(gfx::next_frame(), base::Panic);
}

}  // namespace

namespace {

TEST_F(GlTest, GlObjectsAreMadeOnTheWindowsThreadOnly) {
    bool refused = false;
    std::thread other([&] {
        // The panic has to be caught inside the thread, because an exception that leaves a
        // thread's function ends the whole program. The flag is read only after join(), so the two
        // threads do not touch it at once.
        try {
            gfx::Texture::make(1, 1, {});
        } catch (const base::Panic&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused);
    // A handle let go on another thread is deleted on the window's thread.
    auto texture = gfx::Texture::make(1, 1, {});
    // Counted while the texture is alive, so that the drop by one can be seen after the handle is
    // gone.
    const std::size_t live = gfx::live_textures();
    // The handle is moved into the thread, which then holds the only reference and gives it up
    // there. The lambda is mutable because it assigns to its captured handle. The count falls at
    // once, before the window's thread has done any GL work.
    std::thread([t = std::move(texture)]() mutable { t = {}; }).join();
    EXPECT_EQ(gfx::live_textures(), live - 1);
    // The flush runs on the window's thread and gives the put-off deletion its chance; the check
    // after it shows that no GL error came of it.
    gfx::flush();
    EXPECT_TRUE(gfx::gl_errors().empty());
}

}  // namespace
