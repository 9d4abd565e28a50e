// A dialog the shell queues, drawn by the event window in the running
// program and its answer acted on: the interrupted session's offer, where
// Yes loads the session and Escape leaves the menu as it was.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../shell/task_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/audio/engine.h"
#include "ui/core/display.h"
#include "ui/kit/paint.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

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

// A line mixing Latin and a right-to-left word in a queued message: the
// word stands between its two spaces, one on each side, as typed; its
// trailing space is not laid out at its left end.
TEST_F(DialogProgram, ARightToLeftWordKeepsASpaceOnEachSide) {
    const std::string line = "Hebrew \u05e9\u05dc\u05d5\u05dd mixed";
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ui::App& app = task.app();
    // The largest text, for letters wide enough to tell a space by.
    app.settings.text_size = 1.5f;
    if (app.audio) app.audio->settings.text_size = 1.5f;
    app.dialogs.clear();
    ui::dialog::Dialog d = ui::dialog::Dialog::make("Note");
    d.lines = {line};
    app.dialogs.push_back(d);
    ASSERT_TRUE(task.frame());
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ASSERT_TRUE(task.frame());
    ui::text_probe::detail::FORCE_ON.slot() = false;
    std::optional<ui::text_probe::Drawn> drawn;
    for (const auto& t : ui::text_probe::LOG.slot())
        if (t.text == line) drawn = t;
    ui::text_probe::LOG.slot().clear();
    ui::display::TEXT_SIZE.store(1.0f);  // as the next test's program starts
    ASSERT_TRUE(drawn) << "the line drawn whole";
    const gfx::Image screen = gfx::read_screen();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(std::filesystem::path(shots) / "right_to_left_line.png", screen);
    // The inked columns of the line's band: its light letters over the
    // window's darker paper.
    const std::uint32_t x0 = std::uint32_t(std::max(drawn->x - 2.0f, 0.0f));
    const std::uint32_t x1 = std::uint32_t(drawn->x + drawn->width + 2.0f);
    const std::uint32_t y0 = std::uint32_t(drawn->y - drawn->ascent);
    const std::uint32_t y1 = std::uint32_t(drawn->y + drawn->size * 0.3f);
    ASSERT_LT(x1, screen.width);
    ASSERT_LT(y1, screen.height);
    std::vector<bool> inked;
    for (std::uint32_t x = x0; x <= x1; ++x) {
        bool any = false;
        for (std::uint32_t y = y0; y <= y1 && !any; ++y)
            any = ((screen.pixel(x, y) >> 8) & 0xff) > 110;  // blue
        inked.push_back(any);
    }
    // The gaps between inked columns; the two widest part the words.
    struct Gap {
        int at = 0, width = 0;
    };
    std::vector<Gap> gaps;
    int last = -1;
    for (int x = 0; x < int(inked.size()); ++x) {
        if (!inked[std::size_t(x)]) continue;
        if (last >= 0 && x - last > 1) gaps.push_back({last + 1, x - last - 1});
        last = x;
    }
    ASSERT_GE(gaps.size(), 2u);
    std::sort(gaps.begin(), gaps.end(), [](Gap a, Gap b) { return a.width > b.width; });
    gaps.resize(2);
    std::sort(gaps.begin(), gaps.end(), [](Gap a, Gap b) { return a.at < b.at; });
    const float space = ui::widgets::measure("a a", drawn->size).width -
                        ui::widgets::measure("aa", drawn->size).width;
    ASSERT_GT(space, 2.0f);
    EXPECT_NEAR(gaps[0].width, gaps[1].width, std::max(1.0f, space * 0.4f))
        << "one space each side: " << gaps[0].width << " before, " << gaps[1].width << " after";
    EXPECT_GE(float(gaps[1].width), space * 0.5f) << "a space after the word";
}

}  // namespace
