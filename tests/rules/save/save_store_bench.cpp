// The save header read and the listing by time. The header of a large map
// save (its map embedded) is read against unpacking the same bytes alone with
// one libbz2 call (the yardstick): the header read must not build the game.
// by_time over 200 uncached saves is measured against reading them on one
// thread.
#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <cstdlib>
#include <fstream>
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/save/format.h"
#include "rules/save/listing.h"
#include "rules/save/meta_cache.h"

namespace {

namespace fs = std::filesystem;
namespace save = rules::save;

// A fresh temporary folder, removed at exit.
struct Dir {
    fs::path path_;
    Dir() {
        // mkdtemp overwrites the X's in place, so it needs a writable string, which then holds the
        // folder's real name.
        std::string tmpl = (fs::temp_directory_path() / "morvek-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~Dir() {
        // With an error code remove_all reports failure without throwing a filesystem_error, which
        // must not leave a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
};

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const rules::game::Game& store_demo() {
    // Built on the first call and then shared. The hook slot is reset inside the initializer, so
    // that happens once, just before the game is made.
    static const rules::game::Game g = [] {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        const auto content =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        return rules::game::new_game(content, 0);
    }();
    return g;
}

// A map game whose kept map file is 1 MiB of map-like bytes.
struct MapSave {
    // Must stay above `path`: members are initialized in declaration order, and `path` is made
    // from it.
    Dir dir;
    fs::path path = dir / "big.mvsave";
    std::string body;
    std::size_t json_size = 0;
    MapSave() {
        // A copy, so the map added below does not reach the shared demo game.
        auto game = store_demo();
        std::vector<std::uint8_t> map(1 << 20);
        // The fixed seed gives the same map, and so comparable timings, on each run.
        std::mt19937 rng(1);
        // About six bytes in seven are zero, so the map packs well without being trivial.
        for (auto& b : map) b = static_cast<std::uint8_t>(rng() % 7 == 0 ? rng() : 0);
        // The hash is taken before the next line moves the bytes out of `map`.
        game.origin = save::MapRef{"Big", save::fnv1a(map)};
        game.map_bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(map));
        const auto meta = *save::meta_of(game, save::SaveKind::Manual, "Big");
        const std::string json = *save::encode_json(meta, game);
        json_size = json.size();
        body = *save::pack_with(json, save::SAVE_LEVEL);
        write_file(path, body);
    }
};

const MapSave& map_save() {
    static const MapSave s;
    return s;
}

// Goes around the cache, which would otherwise answer from the second iteration on. The counters
// give the packed and unpacked sizes, to set the time against the amount of data.
void BM_ReadMetaUncached(benchmark::State& state) {
    const auto& s = map_save();
    for (auto _ : state) {
        auto meta = save::read_meta_uncached(s.path);
        benchmark::DoNotOptimize(meta);
    }
    state.counters["file"] = static_cast<double>(s.body.size());
    state.counters["json"] = static_cast<double>(s.json_size);
}
BENCHMARK(BM_ReadMetaUncached)->Unit(benchmark::kMillisecond);

void BM_ReadMetaYardstickBunzip(benchmark::State& state) {
    const auto& s = map_save();
    // Exactly the size of the unpacked JSON. A smaller buffer would make the call fail with
    // BZ_OUTBUFF_FULL.
    std::string out(s.json_size, '\0');
    for (auto _ : state) {
        // The call reads `len` as the room available and overwrites it with the bytes written, so
        // it is set anew each time.
        unsigned len = static_cast<unsigned>(out.size());
        const int rc =
            BZ2_bzBuffToBuffDecompress(out.data(), &len, const_cast<char*>(s.body.data()),
                                       static_cast<unsigned>(s.body.size()), 0, 0);
        if (rc != BZ_OK) state.SkipWithError("bunzip failed");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReadMetaYardstickBunzip)->Unit(benchmark::kMillisecond);

// 200 demo saves; every iteration touches them so that none is cached.
struct ManySaves {
    Dir dir;
    std::vector<fs::path> files;
    std::int64_t tick = 0;
    ManySaves() {
        const auto& game = store_demo();
        // An ofstream creates no folders, so this one must exist before the first write.
        fs::create_directories(dir / "manual");
        for (int i = 0; i < 200; ++i) {
            auto meta = *save::meta_of(game, save::SaveKind::Manual, "s" + std::to_string(i));
            files.push_back(dir / "manual" / ("s" + std::to_string(i) + ".mvsave"));
            write_file(files.back(), *save::encode(meta, game));
        }
    }
    void touch() {
        ++tick;
        // The growing tick keeps two touches apart even if the clock reads the same for both. The
        // first sets an hour ago plus 1 ms, the second an hour ago plus 2 ms, so stamps cached in
        // one iteration do not match in the next.
        const auto at = fs::file_time_type::clock::now() - std::chrono::hours(1) +
                        std::chrono::milliseconds(tick);
        for (const auto& f : files) fs::last_write_time(f, at);
    }
};

ManySaves& many() {
    static ManySaves s;
    return s;
}

void BM_ByTime200Uncached(benchmark::State& state) {
    auto& s = many();
    for (auto _ : state) {
        // Setting 200 file times is preparation and is kept out of the measurement.
        state.PauseTiming();
        s.touch();
        state.ResumeTiming();
        auto entries = save::by_time(s.dir.path(), save::SaveKind::Manual);
        if (entries.size() != 200) state.SkipWithError("not every save listed");
        benchmark::DoNotOptimize(entries);
    }
}
// Wall time is what counts, as CPU time is by default that of the main thread and would miss work
// done on others.
BENCHMARK(BM_ByTime200Uncached)->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs no touch, since the uncached read ignores what the listing has cached for the same files.
void BM_ByTime200YardstickOneThread(benchmark::State& state) {
    auto& s = many();
    for (auto _ : state) {
        std::size_t read = 0;
        for (const auto& [path, stamp] : save::files_of(s.dir.path(), save::SaveKind::Manual)) {
            read += save::read_meta_uncached(path).has_value();
        }
        if (read != 200) state.SkipWithError("not every save read");
    }
}
BENCHMARK(BM_ByTime200YardstickOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
