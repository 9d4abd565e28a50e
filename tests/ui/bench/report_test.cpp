// The performance test's numbers and texts: frame statistics, the staged
// results, the pan's path over time, the log line and the report, the
// report file's name and its saving, the picture variables and the window's
// bar, status line and scrolling.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record/record.h"
#include "support/support.h"
#include "ui/bench/bench_view.h"
#include "ui/bench/run.h"
#include "wire/cloud.h"

namespace {
namespace bench_report_tests {

namespace bench = ui::bench;

// Rounds to a fixed number of decimals and compares as text, so that a float such as 16.4f can be
// checked against a plain decimal without float noise.
std::string fmt_check(double v, int decimals) {
    return fmt::format("{:.{}f}", v, decimals);
}

// The CPU part of a sample comes first and is set to half the frame time. A case's expected CPU
// median is therefore half its frame median, as with 20 and 10 in "four".
std::vector<bench::Sample> frames_of(const std::vector<float>& frame_ms) {
    std::vector<bench::Sample> out;
    for (float f : frame_ms) out.push_back({f / 2, f});
    return out;
}

TEST(BenchStats, NearestRankStatistics) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        double secs;
        bench::CellStats want;
    };
    // The expected values run: memory, frames, seconds, FPS, slow frames, then median, p90 and p99
    // of the frame time, CPU median and load time. In "four" the sorted frames are 10, 20, 30, 40.
    // Rank ceil(0.5 * 4) = 2 gives the median 20, rank ceil(0.9 * 4) = 4 gives 40, and only 40
    // lies above the 33 ms limit. No frames, or zero seconds, must give 0 FPS and not a division
    // by zero.
    const std::vector<Case> cases{
        {"four", {40, 10, 30, 20}, 2.0, {std::nullopt, 4, 2.0, 2.0, 1, 20, 40, 40, 10, 5}},
        {"one", {25}, 1.0, {std::nullopt, 1, 1.0, 1.0, 0, 25, 25, 25, 12.5f, 5}},
        {"33.0 is not slow",
         {33.0f, 33.01f},
         1.0,
         {std::nullopt, 2, 1.0, 2.0, 1, 33.0f, 33.01f, 33.01f, 16.5f, 5}},
        {"none", {}, 3.0, {std::nullopt, 0, 3.0, 0.0, 0, 0, 0, 0, 0, 5}},
        {"secs 0", {10, 20}, 0.0, {std::nullopt, 2, 0.0, 0.0, 0, 10, 20, 20, 5, 5}},
    };
    for (const Case& c : cases) {
        auto samples = frames_of(c.frames);
        EXPECT_EQ(bench::stats(samples, samples.size(), c.secs, 5, std::nullopt), c.want) << c.name;
    }
    // The CPU and frame times are sorted apart.
    const std::vector<bench::Sample> apart{{9, 10}, {1, 20}, {5, 30}};
    // Sorted alone, the CPU times are 1, 5, 9 with median 5. Taking the CPU time of the median
    // frame (20 ms) would give 1.
    EXPECT_EQ(bench::stats(apart, 3, 1.0, 0, 300.0f).cpu_ms_med, 5.0f);
    EXPECT_EQ(bench::stats(apart, 3, 1.0, 0, 300.0f).rss_mb, 300.0f);
}

// Pins the numbers of the made-up results, so that pictures drawn from them stay the same from run
// to run.
TEST(BenchStats, StagedResultsAreStable) {
    bench::snapshot_stage("results");
    const auto report = bench::shown_report();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->results.size(), 10u);
    const bench::CellStats& s = report->results[0].stats;
    EXPECT_EQ(s.frames, 120u);
    EXPECT_EQ(s.slow, 0u);
    // FPS is frames over elapsed seconds, not the inverse of the median: 16.40 ms frames would
    // give about 61.
    EXPECT_EQ(fmt_check(s.fps, 1), "10.0");
    EXPECT_EQ(fmt_check(s.frame_ms_med, 2), "16.40");
    EXPECT_EQ(fmt_check(s.frame_ms_p90, 2), "18.40");
    EXPECT_EQ(fmt_check(s.frame_ms_p99, 2), "18.80");
    EXPECT_EQ(fmt_check(s.cpu_ms_med, 2), "6.56");
    EXPECT_EQ(s.load_ms, 1200.0f);
    EXPECT_EQ(report->results[9].view, "flat");
    // Cells come in near and far pairs, so index 3 is the far cell of the second pair.
    EXPECT_EQ(report->results[3].cell, "low-25d.far");
    EXPECT_EQ(report->device, bench::fake_device());
    // The state is global and outlives the test, so the staged report has to be dropped here.
    bench::put_state(bench::State{bench::Idle{}});
}

// The pan runs at 19.2 cells a second and is folded back at the ends of a 10-cell path. At 1.0 s
// it has gone 19.2 cells, which is 20 - 19.2 = 0.8 from the start. After 3 s of moving it holds
// for 0.5 s: 57.6 cells fold to 2.4 at both 3.2 and 3.4 s. The hold adds no distance, so 3.6 s
// counts as 3.1 s of moving, 59.52 cells, or 0.48.
TEST(BenchPan, OffsetsGoBackAndForthAndHold) {
    struct Case {
        double t;
        float want;
    };
    for (const Case& c :
         {Case{0.25, 4.8f}, Case{1.0, 0.8f}, Case{3.2, 2.4f}, Case{3.4, 2.4f}, Case{3.6, 0.48f}})
        EXPECT_NEAR(bench::pan_offset(c.t, 10.0f), c.want, 1e-4) << c.t;
    // A path of zero or negative length leaves no room to move, so the offset stays 0.
    EXPECT_EQ(bench::pan_offset(2.0, 0.0f), 0.0f);
    EXPECT_EQ(bench::pan_offset(2.0, -3.0f), 0.0f);
}

// A finished cell with awkward values: quotes and a non-ASCII dot in the name, no memory reading,
// and times that change when rounded.
bench::CellResult near_result() {
    bench::CellResult r;
    r.cell = "mine.near";
    r.name = "My \"own\" · near";
    r.view = "flat";
    r.stats = {std::nullopt, 720, 12.04, 59.8, 3, 16.666f, 18.2f, 30.007f, 8.25f, 1234.6f};
    return r;
}

TEST(BenchReport, ResultLines) {
    const bench::Device d = bench::fake_device();
    bench::CellResult r = near_result();
    // Double quotes inside the name turn into single ones, or they would end the quoted field
    // early. The missing memory reading prints as "na", and a cell without counters gets no
    // counter fields. Rounding shows in 16.666 to 16.67 and 1234.6 to 1235.
    EXPECT_EQ(bench::result_line(r, d),
              "MorvekBench cell=mine.near name=\"My 'own' · near\" view=flat pos=near fps=59.8 "
              "frames=720 secs=12.0 frame_ms_med=16.67 frame_ms_p90=18.20 frame_ms_p99=30.01 "
              "cpu_ms_med=8.25 slow=3 load_ms=1235 rss_mb=na vsync=\"device\" screen=1920x1080 "
              "gpu=\"NVIDIA GeForce RTX 4060/PCIe/SSE2\" os=\"Fedora Linux 44\" version=1.7.1");
    r.stats.rss_mb = 512.4f;
    r.cell = "original-25d.pan";
    // In order: fills, scrolls, moving, camera moves. They are printed between the memory and the
    // vertical sync fields.
    r.counters = bench::Counters{12, 3, 40, 590};
    const std::string line = bench::result_line(r, d);
    EXPECT_NE(line.find(" pos=pan "), std::string::npos);
    EXPECT_NE(line.find(" rss_mb=512 fills=12 scrolls=3 moving=40 cam_moves=590 vsync="),
              std::string::npos)
        << line;
    // The position is the part of the key after the dot; a key without a dot is used whole.
    r.cell = "nodot";
    EXPECT_NE(bench::result_line(r, d).find(" pos=nodot "), std::string::npos);
}

// With no header lines the text starts straight at the title. The table is for reading, so it
// keeps the name's double quotes and rounds to one decimal, while the log line below it has its
// own quoting and precision.
TEST(BenchReport, ReportTextWithoutHeaderLines) {
    bench::Report report;
    report.device = bench::fake_device();
    report.map_name = "Valley";
    report.results = {near_result()};
    // Stages are stored without their prefix; the report adds it and puts them on a line after the
    // cell's result line.
    report.results[0].stages = "stages here";
    EXPECT_EQ(bench::report_text(report),
              "Morvek: performance test\n"
              "Choice: my settings\n"
              "Map: Valley\n"
              "Renderer: NVIDIA GeForce RTX 4060/PCIe/SSE2\n"
              "Screen: 1920x1080\n"
              "Morvek 1.7.1; OS: Fedora Linux 44\n"
              "Vertical sync: device\n"
              "\n"
              "Cell | FPS | frame ms median | frame ms p99 | slow frames\n"
              "My \"own\" · near | 59.8 | 16.7 | 30.0 | 3\n"
              "\n" +
                  bench::result_line(report.results[0], report.device) +
                  "\n"
                  "MorvekBenchStages stages here\n"
                  "MorvekBench DONE\n");
}

TEST(BenchReport, FileNamesAndSaving) {
    // The expected names are in UTC, so a name built from local time would fail on a machine in
    // another zone.
    EXPECT_EQ(bench::file_name(1798761599), "morvek-bench-2026-12-31-235959.txt");
    EXPECT_EQ(bench::file_name(0), "morvek-bench-1970-01-01-000000.txt");
    bench::Report report;
    report.device = bench::fake_device();
    report.header_lines = {"first", "second"};
    report.results = {near_result()};
    testing_support::TempDir config;
    // The copy for upload goes under the configuration folder, so that folder is pointed at a
    // temporary one before anything is saved.
    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", config.path().string()};
    const std::filesystem::path bench_dir = config.path() / "morvek" / "cloud" / "bench";
    // The reports waiting in the cloud folder for upload.
    const auto handed = [&] {
        std::vector<morvek_wire::cloud::BenchReport> out;
        // With an error code a missing folder ends the loop at once instead of throwing, so
        // "nothing handed on yet" reads as an empty list.
        std::error_code ec;
        for (std::filesystem::directory_iterator it(bench_dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            out.push_back(record::from_text<morvek_wire::cloud::BenchReport>(
                              testing_support::read_file(it->path()))
                              .value());
        }
        return out;
    };
    // Without a folder the save fails before the copy for upload is written.
    EXPECT_EQ(bench::save_in(report, std::nullopt, 5).error(), "No folder to save into.");
    EXPECT_TRUE(handed().empty());
    testing_support::TempDir dir;
    // Neither "a" nor "b" exists yet; saving has to create both.
    const auto saved = bench::save_in(report, dir.path() / "a" / "b", 1798761599);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, dir.path() / "a" / "b" / "morvek-bench-2026-12-31-235959.txt");
    EXPECT_EQ(testing_support::read_file(*saved), bench::report_text(report));
    const auto kept = handed();
    ASSERT_EQ(kept.size(), 1u);
    // The copy is named by the same seconds that were passed to the save.
    EXPECT_TRUE(std::filesystem::exists(bench_dir / "1798761599.json"));
    EXPECT_EQ(kept[0].at, 1798761599u);
    EXPECT_EQ(kept[0].version, "1.7.1");
    EXPECT_EQ(kept[0].device.gpu, "NVIDIA GeForce RTX 4060/PCIe/SSE2");
    EXPECT_EQ(kept[0].device.screen_w, 1920u);
    // The core count depends on the machine running the test, so just a lower bound can be
    // checked.
    EXPECT_GE(kept[0].device.cpu_cores, 1u);
    // Header lines carry no keys of their own, so they are numbered from 0 in their order.
    EXPECT_EQ(kept[0].settings,
              (std::map<std::string, std::string>{{"setup0", "first"}, {"setup1", "second"}}));
    ASSERT_EQ(kept[0].scenes.size(), 1u);
    EXPECT_EQ(kept[0].scenes[0].frames, 720u);
    // The copy keeps the full value, not the 30.01 of the log line.
    EXPECT_EQ(kept[0].scenes[0].p99_ms, 30.007f);
    // A folder that cannot be made: its error, nothing handed on.
    testing_support::write_file(dir.path() / "file", "x");
    // "file" is a regular file, so no folder can be made beneath it. The count below stays at the
    // one copy from the earlier save.
    EXPECT_FALSE(bench::save_in(report, dir.path() / "file" / "sub", 7));
    EXPECT_EQ(handed().size(), 1u);
}

TEST(BenchReport, DeviceFacts) {
    // Window sizes are rounded and held to the unsigned 32-bit range: 1279.5 becomes 1280, -3
    // becomes 0, and 1e12 becomes 4294967295. Converting such values unchecked would be undefined
    // behaviour.
    const bench::Device d = bench::device("GPU", 1279.5, -3.0);
    EXPECT_EQ(d.version, "1.7.1");
    EXPECT_EQ(d.screen_w, 1280u);
    EXPECT_EQ(d.screen_h, 0u);
    EXPECT_EQ(bench::device("", 1e12, 1.0).screen_w, 4294967295u);
    EXPECT_EQ(bench::vsync_text(nullptr), "device");
    EXPECT_EQ(bench::vsync_text("1"), "device (__GL_SYNC_TO_VBLANK=1)");
    // A lone 0xff byte is not valid UTF-8, so the value is treated as if it were not set and stays
    // out of the report.
    EXPECT_EQ(bench::vsync_text("\xff"), "device");
}

TEST(BenchPictures, MidCellValues) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> want;
    };
    // Spaces around the number and a leading plus are accepted; a minus, a lone sign and empty
    // text are not. "0" is a real value and must stay distinct from no value.
    for (const Case& c : {Case{" +2 ", 2}, Case{"-2", std::nullopt}, Case{"+", std::nullopt},
                          Case{"", std::nullopt}, Case{"0", 0}})
        EXPECT_EQ(bench::mid_cell(c.text), c.want) << c.text;
}

TEST(BenchView, BarStatusAndScrolling) {
    bench::Progress p;
    p.cells = 10;
    p.cell = 1;
    p.measuring = true;
    p.seconds = 6.0;
    // One finished cell plus 0.4 of the current one, out of ten: (1 + 0.4) / 10 = 0.14.
    EXPECT_NEAR(ui::bench_view::bar_fraction(p), 0.14f, 1e-6);
    EXPECT_EQ(ui::bench_view::status_text(p), "Measuring: 6 s of 12 s");
    p.seconds = 40.0;
    // The seconds shown are held to the length of the stage, so a late frame cannot print "40 s of
    // 12 s".
    EXPECT_EQ(ui::bench_view::status_text(p), "Measuring: 12 s of 12 s");
    p.measuring = false;
    // Settling does not move the bar, so it stands at the one finished cell: 1 / 10.
    EXPECT_NEAR(ui::bench_view::bar_fraction(p), 0.10f, 1e-6);
    EXPECT_EQ(ui::bench_view::status_text(p), "Settling: 3 s of 3 s");
    // With no cells the fraction would divide by zero; the bar shows as full instead.
    p.cells = 0;
    p.cell = 3;
    EXPECT_EQ(ui::bench_view::bar_fraction(p), 1.0f);
    // The wheel: 20 units a notch against its sign, held to both ends.
    EXPECT_EQ(ui::bench_view::scrolled(0, -1, 50, 20), 20.0f);
    EXPECT_EQ(ui::bench_view::scrolled(40, -1, 50, 20), 50.0f);
    EXPECT_EQ(ui::bench_view::scrolled(10, 1, 50, 20), 0.0f);
    // Content that fits its window has a range of 0 and cannot scroll.
    EXPECT_EQ(ui::bench_view::scrolled(0, -3, 0, 20), 0.0f);
}

}  // namespace bench_report_tests
}  // namespace
