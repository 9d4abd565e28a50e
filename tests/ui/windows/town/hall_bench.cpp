// A main hall frame of 30 offers whose list picture is found in HALL_LIST,
// against the same frame when the picture's key changes every frame and the
// list is drawn again (the yardstick), in one run. Goal: the hit at most a
// quarter of the remake.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "gfx/gfx.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/ka_font.h"
#include "ui/windows/town/hall_fixture.h"
#include "ui/windows/town/main_hall.h"

namespace hall_bench {

namespace bv = ui::building_view;
namespace kf = ui::ka_font;

// Blocks of 6 x 10 sheet pixels for every character of the offers' titles.
kf::BitmapFont block_font() {
    const std::u32string chars = U"HTask 0123456789";
    kf::BitmapFont f;
    f.sheet_width = static_cast<std::uint32_t>(6 * chars.size());
    f.sheet_height = 10;
    f.coverage.assign(std::size_t{f.sheet_width} * f.sheet_height, 0);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        f.glyphs[chars[i]] = kf::Glyph{static_cast<std::uint32_t>(6 * i), 0, 6, 10};
        for (std::uint32_t y = 2; y < 10; ++y)
            for (std::uint32_t x = 1; x < 5; ++x) f.coverage[y * f.sheet_width + 6 * i + x] = 255;
    }
    f.baseline = 10;
    return f;
}

// Nothing behind the window; events and spells change nothing on screen.
struct NoMap : bv::MapSide {
    std::optional<ui::Screen> backdrop(bool) override { return std::nullopt; }
    std::optional<ui::Screen> handle_events(std::vector<rules::game::Event>) override {
        return std::nullopt;
    }
    void spell_effect(std::uint32_t) override {}
};

// A top-down 32-bit BMP of w x h pixels of one colour.
std::string bmp(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 3> rgb) {
    std::string b(54, '\0');
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54 + w * h * 4);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(h)));
    b[26] = 1;
    b[28] = 32;
    for (std::uint32_t i = 0; i < w * h; ++i) {
        b += static_cast<char>(rgb[2]);
        b += static_cast<char>(rgb[1]);
        b += static_cast<char>(rgb[0]);
        b += '\0';
    }
    return b;
}

void hall_frames(benchmark::State& state, bool change_key) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.hidden = true;
    if (!gfx::open_window(config)) return state.SkipWithError("no window");
    const auto install =
        std::filesystem::temp_directory_path() / ("morvek-hall-bench-" + std::to_string(getpid()));
    const auto paper = install / "Graphics" / "Windows" / "Win-paper.lit";
    std::filesystem::create_directories(paper.parent_path());
    std::ofstream(paper, std::ios::binary) << bmp(64, 64, {200, 180, 140});
    ui::chrome::set_install(install);
    ui::frame_state::SCREEN.slot() = {1280, 800, 1};
    const ui::display::WindowScale scale(1.0f);
    kf::MODE.slot() = kf::FontMode::Original;
    (*kf::FONTS.slot().borrow())[static_cast<std::size_t>(kf::Face::Body)] =
        std::optional<kf::BitmapFont>(block_font());
    bv::HALL_LIST.slot().reset();

    rules::game::Game game = town_test::hall_game(30);
    NoMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
    bv::BuildingView view;
    const gfx::Rect window = ui::window_layout::window();
    bool made = false;
    for (auto _ : state) {
        gfx::next_frame();
        if (change_key) view.hall_pick = bv::HallPick{true, view.hall_pick.index ^ 1};
        bv::Frame in{game, notice, dialogs, map};
        kf::with_face(kf::Face::Body, [&] { bv::hall_offers_in_face(in, window, view); });
        made = made || bv::HALL_LIST.slot().has_value();
    }
    if (!made) state.SkipWithError("the list picture was never made");
    bv::HALL_LIST.slot().reset();
    *kf::FONTS.slot().borrow() = {};
    ui::frame_state::SCREEN.slot() = {};
    gfx::close_window();
    std::filesystem::remove_all(install);
}

void BM_HallFrameListHit(benchmark::State& state) {
    hall_frames(state, false);
}
// The yardstick: the same frame with the list drawn again every frame.
void BM_HallFrameListRemade(benchmark::State& state) {
    hall_frames(state, true);
}

BENCHMARK(BM_HallFrameListHit);
BENCHMARK(BM_HallFrameListRemade);

}  // namespace hall_bench
