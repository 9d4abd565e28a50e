// The art frames cache over a fixture install (logged failures, no install,
// additive frames made alpha, kept apart from the chrome's own sheets) and
// the flow field cache (off, kept per map, rebuilt on a change and back).
#include "ui/map/scene/map_caches.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/game/game.h"
#include "rules/save/load_helpers.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace wv = ui::world_view;
using chrome_test::Px;

// A headerless square of blue, green, red, alpha pixels.
std::string spi(const std::vector<Px>& rgba) {
    // Turns each pixel around: {60, 30, 0, 0} is written as the bytes 0, 30, 60, 0. No size is
    // written, so the number of pixels must be a square, such as the 1 and 4 used below.
    std::string out;
    for (const Px& p : rgba) {
        out += static_cast<char>(p[2]);
        out += static_cast<char>(p[1]);
        out += static_cast<char>(p[0]);
        out += static_cast<char>(p[3]);
    }
    return out;
}

class ArtFrames : public chrome_test::ChromeWindow {
  protected:
    // Left to each case rather than done in the set-up, so that a case can ask for art while no
    // install is set.
    void use_install() { ui::chrome::set_install(install.path()); }
    // The log lines written while `run` ran.
    template <class Run>
    static std::string logged(Run run) {
        // Only one capture of stderr can be open at a time in GoogleTest, so `run` must not start
        // its own.
        testing::internal::CaptureStderr();
        run();
        return testing::internal::GetCapturedStderr();
    }
    static std::size_t count(const std::string& text, const std::string& line) {
        std::size_t n = 0;
        // Moves on by one character after each match, so it counts occurrences in the text, not
        // lines.
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ArtFrames, AMissingNameIsLoggedOnceAndAnsweredNone) {
    use_install();
    const std::string err = logged([] {
        // Asked twice on purpose: the failure is remembered, so the second call answers none
        // without another log line.
        EXPECT_FALSE(wv::art_frames("Windows/Swords.ugs"));
        EXPECT_FALSE(wv::art_frames("Windows/Swords.ugs"));
        EXPECT_FALSE(wv::art_frames("../../etc/hosts")) << "outside the install";
    });
    // Matches only up to the colon after the name, which leaves the wording of the reason free to
    // change.
    EXPECT_EQ(count(err, "Kovendar Ages art: Windows/Swords.ugs: "), 1u) << err;
    EXPECT_EQ(count(err, "Kovendar Ages art: ../../etc/hosts: "), 1u) << err;
}

TEST_F(ArtFrames, NoInstallAnswersNoneAndKeepsNothing) {
    // The file is there before the first request, so that request fails for want of an install and
    // not of the file.
    put(install.path(), "Windows/Way_Arrows.spi", spi({{9, 9, 9, 255}}));
    EXPECT_FALSE(wv::art_frames("Windows/Way_Arrows.spi"));
    use_install();
    const auto frames = wv::art_frames("Windows/Way_Arrows.spi");
    ASSERT_TRUE(frames) << "tried again once there is an install";
    ASSERT_EQ(frames->size(), 1u);
    EXPECT_EQ((*frames)[0].filter(), gfx::Filter::Linear);
    const auto again = wv::art_frames("Windows/Way_Arrows.spi");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[0].id(), (*frames)[0].id()) << "the same handles, decoded once";
    // One decode over three requests: the one without an install never got as far as decoding, and
    // the last was answered from the cache.
    EXPECT_EQ(seam->decodes("Way_Arrows.spi"), 1);
}

TEST_F(ArtFrames, AdditiveFramesCarryTheirBrightnessAsAlpha) {
    // The brightest channel becomes the alpha and the colour is scaled up to full. {60, 30, 0}
    // gets alpha 60, red 255 and green 30 x 255 / 60 = 127.5, cut to 127; {0, 0, 200} gets alpha
    // 200 and blue 255.
    put(install.path(), "Spells/Glow.spi",
        spi({{0, 0, 0, 0}, {60, 30, 0, 0}, {0, 0, 200, 0}, {0, 0, 0, 0}}));
    use_install();
    const auto frames = wv::art_frames("Spells/Glow.spi");
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 1u);
    const gfx::Texture& t = (*frames)[0];
    EXPECT_EQ(chrome_test::texel(t, 0, 0), (Px{0, 0, 0, 0})) << "black stays transparent";
    EXPECT_EQ(chrome_test::texel(t, 1, 0), (Px{255, 127, 0, 60}));
    EXPECT_EQ(chrome_test::texel(t, 0, 1), (Px{0, 0, 255, 200}));
    // The chrome's sheet of the same file is its own entry: nearest
    // filtering, the frame as decoded.
    const auto sheet = ui::chrome::sheet("Spells/Glow.spi");
    ASSERT_TRUE(sheet);
    EXPECT_EQ((*sheet)[0].filter(), gfx::Filter::Nearest);
    EXPECT_EQ(chrome_test::texel((*sheet)[0], 1, 0), (Px{60, 30, 0, 0}));
    // Asked again after the chrome has loaded its sheet, to show that the second entry has not
    // replaced the first.
    EXPECT_EQ(chrome_test::texel(wv::art_frames("Spells/Glow.spi")->front(), 1, 0),
              (Px{255, 127, 0, 60}));
}

class MapFlow : public ::testing::Test {
  protected:
    // Notes the shared settings, then turns on both things a flow needs and empties the cache, so
    // that a field left by an earlier case cannot be served.
    void SetUp() override {
        live = ui::display::map_switches().live_water;
        level = ui::map_anim::clock_state().level;
        ui::display::map_switches().live_water = true;
        ui::map_anim::clock_state().level = 1.0f;
        *wv::FLOW.slot().borrow() = {};
    }
    void TearDown() override {
        ui::display::map_switches().live_water = live;
        ui::map_anim::clock_state().level = level;
        *wv::FLOW.slot().borrow() = {};
    }
    bool live = false;
    float level = 1.0f;
};

TEST_F(MapFlow, NoneWhileTheWaterOrTheMapStandsStill) {
    const rules::game::Game game = load_test::demo_game();
    // The water and the animation are switched off in turn, each with the other on, because either
    // alone must be enough to give no field.
    ui::map_anim::clock_state().level = 0.0f;
    EXPECT_FALSE(wv::map_flow(game)) << "animation level 0, live water on";
    ui::map_anim::clock_state().level = 1.0f;
    ui::display::map_switches().live_water = false;
    EXPECT_FALSE(wv::map_flow(game));
    ui::display::map_switches().live_water = true;
    const wv::SharedFlow field = wv::map_flow(game);
    ASSERT_TRUE(field);
    // One entry for each cell of the map. Both sides are widened before they are multiplied, so
    // the product is not formed in a narrower type.
    EXPECT_EQ(field->size(), static_cast<std::size_t>(game.world.map.width) *
                                 static_cast<std::size_t>(game.world.map.height));
    EXPECT_EQ(*field, rules::flow::flow_field(game.world.map));
}

TEST_F(MapFlow, KeptForOneMapRebuiltOnAChangeAndBack) {
    const rules::game::Game first = load_test::demo_game();
    rules::game::Game second = first;
    // The copy has the same cells as the first map; only the new generation sets their keys apart.
    // The fields therefore have to be told apart by address, not by content.
    second.world.map.generation = rules::map::next_generation();
    ASSERT_NE(wv::flow_key(first.world.map), wv::flow_key(second.world.map));

    const wv::SharedFlow a = wv::map_flow(first);
    ASSERT_TRUE(a);
    EXPECT_EQ(wv::map_flow(first).get(), a.get()) << "built once a map";
    const wv::SharedFlow b = wv::map_flow(second);
    ASSERT_TRUE(b);
    EXPECT_NE(b.get(), a.get()) << "another map, another field";
    const wv::SharedFlow back = wv::map_flow(first);
    // `a` still holds the first field, so its memory cannot have been used again and a different
    // address does mean a rebuild. The next line checks that the content is the same.
    EXPECT_NE(back.get(), a.get()) << "one field is kept: going back rebuilds";
    EXPECT_EQ(*back, *a);
    // The cache ends up under the key of the map asked for last.
    EXPECT_EQ(wv::FLOW.slot().borrow()->key, wv::flow_key(first.world.map));
}

}  // namespace
