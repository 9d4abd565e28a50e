// The test's results as text: the log line of a cell, the report, its file
// and the record handed to the cloud; and the staged states of the window.
#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "base/atomic_file.h"
#include "base/num.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "runtime/platform.h"
#include "ui/bench/run.h"
#include "ui/cloud/store.h"

namespace ui::bench {

namespace {

// Maps a report to the cloud's record. A time before the epoch becomes 0, as the field is
// unsigned.
morvek_wire::cloud::BenchReport cloud_record(const Report& report, std::int64_t seconds) {
    morvek_wire::cloud::BenchReport out;
    out.schema = 1;
    out.version = report.device.version;
    out.at = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
    out.device.os = report.device.os;
    out.device.gpu = report.device.gpu;
    // The standard library returns 0 when it cannot tell the number of cores; the record then says
    // 1.
    const unsigned cores = std::thread::hardware_concurrency();
    out.device.cpu_cores = cores == 0 ? 1 : cores;
    out.device.ram_mb = 0;
    out.device.screen_w = report.device.screen_w;
    out.device.screen_h = report.device.screen_h;
    out.device.scale_pct = 100;
    // Header lines have no names of their own, so they are keyed by position: setup0, setup1 and
    // so on.
    for (std::size_t i = 0; i < report.header_lines.size(); ++i)
        out.settings.emplace("setup" + std::to_string(i), report.header_lines[i]);
    for (const CellResult& r : report.results)
        out.scenes.push_back({r.name, r.stats.frame_ms_med, r.stats.frame_ms_p99,
                              base::sat_narrow<std::uint32_t>(r.stats.frames)});
    return out;
}

// Made-up samples go through the real cell list and the real stats, so the staged page has the
// rows and figures of an actual run with all presets.
std::vector<CellResult> staged_results() {
    std::vector<CellResult> out;
    const std::vector<Slot> slots = cells(true, false);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::vector<Sample> samples;
        for (std::size_t k = 0; k < 120; ++k) {
            // A fixed pattern instead of random numbers keeps the picture the same each time.
            // Frames lie between 14.0 and 18.8 ms: i = 1 and k = 2 leave a remainder of 4, which
            // gives 15.6.
            const float frame = float((3 * i + 7 * k) % 13) * 0.4f + 14.0f;
            samples.push_back({0.4f * frame, frame});
        }
        CellResult r;
        r.cell = slots[i].cell_key();
        r.name = slots[i].name();
        r.stats = stats(std::move(samples), 120, 12.0, float(90 * i + 1200), 540.0f);
        r.view = slots[i].view == View::Flat ? "flat" : "25d";
        out.push_back(std::move(r));
    }
    return out;
}

std::string first_stock_map() {
    return std::string(stock_maps()[0]);
}

}  // namespace

// One line of key=value pairs for a cell. The position is what follows the last dot of the cell's
// key, or the whole key if it has none. Names, renderer and system go through quoted because they
// may contain spaces.
std::string result_line(const CellResult& r, const Device& d) {
    const auto dot = r.cell.rfind('.');
    const std::string pos = dot == std::string::npos ? r.cell : r.cell.substr(dot + 1);
    const CellStats& s = r.stats;
    std::string out = fmt::format(
        "MorvekBench cell={} name={} view={} pos={} fps={:.1f} frames={} secs={:.1f} "
        "frame_ms_med={:.2f} frame_ms_p90={:.2f} frame_ms_p99={:.2f} cpu_ms_med={:.2f} slow={} "
        "load_ms={:.0f} rss_mb={}",
        r.cell, bench::quoted(r.name), r.view, pos, s.fps, s.frames, s.secs, s.frame_ms_med,
        s.frame_ms_p90, s.frame_ms_p99, s.cpu_ms_med, s.slow, s.load_ms,
        s.rss_mb ? fmt::format("{:.0f}", *s.rss_mb) : std::string("na"));
    // Counters are optional, and without them their four fields are left out; a missing memory
    // figure, by contrast, is written as "na".
    if (r.counters) {
        out += fmt::format(" fills={} scrolls={} moving={} cam_moves={}", r.counters->fills,
                           r.counters->scrolls, r.counters->moving, r.counters->cam_moves);
    }
    out +=
        fmt::format(" vsync={} screen={}x{} gpu={} os={} version={}", bench::quoted(d.vsync),
                    d.screen_w, d.screen_h, bench::quoted(d.gpu), bench::quoted(d.os), d.version);
    return out;
}

// The readable part comes first, with figures to one decimal; the log lines with finer values
// follow, and the DONE line closes the text. Both the saved file and the clipboard get this text.
std::string report_text(const Report& report) {
    const Device& d = report.device;
    std::string out = "Morvek: performance test\n";
    out += fmt::format("Choice: {}\n", report.all ? "all presets" : "my settings");
    out += fmt::format("Map: {}\n", report.map_name);
    out += fmt::format("Renderer: {}\n", d.gpu);
    out += fmt::format("Screen: {}x{}\n", d.screen_w, d.screen_h);
    out += fmt::format("Morvek {}; OS: {}\n", d.version, d.os);
    out += fmt::format("Vertical sync: {}\n", d.vsync);
    for (const std::string& line : report.header_lines) out += line + "\n";
    out += "\nCell | FPS | frame ms median | frame ms p99 | slow frames\n";
    for (const CellResult& r : report.results)
        out += fmt::format("{} | {:.1f} | {:.1f} | {:.1f} | {}\n", r.name, r.stats.fps,
                           r.stats.frame_ms_med, r.stats.frame_ms_p99, r.stats.slow);
    out += "\n";
    for (const CellResult& r : report.results) {
        out += result_line(r, d) + "\n";
        if (r.stages) out += "MorvekBenchStages " + *r.stages + "\n";
    }
    out += "MorvekBench DONE\n";
    return out;
}

// The name is in UTC and does not depend on the local time zone: 90061 seconds gives
// morvek-bench-1970-01-02-010101.txt. Two reports of the same second share a name.
std::string file_name(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(seconds)};
    // floor rounds towards the past, so the time of day stays at zero or above even for a time
    // before 1970.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{at - day};
    return fmt::format("morvek-bench-{:04}-{:02}-{:02}-{:02}{:02}{:02}.txt", int(date.year()),
                       unsigned(date.month()), unsigned(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

base::Result<std::filesystem::path, std::string> save_in(
    const Report& report, const std::optional<std::filesystem::path>& dir, std::int64_t seconds) {
    if (!dir) return base::err(std::string(i18n::tr("No folder to save into.")));
    // Done before both uses, so the file name and the cloud record carry the same time.
    if (seconds < 0) seconds = 0;
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(*dir, ec);
    if (ec) return base::err(ec.message());
    const std::filesystem::path file = *dir / file_name(seconds);
    if (auto written = base::write_atomically(file, report_text(report)); !written) {
        // The screen shows the system's message; the log has the step and the path.
        diag::log("bench report: " + written.error().text);
        // A code of 0 means there is no system error to look up, so the writer's own text is shown
        // instead.
        const int code = written.error().code;
        return base::err(code != 0 ? std::string(std::strerror(code)) : written.error().text);
    }
    // Reached only when the file is written; a failed save hands nothing to the cloud store.
    cloud_store::bench_finished(cloud_record(report, seconds));
    return file;
}

base::Result<std::filesystem::path, std::string> save(const Report& report) {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return save_in(report, platform::app_dir(), seconds);
}

// Puts the window into a fixed state for a picture. Any name other than "running" and "results"
// gives the choosing page.
void snapshot_stage(std::string_view state) {
    if (state == "running") {
        auto run = std::make_unique<Run>();
        run->cells = cells(true, false);
        // An index from zero, so the progress page shows this as cell 4.
        run->cell = 3;
        run->device = fake_device();
        run->map_name = first_stock_map();
        run->all = true;
        // Makes before_frame pass the run by, so no map is opened and the app's settings stay as
        // they are.
        run->staged = true;
        run->stage_since = now();
        put_run(std::move(run));
    } else if (state == "results") {
        Report report;
        report.device = fake_device();
        report.map_name = first_stock_map();
        report.all = true;
        report.results = staged_results();
        put_done(std::move(report));
    } else {
        put_state(State{Choosing{}});
    }
}

}  // namespace ui::bench
