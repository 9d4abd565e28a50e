// The sharp materials on the GPU (Mesa's software renderer), read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/gfx.h"
#include "ui/core/clock.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/draw/sprite_fog.h"

namespace {

namespace sharp = ui::sharp;

class SharpReadBack : public sharp_test::SharpWindow {
  protected:
    // pixel() packs red into the highest byte and alpha into the lowest, so opaque red reads
    // 0xff0000ff and a shift by 24 leaves red.
    static std::uint8_t red(const gfx::Image& image, std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t>(image.pixel(x, y) >> 24);
    }
};

// Must follow reset_context, which empties the fog state and would drop the texture again. Passing
// nullopt removes it, as the tests do when they finish.
void sprite_fog_texture(std::optional<gfx::Texture> texture) {
    ui::sprite_fog::STATE.slot().borrow()->texture = std::move(texture);
}

// A 4 x 4 checker of black and white texels, linearly filtered.
gfx::Texture checker() {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    }
    return gfx::Texture::make(4, 4, bytes, gfx::Filter::Linear);
}

// Draws the checker 8 times enlarged, offset by half a pixel so that pixel
// centres fall on the texel borders, and counts the pixels of one row that
// are neither black nor white; -1 when a solid pixel is wrong.
int checker_blends(gfx::Image* out = nullptr) {
    gfx::clear_background(gfx::BLACK);
    // Each texel covers 8 pixels, from 0.5 to 8.5, then to 16.5, 24.5 and 32.5. The centre of
    // pixel 8 is 8.5, exactly on the first border, so it gets half of each neighbour.
    sharp::draw(checker(), 0.5f, 0.5f, gfx::WHITE, {.dest_size = gfx::Vec2{32, 32}});
    const gfx::Image image = gfx::read_screen();
    if (out) *out = image;
    int blends = 0;
    // Row 4 lies inside the first row of texels, and x from 2 to 30 keeps clear of the quad's
    // outer edges, so only the inner borders at 8, 16 and 24 can blend.
    for (std::uint32_t x = 2; x < 31; ++x) {
        const std::uint8_t v = static_cast<std::uint8_t>(image.pixel(x, 4) >> 24);
        if (v != 0 && v != 255) ++blends;
    }
    return blends;
}

TEST_F(SharpReadBack, TheCheckerIsSolidBlocksWithOnePixelBlends) {
    gfx::Image image;
    ASSERT_EQ(checker_blends(&image), 3);
    for (std::uint32_t x = 2; x < 31; ++x) {
        const std::uint8_t v = red(image, x, 4);
        if (x == 8 || x == 16 || x == 24) {
            EXPECT_NEAR(v, 128, 2) << x;  // the one-pixel blend on each border
        } else {
            // Taking 1 off x undoes the half-pixel offset: pixels 2 to 7 give block 0, white, and
            // 9 to 15 give block 1, black.
            EXPECT_EQ(v, ((x - 1) / 8) % 2 == 0 ? 255 : 0) << x;
        }
    }
    // The columns likewise.
    for (std::uint32_t y = 2; y < 31; ++y) {
        const std::uint8_t v = red(image, 4, y);
        if (y == 8 || y == 16 || y == 24) {
            EXPECT_NEAR(v, 128, 2) << y;
        } else {
            EXPECT_EQ(v, ((y - 1) / 8) % 2 == 0 ? 255 : 0) << y;
        }
    }
}

// The switch is read once a process, so each value runs in a child.
TEST_F(SharpReadBack, NoSharpIsExactlyOne) {
    // In this style the child starts the test program afresh. A plain fork would inherit the
    // switch as this process had already read it, and setenv would change nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* value;
        bool sharp;
    };
    // Only the exact text "1" turns the sharp drawing off; a trailing space or another word leaves
    // it on.
    for (const Case c : {Case{"1", false}, Case{"1 ", true}, Case{"true", true}}) {
        SCOPED_TRACE(c.value);
        const auto run = [&] {
            setenv("MORVEK_NO_SHARP", c.value, 1);
            const int blends = checker_blends();
            // The exit code carries the result to the parent: 3 for the three one-pixel blends of
            // the sharp draw, 9 for the wide gradients of plain linear filtering, 1 for anything
            // between.
            std::exit(blends == 3 ? 3 : blends > 6 ? 9 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.sharp ? 3 : 9), "");
    }
}

TEST_F(SharpReadBack, FogVisibility) {
    // Cells: hidden, 65535 and 32768, high byte in red, low in green.
    const std::uint8_t cells[] = {0, 0, 0, 255, 255, 255, 0, 255, 128, 0, 0, 255};
    sharp::draw_material();  // no material may be compiled from here on
    sprite_fog_texture(ui::sprite_fog::make_texture(3, 1, cells));
    const gfx::Texture white = sharp_test::solid(1, 1, {255, 255, 255, 255});
    const gfx::DrawTextureParams eight{.dest_size = gfx::Vec2{8, 8}};
    // The centre of cell i in a texture three cells wide: i = 1 gives 1.5 / 3 = 0.5. At a centre
    // the neighbouring cells have no part in the sample.
    const auto at = [](float i) { return sharp::Size{(i + 0.5f) / 3.0f, 0.5f}; };
    sharp::draw(white, 0, 0, gfx::WHITE, eight);  // no cell: full, whatever cell 0 holds
    sharp::with_fog_cell(at(1), 1.0f, [&] { sharp::draw(white, 8, 0, gfx::WHITE, eight); });
    sharp::with_fog_cell(at(2), 1.0f, [&] { sharp::draw(white, 16, 0, gfx::WHITE, eight); });
    sharp::with_fog_cell(at(0), 1.0f, [&] { sharp::draw(white, 24, 0, gfx::WHITE, eight); });
    // In a session the cell must work just as in a draw of its own, so this quad is expected to
    // match the one at x = 16.
    sharp::session([&] {
        sharp::with_fog_cell(at(2), 1.0f, [&] { sharp::draw(white, 32, 0, gfx::WHITE, eight); });
    });
    const gfx::Image image = gfx::read_screen();
    EXPECT_EQ(red(image, 4, 4), 255);
    EXPECT_EQ(red(image, 12, 4), 255);
    // 32768 is about half of 65535, so white comes out at about half brightness.
    EXPECT_EQ(red(image, 20, 4), 127);
    EXPECT_EQ(red(image, 28, 4), 0);
    EXPECT_EQ(red(image, 36, 4), 127);
    sprite_fog_texture(std::nullopt);
}

// The sharp, lit and windows materials draw the same pixels with and without
// their fog-free programs: with no fog cell anywhere (the fog-free programs
// draw), with a cell on every sprite, and with both in one call.
TEST_F(SharpReadBack, FogFreeProgramsGiveTheSamePixels) {
    // The clock is held still so that pictures drawn one after another can be compared pixel for
    // pixel.
    ui::clock::fixed::FIXED = true;
    // Cells: hidden, 65535 and 32768, high byte in red, low in green.
    const std::uint8_t cells[] = {0, 0, 0, 255, 255, 255, 0, 255, 128, 0, 0, 255};
    const gfx::Texture mask = sharp_test::solid(16, 16, {0, 200, 0, 255});
    const gfx::Texture glass = sharp_test::solid(2, 2, {200, 120, 40, 150});
    const auto at = [](int i) { return sharp::Size{(i + 0.5f) / 3.0f, 0.5f}; };
    enum class Fog { None, Every, Some };
    const auto scene = [&](Fog fog, bool fog_free) {
        // Set before the reset: that empties the material slots, so the materials of this scene
        // are built anew under the chosen setting.
        sharp::detail::FOG_FREE.store(fog_free);
        sharp_test::reset_context();
        sprite_fog_texture(ui::sprite_fog::make_texture(3, 1, cells));
        gfx::clear_background(gfx::Color{0.2f, 0.3f, 0.4f, 1.0f});
        int n = 0;
        const auto sprite = [&](const gfx::Texture& t, float x, float y, float size) {
            const int k = n++;
            // The count k runs through all seven sprites. With Fog::Some the odd ones, 1, 3 and 5,
            // get cells 1, 0 and 2, so each kind of cell is met beside sprites without one.
            const bool cell = fog == Fog::Every || (fog == Fog::Some && k % 2 == 1);
            sharp::with_fog_cell(cell ? std::optional(at(k % 3)) : std::nullopt, 1.0f, [&] {
                sharp::draw(t, x, y, gfx::WHITE, {.dest_size = gfx::Vec2{size, size}});
            });
        };
        sharp::session([&] {
            sprite(checker(), 0.5f, 0.5f, 20);
            sprite(glass, 10.25f, 6, 14);
            sprite(checker(), 30, 2.5f, 9);
        });
        sharp::session_pass(false, 2.0f, [&] {
            sprite(glass, 2, 24, 12);
            sprite(sharp_test::solid(1, 1, {255, 255, 255, 193}), 12, 26, 10);
        });
        sharp::windows_pass(mask, 0.8f, {}, [&] {
            sprite(mask, 36, 20, 16);
            sprite(mask, 44, 28, 12);
        });
        sharp::detail::FOG_FREE.store(true);
        return gfx::read_screen();
    };
    const gfx::Image clear = scene(Fog::None, true);
    EXPECT_EQ(clear, scene(Fog::None, false));
    const gfx::Image fogged = scene(Fog::Every, true);
    EXPECT_EQ(fogged, scene(Fog::Every, false));
    // Guards the comparisons above: if the cells had no effect, equal pictures would prove nothing
    // about fog.
    EXPECT_NE(fogged, clear);
    // The two scenes may be drawn in either order, which is harmless because each sets the switch,
    // the context and the fog by itself.
    EXPECT_EQ(scene(Fog::Some, true), scene(Fog::Some, false));
    ui::clock::fixed::FIXED = false;
    sprite_fog_texture(std::nullopt);
    // Drops the materials last built, which may be those without fog-free programs, so that later
    // tests build their own.
    sharp_test::reset_context();
}

TEST_F(SharpReadBack, LitShadowsDeepen) {
    ASSERT_TRUE(sharp::lit_material());
    // White texels over black, so the red read back is the resulting alpha. With a factor of 2,
    // 193 would be 386 and stops at 255, 100 becomes 200, and 194 is the first value left alone.
    const std::uint8_t alphas[] = {193, 194, 0, 100};
    sharp::session_pass(false, 2.0f, [&] {
        float x = 0;
        for (std::uint8_t a : alphas) {
            sharp::draw(sharp_test::solid(1, 1, {255, 255, 255, a}), x, 0, gfx::WHITE,
                        {.dest_size = gfx::Vec2{8, 8}});
            x += 8;
        }
    });
    const gfx::Image image = gfx::read_screen();
    EXPECT_EQ(red(image, 4, 4), 255);   // 193: shadow, doubled
    EXPECT_EQ(red(image, 12, 4), 194);  // 194: opaque enough, unchanged
    EXPECT_EQ(red(image, 20, 4), 0);
    EXPECT_NEAR(red(image, 28, 4), 200, 1);
}

TEST_F(SharpReadBack, WindowsWithoutGarlandAreTheCandleGlow) {
    ui::clock::fixed::FIXED = true;
    const gfx::Texture mask = sharp_test::solid(16, 16, {0, 200, 0, 255});
    const auto glow = [&](sharp::GarlandLook look, bool tamper) {
        gfx::clear_background(gfx::BLACK);
        sharp::windows_pass(mask, 1.0f, look, [&] {
            // Changes the garland's values while the garland itself is off; the picture has to
            // stay the same, as only the Garland switch may bring them into play.
            if (tamper) {
                auto m = sharp::windows_material();
                m->set_uniform("GarMode", 3.0f);
                m->set_uniform("GarNext", 4.0f);
                m->set_uniform("GarFade", 0.5f);
            }
            sharp::draw(mask, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{48, 40}});
        });
        return gfx::read_screen();
    };
    const gfx::Image candle = glow({}, false);
    const gfx::Image untouched = glow({}, true);
    const gfx::Image garland = glow({true, 0, 0, 0.0f}, false);
    ui::clock::fixed::FIXED = false;
    // Without this, two black pictures would pass the comparison below.
    EXPECT_GT(candle.pixel(20, 20) >> 24, 100u);  // a warm light
    EXPECT_EQ(candle, untouched);
    EXPECT_NE(candle, garland);
}

TEST_F(SharpReadBack, AFailedMaterialLosesTheEffectNotThePicture) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        // The log goes to standard error: keep it to count its lines.
        std::FILE* log = std::tmpfile();
        // Descriptor 2 now writes to the temporary file. An exit code of 100 tells a failed set-up
        // from the results below.
        if (!log || dup2(fileno(log), 2) < 0) std::exit(100);
        sharp::detail::BREAK_SOURCES = true;
        // Empties the material slots, so that the next draws have to build from the broken sources
        // instead of using materials made earlier.
        sharp_test::reset_context();
        const gfx::Texture red_tex = sharp_test::solid(2, 2, {255, 0, 0, 255});
        const gfx::DrawTextureParams eight{.dest_size = gfx::Vec2{8, 8}};
        gfx::clear_background(gfx::BLACK);
        sharp::draw(red_tex, 0, 0, gfx::WHITE, eight);
        sharp::session([&] { sharp::draw(red_tex, 8, 0, gfx::WHITE, eight); });
        sharp::session_pass(true, 2.0f, [&] { sharp::draw(red_tex, 16, 0, gfx::WHITE, eight); });
        sharp::windows_pass(red_tex, 1.0f, {},
                            [&] { sharp::draw(red_tex, 24, 0, gfx::WHITE, eight); });
        sharp::draw_sprites(red_tex, std::vector<sharp::Sprite>{{eight, 32, 0, gfx::WHITE}});
        gfx::Mesh mesh;
        sharp::append_sprite_quad(mesh, red_tex, 40, 0, gfx::WHITE, eight, 4, 4);
        mesh.texture = red_tex;
        sharp::draw_mesh_sharp(mesh, 4, 4);
        sharp::draw(red_tex, 48, 0, gfx::WHITE, eight);  // no second try, no second line
        const gfx::Image image = gfx::read_screen();
        int drawn = 0;
        // Looks at the middle of each of the seven quads, x = 4, 12 and so on to 52, and counts
        // those in full opaque red.
        for (std::uint32_t x = 4; x < 56; x += 8) drawn += image.pixel(x, 4) == 0xff0000ffu;
        std::fflush(log);
        // The duplicated descriptor shares its position with the file, which the log has moved to
        // the end, so reading has to go back to the start.
        std::rewind(log);
        std::string text;
        for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
        const auto count = [&](std::string_view what) {
            int n = 0;
            for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
                ++n;
            }
            return n;
        };
        // Each material is logged once, with its prefix.
        const bool once = count("sharp material: ") == 2 && count("lit sharp material: ") == 1 &&
                          count("windows material: ") == 1;
        // Success is 7: all quads drawn and the log as expected. 5 would mean two lost quads, and
        // 57 all quads drawn but a wrong log.
        std::exit(once ? drawn : 50 + drawn);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(7), "");
}

}  // namespace
