/*
 * Drives the task's frame loop, and the wait for the install loader, against a fake host. A test
 * builds a host and a LoopRun, hands the run's hooks to a task, stages it and runs frames until
 * frame() returns false. What the task reports through the hooks lands in the LoopRun's vectors,
 * and what it draws or presents is counted by the host; the checks compare the two with the staged
 * limits.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "base/channel.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "runtime/lab.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/fake_host.h"
#include "ui/install/game_import.h"
#include "ui/shell/task.h"
#include "ui/text/font_slots.h"
#include "ui/text/language.h"

namespace {

using ui_test::FakeHost;

// The hooks capture this object by pointer, so it must stay where it is and outlive the task. The
// tests declare it before the task, which is therefore destroyed first.
struct LoopRun {
    // Nothing of the game import starts on its own in these frames.
    LoopRun() { ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided; }
    // Sets a fixed value, not the one found at the start, and does so too when an ASSERT leaves
    // the test early.
    ~LoopRun() { ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided; }
    std::vector<std::string> lines;
    std::vector<std::string> exits;
    std::vector<std::string> exported;  // "what path"
    std::vector<std::string> silent;
    std::map<std::string, std::string> env;
    // The hooks read this flag and the next one at each call, so a test may change them after the
    // task is built.
    bool debug = false;
    bool profiling = false;

    ui::TaskHooks hooks() {
        ui::TaskHooks h;
        h.log = [this](std::string_view l) { lines.emplace_back(l); };
        h.step = [this](std::string_view s) { lines.push_back("-- " + std::string(s)); };
        h.debug_mode = [this] { return debug; };
        h.profiling = [this] { return profiling; };
        // Only notes the reason and returns, so the test process lives on and the loop itself has
        // to stop after asking for the exit.
        h.exit = [this](ui::App&, std::string_view reason, int) { exits.emplace_back(reason); };
        h.export_png = [this](const ui::Picture& p, const std::string& path,
                              std::string_view what) {
            // Bytes 3, 7, 11 and so on are the alpha of the RGBA pixels: a picture handed over for
            // saving must be fully opaque.
            for (std::size_t i = 3; i < p.pixels.size(); i += 4) EXPECT_EQ(p.pixels[i], 255);
            exported.push_back(std::string(what) + " " + path);
        };
        h.write_png = [this](const ui::Picture& p, const std::filesystem::path& path) {
            for (std::size_t i = 3; i < p.pixels.size(); i += 4) EXPECT_EQ(p.pixels[i], 255);
            silent.push_back(path.string());
            return std::optional<std::string>{};
        };
        // Answers from the map alone, so a variable of the real environment does not reach the
        // task through this hook.
        h.env = [this](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        return h;
    }
};

// Runs frames until the loop calls the exit (at most `cap`).
std::uint64_t run_to_exit(ui::Task& task, std::uint64_t cap = 1000) {
    // Counts the frames after which the loop goes on and serves for the cap only. The frame that
    // asks for the exit returns false and is missing here: with a limit of 3, n ends at 2 while
    // task.frames() gives 3.
    std::uint64_t n = 0;
    while (n < cap && task.frame()) ++n;
    return task.frames();
}

TEST(FrameLoop, QuitConditionsInOrder) {
    struct Case {
        bool close;
        bool quit;
        std::optional<std::uint64_t> limit;
        std::uint64_t frames;
        const char* reason;
    };
    // The rows with several conditions set fix the order: a closed window wins over a quit
    // request, which differs in its reason, and a quit request wins over the frame limit. A limit
    // of 0 still runs one frame, just as a limit of 1 does.
    const Case cases[] = {
        {true, true, 1, 1, "window closed or quit requested"},
        {true, false, std::nullopt, 1, "window closed or quit requested"},
        {false, true, 1, 1, "quit from a menu or the game"},
        {false, false, 1, 1, "MORVEK_QUIT_AFTER frames reached"},
        {false, false, 3, 3, "MORVEK_QUIT_AFTER frames reached"},
        {false, false, 0, 1, "MORVEK_QUIT_AFTER frames reached"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.close = c.close;
        LoopRun run;
        ui::Task task(host, {"morvek"}, run.hooks());
        task.stage(std::nullopt, false, c.limit);
        task.app().quit_requested = c.quit;
        EXPECT_EQ(run_to_exit(task), c.frames) << c.reason;
        EXPECT_EQ(run.exits, std::vector<std::string>{c.reason});
        // The exit comes before the frame is presented.
        EXPECT_EQ(host.presented, static_cast<int>(c.frames) - 1) << c.reason;
    }
}

TEST(FrameLoop, FirstFrameStepLineAndCounters) {
    FakeHost host;
    LoopRun run;
    ui::Task task(host, {"morvek"}, run.hooks());
    task.stage(std::nullopt, false, 3);
    // The counter keeps its value from earlier tests, so the difference is compared. It includes
    // the last frame, which exits without being presented.
    auto draw_before = ui::clock::DRAW_FRAME.load();
    run_to_exit(task);
    EXPECT_EQ(ui::clock::DRAW_FRAME.load() - draw_before, 3u);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "-- first frame shown"), 1);
}

TEST(FrameLoop, SnapshotSeriesWritesSilentlyThenExports) {
    FakeHost host;
    LoopRun run;
    ui::Task task(host, {"morvek"}, run.hooks());
    // Goes into the process environment, not into run.env, and is removed after the run so that
    // later tests get no series.
    setenv("MORVEK_SNAPSHOT_SERIES", "3:10", 1);
    task.stage(ui::snapshot::Target{"out/shot.png", 20}, false, std::nullopt);
    std::uint64_t frames = run_to_exit(task);
    unsetenv("MORVEK_SNAPSHOT_SERIES");
    // The setting 3:10 gives three pictures ten frames apart, starting at the target's frame 20,
    // so at frames 20, 30 and 40, and the last one ends the run. The file names carry the distance
    // from the first picture: 0, 10 and 20.
    EXPECT_EQ(frames, 40u);
    EXPECT_EQ(run.silent, (std::vector<std::string>{"out/shot-000.png", "out/shot-010.png"}));
    EXPECT_EQ(run.exported, std::vector<std::string>{"snapshot out/shot-020.png"});
    EXPECT_EQ(run.exits,
              std::vector<std::string>{"snapshot taken (MORVEK_SNAPSHOT), the run ends"});
    // One read for each picture: the frames in between must not fetch their pixels.
    EXPECT_EQ(host.read_backs, 3);
}

TEST(FrameLoop, SingleSnapshotAtItsFrame) {
    struct Case {
        std::uint64_t f;
        std::uint64_t frames;
    };
    // A target of frame 0 is taken at the first frame, the same as a target of 1.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{5, 5}}) {
        FakeHost host;
        LoopRun run;
        ui::Task task(host, {"morvek"}, run.hooks());
        task.stage(ui::snapshot::Target{"a.png", c.f}, false, std::nullopt);
        EXPECT_EQ(run_to_exit(task), c.frames);
        EXPECT_EQ(run.exported, std::vector<std::string>{"snapshot a.png"});
        EXPECT_TRUE(run.silent.empty());
    }
}

TEST(FrameLoop, QuietEmptiesTheDialogQueue) {
    FakeHost host;
    LoopRun run;
    ui::Task task(host, {"morvek"}, run.hooks());
    task.stage(std::nullopt, true, 1);
    // Added after stage(), so it is the frame that has to empty the queue, even though that frame
    // also reaches the limit and exits.
    task.app().dialogs.push_back(ui::dialog::Dialog{});
    run_to_exit(task);
    EXPECT_TRUE(task.app().dialogs.empty());
}

TEST(FrameLoop, DebugBannerGeometry) {
    // Stays in scope over the frames, since the banner's expected height is worked out at this
    // scale.
    const ui::display::WindowScale scale(1.0f);
    FakeHost host;
    LoopRun run;
    run.debug = true;
    ui::Task task(host, {"morvek"}, run.hooks());
    task.stage(std::nullopt, false, 2);
    run_to_exit(task);
    // Two frames run, but the second exits before it is presented, so one list of rectangles is
    // recorded, with the banner as its only entry.
    ASSERT_EQ(host.frames_rects.size(), 1u);
    ASSERT_EQ(host.frames_rects[0].size(), 1u);
    const auto& r = host.frames_rects[0][0];
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, host.w);
    EXPECT_EQ(r.h, 24);  // 24 x the UI scale of 1, no top inset
    EXPECT_FLOAT_EQ(r.colour.r, 0.42f);
    EXPECT_FLOAT_EQ(r.colour.a, 0.94f);
}

TEST(FrameLoop, SlowFrameLineWhileProfiling) {
    for (bool profiling : {false, true}) {
        FakeHost host;
        LoopRun run;
        run.profiling = profiling;
        // Presenting takes longer than the slow-frame threshold of 100 ms.
        host.on_present = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
        ui::Task task(host, {"morvek"}, run.hooks());
        task.stage(std::nullopt, false, 2);
        run_to_exit(task);
        std::vector<std::string> slow;
        for (const auto& l : run.lines)
            if (l.starts_with("slow frame: ")) slow.push_back(l);
        if (!profiling) {
            EXPECT_TRUE(slow.empty());
            continue;
        }
        ASSERT_EQ(slow.size(), 1u);  // the second frame exits before presenting
        EXPECT_TRUE(slow[0].ends_with(" (main menu -> main menu)")) << slow[0];
        EXPECT_NE(slow[0].find(" ms = work "), std::string::npos) << slow[0];
        EXPECT_NE(slow[0].find(" + render "), std::string::npos) << slow[0];
    }
}

TEST(FrameLoop, ProfiledFramesReachTheProfiler) {
    for (bool gpu_finish : {false, true}) {
        // A new thread starts with fresh per-thread slots, so the profiler's totals below can be
        // compared as they are. The join comes before the next round, which keeps the captured
        // gpu_finish valid while the thread runs.
        std::thread([&] {
            diag::set_debug(true);
            lab::Flags flags;
            flags.gpu_finish = gpu_finish;
            lab::set(flags);
            FakeHost host;
            // These come out in the first sample as 3 draws, 4096 bytes and, turned from seconds
            // into milliseconds, 1.0 for the Submit stage.
            host.counters = {3, 4096, 0.001};
            LoopRun run;
            run.profiling = true;
            ui::Task task(host, {"morvek"}, run.hooks());
            task.stage(std::nullopt, false, 3);
            task.app().settings.debug_mode = true;  // the frame follows the setting
            run_to_exit(task);
            // The third frame ends the run before the profiler sees it; no
            // frame is a map frame, so no GPU wait of the interface.
            EXPECT_EQ(host.finishes, gpu_finish ? 2 : 0);
            const auto& st = frame_probe::STATE.slot();
            EXPECT_EQ(st.frame, 2u);
            ASSERT_EQ(st.window_samples.size(), 2u);
            const frame_probe::Sample& first = st.window_samples[0];
            EXPECT_EQ(first.screen, "main menu");
            EXPECT_EQ(first.gl_draws, 3u);
            EXPECT_EQ(first.gl_bytes, 4096u);
            EXPECT_FLOAT_EQ(first.stage(frame_probe::Stage::Submit), 1.0f);
            EXPECT_GT(first.total_ms, 0.0f);
            EXPECT_GE(first.total_ms, first.work_ms);
            // The first sample took the host's counts, so the second must not show the 3 draws
            // again.
            EXPECT_EQ(st.window_samples[1].gl_draws, 0u);
            EXPECT_TRUE(st.window_samples[1].gpu_sampled);  // debug mode samples at once
            lab::set(lab::Flags{});
            diag::set_debug(false);
        }).join();
    }
}

TEST(PrepWait, WaitsUntilAMessageOrTheClose) {
    // An install taken by a task that never started up sets its language
    // from no choice of the player's (Russian); later tests expect English.
    struct LanguageBack {
        // Declared before the loop, so it runs after the tasks of all cases are gone, also when an
        // ASSERT ends the test early.
        ~LanguageBack() {
            ui::language::reset_for_tests();
            i18n::set_lang(i18n::Lang::En);
        }
    } language_back;
    struct Case {
        const char* name;
        int frames_before;  // wait frames before the loader answers
        int answer;         // 0: closes, 1: an install, 2: an error
    };
    const Case cases[] = {
        {"closed at once", 0, 0},
        {"install at once", 0, 1},
        {"install after three frames", 3, 1},
        {"error after two frames", 2, 2},
        {"closed after one frame", 1, 0},
    };
    for (const auto& c : cases) {
        FakeHost host;
        LoopRun run;
        ui::Task task(host, {"morvek"}, run.hooks());
        task.stage(std::nullopt, false, std::nullopt);
        auto channel = base::make_channel<ka::install::LoadResult>();
        // Answer 0 closes without a message. Answers 1 and 2 send first and close straight after,
        // so the wait meets a closed channel that still holds a message.
        auto answer = [&] {
            if (c.answer == 1) channel->send(ka::install::KaInstall{});
            if (c.answer == 2) channel->send(base::err(ka::KaError(ka::KaError::NoInstall{})));
            channel->close();
        };
        // With no frames to wait for, the channel is answered before the wait begins, and
        // on_present below is never called.
        if (c.frames_before == 0) answer();
        // The host has already counted the frame when this runs, so 3 means the answer comes
        // during the third wait frame and no fourth is shown. The comparison holds for one frame,
        // so the channel is answered once.
        host.on_present = [&] {
            if (host.presented == c.frames_before) answer();
            // Widget input is free again once the menu was drawn.
            EXPECT_FALSE(ui::widgets::BLOCKED.slot());
        };
        task.prep_wait(channel);
        EXPECT_EQ(host.presented, c.frames_before) << c.name;
        EXPECT_EQ(task.prep().frames, static_cast<std::uint32_t>(c.frames_before)) << c.name;
        ASSERT_FALSE(run.lines.empty()) << c.name;
        // The summary has to be the last line logged, after the line about an unusable install if
        // there is one.
        const std::string& summary = run.lines.back();
        EXPECT_TRUE(
            summary.starts_with(fmt::format("prep wait: {} frames, longest ", c.frames_before)))
            << summary;
        EXPECT_NE(summary.find(" ms, ended after "), std::string::npos) << summary;
        bool first_logged = std::count(run.lines.begin(), run.lines.end(),
                                       "prep wait: first wait frame, settings orientation None");
        EXPECT_EQ(first_logged, c.frames_before > 0) << c.name;
        bool error_logged =
            std::count(run.lines.begin(), run.lines.end(),
                       "Kovendar Ages install not usable, using placeholders: no Kovendar Ages "
                       "install found (set MORVEK_KA_DIR once, or put the game in ~/Games)");
        // A channel closed without a message is not reported as an unusable install.
        EXPECT_EQ(error_logged, c.answer == 2) << c.name;
        // Each wait frame is covered by black at 10 % over the whole screen.
        for (const auto& rects : host.frames_rects) {
            ASSERT_EQ(rects.size(), 1u) << c.name;
            EXPECT_EQ(rects[0].w, host.w);
            EXPECT_EQ(rects[0].h, host.h);
            EXPECT_FLOAT_EQ(rects[0].colour.a, 0.1f);
            EXPECT_EQ(rects[0].colour.r, 0);
        }
    }
}

TEST(PrepWait, AMessageSentJustBeforeTheCloseIsTaken) {
    FakeHost host;
    LoopRun run;
    ui::Task task(host, {"morvek"}, run.hooks());
    task.stage(std::nullopt, false, std::nullopt);
    auto channel = base::make_channel<ka::install::LoadResult>();
    // Both the message and the close are in place before the wait starts. The wait must look for a
    // message before it takes the close as the end, or this error would be lost.
    channel->send(base::err(ka::KaError(ka::KaError::MissingFiles{{"Data/a.bin", "Data/b.bin"}})));
    channel->close();
    task.prep_wait(channel);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(),
                         "Kovendar Ages install not usable, using placeholders: missing game "
                         "files: Data/a.bin, Data/b.bin"),
              1);
}

}  // namespace
