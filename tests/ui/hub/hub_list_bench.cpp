// One frame of the hub list's model (filter, fold and sort) over 2,000
// entries with Cyrillic titles, with and without a search, built afresh and
// taken from the view's cache, beside a plain stable sort of the same
// entries by net rating (the yardstick), in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hub/catalog.h"
#include "ui/hub/list.h"
#include "ui/hub/view.h"

namespace hub_list_bench {

hub::Catalog synthetic() {
    static const char* const WORDS[] = {"Осада", "Крепость", "Тропа", "Варнель", "Остров",
                                        "Поход", "Северная", "Марка", "Замок",   "Гнилой"};
    hub::Catalog c;
    for (int i = 0; i < 2000; ++i) {
        hub::Entry e;
        e.id = "item-" + std::to_string(i);
        e.kind = static_cast<hub::Kind>(i % 3);
        e.title = {
            std::string(WORDS[i % 10]) + " " + WORDS[(i / 10) % 10] + " " + std::to_string(i),
            "Title " + std::to_string(i)};
        e.author = "Автор " + std::to_string(i % 37);
        if (i % 5 == 0) e.requires_ = {"item-" + std::to_string(i / 5)};
        e.rating = hub::Rating{static_cast<std::uint32_t>(i * 7 % 50),
                               static_cast<std::uint32_t>(i * 3 % 11)};
        c.entries.push_back(std::move(e));
    }
    return c;
}

const hub::Catalog& catalog() {
    static const hub::Catalog c = synthetic();
    return c;
}

void ListModelFrame(benchmark::State& state) {
    const hub::Catalog& c = catalog();
    const hub::Date today{2026, 12, 1};
    for (auto _ : state) {
        auto list = ui::hub_view::visible(c, 0, "  ЗАМОК ", today);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(ListModelFrame);

void ListModelFrameNoSearch(benchmark::State& state) {
    const hub::Catalog& c = catalog();
    const hub::Date today{2026, 12, 1};
    for (auto _ : state) {
        auto list = ui::hub_view::visible(c, 0, "", today);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(ListModelFrameNoSearch);

// The frame as the pane runs it: the list kept while nothing it depends on
// changed.
void ListModelFrameCached(benchmark::State& state) {
    ui::hub_view::HubView view;
    view.show(ui::hub_view::CatalogResult(catalog()));
    view.search = "  ЗАМОК ";
    const hub::Date today{2026, 12, 1};
    for (auto _ : state) {
        const auto& list = ui::hub_view::visible_now(view, today);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(ListModelFrameCached);

// The yardstick: the entries' pointers stably sorted by net rating.
void StableSortByNetRating(benchmark::State& state) {
    const hub::Catalog& c = catalog();
    for (auto _ : state) {
        std::vector<const hub::Entry*> list;
        list.reserve(c.entries.size());
        for (const auto& e : c.entries) list.push_back(&e);
        std::stable_sort(list.begin(), list.end(), [](const hub::Entry* a, const hub::Entry* b) {
            const auto net = [](const hub::Entry* e) {
                return e->rating ? std::int64_t{e->rating->up} - e->rating->down : 0;
            };
            return net(a) > net(b);
        });
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(StableSortByNetRating);

}  // namespace hub_list_bench
