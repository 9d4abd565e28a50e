// Headless frames of the studio's toolkit for body tests: one window at the
// top left drawing the body, each frame's synthetic input set before it
// starts, the texts a frame draws, and where an item of the window is.
#pragma once

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "ui/studio/commands.h"
#include "ui/studio/gui_frame.h"

namespace studio_frames {

inline constexpr const char* WINDOW = "##frames";

// Starts the toolkit's log of the texts drawn into the current window, as
// it writes them, into `drawn` until `ImGui::LogFinish` or the end of the
// first window the frame opens inside it. The log goes through a stream of
// its own, which the toolkit closes when the log ends.
inline void log_to(std::string& drawn) {
    static constexpr cookie_io_functions_t IO{
        nullptr,
        [](void* to, const char* text, std::size_t size) -> ssize_t {
            static_cast<std::string*>(to)->append(text, size);
            return static_cast<ssize_t>(size);
        },
        nullptr, nullptr};
    FILE* stream = fopencookie(&drawn, "w", IO);
    ASSERT_TRUE(stream);
    ImGui::LogBegin(ImGuiLogType_File, -1);
    ImGui::GetCurrentContext()->LogFile = stream;
}

class Frames : public ::testing::Test {
  protected:
    void SetUp() override { gfx::gui::set_headless_size(size); }

    // One frame of `body` in the window, the pointer resting off its items.
    void frame(const std::function<void()>& body,
               const std::function<void(gfx::Input&)>& input = {}) {
        gfx::Input& in = gfx::input_mut();
        in = gfx::Input{};
        in.mouse = {size.x - 40, size.y - 20};
        if (input) input(in);
        (void)ui::studio::gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(size.x, size.y));
        ImGui::Begin(WINDOW, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        if (logging) log_to(drawn);
        body();
        ImGui::LogFinish();
        ImGui::End();
        ui::studio::gui_frame::end();
    }

    // The texts one frame of `body` draws as the toolkit's log writes them
    // ("[ Save ]" for a button, "{ 100 % }" for a closed drop-down), up to
    // the end of the first tooltip or list it opens: ending a window of its
    // own ends the toolkit's log.
    std::string texts(const std::function<void()>& body,
                      const std::function<void(gfx::Input&)>& input = {}) {
        drawn.clear();
        logging = true;
        frame(body, input);
        logging = false;
        while (drawn.ends_with('\n')) drawn.pop_back();
        return drawn;
    }

    // Whether the item labelled `label` directly in the window holds the
    // keyboard (or the pointer's press).
    static bool active(const std::string& label) {
        ImGuiWindow* window = ImGui::FindWindowByName(WINDOW);
        return window &&
               ImGui::GetCurrentContext()->ActiveId == ImHashStr(label.c_str(), 0, window->ID);
    }

    // Gives the next field drawn the keyboard focus, over two frames.
    void focus(const std::function<void()>& body) {
        frame([&] {
            ImGui::SetKeyboardFocusHere();
            body();
        });
        frame(body);
    }
    // Ctrl+A, then Backspace: the focused field is emptied.
    void clear(const std::function<void()>& body) {
        const gfx::Key a = gfx::char_key('a');
        frame(body, [&](gfx::Input& in) {
            in.pressed = {gfx::Key::LeftControl, a};
            in.held = {gfx::Key::LeftControl, a};
        });
        frame(body);
        frame(body, [](gfx::Input& in) {
            in.pressed = {gfx::Key::Backspace};
            in.held = {gfx::Key::Backspace};
        });
        frame(body);
    }
    void type(const std::u32string& text, const std::function<void()>& body) {
        frame(body, [&](gfx::Input& in) { in.chars = text; });
    }
    void enter(const std::function<void()>& body) {
        frame(body, [](gfx::Input& in) {
            in.pressed = {gfx::Key::Enter};
            in.held = {gfx::Key::Enter};
        });
    }
    // A press and release of the pointer at `p`.
    void click(gfx::Vec2 p, const std::function<void()>& body) {
        frame(body, [&](gfx::Input& in) { in.mouse = p; });
        frame(body, [&](gfx::Input& in) {
            in.mouse = p;
            in.buttons_held = 1;
            in.buttons_pressed = 1;
        });
        frame(body, [&](gfx::Input& in) {
            in.mouse = p;
            in.buttons_released = 1;
        });
    }

    // Where the item labelled `label` directly in the window (or in the
    // window named `popup`, such as an open drop-down's "##Combo_00") is:
    // the first point of a coarse scan that hovers it, disabled items too.
    // `row` is the number a list row pushes as its id before its label.
    std::optional<gfx::Vec2> find(const std::string& label, const std::function<void()>& body,
                                  const char* popup = nullptr, std::optional<int> row = {}) {
        frame(body);
        ImGuiWindow* window = ImGui::FindWindowByName(popup ? popup : WINDOW);
        if (!window) return std::nullopt;
        const ImGuiID seed = row ? ImHashData(&*row, sizeof(int), window->ID) : window->ID;
        const ImGuiID id = ImHashStr(label.c_str(), 0, seed);
        for (float y = 3; y < size.y; y += 6)
            for (float x = 4; x < size.x; x += 10) {
                frame(body, [&](gfx::Input& in) { in.mouse = {x, y}; });
                if (ImGui::GetCurrentContext()->HoveredId == id) return gfx::Vec2{x, y};
            }
        return std::nullopt;
    }
    // A click on the item labelled `label`; false when there is none.
    bool click_item(const std::string& label, const std::function<void()>& body,
                    const char* popup = nullptr, std::optional<int> row = {}) {
        const auto at = find(label, body, popup, row);
        if (!at) return false;
        click(*at, body);
        return true;
    }

    ui::studio::commands::Keys keys;
    gfx::Vec2 size{640, 480};  // of the display and the window, set before SetUp

  private:
    bool logging = false;
    std::string drawn;
};

}  // namespace studio_frames
