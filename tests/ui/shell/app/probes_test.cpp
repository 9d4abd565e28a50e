// The probe files' formats and the GPU stage timers over a scripted GPU.
#include "ui/shell/app/probes.h"

#include <gtest/gtest.h>

#include <map>

#include "support/support.h"
#include "ui/core/gpu_probe.h"
#include "ui/core/switches.h"

namespace {

using frame_probe::Stage;
namespace timers = ui::gpu_probe::timers;

TEST(ProbeFiles, HeaderAndLinesWithOneDecimalAndNoBreaks) {
    // Tabs and line breaks separate columns and rows in the file, so those inside a text become
    // spaces. The columns are not in the order of the fields: the last two numbers come first and
    // the text goes last. 10.25 is an exact tie and prints as 10.2, while 9.87 prints as 9.9.
    const std::vector<ui::text_probe::Drawn> texts = {
        {"Two\nlines\tand\rmore", 10.25f, 20, 55.5f, 14, 9.87f}};
    EXPECT_EQ(ui::probes::text_file(2.75f, 1079.6f, 2340.2f, texts),
              "# dp\t2.75\tscreen\t1080x2340\n"
              "14.0\t9.9\t10.2\t20.0\t55.5\tTwo lines and more\n");
    const std::vector<ui::touch_probe::Touch> touches = {
        {"menu.cpp:12", "button", 1, 2, 30.06f, 40, 3}, {"a\tb.cpp:1", "tap", 0, 0, 5, 5, 1}};
    EXPECT_EQ(ui::probes::touch_file(0, 800, 600, touches),
              "# dp\t0\tscreen\t800x600\n"
              "button\t1.0\t2.0\t30.1\t40.0\t3\tmenu.cpp:12\n"
              "tap\t0.0\t0.0\t5.0\t5.0\t1\ta b.cpp:1\n");
    // Without any texts the header is still written, so a reader can tell an empty screen from a
    // missing file.
    EXPECT_EQ(ui::probes::text_file(0, 800, 600, {}), "# dp\t0\tscreen\t800x600\n");
}

TEST(ProbeFiles, TheFileIsReplacedWhole) {
    testing_support::TempDir tmp;
    const auto path = tmp.path() / "probe.tsv";
    ASSERT_TRUE(ui::probes::write_file(path, "first, longer text\n"));
    // Shorter than the first text on purpose: writing over the old bytes without cutting the file
    // would leave the first text's tail behind.
    ASSERT_TRUE(ui::probes::write_file(path, "second\n"));
    EXPECT_EQ(testing_support::read_file(path), "second\n");
    EXPECT_FALSE(ui::probes::write_file(tmp.path() / "no" / "such" / "probe.tsv", "x"));
}

TEST(ProbeFiles, AnEmptyVariableLeavesTheProbeOff) {
    // A variable that is set but empty counts the same as one that is not set.
    EXPECT_FALSE(ui::text_probe::path::parse(""));
    EXPECT_FALSE(ui::text_probe::path::parse(std::nullopt));
    EXPECT_EQ(ui::text_probe::path::parse("/tmp/t.tsv"), "/tmp/t.tsv");
}

// A GPU whose queries finish when the test says so.
struct FakeGpu {
    bool queries = true;
    std::uint32_t next_id = 1;
    std::map<std::uint32_t, std::uint64_t> done;  // id -> ns, ready
    std::vector<std::uint32_t> begun;
    int finishes = 0;
    std::chrono::steady_clock::time_point now{};
    struct Recorded {
        std::uint64_t frame;
        Stage stage;
        float ms;
    };
    std::vector<Recorded> recorded;

    // The closures keep a pointer to this object, so it must outlive the returned Gpu and stay
    // where it is.
    timers::Gpu gpu() {
        timers::Gpu g;
        g.flush = [] {};
        g.has_queries = [this] { return queries; };
        g.finish = [this] { finishes += 1; };
        g.now = [this] { return now; };
        g.create = [this] { return next_id++; };
        g.begin = [this](std::uint32_t id) { begun.push_back(id); };
        g.end = [] {};
        g.ready = [this](std::uint32_t id) { return done.count(id) > 0; };
        // Throws for an id that is not done, so the timers have to ask ready first.
        g.nanoseconds = [this](std::uint32_t id) { return done.at(id); };
        g.record = [this](std::uint64_t f, Stage s, float ms) { recorded.push_back({f, s, ms}); };
        return g;
    }
};

TEST(GpuTimers, ResultsArriveLateTaggedWithTheirFrameAndIdsAreReused) {
    FakeGpu fake;
    const timers::Gpu gpu = fake.gpu();
    timers::State s;
    // A marker names the stage that has just ended, not the one that begins. Query 1 therefore
    // belongs to GpuSky, the marker that ends it.
    timers::marker_with(s, gpu, 1, Stage::GpuUi);   // starts query 1
    timers::marker_with(s, gpu, 1, Stage::GpuSky);  // ends 1 (not ready), starts 2
    EXPECT_TRUE(fake.recorded.empty());
    // 2,500,000 ns are the 2.5 ms expected below.
    fake.done[1] = 2'500'000;
    timers::marker_with(s, gpu, 2, Stage::GpuUi);  // collects 1, ends 2, reuses 1
    ASSERT_EQ(fake.recorded.size(), 1u);
    EXPECT_EQ(fake.recorded[0].frame, 1u);
    EXPECT_EQ(fake.recorded[0].stage, Stage::GpuSky);
    EXPECT_FLOAT_EQ(fake.recorded[0].ms, 2.5f);
    // The finished query is collected before a new one starts, so id 1 is free again and no third
    // id is made.
    EXPECT_EQ(fake.begun, (std::vector<std::uint32_t>{1, 2, 1}));
    // Only query 2 waits for its result; the reused id 1 is still running.
    EXPECT_EQ(s.pending.size(), 1u);
}

TEST(GpuTimers, AtMost256WaitAndTheOldestAreDropped) {
    FakeGpu fake;
    const timers::Gpu gpu = fake.gpu();
    timers::State s;
    // The first marker ends nothing, so 300 markers end 299 queries, tagged with frames 1 to 299.
    // The newest 256 stay, which makes 300 - 256 = 44 the oldest frame left.
    for (std::uint64_t f = 0; f < 300; ++f) timers::marker_with(s, gpu, f, Stage::GpuUi);
    EXPECT_EQ(s.pending.size(), timers::MAX_PENDING);
    EXPECT_EQ(s.pending.front().frame, 300u - timers::MAX_PENDING);
    EXPECT_TRUE(fake.recorded.empty());
    // Dropped ids come back into use: no more than 256 + 2 queries were made.
    EXPECT_LE(fake.next_id, timers::MAX_PENDING + 3);
}

TEST(GpuTimers, WithoutQueriesTheFirstMarkerOnlySetsTheStart) {
    FakeGpu fake;
    fake.queries = false;
    const timers::Gpu gpu = fake.gpu();
    timers::State s;
    // Without queries the time is taken from the clock after a finish. There is no earlier point
    // to measure from yet, so nothing is recorded, but the finish still counts: two markers, two
    // finishes.
    timers::marker_with(s, gpu, 4, Stage::GpuUi);
    EXPECT_TRUE(fake.recorded.empty());
    fake.now += std::chrono::microseconds(1500);
    timers::marker_with(s, gpu, 4, Stage::GpuTerrain);
    ASSERT_EQ(fake.recorded.size(), 1u);
    EXPECT_EQ(fake.recorded[0].stage, Stage::GpuTerrain);
    EXPECT_FLOAT_EQ(fake.recorded[0].ms, 1.5f);
    EXPECT_EQ(fake.finishes, 2);
    EXPECT_TRUE(fake.begun.empty());
}

}  // namespace
