// Find on the largest map (255 buildings, armies and points, 5000 events,
// 50000 objects), beside `search::matches` over the same texts built
// beforehand.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor/defaults.h"
#include "editor/find.h"
#include "editor/palette.h"
#include "runtime/search.h"

namespace {

// Built on the first call and kept for the whole run. The ids match those `largest()` stores: unit
// 1 in a garrison is Peasant, unit 2 in an army Archer, leader 3 Knight, item 1 Sword of kings.
const editor::palette::Names& names() {
    static const editor::palette::Names n{
        {{"Peasant", 1}, {"Archer", 2}, {"Knight", 3}}, {{"Sword of kings", 1}}, {{"Heal", 1}}};
    return n;
}

const ka::kam::Scenario& largest() {
    // The lambda runs once, on the first call; both benchmarks ask for the map before their timed
    // loops, so building it is never measured.
    static const ka::kam::Scenario s = [] {
        ka::kam::Scenario m = editor::defaults::new_scenario({800, 800, 5});
        for (int i = 0; i < 255; ++i) {
            // `i * 3` reaches 254 * 3 = 762, which stays below the map side of 800.
            auto b = editor::defaults::new_building(m.header, static_cast<std::uint16_t>(i * 3),
                                                    100, 1, 1, 0, 2, 2);
            b.name = "Castle " + std::to_string(i);
            b.owner_name = "Lord of the north";
            b.description = "An old keep on the river with a market and a smithy.";
            b.gar[0] = {1, 0, 5};
            b.items[0] = 1;
            m.buildings.push_back(b);
            // `i + 1` runs from 1 to 255, the last value a byte holds; one more army would wrap to
            // 0.
            auto a = editor::defaults::new_army(m.header, static_cast<std::uint8_t>(i + 1),
                                                static_cast<std::uint16_t>(i), 200);
            a.name = "Raiders " + std::to_string(i);
            a.leader_name = "Gorn";
            a.leader = 3;
            a.troops[0] = {2, 0, 9};
            m.armies.push_back(a);
            m.points.emplace_back();
        }
        for (int i = 0; i < 5000; ++i) {
            ka::kam::Event e;
            e.kind = 1;
            // The part from `%` on is not searched as the name, so the yardstick below has to cut
            // it off as well.
            e.title = "Wolves at the gate " + std::to_string(i) + "%+wolves";
            e.question = "Will you fight them?";
            e.message = "The wolves come down from the hills at night.";
            m.events.push_back(e);
        }
        // Fills rows from the top: the last object, 49999, lands at column 399 of row 62, as 62 *
        // 800 + 399 = 49999.
        for (int i = 0; i < 50000; ++i) {
            m.objects.push_back({static_cast<std::uint16_t>(i % 800),
                                 static_cast<std::uint16_t>(i / 800),
                                 static_cast<std::uint8_t>(i % 7), static_cast<std::uint8_t>(9)});
        }
        return m;
    }();
    return s;
}

void BM_FindOnTheLargestMap(benchmark::State& state) {
    const auto& s = largest();
    std::size_t hits = 0;
    for (auto _ : state) {
        auto found = editor::find::find(s, names(), "gate wolves");
        hits = found.size();
        // Keeps the compiler from dropping a search whose result is otherwise hardly used.
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_FindOnTheLargestMap)->Unit(benchmark::kMillisecond);

// Yardstick: the same matching over texts made once, outside the loop.
void BM_MatchesOverBuiltTextsYardstick(benchmark::State& state) {
    const auto& s = largest();
    struct Texts {
        std::string name;
        std::vector<std::string> extra;
    };
    std::vector<Texts> records;
    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        const auto& b = s.buildings[i];
        // The names behind the ids are written out by hand here, so a change to `names()` or to
        // the ids in `largest()` must be repeated in these texts.
        records.push_back(
            {b.name,
             {"Town", b.owner_name, "Peasant", "", "Sword of kings", "", b.description,
              std::to_string(i + 1), "Building " + std::to_string(i + 1)}});
    }
    for (std::size_t i = 0; i < s.armies.size(); ++i) {
        const auto& a = s.armies[i];
        records.push_back({a.name,
                           {a.leader_name + " Knight", "Archer", "", a.description,
                            std::to_string(i + 1), "Army " + std::to_string(i + 1)}});
    }
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        records.push_back({"", {std::to_string(i + 1), "Point " + std::to_string(i + 1)}});
    }
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        const auto& e = s.events[i];
        records.push_back(
            {e.title.substr(0, e.title.find('%')),
             {e.question, e.message, std::to_string(i + 1), "Event " + std::to_string(i + 1)}});
    }
    for (std::size_t j = 0; j < s.objects.size(); ++j) {
        records.push_back({"Trees and bushes, picture 9",
                           {std::to_string(j + 1), "Object " + std::to_string(j + 1)}});
    }
    std::vector<std::vector<std::string_view>> views;
    // Each view borrows a string owned by `records`, so `records` must be complete before this
    // line and stay unchanged until the loop ends.
    for (const auto& r : records) views.emplace_back(r.extra.begin(), r.extra.end());
    std::size_t hits = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass and not the sum over all iterations.
        // It counts every match, whereas `find` is expected to stop at 500 hits, so the two
        // counters can differ.
        hits = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (search::matches("gate wolves", records[i].name, views[i])) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_MatchesOverBuiltTextsYardstick)->Unit(benchmark::kMillisecond);

}  // namespace
