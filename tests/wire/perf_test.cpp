// The performance report: its golden text, the shortest text of its 32-bit
// floats, and the order and limits of its checks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "record/record.h"
#include "wire/analytics.h"
#include "wire/analytics_samples.h"
#include "wire/helpers.h"

namespace {

namespace analytics = morvek_wire::analytics;
using analytics::PerfReport;
using wire_test::outcome;

// Compares the sample with its stored text, then shows that an unset memory peak drops its key
// while a peak of 0 is still written, so absent and zero stay distinct to a reader.
TEST(PerfReport, GoldenTextMemoryPeaksLeftOutWhenAbsent) {
    const PerfReport report = analytics_samples::perf_report();
    EXPECT_EQ(record::to_text(report), wire_test::seed("perf_report.json"));
    EXPECT_EQ(outcome(report.validate()), "ok");

    EXPECT_EQ(record::to_text(analytics::MemoryInfo{}), R"({"low_memory_warnings":0})");
    EXPECT_EQ(record::to_text(analytics::MemoryInfo{0, 4294967295u, 3}),
              R"({"peak_ram_mb":0,"peak_vram_mb":4294967295,"low_memory_warnings":3})");

    // Starts from the valid sample and empties its containers. They still write their keys, as {}
    // or [], unlike the unset memory peaks.
    PerfReport bare = report;
    bare.quality.clear();
    bare.screens.clear();
    bare.loads.clear();
    bare.profile.clear();
    // Assigning {} unsets both peaks and zeroes the warning count, so the text below holds
    // low_memory_warnings alone.
    bare.memory = {};
    bare.device.phone = "Pixel 8";
    // Matching runs from the phone to the closing brace, so the device fields ahead of it do not
    // matter here.
    const std::string text = record::to_text(bare);
    EXPECT_NE(text.find(R"("phone":"Pixel 8"},"quality":{},"screens":[],"loads":[],)"
                        R"("memory":{"low_memory_warnings":0},"profile":[]})"),
              std::string::npos)
        << text;
    EXPECT_EQ(outcome(bare.validate()), "ok");
}

// Writes each float inside a ProfilePart to check its digits, then parses the expected text back.
// The digits need only pick out the same float: 600000.06f is stored as 600000.0625, and its
// neighbours lie 0.0625 away, so two decimals are enough. 16777217.0f does not fit a float and is
// already 16777216 before it is written.
TEST(PerfReport, FloatsWrittenShortestAndReadBackBitEqual) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {0.1f, "0.1"},
        // Printed through a double: 16.670000076293945.
        {16.67f, "16.67"},
        {1.0f / 3.0f, "0.33333334"},
        {600000.0f, "600000.0"},
        {600000.06f, "600000.06"},
        {16777217.0f, "16777216.0"},
        {-0.0f, "-0.0"},
        {1e-7f, "1e-7"},
    };
    for (const auto& c : cases) {
        const std::string text = record::to_text(analytics::ProfilePart{"p", c.value});
        EXPECT_EQ(text, std::string(R"({"part":"p","ms":)") + c.text + "}");
        const auto back = record::from_text<float>(c.text);
        // Ends the test on a failed parse, since the next line dereferences the result.
        ASSERT_TRUE(back) << c.text;
        // Bits are compared because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.value))
            << c.text;
    }
}

// Each case changes a valid report and expects either ok or the one message that validate() gives.
// Cases with two faults pin the order: the message names the field checked first, so swapping
// those checks breaks the case even if the limits stay the same.
TEST(PerfReport, ChecksInKeyOrderCountsBeforeEntries) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const char* out_of_range = "median_ms: not a finite number in range";
    using Change = void (*)(PerfReport&);
    const struct {
        // A plain function pointer takes only lambdas without captures, so the cases spell out NaN
        // and infinity again instead of using the locals above.
        Change change;
        const char* result;
    } cases[] = {
        {[](PerfReport& r) { r.schema = 0; }, "schema: unsupported schema version"},
        {[](PerfReport& r) {
             r.install_id = "";
             r.morvek = "";
         },
         "install_id: too short"},
        {[](PerfReport& r) {
             r.morvek = std::string(33, 'v');
             r.device.os = "";
         },
         "morvek: 33 is over the limit 32"},
        {[](PerfReport& r) {
             r.device.os = "";
             r.quality["a/b"];
         },
         "os: empty"},
        {[](PerfReport& r) { r.device.gpu = std::string(257, 'g'); },
         "gpu: 257 is over the limit 256"},
        {[](PerfReport& r) { r.device.gpu = "a\nb"; }, "gpu: control character"},
        {[](PerfReport& r) { r.device.cpu_cores = 1025; },
         "cpu_cores: 1025 is over the limit 1024"},
        {[](PerfReport& r) {
             // operator[] inserts the missing key with a default value. The bad key is reported
             // although 17 screens are also over their limit.
             r.quality["a/b"];
             r.screens.resize(17);
         },
         "quality: path separator in a key"},
        {[](PerfReport& r) {
             // The sample already holds two entries under other names, so 2 + 255 gives 257, one
             // over the limit.
             for (int i = 0; i < 255; ++i) r.quality["q" + std::to_string(i)];
         },
         "quality: 257 is over the limit 256"},
        {[](PerfReport& r) { r.screens.resize(16, r.screens[0]); }, "ok"},
        {[](PerfReport& r) { r.screens.resize(17); }, "screens: 17 is over the limit 16"},
        {[](PerfReport& r) {
             // Counts are not all checked up front: the entries of screens come before the count
             // of loads.
             r.screens[1].screen = "";
             r.loads.resize(33);
         },
         "screen: empty"},
        {[](PerfReport& r) { r.screens[0].screen = "a/b"; }, "screen: path separator in a key"},
        {[](PerfReport& r) { r.screens[0].median_ms = -0.0f; }, "ok"},
        {[](PerfReport& r) { r.screens[0].median_ms = 600000.0f; }, "ok"},
        {[](PerfReport& r) { r.screens[0].median_ms = std::nanf(""); },
         "median_ms: not a finite number in range"},
        {[](PerfReport& r) { r.screens[0].median_ms = std::numeric_limits<float>::infinity(); },
         "median_ms: not a finite number in range"},
        {[](PerfReport& r) { r.screens[0].median_ms = -0.5f; },
         "median_ms: not a finite number in range"},
        {[](PerfReport& r) { r.screens[0].median_ms = 600000.5f; },
         "median_ms: not a finite number in range"},
        {[](PerfReport& r) {
             // Index 1 shows that checking goes past the first screen. 600000.5f is exact as a
             // float, so it really lies above the accepted 600000.0f.
             r.screens[1].p99_ms = 600000.5f;
             r.screens[1].p999_ms = -1.0f;
         },
         "p99_ms: not a finite number in range"},
        {[](PerfReport& r) {
             r.screens[1].p999_ms = -1.0f;
             r.screens[1].minutes = -1.0f;
         },
         "p999_ms: not a finite number in range"},
        {[](PerfReport& r) { r.screens[0].minutes = 100000.0f; }, "ok"},
        {[](PerfReport& r) { r.screens[0].minutes = 100000.5f; },
         "minutes: not a finite number in range"},
        {[](PerfReport& r) {
             r.screens[0].minutes = 100000.5f;
             r.loads.resize(33);
         },
         "minutes: not a finite number in range"},
        {[](PerfReport& r) { r.loads.resize(32, r.loads[0]); }, "ok"},
        {[](PerfReport& r) {
             r.loads.resize(33);
             r.memory.low_memory_warnings = 100001;
         },
         "loads: 33 is over the limit 32"},
        {[](PerfReport& r) { r.loads[1].what = "a/b"; }, "load: path separator in a key"},
        {[](PerfReport& r) { r.loads[1].ms = 3600000; }, "ok"},
        {[](PerfReport& r) {
             // The limit is inclusive: 3600000 passed in the case above, and one more fails ahead
             // of the memory fault.
             r.loads[1].ms = 3600001;
             r.memory.low_memory_warnings = 100001;
         },
         "load ms: 3600001 is over the limit 3600000"},
        {[](PerfReport& r) {
             // Both peaks pass at the largest 32-bit value, while the warnings are at their
             // inclusive limit of 100000.
             r.memory = {4294967295u, 4294967295u, 100000};
         },
         "ok"},
        {[](PerfReport& r) {
             // Six profile parts are over the limit of 5 too, but memory is checked before
             // profile.
             r.memory.low_memory_warnings = 100001;
             r.profile.resize(6);
         },
         "low_memory_warnings: 100001 is over the limit 100000"},
        {[](PerfReport& r) { r.profile.resize(5, r.profile[0]); }, "ok"},
        {[](PerfReport& r) { r.profile.resize(6); }, "profile: 6 is over the limit 5"},
        {[](PerfReport& r) { r.profile[1].part = "a/b"; }, "profile part: path separator in a key"},
        {[](PerfReport& r) { r.profile[1].part = ""; }, "profile part: empty"},
        {[](PerfReport& r) { r.profile[0].ms = 600000.5f; },
         "profile ms: not a finite number in range"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A fresh report for each case keeps one change from leaking into the next.
        auto r = analytics_samples::perf_report();
        cases[i].change(r);
        EXPECT_EQ(outcome(r.validate()), cases[i].result) << "case " << i;
    }
    // The two rules on every float field: NaN and infinity fail each one.
    for (const float bad : {nan, inf, -inf}) {
        auto r = analytics_samples::perf_report();
        r.screens[0].median_ms = bad;
        EXPECT_EQ(outcome(r.validate()), out_of_range);
        // Rebuilt because the bad median_ms would be reported first and hide the profile fault.
        r = analytics_samples::perf_report();
        r.profile[0].ms = bad;
        EXPECT_EQ(outcome(r.validate()), "profile ms: not a finite number in range");
    }
}

}  // namespace
