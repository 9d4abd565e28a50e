// Following the option `record_game` frame by frame: the replay session
// started, resumed from a save's replay place, closed and quit.
#include "ui/session/session_recording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/save/folders.h"
#include "settings/settings.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// The live session and the hook are shared by the whole program, while the game and the settings
// belong to each test.
class ReplayFollow : public ::testing::Test {
  protected:
    ReplayFollow() : save_dir("MORVEK_SAVE_DIR", saves.path().string()) {
        rules::save::forget_claims();
        // The temporary install holds nothing but an empty map folder. It is needed because
        // nothing is recorded without an install.
        fs::create_directories(install.path() / "Maps_Rus");
        rules::save::set_install(install.path());
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        settings.record_game = true;
    }
    ~ReplayFollow() override {
        std::optional<rules::game::Game> none;
        // Closes a session the test left open, before the install and the hook it works with are
        // reset and the temporary folders are removed.
        ui::recording::quit(none);
        rules::save::clear_install();
        rules::save::forget_claims();
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    }
    bool live() { return ui::recording::LIVE.slot().borrow()->has_value(); }
    std::size_t replays() const {
        const auto games = rules::save::games_dir();
        const fs::path dir = *games / "replays";
        // The folder need not exist before the first recording, and then counts as no replays.
        if (!fs::exists(dir)) return 0;
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().extension() == ".mvreplay" ? 1 : 0;
        return n;
    }
    // Replay names carry the wall clock's milliseconds.
    static void next_ms() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

    testing_support::TempDir saves;
    testing_support::TempDir install;
    testing_support::EnvVar save_dir;
    std::optional<rules::game::Game> game;
    ui::audio::Settings settings;
};

TEST_F(ReplayFollow, FreshGameStartsAFileAndLaterFramesFeedIt) {
    ui::recording::follow(game, settings);
    ASSERT_TRUE(live());
    EXPECT_TRUE(game->session);
    EXPECT_EQ(replays(), 1u);
    // A second frame with nothing changed must go on with the open file, so the count stays at
    // one.
    ui::recording::follow(game, settings);
    EXPECT_EQ(replays(), 1u);
    // The game and the live slot must share one session object, not hold two of the same content.
    EXPECT_EQ(ui::recording::LIVE.slot().borrow()->value().shared(), game->session);
}

TEST_F(ReplayFollow, OptionOffClosesAndOnAgainStartsANewFile) {
    ui::recording::follow(game, settings);
    ASSERT_TRUE(live());
    settings.record_game = false;
    ui::recording::follow(game, settings);
    EXPECT_FALSE(live());
    // Closing also takes the session off the game, so the next frame with the option on starts
    // afresh with a second file.
    EXPECT_FALSE(game->session);
    next_ms();
    settings.record_game = true;
    ui::recording::follow(game, settings);
    EXPECT_TRUE(live());
    EXPECT_EQ(replays(), 2u);
}

TEST_F(ReplayFollow, SaveLinkedToAReplayResumesItsFile) {
    ui::recording::follow(game, settings);
    ASSERT_TRUE(live());
    // The link has to be taken while the session is open, because switching the option off removes
    // the session from the game.
    const auto link = rules::recording::session::Session(game->session).save_point();
    settings.record_game = false;
    ui::recording::follow(game, settings);
    ASSERT_EQ(replays(), 1u);
    // The game as loaded from that save.
    game->replay = link;
    // Gives a wrongly started new file a name of its own; with the same name the count below could
    // stay at one and hide it.
    next_ms();
    settings.record_game = true;
    ui::recording::follow(game, settings);
    EXPECT_TRUE(live());
    // The link is used up by resuming, so a later start does not go back to the same place.
    EXPECT_FALSE(game->replay);
    EXPECT_EQ(replays(), 1u);
    EXPECT_EQ(rules::recording::session::Session(game->session).save_point().file, link.file);
}

TEST_F(ReplayFollow, NoGameClosesTheSession) {
    ui::recording::follow(game, settings);
    ASSERT_TRUE(live());
    std::optional<rules::game::Game> none;
    // An empty game is passed while the fixture's own still exists: the session closes because of
    // what this frame is given.
    ui::recording::follow(none, settings);
    EXPECT_FALSE(live());
}

TEST_F(ReplayFollow, NoInstallRecordsNothing) {
    // The save folder and the option stay as they were, so the missing install alone is what stops
    // the recording.
    rules::save::clear_install();
    ui::recording::follow(game, settings);
    EXPECT_FALSE(live());
    EXPECT_FALSE(game->session);
}

TEST_F(ReplayFollow, QuitClosesTheSessionWithTheGame) {
    ui::recording::follow(game, settings);
    ASSERT_TRUE(live());
    // Unlike the empty game in the destructor, the real one is passed here, so its own hold on the
    // session must be let go as well.
    ui::recording::quit(game);
    EXPECT_FALSE(live());
    EXPECT_FALSE(game->session);
}

}  // namespace
