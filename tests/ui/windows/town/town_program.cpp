/*
 * Drives the whole program from a test: a helper sets input or app state, runs frames through
 * `ui::Task::frame`, and the outcome is read from the app, the text probe or the screen's pixels.
 * `ProgramWindow::open` has to come first and `close` last, because the window, clock, language
 * and probe are state shared by the whole process. Helpers with fatal asserts return void, and
 * such an assert leaves the helper alone, so the calling test goes on unless it checks for the
 * failure itself.
 */
#include "ui/windows/town/town_program.h"

#include <cstdlib>
#include <filesystem>

#include "gfx/image.h"
#include "gfx/window.h"
#include "ui/games/screen.h"
#include "ui/input/input_fixture.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/screen.h"

namespace town_program {

bool ProgramWindow::open(int w, int h) {
    // The clock's values are kept before they are overwritten, since `close` stores them back. A
    // second `open` without a `close` between would keep the test values instead.
    shot = ui::clock::SHOT.load();
    step = ui::clock::STEP.load();
    ui::clock::SHOT.store(true);
    ui::clock::STEP.store(1.0 / 60);
    // The `saves` member points MORVEK_SAVE_DIR at this folder, so the settings have to lie under
    // it.
    testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
    testing_support::write_file(dir / "saves" / "audio.json", "{}");
    // On failure the clock already runs on the test values, and only `close` puts the kept ones
    // back.
    if (!gfx_test::open_test_window(w, h)) return false;
    sharp_test::reset_context();
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    ui::language::reset_for_tests();
    return true;
}

void ProgramWindow::close() {
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
    ui_test::forget_window();
    gfx::close_window();
    ui::language::reset_for_tests();
    i18n::set_lang(i18n::Lang::En);
    ui::clock::SHOT.store(shot);
    ui::clock::STEP.store(step);
    // `open` does not keep the frame count, so it goes to zero rather than back to an earlier
    // value.
    ui::clock::FRAMES.store(0);
}

void click(ui::Task& task, gfx::Vec2 at) {
    gfx::input_mut().mouse = at;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 1;
    gfx::input_mut().buttons_pressed = 1;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = 1;
    ASSERT_TRUE(task.frame());
}

void settle_size(ui::Task& task, int w, int h) {
    // A size counts only if it still stands after two frames. Otherwise it is asked for again, so
    // a window that never settles fails after 16 frames.
    for (int i = 0; i < 8; ++i) {
        gfx::set_window_size(w, h);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
        if (gfx::screen_width() == float(w) && gfx::screen_height() == float(h)) return;
    }
    FAIL() << "the window stays " << gfx::screen_width() << " x " << gfx::screen_height();
}

std::optional<std::uint64_t> location(const rules::game::Game& g, std::string_view name) {
    // The first match wins when names repeat. The index found is what `arrive` stores as the
    // hero's location.
    for (std::size_t i = 0; i < g.world.locations.size(); ++i)
        if (g.world.locations[i].name == name) return i;
    return std::nullopt;
}

void meet_nearest_army(ui::App& app) {
    ASSERT_TRUE(app.game);
    const auto& armies = app.game->world.armies;
    std::optional<std::size_t> best;
    double best_d = 0;
    for (std::size_t i = 0; i < armies.size(); ++i) {
        const double dx = armies[i].pos.first - app.game->pos.first;
        const double dy = armies[i].pos.second - app.game->pos.second;
        const double d = dx * dx + dy * dy;
        // Squared distances are enough for comparing: offsets of 3 and 4 give 25, nearer than 36
        // for 6 and 0. The strict `<` keeps the earlier army on a tie.
        if (!armies[i].troops.empty() && (!best || d < best_d)) {
            best = i;
            best_d = d;
        }
    }
    ASSERT_TRUE(best);
    app.game->foe = rules::game::Army{*best};
    auto next = ui::games::battle(app);
    ASSERT_TRUE(next);
    app.screen = std::move(*next);
}

void arrive(ui::Task& task, std::string_view name) {
    ui::App& app = task.app();
    // A game must be loaded already, as `app.game` is read without a check.
    const auto at = location(*app.game, name);
    ASSERT_TRUE(at) << name;
    app.game->location = *at;
    auto screen = ui::building_view::building_at(app.context(), *at);
    ASSERT_TRUE(screen) << name;
    app.screen = ui::Screen(std::move(*screen));
}

void key_frame(ui::Task& task, gfx::Key key) {
    ui_test::press_key(key);
    ASSERT_TRUE(task.frame());
    ui_test::release_key(key);
    ASSERT_TRUE(task.frame());
}

std::optional<gfx::Vec2> text_at(ui::Task& task, std::string_view text) {
    // Emptied first, so that only strings drawn in the coming frame can match.
    ui::text_probe::LOG.slot().clear();
    ui::text_probe::detail::FORCE_ON.slot() = true;
    const bool ran = task.frame();
    ui::text_probe::detail::FORCE_ON.slot() = false;
    std::optional<gfx::Vec2> at;
    // The last exact match wins. With x 100, width 40, baseline y 50 and ascent 12 the point is
    // (120, 44).
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == text) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ui::text_probe::LOG.slot().clear();
    EXPECT_TRUE(ran);
    return at;
}

void drawn_notice(ui::Task& task, const std::string& text, int w, int h, std::string_view shot,
                  NoticeBox& out) {
    gfx::input_mut().mouse = {2, 2};
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ASSERT_TRUE(task.frame());
    ui::text_probe::detail::FORCE_ON.slot() = false;
    std::optional<ui::text_probe::Drawn> line;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == text) line = d;
    std::optional<gfx::Rect> bar;
    for (const auto& wd : ui::text_probe::WIDGETS.slot())
        if (wd.kind == ui::text_probe::Kind::Window && wd.box.y + wd.box.h >= float(h) - 1)
            bar = wd.box;
    // `line` and `bar` are copies, so the log can be emptied before the asserts, which might
    // return early.
    ui::text_probe::LOG.slot().clear();
    ASSERT_TRUE(line) << text;
    ASSERT_TRUE(bar) << "the game bar";
    out.bar = *bar;
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(std::filesystem::path(shots) / (std::string(shot) + ".png"),
                             gfx::read_screen());
    const gfx::Image screen = screen_top_left(std::uint32_t(w), std::uint32_t(h));
    // A column 8 pixels left of the text meets no glyphs, only the box's margin.
    const std::uint32_t x = std::uint32_t(line->x - 8);
    const auto boxed = [&](std::int32_t y) {
        if (y < 0 || y >= h) return false;
        const std::uint32_t p = screen.pixel(x, std::uint32_t(y));
        const int r = int(p >> 24), g = int((p >> 16) & 0xff), b = int((p >> 8) & 0xff);
        // 0.92 of (31, 28, 26) over whatever lies under it.
        const auto near = [](int v, int own) { return v >= own - 4 && v <= own + 22; };
        // For red, 0.92 of 31 is about 28, and a white ground adds 0.08 of 255, about 20, which
        // the upper margin of 22 still takes in.
        return near(r, 28) && near(g, 26) && near(b, 24);
    };
    const std::int32_t middle = std::int32_t(line->y - line->ascent / 2);
    ASSERT_TRUE(boxed(middle)) << "the box behind the text: " << std::hex
                               << screen.pixel(x, std::uint32_t(middle)) << std::dec << " at " << x
                               << ", " << middle;
    // Both edges start at the middle and move outwards while the next row is boxed; rows off the
    // screen count as not boxed, which ends the search.
    out.top = out.bottom = middle;
    while (boxed(out.top - 1)) --out.top;
    while (boxed(out.bottom)) ++out.bottom;
}

// The one instantiation behind the header's `extern template`; passing the function `click`
// deduces exactly this reference type.
template void start_demo<void (&)(ui::Task&, gfx::Vec2)>(ui::Task&, float,
                                                         void (&)(ui::Task&, gfx::Vec2));

}  // namespace town_program
