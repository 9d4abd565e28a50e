// Marble and defeat buttons read back from the screen: the Btn art chosen by
// width on a temporary install of one-colour BMP pictures, the grey Up art
// of a disabled button, the drawn fallback frames, and a picture of the
// button states compared with a reviewed one.
#include "ui/kit/chrome/marble.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gfx/gfx.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace marble_test {

namespace chrome = ui::chrome;
using chrome_test::bmp;
using chrome_test::near;
using chrome_test::Px;
using chrome_test::screen_at;

// The sampled points and the reviewed picture both depend on this size. Changing it makes the size
// checks in StatesPicture fail until that picture is made anew.
constexpr int WIN_W = 320;
constexpr int WIN_H = 200;

// Unlike the suites that read the paint log, these tests draw into a real window and sample its
// pixels. The font settings they touch are global, so they are set for each test and put back
// after it.
class Marble : public chrome_test::ChromeWindow {
  protected:
    // Runs once for the whole suite, so all the tests share one window and its graphics context.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(WIN_W, WIN_H));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Modern;
        ui::ka_font::NATIVE_METRICS.slot() = false;
    }
    void TearDown() override {
        ChromeWindow::TearDown();
        // Sets a fixed mode and does not restore a remembered one. The slots emptied below would
        // otherwise carry this suite's fonts over into later tests.
        ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Original;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
    }

    // Each picture has a colour of its own, so one sampled pixel tells which file was drawn. Only
    // Btn1 gets a Down picture, so a pressed button that is to show its art must be narrower than
    // 110.
    void put_buttons() {
        put(install.path(), "Windows/Btn1Up.lit", bmp(32, 16, BTN1_UP));
        put(install.path(), "Windows/Btn1Down.lit", bmp(32, 16, BTN1_DOWN));
        put(install.path(), "Windows/Btn2Up.lit", bmp(32, 16, BTN2_UP));
        put(install.path(), "Windows/Btn3Up.lit", bmp(32, 16, BTN3_UP));
        chrome::set_install(install.path());
    }

    static constexpr Px BTN1_UP{200, 100, 50, 255};
    static constexpr Px BTN1_DOWN{20, 180, 60, 255};
    static constexpr Px BTN2_UP{40, 60, 220, 255};
    static constexpr Px BTN3_UP{230, 230, 20, 255};
};

TEST_F(Marble, ArtByWidth) {
    // The limits belong to the wider art: below 110 is Btn1, from 110 up to but not including 145
    // is Btn2, and from 145 on is Btn3.
    EXPECT_EQ(chrome::marble_art(109.0f), "Btn1");
    EXPECT_EQ(chrome::marble_art(109.99f), "Btn1");
    EXPECT_EQ(chrome::marble_art(110.0f), "Btn2");
    EXPECT_EQ(chrome::marble_art(144.9f), "Btn2");
    EXPECT_EQ(chrome::marble_art(145.0f), "Btn3");
    put_buttons();
    chrome::marble_frame({0, 0, 109, 30}, true, false, false);
    chrome::marble_frame({0, 40, 110, 30}, true, false, false);
    chrome::marble_frame({0, 80, 145, 30}, true, false, false);
    chrome::marble_frame({160, 0, 109, 30}, true, true, false);
    // Disabled and pressed: the grey Up picture, never Down.
    chrome::marble_frame({160, 40, 109, 30}, false, true, false);
    // Draws are batched, so they must be flushed before the screen is read; otherwise the samples
    // could miss them.
    gfx::flush();
    EXPECT_TRUE(near(screen_at(50, 15), BTN1_UP));
    EXPECT_TRUE(near(screen_at(50, 55), BTN2_UP));
    EXPECT_TRUE(near(screen_at(50, 95), BTN3_UP));
    EXPECT_TRUE(near(screen_at(210, 15), BTN1_DOWN));
    EXPECT_TRUE(near(screen_at(210, 55), (Px{111, 111, 111, 255})));
}

TEST_F(Marble, FallbackFrames) {
    struct Case {
        bool enabled, pressed, hovered;
        Px fill, outline;
    };
    const Px light{204, 204, 214, 255};
    const Px dark{77, 79, 87, 255};
    // No buttons are installed here, so the frames are drawn. An enabled frame has a fill for each
    // mix of pressed and hovered, while a disabled one ignores both and changes its outline as
    // well.
    const Case cases[] = {
        {true, false, false, {26, 64, 48, 255}, light},
        {true, true, false, {41, 92, 71, 255}, light},
        {true, false, true, {115, 15, 8, 255}, light},
        {true, true, true, {140, 23, 10, 255}, light},
        {false, false, false, {51, 56, 54, 255}, dark},
        {false, true, true, {51, 56, 54, 255}, dark},
    };
    for (const Case& c : cases) {
        // Each case is drawn at the same place, so the frame is cleared first and a sample cannot
        // pass on what the case before left there.
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        chrome::marble_frame({10, 10, 100, 40}, c.enabled, c.pressed, c.hovered);
        gfx::flush();
        EXPECT_TRUE(near(screen_at(60, 30), c.fill)) << c.enabled << c.pressed << c.hovered;
        EXPECT_TRUE(near(screen_at(10, 30), c.outline)) << c.enabled << c.pressed << c.hovered;
        // The samples step inwards from the edge: offsets 0 and 1 are the outline, offset 2 is the
        // inner outline and offset 3 is the fill again.
        EXPECT_TRUE(near(screen_at(11, 11), c.outline));
        // The inner outline: half black over the fill, inset by 2.
        const Px inner{static_cast<std::uint8_t>(c.fill[0] / 2),
                       static_cast<std::uint8_t>(c.fill[1] / 2),
                       static_cast<std::uint8_t>(c.fill[2] / 2), 255};
        EXPECT_TRUE(near(screen_at(12, 30), inner)) << c.enabled << c.pressed << c.hovered;
        EXPECT_TRUE(near(screen_at(13, 30), c.fill));
    }
}

TEST_F(Marble, DefeatButtonsUseTheirArtOnlyWhenEnabled) {
    put_buttons();
    // The labels are empty so that no text can cover the sampled middle of a button.
    chrome::defeat_button({0, 0, 109, 30}, "", true, false);
    chrome::defeat_button({0, 40, 109, 30}, "", false, false);
    chrome::defeat_button_art({0, 80, 109, 30}, "Btn3", "", false);
    // No picture has this name, so the button falls back to the marble frame. That picks its art
    // by width again, and 109 pressed gives the Btn1 Down colour.
    chrome::defeat_button_art({160, 80, 109, 30}, "Nothing", "", true);
    gfx::flush();
    const Px art = screen_at(50, 15);
    EXPECT_FALSE(near(art, BTN1_UP));  // effect 8 changed it
    EXPECT_FALSE(near(art, (Px{0, 0, 0, 255})));
    EXPECT_TRUE(near(screen_at(50, 55), (Px{111, 111, 111, 255})));  // the marble frame's grey
    EXPECT_FALSE(near(screen_at(50, 95), (Px{0, 0, 0, 255})));
    // Without its art: the marble frame, pressed.
    EXPECT_TRUE(near(screen_at(210, 95), BTN1_DOWN));
}

// The states side by side in the embedded faces, against the reviewed
// picture; the drawn one is written to the temporary folder on a mismatch.
TEST_F(Marble, StatesPicture) {
    // The loader finds no font file and the reporter stays silent, which leaves the embedded
    // faces. The picture then does not depend on the fonts of the machine.
    ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                    [](std::string_view) {});
    *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
    // Only the width of 110 below selects Btn2. Widths of 150 select Btn3 and those of 80 and 100
    // select Btn1, neither of which is installed.
    put(install.path(), "Windows/Btn2Up.lit", bmp(32, 16, BTN2_UP));
    chrome::set_install(install.path());
    const ui::display::WindowScale at_one(1.0f);
    chrome::marble_button({4, 4, 150, 36}, "Idle", true, false);
    chrome::marble_button({164, 4, 150, 36}, "Pressed", true, true);
    chrome::marble_button({4, 48, 150, 36}, "Disabled", false, false);
    chrome::marble_frame({164, 48, 150, 36}, true, false, true);
    chrome::marble_button_wrapped({4, 92, 100, 60}, "Two lines", true, false);
    chrome::marble_button({114, 92, 110, 36}, "Art", true, false);
    chrome::marble_button_sized({234, 92, 80, 36}, "Small", true, false, 12.0f);
    chrome::defeat_button({4, 160, 150, 36}, "Defeat", true, false);
    gfx::flush();
    gfx::Image shot = gfx::read_screen();
    // Alpha is made the same everywhere, so only visible colour can count as a difference.
    shot.make_opaque();
    const std::filesystem::path reviewed =
        testing_support::data_dir() / "ui" / "kit" / "chrome" / "marble_states.png";
    // The variable names a folder that must already exist. The picture is written before the
    // reviewed one is read, so pointing it at the reviewed folder makes the test compare the new
    // picture with itself.
    if (const char* out = std::getenv("MORVEK_WRITE_PICTURES")) {
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(out) / "marble_states.png", shot));
    }
    auto want = gfx::read_png(reviewed);
    ASSERT_TRUE(want) << want.error();
    // The loop below indexes both pictures with one counter, so differing sizes must end the test
    // here.
    ASSERT_EQ(want->width, shot.width);
    ASSERT_EQ(want->height, shot.height);
    std::size_t off = 0;
    for (std::size_t i = 0; i < shot.bytes.size(); ++i) {
        // Channels are counted, not pixels, and a difference of exactly 24 still passes.
        if (std::abs(int(shot.bytes[i]) - int(want->bytes[i])) > 24) ++off;
    }
    // Up to one channel in 200 may be off. With four bytes a pixel, 320 x 200 has 256000 channels,
    // so 1280 are allowed.
    if (off > shot.bytes.size() / 200) {
        (void)gfx::write_png(install.path() / "marble_states.png", shot);
        ADD_FAILURE() << off
                      << " channels differ; drawn: " << (install.path() / "marble_states.png");
    }
}

}  // namespace marble_test
