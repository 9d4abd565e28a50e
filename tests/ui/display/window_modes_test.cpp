// Alt + Enter and Control + 0 in the app over a real offscreen window: the
// window steps through its three modes and each key shows its notice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include "gfx/input.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "ui/core/clock.h"
#include "ui/display/display_mode.h"
#include "ui/display/display_scale.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/window.h"

namespace {

// Runs `body` on a thread of its own, so the keeper's record starts afresh.
template <class F>
void on_fresh_thread(F body) {
    std::thread(body).join();
}

struct AppDriver {
    ui::GfxHost* host;
    ui::App* app;
    // One app frame with `keys` held and pressed in it, then a few plain ones
    // for the keeper (the clock steps a tenth of a second a frame).
    void frame(std::initializer_list<gfx::Key> keys = {}) {
        gfx::Input& in = gfx::input_mut();
        for (gfx::Key k : keys) {
            in.held.push_back(k);
            in.pressed.push_back(k);
        }
        app->frame(*host);
        ui::clock::FRAMES.store(ui::clock::FRAMES.load() + 1);
        host->next_frame();
        in = {};
    }
    void settle() {
        for (int i = 0; i < 10; ++i) frame();
    }
};

TEST(WindowModes, AltEnterCyclesTheRealWindowAndCtrlZeroResetsTheScale) {
    on_fresh_thread([] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = 640;
        config.height = 400;
        auto opened = gfx::open_window(config);
        ASSERT_TRUE(opened) << opened.error();
        const double step = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(0.1);
        ui::clock::FRAMES.store(0);
        {
            ui::GfxHost host;
            ui::App app;
            app.builtin =
                std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
            AppDriver driver{&host, &app};
            driver.settle();
            const auto start = gfx::window_rect();
            ASSERT_TRUE(start);
            const char* shots = std::getenv("MORVEK_TEST_SHOTS");

            const std::pair<ui::display::DisplayMode, const char*> steps[] = {
                {ui::display::DisplayMode::Borderless, "Screen: Borderless"},
                {ui::display::DisplayMode::Fullscreen, "Screen: Full screen"},
                {ui::display::DisplayMode::Windowed, "Screen: Windowed"},
            };
            for (const auto& [mode, text] : steps) {
                driver.frame({gfx::Key::LeftAlt, gfx::Key::Enter});
                EXPECT_EQ(app.settings.display, mode);
                ASSERT_TRUE(ui::display::notice_slot());
                EXPECT_EQ(ui::display::notice_slot()->text, text);
                driver.settle();
                const std::uint32_t flags = gfx::window_flags();
                const std::string names = gfx::window_flag_names(flags);
                switch (mode) {
                    case ui::display::DisplayMode::Borderless: {
                        // The offscreen driver keeps no border flag: the
                        // placement tells, one pixel taller than the display.
                        EXPECT_EQ(names.find("fullscreen"), std::string::npos) << names;
                        const auto r = gfx::window_rect();
                        const auto d = gfx::display_bounds();
                        ASSERT_TRUE(r && d);
                        EXPECT_EQ(r->w, d->w);
                        EXPECT_EQ(r->h, d->h + 1);
                        break;
                    }
                    case ui::display::DisplayMode::Fullscreen:
                        EXPECT_NE(names.find("fullscreen_desktop"), std::string::npos) << names;
                        break;
                    case ui::display::DisplayMode::Windowed: {
                        EXPECT_EQ(names.find("borderless"), std::string::npos) << names;
                        EXPECT_EQ(names.find("fullscreen"), std::string::npos) << names;
                        const auto back = gfx::window_rect();
                        ASSERT_TRUE(back);
                        EXPECT_EQ(back->w, start->w);
                        EXPECT_EQ(back->h, start->h);
                        break;
                    }
                }
            }
            // The notice is gone two seconds after it was shown.
            for (int i = 0; i < 12; ++i) driver.frame();
            EXPECT_FALSE(ui::display::notice_slot());

            app.settings.ui_scale = 2.0f;
            driver.frame({gfx::Key::LeftControl, gfx::char_key('0')});
            EXPECT_EQ(app.settings.ui_scale, 0.0f);
            ASSERT_TRUE(ui::display::notice_slot());
            EXPECT_EQ(ui::display::notice_slot()->text, "Interface scale: Auto");
            if (shots) {
                app.frame(host);
                (void)ui::write_png(host.read_back(), std::string(shots) + "/notice_scale.png");
            }
            ui::display::notice_slot().reset();
        }
        ui::clock::SHOT.store(false);
        ui::clock::STEP.store(step);
        ui::clock::FRAMES.store(0);
        gfx::close_window();
    });
}

}  // namespace
