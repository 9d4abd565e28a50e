/*
 * Forwards the keyboard sync and the install folder to the ui code that handles them, while
 * tidying the app folder is an empty call.
 */
#include "ui/shell/standins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/thread.h"
#include "rules/save/folders.h"
#include "ui/input/focus.h"
#include "ui/kit/chrome/window_art.h"

namespace standin {

namespace app {
void sync_keyboard() {
    ui::widgets::sync_keyboard();
}
}  // namespace app

namespace chrome {
void set_install(const std::string& folder) {
    ::ui::chrome::set_install(folder);
}
}  // namespace chrome

namespace saves {
void tidy_app_dir() {}
}  // namespace saves

}  // namespace standin
