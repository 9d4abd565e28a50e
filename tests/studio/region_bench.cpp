// Pasting a 200-entry clip into a generated map of 20,000 objects, against
// parsing that map's entry spans once, in the same run: the paste reads the
// spans again for every table, which the span cache keeps to one text
// comparison each after an in-place append.
#include <benchmark/benchmark.h>

#include "studio/edit.h"
#include "studio/region.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {

const std::string FILE_PATH = "maps/big/map.toml";

// The text is built on the first call and handed out by reference afterwards, so later calls
// measure no string building.
const std::string& big_map() {
    static const std::string text = [] {
        std::string t = "title = \"big\"\n\n[hero]\ncell = [1, 1]\n";
        // Each object gets a cell of its own on a 200 wide map: number 19,999 lies at (199, 99),
        // so the objects fill rows 0 to 99.
        for (int i = 0; i < 20000; ++i)
            t += "\n[[object]]\nkind = \"trees\"\ncell = [" + std::to_string(i % 200) + ", " +
                 std::to_string(i / 200 % 200) + "]\nsprite = " + std::to_string(i % 96) + "\n";
        return t;
    }();
    return text;
}

// Makes a clip 20 wide and 10 high with one entry per cell, from (0, 0) to (19, 9), alternating
// between buildings (kind 1) and objects (kind 4). It has a code for each cell and no mask.
studio::region::Clip clip_of_200() {
    studio::region::Clip clip{20, 10, std::vector<std::uint8_t>(200, 6), std::nullopt, {}};
    for (int i = 0; i < 200; ++i) {
        const std::string cell =
            "cell = [" + std::to_string(i % 20) + ", " + std::to_string(i / 20) + "]\n";
        if (i % 2 == 0)
            clip.tables.push_back({"[[building]]\nid = \"v\"\ntype = \"village\"\n" + cell, 1});
        else
            clip.tables.push_back({"[[object]]\nkind = \"stones\"\n" + cell, 4});
    }
    return clip;
}

void BM_SpansOnce(benchmark::State& state) {
    for (auto _ : state) {
        auto spans = studio::edit::spans(FILE_PATH, big_map());
        benchmark::DoNotOptimize(spans);
    }
}
BENCHMARK(BM_SpansOnce)->Unit(benchmark::kMillisecond);

void BM_Paste200(benchmark::State& state) {
    testing_support::TempDir tmp;
    std::filesystem::create_directories(tmp / "maps/big");
    testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
    testing_support::write_file(tmp / FILE_PATH, big_map());
    // The grid is 200 x 200 to match the cells written by `big_map`, hence 40,000 codes.
    const auto png = *pack::terrain::encode({200, 200, std::vector<std::uint8_t>(40000, 1)},
                                            pack::terrain::Palette{});
    testing_support::write_file(tmp / "maps/big/terrain.png", std::string(png.begin(), png.end()));
    auto ws = studio::Workspace::open(tmp.path());
    const auto clip = clip_of_200();
    (void)ws->spans(FILE_PATH);
    for (auto _ : state) {
        auto n = studio::region::paste_to(*ws, "big", clip, 50, 50, studio::region::Target{});
        // Pasted at (50, 50) the clip ends at (69, 59), well inside the map, so no entry may be
        // dropped and any count but 200 is an error.
        if (!n || *n != 200) state.SkipWithError("the paste failed");
        // Undoing the paste is kept out of the measured time. It returns the map to its 20,000
        // objects, so the file doesn't grow from one round to the next, and the spans are read
        // again so that each paste starts with them at hand.
        state.PauseTiming();
        (void)ws->undo();
        // The undone paste would otherwise stay in the redo list, with whatever it holds.
        ws->history.redo.clear();
        (void)ws->spans(FILE_PATH);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste200)->Unit(benchmark::kMillisecond);

}  // namespace
