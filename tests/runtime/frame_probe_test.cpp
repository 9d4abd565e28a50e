/*
 * Checks the frame profiler by feeding it scripted durations, draws and GPU results, then reading
 * back its samples, log lines and CSV rows. Time comes from a fake clock that stands still until a
 * case advances it, and log lines go to a shared list, so window lengths and summary texts come
 * out exact. The fixture installs both before a case and takes them out afterwards. Most bodies
 * run on a thread of their own, where the recording calls describe the current frame and `frame`
 * closes it; the thread's slot then holds that sample until enough fake time has passed to close
 * the window. Percentiles, summaries and payloads are also checked directly on hand-made samples.
 */
#include "runtime/frame_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/panic.h"
#include "runtime/diag.h"
#include "support/support.h"

namespace {

namespace fp = frame_probe;
using fp::FrameKind;
using fp::Sample;
using fp::Stage;
using namespace std::chrono_literals;

// The injected clock and log.
std::atomic<std::int64_t> FAKE_NS{0};
// Reads an atomic, because the case's main thread and the threads started by `fresh` both use this
// clock.
fp::Instant fake_now() {
    return fp::Instant(std::chrono::nanoseconds(FAKE_NS.load()));
}
// The count is added as nanoseconds; a coarser literal converts on the way in, so 2ms adds
// 2'000'000.
void advance(fp::Duration d) {
    FAKE_NS += d.count();
}
std::mutex LOG_LOCK;
std::vector<std::string> LOGGED;
// Stores an owned copy of the line, since the view may point at a buffer that is gone once the
// call returns.
void fake_log(std::string_view line) {
    std::lock_guard lock(LOG_LOCK);
    LOGGED.emplace_back(line);
}
// Hands out a copy taken under the lock, so a caller can walk it freely. It is a snapshot: after
// further frames it has to be fetched again.
std::vector<std::string> logged() {
    std::lock_guard lock(LOG_LOCK);
    return LOGGED;
}

// The list starts with one empty field and each separator opens another, so n separators give n +
// 1 fields and empty ones are kept. A text of "a\n" gives "a" and "", which is why a file of a
// header and three rows counts as five lines.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Each case runs on a thread of its own, so it starts from a fresh profiler
// state; profiling is on through debug mode, with GPU sampling off unless the
// case turns it back on.
class FrameProbe : public ::testing::Test {
  protected:
    void SetUp() override {
        FAKE_NS = 1'000'000'000'000;
        {
            // The inner braces drop the lock before the hooks go in. `fake_log` takes the same
            // mutex, which is not recursive, so a line logged from this thread while it was held
            // would deadlock.
            std::lock_guard lock(LOG_LOCK);
            LOGGED.clear();
        }
        fp::testing::set_clock(fake_now);
        fp::testing::set_log(fake_log);
        fp::testing::set_csv_path(std::nullopt);
        fp::testing::set_map_options(std::nullopt);
        diag::set_debug(true);
    }
    // googletest also runs this after a failed ASSERT or a skip, so the hooks, which outlive the
    // fixture object, do not leak into the next case.
    void TearDown() override {
        diag::set_debug(false);
        diag::set_forced_profile(false);
        fp::testing::set_clock(nullptr);
        fp::testing::set_log(nullptr);
        fp::testing::set_csv_path(std::nullopt);
        fp::testing::set_map_options(std::nullopt);
    }
    // Runs `body` on a new thread and waits for it, so capturing locals by reference is fine. A
    // failed ASSERT inside `body` leaves that lambda alone, and the code after `fresh` still runs.
    // An exception that escapes `body` would end the whole process.
    static void fresh(const std::function<void()>& body, bool sampling = false) {
        std::thread t([&] {
            // Set on the new thread itself, because the slot belongs to the thread that asks for
            // it, and before the body, because the end of the first frame may already choose the
            // next one for sampling.
            if (!sampling) fp::STATE.slot().gpu_allowed = false;
            body();
        });
        t.join();
    }
    // One frame of `ms` milliseconds of work and total.
    static void frame(double ms = 10) {
        // Work and total get the same value here. The length is merely reported to the profiler:
        // it does not move the fake clock, so even `frame(999)` leaves the window's age as it was.
        auto d =
            std::chrono::duration_cast<fp::Duration>(std::chrono::duration<double, std::milli>(ms));
        fp::end_frame(d, d);
    }
};

TEST_F(FrameProbe, StagesKindsAndSlots) {
    EXPECT_EQ(fp::name(Stage::Tick), "tick");
    EXPECT_EQ(fp::name(Stage::GpuUi), "gpu_ui");
    EXPECT_EQ(fp::name(Stage::GpuMinimap), "gpu_minimap");
    EXPECT_EQ(fp::name(Stage::ScreenTextures), "screen_textures");
    EXPECT_EQ(static_cast<int>(Stage::ScreenTextures), 61);
    std::vector<std::size_t> slots;
    // A stage must have a GPU slot exactly when its name begins with "gpu_", and the slots must
    // run 0 to 15 in stage order without a gap. The CSV test relies on this, finding slot k at
    // field 35 + k.
    for (std::size_t s = 0; s < fp::STAGES; ++s) {
        auto stage = static_cast<Stage>(s);
        auto slot = fp::gpu_slot(stage);
        EXPECT_EQ(slot.has_value(), fp::name(stage).starts_with("gpu_")) << fp::name(stage);
        if (slot) slots.push_back(*slot);
    }
    ASSERT_EQ(slots.size(), 16u);
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(slots[k], k);
    EXPECT_EQ(fp::name(FrameKind::BattleEffect), "battle-effect");
    // Views other than 0 and 1 still get a text: 3 reads as tilted and 2 as flat, as their lowest
    // bit would have it.
    EXPECT_EQ(fp::view_text(3), "25d");
    EXPECT_EQ(fp::view_text(2), "flat");
}

TEST_F(FrameProbe, OffRunsTheWorkAndTouchesNothing) {
    diag::set_debug(false);
    // Turning debug mode off is not enough to turn profiling off, since the environment can switch
    // it on as well; the checks below would then not apply.
    if (diag::profiling()) GTEST_SKIP() << "profiling is on in this environment";
    fresh([] {
        EXPECT_EQ(fp::time(Stage::Tick, [] { return 42; }), 42);
        fp::draw(1, 100);
        fp::set_kind(FrameKind::Walk, 1);
        // With profiling off, ending a frame does not count it, so the frame number is still 1
        // below, and the kind set just before has left the default in place.
        frame();
        EXPECT_EQ(fp::current_kind(), fp::KindView{});
        EXPECT_EQ(fp::current_frame(), 1u);
        EXPECT_EQ(fp::STATE.slot().verts, 0u);
        EXPECT_FALSE(fp::map_frame_now());
        EXPECT_EQ(fp::cell_end().size(), 0u);
    });
}

TEST_F(FrameProbe, TimeNestsAndReturnsTheResult) {
    fresh([] {
        EXPECT_EQ(fp::current_frame(), 1u);
        // An outer stage includes the time of the stages inside it: World gets 2 + 3 = 5 ms while
        // Terrain gets its own 3 ms.
        int r = fp::time(Stage::World, [] {
            advance(2ms);
            fp::time(Stage::Terrain, [] { advance(3ms); });
            return 7;
        });
        EXPECT_EQ(r, 7);
        std::string s = "moved";
        // The explicit return type matters: without it the lambda would return a copy. Comparing
        // addresses then proves that `time` passes the reference through. The clock does not move
        // here, so Look's 0.25 ms comes from the `add` below alone.
        std::string& ref = fp::time(Stage::Look, [&]() -> std::string& { return s; });
        EXPECT_EQ(&ref, &s);
        fp::add(Stage::Look, 250us);
        frame();
        const Sample& last = *fp::STATE.slot().last;
        EXPECT_FLOAT_EQ(last.stage(Stage::World), 5.0f);
        EXPECT_FLOAT_EQ(last.stage(Stage::Terrain), 3.0f);
        EXPECT_FLOAT_EQ(last.stage(Stage::Look), 0.25f);
        EXPECT_EQ(last.screen, "");
        EXPECT_EQ(last.kind, FrameKind::Other);
        EXPECT_EQ(fp::current_frame(), 2u);
    });
}

TEST_F(FrameProbe, AStageSumThatDoesNotFitPanics) {
    fresh([] {
        fp::add(Stage::Tick, fp::Duration::max());
        // The sum now sits at the largest duration, so one more nanosecond must panic instead of
        // wrapping to a negative time. The panic is caught inside the body because it may not
        // leave the thread.
        try {
            fp::add(Stage::Tick, 1ns);
            ADD_FAILURE() << "no panic";
        } catch (const base::Panic& p) {
            EXPECT_STREQ(p.what(), "overflow when adding durations");
        }
    });
}

TEST_F(FrameProbe, DrawBatches) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> draws;  // key 0xB: a break
        std::uint32_t batches, verts;
    };
    // Stands in a draw list for a call to `batch_break`, so no case can use this value as a real
    // key.
    const std::uint64_t BREAK = ~0ull;
    // A draw joins the open batch if the key is the same and the batch stays within 10000
    // vertices: 5000 + 5000 still fits, while 10000 + 1 opens a second. The vertex total counts
    // each draw whichever batch it lands in.
    std::vector<Case> cases = {
        {"same key, 5000 + 5000", {{7, 5000}, {7, 5000}}, 1, 10000},
        {"same key, 6000 + 6000", {{7, 6000}, {7, 6000}}, 2, 12000},
        {"a break between two of 5000", {{7, 5000}, {BREAK, 0}, {7, 5000}}, 2, 10000},
        {"a key change", {{7, 10}, {8, 10}}, 2, 20},
        {"10000 then 1", {{7, 10000}, {7, 1}}, 2, 10001},
    };
    for (const Case& c : cases) {
        // A thread per case keeps a batch left open by one case from taking in the first draw of
        // the next, as several of them use key 7.
        fresh([&] {
            for (auto [key, n] : c.draws) {
                if (key == BREAK) {
                    fp::batch_break();
                } else {
                    fp::draw(key, n);
                }
            }
            frame();
            EXPECT_EQ(fp::STATE.slot().last->draws, c.batches) << c.what;
            EXPECT_EQ(fp::STATE.slot().last->verts, c.verts) << c.what;
        });
    }
}

TEST_F(FrameProbe, KindsScreensAndCounters) {
    fresh([] {
        fp::set_kind(FrameKind::Battle, 1);
        // The effect mark does not show in `current_kind`, which still says Battle below; the
        // closed frame's sample is what becomes BattleEffect.
        fp::mark_effect();
        fp::set_screen("battle");
        fp::sprite(10, 20);
        fp::sprite(1, 2);
        fp::terrain(4, 4);
        fp::tex_rebuilt();
        fp::replayed();
        fp::count(fp::AiEvent::Plan);
        fp::count(fp::AiEvent::FightHit);
        fp::count(fp::AiEvent::FightHit);
        // The time is in seconds, so 0.002 becomes 2 ms. Draw and byte counts stop at the largest
        // value of their fields: 10 bytes plus the 64-bit maximum stays at the maximum. The
        // negative and NaN times of the next two calls add nothing, yet their counts still go in.
        fp::submitted(Stage::Submit, std::numeric_limits<std::uint64_t>::max(), 10, 0.002);
        fp::submitted(Stage::Submit, 5, std::numeric_limits<std::uint64_t>::max(), -1.0);
        fp::submitted(Stage::Submit, 5, 1, std::nan(""));
        EXPECT_EQ(fp::current_kind(), (fp::KindView{FrameKind::Battle, 1}));
        EXPECT_FALSE(fp::map_frame_now());
        frame();
        const Sample& s = *fp::STATE.slot().last;
        EXPECT_EQ(s.kind, FrameKind::BattleEffect);
        EXPECT_EQ(s.view, 1);
        EXPECT_EQ(s.screen, "battle");
        EXPECT_EQ(s.sprites, 2u);
        EXPECT_FLOAT_EQ(s.sprite_area, 202.0f);
        EXPECT_FLOAT_EQ(s.terrain_area, 16.0f);
        EXPECT_EQ(s.rebuilds, 1u);
        EXPECT_TRUE(s.replayed);
        EXPECT_EQ(s.plans, 1u);
        EXPECT_EQ(s.fight_hits, 2u);
        EXPECT_EQ(s.gl_draws, std::numeric_limits<std::uint32_t>::max());
        EXPECT_EQ(s.gl_bytes, std::numeric_limits<std::uint64_t>::max());
        EXPECT_FLOAT_EQ(s.stage(Stage::Submit), 2.0f);
        // The next frame starts afresh.
        fp::set_kind(FrameKind::Walk, 0);
        EXPECT_TRUE(fp::map_frame_now());
        frame();
        const Sample& t = *fp::STATE.slot().last;
        EXPECT_EQ(t.kind, FrameKind::Walk);
        EXPECT_EQ(t.sprites, 0u);
        EXPECT_EQ(t.gl_draws, 0u);
        EXPECT_FALSE(t.replayed);
        EXPECT_EQ(t.screen, "");
    });
}

TEST_F(FrameProbe, AWindowClosesAtFiveWholeSeconds) {
    fresh([] {
        frame();  // the window starts here
        advance(4990ms);
        frame();
        EXPECT_TRUE(logged().empty());
        EXPECT_EQ(fp::STATE.slot().window_samples.size(), 2u);
        // 4990 + 10 ms is exactly five seconds, and the limit is inclusive. The frame that closes
        // the window still belongs to it, hence n=3.
        advance(10ms);
        frame();
        auto lines = logged();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("frame probe 5.0 s other n=3 |")) << lines[0];
        EXPECT_TRUE(fp::STATE.slot().window_samples.empty());
        // The next window starts at the closing frame.
        advance(4999ms);
        frame();
        EXPECT_EQ(logged().size(), 1u);
        // This window runs from the previous closing frame's time, but that frame was counted in
        // the window before. It therefore holds just the frames at 4999 and 5000 ms, n=2.
        advance(1ms);
        frame();
        EXPECT_EQ(logged().size(), 2u);
        EXPECT_TRUE(logged()[1].starts_with("frame probe 5.0 s other n=2 |")) << logged()[1];
    });
}

TEST_F(FrameProbe, FlushHandsOverAnyWindowAndNothingBeforeAFrame) {
    testing_support::TempDir dir;
    fp::testing::set_csv_path(dir / "frames.csv");
    fresh([] {
        fp::flush();
        EXPECT_TRUE(logged().empty());
    });
    EXPECT_FALSE(std::filesystem::exists(dir / "frames.csv"));
    fresh([] {
        frame();
        advance(1500ms);
        frame();
        // Hands over a window of 1.5 s without waiting for five, and clears its start, so the next
        // frame would open a new one.
        fp::flush();
        ASSERT_EQ(logged().size(), 1u);
        EXPECT_TRUE(logged()[0].starts_with("frame probe 1.5 s other n=2 |")) << logged()[0];
        EXPECT_FALSE(fp::STATE.slot().window_start);
    });
    // Header, two rows and the empty rest after the last newline.
    EXPECT_EQ(split(testing_support::read_file(dir / "frames.csv"), '\n').size(), 4u);
}

TEST_F(FrameProbe, GpuSamplingScheduleAndTheSlowFrame) {
    using fp::sample_next;
    fp::Instant t0 = fake_now();
    // Profiling switched on by MORVEK_PROFILE alone never samples.
    EXPECT_FALSE(sample_next(true, false, false, std::nullopt, t0));
    // The first flag gates the rest. With the second flag a sample is due every 10 s, with the
    // third every 1 s, both limits inclusive, and at once if none was taken yet. A last sample
    // that lies after `now`, as in the final check, is not due.
    EXPECT_TRUE(sample_next(true, true, false, std::nullopt, t0));
    EXPECT_FALSE(sample_next(false, true, true, std::nullopt, t0));
    EXPECT_FALSE(sample_next(true, true, false, t0, t0 + 9999ms));
    EXPECT_TRUE(sample_next(true, true, false, t0, t0 + 10s));
    EXPECT_FALSE(sample_next(true, false, true, t0, t0 + 999ms));
    EXPECT_TRUE(sample_next(true, false, true, t0, t0 + 1s));
    EXPECT_FALSE(sample_next(true, true, true, t0 + 5s, t0));

    fresh(
        [] {
            frame();  // decides: the next frame is sampled
            EXPECT_TRUE(fp::gpu_sampled_now());
            // A sampled frame of 999 ms is tolerated and sampling goes on; the one of 1200 ms
            // below ends it. The clock has not moved since the last decision, so the next frame is
            // not sampled here.
            frame(999);
            EXPECT_FALSE(fp::gpu_sampled_now());
            EXPECT_TRUE(fp::STATE.slot().last->gpu_sampled);
            advance(10s);
            frame();
            EXPECT_TRUE(fp::gpu_sampled_now());
            frame(1200);
            auto lines = logged();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(),
                      "frame probe: GPU samples off for this run (a sampled frame took 1200 ms)");
            // Each step is twice the 10 s interval, so a sample would be due each time if sampling
            // were still allowed.
            for (int i = 0; i < 3; ++i) {
                advance(20s);
                frame();
                EXPECT_FALSE(fp::gpu_sampled_now());
            }
        },
        true);
}

TEST_F(FrameProbe, GpuStageResults) {
    fresh([] {
        // Results for the same frame and stage add up: 0.5 + 0.25 = 0.75. Terrain has no GPU slot,
        // so its results are dropped, and frame 4, which got nothing else, must not even get an
        // entry.
        fp::record_gpu_stage(3, Stage::GpuLight, 0.5f);
        fp::record_gpu_stage(3, Stage::GpuLight, 0.25f);
        fp::record_gpu_stage(3, Stage::GpuBackdrop, 0.0f);
        fp::record_gpu_stage(3, Stage::Terrain, 9.0f);
        fp::record_gpu_stage(4, Stage::Terrain, 9.0f);
        const auto& gpu = fp::STATE.slot().gpu_by_frame;
        ASSERT_EQ(gpu.size(), 1u);
        const fp::GpuEntry& e = gpu.at(3);
        EXPECT_FLOAT_EQ(e[10], 0.75f);
        EXPECT_EQ(e[0], 0.0f);
        // NaN marks a slot without a result and keeps it apart from a measured zero such as slot
        // 0.
        EXPECT_TRUE(std::isnan(e[1]));
    });
}

TEST_F(FrameProbe, WithoutACsvPathGpuEntriesDoNotPileUp) {
    fresh([] {
        frame();
        fp::record_gpu_stage(1, Stage::GpuSky, 1.0f);
        fp::record_gpu_stage(2, Stage::GpuSky, 1.0f);
        fp::record_gpu_stage(9, Stage::GpuSky, 1.0f);
        advance(5s);
        frame();  // frame 2 closes the window
        // Closing the window drops the entries of the frames it covers, 1 and 2, though no row
        // used them. Frame 9 has not ended yet, so its entry waits.
        const auto& gpu = fp::STATE.slot().gpu_by_frame;
        ASSERT_EQ(gpu.size(), 1u);
        EXPECT_EQ(gpu.begin()->first, 9u);
        EXPECT_TRUE(fp::STATE.slot().window_rows.empty());
    });
}

TEST_F(FrameProbe, SwitchesAndTerrainOptions) {
    EXPECT_TRUE(fp::exactly_one("1"));
    for (const char* v : {"true", "01", " 1", "1 ", "", "0"}) EXPECT_FALSE(fp::exactly_one(v)) << v;
    EXPECT_FALSE(fp::exactly_one(nullptr));

    using T = fp::TerrainOptions;
    // A "1" in the first two arguments turns option 1 or 2 off; in the last three it turns an
    // option on. Options 2, 4 and 5 count only together with option 1, so "1" first with the last
    // two set gives "none", while option 3 stands by itself.
    EXPECT_EQ(T::from(nullptr, nullptr, nullptr, nullptr, nullptr).label(), "opt=1+opt=2");
    EXPECT_EQ(T::from(nullptr, "1", "1", "1", "1").label(), "opt=1+opt=3+opt=4+opt=5");
    EXPECT_EQ(T::from("1", "0", nullptr, "1", "1").label(), "opt=none");
    EXPECT_EQ(T::from("1", nullptr, "1", nullptr, nullptr).label(), "opt=3");
    EXPECT_EQ(T::from("true", nullptr, nullptr, nullptr, nullptr).label(), "opt=1+opt=2");

    // The first value wins and later calls change nothing until the testing hook clears it, as
    // `SetUp` does.
    fp::set_map_options("opt=1+opt=2");
    fp::set_map_options("opt=none");
    EXPECT_EQ(fp::map_options(), "opt=1+opt=2");

    fp::testing::set_gpu_stages(true);
    EXPECT_TRUE(fp::gpu_timers_on());
    EXPECT_TRUE(fp::gpu_waits_on());
    diag::set_debug(false);
    if (!diag::profiling()) {
        EXPECT_FALSE(fp::gpu_waits_on());
    }
    fp::testing::set_gpu_stages(false);
    // Profiling is back on before the check below, so the timers being off can be put down to the
    // stage switch alone.
    diag::set_debug(true);
    EXPECT_FALSE(fp::gpu_timers_on());

    fp::Instant t = fake_now();
    EXPECT_TRUE(fp::due(std::nullopt, t, 5s));
    EXPECT_FALSE(fp::due(t, t + 4999ms, 5s));
    EXPECT_TRUE(fp::due(t, t + 5s, 5s));
    EXPECT_FALSE(fp::due(t + 1s, t, 5s));
}

// --- frame CSV ---

TEST_F(FrameProbe, CsvRowsAndHeader) {
    testing_support::TempDir dir;
    const auto path = dir / "frames.csv";
    testing_support::write_file(path, "an older file\n");
    fp::testing::set_csv_path(path);
    fresh([&] {
        EXPECT_EQ(fp::csv_header().size(), 678u);
        EXPECT_EQ(split(fp::csv_header(), ',').size(), 70u);
        // Frame 1: "other" on the main menu with a stage of 0.25 ms and a replay.
        fp::set_screen("main menu");
        fp::add(Stage::Tick, 250us);
        fp::replayed();
        frame();
        // Frame 2: tilted walking with GPU results, slot 3 missing.
        fp::set_kind(FrameKind::Walk, 1);
        fp::draw(1, 30);
        // The range also takes in stages without a GPU slot, whose results are dropped. Stage 27
        // is slot 3, so field 35 + 3 = 38 must stay blank in the row.
        for (std::size_t s = 24; s <= 46; ++s)
            if (s != 27) fp::record_gpu_stage(2, static_cast<Stage>(s), 1.5f);
        fp::add(Stage::AiRules, 2ms);
        fp::add(Stage::Replay, 1ms);
        frame(5);
        // A result for a later frame stays for the next window.
        fp::record_gpu_stage(4, Stage::GpuSky, 2.0f);
        advance(5s);
        frame();  // frame 3 closes the window
        std::string text = testing_support::read_file(path);
        auto lines = split(text, '\n');
        ASSERT_EQ(lines.size(), 5u) << text;  // header, 3 rows, the empty rest
        EXPECT_EQ(lines[0], fp::csv_header());
        EXPECT_EQ(lines[4], "");
        auto one = split(lines[1], ',');
        auto two = split(lines[2], ',');
        ASSERT_EQ(one.size(), 70u);
        ASSERT_EQ(two.size(), 70u);
        EXPECT_EQ(one[0], "1");
        EXPECT_EQ(one[1], "other");
        EXPECT_EQ(one[2], "10.000");
        EXPECT_EQ(one[4], "0.250");
        EXPECT_EQ(one[25], "");  // view
        // These are the 16 GPU slots. Frame 1 had no results, so they are blank and not 0.000,
        // which would read as a measured zero.
        for (std::size_t i = 35; i < 51; ++i) EXPECT_EQ(one[i], "") << i;
        EXPECT_EQ(one[68], "1");
        EXPECT_EQ(one[69], "main menu");
        EXPECT_EQ(two[1], "walk");
        EXPECT_EQ(two[25], "25d");
        EXPECT_EQ(two[26], "1");
        EXPECT_EQ(two[27], "30");
        EXPECT_EQ(two[35], "1.500");
        EXPECT_EQ(two[38], "");  // the 39th field: slot 3
        EXPECT_EQ(two[50], "1.500");
        EXPECT_EQ(two[56], "2.000");  // ai_rules_ms
        EXPECT_EQ(two[65], "1.000");  // replay_ms
        EXPECT_EQ(two[68], "0");
        EXPECT_EQ(two[69], "");
        EXPECT_EQ(fp::STATE.slot().gpu_by_frame.count(4), 1u);
        // The next window appends rows only and takes frame 4's entry.
        advance(5s);
        frame();
        text = testing_support::read_file(path);
        lines = split(text, '\n');
        ASSERT_EQ(lines.size(), 6u);
        auto four = split(lines[4], ',');
        EXPECT_EQ(four[0], "4");
        EXPECT_EQ(four[37], "2.000");
        EXPECT_TRUE(fp::STATE.slot().gpu_by_frame.empty());
        // A removed file is never created again; one line per window.
        std::filesystem::remove(path);
        std::size_t before = logged().size();
        advance(5s);
        frame();
        advance(5s);
        frame();
        std::vector<std::string> cannot;
        for (const auto& l : logged())
            if (l.starts_with("MORVEK_PROFILE_FRAMES: cannot write ")) cannot.push_back(l);
        EXPECT_EQ(cannot.size(), 2u);
        ASSERT_FALSE(cannot.empty());
        EXPECT_EQ(cannot[0], "MORVEK_PROFILE_FRAMES: cannot write " + path.string() +
                                 ": No such file or directory");
        EXPECT_GT(logged().size(), before);
        EXPECT_FALSE(std::filesystem::exists(path));
    });
}

TEST_F(FrameProbe, AFailedFirstWriteTriesAgainWithTheHeader) {
    testing_support::TempDir dir;
    fp::testing::set_csv_path(dir / "missing" / "frames.csv");
    fresh([&] {
        frame();
        advance(5s);
        frame();
        // A failed write leaves the header still owed, so the next window tries again from the
        // start. The rows of the failed window are not kept: frames 1 and 2 are gone, and the
        // first row written is frame 3.
        EXPECT_FALSE(fp::CSV_STARTED.slot());
        std::filesystem::create_directory(dir / "missing");
        advance(5s);
        frame();
        auto lines = split(testing_support::read_file(dir / "missing" / "frames.csv"), '\n');
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], fp::csv_header());
        EXPECT_TRUE(lines[1].starts_with("3,other,"));
    });
}

TEST_F(FrameProbe, TheCsvIsNeverWrittenThroughALink) {
    testing_support::TempDir dir;
    const auto victim = dir / "victim";
    testing_support::write_file(victim, "kept\n");
    std::filesystem::create_symlink(victim, dir / "frames.csv");
    fp::testing::set_csv_path(dir / "frames.csv");
    fresh([&] {
        frame();
        advance(5s);
        frame();
        // The write is refused and not redirected: the link's target keeps its text, and the link
        // itself is not replaced by a plain file.
        EXPECT_FALSE(fp::CSV_STARTED.slot());
        const auto lines = logged();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("cannot write") != std::string::npos;
        }));
    });
    EXPECT_EQ(testing_support::read_file(victim), "kept\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "frames.csv"));
}

// --- summary lines ---

Sample other_on(std::string_view screen, float work) {
    Sample s;
    s.screen = screen;
    s.work_ms = work;
    // Total is one more than work, which gives the summary a present time of 1.0 for each frame.
    s.total_ms = work + 1;
    return s;
}

TEST_F(FrameProbe, SummaryOfOtherFramesByScreen) {
    std::vector<Sample> samples;
    for (int i = 1; i <= 10; ++i) {
        Sample s = other_on("main menu", static_cast<float>(i));
        // Half the work goes to the screen body, so the body and other-rest share the work evenly:
        // at the median, 5.0 splits into 2.5 and 2.5. Rebuilds are summed over the window, 10
        // times 1, while draws and bytes are shown per frame.
        s.stages[static_cast<std::size_t>(Stage::ScreenBody)] = 0.5f * i;
        s.gl_draws = 10;
        s.gl_bytes = 2048;
        s.rebuilds = 1;
        samples.push_back(s);
        if (i == 3) samples.push_back(other_on("hub", 2.0f));
    }
    // 5.25 lies exactly halfway and is exact in binary, so it prints as 5.2, rounded to the even
    // digit.
    auto lines = fp::summary_lines(5.25f, samples, {});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "frame probe 5.2 s other[main menu] n=10 | total p50 6.0 p90 10.0 p99 11.0 max 11.0 "
              "| work p50 5.0 p90 9.0 p99 10.0 max 10.0 | present p50 1.0 p90 1.0 p99 1.0 max 1.0 "
              "| tick p50 0.0 p99 0.0 max 0.0 | route p50 0.0 p99 0.0 max 0.0 | look p50 0.0 p99 "
              "0.0 max 0.0 | armies p50 0.0 p99 0.0 max 0.0 | ai-move p50 0.0 p99 0.0 max 0.0 | "
              "ai-plan p50 0.0 p99 0.0 max 0.0 | ai-scan p50 0.0 p99 0.0 max 0.0 | ai-rescore p50 "
              "0.0 p99 0.0 max 0.0 | ai-flood p50 0.0 p99 0.0 max 0.0 | ai-flood-wait p50 0.0 p99 "
              "0.0 max 0.0 | ai-settle p50 0.0 p99 0.0 max 0.0 | ai-rules p50 0.0 p99 0.0 max 0.0 "
              "| plans 0.00 | rescores 0.00 | floods 0.00 | fights 0.00 (cache hits 0.00) | script "
              "p50 0.0 p99 0.0 max 0.0 | day p50 0.0 p99 0.0 max 0.0 | snap p50 0.0 p99 0.0 max "
              "0.0 | tick-rest p50 0.0 p99 0.0 max 0.0 | terrain p50 0.0 p99 0.0 max 0.0 | objects "
              "p50 0.0 p99 0.0 max 0.0 | fog p50 0.0 p99 0.0 max 0.0 | minimap p50 0.0 p99 0.0 max "
              "0.0 | autosave p50 0.0 p99 0.0 max 0.0 | rest p50 5.0 p99 10.0 max 10.0 | poll p50 "
              "0.0 p99 0.0 max 0.0 | texture-warm p50 0.0 p99 0.0 max 0.0 | screen-body p50 2.5 "
              "p99 5.0 max 5.0 | other-rest p50 2.5 p99 5.0 max 5.0 | in the body: "
              "menu-background p50 0.0 p99 0.0 max 0.0 | menu-logo p50 0.0 p99 0.0 max 0.0 | "
              "menu-buttons p50 0.0 p99 0.0 max 0.0 | menu-widgets p50 0.0 p99 0.0 max 0.0 | "
              "ad-capsule p50 0.0 p99 0.0 max 0.0 | ad-load p50 0.0 p99 0.0 max 0.0 | menu-flames "
              "p50 0.0 p99 0.0 max 0.0 | textures p50 0.0 p99 0.0 max 0.0 | submit p50 0.0 p99 0.0 "
              "max 0.0 | gl-draws 10 gl-bytes 2KB | tex rebuilds 10");
    EXPECT_TRUE(
        lines[1].starts_with("frame probe 5.2 s other[hub] n=1 | total p50 3.0 p90 3.0 "
                             "p99 3.0 max 3.0 |"))
        << lines[1];
}

TEST_F(FrameProbe, Percentiles) {
    // Given in descending order, so the function has to sort. With 10 values the ranks are ceil(5)
    // = 5, ceil(9) = 9 and ceil(9.9) = 10. An empty list gives zeros.
    std::vector<float> ten = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    fp::Dist d = fp::dist_of(ten);
    EXPECT_EQ(d.p50, 5);
    EXPECT_EQ(d.p90, 9);
    EXPECT_EQ(d.p99, 10);
    EXPECT_EQ(d.max, 10);
    fp::Dist one = fp::dist_of({3.5f});
    EXPECT_EQ(one.p50, 3.5f);
    EXPECT_EQ(one.p99, 3.5f);
    fp::Dist none = fp::dist_of({});
    EXPECT_EQ(none.max, 0);
    // 3 values: k = ceil(1.5) = 2, ceil(2.7) = 3, ceil(2.97) = 3.
    fp::Dist three = fp::dist_of({1, 2, 3});
    EXPECT_EQ(three.p50, 2);
    EXPECT_EQ(three.p90, 3);
}

TEST_F(FrameProbe, SummaryPassesGroupsAndLabels) {
    fp::testing::set_map_options("opt=1+opt=2");
    auto map_frame = [](FrameKind kind, std::uint8_t view, bool sampled) {
        Sample s;
        s.kind = kind;
        s.view = view;
        s.gpu_sampled = sampled;
        s.work_ms = 8;
        s.total_ms = 9;
        s.stages[static_cast<std::size_t>(Stage::World)] = 3;
        s.stages[static_cast<std::size_t>(Stage::Terrain)] = 4;
        s.sprites = 4;
        s.sprite_area = 2'000'000;
        return s;
    };
    std::vector<Sample> samples = {
        map_frame(FrameKind::Walk, 1, true),      map_frame(FrameKind::Battle, 0, false),
        map_frame(FrameKind::Walk, 1, false),     map_frame(FrameKind::BattleEffect, 0, false),
        map_frame(FrameKind::WalkStep, 0, false), map_frame(FrameKind::Walk, 3, false),
    };
    std::vector<fp::GpuRecord> gpu = {
        {FrameKind::WalkStep, 0, 0.5f}, {FrameKind::WalkStep, 0, 1.5f}, {FrameKind::Walk, 0, 9.0f}};
    // Six samples make five lines: the sampled walk gets a line of its own at the end, and the
    // walk with view 3 joins no group. Lines follow a fixed group order, not the order of the
    // samples.
    auto lines = fp::summary_lines(5, samples, gpu);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].starts_with("frame probe 5.0 s walk-step[flat opt=1+opt=2] n=1 |"));
    // Two GPU records give p50 rank ceil(1) = 1, so 0.5, and p99 rank 2, so 1.5. The 9.0 record is
    // for a flat walk, so it must not show up in the tilted walk's line, which has a dash.
    EXPECT_NE(lines[0].find("| terrain-gpu p50 0.500 p99 1.500 max 1.500 n=2 | sprites n=4 "
                            "area=2.00Mpx (max 2.00Mpx) | terrain area=0.00Mpx | water 0.00 |"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("frame probe 5.0 s walk[25d opt=1+opt=2] n=1 |"));
    EXPECT_NE(lines[1].find("| terrain-gpu - |"), std::string::npos);
    EXPECT_NE(lines[1].find("| objects p50 0.0 p99 0.0 max 0.0 |"), std::string::npos);
    EXPECT_TRUE(lines[2].starts_with("frame probe 5.0 s battle[flat] n=1 |"));
    // Rest is the work of 8 less World's 3. Terrain's 4 is not taken off as well.
    EXPECT_NE(lines[2].find("| rest p50 5.0 p99 5.0 max 5.0 | backdrop p50 0.0"),
              std::string::npos);
    EXPECT_EQ(lines[2].find("terrain-gpu"), std::string::npos);
    EXPECT_TRUE(lines[3].starts_with("frame probe 5.0 s battle-effect[flat] n=1 |"));
    EXPECT_TRUE(lines[4].starts_with("frame probe 5.0 s gpu-sample walk[25d opt=1+opt=2] n=1 |"));
    EXPECT_NE(lines[4].find("| terrain-gpu - |"), std::string::npos);
    // A view byte of 3 is no tilted group's: only pairs with view 0 or 1 count.
    for (const auto& l : lines) EXPECT_EQ(l.find(" n=2 | total"), std::string::npos) << l;
    // The options and the line's end.
    EXPECT_TRUE(lines[0].ends_with("| draws 0 verts 0 | tex rebuilds 0")) << lines[0];
}

// --- benchmark cells ---

TEST_F(FrameProbe, CellPayloadAndBreakdown) {
    fresh([] {
        EXPECT_TRUE(fp::cell_end().empty());
        fp::cell_begin();
        frame();
        fp::cell_begin();  // drops the first cell's frame
        for (int i = 1; i <= 10; ++i) {
            fp::add(Stage::Tick, std::chrono::milliseconds(i));
            fp::submitted(Stage::Submit, 2, 0, 0);
            if (i == 4) fp::replayed();
            frame();
        }
        auto cell = fp::cell_end();
        ASSERT_EQ(cell.size(), 10u);
        // Ticks of 1 to 10 ms give ranks 5 and 9. Submit took no time and no bytes were sent, so
        // neither appears in the text.
        EXPECT_EQ(fp::stages_payload("mine.near", cell),
                  "cell=mine.near frames=10 gpu_frames=0 replayed=1 tick_p50=5.00 tick_p90=9.00 "
                  "gl_draws_p50=2.00 gl_draws_p90=2.00");
        EXPECT_TRUE(fp::cell_end().empty());
        EXPECT_EQ(fp::last_frame_stages(), "tick 10.0");
    });
    Sample s;
    s.stages[static_cast<std::size_t>(Stage::ScreenBody)] = 12.34f;
    s.stages[static_cast<std::size_t>(Stage::HubPoll)] = 0.8f;
    s.stages[static_cast<std::size_t>(Stage::TextureWarm)] = 1.0f;
    // The 0.8 and 1.0 ms stages are left out, so a stage has to take more than 1 ms to be listed.
    // Order does not follow size: the 2 ms tick goes before the 12.3 ms body. An idle frame gives
    // an empty text.
    EXPECT_EQ(fp::stage_breakdown(s), "screen_body 12.3");
    s.stages[static_cast<std::size_t>(Stage::Tick)] = 2.0f;
    EXPECT_EQ(fp::stage_breakdown(s), "tick 2.0, screen_body 12.3");
    s.kind = FrameKind::Idle;
    EXPECT_EQ(fp::stage_breakdown(s), "");
    fresh([] { EXPECT_EQ(fp::last_frame_stages(), ""); });

    Sample g;
    g.gpu_sampled = true;
    g.stages[static_cast<std::size_t>(Stage::GpuUi)] = 2;
    g.stages[static_cast<std::size_t>(Stage::Tick)] = 4;
    Sample p;
    p.stages[static_cast<std::size_t>(Stage::GpuUi)] = 7;
    // Sampled and plain frames are kept apart. `frames` counts just the plain one; the GPU figures
    // come from the sampled one, hence 2.00 and not 7. The sampled frame's tick of 4 is left out,
    // as sampling would distort it.
    EXPECT_EQ(fp::stages_payload("c", {g, p}),
              "cell=c frames=1 gpu_frames=1 replayed=0 gpu_ui_p50=2.00 gpu_ui_p90=2.00");
}

}  // namespace
