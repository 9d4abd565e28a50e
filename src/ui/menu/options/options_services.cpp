#include "ui/menu/options/options_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ui/install/game_import.h"
#include "ui/menu/language_picker.h"
#include "ui/text/language.h"

extern char** environ;

namespace ui::main_menu {

namespace {

inline constinit local::Local<OptionServices*> SERVICES{
    [] { return static_cast<OptionServices*>(nullptr); }};

OptionServices& defaults() {
    thread_local OptionServices plain;
    return plain;
}

}  // namespace

std::string OptionServices::language_label() {
    return language::current_label();
}

void OptionServices::language_open(gfx::Rect anchor, float scale) {
    language::open_list(anchor, scale);
}

void OptionServices::import_row(gfx::Rect rect, bool in_game) {
    game_import::settings_row(rect, in_game);
}

// The path goes to the opener as its one argument; no shell sees it.
bool OptionServices::open_path(const std::filesystem::path& path) {
    std::string program = "xdg-open";
    std::string arg = path.string();
    std::vector<char*> argv = {program.data(), arg.data(), nullptr};
    // Openers started before and ended since are reaped without waiting.
    thread_local std::vector<pid_t> started;
    std::erase_if(started, [](pid_t p) {
        int status = 0;
        return waitpid(p, &status, WNOHANG) != 0;
    });
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    started.push_back(pid);
    return true;
}

OptionServices& services() {
    OptionServices* s = SERVICES.slot();
    return s ? *s : defaults();
}

void set_services(OptionServices* s) {
    SERVICES.slot() = s;
}

}  // namespace ui::main_menu
