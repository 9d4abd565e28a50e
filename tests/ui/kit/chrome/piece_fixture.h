// The chrome pieces' tests: a window for the textures, the UI scale at 1, the
// paint log on, and BMP pictures of any pixels for a fixture install.
#pragma once

#include <gtest/gtest.h>

#include "ui/kit/fake_text.h"

#include <memory>
#include <string>
#include <vector>

#include "ui/core/frame_state.h"
#include "ui/display/display.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"

namespace piece_test {

using chrome_test::Px;
using Kind = ui::paint::Kind;
using Shapes = std::vector<ui::paint::Shape>;

// A top-down 32-bit BMP with the given pixels, row by row.
inline std::string bmp_of(std::uint32_t w, std::uint32_t h, const std::vector<Px>& pixels) {
    std::string b = chrome_test::bmp(w, h, {0, 0, 0, 255});
    for (std::size_t i = 0; i < pixels.size() && i < std::size_t{w} * h; ++i) {
        b[54 + i * 4] = static_cast<char>(pixels[i][2]);
        b[54 + i * 4 + 1] = static_cast<char>(pixels[i][1]);
        b[54 + i * 4 + 2] = static_cast<char>(pixels[i][0]);
    }
    return b;
}

class Pieces : public chrome_test::ChromeWindow {
  protected:
    paint_test::FakeText fake_text;
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::display::DP.store(0.0f);
        ui::frame_state::SCREEN.slot() = {800.0f, 600.0f, 1.0f};
        ui::paint::LOG.slot().emplace();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        ui::display::DP.store(0.0f);
        scale.reset();
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    // Windows/<name>.lit of the fixture install.
    void art(const std::string& name, const std::string& bytes) {
        put(install.path(), "Windows/" + name + ".lit", bytes);
    }
    void use_install() { ui::chrome::set_install(install.path()); }
    static Shapes& log() { return *ui::paint::LOG.slot(); }
    static Shapes of(Kind kind) {
        Shapes out;
        for (const auto& s : log())
            if (s.kind == kind) out.push_back(s);
        return out;
    }
    static void clear_log() { log().clear(); }

    std::unique_ptr<ui::display::WindowScale> scale;
};

}  // namespace piece_test
