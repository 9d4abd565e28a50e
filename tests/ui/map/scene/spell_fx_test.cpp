// Spell effects: the layers read from the spell table, the stock pictures,
// the frame of an age, the squares drawn and measured, and the names a mod's
// table may not use.
#include "ui/map/scene/spell_fx.h"

#include <gtest/gtest.h>

#include <variant>

#include "gfx/gfx.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"

namespace {
namespace spell_fx_tests {

using namespace scene_test;
using ka::data::MagicSchool;
using ka::data::SpellDef;
using ka::data::SpellEffect;

// An effect record: r, g, b, duration, height, size, delay.
SpellEffect record(std::string name, std::array<std::int32_t, 7> values) {
    return {std::move(name), values};
}

// The place in the array is the slot: element 0 becomes slot 1, element 2 slot 3. Without a school
// the spell belongs to none.
SpellDef spell_of(std::array<std::optional<SpellEffect>, 3> effects,
                  std::optional<MagicSchool> school = std::nullopt) {
    SpellDef s;
    s.effects = std::move(effects);
    s.school = school;
    return s;
}

// The started effects sit in one shared slot, so it is emptied on both sides of a test; an entry
// left behind would break the size checks of the next one. started() hands out a copy, so a test
// can look at the entries without holding the borrow.
class SpellFxQueue : public ::testing::Test {
  protected:
    void SetUp() override { wv::SPELL_FX.slot().borrow()->clear(); }
    void TearDown() override { wv::SPELL_FX.slot().borrow()->clear(); }
    std::vector<wv::SpellFx> started() { return *wv::SPELL_FX.slot().borrow(); }
};

TEST(FxLayers, ReadFromTheRecordsKeepingTheirSlots) {
    // Three kinds of slot: no record, a record with a blank name, and a named one. The first two
    // give no layer, yet the third still counts as slot 3. The spaces around its name are cut
    // before the path is built.
    const SpellDef s = spell_of(
        {std::nullopt, record("  ", {}), record(" Blast ", {300, -5, 128, 0, 40, 0, -20})});
    const auto layers = wv::fx_layers(s);
    ASSERT_EQ(layers.size(), 1u);
    const wv::FxLayer& l = layers[0];
    EXPECT_EQ(l.picture, "Spells/Blast.ugs");
    EXPECT_EQ(l.slot, 3);
    EXPECT_EQ(l.delay, 0.0);     // a negative delay counts as 0
    EXPECT_EQ(l.duration, 1.0);  // a zero duration as 1 ms
    // Colours are clamped to 0..255 and divided by 255: 300 gives 1, -5 gives 0, 128 gives
    // 128/255. The record holds no alpha, so it is 1.
    EXPECT_EQ(l.tint, (std::array<float, 4>{1.0f, 0.0f, 128.0f / 255.0f, 1.0f}));
    EXPECT_EQ(l.height, 40.0f);
    EXPECT_EQ(l.size, 0.001f);  // a size below 1 as 1

    const auto two = wv::fx_layers(
        spell_of({record("A", {0, 0, 0, 500, 0, 2000, 100}), std::nullopt, record("B", {})}));
    // A name is enough for a layer, even with all its numbers 0, as in B. The empty middle slot
    // leaves a gap, so B is slot 3 and not 2.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].slot, 1);
    EXPECT_EQ(two[0].delay, 100.0);
    EXPECT_EQ(two[0].duration, 500.0);
    // Sizes are in thousandths: 2000 is twice the plain size.
    EXPECT_EQ(two[0].size, 2.0f);
    EXPECT_EQ(two[1].slot, 3);
}

TEST(FxLayers, NamesThatAreNotOnePlainFileNameGiveNoPictureLoggedOnce) {
    wv::REFUSED_PICTURES.slot().clear();  // an earlier run logged them
    testing::internal::CaptureStderr();
    // The second round refuses the same names again, which must add nothing to the log.
    for (int twice = 0; twice < 2; ++twice) {
        for (const char* name : {"../x", "a/b", "a\\b", "C:x", "..", "."}) {
            const auto layers = wv::fx_layers(spell_of({record(name, {0, 0, 0, 100, 0, 1000, 0})}));
            // Unlike a blank name, a refused one keeps its layer and only loses its picture.
            ASSERT_EQ(layers.size(), 1u) << name;
            EXPECT_EQ(layers[0].picture, "") << name;
        }
    }
    const std::string logged = testing::internal::GetCapturedStderr();
    const std::string line = "spell picture \"C:x\" refused: not a plain file name";
    const std::size_t first = logged.find(line);
    EXPECT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find(line, first + 1), std::string::npos) << logged;
}

TEST_F(SpellFxQueue, WithoutLayersAStockPictureByTheSchool) {
    // Records with blank names count as no layers at all, which is what leads to the stock
    // picture.
    const std::array<std::optional<SpellEffect>, 3> empty{record("", {}), record(" ", {}),
                                                          record("", {})};
    struct Case {
        std::optional<MagicSchool> school;
        bool targeted;
        const char* picture;
    };
    // Without a target both schools tried give the swirl. With one, the school chooses, and a
    // spell of no school burns like an elemental one.
    const Case cases[] = {
        {MagicSchool::Life, false, "Spells/S-Swirl.ugs"},
        {MagicSchool::Death, false, "Spells/S-Swirl.ugs"},
        {MagicSchool::Life, true, "Spells/S-Light-Front.ugs"},
        {MagicSchool::Death, true, "Spells/S-Fog.ugs"},
        {MagicSchool::Elemental, true, "Spells/S-Fire.ugs"},
        {std::nullopt, true, "Spells/S-Fire.ugs"},
    };
    for (const Case& c : cases) {
        // The fixture clears the queue only around the whole test, so each case has to start from
        // an empty one to find a single entry.
        wv::SPELL_FX.slot().borrow()->clear();
        wv::spell_effect(spell_of(empty, c.school), c.targeted, 42);
        const auto fx = started();
        ASSERT_EQ(fx.size(), 1u);
        const auto* flash = std::get_if<wv::fx::Flash>(&fx[0]);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->name, c.picture);
        // The id is passed in for each case, but an untargeted effect must drop it.
        EXPECT_EQ(flash->target, c.targeted ? wv::FxTarget{42} : std::nullopt);
        EXPECT_FALSE(flash->started);
    }
}

TEST_F(SpellFxQueue, LayersAskForTheirFramesWhenTheyStart) {
    // Static, so that the callback below can reach it without a capture; cleared because it
    // outlives one run of the test.
    static std::vector<std::string> asked;
    asked.clear();
    const wv::Keep<wv::FramesOf> frames(wv::SPELL_FRAMES, [](std::string_view path) {
        asked.emplace_back(path);
        return std::vector<gfx::Texture>{};
    });
    wv::spell_effect(spell_of({record("Ring", {}), std::nullopt, record("../up", {})}), true, 7);
    // Only the layer with a picture asks for frames. The refused "../up" has an empty path and is
    // never looked up, though it is still queued as the second layer.
    EXPECT_EQ(asked, (std::vector<std::string>{"Spells/Ring.ugs"}));
    const auto fx = started();
    ASSERT_EQ(fx.size(), 1u);
    const auto* layers = std::get_if<wv::fx::Layers>(&fx[0]);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->layers.size(), 2u);
    EXPECT_EQ(layers->target, wv::FxTarget{7});
}

TEST(FrameIndex, RunsThroughAtMostFiftyFramesAndHoldsTheLast) {
    wv::FxLayer l;
    l.delay = 200;
    l.duration = 1000;
    struct Case {
        double t;
        std::size_t frames;
        std::optional<std::size_t> index;
    };
    // Time counts from the delay, and both ends are included: 200 and 1200 give a frame, 199 and
    // 1201 none. Progress runs over at most 50 frames, so half way, at 700, is frame 24 of 0..49.
    // A picture of 10 frames has run out by then and holds frame 9. No frames, no index.
    const Case cases[] = {
        {199, 10, std::nullopt},
        {200, 10, 0},
        {700, 10, 9},
        {700, 100, 24},
        {1200, 10, 9},
        {1200, 100, 49},
        {1201, 100, std::nullopt},
        {700, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wv::frame_index(l, c.t, c.frames), c.index) << c.t << " " << c.frames;
}

TEST(SpellPicture, CoversTheSquaresOfTheSlot) {
    const wv::Camera cam = flat(320, 200);  // 32 px a cell: one screen pixel a texel
    wv::FxLayer a;
    a.size = 1.0f;
    a.slot = 2;
    // 128 texels wide, centred on the anchor, bottom edge on it; a height
    // offset of 128 moves the top edge onto it.
    EXPECT_EQ(wv::layer_square(a, {100, 100}, 1.0f), (gfx::Rect{36, -28, 128, 128}));
    a.height = 128;
    EXPECT_EQ(wv::layer_square(a, {100, 100}, 1.0f), (gfx::Rect{36, 100, 128, 128}));
    a.height = 0;
    wv::FxLayer b = a;
    b.size = 2.0f;
    wv::FxLayer other = a;
    other.slot = 3;
    other.size = 5.0f;
    const std::vector<wv::FxLayer> layers{a, b, other};
    wv::SpellShown shown;
    shown.layers = layers;
    shown.at = {4.0f, 4.0f};  // (128, 128) on the screen
    // The union of the slot's squares: a covers (64, 0) to (192, 128), b (0, -128) to (256, 128),
    // so b's square holds both. The larger layer of slot 3 must not widen it.
    EXPECT_EQ(wv::spell_picture(shown, 2, cam), (gfx::Rect{0, -128, 256, 256}));
    // A slot without layers gives an empty rectangle at the anchor.
    EXPECT_EQ(wv::spell_picture(shown, 1, cam), (gfx::Rect{128, 128, 0, 0}));
}

class SpellDraw : public chrome_test::WindowSuite<64, 48> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
    }
    void TearDown() override { gfx::batcher().flush(); }
};

TEST_F(SpellDraw, TheFrameOfTheAgeAdditivelyTinted) {
    static std::vector<gfx::Texture> frames;
    frames.clear();
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
    // Ten separate textures, so the id in the draw call tells which frame was chosen.
    for (int i = 0; i < 10; ++i) frames.push_back(gfx::Texture::make(1, 1, white));
    const wv::Keep<wv::FramesOf> source(wv::SPELL_FRAMES, [](std::string_view) { return frames; });
    wv::FxLayer l;
    l.picture = "Spells/Ring.ugs";
    l.duration = 1000;
    l.tint = {1.0f, 0.5f, 0.0f, 1.0f};
    l.slot = 1;
    wv::FxLayer refused = l;
    // An empty picture is what fx_layers leaves for a refused name.
    refused.picture.clear();
    const std::vector<wv::FxLayer> layers{l, refused};
    const wv::Camera cam = flat(64, 48);
    // The sprite visibility multiplies the layer's alpha: 1.0 x 0.5 is 127.5, stored as 127 below.
    const wv::Keep<float> vis(wv::SPRITE_VIS, 0.5f);
    gfx::batcher().flush();
    wv::draw_spell_layer(layers, {1.0f, 1.0f}, 500, 1, cam);
    const auto calls = gfx::batcher().calls();
    ASSERT_EQ(calls.size(), 1u);  // the refused layer draws nothing
    EXPECT_EQ(calls[0].texture, frames[9].id());
    EXPECT_NE(calls[0].pipeline, 0u);  // the additive material
    const auto v = gfx::batcher().vertices();
    EXPECT_EQ(v[0].color, (std::array<std::uint8_t, 4>{255, 127, 0, 127}));
    // Without this flush the call checked above would still be in the batch, and the last check
    // could not hold.
    gfx::batcher().flush();
    // Neither call may draw: the first asks for a slot with no layer, the second comes 1 ms after
    // the end.
    wv::draw_spell_layer(layers, {1.0f, 1.0f}, 500, 2, cam);
    wv::draw_spell_layer(layers, {1.0f, 1.0f}, 1001, 1, cam);
    EXPECT_TRUE(gfx::batcher().calls().empty());
}

}  // namespace spell_fx_tests
}  // namespace
