// The map editor in the program on the offscreen driver, opened with
// --editor (the main menu's Editor entry opens the package studio), on the
// fixed clock with the built-in faces and the user's maps folder in the
// run's own folder: its notice, clicks and typing on the drawn texts, and
// the screen compared with reviewed pictures.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "../windows/town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/display/display_mode.h"
#include "ui/editor/screen.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace editor_program {

using town_program::click;

class EditorProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::display::TEXT_SIZE.store(1.0f);
        window.close();
    }
    // The program started into the editor, its notice up.
    void open(int w, int h, std::string_view language) {
        ASSERT_TRUE(window.open(w, h));
        testing_support::write_file(window.dir / "saves" / "settings.json",
                                    R"({"language":")" + std::string(language) + R"("})");
        ui::text_probe::detail::FORCE_ON.slot() = true;
        task.emplace(host, std::vector<std::string>{"morvek", "--editor"}, ui_test::quiet_hooks());
        task->startup();
        town_program::settle_size(*task, w, h);
        // The start-up nudges widen the window by a pixel for a while; how
        // many frames in they come depends on how long the install took to
        // load, so the pictures wait until they are over.
        for (int i = 0; i < 600 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task->frame());
        town_program::settle_size(*task, w, h);
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Editor);
        screen = task->app().editor_screen.get();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(task->app().editor_notice);
    }
    std::optional<gfx::Vec2> drawn(std::string_view text) const {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    // The first text drawn that starts so.
    std::optional<gfx::Vec2> drawn_starting(std::string_view start) const {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(start)) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    void keys(std::initializer_list<char> letters) {
        for (char ch : letters) {
            gfx::input_mut().pressed.push_back(gfx::char_key(ch));
            gfx::input_mut().held.push_back(gfx::char_key(ch));
            ASSERT_TRUE(task->frame());
            gfx::input_mut().held.clear();
            ASSERT_TRUE(task->frame());
        }
    }
    void key(gfx::Key k) {
        gfx::input_mut().pressed.push_back(k);
        gfx::input_mut().held.push_back(k);
        ASSERT_TRUE(task->frame());
        gfx::input_mut().held.clear();
        ASSERT_TRUE(task->frame());
    }
    // Ctrl+A over the focused field, then the text typed and Enter.
    void select_all() {
        gfx::Input& in = gfx::input_mut();
        in.held = {gfx::Key::LeftControl, gfx::char_key('A')};
        in.pressed = {gfx::char_key('A')};
        ASSERT_TRUE(task->frame());
        in.held.clear();
    }
    void type(std::u32string text) {
        select_all();
        gfx::Input& in = gfx::input_mut();
        in.chars = std::move(text);
        ASSERT_TRUE(task->frame());
        in.chars.clear();
        key(gfx::Key::Enter);
    }
    void press(std::string_view label) {
        ASSERT_TRUE(task->frame());
        const auto at = drawn(label);
        ASSERT_TRUE(at) << label;
        click(*task, *at);
    }
    void shot(const std::string& name, int w, int h) {
        gfx::input_mut().mouse = {-50, -50};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(w, h), "ui/editor/" + name + ".png");
    }
    void close_notice() {
        const auto ok = drawn(i18n::tr_ctx("button", "OK"));
        ASSERT_TRUE(ok);
        click(*task, *ok);
        ASSERT_FALSE(task->app().editor_notice);
    }

    town_program::ProgramWindow window;
    testing_support::EnvVar maps{"MORVEK_MAPS_DIR", (window.dir / "maps").string()};
    ui::GfxHost host;
    std::optional<ui::Task> task;
    ui::editor::EditorScreen* screen = nullptr;
};

}  // namespace editor_program
