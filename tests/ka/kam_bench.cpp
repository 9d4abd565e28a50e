// Reading and writing a generated 256 x 256 map.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ka/container.h"
#include "ka/kam.h"

namespace {

using ka::kam::Bytes;
using ka::kam::Scenario;

// Joins n random words with single spaces; n of 0 gives an empty string. The modulus must match
// the ten entries of WORDS.
std::string words(std::mt19937& rng, int n) {
    static const char* const WORDS[] = {"Тихая", "долина",   "замок", "river", "gate",
                                        "огонь", "мельница", "hill",  "Барон", "north"};
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += WORDS[rng() % 10];
    }
    return s;
}

// Terrain in patches, as maps are drawn; buildings, armies and events at the
// counts of a large map, and a few imported event pictures.
Scenario generated_map() {
    // The fixed seed gives the same map on each run, so sizes and times can be compared. An added
    // or removed draw changes everything generated after it.
    std::mt19937 rng(256);
    Scenario s;
    s.header.width = 256;
    s.header.height = 256;
    s.terrain.resize(256 * 256);
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            const std::uint32_t patch = (x / 16) * 31 + (y / 16) * 17;
            // All cells of a 16 x 16 patch share one value, which gives long runs: the patch at x
            // 16, y 0 has 31 % 16 = 15. About one cell in 13 takes a second draw as noise, and the
            // modulus keeps values within 0 to 15.
            s.terrain[y * 256 + x] = std::uint8_t((patch + (rng() % 13 == 0 ? rng() : 0)) % 16);
        }
    }
    s.objects.resize(4000);
    for (auto& o : s.objects) o = {std::uint16_t(rng() % 256), std::uint16_t(rng() % 256), 7, 1};
    s.buildings.resize(250);
    for (auto& b : s.buildings) {
        b.name = words(rng, 2);
        b.description = words(rng, 30);
        b.x = std::uint16_t(rng() % 256);
    }
    s.armies.resize(300);
    for (auto& a : s.armies) {
        a.name = words(rng, 2);
        a.leader_name = words(rng, 1);
        a.description = words(rng, 20);
    }
    s.points.resize(100);
    s.events.resize(500);
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        auto& e = s.events[i];
        e.title = words(rng, 3) + "%+flag" + std::to_string(i);
        // Read from the title, so it must follow it: event 7 gets the script +flag7, which sets
        // flag7.
        e.flag_script = ka::kam::FlagScript::from_title(e.title);
        e.question = words(rng, 8);
        e.message = words(rng, 60);
        // 20 of the 500 events get a picture.
        if (i % 25 == 0) {
            // Four bytes of width and height, low byte first, then two bytes for each of the 128 x
            // 128 pixels: 32,772 in all.
            Bytes pic(4 + 2 * 128 * 128);
            pic[0] = 128;
            pic[2] = 128;
            for (std::size_t k = 4; k < pic.size(); ++k) pic[k] = std::uint8_t(rng() % 7 * k);
            e.picture = pic;
        }
    }
    s.title = "Benchmark";
    s.description = words(rng, 200);
    return s;
}

// Built on the first call and shared, so the benchmarks all work on one unchanging map.
const Scenario& map() {
    static const Scenario s = generated_map();
    return s;
}

void BM_ToPayload(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto p = map().to_payload();
        bytes = p->size();
        benchmark::DoNotOptimize(p);
    }
    // Each pass writes the same payload, so the last size holds for all of them.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    state.counters["payload_bytes"] = double(bytes);
}
BENCHMARK(BM_ToPayload)->Unit(benchmark::kMillisecond);

void BM_ParsePayload(benchmark::State& state) {
    // Encoded before the loop, so that parsing alone is timed.
    const Bytes payload = *map().to_payload();
    for (auto _ : state) {
        auto s = Scenario::parse_payload(payload);
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * payload.size()));
}
BENCHMARK(BM_ParsePayload)->Unit(benchmark::kMillisecond);

// Writing a map file: payload, then the container.
void BM_WriteFile(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto file = ka::container::encode(0x0013, *map().to_payload());
        bytes = file->size();
        benchmark::DoNotOptimize(file);
    }
    // Set beside payload_bytes, this shows how far the container shrinks the same map.
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

// Reading a map file: the container, then the payload.
void BM_ReadFile(benchmark::State& state) {
    const Bytes file = *ka::container::encode(0x0013, *map().to_payload());
    for (auto _ : state) {
        auto s = Scenario::from_file_bytes(file);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

}  // namespace
