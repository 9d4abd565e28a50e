// A 40-character Latin and Cyrillic line through the fallback chain's query
// (runs asked for, then the text measured and drawn whole by the platform
// layer) against the layer's own TrueType measure and draw of the same line
// (the yardstick), in one run; and the chain's own drawing of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "gfx/gfx.h"
#include "gfx/text.h"
#include "ui/text/fonts.h"
#include "ui/text/script_font.h"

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
        const gfx::Font font = *gfx::Font::from_bytes(ui::fonts::face(0));
        std::size_t primary = 0;
        {
            auto chain = sf::CHAIN.slot().borrow();
            primary = *(*chain)->primary(ui::fonts::face(0));
        }
        gfx::Batcher& batch = gfx::batcher();
        for (auto _ : state) {
            benchmark::DoNotOptimize(run(font, primary));
            batch.flush();
        }
        *sf::CHAIN.slot().borrow() = std::nullopt;
    }
    gfx::close_window();
}

float layer_draw(const gfx::Font& font) {
    const float width = gfx::measure_text(font, LINE, 20.0f).width;
    gfx::draw_text(font, LINE, 4.0f, 40.0f, {.size = 20.0f});
    return width;
}

void BM_ChainQueryAndDraw(benchmark::State& state) {
    line(state, [](const gfx::Font& font, std::size_t) {
        bool plain = false;
        {
            auto chain = sf::CHAIN.slot().borrow();
            plain = sf::runs(**chain, ui::fonts::face(0), LINE).empty();
        }
        return plain ? layer_draw(font) : 0.0f;
    });
}

void BM_LayerTrueTypeDraw(benchmark::State& state) {
    line(state, [](const gfx::Font& font, std::size_t) { return layer_draw(font); });
}

void BM_ChainDraw(benchmark::State& state) {
    line(state, [](const gfx::Font&, std::size_t primary) {
        return sf::draw(primary, LINE, 4.0f, 40.0f, 20, gfx::WHITE);
    });
}

BENCHMARK(BM_LayerTrueTypeDraw);
BENCHMARK(BM_ChainQueryAndDraw);
BENCHMARK(BM_ChainDraw);

}  // namespace
