// Styled windows of every style drawn offscreen, with no install and with a
// fixture install of BMP art: read back at the shadow, the title band and
// the content surface, and compared with reviewed pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {

namespace chrome = ui::chrome;
using chrome_test::Px;

// Draws real windows offscreen and judges them by the pixels read back. The two style tests paint
// a backdrop and the bare surfaces, read that, then paint a fresh backdrop with the full windows
// and read again; check_parts compares the two pictures, so title band and content are measured
// against the surface itself and not against fixed colours. Tests with art write it through put
// before set_install. The fonts, preloader, screen size and window records are shared slots, so
// SetUp gives them known values for each test.
constexpr int SW = 480;
constexpr int SH = 300;
constexpr Px BACKDROP{90, 110, 130, 255};

class WindowScreen : public chrome_test::WindowSuite<SW, SH> {
  protected:
    // The embedded faces, loaded afresh, in the Original mode without sheets.
    static void embedded_faces() { chrome_test::builtin_faces(ui::ka_font::FontMode::Original); }
    static void no_faces() { ui_test::forget_faces(); }
    void SetUp() override {
        embedded_faces();
        chrome_test::reset_chrome();
        // The slot holds a bare pointer to this fixture's store, so TearDown has to clear it
        // before the store is destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        chrome::DRAWN_WINDOWS.slot().clear();
        chrome::BIGGEST.slot().reset();
    }
    void TearDown() override {
        // The store comes to rest first, before the chrome state is reset and the pointer to the
        // store is dropped.
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        no_faces();
    }
    static void backdrop() {
        gfx::next_frame();
        gfx::clear_background(
            {BACKDROP[0] / 255.0f, BACKDROP[1] / 255.0f, BACKDROP[2] / 255.0f, 1});
    }
    // One window of each style: style 0 wide enough for its ornaments.
    static void draw_windows() {
        chrome::window_styled(RECTS[0], "Options", 0, true, std::nullopt, 1.0f);
        for (std::uint8_t s = 1; s < 5; ++s) {
            // Of these four, styles 1 and 3 are closable and 2 and 4 are not, so the reviewed
            // picture holds both forms.
            chrome::window_styled(RECTS[s], "", s, s % 2 == 1, std::nullopt, 1.0f);
        }
        gfx::flush();
    }
    // The reference picture for check_parts: bare surfaces at the windows' own rectangles. The
    // cast uses the style number as the surface kind, so the two numberings must stay in step.
    static void surfaces_only() {
        for (std::uint8_t s = 0; s < 5; ++s) {
            chrome::surface_alpha(RECTS[s], static_cast<chrome::SurfaceKind>(s), 1.0f);
        }
        gfx::flush();
    }
    void put(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path at = install.path() / "Graphics" / relative;
        std::filesystem::create_directories(at.parent_path());
        testing_support::write_file(at, bytes);
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/kit/chrome/" + name);
    }
    static Px at(const gfx::Image& img, std::uint32_t x, std::uint32_t y) {
        // Red is the top byte of the packed pixel. Alpha is dropped and set to 255, so comparisons
        // look at colour alone.
        const std::uint32_t v = img.pixel(x, y);
        return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), 255};
    }
    // The shadow, the shaded band and the content surface of each window.
    static void check_parts(const gfx::Image& shot, const gfx::Image& plain) {
        for (std::size_t s = 0; s < 5; ++s) {
            const gfx::Rect& r = RECTS[s];
            const auto x = std::uint32_t(r.x);
            const auto y = std::uint32_t(r.y);
            const auto w = std::uint32_t(r.w);
            const auto h = std::uint32_t(r.h);
            // Beside the right edge, below the shadow's top: 35% darker backdrop.
            const Px shadow = at(shot, x + w + 3, y + 20);
            // 0.65 of the backdrop (90, 110, 130) is (58.5, 71.5, 84.5). The sample lies 3 past
            // the right edge, within the 6 by which the shadow is offset.
            EXPECT_TRUE(chrome_test::near(shadow, {58, 71, 84, 255})) << s;
            // Title band: the surface darkened by 0.15.
            const Px band = at(shot, x + w / 3, y + 8);
            // On the wide window x + w / 3 is 160, well clear of the left ornament, which ends
            // near 36.
            const Px under = at(plain, x + w / 3, y + 8);
            EXPECT_TRUE(chrome_test::near(
                band, {Px::value_type(under[0] * 0.85f), Px::value_type(under[1] * 0.85f),
                       Px::value_type(under[2] * 0.85f), 255}))
                << s;
            // Content: the surface itself.
            EXPECT_TRUE(
                chrome_test::near(at(shot, x + w / 2, y + h / 2), at(plain, x + w / 2, y + h / 2)))
                << s;
        }
    }

    // The gaps of 10 between neighbours and 20 between the rows leave room for each 6 wide shadow,
    // so the shadow samples fall on backdrop. The first is 450 wide because ornaments need more
    // than 400.
    static constexpr gfx::Rect RECTS[5] = {{10, 10, 450, 120},
                                           {10, 150, 105, 130},
                                           {125, 150, 105, 130},
                                           {240, 150, 105, 130},
                                           {355, 150, 105, 130}};
    testing_support::TempDir install;
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    // Declared after seam, which it is built from, and after install, so it is destroyed before
    // the temporary directory goes.
    ka::preload::Preloader store{seam, false};
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(WindowScreen, EveryStyleWithoutAnInstall) {
    backdrop();
    surfaces_only();
    const gfx::Image plain = gfx::read_screen();
    backdrop();
    draw_windows();
    const gfx::Image shot = gfx::read_screen();
    check_parts(shot, plain);
    same_as_reviewed(shot, "styled_windows_plain.png");
}

TEST_F(WindowScreen, EveryStyleWithFixtureArt) {
    std::vector<Px> steel;
    for (int i = 0; i < 8; ++i) {
        // Eight greys from 120 to 232; the blue, 10 higher, ends at 242 and still fits a byte.
        const auto v = std::uint8_t(120 + 16 * i);
        steel.push_back({v, v, std::uint8_t(v + 10), 255});
    }
    put("Windows/SteelLine.lit", piece_test::bmp_of(4, 2, steel));
    put("Windows/Corner-Left.lit", chrome_test::bmp(24, 20, {200, 200, 200, 255}));
    put("Windows/Corner-Right.lit", chrome_test::bmp(24, 20, {200, 200, 200, 255}));
    put("Windows/CloseButtonGreen-Up.lit", chrome_test::bmp(10, 10, {40, 200, 60, 255}));
    put("Windows/CloseButtonRed-Up.lit", chrome_test::bmp(10, 10, {220, 40, 30, 255}));
    put("Windows/Win-paper.lit", chrome_test::bmp(16, 16, {190, 170, 130, 255}));
    put("Windows/Win-marble.lit", chrome_test::bmp(16, 16, {150, 150, 160, 255}));
    put("Windows/Win-red.lit", chrome_test::bmp(16, 16, {160, 60, 40, 255}));
    // Called once the files are in place, because a source that is looked up and missing is
    // remembered as absent.
    chrome::set_install(install.path());
    backdrop();
    surfaces_only();
    const gfx::Image plain = gfx::read_screen();
    backdrop();
    draw_windows();
    const gfx::Image shot = gfx::read_screen();
    check_parts(shot, plain);
    // The ornaments show on the wide marble window only: tinted (0.55, 0.8, 0.7, 0.8).
    const Px ornament = at(shot, 10 + 1 + 5, 10 + 12);
    // The grey 200 of the corner art is tinted to 110 red and 160 green before blending, so green
    // leads where the ornament shows.
    EXPECT_GT(ornament[1], ornament[0]);
    EXPECT_EQ(seam->decodes("Corner-Left.lit"), 1);
    same_as_reviewed(shot, "styled_windows_art.png");
}

// Only the shadow's part past an opaque window is drawn; the frame is the
// whole shadow's, pixel for pixel, also on windows at fractional places.
TEST_F(WindowScreen, TheShadowHiddenUnderTheWindowIsLeftOut) {
    // Paints the same scene with the shadow whole or cut, and puts the switch back to false before
    // returning so that later draws are not affected.
    const auto shot = [](bool whole) {
        chrome::detail::WHOLE_SHADOW.slot() = whole;
        backdrop();
        draw_windows();
        for (std::uint8_t s = 0; s < 5; ++s) {
            const gfx::Rect& r = RECTS[s];
            // A second window of each style inside the first, so its shadow falls on painted
            // surface and not on plain backdrop. Style 1 lands at x 41.37, y 170.61 and is 55.94
            // wide: its edges cross pixels, where a cut that rounded differently would show.
            chrome::window_styled({r.x + 30.37f + s, r.y + 20.61f, r.w * 0.53f + 0.29f, 40.45f}, "",
                                  s, false, std::nullopt, 1.0f);
        }
        gfx::flush();
        chrome::detail::WHOLE_SHADOW.slot() = false;
        return gfx::read_screen();
    };
    // The cut applies to opaque windows, so without this the comparison below could pass with
    // nothing left out.
    ASSERT_TRUE(chrome::surface_opaque(chrome::SurfaceKind::Marble));
    const gfx::Image cut = shot(false);
    EXPECT_EQ(cut.bytes, shot(true).bytes);
    // Two pictures that both lacked a shadow would also be equal; this sample shows that there is
    // one.
    EXPECT_TRUE(chrome_test::near(at(cut, 10 + 450 + 3, 10 + 20), {58, 71, 84, 255}));
}

TEST_F(WindowScreen, TooltipAtFullFadeOverAKnownBackdrop) {
    put("Windows/Win-marble.lit", chrome_test::bmp(16, 16, {150, 150, 160, 255}));
    chrome::set_install(install.path());
    // The marble as drawn at full opacity.
    backdrop();
    chrome::surface_alpha({100, 100, 200, 100}, chrome::SurfaceKind::Marble, 1.0f);
    gfx::flush();
    // Read back instead of taken as the file's 150, 150, 160, so the expected mix does not depend
    // on how the surface alters its art.
    const Px marble = at(gfx::read_screen(), 125, 125);
    backdrop();
    ui::widgets::POINTER.slot() = gfx::Vec2{100, 100};
    const float a = 160.0f / 255.0f;
    ui::widgets::tooltip_content({{"Gold", {1, 1, 1, 1}}}, a);
    gfx::flush();
    ui::widgets::POINTER.slot().reset();
    const gfx::Image shot = gfx::read_screen();
    // Marble at a over the backdrop, then the dark wash at 0.2 a.
    Px want{0, 0, 0, 255};
    const float wash[3] = {0.0f, 0.05f, 0.03f};
    for (std::size_t c = 0; c < 3; ++c) {
        // With a marble red of 150, for example, a = 0.627 over the backdrop's 90 gives 127.6; the
        // wash has no red and covers 0.125 of it, which leaves 111.
        const float under = a * marble[c] + (1 - a) * BACKDROP[c];
        want[c] = Px::value_type(0.2f * a * wash[c] * 255 + (1 - 0.2f * a) * under);
    }
    EXPECT_TRUE(chrome_test::near(at(shot, 125, 125), want));
    // The box starts 18 right of and below the pointer.
    EXPECT_TRUE(chrome_test::near(at(shot, 116, 125), BACKDROP));
    // Together with the check at 116 this pins the left edge: 100 + 18 = 118 is the first column
    // of the box.
    EXPECT_FALSE(chrome_test::near(at(shot, 118, 125), BACKDROP));
}

}  // namespace
