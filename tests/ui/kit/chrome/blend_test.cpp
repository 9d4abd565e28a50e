// The chrome's blend materials under the offscreen driver: every material
// compiles, read-back of their fragment math, fallbacks and the blend stack.
#include "ui/kit/chrome/blend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>

#include "gfx/gfx.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/chrome_fixture.h"

namespace {

namespace chrome = ui::chrome;
namespace sharp = ui::sharp;
using chrome_test::near;
using chrome_test::Px;
using chrome_test::screen_at;

// Empties the cell of each listed material, so that the next use has to build it again. A material
// added to the chrome belongs in this list too, or a build from one test would carry over into the
// next.
void reset_cells() {
    for (const auto* c :
         {&chrome::ADDITIVE, &chrome::MULTIPLY, &chrome::PREMULTIPLIED, &chrome::SUBTRACT,
          &chrome::SUBTRACT_TEXT, &chrome::SHADOW_ONLY, &chrome::SILHOUETTE, &chrome::GROUND_RING,
          &chrome::SMOOTH_ADDITIVE, &chrome::SMOOTH_ALPHA, &chrome::GREY, &chrome::MENU_FRAME}) {
        c->slot().borrow()->reset();
    }
}

class Blend : public sharp_test::SharpWindow {
  protected:
    void SetUp() override {
        SharpWindow::SetUp();
        reset_cells();
    }
    // The break switch goes off first, so a test that stopped early cannot make later builds fail.
    // The cells are emptied before the base fixture is torn down.
    void TearDown() override {
        chrome::detail::BREAK_MATERIALS.store(false);
        reset_cells();
        SharpWindow::TearDown();
    }
    // The texture drawn 16 x 16 at (x, y) through the material.
    void through(const std::optional<gfx::Material>& m, const gfx::Texture& t, float x, float y,
                 gfx::Color colour = gfx::WHITE) {
        ASSERT_TRUE(m);
        // The texture is drawn with the material on the blend stack. The flush after it sends the
        // drawing to the screen, which the tests read straight away.
        chrome::with_blend(m, true, [&] {
            sharp::draw(t, x, y, colour, gfx::DrawTextureParams{.dest_size = gfx::Vec2{16, 16}});
        });
        gfx::flush();
    }
};

TEST_F(Blend, EveryMaterialCompiles) {
    // A build that fails logs to stderr, as the test of failed builds shows, so an empty capture
    // backs up the twelve checks.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(chrome::additive_material());
    EXPECT_TRUE(chrome::multiply_material());
    EXPECT_TRUE(chrome::premultiplied_material());
    EXPECT_TRUE(chrome::subtract_material());
    EXPECT_TRUE(chrome::subtract_text_material());
    EXPECT_TRUE(chrome::shadow_only_material());
    EXPECT_TRUE(chrome::silhouette_material());
    EXPECT_TRUE(chrome::ground_ring_material());
    EXPECT_TRUE(chrome::smooth_additive_material());
    EXPECT_TRUE(chrome::smooth_alpha_material());
    EXPECT_TRUE(chrome::grey_material());
    EXPECT_TRUE(chrome::menu_frame_material());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Built once: the same material again.
    EXPECT_EQ(*chrome::additive_material(), *chrome::additive_material());
}

TEST_F(Blend, GreyOutOfRed) {
    gfx::clear_background(gfx::Color{1.0f, 0.0f, 0.0f, 1.0f});
    chrome::grey_out({0, 0, 32, 48});
    gfx::flush();
    // Red comes out as an equal grey of 65 in all three channels. The pixel at x = 40 lies outside
    // the rectangle 32 wide and keeps the exact red, and the empty stack shows that the pass took
    // its entry off again.
    EXPECT_TRUE(near(screen_at(8, 8), {65, 65, 65, 255}));
    EXPECT_EQ(screen_at(40, 8), (Px{255, 0, 0, 255}));
    EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());
}

TEST_F(Blend, ShadowOnlyKeepsTheHalfTransparent) {
    const gfx::Texture half = sharp_test::solid(2, 2, {255, 255, 255, 128});
    const gfx::Texture solid = sharp_test::solid(2, 2, {255, 255, 255, 204});
    std::optional<gfx::Material> m = chrome::shadow_only_material();
    ASSERT_TRUE(m);
    // The shader multiplies the alpha by ShadowK: 128 / 255 is 0.502, times 1.5 is 0.753, and
    // white at that alpha over black reads 192. The texture of alpha 204, or 0.8, is dropped
    // entirely and leaves the screen black.
    m->set_uniform("ShadowK", 1.5f);
    through(m, half, 0, 0);
    through(m, solid, 32, 0);
    EXPECT_TRUE(near(screen_at(8, 8), {192, 192, 192, 255}));  // alpha 0.75
    EXPECT_EQ(screen_at(40, 8), (Px{0, 0, 0, 255}));
}

// The two alphas lie just on either side of the cut: 194 / 255 is 0.761 and draws nothing, 197 /
// 255 is 0.773 and draws fully. The result is pure green, so the colour comes from the draw call
// and the texture's own 9, 9, 9 is ignored.
TEST_F(Blend, SilhouetteThreshold) {
    const gfx::Texture below = sharp_test::solid(2, 2, {9, 9, 9, 194});  // 0.76
    const gfx::Texture above = sharp_test::solid(2, 2, {9, 9, 9, 197});  // 0.77
    const gfx::Color green{0.0f, 1.0f, 0.0f, 1.0f};
    through(chrome::silhouette_material(), below, 0, 0, green);
    through(chrome::silhouette_material(), above, 32, 0, green);
    EXPECT_EQ(screen_at(8, 8), (Px{0, 0, 0, 255}));
    EXPECT_EQ(screen_at(40, 8), (Px{0, 255, 0, 255}));
}

TEST_F(Blend, GroundRingTurnsAboutTheCentre) {
    // Top-left red, top-right green, bottom-left blue, bottom-right white.
    const std::vector<std::uint8_t> rgba{255, 0, 0,   255, 0,   255, 0,   255,
                                         0,   0, 255, 255, 255, 255, 255, 255};
    // Nearest filtering keeps the four texels apart. Drawn 16 x 16, each one covers 8 x 8 pixels,
    // so the points at 4 and 12 fall well inside a quarter.
    const gfx::Texture quad = gfx::Texture::make(2, 2, rgba, gfx::Filter::Nearest);
    std::optional<gfx::Material> m = chrome::ground_ring_material();
    ASSERT_TRUE(m);
    m->set_uniform("Rotation", 0.0f);
    through(m, quad, 0, 0);
    EXPECT_EQ(screen_at(4, 4), (Px{255, 0, 0, 255}));
    EXPECT_EQ(screen_at(12, 4), (Px{0, 255, 0, 255}));
    // A quarter turn moves the picture clockwise: the red of the top left is read at the top
    // right, x = 32 + 12, and the green of the top right is read at the bottom right.
    m->set_uniform("Rotation", std::numbers::pi_v<float> / 2.0f);
    through(m, quad, 32, 0);
    // Each quarter shows its neighbour's colour.
    EXPECT_EQ(screen_at(44, 4), (Px{255, 0, 0, 255}));
    EXPECT_EQ(screen_at(44, 12), (Px{0, 255, 0, 255}));
    // The first quad still covers this corner of the screen, so it has to be cleared before the
    // black corner below can mean anything.
    gfx::clear_background(gfx::BLACK);
    m->set_uniform("Rotation", std::numbers::pi_v<float> / 4.0f);
    through(m, quad, 0, 0);
    EXPECT_EQ(screen_at(0, 0), (Px{0, 0, 0, 255}));  // the corner samples outside
    // At an eighth of a turn the corner, about 0.7 of a side from the centre, leaves the texture.
    // This point is only about a quarter of a side away and still samples inside it.
    EXPECT_NE(screen_at(8, 4), (Px{0, 0, 0, 255}));
}

TEST_F(Blend, FamiliesAndTheStack) {
    std::vector<bool> through;
    // Run as the drawing itself, this looks at the stack while the blend is active. There must be
    // exactly one entry, and the note records whether that entry holds a value or is empty.
    const auto note = [&] {
        auto blend = sharp::BLEND.slot().borrow();
        ASSERT_EQ(blend->size(), 1u);
        through.push_back(blend->back().has_value());
    };
    chrome::additive(note);
    chrome::multiply(note);
    chrome::subtractive(note);
    chrome::premultiplied(note);
    chrome::subtract_with(chrome::SubtractCell::Text, false, note);
    chrome::subtract_with(chrome::SubtractCell::Sharp, true, note);
    chrome::filtered(true, note);
    chrome::additive_filtered(true, note);
    chrome::additive_filtered(false, note);
    // The results follow the order of the nine calls above. An entry can be on the stack and still
    // be empty: that is the case for the text subtraction with false and for the two smooth
    // drawings with true. With false, `additive_filtered` gives the same result as plain
    // `additive`.
    EXPECT_EQ(through,
              (std::vector<bool>{true, true, true, true, false, true, false, false, true}));
    EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());

    // Not smooth: plain drawing, the smooth material never built.
    chrome::SMOOTH_ALPHA.slot().borrow()->reset();
    // The flag proves that the body was called at all; without it, the check inside the lambda
    // could pass by never running.
    bool ran = false;
    chrome::filtered(false, [&] {
        ran = true;
        EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(chrome::SMOOTH_ALPHA.slot().borrow()->has_value());

    // A throwing drawing still leaves the stack balanced.
    EXPECT_THROW(chrome::additive([] { throw 1; }), int);
    EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());

    // Additive blending adds.
    gfx::clear_background(gfx::Color{0.4f, 0.0f, 0.0f, 1.0f});
    const gfx::Texture red = sharp_test::solid(2, 2, {102, 0, 0, 255});
    chrome::additive([&] {
        sharp::draw(red, 0, 0, gfx::WHITE, gfx::DrawTextureParams{.dest_size = gfx::Vec2{16, 16}});
    });
    gfx::flush();
    EXPECT_TRUE(near(screen_at(8, 8), {204, 0, 0, 255}));
}

TEST_F(Blend, BlendFactorsOfTheFamilies) {
    // Source (51, 102, 153) over the screen's (153, 153, 153).
    const gfx::Texture src = sharp_test::solid(2, 2, {51, 102, 153, 255});
    struct Case {
        const char* name;
        void (*pass)(const std::function<void()>&);
        Px want;
    };
    // The screen is 0.6 x 255 = 153 in each channel. Adding gives 204, then 255, then 306 held at
    // 255. Multiplying by 0.6 gives 30.6, 61.2 and 91.8, rounded to 31, 61 and 92. Subtracting the
    // source from the screen gives 102, 51 and 0. The premultiplied source is opaque, so it simply
    // replaces the screen.
    const std::vector<Case> cases{
        {"additive",
         [](const std::function<void()>& f) { chrome::additive(f); },
         {204, 255, 255, 255}},
        {"multiply",
         [](const std::function<void()>& f) { chrome::multiply(f); },
         {31, 61, 92, 255}},
        {"subtractive",
         [](const std::function<void()>& f) { chrome::subtractive(f); },
         {102, 51, 0, 255}},
        {"premultiplied",
         [](const std::function<void()>& f) { chrome::premultiplied(f); },
         {51, 102, 153, 255}},
        {"subtract text",
         [](const std::function<void()>& f) {
             chrome::subtract_with(chrome::SubtractCell::Text, false, f);
         },
         {102, 51, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::clear_background(gfx::Color{0.6f, 0.6f, 0.6f, 1.0f});
        c.pass([&] {
            sharp::draw(src, 0, 0, gfx::WHITE,
                        gfx::DrawTextureParams{.dest_size = gfx::Vec2{16, 16}});
        });
        gfx::flush();
        EXPECT_TRUE(near(screen_at(8, 8), c.want));
        // This pixel is outside the square of 16, so the pass must leave it exactly as cleared.
        EXPECT_EQ(screen_at(40, 8), (Px{153, 153, 153, 255}));
    }
}

TEST_F(Blend, FailedBuildsLogOnceAndDrawPlainly) {
    chrome::detail::BREAK_MATERIALS.store(true);
    testing::internal::CaptureStderr();
    int ran = 0;
    // Two rounds of ten drawings give the 20 runs expected below. The second round shows that a
    // failed build is remembered: the drawing still runs, but nothing more is logged.
    for (int i = 0; i < 2; ++i) {
        chrome::additive([&] {
            ++ran;
            // After a failed build nothing is pushed, so the body draws as if no blend had been
            // asked for.
            EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());
        });
        chrome::multiply([&] { ++ran; });
        chrome::premultiplied([&] { ++ran; });
        chrome::subtractive([&] { ++ran; });
        chrome::with_blend(chrome::shadow_only_material(), true, [&] { ++ran; });
        chrome::with_blend(chrome::silhouette_material(), true, [&] { ++ran; });
        chrome::with_blend(chrome::ground_ring_material(), true, [&] { ++ran; });
        chrome::filtered(true, [&] { ++ran; });
        chrome::additive_filtered(true, [&] { ++ran; });
        chrome::subtract_with(chrome::SubtractCell::Text, false, [&] { ++ran; });
    }
    gfx::clear_background(gfx::Color{1.0f, 0.0f, 0.0f, 1.0f});
    chrome::grey_out({0, 0, 64, 48});
    chrome::grey_out({0, 0, 64, 48});
    gfx::flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, 20);
    // Counts the places where the text occurs, moving on by one character after each find.
    const auto count = [&](std::string_view what) {
        int n = 0;
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    for (const char* line :
         {"additive material: ", "multiply material: ", "premultiplied material: ",
          "shadow material: ", "silhouette material: ", "ground ring material: ",
          "smooth alpha material: ", "smooth additive material: ", "grey material: "}) {
        // The "] " in front ties the match to the start of the message. Without it, "additive
        // material: " would also be found inside "smooth additive material: " and be counted
        // twice.
        EXPECT_EQ(count(std::string("] ") + line), 1) << line << "\n" << log;
    }
    EXPECT_EQ(count("] subtractive material: "), 2) << log;  // the sharp and the text cells
    // Twice a translucent black: 255 x 0.65 x 0.65.
    EXPECT_TRUE(near(screen_at(8, 8), {107, 0, 0, 255}));
    EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());
}

}  // namespace
