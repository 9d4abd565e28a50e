// A market frame of 60 goods listed by name (A–Z) with a search typed,
// against the pack view's order of the same 60 items alone (the
// yardstick), in one run. Goal: the frame's lists (sources, prices, names,
// the name order with its keys, rows and the search's matches, all made
// again every frame) at most 4 times the yardstick. The whole pane drawn
// offscreen is measured beside them; its drawing is the renderer's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <deque>

#include "gfx/gfx.h"
#include "rules/items/pack_order.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/windows/town/market_fixture.h"

namespace market_bench {

namespace bv = ui::building_view;

constexpr std::size_t GOODS = 60;

// 60 goods of the eight groups with names of two words, Latin and Cyrillic.
rules::game::Game sixty_goods() {
    const char* first[] = {"Iron", "Old", "Ёмкий", "Black", "Light", "Щитовой", "Elven", "Royal"};
    const char* second[] = {"sword", "helm", "ring", "amulet", "potion", "shield", "mail", "staff"};
    const ka::data::ArtefactType types[] = {
        ka::data::ArtefactType::BlowWeapon, ka::data::ArtefactType::Helm,
        ka::data::ArtefactType::Ring,       ka::data::ArtefactType::Amulet,
        ka::data::ArtefactType::Potion,     ka::data::ArtefactType::Shield,
        ka::data::ArtefactType::Armor,      ka::data::ArtefactType::Staff};
    std::vector<ka::data::ArtefactDef> items;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < GOODS; ++i) {
        const std::uint32_t id = 100 + i;
        items.push_back(town_test::priced(
            id, std::string(first[(i * 5) % 8]) + " " + second[i % 8] + " " + std::to_string(i),
            static_cast<std::int32_t>(20 + (i * 37) % 400), types[i % 8]));
        ids.push_back(id);
    }
    rules::game::Game g = town_test::market_game({});
    const rules::content::Content base = town_test::town_content();
    g.content = std::make_shared<const rules::content::Content>(rules::content::Content(
        base.units(), std::move(items), base.spells(), ka::data::GlobalOptions{}, true, 6));
    for (const std::uint32_t id : ids)
        g.world.locations[1].shop->places.push_back(
            rules::world::Good{rules::content::ItemId(id), false});
    return g;
}

// Nothing behind the window; events and spells change nothing on screen.
struct NoMap : bv::MapSide {
    std::optional<ui::Screen> backdrop(bool) override { return std::nullopt; }
    std::optional<ui::Screen> handle_events(std::vector<rules::game::Event>) override {
        return std::nullopt;
    }
    void spell_effect(std::uint32_t) override {}
};

void BM_MarketFrameByNameWithSearch(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return state.SkipWithError("no window");
    ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    const ui::display::WindowScale scale(1.0f);
    rules::game::Game game = sixty_goods();
    NoMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Market;
    view.order = rules::pack_order::BY_NAME;
    view.search_text = "o";
    const gfx::Rect window = ui::window_layout::window();
    for (auto _ : state) {
        gfx::next_frame();
        bv::Frame in{game, notice, dialogs, map};
        benchmark::DoNotOptimize(bv::market(in, window, view));
        gfx::flush();
    }
    ui::frame_state::SCREEN.slot() = {};
    gfx::close_window();
}

void BM_MarketFrameListsByNameWithSearch(benchmark::State& state) {
    const rules::game::Game game = sixty_goods();
    bv::BuildingView view;
    view.order = rules::pack_order::BY_NAME;
    view.search_text = "o";
    for (auto _ : state) benchmark::DoNotOptimize(bv::market_frame(game, view));
}

// The yardstick: the 60 items in pack cells put in name order.
void BM_PackViewOrderOfTheSameItems(benchmark::State& state) {
    const rules::game::Game game = sixty_goods();
    std::vector<std::optional<rules::content::ItemId>> cells;
    const auto goods = rules::game::market_here(game);
    for (const std::uint32_t id : *goods) cells.emplace_back(id);
    for (auto _ : state)
        benchmark::DoNotOptimize(rules::pack_order::pack_view_order(
            cells, *game.content, rules::pack_order::ItemGroup{}, rules::pack_order::BY_NAME));
}

BENCHMARK(BM_MarketFrameListsByNameWithSearch);
BENCHMARK(BM_MarketFrameByNameWithSearch);
BENCHMARK(BM_PackViewOrderOfTheSameItems);

}  // namespace market_bench
