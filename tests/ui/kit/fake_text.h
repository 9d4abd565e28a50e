// A fake text face for the widget and chrome tests: every character is half
// the size wide, and each drawn text is noted in the paint log.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"
#include "ui/kit/paint.h"
#include "ui/text/text.h"

namespace paint_test {

inline gfx::TextSize fake_measure(std::string_view text, float size) {
    float n = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        base::unicode::next_lossy(text, pos);
        n += 1.0f;
    }
    return {0.5f * size * n, size, 0.8f * size};
}

// Installs the face for its lifetime.
class FakeText {
  public:
    FakeText() {
        seam_.measure = fake_measure;
        seam_.draw = [](std::string_view text, float x, float y, float size, gfx::Color colour) {
            ui::paint::note({.kind = ui::paint::Kind::Text,
                             .rect = {x, y, fake_measure(text, size).width, size},
                             .color = colour,
                             .text = std::string(text)});
        };
        ui::widgets::SEAM.slot() = &seam_;
    }
    ~FakeText() { ui::widgets::SEAM.slot() = nullptr; }
    FakeText(const FakeText&) = delete;
    FakeText& operator=(const FakeText&) = delete;

  private:
    ui::widgets::TextSeam seam_;
};

}  // namespace paint_test
