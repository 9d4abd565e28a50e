// Scripted input frames with a GL window open for the chrome's textures:
// the window is small, the screen the widgets see is 800 x 600.
#pragma once

#include <gtest/gtest.h>

#include "gfx/input.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/input/input.h"
#include "ui/input/input_fixture.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"

namespace dialog_test {

class WindowInput : public piece_test::Pieces {
  protected:
    static constexpr float SW = 800.0f;
    static constexpr float SH = 600.0f;
    void SetUp() override;
    void TearDown() override;
    static void clean();
    static gfx::Input& in() { return gfx::input_mut(); }
    static void next() { in().begin_frame(); }
    static void press(gfx::Key k) { ui_test::press_key(k); }
    static void release(gfx::Key k) { ui_test::release_key(k); }
    static void button(gfx::MouseButton b, bool down) { ui_test::set_button(b, down); }
};

}  // namespace dialog_test
