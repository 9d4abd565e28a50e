// A desktop spell book frame of 15 cards with fixture art, against the same
// window with 15 blank papers only (the yardstick), in one run. Goal: the
// frame at most 3 times the yardstick.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gfx/gfx.h"
#include "ui/dialogs/spellbook_cards.h"
#include "ui/draw/pan_fake.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/windows/spellbook/book_fixture.h"

namespace book_bench {

namespace sb = ui::spellbook;

// An offscreen 1280 x 800 window at scale 1 with "Win-paper" and "MSign" in a
// fixture install, for one benchmark.
class Desk {
  public:
    // The member initialisers have already run, so install_ holds its path here. The last argument
    // of setenv is 0, which keeps a video driver already chosen in the environment.
    Desk() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        gfx::WindowConfig config;
        config.width = 1280;
        config.height = 800;
        config.hidden = true;
        // A failed open does not stop the constructor. The outcome is only stored, so a benchmark
        // has to ask open() before it draws.
        open_ = bool(gfx::open_window(config));
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
        const std::filesystem::path windows = install_ / "Graphics" / "Windows";
        std::filesystem::create_directories(windows);
        write(windows / "Win-paper.lit", chrome_test::bmp(326, 152, {200, 170, 120, 255}));
        write(windows / "MSign.lit", chrome_test::bmp(100, 100, {120, 120, 120, 255}));
        // Comes after both pictures are written, so they are in the folder by the time the chrome
        // is pointed at it.
        ui::chrome::set_install(install_);
    }
    ~Desk() {
        ui::frame_state::SCREEN.slot() = {};
        if (open_) gfx::close_window();
        std::error_code ec;
        // The error code overload reports a failed removal through ec instead of throwing, which
        // matters inside a destructor.
        std::filesystem::remove_all(install_, ec);
    }
    bool open() const { return open_; }

  private:
    static void write(const std::filesystem::path& at, const std::string& bytes) {
        std::ofstream(at, std::ios::binary) << bytes;
    }
    bool open_ = false;
    // The process id keeps parallel runs apart. Both benchmarks of one process get the same path,
    // which works because each Desk removes the folder before the next one is made.
    std::filesystem::path install_ =
        std::filesystem::temp_directory_path() / ("morvek-book-bench-" + std::to_string(getpid()));
    const ui::display::WindowScale scale_{1.0f};
};

// Five named spells and ten fillers make the 15 cards. By listed cost, 22 mana covers Mending at
// 20, Word at 5 and the fillers at 1, but not Oak skin at 30 or Blight and Rust at 25, so the
// frame holds both affordable and unaffordable spells.
rules::game::Game fifteen() {
    std::vector<std::uint8_t> spells{book_test::MENDING, book_test::OAK_SKIN, book_test::BLIGHT,
                                     book_test::WORD, book_test::RUST};
    for (std::uint8_t id = book_test::FILLER; id < book_test::FILLER + 10; ++id)
        spells.push_back(id);
    rules::game::Game g = book_test::book_game(spells);
    g.mana = 22;
    return g;
}

void BM_BookFrameOf15Cards(benchmark::State& state) {
    Desk desk;
    if (!desk.open()) return state.SkipWithError("no window");
    rules::game::Game game = fifteen();
    const ui::assets::Assets assets;
    book_test::FakeSide side;
    std::optional<std::string> notice;
    ui::screens::SpellBook book;
    const pan_test::Frame pan_frame;
    // Everything above is built once and stays out of the timing. The book and the notice carry
    // over from one iteration to the next, so the loop measures repeated frames of one open book.
    for (auto _ : state) {
        gfx::next_frame();
        benchmark::DoNotOptimize(sb::frame(sb::BookFrame{game, assets, notice, side}, book));
        gfx::flush();
    }
}

// The yardstick: the window and the 15 slots' papers, no texts or icons.
void BM_BookWindowAnd15BlankPapers(benchmark::State& state) {
    Desk desk;
    if (!desk.open()) return state.SkipWithError("no window");
    const pan_test::Frame pan_frame;
    for (auto _ : state) {
        gfx::next_frame();
        const gfx::Rect w = sb::book_layout().window;
        const auto styled = ui::chrome::window_styled(
            w, "The hero's spell book", 0, true, std::nullopt, ui::chrome::grown_title_factor());
        // The slots come from the same window layout and grid functions as the real book, and each
        // gets the plain paper whatever spell it would hold.
        for (const gfx::Rect& r : sb::book_grid(styled.content, w, false).slots)
            sb::card_paper(r, sb::Paper::Plain);
        gfx::flush();
    }
}

BENCHMARK(BM_BookFrameOf15Cards);
BENCHMARK(BM_BookWindowAnd15BlankPapers);

}  // namespace book_bench
