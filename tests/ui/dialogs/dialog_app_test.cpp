// A dialog the shell queues, drawn by the event window in the running
// program and its answer acted on: the interrupted session's offer, where
// Yes loads the session and Escape leaves the menu as it was.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "../shell/task_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/kit/paint.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"

namespace {

class DialogProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui_test::open_offscreen(800, 500));
        rules::save::clear_install();
        rules::save::forget_claims();
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        rules::save::forget_claims();
        gfx::close_window();
    }
    // The session save and its marker that a cut-off session leaves.
    static void leave_session() {
        const rules::game::Game game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        auto made = rules::save::session_json(game);
        ASSERT_TRUE(made);
        const auto games = rules::save::games_dir();
        ASSERT_TRUE(games);
        ASSERT_TRUE(rules::save::write_session(*games, made->first, made->second));
    }
    static void key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // The event window's veil was drawn this frame: black at 35 % over the
    // whole window (which the start may have nudged a pixel wider).
    static bool veiled() {
        for (const auto& s : *ui::paint::LOG.slot()) {
            if (s.kind == ui::paint::Kind::Fill && s.rect.x == 0 && s.rect.y == 0 &&
                s.rect.w >= 800 && s.rect.h >= 500 && s.color == gfx::Color{0, 0, 0, 0.35f})
                return true;
        }
        return false;
    }
    static ui::TaskHooks hooks() { return ui_test::quiet_hooks(); }
    // The offer made and drawn, then answered by the key.
    void answer(SDL_Keycode with, bool loads) {
        leave_session();
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        task.startup();
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
        ASSERT_TRUE(task.frame());
        ui::App& app = task.app();
        ASSERT_EQ(app.dialogs.size(), 1u) << "the frame offers the interrupted game";
        EXPECT_TRUE(app.dialogs.front().continue_offer);
        EXPECT_TRUE(app.dialogs.front().announced);
        EXPECT_TRUE(veiled());
        ui::paint::LOG.slot()->clear();
        ASSERT_TRUE(task.frame());
        EXPECT_TRUE(veiled()) << "unanswered, it stays";
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)ui::write_png(host.read_back(),
                                std::filesystem::path(shots) / "continue_offer.png");
        key(with, true);
        for (int i = 0; i < 3 && !app.dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
        EXPECT_TRUE(app.dialogs.empty());
        key(with, false);
        ASSERT_TRUE(task.frame());
        EXPECT_EQ(app.game.has_value(), loads);
        EXPECT_EQ(app.screen.id() == ui::ScreenId::WorldMap, loads);
        ui::paint::LOG.slot()->clear();
        ASSERT_TRUE(task.frame());
        EXPECT_FALSE(veiled()) << "no window after the answer";
    }
    testing_support::TempDir tmp;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (tmp.path() / "saves").string()};
};

TEST_F(DialogProgram, YesLoadsTheInterruptedGame) {
    answer(SDLK_y, true);
}

TEST_F(DialogProgram, EscapeLeavesTheMenu) {
    answer(SDLK_ESCAPE, false);
}

}  // namespace
