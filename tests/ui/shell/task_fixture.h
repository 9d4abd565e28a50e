// The app's real start-up and frames in a test: an offscreen window as the
// program opens its own; log, steps, the debug and profiling switches quiet;
// exits go to `on_exit` (ignored by default).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "gfx/window.h"
#include "ui/shell/task.h"

namespace ui_test {

inline ::testing::AssertionResult open_offscreen(std::int32_t w, std::int32_t h) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gfx::WindowConfig config;
    config.width = w;
    config.height = h;
    auto opened = gfx::open_window(config);
    if (!opened) return ::testing::AssertionFailure() << opened.error();
    return ::testing::AssertionSuccess();
}

inline ui::TaskHooks quiet_hooks(std::function<void(ui::App&, std::string_view)> on_exit =
                                     [](ui::App&, std::string_view) {}) {
    ui::TaskHooks h = ui::TaskHooks::real();
    h.log = [](std::string_view) {};
    h.step = [](std::string_view) {};
    h.debug_mode = [] { return false; };
    h.profiling = [] { return false; };
    h.exit = [on_exit = std::move(on_exit)](ui::App& app, std::string_view reason, int) {
        on_exit(app, reason);
    };
    return h;
}

}  // namespace ui_test
