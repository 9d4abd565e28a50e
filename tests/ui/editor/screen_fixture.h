// The editor's screen in a 1280 × 800 test window, over the built-in
// content, with the form frames of `FormTest`; what the frames set is put
// back after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "form_fixture.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/editor/screen.h"
#include "ui/input/input.h"

namespace editor_test {

inline std::shared_ptr<const rules::content::Content> builtin() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

// A test window the size of the screen the frames lay out; the modal
// windows' marble buttons are textures.
class WindowTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    }
    void TearDown() override {
        ui::display::TEXT_SIZE.store(1.0f);
        ui::input::HELD.slot() = false;
        ui::frame_state::SCREEN.slot() = {};
        gfx::close_window();
        FormTest::TearDown();
    }
};

// The editor's screen on a new map.
class ScreenTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        screen.emplace(nullptr, nullptr, builtin());
    }
    void TearDown() override {
        screen.reset();
        WindowTest::TearDown();
    }

    std::optional<ui::editor::EditorScreen> screen;
};

}  // namespace editor_test
