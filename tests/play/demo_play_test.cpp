// The built-in demo played through the real program by its script, as a new
// player would: from the main menu to the victory screen and the summary,
// with a save, a quit, a new start and a load on the way.
#include <gtest/gtest.h>

#include "play/player.h"
#include "play/script.h"

namespace {

void play_script(const char* file, play::Options options) {
    const play::Script script = play::load(std::string(MORVEK_PLAY_DIR) + "/" + file);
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
    play_script("demo.play", o);
}

// The same road in Russian, the language chosen on the main menu.
TEST(DemoPlay, TheDemoInRussian) {
    play::Options o;
    o.name = "demo-ru";
    o.reviewed = "play/demo-";
    play_script("demo_ru.play", o);
}

}  // namespace
