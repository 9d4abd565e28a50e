#include "net/update/state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/update/install.h"
#include "support/support.h"

namespace {
namespace state_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;
using update::Status;

// The five signs' variables, each unset unless the case names it.
struct Env {
    std::optional<std::string> steam;
    std::optional<std::string> flatpak;
    std::optional<std::string> snap;
};

TEST(UpdateManaged, SignsAndNearMisses) {
    TempDir dir;
    const EnvVar as("MORVEK_UPDATE_AS", std::nullopt);
    struct Case {
        std::string name;
        std::vector<std::string> files;  // made under dir ("x/" a folder)
        std::string program;             // under dir, or absolute when it begins with "/"
        Env env;
        std::optional<std::string> managed;
    };
    const std::string root = dir.path().string();
    const std::vector<Case> cases = {
        {"nothing", {}, "a/morvek", {}, std::nullopt},
        {"marker", {"b/morvek-managed"}, "b/morvek", {}, "marker"},
        {"marker folder", {"c/morvek-managed/"}, "c/morvek", {}, std::nullopt},
        {"marker above", {"d/morvek-managed"}, "d/e/morvek", {}, std::nullopt},
        {"itch here", {"f/.itch/"}, "f/morvek", {}, "itch"},
        {"itch above", {"g/.itch/"}, "g/h/morvek", {}, "itch"},
        {"itch two above", {"i/.itch/"}, "i/j/k/morvek", {}, std::nullopt},
        {"itch file", {"l/.itch"}, "l/morvek", {}, std::nullopt},
        {"steam file", {"m/steam_appid.txt"}, "m/morvek", {}, "steam"},
        {"steam variable and folder", {}, "steamapps/common/morvek", {.steam = "1"}, "steam"},
        {"steam variable alone", {}, "n/morvek", {.steam = "1"}, std::nullopt},
        {"steam folder alone", {}, "steamapps/morvek", {}, std::nullopt},
        {"steam folder case", {}, "SteamApps/morvek", {.steam = "1"}, std::nullopt},
        {"steam variable not unicode", {}, "steamapps/morvek", {.steam = "\xff"}, std::nullopt},
        {"marker before steam",
         {"o/morvek-managed", "o/steam_appid.txt"},
         "o/morvek",
         {},
         "marker"},
        {"flatpak", {}, "/app/bin/morvek", {.flatpak = "org.morvek"}, "flatpak"},
        {"flatpak outside /app", {}, "/application/morvek", {.flatpak = "x"}, std::nullopt},
        {"flatpak variable missing", {}, "/app/bin/morvek", {}, std::nullopt},
        {"snap", {}, "/snap/morvek/3/morvek", {.snap = "/snap/morvek/3"}, "snap"},
        {"snap trailing slash", {}, "/snap/morvek/3/morvek", {.snap = "/snap/morvek/3/"}, "snap"},
        {"snap by characters only",
         {},
         "/snap/morvek/30/morvek",
         {.snap = "/snap/morvek/3"},
         std::nullopt},
        {"snap empty", {}, "/morvek", {.snap = ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : c.files) {
            if (f.ends_with("/"))
                fs::create_directories(dir / f);
            else
                write_file(dir / f, "");
        }
        const fs::path program = c.program.starts_with("/") ? fs::path(c.program) : dir / c.program;
        const EnvVar steam("SteamAppId", c.env.steam);
        const EnvVar flatpak("FLATPAK_ID", c.env.flatpak);
        const EnvVar snap("SNAP", c.env.snap);
        EXPECT_EQ(update::managed::managed_by(program), c.managed);
        EXPECT_EQ(update::enabled(program), !c.managed && !update::in_build_folder(program));
    }
    EXPECT_EQ(update::managed::managed_by(std::nullopt), std::nullopt);
    EXPECT_FALSE(update::enabled(std::nullopt));
}

TEST(UpdateManaged, BuildFolders) {
    TempDir dir;
    write_file(dir / "cmake" / "CMakeCache.txt", "");
    struct Case {
        fs::path program;
        bool build;
    };
    const std::vector<Case> cases = {
        {"/opt/target/morvek", true},     {"/opt/target/release/morvek", true},
        {"/target/morvek", true},         {"/opt/Target/morvek", false},
        {"/opt/targets/morvek", false},   {"/opt/my-target/morvek", false},
        {"/opt/target", false},  // the file itself
        {dir / "cmake" / "morvek", true}, {dir / "cmake" / "bin" / "morvek", true},
        {dir / "morvek", false},
    };
    for (const Case& c : cases) EXPECT_EQ(update::in_build_folder(c.program), c.build) << c.program;
}

TEST(UpdateManaged, OverrideAndTheOneLine) {
    TempDir dir;
    write_file(dir / "steamapps" / "morvek-managed", "");
    const fs::path managed = dir / "steamapps" / "morvek";
    const fs::path build = fs::path("/opt/target/morvek");
    {
        const EnvVar as("MORVEK_UPDATE_AS", "");
        EXPECT_TRUE(update::enabled(managed));
        EXPECT_TRUE(update::enabled(build));
        EXPECT_TRUE(update::enabled(std::nullopt));
        EXPECT_EQ(update::current().text(), "1.7.1");
    }
    const EnvVar as("MORVEK_UPDATE_AS", std::nullopt);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(update::enabled(managed));
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = log.find("update: managed by marker, skipped"); at != std::string::npos;
         at = log.find("update: managed by", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u) << log;
    EXPECT_FALSE(update::enabled(build));
}

// The status as the check and the install move it: their refusals, and an
// install without a known program ending as a failure.
TEST(UpdateStatus, Transitions) {
    update::Release release;
    release.version = {1, 8, 0};
    release.asset = "morvek";
    const std::vector<Status> states = {
        {Status::Idle{}},
        {Status::Checking{}},
        {Status::UpToDate{}},
        {Status::CheckFailed{"x"}},
        {Status::Available{release}},
        {Status::Downloading{release}},
        {Status::Installed{release}},
        {Status::AwaitingInstaller{release}},
        {Status::InstallFailed{release, "y"}},
    };
    update::testing::set_program(std::nullopt);
    const auto settled = [] {
        for (int i = 0; i < 500 && update::status().is<Status::Downloading>(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return update::status();
    };
    for (const Status& from : states) {
        SCOPED_TRACE(from.value.index());
        update::set(from);
        EXPECT_EQ(update::status(), from);
        update::install(release);
        const bool installs = !from.is<Status::Downloading>() && !from.is<Status::Installed>() &&
                              !from.is<Status::AwaitingInstaller>();
        if (installs) {
            EXPECT_EQ(settled(),
                      (Status{Status::InstallFailed{release, "the program's file is unknown"}}));
        } else {
            EXPECT_EQ(update::status(), from);
        }
    }
    update::pretend({Status::Installed{release}});
    EXPECT_EQ(*update::status().release(), release);
    update::pretend({Status::UpToDate{}});
    EXPECT_EQ(update::status().release(), nullptr);
    update::set({Status::Idle{}});
    update::testing::reset_program();
}

}  // namespace state_tests
}  // namespace
