// A clean input layer on this thread, fed synthetic framework frames (no
// window: the framework's input state is a plain writable record).
#pragma once

#include <gtest/gtest.h>

#include "gfx/input.h"
#include "gfx/window.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_targets.h"

namespace ui_test {

// A key or button pressed or let go in the platform layer's frame input.
void press_key(gfx::Key k);
void release_key(gfx::Key k);
void set_button(gfx::MouseButton b, bool down);

class InputTest : public ::testing::Test {
  protected:
    static constexpr float W = 800.0f;
    static constexpr float H = 600.0f;

    void SetUp() override;
    void TearDown() override;

    static void reset();

    static gfx::Input& in() { return gfx::input_mut(); }

    // A new framework frame: what belongs to the last one is forgotten.
    static void next() {
        in().begin_frame();
        ui::clock::FRAMES.store(ui::clock::FRAMES.load() + 1);
    }
    static void press(gfx::Key k) { press_key(k); }
    static void release(gfx::Key k) { release_key(k); }
    static void button(gfx::MouseButton b, bool down) { set_button(b, down); }

  private:
    bool shot_ = false;
    double step_ = 0.0;
    std::uint64_t frames_ = 0;
};

}  // namespace ui_test
