// Text faces stood in for by a seam: every character 10 pixels wide, and
// each drawn text recorded.
#pragma once

#include <string>
#include <vector>

#include "../input/input_fixture.h"
#include "ui/core/display.h"
#include "ui/input/focus.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/text/text.h"

namespace kit_test {

struct Drawn {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
};

class Seam {
  public:
    Seam() {
        seam_.measure = [](std::string_view text, float size) {
            const auto n = static_cast<float>(ui::text_edit::char_count(text));
            return ui::widgets::TextSize{10.0f * n, size, 0.8f * size};
        };
        seam_.draw = [this](std::string_view text, float x, float y, float size, gfx::Color) {
            drawn.push_back({std::string(text), x, y, size});
        };
        ui::widgets::SEAM.slot() = &seam_;
    }
    ~Seam() { ui::widgets::SEAM.slot() = nullptr; }
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    std::vector<Drawn> drawn;

  private:
    ui::widgets::TextSeam seam_;
};

// Input driven by the test, text through the seam, and the kit's per-thread
// widget state cleared before and after each test.
class KitTest : public ui_test::InputTest {
  protected:
    Seam seam_;

    void SetUp() override {
        InputTest::SetUp();
        clear();
    }
    void TearDown() override {
        clear();
        InputTest::TearDown();
    }
    static void clear() {
        namespace w = ui::widgets;
        w::POPUP.slot().reset();
        w::PICKED.slot().reset();
        w::CLAIMED.slot() = false;
        w::BUTTON_CAPTURE.slot().reset();
        w::DRAG.slot().reset();
        w::KEYBOARD_WANTED.slot() = false;
        ui::display::KEYBOARD_CLOSED.store(false);
    }
};

}  // namespace kit_test
