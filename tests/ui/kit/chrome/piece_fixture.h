// The chrome pieces' tests: a window for the textures, the UI scale at 1, the
// paint log on, and BMP pictures of any pixels for a fixture install.
#pragma once

#include <gtest/gtest.h>

#include "ui/kit/fake_text.h"

#include <memory>
#include <string>
#include <vector>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"

namespace piece_test {

using chrome_test::Px;
using Kind = ui::paint::Kind;
using Shapes = std::vector<ui::paint::Shape>;

// A top-down 32-bit BMP with the given pixels, row by row.
std::string bmp_of(std::uint32_t w, std::uint32_t h, const std::vector<Px>& pixels);

class Pieces : public chrome_test::ChromeWindow {
  protected:
    paint_test::FakeText fake_text;
    void SetUp() override;
    void TearDown() override;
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
