// The built-in demo played through the real program by its script, as a new
// player would: from the main menu to the victory screen and the summary,
// with a save, a quit, a new start and a load on the way.
#include <gtest/gtest.h>

#include "play/after_run.h"
#include "play/player.h"
#include "play/script.h"
#include "support/support.h"

namespace {

void play_script(const char* file, play::Options options) {
    const play::Script script =
        play::load((testing_support::source_dir() / "tests/play" / file).string());
    ASSERT_FALSE(script.error) << *script.error;
    play::Player player(std::move(options));
    const play::Outcome out = player.play(script.steps);
    EXPECT_FALSE(out.failure) << *out.failure << "\nthe pictures of each step: " << player.shots();
    EXPECT_EQ(out.reached, script.steps.size());
}

TEST(DemoPlay, TheDemoWonThroughTheWindow) {
    play::Options o;
    o.name = "demo";
    o.reviewed = "play/demo-";
    o.saves_install = true;
    o.after_run = [](const play::RunFiles& files) {
        const play::AfterRun r = play::check_after_run(files.saves, files.logs);
        EXPECT_TRUE(r.passed()) << r.report();
    };
    play_script("demo.play", o);
}

// The same road in Russian, the language chosen on the main menu.
TEST(DemoPlay, TheDemoInRussian) {
    play::Options o;
    o.name = "demo-ru";
    o.reviewed = "play/demo-";
    play_script("demo_ru.play", o);
}

// The same road on a small desktop window, the map scrolled by the arrow
// keys where the next stop lies past its edge.
TEST(DemoPlay, TheDemoAt800x600) {
    play::Options o;
    o.name = "demo-800";
    o.width = 800;
    o.height = 600;
    o.reviewed = "play/demo-800-";
    play_script("demo_800.play", o);
}

// The same road on an upright phone, by taps and swipes, as far as the
// touch layout reaches.
TEST(DemoPlay, TheDemoOnAnUprightTouchScreen) {
    play::Options o;
    o.name = "demo-touch";
    o.width = 800;
    o.height = 1280;
    o.dp = "1.5";
    o.touch = true;
    o.reviewed = "play/demo-touch-";
    play_script("demo_touch.play", o);
}

}  // namespace
