// Quality presets written and recognised; the map's animation clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/display/map_anim.h"
#include "ui/display/quality_preset.h"

namespace {

namespace qp = ui::quality_preset;
using qp::Preset;

// Applies quality presets to settings and checks that they are recognised again, then checks how
// the map's animation slows with the camera scale. `qp::set` writes a preset's keys and
// `qp::current` reads the settings back to a preset, or to nothing when they match none. The
// settings built here, High over the defaults, are the opposite starting point to the plain
// defaults.
ui::audio::Settings everything_on() {
    ui::audio::Settings s;
    qp::set(s, Preset::High);
    return s;
}

TEST(QualityPreset, EveryPresetRoundTrips) {
    for (Preset p : {Preset::Original, Preset::Low, Preset::Medium, Preset::High}) {
        // Starting from both ends shows up a key that a preset relies on but forgets to write.
        // `start` is a copy, so each round begins afresh.
        for (auto start : {ui::audio::Settings{}, everything_on()}) {
            qp::set(start, p);
            EXPECT_EQ(qp::current(start), p) << qp::name(p);
        }
    }
}

TEST(QualityPreset, OriginalLeavesTheOtherKeys) {
    ui::audio::Settings s = everything_on();
    s.map_water_rate = ui::water::FrameRate::EveryThird;
    qp::set(s, Preset::Original);
    EXPECT_TRUE(s.map_snowfall);
    EXPECT_EQ(s.map_water_rate, ui::water::FrameRate::EveryThird);
    EXPECT_EQ(s.map_light_quality, ui::lights::Quality::High);
    // Original is still recognised although these three keys differ from what a plain default
    // might hold, so they do not count for it.
    EXPECT_EQ(qp::current(s), Preset::Original);
}

TEST(QualityPreset, AbsentLightQualityCountsAsHighAndOneKeyOffIsCustom) {
    ui::audio::Settings s = everything_on();
    s.map_light_quality.reset();
    EXPECT_EQ(qp::current(s), Preset::High);
    s.map_decor = ui::world_view::decor::DecorLevel::Few;
    EXPECT_EQ(qp::current(s), std::nullopt);
    EXPECT_EQ(qp::label(qp::current(s)), "Custom settings");
    EXPECT_EQ(qp::label(Preset::Medium), "Medium");
    // Medium keeps a light mode that is on.
    s = ui::audio::Settings{};
    s.map_light = ui::daylight::LightMode::Cycle;
    qp::set(s, Preset::Medium);
    EXPECT_EQ(s.map_light, ui::daylight::LightMode::Cycle);
    s.map_light = ui::daylight::LightMode::Off;
    EXPECT_EQ(qp::current(s), std::nullopt);
}

TEST(MapAnim, NearRunsByTheCameraScaleAndResumesWithoutAJump) {
    using ui::map_anim::Mode;
    // The level rises from 0 at 8 px a tile to 1 at 16, so 12 gives (12 - 8) / 8 = 0.5.
    EXPECT_EQ(ui::map_anim::level_of(Mode::Near, 12), 0.5f);
    EXPECT_EQ(ui::map_anim::level_of(Mode::Near, 8), 0.0f);
    EXPECT_EQ(ui::map_anim::level_of(Mode::Near, 16), 1.0f);
    EXPECT_EQ(ui::map_anim::level_of(Mode::Off, 40), 0.0f);
    ui::map_anim::Clock c;
    // Half rate for a second at 12 px a tile: half a second held back.
    for (int i = 0; i <= 10; ++i) c.step(i * 0.1, 0.5f);
    EXPECT_NEAR(c.lost, 0.5, 1e-9);
    // Off for a second, then on again: the held-back time stays.
    for (int i = 11; i <= 20; ++i) c.step(i * 0.1, 0.0f);
    for (int i = 21; i <= 30; ++i) c.step(i * 0.1, 1.0f);
    // Each interval runs at the level given at its start. The step to 1.1 s still runs at half
    // rate and loses 0.05, the nine after it lose 0.9, and the one to 2.1 s loses another 0.1,
    // which makes 1.05 on top of the first 0.5.
    EXPECT_NEAR(c.lost, 0.5 + 0.05 + 1.0, 1e-9);
}

TEST(MapAnim, EnvironmentWords) {
    using ui::map_anim::Mode;
    EXPECT_EQ(ui::map_anim::mode_from(" OFF "), Mode::Off);
    EXPECT_EQ(ui::map_anim::mode_from("Near"), Mode::Near);
    EXPECT_EQ(ui::map_anim::mode_from("slow"), std::nullopt);
    EXPECT_EQ(ui::map_anim::mode_from(std::nullopt), std::nullopt);
}

}  // namespace
