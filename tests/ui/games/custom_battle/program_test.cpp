// The set-up screen in the app's real task, in an offscreen window over a
// fixture install, driven by pushed SDL events: from the main menu to the
// screen, an army built, Back and again, and Fight! into a round.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../../shell/forget_window.h"
#include "../../shell/sdl_events.h"
#include "../../shell/task_fixture.h"
#include "ka/install/locate.h"
#include "ka/text.h"
#include "rules/battle/custom.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/scale.h"
#include "ui/core/screen.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace custom_program_tests {

namespace fs = std::filesystem;
using sdl_events::mouse;
using sdl_events::push;
using testing_support::EnvVar;
using testing_support::TempDir;
using ui::ScreenId;

// Four units, no items, spells or maps, and window art.
test_install::Install install() {
    test_install::Install in;
    in.units = {"Knight", "Archmage", "Ranger", "Spearman"};
    in.art = {"Win-marble", "Win-paper"};
    return in;
}

class CustomSetupProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        base_ = ka::install::base_dir();
        test_install::write(dir / "Kovendar", install());
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(1280, 800));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::text_probe::detail::FORCE_ON.slot() = true;
        rules::save::clear_install();
        rules::save::forget_claims();
    }
    void TearDown() override {
        rules::save::finish_pending_writes();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
        ui_test::forget_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        i18n::set_lang(i18n::Lang::En);
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        // The start-up located this test's install: the saves of a later
        // test's install would go to its folder.
        if (base_)
            ka::install::set_base_dir(*base_);
        else
            ka::install::clear_base_dir();
    }
    // A frame of hover, a press and a release over the point.
    static void click(ui::Task& task, gfx::Vec2 at) {
        mouse(at, std::nullopt);
        ASSERT_TRUE(task.frame());
        mouse(at, true);
        ASSERT_TRUE(task.frame());
        mouse(at, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    // The middle of a text drawn in the last frame (the first of equals).
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    static void click_text(ui::Task& task, std::string_view text) {
        ASSERT_TRUE(task.frame());
        const auto at = drawn(text);
        ASSERT_TRUE(at) << text << " is drawn";
        click(task, *at);
    }

    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    EnvVar config{"MORVEK_CONFIG_DIR", (dir / "config").string()};
    bool shot_ = false;
    double step_ = 1.0 / 60.0;
    std::optional<fs::path> base_;
};

TEST_F(CustomSetupProgram, FromTheMainMenuToARound) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(app.install_present());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);

    click_text(task, i18n::tr("Custom battle"));
    ASSERT_EQ(app.screen.id(), ScreenId::CustomBattleSetup);
    // The screen's first frame may wait for the warm-up of the new screen.
    for (int i = 0; i < 60 && !(app.setup && app.setup->session); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.setup);
    ASSERT_TRUE(app.setup->session);
    const auto& setup = app.setup->session->setup;
    ASSERT_EQ(setup.army(0).size(), 3u);

    // The picker's Spearman row (drawn before the panels) joins your army.
    click_text(task, "Spearman");
    ASSERT_EQ(setup.army(0).size(), 4u);
    EXPECT_EQ(setup.army(0).back().unit, 4);
    EXPECT_EQ(app.setup->view.selected, std::optional<std::size_t>(3));

    click_text(task, i18n::tr("Items"));
    ASSERT_TRUE(app.setup->view.items_tab);
    click_text(task, i18n::tr("Back"));
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    click_text(task, i18n::tr("Custom battle"));
    ASSERT_EQ(app.screen.id(), ScreenId::CustomBattleSetup);
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(drawn(std::string(i18n::tr("Your army (below)")) + ": 4/12"));
    EXPECT_EQ(app.setup->view.selected, std::optional<std::size_t>(3));
    EXPECT_TRUE(app.setup->view.items_tab);
    EXPECT_TRUE(drawn(i18n::fill(i18n::tr("Items of «{name}» (a click takes one off):"),
                                 {{"name", "Spearman"}})));

    // Both sides by the AI and the improved AI: the round gets them all.
    click_text(task, i18n::tr("Played by: you"));
    click_text(task, i18n::tr("Battle AI: normal"));
    const rules::custom::Setup fought = setup;
    click_text(task, i18n::tr("Fight! (Enter)"));
    ASSERT_EQ(app.screen.id(), ScreenId::CustomBattle);
    const auto* shown = app.screen.get<ui::screens::CustomBattle>();
    ASSERT_TRUE(shown && shown->view);
    EXPECT_EQ(shown->view->ai_side, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(shown->view->battle.ai_level, 2);
    EXPECT_FALSE(shown->view->battle.max_ai);
    const rules::custom::Setup standing = rules::custom::from_battle(shown->view->battle);
    for (std::size_t side = 0; side < 2; ++side) {
        ASSERT_EQ(standing.army(side).size(), fought.army(side).size()) << side;
        for (std::size_t j = 0; j < fought.army(side).size(); ++j)
            EXPECT_EQ(standing.army(side)[j].unit, fought.army(side)[j].unit) << side << " " << j;
    }
    EXPECT_EQ(standing.wide, fought.wide);
}

// The round's result box holds the keys of the whole program: under it the
// Music key leaves the music and F1 opens no keys list; its own Enter still
// starts the next round.
TEST_F(CustomSetupProgram, TheResultBoxHoldsTheGlobalKeys) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(task.frame());
    click_text(task, i18n::tr("Custom battle"));
    for (int i = 0; i < 60 && !(app.setup && app.setup->session); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.setup && app.setup->session);
    click_text(task, i18n::tr("Fight! (Enter)"));
    ASSERT_EQ(app.screen.id(), ScreenId::CustomBattle);
    auto* round = app.screen.get<ui::screens::CustomBattle>();
    ASSERT_TRUE(round && round->view);
    round->view->battle.force_end(rules::battle::Team::Player);
    const std::string again(i18n::tr("Again (Enter)"));
    for (int i = 0; i < 600 && !drawn(again); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(drawn(again)) << "the result box";
    const auto tap = [&](SDL_Keycode code) {
        sdl_events::key(code, true);
        ASSERT_TRUE(task.frame());
        sdl_events::key(code, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    };
    const bool muted = app.settings.music_muted;
    tap(SDLK_n);
    EXPECT_EQ(app.settings.music_muted, muted) << "the music";
    tap(SDLK_F1);
    EXPECT_FALSE(app.help_open) << "no keys list";
    EXPECT_TRUE(drawn(again)) << "the result box as it was";
    tap(SDLK_RETURN);
    EXPECT_FALSE(drawn(again)) << "Enter starts the next round";
}

}  // namespace custom_program_tests
}  // namespace
