// A recorded game's replay file replaced, while the game runs, by one the
// reader refuses: a pipe with no writer and a 3 GiB sparse file. In the app's
// real task with telemetry on as a player has it, in a child whose address
// space is limited to 4 GiB: the game's own record, opened from its Summary,
// and the quick save's Record in the Load window draw the reader's reason
// (a pipe offers no Record), the game goes on, and SIGTERM ends the run.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "install_task.h"
#include "rules/recording/session.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "runtime/telemetry/state.h"
#include "support/support.h"
#include "ui/dialogs/game_bar.h"
#include "ui/display/display_mode.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace refused_replay_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::EnvVar;
using testing_support::write_file;
using ui::ScreenId;

struct Case {
    const char* name;
    bool pipe;  // else a 3 GiB sparse file
    const char* reason;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class RefusedReplay : public install_task::InstallTask, public ::testing::WithParamInterface<Case> {
  protected:
    // The fixture install without its tutorial, whose offer New game opens.
    void SetUp() override {
        test_install::Install install;
        install.maps = {{"Valley", "The Valley"}};
        set_up(install);
        // Telemetry as a player has it, its server a loopback port that refuses.
        write_file(dir / "xdg" / "morvek" / "cache" / "remote-config.json",
                   R"({"schema":1,"telemetry":true,"api":["http://127.0.0.1:1"]})");
        telemetry::state::State record;
        record.install_id = telemetry::state::new_install_id();
        record.consent = telemetry::state::Consent::Yes;
        record.asked_version = "1.7.1";
        ASSERT_TRUE(telemetry::state::save(dir / "xdg" / "morvek" / "telemetry", record));
    }

    EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    EnvVar telemetry_on{"MORVEK_TELEMETRY", std::nullopt};
};

// The one replay file the game writes, in the saves folder's replays folder.
std::vector<fs::path> replays() {
    std::vector<fs::path> out;
    const auto games = rules::save::games_dir();
    if (!games) return out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rules::recording::session::replays_dir(*games), ec))
        if (e.path().extension() == ".mvreplay") out.push_back(e.path());
    return out;
}

TEST_P(RefusedReplay, DrawsTheReasonAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Case& c = GetParam();
    const std::string reason(i18n::tr(c.reason));
    const auto run = [&] {
        // A run held for good is ended, and fails.
        ::alarm(60);
        const rlim_t four_gib = rlim_t{4} << 30;
        const rlimit limit{four_gib, four_gib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::display::state().nudges = 2;
        ui::App& app = task.app();
        std::string wrong;
        const auto done = [&] {
            std::fputs(wrong.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        };
        const auto frames_until = [&](auto ready) {
            for (int i = 0; i < 300; ++i) {
                if (!task.frame()) return false;
                if (ready()) return true;
                rules::save::wait_for_meta_readers();
            }
            return false;
        };
        const auto drawn_with = [](const std::string& text) {
            for (const auto& d : ui::text_probe::LOG.slot())
                if (d.text.find(text) != std::string::npos) return true;
            return false;
        };
        const auto press = [&](std::string_view label) {
            if (!frames_until([&] { return drawn(label).has_value(); })) {
                wrong += "\"" + std::string(label) + "\" is not drawn on " +
                         std::string(app.screen.label()) + "\n";
                done();
            }
            click(task, *drawn(label));
        };
        const auto on_the_map = [&](const char* after) {
            if (!frames_until([&] { return app.screen.id() == ScreenId::WorldMap; }) || !app.game ||
                !app.game->session || !app.dialogs.empty())
                wrong += std::string("the game is not playing after ") + after + "\n";
        };
        if (!app.install_present() || !task.frame()) {
            wrong += "no install\n";
            done();
        }

        // A new game on the world map, recorded, and its quick save.
        click(task, [] {
            const gfx::Rect r = ui::main_menu::oval_rect(0);
            return gfx::Vec2{r.x + r.w / 2, r.y + r.h / 2};
        }());
        if (!frames_until([&] { return drawn("The Valley").has_value(); })) {
            wrong += "no map list on " + std::string(app.screen.label()) + ":";
            for (const auto& d : ui::text_probe::LOG.slot()) wrong += " [" + d.text + "]";
            wrong += "\n";
            done();
        }
        click(task, *drawn("The Valley"));
        click(task, *drawn("The Valley"));
        press("Start");
        on_the_map("the start");
        tap(task, SDLK_F5);
        rules::save::finish_pending_writes();
        const std::vector<fs::path> files = replays();
        if (files.size() != 1) {
            wrong += "not one replay file: " + std::to_string(files.size()) + "\n";
            done();
        }
        fs::remove(files[0]);
        if (c.pipe) {
            if (::mkfifo(files[0].c_str(), 0600) != 0) std::_Exit(3);
        } else {
            write_file(files[0], "");
            fs::resize_file(files[0], std::uintmax_t{3} << 30);
        }

        // The game's own record, from the Summary of the hero's diary.
        tap(task, SDLK_j);
        press(i18n::tr("Chronicle"));
        press(i18n::tr("Summary"));
        press(i18n::tr("Watch the record"));
        const std::string told =
            i18n::fill(i18n::tr("Cannot open the record: {e}."), {{"e", reason}});
        if (!frames_until([&] { return drawn_with(told); })) wrong += "not drawn: " + told + "\n";
        if (app.screen.id() != ScreenId::Summary) wrong += "not back on the Summary\n";
        tap(task, SDLK_RETURN);
        if (app.screen.id() == ScreenId::Summary) press(i18n::tr("Close"));
        if (app.screen.id() == ScreenId::Hero) tap(task, SDLK_ESCAPE);
        on_the_map("the record");

        // The quick save's Record in the Load window.
        const gfx::Rect load = ui::game_bar::current_layout().slots[2];
        click(task, {load.x + load.w / 2, load.y + load.h / 2});
        press(i18n::tr("Quick save"));
        const std::string record(i18n::tr("Record"));
        if (c.pipe) {
            if (drawn(record)) wrong += "a Record is offered of a pipe\n";
        } else {
            press(record);
            if (!frames_until([&] { return drawn_with(reason); }))
                wrong += "not drawn in Load: " + reason + "\n";
            if (app.screen.id() != ScreenId::Load) wrong += "not in Load after its Record\n";
            tap(task, SDLK_RETURN);
        }
        tap(task, SDLK_ESCAPE);
        on_the_map("Load");
        tap(task, SDLK_F5);
        const std::string saved(
            i18n::fill(i18n::tr("Quick save written ({key} loads it)."), {{"key", "F9"}}));
        if (!frames_until([&] { return drawn(saved).has_value(); }))
            wrong += "the quick save is not told after the record\n";

        // SIGTERM ends the run.
        ::kill(::getpid(), SIGTERM);
        bool ended = false;
        for (int i = 0; i < 30 && !ended; ++i) ended = !task.frame();
        if (!ended) wrong += "SIGTERM did not end the run\n";
        done();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedReplay,
    ::testing::Values(Case{"a pipe with no writer", true, "not a regular file"},
                      Case{"a sparse 3 GiB file", false, "the file is too long"}),
    [](const auto& param) { return std::string(param.param.pipe ? "Pipe" : "SparseFile"); });

}  // namespace refused_replay_tests
}  // namespace
