// The app's real start-up and frames in a test: log, steps, the debug and
// profiling switches quiet; exits go to `on_exit` (ignored by default).
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "ui/amain.h"

namespace ui_test {

inline ui::TaskHooks quiet_hooks(std::function<void(ui::App&, std::string_view)> on_exit =
                                     [](ui::App&, std::string_view) {}) {
    ui::TaskHooks h = ui::TaskHooks::real();
    h.log = [](std::string_view) {};
    h.step = [](std::string_view) {};
    h.debug_mode = [] { return false; };
    h.profiling = [] { return false; };
    h.exit = std::move(on_exit);
    return h;
}

}  // namespace ui_test
