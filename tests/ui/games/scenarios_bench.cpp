// The scenario list built from 50 map files of 120 × 120 cells written by
// the map writer, each parsed in full, against reading the same files'
// bytes alone (the yardstick), in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ka/install.h"
#include "ka/kam.h"
#include "rules/world/world_helpers.h"
#include "ui/games/scenarios.h"

namespace scenarios_bench {

namespace fs = std::filesystem;

// Sets both how many files the fixture writes and how long the built list must be, so the check in
// the list benchmark follows a change here.
constexpr int MAPS = 50;

// A folder of 50 maps with armies, towns and events, listed as an install.
struct Fixture {
    // The process id keeps two runs at the same time from writing into, or deleting, each other's
    // folder.
    fs::path dir =
        fs::temp_directory_path() / ("morvek-scenarios-bench-" + std::to_string(getpid()));
    ka::install::KaInstall install;
    ~Fixture() {
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Fixture() {
        fs::create_directories(dir / "Maps_Rus");
        for (int i = 0; i < MAPS; ++i) {
            auto s = world_test::scenario(120, 120);
            s.title = "Map " + std::to_string(i);
            s.description = "The bandits hold the pass by the old fortress in the north.";
            for (std::uint16_t a = 0; a < 40; ++a) {
                // With a from 0 to 39 the second argument runs 0, 3, up to 117 and the third 0 to
                // 39, both below the map's 120.
                auto army = world_test::army(static_cast<std::uint8_t>(a + 1), 3 * a % 120, a);
                army.troops[0] = {4, 0, 10};
                s.armies.push_back(army);
            }
            for (std::uint16_t b = 0; b < 30; ++b)
                s.buildings.push_back(world_test::building(1, 4 * b % 120, 60 + b));
            for (int e = 0; e < 60; ++e) {
                ka::kam::Event ev;
                ev.kind = 1;
                ev.message = "A rider brings news from the capital.";
                s.events.push_back(ev);
            }
            const auto bytes = s.to_payload();
            const fs::path file = dir / ("Maps_Rus/Map" + std::to_string(i) + ".KAm");
            // The temporary stream closes at the end of this statement, so the bytes are flushed
            // before a benchmark opens the file.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()),
                       static_cast<std::streamsize>(bytes->size()));
            install.maps.push_back({"Map" + std::to_string(i), file});
        }
    }
};

Fixture& fixture() {
    // Built on the first call and shared by both benchmarks, which call it ahead of their timed
    // loops; its destructor removes the folder at normal exit.
    static Fixture f;
    return f;
}

void BM_ScenarioList50Maps(benchmark::State& state) {
    const auto& install = fixture().install;
    for (auto _ : state) {
        auto list = ui::scenarios_of(&install);
        // A dropped map would make the timing cover less work, so a short list marks the run as
        // failed.
        if (list.size() != MAPS) state.SkipWithError("a map was left out");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ScenarioList50Maps)->Unit(benchmark::kMillisecond);

// The yardstick: the same files' bytes read and nothing else.
void BM_ReadBytes50Maps(benchmark::State& state) {
    const auto& install = fixture().install;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& map : install.maps) {
            std::ifstream in(map.path, std::ios::binary);
            // Stream buffer iterators copy every byte, whitespace included; the empty braces are
            // the end-of-stream iterator.
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            total += bytes.size();
        }
        // Using the total keeps the compiler from discarding the reads as unused.
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadBytes50Maps)->Unit(benchmark::kMillisecond);

}  // namespace scenarios_bench
