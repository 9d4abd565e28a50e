// The pan frame's input side for the tests, and a pan frame of a test's own
// for drawing panned windows without the app's frame.
#pragma once

#include <utility>
#include <vector>

#include "gfx/types.h"
#include "ui/draw/pan.h"

namespace pan_test {

// Records the swipe areas and swallows handed to it; answers what the test sets.
struct FakeInput final : ui::pan::Input {
    std::vector<std::pair<gfx::Rect, ui::pan::Kind>> areas;
    bool drag = false;
    float y = 0.0f;
    bool press = false;
    int swallowed = 0;

    void swipe_area(gfx::Rect screen, ui::pan::Kind kind) override {
        areas.emplace_back(screen, kind);
    }
    bool drag_controls() override { return drag; }
    float pointer_y() override { return y; }
    bool pressed() override { return press; }
    void swallow() override { ++swallowed; }
};

// Begun with `in` (by default panning off and no window size, as before the
// app's first frame) and a FakeInput; ended when it goes.
class Frame {
  public:
    explicit Frame(const ui::pan::FrameInput& in = {}) { ui::pan::begin_frame(in, input); }
    ~Frame() { ui::pan::end_frame(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    FakeInput input;
};

}  // namespace pan_test
