// The map view's spell effects played one at a time: the glide to a far
// army, the flash's and the layers' time, and what the scene is handed.
#include "ui/map/view/spell_play.h"

#include <gtest/gtest.h>

#include <variant>

#include "ui/map/scene/scene_fixture.h"
#include "ui/map/view/map_view.h"

namespace {
namespace spell_play_tests {

using namespace scene_test;

class SpellPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        // The effects queue is shared by the process, so it is emptied before and after each test.
        wv::SPELL_FX.slot().borrow()->clear();
        game = game_of(40, 40);
        game.pos = {2.0f, 2.0f};
        // The hero stands at x = 2, so army 5 is two cells away and army 6 ten cells away, on the
        // same row.
        for (const auto& [uid, x] : {std::pair{5u, 4.0f}, std::pair{6u, 12.0f}}) {
            rules::world::Army a;
            a.uid = uid;
            a.pos = {x, 2.0f};
            game.world.armies.push_back(a);
        }
    }
    void TearDown() override { wv::SPELL_FX.slot().borrow()->clear(); }
    void start(wv::SpellFx fx) { wv::SPELL_FX.slot().borrow()->push_back(std::move(fx)); }
    rules::game::Game game;
    wv::MapView view;
};

TEST_F(SpellPlay, AGlideToANearArmyIsSkippedAFarOneTakesItsTime) {
    start(wv::fx::Glide{std::nullopt, 5u});   // two cells: 64 weighted pixels
    start(wv::fx::Glide{std::nullopt, 6u});   // ten cells: 320
    start(wv::fx::Glide{std::nullopt, 99u});  // gone
    // This call moves all three effects from the shared queue into the view and drops the near
    // glide at once. The far one is left at the front and starts with the next call.
    wv::play_spell_fx(view, game, 10.0, false);
    EXPECT_TRUE(wv::SPELL_FX.slot().borrow()->empty());
    ASSERT_EQ(view.spell_fx.size(), 2u);
    EXPECT_FALSE(view.view_override);
    wv::play_spell_fx(view, game, 10.0, false);  // starts
    // The far glide runs from 10.0 for 0.9 s, so at 10.45 it is halfway: 2 + 10 x 0.5 = 7.
    wv::play_spell_fx(view, game, 10.45, false);
    ASSERT_TRUE(view.view_override);
    EXPECT_NEAR(view.view_override->x, 7.0f, 1e-4f);
    wv::play_spell_fx(view, game, 10.9, false);
    EXPECT_NEAR(view.view_override->x, 12.0f, 1e-4f);
    ASSERT_EQ(view.spell_fx.size(), 1u);  // the gone army's, removed without a move
    wv::play_spell_fx(view, game, 10.9, false);
    EXPECT_TRUE(view.spell_fx.empty());
    EXPECT_NEAR(view.view_override->x, 12.0f, 1e-4f);  // an army's glide keeps the view
}

TEST_F(SpellPlay, FlashesAndLayersLastTheirTime) {
    // The layers last until the latest one ends: a ends at 100 + 400 = 500 ms and b at 300 ms, so
    // together they take 0.5 s.
    wv::FxLayer a;
    a.delay = 100;
    a.duration = 400;
    wv::FxLayer b;
    b.duration = 300;
    start(wv::fx::Flash{std::nullopt, std::nullopt, "Spells/S-Swirl.ugs"});
    start(wv::fx::Layers{std::nullopt, {a, b}, 6u});
    wv::play_spell_fx(view, game, 1.0, false);
    wv::play_spell_fx(view, game, 1.79, false);
    EXPECT_TRUE(std::holds_alternative<wv::fx::Flash>(view.spell_fx.front()));
    EXPECT_FALSE(wv::shown_spell(view, game, 1.79));
    // The flash lasts 0.8 s from 1.0. The call that removes it doesn't start the layers; they
    // begin with the next call, at 2.0, and their age counts from there.
    wv::play_spell_fx(view, game, 1.8, false);
    ASSERT_EQ(view.spell_fx.size(), 1u);
    EXPECT_FALSE(wv::shown_spell(view, game, 2.0));  // not started yet
    wv::play_spell_fx(view, game, 2.0, false);
    const auto shown = wv::shown_spell(view, game, 2.25);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->layers.size(), 2u);
    EXPECT_NEAR(shown->age_ms, 250.0, 1e-6);
    // The layers are shown at the position of army 6, the uid they were given.
    EXPECT_EQ(shown->at, (gfx::Vec2{12.0f, 2.0f}));
    wv::play_spell_fx(view, game, 2.499, false);
    EXPECT_EQ(view.spell_fx.size(), 1u);
    wv::play_spell_fx(view, game, 2.5, false);
    EXPECT_TRUE(view.spell_fx.empty());
}

TEST_F(SpellPlay, NewEffectsWaitWhileShowsPlay) {
    start(wv::fx::Flash{std::nullopt, std::nullopt, "x"});
    // While shows play, a new effect stays in the shared queue, so no time passes for it. The
    // first call without shows both takes it over and starts it.
    wv::play_spell_fx(view, game, 1.0, true);
    EXPECT_TRUE(view.spell_fx.empty());
    EXPECT_EQ(wv::SPELL_FX.slot().borrow()->size(), 1u);
    wv::play_spell_fx(view, game, 1.0, false);
    ASSERT_EQ(view.spell_fx.size(), 1u);
    EXPECT_TRUE(std::get<wv::fx::Flash>(view.spell_fx.front()).started);
}

}  // namespace spell_play_tests
}  // namespace
