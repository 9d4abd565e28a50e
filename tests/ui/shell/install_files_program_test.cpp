// The older game's own files in its install, each as a pipe with no writer
// and as a 3 GiB sparse file, under a 4 GiB address space with telemetry on.
// The built program pointed at that install draws the main menu within
// seconds: a refused table's install problem on it, or for the executable the
// install played on the ini file's rule; SIGTERM ends the run cleanly, and a
// later start that finds the install through the remembered folder draws a
// table's problem again. In the app's real task, a refused window picture is
// a missing one and New game goes on past it to the world map, and a 3 GiB
// map of the install leaves the older saves of the root folder claimed and
// drawn in Load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "runtime/telemetry/state.h"
#include "support/support.h"
#include "ui/display/display_mode.h"
#include "ui/games/install_task.h"
#include "ui/games/test_install.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace install_files_program_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using program_run::Ran;
using testing_support::TempDir;
using testing_support::write_file;
using ui::ScreenId;

constexpr std::uintmax_t HUGE_SIZE = std::uintmax_t{3} << 30;
constexpr rlim_t ADDRESS_SPACE = rlim_t{4} << 30;

// Puts a pipe with no writer or a 3 GiB sparse file where `file` was.
void plant(const fs::path& file, bool pipe) {
    fs::create_directories(file.parent_path());
    fs::remove(file);
    if (pipe) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
        write_file(file, "");
        fs::resize_file(file, HUGE_SIZE);
    }
}

// What the program makes of the refused file.
enum class Then : std::uint8_t {
    Problem,  // the install fails to load: its problem is drawn on the main menu
    // The install loads: the executable's rule falls back to the ini file's,
    // the picture counts as missing.
    Loads,
};

struct InstallFile {
    const char* what;
    const char* file;  // under the install
    Then then;
};

std::ostream& operator<<(std::ostream& out, const InstallFile& c) {
    return out << c.what;
}

const InstallFile INSTALL_FILES[] = {
    {"global_ini", "_Global.ini", Then::Problem},
    {"units_ini", "Rus_Units.ini", Then::Problem},
    {"spells_ini", "Rus_Spells.ini", Then::Problem},
    {"executable", "KovendarAges.exe", Then::Loads},
    {"window_picture", "Graphics/Windows/Win-paper.lit", Then::Loads},
};

// The texts the text probe's file holds, each ended by a line feed; "" when
// it is not written yet.
std::string drawn_texts(const fs::path& probe) {
    std::error_code ec;
    if (!fs::is_regular_file(probe, ec)) return "";
    std::istringstream in(testing_support::read_file(probe));
    std::string out;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::size_t at = 0;
        for (int i = 0; i < 5 && at != std::string::npos; ++i) at = line.find('\t', at + 1);
        if (at != std::string::npos) out += line.substr(at + 1) + "\n";
    }
    return out;
}

// Whether `text` is drawn in lines of `texts` that follow each other, as a
// wrapped paragraph draws it.
bool lines_hold(const std::string& texts, const std::string& text) {
    std::string flowed = " " + texts;
    for (char& ch : flowed)
        if (ch == '\n') ch = ' ';
    return flowed.find(" " + text + " ") != std::string::npos;
}

struct Start {
    Ran ran;
    std::optional<std::chrono::milliseconds> menu;  // when the main menu was first drawn
    std::string texts;   // what the last probe drew once the waiting ended
    bool ended = false;  // SIGTERM ended the run
};

// One start under the address-space limit whose text probe is written every
// ten frames: waits for the main menu, then until `done` holds of its texts
// and log, then sends SIGTERM (a run that does not end is killed).
template <class Done>
Start start(const TempDir& dir, std::map<std::string, std::string> vars, const Done& done) {
    const fs::path probe = dir / "texts.txt";
    fs::remove(probe);
    fs::remove(dir / "morvek.log");
    vars["MORVEK_TEXT_PROBE"] = probe.string();
    vars["MORVEK_SNAPSHOT"] = (dir / "menu.png").string();
    vars["MORVEK_SNAPSHOT_FRAMES"] = "5";
    vars["MORVEK_SNAPSHOT_SERIES"] = "100000:10";
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = program_run::start_program(
        dir, {}, vars, {"prlimit", "--as=" + std::to_string(ADDRESS_SPACE)});
    Start out;
    const std::string new_game(i18n::tr("New game"));
    const auto until = began + 15s;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        out.texts = drawn_texts(probe);
        if (!out.menu && out.texts.find("\n" + new_game + "\n") != std::string::npos)
            out.menu = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
        std::error_code ec;
        const std::string log = fs::exists(dir / "morvek.log", ec)
                                    ? testing_support::read_file(dir / "morvek.log")
                                    : std::string();
        if (out.menu && done(out.texts, log)) break;
    }
    ::kill(pid, SIGTERM);
    out.ended = program_run::ends_within(pid, 10s);
    if (!out.ended) ::kill(pid, SIGKILL);
    out.ran = program_run::finish_program(dir, pid);
    return out;
}

class InstallFileAtStart : public ::testing::TestWithParam<std::tuple<InstallFile, bool>> {};

// The file as a pipe or a 3 GiB file: the menu within seconds with the
// problem or the install in play, a clean end on SIGTERM; for a table, the
// same again from the remembered folder.

TEST_P(InstallFileAtStart, TheMenuIsDrawnWithWhatBecameOfIt) {
    const auto& [c, pipe] = GetParam();
    TempDir dir;
    const fs::path install = dir / "Kovendar";
    test_install::write(install, test_install::with_tutorial());
    const fs::path file = install / c.file;
    plant(file, pipe);
    write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
    // Telemetry as a player has it, its server a loopback port that refuses.
    write_file(dir / "morvek" / "cache" / "remote-config.json",
               R"({"schema":1,"api":["https://127.0.0.1:1"],"telemetry":true})");
    fs::create_directories(dir / "hub-folder");
    std::map<std::string, std::string> vars = {
        {"HOME", dir.path().string()},
        {"MORVEK_TELEMETRY", ""},
        {"MORVEK_SAVE_DIR", (dir / "saves").string()},
        // A folder hub, which offers no download (nor does a snapshot run
        // start one): a start without MORVEK_KA_DIR may take the player's copy.
        {"MORVEK_HUB", (dir / "hub-folder").string()},
        {"MORVEK_HUB_DIR", (dir / "hub").string()},
        {"MORVEK_KA_DIR", install.string()},
    };

    // What the menu draws of the refused file once the install's load ended.
    // A unit table that is not a file makes the folder no install at all: it
    // is passed over, and the menu names what the program's own folder lacks.
    const bool no_install = pipe && std::string(c.file) == "Rus_Units.ini";
    std::string told;
    if (no_install) {
        told = i18n::fill(i18n::tr("This folder has no {missing}: {dir}"),
                          {{"missing", "Maps_Rus/, Rus_Units.ini"},
                           {"dir", testing_support::program().parent_path().string()}});
    } else if (c.then == Then::Problem) {
        told = "cannot read " + file.string() + ": " +
               (pipe ? "not a regular file" : "the file is too long");
    }
    const auto load_ended = [&](const std::string& texts, const std::string& log) {
        if (c.then == Then::Problem) return lines_hold(texts, told);
        return log.find("install loaded: ") != std::string::npos;
    };
    const auto expect_run = [&](const Start& s) {
        ASSERT_TRUE(s.menu) << s.texts << s.ran.log;
        EXPECT_LT(*s.menu, 10s);
        EXPECT_TRUE(s.ended) << "SIGTERM did not end the run";
        EXPECT_EQ(s.ran.code, 0) << s.ran.err;
        EXPECT_NE(s.ran.log.find("exit: path: window closed or quit requested"), std::string::npos)
            << s.ran.log;
        EXPECT_EQ(s.ran.log.find("bad_alloc"), std::string::npos) << s.ran.log;
        EXPECT_EQ(s.ran.err.find("bad_alloc"), std::string::npos) << s.ran.err;
        if (c.then == Then::Problem) {
            EXPECT_TRUE(lines_hold(s.texts, told)) << s.texts;
            const std::string logged = no_install ? " is not an install (missing Rus_Units.ini)\n"
                                                  : "install failed to load: " + told + "\n";
            EXPECT_NE(s.ran.log.find(logged), std::string::npos) << s.ran.log;
        } else {
            EXPECT_NE(s.ran.log.find("install loaded: 3 units"), std::string::npos) << s.ran.log;
            EXPECT_EQ(s.texts.find("cannot read"), std::string::npos) << s.texts;
        }
    };

    const Start first = start(dir, vars, load_ended);
    expect_run(first);
    if (c.then != Then::Problem || HasFatalFailure()) return;

    // The folder was remembered before anything of it was read (a folder
    // that is no install is not: it stands as an earlier start left it); the
    // next start without MORVEK_KA_DIR takes it and meets the same file.
    const fs::path remembered = dir / "morvek" / "install";
    std::error_code ec;
    if (no_install) {
        EXPECT_FALSE(fs::exists(remembered, ec));
        write_file(remembered, install.string());
    }
    EXPECT_EQ(fs::is_regular_file(remembered, ec) ? testing_support::read_file(remembered)
                                                  : std::string(),
              install.string());
    vars["MORVEK_KA_DIR"] = "";
    const Start second = start(dir, vars, load_ended);
    expect_run(second);
    const std::string taken = no_install ? "install: the remembered " + install.string() +
                                               " is not an install (missing Rus_Units.ini)\n"
                                         : "install: " + install.string() + "\n";
    EXPECT_NE(second.ran.log.find(taken), std::string::npos) << second.ran.log;
}

INSTANTIATE_TEST_SUITE_P(Program, InstallFileAtStart,
                         ::testing::Combine(::testing::ValuesIn(INSTALL_FILES), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<InstallFileAtStart::ParamType>& row) {
                             return std::string(std::get<0>(row.param).what) +
                                    (std::get<1>(row.param) ? "_AsAPipe" : "_As3GiB");
                         });

// The app's real task over the fixture install in a child whose address
// space is limited to 4 GiB, telemetry on; a child held for good is ended.
class InstallFileInProgram : public install_task::InstallTask,
                             public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        InstallTask::SetUp();
        write_file(dir / "xdg" / "morvek" / "cache" / "remote-config.json",
                   R"({"schema":1,"telemetry":true,"api":["https://127.0.0.1:1"]})");
        telemetry::state::State record;
        record.install_id = telemetry::state::new_install_id();
        record.consent = telemetry::state::Consent::Yes;
        record.asked_version = "1.7.1";
        ASSERT_TRUE(telemetry::state::save(dir / "xdg" / "morvek" / "telemetry", record));
    }
    static gfx::Vec2 oval(std::uint32_t i) {
        const gfx::Rect r = ui::main_menu::oval_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // Runs `body` on the started task in the child; what went wrong, on the
    // standard error stream, fails the test, as does a log without `logged`.
    template <class Body>
    void in_child(const Body& body, const std::string& logged = "") {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const auto run = [&] {
            ::alarm(60);
            const rlimit limit{ADDRESS_SPACE, ADDRESS_SPACE};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
            ::testing::internal::CaptureStderr();
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
            task.startup();
            ui::display::state().nudges = 2;
            std::string wrong;
            if (!task.app().install_present() || !task.frame()) {
                wrong = "no install\n";
            } else {
                body(task, wrong);
            }
            const std::string log = ::testing::internal::GetCapturedStderr();
            if (log.find(logged) == std::string::npos) wrong += "not logged: " + logged + "\n";
            if (!wrong.empty()) {
                wrong += "drawn:";
                for (const auto& d : ui::text_probe::LOG.slot()) wrong += " [" + d.text + "]";
                wrong += "\n";
            }
            std::fputs((wrong + log).c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
    // Frames until `ready` holds, at most about three seconds.
    template <class Ready>
    static bool frames_until(ui::Task& task, const Ready& ready) {
        for (int i = 0; i < 600; ++i) {
            if (!task.frame()) return false;
            if (ready()) return true;
            rules::save::wait_for_meta_readers();
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    testing_support::EnvVar telemetry_on{"MORVEK_TELEMETRY", std::nullopt};
};

using RefusedPicture = InstallFileInProgram;

// The paper behind the scenario list and the class screen refused: New game
// draws the list, the class screen and the world map with the game started.
TEST_P(RefusedPicture, NewGameGoesOnToTheWorldMap) {
    const fs::path paper = dir / "Kovendar" / "Graphics" / "Windows" / "Win-paper.lit";
    plant(paper, GetParam());
    in_child(
        [&](ui::Task& task, std::string& wrong) {
            ui::App& app = task.app();
            click(task, oval(0));
            if (app.screen.id() == ScreenId::TutorialOffer) tap(task, SDLK_n);
            if (!frames_until(task, [&] { return drawn("The Valley").has_value(); })) {
                wrong += "the scenario list is not drawn\n";
                return;
            }
            const auto row = *drawn("The Valley");
            click(task, row);
            click(task, row);
            if (!frames_until(task, [&] { return drawn("Start").has_value(); })) {
                wrong += "the class screen is not drawn\n";
                return;
            }
            click(task, *drawn("Start"));
            if (!frames_until(task, [&] { return app.screen.id() == ScreenId::WorldMap; }) ||
                !app.game)
                wrong += "no game on the world map\n";
        },
        "Kovendar Ages art: Windows/Win-paper.lit: cannot read " + paper.string() + ": " +
            (GetParam() ? "not a regular file" : "the file is too long"));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedPicture, ::testing::Bool(), [](const auto& row) {
    return std::string(row.param ? "Pipe" : "SparseFile");
});

using RefusedMap = InstallFileInProgram;

// Saves of the install's map in the root save folder, older than the
// install's own folder: the claim skips the map it cannot read and moves
// them, and Load from the main menu draws them.
TEST_P(RefusedMap, LoadDrawsTheClaimedOlderSaves) {
    const fs::path install = dir / "Kovendar";
    plant(install / "Maps_Rus" / "Huge.KAm", GetParam());
    auto game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    game.origin = rules::save::MapRef{
        "Valley",
        rules::save::fnv1a(testing_support::read_file(install / "Maps_Rus" / "Valley.KAm"))};
    const fs::path root = dir / "saves";
    for (const char* name : {"Old run", "Older run"})
        ASSERT_TRUE(rules::save::write(root, false, name, game));
    rules::save::finish_pending_writes();
    const fs::path games = rules::save::saves_dir_of(root, install);
    ASSERT_FALSE(fs::exists(games));
    in_child([&](ui::Task& task, std::string& wrong) {
        ui::App& app = task.app();
        click(task, oval(1));
        if (app.screen.id() != ScreenId::Load) {
            wrong += "no Load window\n";
            return;
        }
        for (const char* name : {"Old run", "Older run"}) {
            if (!frames_until(task, [&] { return drawn(name).has_value(); }))
                wrong += std::string("not drawn: ") + name + "\n";
        }
        std::size_t moved = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(games / "manual", ec))
            moved += entry.path().extension() == ".mvsave";
        if (moved != 2) wrong += "saves moved: " + std::to_string(moved) + "\n";
    });
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedMap, ::testing::Bool(), [](const auto& row) {
    return std::string(row.param ? "Pipe" : "SparseFile");
});

}  // namespace install_files_program_tests
}  // namespace
