// The building window's screenshot suites: a 1280 x 800 offscreen window with
// the embedded faces at window scale 1, the building screen's slots emptied
// around each test, and a search of a read-back for a colour.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "i18n.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {

class ShotsWindow : public chrome_test::ChromeWindow {
  protected:
    static constexpr int SW = 1280;
    static constexpr int SH = 800;

    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
    }
    void TearDown() override {
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        i18n::set_lang(i18n::Lang::En);
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    // Whether a pixel of `img` is within `tolerance` of `want` in each of
    // red, green and blue.
    static bool has_colour(const gfx::Image& img, std::array<int, 3> want, int tolerance) {
        for (std::uint32_t y = 0; y < img.height; ++y)
            for (std::uint32_t x = 0; x < img.width; ++x) {
                const std::uint32_t v = img.pixel(x, y);
                const int p[3] = {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255)};
                if (std::abs(p[0] - want[0]) <= tolerance &&
                    std::abs(p[1] - want[1]) <= tolerance && std::abs(p[2] - want[2]) <= tolerance)
                    return true;
            }
        return false;
    }

    std::unique_ptr<ui::display::WindowScale> scale;
    FakeMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
};

}  // namespace town_test
