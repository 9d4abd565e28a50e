// The game import's windows drawn offscreen with the embedded faces and no
// install: the download window at 24 %, the unpacking window, a notice, the
// replace confirmation and the options row, read back and compared with
// reviewed pictures; the notice's closing by an outside tap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {
namespace install_screen_tests {

namespace gi = ui::game_import;
namespace mi = ui::map_import;

// The reviewed pictures are compared with frames of this size, so a change here calls for new
// pictures. The values are integers because they are also template arguments of the suite.
constexpr int SW = 640;
constexpr int SH = 360;

// Each test draws into the offscreen window and reads the pixels back. The fixture brings the
// faces, chrome, scale and screen to a known state first, so that a picture does not depend on the
// test before it.
class InstallScreen : public chrome_test::WindowSuite<SW, SH> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        // The slot borrows the address of a member, so TearDown must take it out again before the
        // fixture is destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        gi::MODAL.slot().reset();
    }
    void TearDown() override {
        // Waiting comes first, so that no loading is still under way while the chrome is reset and
        // the preloader is taken out of its slot.
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        ui_test::forget_faces();
        gi::MODAL.slot().reset();
        ui::widgets::OUTSIDE_TAP.slot() = false;
    }
    template <class F>
    static gfx::Image frame(F draw) {
        // The callable runs at once, between clearing and reading back, so it may capture locals
        // by reference and hold expectations of its own.
        gfx::next_frame();
        gfx::clear_background({90 / 255.0f, 110 / 255.0f, 130 / 255.0f, 1});
        draw();
        return gfx::read_screen();
    }
    static std::uint32_t rgb(const gfx::Image& img, std::uint32_t x, std::uint32_t y) {
        // Alpha sits in the lowest byte, so the shift drops it and leaves red, green and blue as
        // 0xRRGGBB.
        return img.pixel(x, y) >> 8;
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/install/" + name);
    }

    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    // Built from seam, which therefore has to be declared before it.
    ka::preload::Preloader store{seam, false};
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(InstallScreen, TheDownloadWindowAt24Percent) {
    gdrive::Progress progress;
    // 10,485,760 of 43,000,000 bytes is about 24.4 %, which the probes below bracket at 20 % and
    // 30 % of the bar's width.
    const auto shot =
        frame([&] { gi::download_window(10'485'760, 43'000'000, &progress, "Loading the game"); });
    // The bar: window 460 wide, centred; its gold part ends near 24.4 %.
    ui::chrome::DRAWN_WINDOWS.slot().clear();
    // This second layout just yields the bar's place and comes after the shot, so it cannot alter
    // the picture. Its one short line gives the right height as long as the download text also
    // takes a single line.
    const auto framed = mi::frame_bar("Loading the game", {"x"}, 0.0f, true);
    ASSERT_TRUE(framed.bar.has_value());
    const gfx::Rect bar = *framed.bar;
    const auto gold_x = std::uint32_t(bar.x + bar.w * 0.2f);
    const auto empty_x = std::uint32_t(bar.x + bar.w * 0.3f);
    const auto y = std::uint32_t(bar.y + bar.h / 2);
    const auto gold = [](std::uint32_t px) {
        const int r = int(px >> 16), g = int((px >> 8) & 0xff), b = int(px & 0xff);
        // Each channel may be off by 2, which allows for rounding when the colour is drawn and
        // read back.
        return std::abs(r - 217) <= 2 && std::abs(g - 166) <= 2 && std::abs(b - 64) <= 2;
    };
    EXPECT_TRUE(gold(rgb(shot, gold_x, y))) << std::hex << rgb(shot, gold_x, y);
    EXPECT_FALSE(gold(rgb(shot, empty_x, y)));
    // Drawing the window without any input must not count as pressing its cancel button.
    EXPECT_FALSE(progress.cancelled());
    same_as_reviewed(shot, "download_window.png");
}

TEST_F(InstallScreen, UnpackingNoticeConfirmationAndOptionsRow) {
    same_as_reviewed(frame([] { gi::unpack_window(60, 100, "Update the game"); }),
                     "unpack_window.png");
    same_as_reviewed(frame([] {
                         mi::notice_window("Update the game",
                                           {"The game files are restored: 3 files."});
                     }),
                     "notice.png");
    gi::MODAL.slot() = gi::Confirm{gi::Pending{{.name = "game.zip"}, "/tmp/KA", {}}};
    same_as_reviewed(frame([] { gi::windows(); }), "confirm.png");
    EXPECT_TRUE(gi::MODAL.slot().has_value());  // no answer yet
    gi::MODAL.slot().reset();
    // The options row is drawn with a target set, and the slot is reset afterwards because
    // TearDown does not do it.
    gi::TARGET.slot() = "/tmp/KA";
    same_as_reviewed(frame([] {
                         // Both values of the flag go into one picture. The rows are 32 high and
                         // start 60 apart, so they do not overlap.
                         gi::settings_row({40, 40, 300, 32}, true);
                         gi::settings_row({40, 100, 300, 32}, false);
                     }),
                     "options_row.png");
    gi::TARGET.slot().reset();
}

TEST_F(InstallScreen, ANoticeClosesOnAnOutsideTapUnlessInputIsBlocked) {
    frame([] { EXPECT_FALSE(mi::notice_window("Add a map…", {"hello"})); });
    ui::widgets::OUTSIDE_TAP.slot() = true;
    ui::widgets::BLOCKED.slot() = true;
    frame([] { EXPECT_FALSE(mi::notice_window("Add a map…", {"hello"})); });
    ui::widgets::BLOCKED.slot() = false;
    // The same tap, still set after the blocked frame, closes the notice as soon as input is free.
    // So the block was what held it open.
    frame([] { EXPECT_TRUE(mi::notice_window("Add a map…", {"hello"})); });
    ui::widgets::OUTSIDE_TAP.slot() = false;

    // Return, unless the press was taken already; Escape.
    for (const auto key : {ui::widgets::keys::RETURN, ui::widgets::keys::ESCAPE}) {
        // Each key is tried both ways: a press already taken by something else leaves the notice
        // open, a fresh one closes it. Key and flag are set again before every frame.
        for (const bool swallowed : {true, false}) {
            ui::input::STATE.slot().injected_keys_last = {key};
            ui::widgets::SWALLOWED.slot() = swallowed;
            frame(
                [&] { EXPECT_EQ(mi::notice_window("Add a map…", {"hello"}), !swallowed) << key; });
        }
    }
    // TearDown does not clear these two slots itself, so the test leaves them as a later one
    // expects.
    ui::input::STATE.slot().injected_keys_last.clear();
    ui::widgets::SWALLOWED.slot() = false;
}

}  // namespace install_screen_tests
}  // namespace
