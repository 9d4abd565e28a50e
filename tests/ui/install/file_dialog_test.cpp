/*
 * Puts a shell script in the place of the system's folder dialog and checks what end_all does to
 * it, to the script's own child and to the thread waiting in open_folder. The script reports both
 * process ids through a file, and the checks look these up after the end. Faults are gathered as
 * text, so one run reports several of them before the exit code tells the result.
 */
#include "ui/install/file_dialog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A dialog that ignores SIGTERM and has a child of its own, still open when
// the program leaves: the end reaches both by SIGKILL after the grace, the
// waiting caller gets an error, and no dialog starts after it. In a child
// process, since the end is for good.
TEST(FileDialog, TheEndClosesEveryDialogAndStartsNoMore) {
    // The threadsafe style starts the test binary afresh for the child instead of going on from a
    // bare fork, which matters because the body starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Leaves by _Exit on its normal paths: 0 for a pass, 1 for gathered faults, 2 when the script
    // never reported its ids. Destructors of locals do not run then, hence the explicit
    // remove_all.
    const auto run = [] {
        ::alarm(30);
        testing_support::TempDir dir;
        const fs::path dialog = dir / "d";
        // The ignored TERM is inherited by sleep. The ids go to a temporary name first, so the
        // reader never meets a half-written file.
        testing_support::write_file(dialog,
                                    "#!/bin/sh\n"
                                    "trap '' TERM\n"
                                    "sleep 300 &\n"
                                    "echo \"$$ $!\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.started\"\n"
                                    "wait\n");
        fs::permissions(dialog, fs::perms::owner_all);
        const fs::path started = dir / "d.started";
        std::string wrong;
        std::optional<decltype(ui::file_dialog::open_folder(""))> answer;
        std::thread waiting([&] { answer = ui::file_dialog::open_folder("t", dialog.string()); });
        for (int i = 0; i < 1000 && !fs::exists(started); ++i) std::this_thread::sleep_for(10ms);
        long shell = 0;
        long child = 0;
        std::ifstream(started) >> shell >> child;
        if (shell <= 0 || child <= 0) std::_Exit(2);
        const auto before = std::chrono::steady_clock::now();
        const std::size_t ended = ui::file_dialog::end_all(300ms);
        const auto took = std::chrono::steady_clock::now() - before;
        waiting.join();
        if (ended != 1) wrong += "ended " + std::to_string(ended) + " dialogs\n";
        if (took < 300ms || took > 2s) wrong += "the end did not wait for the grace alone\n";
        if (!answer || *answer) wrong += "the caller got an answer\n";
        // Signal 0 still succeeds on a zombie, so its failure shows that the shell was waited for.
        if (::kill(pid_t(shell), 0) == 0) wrong += "the dialog was not reaped\n";
        std::this_thread::sleep_for(100ms);
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The state letter comes two characters after the last parenthesis, as the name before it
        // may hold parentheses itself. No file at all also counts as ended.
        const auto close = text.rfind(')');
        if (close != std::string::npos && text.substr(close + 2, 1) != "Z")
            wrong += "the dialog's child runs on\n";
        fs::remove(started);
        if (ui::file_dialog::open_folder("t", dialog.string()))
            wrong += "a dialog started after the end\n";
        if (fs::exists(started)) wrong += "the dialog ran after the end\n";
        if (child > 0) ::kill(pid_t(child), SIGKILL);
        fs::remove_all(dir.path());
        std::fputs(wrong.c_str(), stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
