#include "ui/windows/town/town_program.h"

#include "ui/games/screen.h"
#include "ui/windows/town/screen.h"

namespace town_program {

bool ProgramWindow::open(int w, int h) {
    shot = ui::clock::SHOT.load();
    step = ui::clock::STEP.load();
    ui::clock::SHOT.store(true);
    ui::clock::STEP.store(1.0 / 60);
    testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
    testing_support::write_file(dir / "saves" / "audio.json", "{}");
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
    for (int i = 0; i < 8; ++i) {
        gfx::set_window_size(w, h);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
        if (gfx::screen_width() == float(w) && gfx::screen_height() == float(h)) return;
    }
    FAIL() << "the window stays " << gfx::screen_width() << " x " << gfx::screen_height();
}

std::optional<std::uint64_t> location(const rules::game::Game& g, std::string_view name) {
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
    const auto at = location(*app.game, name);
    ASSERT_TRUE(at) << name;
    app.game->location = *at;
    auto screen = ui::building_view::building_at(app.context(), *at);
    ASSERT_TRUE(screen) << name;
    app.screen = ui::Screen(std::move(*screen));
}

template void start_demo<void (&)(ui::Task&, gfx::Vec2)>(ui::Task&, float,
                                                         void (&)(ui::Task&, gfx::Vec2));

}  // namespace town_program
