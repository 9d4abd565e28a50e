// Scripted input frames with a GL window open for the chrome's textures:
// the window is small, the screen the widgets see is 800 x 600.
#pragma once

#include <gtest/gtest.h>

#include "gfx/input.h"
#include "ui/audio/cue.h"
#include "ui/chrome/piece_fixture.h"
#include "ui/input.h"
#include "ui/pointer.h"
#include "ui/widgets/button.h"
#include "ui/widgets/fonts.h"

namespace dialog_test {

// Writes straight into the shared gfx::Input, so no system events are needed. A test calls next()
// first, then scripts its keys and buttons.
class WindowInput : public piece_test::Pieces {
  protected:
    static constexpr float SW = 800.0f;
    static constexpr float SH = 600.0f;
    void SetUp() override {
        Pieces::SetUp();
        // The input and widget slots outlive a test, so they are cleared on both sides of it and
        // nothing carries over.
        clean();
    }
    void TearDown() override {
        clean();
        Pieces::TearDown();
    }
    static void clean() {
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
        ui::input::HELD.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::POINTER.slot().reset();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        ui::audio::CUES.slot().clear();
    }
    static gfx::Input& in() { return gfx::input_mut(); }
    static void next() { in().begin_frame(); }
    // The key stays in the held list until release() takes it out. Pressing twice lists it twice,
    // and release() erases both entries.
    static void press(gfx::Key k) {
        in().held.push_back(k);
        in().pressed.push_back(k);
    }
    static void release(gfx::Key k) {
        std::erase(in().held, k);
        in().released.push_back(k);
    }
    static void button(gfx::MouseButton b, bool down) {
        // Each button has one bit, so number 2 gives 1 << 2 = 4.
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(b));
        if (down) {
            in().buttons_held |= bit;
            in().buttons_pressed |= bit;
        } else {
            // The complement is computed as an int, hence the cast back to eight bits.
            in().buttons_held &= static_cast<std::uint8_t>(~bit);
            in().buttons_released |= bit;
        }
    }
};

}  // namespace dialog_test
