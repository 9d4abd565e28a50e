// 1,000 window art hits through win and win_fx against the same lookups in
// an unordered_map keyed by prebuilt texts (the yardstick). The slots hold
// empty texture handles, so no GPU is needed and both sides copy alike.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;

constexpr int NAMES = 100;
constexpr int HITS = 1000;

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < NAMES; ++i) out.push_back("Window-picture-" + std::to_string(i));
    return out;
}

void fill_chrome(const std::vector<std::string>& all) {
    chrome::Chrome c;
    for (const std::string& n : all) {
        chrome::ArtSlots slots{};
        slots[0] = std::optional<gfx::Texture>(gfx::Texture{});
        slots[3] = std::optional<gfx::Texture>(gfx::Texture{});
        c.art.emplace("Windows/" + n + ".lit", slots);
    }
    *chrome::CHROME.slot().borrow() = std::move(c);
    // The first lookups of each name, as a frame makes them.
    for (const std::string& n : all) {
        chrome::win(n);
        chrome::win_fx(n, 3);
    }
}

void BM_Win(benchmark::State& state) {
    const std::vector<std::string> all = names();
    fill_chrome(all);
    for (auto _ : state) {
        for (int i = 0; i < HITS; ++i) {
            benchmark::DoNotOptimize(chrome::win(all[i % NAMES]));
        }
    }
    state.SetItemsProcessed(state.iterations() * HITS);
}
BENCHMARK(BM_Win);

void BM_WinFx(benchmark::State& state) {
    const std::vector<std::string> all = names();
    fill_chrome(all);
    for (auto _ : state) {
        for (int i = 0; i < HITS; ++i) {
            benchmark::DoNotOptimize(chrome::win_fx(all[i % NAMES], 3));
        }
    }
    state.SetItemsProcessed(state.iterations() * HITS);
}
BENCHMARK(BM_WinFx);

void BM_MapYardstick(benchmark::State& state) {
    const std::vector<std::string> all = names();
    std::unordered_map<std::string, std::optional<gfx::Texture>> map;
    std::vector<std::string> keys;
    for (const std::string& n : all) {
        keys.push_back("Windows/" + n + ".lit");
        map.emplace(keys.back(), gfx::Texture{});
    }
    for (auto _ : state) {
        for (int i = 0; i < HITS; ++i) {
            const auto it = map.find(keys[i % NAMES]);
            benchmark::DoNotOptimize(it->second);
            std::optional<gfx::Texture> copy = it->second;
            benchmark::DoNotOptimize(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * HITS);
}
BENCHMARK(BM_MapYardstick);

}  // namespace
