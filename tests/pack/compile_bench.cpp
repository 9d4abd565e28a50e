// compile_map of a 200 × 200 map with 255 armies, 200 buildings and 2,000
// objects against decoding its terrain picture alone (goal: at most 1.5×).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pack/compile/compile.h"
#include "pack/load/package.h"
#include "pack/terrain/terrain.h"

namespace {
namespace compile_bench {

// A function-local static: the picture is encoded on the first call and then shared, so both
// benchmarks work on the same bytes.
const std::vector<std::uint8_t>& picture() {
    static const std::vector<std::uint8_t> png = [] {
        pack::terrain::TerrainGrid grid{200, 200, {}};
        for (std::uint32_t y = 0; y < 200; ++y)
            for (std::uint32_t x = 0; x < 200; ++x)
                grid.codes.push_back(
                    static_cast<std::uint8_t>(((x / 8) * 2654435761u ^ (y / 8) * 40503u) % 16));
        return *pack::terrain::encode(grid, pack::terrain::Palette{});
    }();
    return png;
}

// 37 and 91 share no factor with 200, so no x and no y repeats within 200 steps; after that the
// cells start over. Cell 3 is [111, 73], the 73 from 273 % 200.
std::string cell(std::uint32_t i) {
    return "[" + std::to_string(i * 37 % 200) + ", " + std::to_string(i * 91 % 200) + "]";
}

const pack::load::Package& package() {
    static const pack::load::Package p = [] {
        std::string map =
            "title = \"t\"\nstart_date = \"1300-04-01\"\n"
            "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
            "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n"
            "victory = { kind = \"defeat_all\" }\n";
        // The records follow the map's own keys because in TOML a key after a table header belongs
        // to that table.
        for (std::uint32_t i = 0; i < 2000; ++i)
            map += "[[object]]\nkind = \"trees\"\ncell = " + cell(i) + "\n";
        for (std::uint32_t i = 0; i < 200; ++i)
            map += "[[building]]\nid = \"b" + std::to_string(i) +
                   "\"\ntype = \"fort\"\nname = \"n\"\nfaction = \"ally\"\nincome = 50\ncell = " +
                   cell(i) +
                   "\ngarrison = [{ unit = \"ka:knight\", count = 3 }]\nrecruit = [{ unit = "
                   "\"u\", start = 1, max = 5 }]\n";
        for (std::uint32_t i = 0; i < 255; ++i)
            map += "[[army]]\nid = \"a" + std::to_string(i) +
                   "\"\nname = \"n\"\nfaction = \"enemy\"\nmodel = \"bandits\"\ncell = " + cell(i) +
                   "\ntroops = [{ unit = \"ka:knight\", level = 2, count = 3 }, { unit = \"u\", "
                   "count = 9 }]\n";
        pack::files::Files f;
        const auto add = [&](std::string path, const std::string& text) {
            f.insert(std::move(path), pack::files::Bytes(text.begin(), text.end()));
        };
        add("maps/m/map.toml", map);
        add("texts/en.toml", "t = \"Title\"\nn = \"Name\"\n");
        add("units/u.toml", "[[unit]]\nid = \"u\"\nbase = \"ka:knight\"\nname = \"n\"\n");
        f.insert("maps/m/terrain.png", picture());
        return pack::load::Package::parse(std::move(f)).first;
    }();
    return p;
}

void BM_CompileMap(benchmark::State& state) {
    // Fetched before the loop, so building the package is not timed.
    const auto& p = package();
    // The map names `ka:knight` and `u`, which is based on it, so one base unit is enough.
    ka::data::UnitDef knight;
    knight.global_index = 1;
    const std::vector<ka::data::UnitDef> units{knight};
    const pack::compile::KaTables tables{units, {}, nullptr};
    for (auto _ : state) {
        auto c = pack::compile::compile_map(p, tables, "en", "m");
        if (!c) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError(c.error().to_text().c_str());
            return;
        }
        // Keeps the optimizer from discarding a result nobody reads.
        benchmark::DoNotOptimize(c->scenario.objects.data());
    }
}
BENCHMARK(BM_CompileMap)->Unit(benchmark::kMicrosecond);

// The yardstick: the terrain picture alone.
void BM_DecodeTerrainAlone(benchmark::State& state) {
    const auto& png = picture();
    const pack::terrain::Palette palette;
    for (auto _ : state) {
        auto grid = pack::terrain::decode(png, palette);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_DecodeTerrainAlone)->Unit(benchmark::kMicrosecond);

}  // namespace compile_bench
}  // namespace
