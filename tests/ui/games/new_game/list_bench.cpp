// One frame's scenario list (groups, the base-game split, the filters with
// the facts of every group, "By name") over 300 entries with 20 campaigns of
// five chapters, 50 favourites and 300 run marks, against lower-casing and
// stable-sorting the 300 names once (the yardstick), in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ka/kam.h"
#include "rules/save/folders.h"
#include "ui/games/new_game/list.h"

namespace new_game_list_bench {

namespace ng = ui::new_game;

constexpr int ENTRIES = 300;
constexpr int CAMPAIGNS = 20;
constexpr int CHAPTERS = 5;

// Both benchmarks read this one input, so their times are over the same 300 names. Entries 0 to 99
// are the campaigns' chapters, 100 to 299 single maps.
struct Fixture {
    std::vector<ui::ScenarioEntry> entries;
    ng::Marks marks;
    Fixture() {
        for (int i = 0; i < ENTRIES; ++i) {
            auto map = std::make_shared<ka::kam::Scenario>();
            const int campaign = i / CHAPTERS;
            const int chapter = i % CHAPTERS;
            ui::ScenarioEntry e;
            if (campaign < CAMPAIGNS) {
                e.name = "Сага" + std::to_string(campaign) + "_" + std::to_string(chapter);
                map->header.scenario_kind = chapter == 0 ? 1 : 2;
                map->campaign_name = "Сага о севере " + std::to_string(campaign);
                // The link has outer spaces and a mixed-case ending, so the build must trim and
                // fold it to find the next chapter. The fifth chapter has no link and ends the
                // chain.
                if (chapter + 1 < CHAPTERS)
                    map->next_map = " Сага" + std::to_string(campaign) + "_" +
                                    std::to_string(chapter + 1) + ".KAm ";
            } else {
                e.name = "Карта Долины " + std::to_string(i);
            }
            // Only 101 titles for 300 maps, so the sort by name meets ties: maps 0, 101 and 202
            // all get number 0.
            map->title = "Долина Реки " + std::to_string((i * 37) % 101);
            map->header.width = static_cast<std::uint32_t>(40 + (i * 13) % 200);
            map->header.height = map->header.width;
            e.scenario = std::move(map);
            // Five chapters in a row include a multiple of 3, so each campaign has a mod chapter
            // and stays in the main list; single maps such as 100 and 101 go to the base list.
            e.from_mod = i % 3 == 0;
            entries.push_back(std::move(e));
        }
        for (int i = 0; i < 50; ++i) marks.favourites.push_back(entries[i * 6].name);
        rules::marks::RunMark mark;
        for (int i = 0; i < ENTRIES; ++i)
            marks.records.record_victory(entries[i].name, mark, "2026-12-17");
        // Entry 4 is the last chapter of campaign 0, the one a campaign is judged by; the key
        // matches the choice's mod.
        marks.completed["mod"] = {entries[4].name, entries[250].name};
    }
};

Fixture& fixture() {
    // Built on the first call, which comes before the timed loop.
    static Fixture f;
    return f;
}

void BM_ListBuild300(benchmark::State& state) {
    const Fixture& f = fixture();
    ng::ListChoice choice;
    choice.order = 3;
    choice.mod = "mod";
    choice.tutorial = "Tutorial";
    for (auto _ : state) {
        auto lists = ng::build_lists(f.entries, f.marks, choice);
        // Each campaign folds five entries into one group: 300 - 20 * 4 = 220 groups over both
        // lists.
        if (lists.main.size() + lists.base.size() != ENTRIES - CAMPAIGNS * (CHAPTERS - 1))
            state.SkipWithError("a group was lost");
        benchmark::DoNotOptimize(lists);
    }
}
BENCHMARK(BM_ListBuild300)->Unit(benchmark::kMicrosecond);

// The yardstick: the 300 names lower-cased and stable-sorted once.
void BM_LowerSort300Names(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Made anew in each pass, so the sort starts from the entries' order and not from a sorted
        // list.
        std::vector<std::string> names;
        names.reserve(f.entries.size());
        for (const auto& e : f.entries) names.push_back(rules::save::lower_full(e.name));
        std::stable_sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_LowerSort300Names)->Unit(benchmark::kMicrosecond);

}  // namespace new_game_list_bench
