// Pill and close buttons: which art each state shows, the drawn forms and
// the close button's finger square on touch displays.
#include "ui/kit/chrome/pill.h"
#include "ui/kit/chrome/pieces.h"

#include <gtest/gtest.h>

#include "ui/input/input.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using Painted = piece_test::Kind;

// Draws pill and close buttons under a scripted pointer and checks the paint log and hit
// rectangles they give. A test that wants art writes it into the fixture install and calls
// use_install, then sets the pointer with hold and draws; without art the drawn forms appear. The
// log grows across the draws of a test, so slice_texture reads the newest entry, and a test that
// indexes from 0 calls clear_log between draws. The pointer is shared gfx input, so TearDown
// empties it before the base class finishes.
class Pills : public piece_test::Pieces {
  protected:
    void TearDown() override {
        gfx::input_mut() = {};
        Pieces::TearDown();
    }
    // This frame's pointer, the left button held from a press on it.
    static void hold(float x, float y, bool down) {
        // The pointer is written between the two begin_frame calls, so the UI's frame starts with
        // it in place. Passing down as false adds no bits and clears none here; no test goes from
        // held to released.
        gfx::Input& in = gfx::input_mut();
        in.begin_frame();
        in.mouse = {x, y};
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(gfx::MouseButton::Left));
        if (down) {
            in.buttons_pressed |= bit;
            in.buttons_held |= bit;
        }
        ui::input::begin_frame({});
    }
    std::optional<gfx::TextureId> slice_texture() {
        const auto slices = of(Painted::ThreeSlice);
        if (slices.empty()) return std::nullopt;
        return slices.back().texture;
    }
};

TEST_F(Pills, ArtByState) {
    art("smb-up", chrome_test::bmp(30, 20, {0, 0, 255, 255}));
    art("smb-down", chrome_test::bmp(30, 20, {0, 255, 0, 255}));
    art("smb-disable", chrome_test::bmp(30, 20, {90, 90, 90, 255}));
    use_install();
    const gfx::Rect r{10, 10, 100, 30};
    hold(500, 500, false);
    chrome::pill_button(r, "A", true, false);
    EXPECT_EQ(slice_texture(), chrome::win_fx("smb-up", 1)->id());
    EXPECT_EQ(of(Painted::ThreeSlice).back().thickness, 12.0f);
    // (20, 20) lies inside r, which spans 10 to 110 by 10 to 40; (500, 500) did not. The hold
    // lasts for the three draws below.
    hold(20, 20, true);
    chrome::pill_button(r, "A", true, false);
    EXPECT_EQ(slice_texture(), chrome::win_fx("smb-down", 1)->id());
    chrome::pill_button(r, "A", true, true);  // selected: effect 5
    EXPECT_EQ(slice_texture(), chrome::win_fx("smb-down", 5)->id());
    chrome::pill_button(r, "A", false, false);  // disabled, whatever is held
    EXPECT_EQ(slice_texture(), chrome::win_fx("smb-disable", 1)->id());
}

TEST_F(Pills, DrawnFormsWithoutArt) {
    hold(20, 20, false);
    chrome::pill_button({10, 10, 100, 30}, "A", true, true);
    EXPECT_EQ(log()[0].color, (gfx::Color{0.15f, 0.55f, 0.15f, 1.0f}));
    EXPECT_EQ(log()[1].color, (gfx::Color{1.0f, 0.82f, 0.42f, 1.0f}));  // hovered edge
    EXPECT_EQ(log()[1].thickness, 1.5f);
    clear_log();
    chrome::pill_button({10, 10, 100, 30}, "A", false, false);
    EXPECT_EQ(log()[0].color, (gfx::Color{0.35f, 0.35f, 0.35f, 1.0f}));
    EXPECT_EQ(log()[1].color, chrome::STEEL_GREY);
    EXPECT_EQ(of(Painted::Text).back().color, (gfx::Color{0.8f, 0.8f, 0.8f, 1.0f}));
    // The close button's square and its cross inset by a quarter.
    clear_log();
    chrome::close_button(100, 100, 20, true, 1);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{100, 100, 20, 20}));
    EXPECT_EQ(log()[0].color, (gfx::Color{0.05f, 0.08f, 0.06f, 1.0f}));
    EXPECT_EQ(log()[2].points, (std::vector<gfx::Vec2>{{105, 105}, {115, 115}}));
    EXPECT_EQ(log()[3].points, (std::vector<gfx::Vec2>{{115, 105}, {105, 115}}));
    EXPECT_EQ(log()[2].thickness, 2.0f);
}

TEST_F(Pills, CloseArtByVariantAndHold) {
    art("CloseButtonRed-Up", chrome_test::bmp(8, 8, {255, 0, 0, 255}));
    art("CloseButtonRed-Down2", chrome_test::bmp(8, 8, {128, 0, 0, 255}));
    art("CloseButtonGreen-Up", chrome_test::bmp(8, 8, {0, 255, 0, 255}));
    use_install();
    hold(105, 105, true);
    chrome::close_button(100, 100, 20, true, 1);
    chrome::close_button(100, 100, 20, false, 1);
    const auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 1u);  // no green Down2 art: the drawn form
    EXPECT_EQ(images[0].texture, chrome::win("CloseButtonRed-Down2")->id());
    EXPECT_EQ(images[0].rect, (gfx::Rect{100, 100, 20, 20}));
}

TEST_F(Pills, CloseFingerSquareOnTouchDisplays) {
    EXPECT_EQ(chrome::close_hit(100, 100, 20), (gfx::Rect{100, 100, 20, 20}));
    ui::display::DP.store(2.0f);
    // 88 wide, bottom-aligned 3 units below the button, kept on the screen.
    EXPECT_EQ(chrome::close_hit(100, 100, 20), (gfx::Rect{66, 35, 88, 88}));
    // Sideways the square is moved, at the top it is cut: a centre of 790 would start it at 746,
    // so it is pushed to 712 and stays 88 wide, while its bottom at 10 + 20 + 3 = 33 leaves 33 of
    // height.
    EXPECT_EQ(chrome::close_hit(780, 10, 20), (gfx::Rect{712, 0, 88, 33}));
    // The bottom is -40 + 20 + 3 = -17, above the screen, so the height stops at 0 instead of
    // going negative.
    EXPECT_EQ(chrome::close_hit(-40, -40, 20), (gfx::Rect{0, -17, 88, 0}));
}

}  // namespace
