// The screens the staging catalogue reaches, read from the text probe in the
// real program: at each text size, at the UI scales 1 and 2 and at 800 x 600,
// in both languages, no text leaves the box it was laid into and no two
// texts overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../shell/forget_window.h"
#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/games/new_game/state.h"
#include "ui/games/screen.h"
#include "ui/install/game_import.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/staging/overlay.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/screen.h"

namespace {

namespace tp = ui::text_probe;
using testing_support::EnvVar;

// A text's box: its advance by its capital height above the baseline.
struct Box {
    float x0, y0, x1, y1;
};

Box box_of(const tp::Drawn& d) {
    return {d.x, d.y - d.ascent, d.x + d.width, d.y};
}

// The drop shadow of another record: the same text at the same size a few
// pixels down and right of it.
bool shadow_of(const tp::Drawn& s, const tp::Drawn& t) {
    const float dx = s.x - t.x;
    const float dy = s.y - t.y;
    return s.text == t.text && s.size == t.size && dx > 0.0f && dx <= 8.0f &&
           std::fabs(dx - dy) < 0.01f;
}

std::string where(const tp::Drawn& d) {
    const Box b = box_of(d);
    return "\"" + d.text + "\" (" + std::to_string(int(b.x0)) + "," + std::to_string(int(b.y0)) +
           ")-(" + std::to_string(int(b.x1)) + "," + std::to_string(int(b.y1)) + ")";
}

// What runs over: texts out of their frames, then texts over each other.
std::vector<std::string> faults(const std::vector<tp::Drawn>& log) {
    std::vector<const tp::Drawn*> texts;
    for (const tp::Drawn& d : log) {
        const bool again = std::any_of(log.begin(), log.end(), [&](const tp::Drawn& t) {
            return &t < &d && t.text == d.text && t.x == d.x && t.y == d.y;
        });
        const bool shadow = std::any_of(log.begin(), log.end(),
                                        [&](const tp::Drawn& t) { return shadow_of(d, t); });
        if (!again && !shadow) texts.push_back(&d);
    }
    constexpr float SLACK = 0.5f;
    std::vector<std::string> out;
    for (const tp::Drawn* d : texts) {
        if (!d->frame) continue;
        const tp::Box& f = *d->frame;
        const Box b = box_of(*d);
        if (b.x0 < f.x - SLACK || b.x1 > f.x + f.w + SLACK || b.y0 < f.y - SLACK ||
            b.y1 > f.y + f.h + SLACK)
            out.push_back(where(*d) + " leaves its frame (" + std::to_string(int(f.x)) + "," +
                          std::to_string(int(f.y)) + " " + std::to_string(int(f.w)) + "x" +
                          std::to_string(int(f.h)) + ")");
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Box a = box_of(*texts[i]);
            const Box b = box_of(*texts[j]);
            const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            // Two texts on a line need a gap of two pixels.
            if (w > -2.0f && h > 1.0f)
                out.push_back(where(*texts[i]) + " runs into " + where(*texts[j]));
        }
    return out;
}

TEST(TextFitCheck, FindsATextOutOfItsFrameAndTwoTextsOverEachOther) {
    const tp::Box button{0, 0, 100, 30};
    const auto at = [&](std::string text, float x, float y, float w, std::optional<tp::Box> frame) {
        return tp::Drawn{std::move(text), x, y, w, 14.0f, 10.0f, frame};
    };
    // Inside its button, with its shadow, and a title above.
    EXPECT_TRUE(faults({at("Folder", 20, 20, 60, button), at("Folder", 21, 21, 60, button),
                        at("Load", 20, -5, 40, std::nullopt)})
                    .empty());
    const struct {
        const char* name;
        std::vector<tp::Drawn> log;
    } cases[] = {
        {"wider than its button", {at("Папка с сохранениями", -10, 20, 120, button)}},
        {"below its button", {at("Folder", 20, 36, 60, button)}},
        {"above its button", {at("Folder", 20, 8, 60, button)}},
        {"two lines run together",
         {at("Ход: 1", 0, 50, 40, std::nullopt), at("Ини: 12", 38, 50, 40, std::nullopt)}},
        {"a title over a label",
         {at("Oakford", 0, 50, 60, std::nullopt), at("Gold", 10, 55, 30, std::nullopt)}},
    };
    for (const auto& c : cases) EXPECT_EQ(faults(c.log).size(), 1u) << c.name;
}

// A window size: the UI scale follows it.
struct View {
    int w, h;
    const char* name;
};

constexpr View VIEWS[] = {
    {960, 720, "1x"},
    {1920, 1440, "2x"},
    {800, 600, "800x600"},
    {1280, 800, "1280x800"},
};

// A screen: a menu scene of the staging catalogue, or one opened on the
// built-in demo reached from the main menu.
struct Scene {
    const char* name;
    const char* staged;  // MORVEK_SCENE, none: the demo's screen
    void (*open)(ui::App& app) = nullptr;
    // The screen's bar of buttons, whose labels share one size.
    std::optional<gfx::Rect> (*bar)(ui::App& app) = nullptr;
};

// The sizes of the button labels within the bar, one each.
std::vector<float> bar_sizes(const std::vector<tp::Drawn>& log, const gfx::Rect& bar) {
    std::vector<float> out;
    for (const tp::Drawn& d : log) {
        if (!d.frame) continue;
        const tp::Box& f = *d.frame;
        const bool inside = f.x >= bar.x - 0.5f && f.y >= bar.y - 0.5f &&
                            f.x + f.w <= bar.x + bar.w + 0.5f && f.y + f.h <= bar.y + bar.h + 0.5f;
        if (inside && std::find(out.begin(), out.end(), d.size) == out.end()) out.push_back(d.size);
    }
    return out;
}

class TextFitProgram : public ::testing::TestWithParam<Scene> {
  protected:
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(960, 720));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        // The probe as no earlier test left it.
        tp::detail::FORCE_ON.slot() = false;
        tp::LOG.slot().clear();
        tp::FRAMES.slot().clear();
    }
    void TearDown() override {
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        rules::save::finish_pending_writes();
        tp::detail::FORCE_ON.slot() = false;
        tp::LOG.slot().clear();
        ui::new_game::reset_for_tests();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui_test::forget_window();
        ui_test::forget_faces();
        gfx::close_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        i18n::set_lang(i18n::Lang::En);
    }
    // The texts of the next frame.
    static std::vector<tp::Drawn> texts(ui::Task& task) {
        tp::LOG.slot().clear();
        tp::detail::FORCE_ON.slot() = true;
        EXPECT_TRUE(task.frame());
        tp::detail::FORCE_ON.slot() = false;
        std::vector<tp::Drawn> out = tp::LOG.slot();
        tp::LOG.slot().clear();
        return out;
    }

    testing_support::TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar config{"XDG_CONFIG_HOME", dir.path().string()};
    EnvVar install{"MORVEK_KA_DIR", std::nullopt};
    bool shot_ = false;
    double step_ = 0.0;
};

TEST_P(TextFitProgram, NoTextRunsOverItsFrameOrAnother) {
    const Scene& scene = GetParam();
    const std::optional<std::string> staged =
        scene.staged ? std::optional<std::string>(scene.staged) : std::nullopt;
    EnvVar staging{"MORVEK_SCENE", staged};
    EnvVar quiet{"MORVEK_SCENE_QUIET", staged ? std::optional<std::string>("1") : std::nullopt};
    EnvVar text_size{"MORVEK_TEXT_SIZE", "1"};
    EnvVar scale{"MORVEK_UI_SCALE", std::nullopt};
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    if (scene.open) {
        town_program::start_demo(task, 960.0f, town_program::click);
        ASSERT_FALSE(HasFatalFailure());
        scene.open(task.app());
    } else {
        task.startup();
    }
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    const ui::ScreenId id = task.app().screen.id();
    for (const View& view : VIEWS) {
        town_program::settle_size(task, view.w, view.h);
        ASSERT_FALSE(HasFatalFailure());
        for (const char* size : {"1", "1.25", "1.5"}) {
            // The text size as the options set it.
            task.app().settings.text_size = std::stof(size);
            for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
                i18n::set_lang(lang);
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
                ASSERT_EQ(task.app().screen.id(), id);
                SCOPED_TRACE(std::string(view.name) + ", text size " + size + ", " +
                             (lang == i18n::Lang::Ru ? "Russian" : "English"));
                const std::vector<tp::Drawn> log = texts(task);
                for (const std::string& fault : faults(log)) ADD_FAILURE() << fault;
                if (!scene.bar) continue;
                const std::optional<gfx::Rect> bar = scene.bar(task.app());
                ASSERT_TRUE(bar);
                const std::vector<float> sizes = bar_sizes(log, *bar);
                EXPECT_FALSE(sizes.empty()) << "no label in the bar";
                EXPECT_LE(sizes.size(), 1u) << "the bar's labels at " << sizes.size() << " sizes";
            }
        }
    }
}

void in_oakford(ui::App& app) {
    const auto at = town_program::location(*app.game, "Oakford");
    ASSERT_TRUE(at);
    app.game->location = *at;
    auto screen = ui::building_view::building_at(app.context(), *at);
    ASSERT_TRUE(screen);
    app.screen = ui::Screen(std::move(*screen));
}

// The battle of the game's army nearest the hero, held still where it
// stands (`watching`: the player's side played by the computer).
void in_battle(ui::App& app, bool watching) {
    ASSERT_TRUE(app.game);
    const auto& armies = app.game->world.armies;
    std::optional<std::size_t> nearest;
    double best = 0;
    for (std::size_t i = 0; i < armies.size(); ++i) {
        const double dx = armies[i].pos.first - app.game->pos.first;
        const double dy = armies[i].pos.second - app.game->pos.second;
        if (!armies[i].troops.empty() && (!nearest || dx * dx + dy * dy < best)) {
            nearest = i;
            best = dx * dx + dy * dy;
        }
    }
    ASSERT_TRUE(nearest);
    app.game->foe = rules::game::Army{*nearest};
    auto battle = ui::games::battle(app);
    ASSERT_TRUE(battle);
    app.screen = std::move(*battle);
    auto* screen = app.screen.get<ui::screens::Battle>();
    ASSERT_TRUE(screen && screen->view);
    screen->view->paused = true;
    screen->view->watching = watching;
}

std::optional<gfx::Rect> battle_bar(ui::App& app) {
    const auto* screen = app.screen.get<ui::screens::Battle>();
    if (!screen || !screen->view) return std::nullopt;
    const ui::battle_view::BattleView& v = *screen->view;
    return ui::battle_view::Layout::make(v.battle.formation.three_rows, v.battle.formation.cols,
                                         v.is_custom)
        .controls;
}

// Load from the game over three saves of it, the first selected, whose
// scenario has the demo's Russian name.
void in_load(ui::App& app) {
    ASSERT_TRUE(app.game);
    app.game->world.title = "Демонстрационное королевство";
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (const char* name : {"Перед логовом", "Before the camp", "У реки"})
        ASSERT_TRUE(rules::save::write(*games, false, name, *app.game));
    app.screen = ui::Screen(ui::screens::Load{true});
}

const Scene SCENES[] = {
    {"MainMenu", "title"},
    {"Scenarios", "scenarios"},
    {"Load", "load"},
    {"Autosaves", "load:auto"},
    {"LoadSaves", nullptr, in_load},
    {"Save", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Save{}); }},
    {"Leave", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Menu{}); }},
    {"Army", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Army{}); }},
    {"Hero", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Hero{}); }},
    {"SpellBook", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::SpellBook{}); }},
    {"Town", nullptr, in_oakford},
    {"Market", nullptr,
     [](ui::App& app) {
         in_oakford(app);
         if (auto* b = app.screen.get<ui::screens::Building>())
             ui::building_view::switch_to(b->view, ui::building_view::BuildingTab::Market);
     }},
    {"Battle", nullptr, [](ui::App& app) { in_battle(app, false); }, battle_bar},
    {"BattleMoved", nullptr,
     [](ui::App& app) {
         in_battle(app, false);
         // After a move the first button finishes the battle automatically.
         if (auto* b = app.screen.get<ui::screens::Battle>()) ++b->view->opened.log;
     },
     battle_bar},
    {"BattleWatched", nullptr, [](ui::App& app) { in_battle(app, true); }, battle_bar},
};

INSTANTIATE_TEST_SUITE_P(Screens, TextFitProgram, ::testing::ValuesIn(SCENES),
                         [](const auto& scene) { return std::string(scene.param.name); });

}  // namespace
