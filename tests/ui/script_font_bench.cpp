// A 40-character Latin and Cyrillic line through the fallback chain's query
// (runs asked for, then the text drawn whole in the primary face) against
// the plain TrueType draw of the same line (the yardstick), in one run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "gfx/gfx.h"
#include "ui/fonts.h"
#include "ui/script_font.h"

namespace {

namespace sf = ui::script_font;

// 40 characters, all in PT Serif.
constexpr const char* LINE = "Gold and glory: Золото и слава героев!!!";

template <class Run>
void line(benchmark::State& state, Run&& run) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 512;
    config.height = 64;
    config.hidden = true;
    if (!gfx::open_window(config)) return state.SkipWithError("no window");
    {
        *sf::CHAIN.slot().borrow() = sf::Chain::make({}, nullptr);
        std::size_t primary = 0;
        {
            auto chain = sf::CHAIN.slot().borrow();
            primary = *(*chain)->primary(ui::fonts::face(0));
        }
        gfx::Batcher& batch = gfx::batcher();
        for (auto _ : state) {
            benchmark::DoNotOptimize(run(primary));
            batch.flush();
        }
        *sf::CHAIN.slot().borrow() = std::nullopt;
    }
    gfx::close_window();
}

void BM_ChainQueryAndDraw(benchmark::State& state) {
    line(state, [](std::size_t primary) {
        bool plain = false;
        {
            auto chain = sf::CHAIN.slot().borrow();
            plain = sf::runs(**chain, ui::fonts::face(0), LINE).empty();
        }
        return plain ? sf::draw(primary, LINE, 4.0f, 40.0f, 20, gfx::WHITE) : 0.0f;
    });
}

void BM_PlainTrueTypeDraw(benchmark::State& state) {
    line(state,
         [](std::size_t primary) { return sf::draw(primary, LINE, 4.0f, 40.0f, 20, gfx::WHITE); });
}

BENCHMARK(BM_PlainTrueTypeDraw);
BENCHMARK(BM_ChainQueryAndDraw);

}  // namespace
