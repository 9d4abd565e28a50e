// Stand-ins for the subsystems the program's spine calls before they exist.
//
// Each namespace is named for what replaces it; each function does nothing,
// or the least that keeps the spine honest, until the real one lands and its
// callers move over.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "ka/gfx.h"
#include "ka/install/startup.h"
#include "runtime/frame_probe.h"
#include "runtime/local.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/audio/settings.h"
#include "ui/core/host.h"
#include "ui/core/trailer.h"
#include "ui/shell/perf_log.h"

namespace rules::content {
class Content;
}
namespace ui::audio {
class Audio;
}
namespace ui {
class App;
}

namespace standin {

// --- app: the app shell is ui::App (ui/shell/app/app.h); these are what it does not
// do yet ----------------------------------------------------------------------
using App = ui::App;
namespace app {
void sync_keyboard();
}  // namespace app

// --- chrome (the window chrome's install) ----------------------------------
namespace chrome {
// Hands the install to the window chrome.
void set_install(const std::string& folder);
}  // namespace chrome

// --- saves (tidying the program's folder) -----------------------------------
namespace saves {
void tidy_app_dir();
}  // namespace saves

}  // namespace standin
