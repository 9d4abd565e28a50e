/*
 * Checks how the program ends: the reading of the quit-after value, the exit steps with their log
 * lines, and the report on a picture written at exit. exit_with runs on hooks from Recorded, whose
 * terminate hook returns, so the test goes on and can compare what was logged. Step names and log
 * lines go into one list, which fixes their order relative to each other.
 */
#include "ui/shell/exit.h"

#include <gtest/gtest.h>

#include "support/support.h"

namespace {

TEST(Exit, QuitAfter) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::uint64_t> want;
    };
    // Blanks around the number and one plus are accepted. UINT64_MAX still fits, and one more
    // gives nothing rather than the largest value.
    const Case cases[] = {
        {" 120 ", 120},
        {"+5", 5},
        {"-5", std::nullopt},
        {"5x", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {std::nullopt, std::nullopt},
        {"1", 1},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::quit_after_from(c.value), c.want) << c.value.value_or("(unset)");
}

TEST(Exit, DecimalsNeverUseAnExponent) {
    // Default stream formatting would print 5e-05 here. The result has just the digits it needs:
    // no trailing zeros, and no point for a whole number.
    EXPECT_EQ(ui::decimal(0.00005), "0.00005");
    EXPECT_EQ(ui::decimal(12.5), "12.5");
    EXPECT_EQ(ui::decimal(3), "3");
    EXPECT_EQ(ui::decimal(0), "0");
    EXPECT_EQ(ui::decimal(1e21), "1000000000000000000000");
}

// The hooks capture this object by pointer, so it must outlive the exit_with call.
struct Recorded {
    std::vector<std::string> lines;
    int terminated = 0;
    // The start value is not 0, so a code of 0 proves that terminate was called with it.
    int code = -1;
    ui::ExitHooks hooks(bool profiling) {
        ui::ExitHooks h;
        h.log = [this](std::string_view line) { lines.emplace_back(line); };
        h.step = [this](std::string_view name) { lines.push_back("-- " + std::string(name)); };
        h.profiling = [profiling] { return profiling; };
        // A line logged after this call would still land in the list and break the comparison of
        // the order.
        h.terminate = [this](int code) {
            ++terminated;
            this->code = code;
        };
        return h;
    }
};

TEST(Exit, StepsInOrderAndTheLastLineBeforeTermination) {
    Recorded rec;
    ui::App app;
    ui::exit_with(app, "window closed or quit requested", rec.hooks(false));
    // The whole list is compared, so adding, dropping or moving an exit line means changing it
    // here too. The lock is released only after the window is hidden, and the output is flushed
    // just before the end.
    const std::vector<std::string> want = {
        "-- quitting",
        "exit: path: window closed or quit requested",
        "exit: frame probe summary",
        "exit: frame probe done, waiting for the autosave writer",
        "exit: autosave writer done, app shutdown (replay, session slot, music, settings)",
        "exit: closing the replay",
        "exit: replay closed, session end done",
        "exit: stopping the music",
        "exit: music stopped, changed settings written",
        "exit: app shutdown done",
        "exit: hiding the window",
        "exit: window hidden",
        "exit: releasing morvek.lock",
        "exit: morvek.lock released, update restart check",
        "exit: flushing the standard output and error",
        "exit: ending the process now (the last line of a clean exit)",
    };
    EXPECT_EQ(rec.lines, want);
    EXPECT_EQ(rec.terminated, 1);
    EXPECT_EQ(rec.code, 0);
}

TEST(Exit, TimingLinesOnlyWhileProfiling) {
    Recorded rec;
    ui::App app;
    ui::exit_with(app, "quit from a menu or the game", rec.hooks(true));
    std::vector<std::string> timing;
    for (const auto& l : rec.lines)
        if (l.starts_with("exit timing: ")) timing.push_back(l);
    // The measured times differ from run to run, so only the fixed parts of the two lines are
    // checked.
    ASSERT_EQ(timing.size(), 2u);
    EXPECT_TRUE(timing[0].starts_with("exit timing: session end ")) << timing[0];
    EXPECT_NE(timing[0].find(" ms, audio shutdown "), std::string::npos);
    EXPECT_TRUE(timing[1].starts_with("exit timing: frame probe ")) << timing[1];
    for (const char* part :
         {" ms, autosave join ", " ms, app shutdown ", " ms, hide ", " ms, restart "})
        EXPECT_NE(timing[1].find(part), std::string::npos) << part;
    // The session line follows the music lines; the summary precedes the last line.
    auto at = [&](const std::string& s) {
        // Gives the position of the first equal line, or the length of the list if there is none.
        return std::find(rec.lines.begin(), rec.lines.end(), s) - rec.lines.begin();
    };
    EXPECT_EQ(at(timing[0]), at("exit: music stopped, changed settings written") + 1);
    EXPECT_EQ(at(timing[1]) + 1,
              at("exit: ending the process now (the last line of a clean exit)"));
}

TEST(Exit, ExportLogsWhatReachedTheDisk) {
    testing_support::TempDir tmp;
    // 2 x 1 pixels of 4 bytes make the 8 bytes in the first log line.
    ui::Picture picture{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}};
    std::vector<std::string> lines;
    auto log = [&](std::string_view line) { lines.emplace_back(line); };
    std::string path = (tmp / "shot.png").string();
    auto writer = [](const ui::Picture&, const std::filesystem::path& p) {
        testing_support::write_file(p, "twelve bytes");
        // An empty optional means success; a string is the writer's error.
        return std::optional<std::string>{};
    };
    ui::export_exit_png(picture, path, "snapshot", writer, log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "exit: writing the snapshot to " + path + " (8 bytes of RGBA)");
    // The 12 is the size of the file the writer left, not of the 8-byte picture, so the report
    // reflects the disk.
    EXPECT_EQ(lines[1], "exit: snapshot written: Some(12) bytes on disk, synced: true");

    lines.clear();
    std::string missing = (tmp / "no" / "end.png").string();
    auto failing = [](const ui::Picture&, const std::filesystem::path&) {
        return std::optional<std::string>{"cannot open"};
    };
    ui::export_exit_png(picture, missing, "performance test end picture", failing, log);
    // A failure logs one line more than a success, and the closing line still follows, with no
    // size because no file exists.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(),
              "exit: performance test end picture written: None bytes on disk, synced: false");
}

}  // namespace
