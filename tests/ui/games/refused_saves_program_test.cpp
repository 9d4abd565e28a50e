// A save file the program refuses to read, beside a good save, in the app's
// real task with telemetry on as a player has it: a pipe with no writer and a
// 3 GiB sparse file. Each run is a child whose address space is limited to
// 4 GiB and whose start finds a crash of the last run, so that the newest
// save (the refused one) is read for the crash report and offered with it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <thread>

#include "install_task.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "runtime/telemetry/crash.h"
#include "runtime/telemetry/state.h"
#include "support/support.h"
#include "ui/dialogs/game_bar.h"
#include "ui/display/display_mode.h"
#include "ui/games/saves/book.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/text/text_probe.h"

namespace {
namespace refused_saves_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::EnvVar;
using testing_support::write_file;
using ui::ScreenId;

struct Case {
    const char* name;
    bool pipe;  // else a 3 GiB sparse file
    // What the crash report would log had it offered this save: the good one
    // beside it is offered instead.
    const char* refused;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class RefusedSave : public install_task::InstallTask, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        InstallTask::SetUp();
        // Telemetry as a player has it, its server a loopback port that refuses.
        write_file(dir / "xdg" / "morvek" / "cache" / "remote-config.json",
                   R"({"schema":1,"telemetry":true,"api":["http://127.0.0.1:1"]})");
        const fs::path telemetry = dir / "xdg" / "morvek" / "telemetry";
        telemetry::state::State record;
        record.install_id = telemetry::state::new_install_id();
        record.consent = telemetry::state::Consent::Yes;
        record.asked_version = "1.7.1";
        ASSERT_TRUE(telemetry::state::save(telemetry, record));
        telemetry::crash::Pending crashed;
        crashed.at = static_cast<std::uint64_t>(std::time(nullptr)) - 60;
        crashed.screen = "WorldMap";
        crashed.panic_text = "a crash of the last run";
        write_file(telemetry / telemetry::crash::PENDING_FILE, record::to_text(crashed));
    }

    EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    EnvVar telemetry_on{"MORVEK_TELEMETRY", std::nullopt};
};

// The first frame comes, the crash question offers the report with a save and
// is answered Send, which queues the good save; the Load window from the menu
// lists the good save and counts the other among the damaged;
// the good save loads, and Load and the quick load from that game leave it
// playing. The refused file is left as it is.
TEST_P(RefusedSave, IsCountedAsDamagedAndLeavesTheGamePlaying) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path games = rules::save::saves_dir_of(dir / "saves", dir / "Kovendar");
    const auto good = rules::save::write(
        games, false, "Good run",
        rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()),
            0));
    ASSERT_TRUE(good);
    rules::save::finish_pending_writes();
    const fs::path bad = good->parent_path() / "refused.mvsave";
    if (GetParam().pipe) {
        ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
    } else {
        write_file(bad, "");
        fs::resize_file(bad, std::uintmax_t{3} << 30);
    }
    // The newest save, the one a crash report offers.
    fs::last_write_time(bad, fs::file_time_type::clock::now() + 1h);

    // What went wrong, on the standard error stream; the exit code says whether anything did.
    const auto run = [&] {
        // A run held for good is ended, and fails.
        ::alarm(240);
        const rlim_t four_gib = rlim_t{4} << 30;
        const rlimit limit{four_gib, four_gib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        ::testing::internal::CaptureStderr();
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::display::state().nudges = 2;
        ui::App& app = task.app();
        std::string wrong;
        const auto done = [&] {
            if (GetParam().pipe ? !fs::is_fifo(bad) : fs::file_size(bad) != std::uintmax_t{3} << 30)
                wrong += "the refused file was changed\n";
            const std::string log = ::testing::internal::GetCapturedStderr();
            const std::string damaged =
                "saves: " + bad.string() + " is damaged and not listed: " +
                (GetParam().pipe ? "" : "cannot read or write the save: the file is too long");
            if (log.find(damaged) == std::string::npos) wrong += "not logged: " + damaged + "\n";
            for (const std::string& refused :
                 {std::string("telemetry: ") + GetParam().refused,
                  std::string("telemetry: the crash save is not queued")})
                if (log.find(refused) != std::string::npos) wrong += "logged: " + refused + "\n";
            std::fputs((wrong + log).c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        };
        const auto frames_until = [&](auto ready) {
            for (int i = 0; i < 600; ++i) {
                if (!task.frame()) return false;
                if (ready()) return true;
                rules::save::wait_for_meta_readers();
                std::this_thread::sleep_for(5ms);
            }
            return false;
        };
        if (!app.install_present() || !task.frame()) wrong += "no install\n";

        // The crash question, which offers the report with a save, answered Send.
        const std::string send(i18n::tr("Send"));
        if (!frames_until([&] { return drawn(send).has_value(); })) {
            wrong += "no crash question\n";
            done();
        }
        // The question's lines, however they wrap, without their spaces.
        const auto unspaced = [](std::string text) {
            std::erase(text, ' ');
            return text;
        };
        std::string question;
        for (const auto& d : ui::text_probe::LOG.slot()) question += d.text;
        if (unspaced(question).find(unspaced(std::string(i18n::tr(
                "The game crashed last time. Send the report with the save, so the developer "
                "can repeat it?")))) == std::string::npos)
            wrong += "the crash question offers no save: " + question + "\n";
        click(task, *drawn(send));
        if (!frames_until([&] { return !drawn(send) && app.screen.id() == ScreenId::MainMenu; }))
            wrong += "the crash question stays\n";
        // The save queued beside the report is the good one, by its hash.
        const std::string good_bytes = testing_support::read_file(*good);
        const std::string good_sha = update::sha256_hex(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(good_bytes.data()), good_bytes.size()));
        const fs::path queue = dir / "xdg" / "morvek" / "telemetry" / "queue";
        const auto queued_save = [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(queue, ec)) {
                const std::string item = testing_support::read_file(e.path());
                const std::string head = item.substr(0, item.find('\n'));
                if (head.find("\"/v1/crash/save\"") != std::string::npos) return head;
            }
            return std::string();
        };
        if (!frames_until([&] { return !queued_save().empty(); }))
            wrong += "no save queued\n";
        else if (queued_save().find(good_sha) == std::string::npos)
            wrong += "the queued save is not the good one: " + queued_save() + "\n";

        const std::string line =
            i18n::fill(i18n::tr("Damaged saves not listed: {n}. The log names each."), {{"n", 1}});
        const auto listed = [&](const char* from) {
            if (app.screen.id() != ScreenId::Load) {
                wrong += std::string("no Load window ") + from + "\n";
                done();
            }
            if (!frames_until([&] { return drawn(line).has_value(); }))
                wrong += std::string("no damaged line ") + from + "\n";
            if (!drawn("Good run"))
                wrong += std::string("the good save is not drawn ") + from + "\n";
            const auto* shown = app.screen.get<ui::screens::Load>();
            if (!shown || !shown->view || shown->view->saves.size() != 1)
                wrong += std::string("not one row ") + from + "\n";
        };

        // Load from the main menu.
        const gfx::Rect menu_load = ui::main_menu::oval_rect(1);
        click(task, {menu_load.x + menu_load.w / 2, menu_load.y + menu_load.h / 2});
        listed("from the menu");
        const auto row = drawn("Good run");
        if (!row) done();
        click(task, *row);
        if (app.screen.id() == ScreenId::Load) tap(task, SDLK_RETURN);
        if (!frames_until([&] { return app.screen.id() == ScreenId::WorldMap; }) || !app.game) {
            wrong += "the good save does not load: " + app.load_error.value_or("") + "\n";
            done();
        }

        // Load from the running game, left with Escape.
        const gfx::Rect game_load = ui::game_bar::current_layout().slots[2];
        click(task, {game_load.x + game_load.w / 2, game_load.y + game_load.h / 2});
        listed("from the game");
        tap(task, SDLK_ESCAPE);
        if (!frames_until([&] { return app.screen.id() == ScreenId::WorldMap; }) || !app.game)
            wrong += "the game is not playing after Load\n";

        // The quick load finds no quick save among the readable ones.
        sdl_events::key(SDLK_F9, true);
        (void)task.frame();
        sdl_events::key(SDLK_F9, false);
        (void)task.frame();
        if (app.notice != std::optional<std::string>(i18n::fill(
                              i18n::tr("No quick save yet: {key} writes one."), {{"key", "F5"}})))
            wrong += "the quick load's notice: " + app.notice.value_or("none") + "\n";
        for (int i = 0; i < 5; ++i) (void)task.frame();
        if (app.screen.id() != ScreenId::WorldMap || !app.game)
            wrong += "the game is not playing after the quick load\n";
        done();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedSave,
    ::testing::Values(Case{"a pipe with no writer", true,
                           "the crash save is not queued: Invalid(\"the save: not a "
                           "regular file\")"},
                      Case{"a sparse 3 GiB file", false,
                           "the newest save (3221225472 bytes) does not fit the send "
                           "queue beside the crash report: not offered"}),
    [](const auto& param) { return std::string(param.param.pipe ? "Pipe" : "SparseFile"); });

}  // namespace refused_saves_tests
}  // namespace
