// A small form of the widget kit in a real offscreen window, driven by
// pushed SDL events: a text field, a scrolled list and a popup list.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/number_field.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/text/fonts.h"

namespace {

namespace w = ui::widgets;
namespace input = ui::input;

class Form : public ::testing::Test {
  protected:
    static constexpr int W = 480;
    static constexpr int H = 360;

    void SetUp() override {
        ASSERT_TRUE(gfx_test::open_test_window(W, H));
        input::STATE.slot() = {};
        input::SOURCES.slot() = {};
        ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None;
        clear();
        // The program's embedded faces, as the start-up road loads them.
        ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                        [](std::string_view) {});
        gfx::set_clipboard_text("");
        gfx::next_frame();
    }
    void TearDown() override {
        clear();
        input::STATE.slot() = {};
        w::FONT.slot().reset();
        w::FACE_FONTS.slot() = {};
        w::OWN_FONTS.slot() = {};
        w::OWN_DATA.slot() = {};
        w::FONTS_READY.slot() = false;
        gfx::close_window();
    }
    static void clear() {
        w::FOCUS.slot().reset();
        w::POPUP.slot().reset();
        w::PICKED.slot().reset();
        w::DRAG.slot().reset();
        w::SCROLL_DRAG.slot().reset();
        w::CLAIMED.slot() = false;
        w::BLOCKED.slot() = false;
        w::HELD.slot().clear();
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    static void mouse(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void key(SDL_Keycode k, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        push(e);
    }
    static void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, text);
        push(e);
    }
    static void wheel(float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = y;
        push(e);
    }

    // One frame of the form, as the app shell runs it: the screen, then
    // the open popup list with BLOCKED cleared.
    void frame() {
        gfx::next_frame();
        input::begin_frame({});
        w::track_held_key();
        w::CLAIMED.slot() = false;
        gfx::clear_background({0.2f, 0.22f, 0.25f, 1.0f});
        w::text_field_sized("Name", 20, 20, 200, 24, name, false, 17);

        // The list: ten rows of forty seen, the wheel over it, its bar.
        const gfx::Rect list{20, 70, 200, 200};
        if (w::mouse_in(list)) {
            const float turn = w::wheel();
            if (turn < 0) first = std::min<std::uint64_t>(first + 1, 30);
            if (turn > 0 && first > 0) --first;
        }
        for (std::uint64_t i = 0; i < 10; ++i) {
            const float shade = static_cast<float>((first + i) % 2) * 0.2f + 0.3f;
            gfx::draw_rectangle(20, 70 + 20.0f * static_cast<float>(i), 200, 20,
                                {shade, shade, shade, 1.0f});
        }
        w::scrollbar({224, 70, 16, 200}, first, 10, 40);

        const w::Choice c = w::dropdown("Colour", 260, 20, 150, choice, items);
        if (c.changed) choice = c.value;
        const w::NumberAnswer n = w::number_field("Count", 20, 300, 150, count, -5, 50);
        if (n.changed) count = n.value;

        if (w::popup_open()) {
            const bool blocked = w::BLOCKED.slot();
            w::BLOCKED.slot() = false;
            if (w::popup_frame()) {
                w::POPUP.slot().reset();
                w::CLAIMED.slot() = true;
            }
            w::BLOCKED.slot() = blocked;
        }
        w::fields_end_frame();
        w::sync_keyboard();
        gfx::flush();
    }

    std::string name = "Ada";
    std::uint64_t first = 0;
    std::int64_t choice = 3;
    std::int64_t count = 7;
    std::vector<w::PopupItem> items = [] {
        std::vector<w::PopupItem> out;
        for (int i = 0; i < 20; ++i) out.push_back({i, "Colour " + std::to_string(i)});
        return out;
    }();
};

TEST_F(Form, PushedEventsDriveTheWidgets) {
    // Focus the field at its end, type, delete a character.
    mouse(200, 30, true);
    frame();
    ASSERT_TRUE(w::FOCUS.slot());
    EXPECT_EQ(w::FOCUS.slot()->caret, 3u);
    mouse(200, 30, false);
    type("\xd0\x96uk");
    frame();
    EXPECT_EQ(name, "Ada\xd0\x96uk");
    key(SDLK_BACKSPACE);
    frame();
    key(SDLK_BACKSPACE, false);
    EXPECT_EQ(name, "Ada\xd0\x96u");
    // Ctrl+A, Ctrl+C copies it all.
    key(SDLK_LCTRL);
    key(SDLK_a);
    frame();
    key(SDLK_c);
    frame();
    key(SDLK_LCTRL, false);
    key(SDLK_a, false);
    key(SDLK_c, false);
    EXPECT_EQ(gfx::clipboard_text(), "Ada\xd0\x96u");

    // The wheel over the list and the bar's down arrow scroll it; the click
    // on the bar also takes the focus from the field at the frame's end.
    move(100, 150);
    wheel(-1);
    frame();
    EXPECT_EQ(first, 1u);
    mouse(232, 265, true);
    frame();
    mouse(232, 265, false);
    EXPECT_EQ(first, 2u);
    EXPECT_FALSE(w::FOCUS.slot());
    // The bar's pixels: the thumb (plain, no art) lies below the arrow.
    const gfx::Image screen = gfx::read_screen();
    const float s = gfx::dpi_scale();
    const auto at = [&](float x, float y) {
        return screen.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s));
    };
    const auto near = [](std::uint32_t pixel, std::uint32_t rgb) {
        for (int shift = 8; shift <= 24; shift += 8) {
            const int a = static_cast<int>((pixel >> shift) & 0xffu);
            const int b = static_cast<int>((rgb >> (shift - 8)) & 0xffu);
            if (std::abs(a - b) > 2) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(at(232, 80), 0xccccd6u)) << std::hex << at(232, 80);    // the up arrow
    EXPECT_TRUE(near(at(232, 110), 0xccccd6u)) << std::hex << at(232, 110);  // the thumb
    EXPECT_TRUE(near(at(232, 200), 0x4c4f56u)) << std::hex << at(232, 200);  // the track
    EXPECT_TRUE(near(at(226, 200), 0x333840u)) << std::hex << at(226, 200);  // beside it
    frame();

    // The number field: the wheel over its box, then typed digits and Enter;
    // the plus button clicks on its release.
    move(90, 310);
    wheel(1);
    frame();
    EXPECT_EQ(count, 8);
    mouse(90, 310, true);
    frame();
    mouse(90, 310, false);
    ASSERT_TRUE(w::FOCUS.slot());
    EXPECT_EQ(w::FOCUS.slot()->edit, "8");
    type("-12x");
    frame();
    EXPECT_EQ(w::FOCUS.slot()->edit, "-12");
    key(SDLK_RETURN);
    frame();
    key(SDLK_RETURN, false);
    EXPECT_EQ(count, -5);
    EXPECT_FALSE(w::FOCUS.slot());
    mouse(160, 310, true);
    frame();
    mouse(160, 310, false);
    frame();
    EXPECT_EQ(count, -4);

    // Open the popup list, filter it, pick a row.
    mouse(300, 30, true);
    frame();
    mouse(300, 30, false);
    frame();
    ASSERT_TRUE(w::popup_open());
    type("1");
    frame();
    EXPECT_EQ(w::POPUP.slot()->filter, "1");
    move(300, 44 + 26 + 22 + 10);  // the second match: "Colour 10"
    frame();
    const gfx::Image open = gfx::read_screen();
    mouse(300, 44 + 26 + 22 + 10, true);
    frame();
    mouse(300, 44 + 26 + 22 + 10, false);
    EXPECT_FALSE(w::popup_open());
    EXPECT_EQ(choice, 3);  // the pick arrives with the box's next frame
    frame();
    EXPECT_EQ(choice, 10);

    const std::filesystem::path reference =
        testing_support::data_dir() / "ui" / "kit" / "widgets" / "popup_list.png";
    if (const char* dir = std::getenv("MORVEK_TEST_PNG_DIR")) {
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / "popup_list.png", open));
    }
    if (!std::filesystem::exists(reference)) {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(gfx::write_png(reference, open));
        GTEST_SKIP() << "wrote " << reference;
    }
    auto stored = gfx::read_png(reference);
    ASSERT_TRUE(stored) << stored.error();
    ASSERT_EQ(stored->width, open.width);
    ASSERT_EQ(stored->height, open.height);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < open.bytes.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int{open.bytes[i + c]} - int{stored->bytes[i + c]}) > 24) {
                ++differ;
                break;
            }
        }
    }
    EXPECT_LE(differ, open.bytes.size() / 4 / 100) << "pixels differing from " << reference;
}

}  // namespace

namespace {

TEST_F(Form, TextInputFollowsTheFocusOnTouchDisplays) {
    ui::display::DP.store(1.0f);
    SDL_StopTextInput();
    mouse(200, 30, true);
    frame();
    mouse(200, 30, false);
    EXPECT_TRUE(w::KEYBOARD_SHOWN.slot());
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_TRUE);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(w::FOCUS.slot());
    frame();
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_FALSE);
    ui::display::DP.store(0.0f);
    SDL_StartTextInput();
}

}  // namespace
