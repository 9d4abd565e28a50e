// The studio start page's folder dialog when the program leaves under it: a
// stand-in zenity first on PATH, which starts a child of its own and sleeps,
// is opened by "Open package folder…"; then the window's close or a SIGTERM
// ends the program through its ordered exit, in a child process that ends as
// `morvek` does. Neither the dialog nor its child is left running.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "support/support.h"
#include "ui/display/display_mode.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace picker_exit_program_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the start page at 1280 × 800 draws "Open package folder…".
constexpr gfx::Vec2 OPEN_FOLDER{832, 168};

enum class Way : std::uint8_t { WindowClose, Sigterm };

// Keeps the death test child's standard error for the test to read.
class Keeps : public ::testing::MatcherInterface<const std::string&> {
  public:
    explicit Keeps(std::string* into) : into_(into) {}
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override {
        *into_ = text;
        return true;
    }
    void DescribeTo(std::ostream* out) const override { *out << "any text"; }

  private:
    std::string* into_;
};

// Whether `pid` is a live process (a zombie is not: it only waits for its
// parent to read its end).
bool running(pid_t pid) {
    std::error_code ec;
    const fs::path stat = "/proc/" + std::to_string(pid) + "/stat";
    if (!fs::exists(stat, ec)) return false;
    const std::string text = testing_support::read_file(stat);
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return false;
    const char state = text[close + 2];
    return state != 'Z' && state != 'X';
}

// What the stand-in told on the standard error ("dialog PID CHILD FOLDER"):
// its pid and its child's, and the child process's folder, which the
// child's end leaves behind.
struct Told {
    std::vector<pid_t> pids;
    fs::path folder;
};
Told told_by(const std::string& err) {
    Told told;
    std::istringstream in(err);
    std::string word;
    while (in >> word) {
        if (word != "dialog") continue;
        long a = 0;
        long b = 0;
        std::string folder;
        if (in >> a >> b >> folder) told = {{pid_t(a), pid_t(b)}, folder};
    }
    return told;
}

class PickerAtExit : public ::testing::TestWithParam<Way> {};

TEST_P(PickerAtExit, NoDialogOutlivesTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Way way = GetParam();
    const auto run = [way] {
        ::alarm(60);
        // The death test's pipe to its parent stays out of the program's
        // children: the parent would wait for a dialog left running.
        for (int fd = 3; fd < 256; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        town_program::ProgramWindow window;
        const fs::path home = window.dir / "home";
        fs::create_directories(home);
        const testing_support::EnvVar env("HOME", home.string());
        const fs::path bin = window.dir / "bin";
        const fs::path started = window.dir / "started";
        testing_support::write_file(bin / "zenity",
                                    "#!/bin/sh\n"
                                    "sleep 300 &\n"
                                    "echo \"dialog $$ $! $ZENITY_FOLDER\" >&2\n"
                                    "echo \"$$ $!\" > \"$ZENITY_STARTED\"\n"
                                    "wait\n");
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        const testing_support::EnvVar on_path("PATH",
                                              bin.string() + ":" + (path ? path : "/usr/bin"));
        const testing_support::EnvVar told("ZENITY_STARTED", started.string());
        const testing_support::EnvVar folder("ZENITY_FOLDER", window.dir.path().string());
        if (!window.open(1280, 800)) std::_Exit(2);
        testing_support::write_file(window.dir / "saves" / "settings.json", R"({"language":"en"})");
        ui::text_probe::detail::FORCE_ON.slot() = true;
        ui::GfxHost host;
        // The program's own exit, which ends the process.
        ui::TaskHooks hooks = ui_test::quiet_hooks();
        hooks.exit = ui::TaskHooks::real().exit;
        ui::Task task(host, {"morvek"}, hooks);
        task.startup();
        ui::display::state().nudges = 2;
        town_program::settle_size(task, 1280, 800);
        if (!task.frame()) std::_Exit(3);
        std::optional<gfx::Vec2> editor;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == "Editor") editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        if (!editor) std::_Exit(4);
        town_program::click(task, *editor);
        if (!task.app().start_page) std::_Exit(5);
        town_program::click(task, OPEN_FOLDER);
        for (int i = 0; i < 2000 && !fs::exists(started); ++i) {
            if (!task.frame()) std::_Exit(6);
            std::this_thread::sleep_for(5ms);
        }
        if (!fs::exists(started)) std::_Exit(7);
        if (way == Way::WindowClose) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&e);
        } else {
            ::kill(::getpid(), SIGTERM);
        }
        for (int i = 0; i < 600; ++i) {
            task.frame();
            std::this_thread::sleep_for(5ms);
        }
        std::_Exit(8);  // the program did not leave
    };
    std::string err;
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                ::testing::Matcher<const std::string&>(new Keeps(&err)));
    const Told told = told_by(err);
    if (!told.folder.empty()) fs::remove_all(told.folder);
    const std::vector<pid_t>& pids = told.pids;
    ASSERT_EQ(pids.size(), 2u) << err;
    const auto until = std::chrono::steady_clock::now() + 2s;
    for (const pid_t pid : pids) {
        while (running(pid) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(running(pid)) << "pid " << pid << " of the dialog runs on";
        if (running(pid)) ::kill(pid, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PickerAtExit, ::testing::Values(Way::WindowClose, Way::Sigterm),
                         [](const auto& row) {
                             return row.param == Way::WindowClose ? "WindowClose" : "Sigterm";
                         });

}  // namespace picker_exit_program_tests
}  // namespace
