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
#include "runtime/i18n.h"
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

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Whether a pixel of `img` is within `tolerance` of `want` in each of
    // red, green and blue.
    static bool has_colour(const gfx::Image& img, std::array<int, 3> want, int tolerance);

    std::unique_ptr<ui::display::WindowScale> scale;
    FakeMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
};

}  // namespace town_test
