// Spell, trait and row icons and empty army cells: layer order, cache keys,
// the pixel step, the drawn fallbacks and names that would leave the install.
#include "ui/kit/chrome/icons.h"

#include <gtest/gtest.h>

#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using Painted = piece_test::Kind;
using piece_test::Px;

ka::data::SpellDef spell(std::string name, std::vector<ka::data::SpellIcon> icons) {
    ka::data::SpellDef s;
    s.name = std::move(name);
    // Entries past the third are dropped without an error, and slots without an entry keep their
    // default value.
    for (std::size_t i = 0; i < icons.size() && i < 3; ++i) s.icons[i] = icons[i];
    return s;
}

class Icons : public piece_test::Pieces {
  protected:
    // Writes one 8 x 8 single-colour picture into the Spells folder, the folder that appears in
    // the layer keys, so a test can name it without path or extension.
    void spell_art(const std::string& name, Px px) {
        put(install.path(), "Spells/" + name + ".lit", chrome_test::bmp(8, 8, px));
    }
};

TEST(SpellLayers, UnderscoreNamesFirstAndKeysCarryTheColour) {
    // The underscored name is given second and has to come out first. The third slot has no name
    // and yields no layer, so three slots give two layers.
    const auto s = spell("Fire", {{"Flame", std::nullopt},
                                  {"_Ring", std::array<int, 3>{255, 0, 9}},
                                  {std::nullopt, std::nullopt}});
    const auto layers = chrome::spell_layers(s);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].name, "_Ring");
    EXPECT_EQ(layers[1].name, "Flame");
    // The key is the path followed by the colour to subtract. A layer without a colour is keyed as
    // 0,0,0, so leaving it out and giving black mean the same entry.
    EXPECT_EQ(chrome::spell_layer_key(layers[0]), "Spells/_Ring.lit#255,0,9");
    EXPECT_EQ(chrome::spell_layer_key(layers[1]), "Spells/Flame.lit#0,0,0");
    // Stable among equals.
    const auto same = chrome::spell_layers(spell("", {{"B", {}}, {"A", {}}, {"_C", {}}}));
    // B stays ahead of A because only the leading underscore counts for the order. Otherwise the
    // layers keep the order of the spell's slots and are not sorted by name.
    EXPECT_EQ(same[0].name, "_C");
    EXPECT_EQ(same[1].name, "B");
    EXPECT_EQ(same[2].name, "A");
}

TEST(SpellLayers, ColourSubtractedThenAlphaFromBrightness) {
    ka::gfx::Image img = ka::gfx::Image::blank(3, 1);
    // Three pixels with red 255 taken off each: the first loses everything, the second becomes (0,
    // 50, 25) and the third (0, 20, 0). The subtraction stops at 0 and does not wrap round.
    img.rgba = {255, 0, 0, 255, 100, 50, 25, 255, 120, 20, 0, 7};
    chrome::spell_layer_pixels(img, {255, 0, 0});
    EXPECT_EQ(std::vector<std::uint8_t>(img.rgba.begin(), img.rgba.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));  // pure red minus red: transparent
    EXPECT_EQ(img.rgba[7], 50);                          // (0, 50, 25): m = 50
    // The colour is stretched until its brightest channel is full: 50 x 255 / 50 = 255 and 25 x
    // 255 / 50 = 127.5, cut to 127.
    EXPECT_EQ(img.rgba[5], 255);
    EXPECT_EQ(img.rgba[6], 127);
    // The alpha comes from the brightest channel left, here 20; the pixel's own alpha of 7 plays
    // no part.
    EXPECT_EQ(img.rgba[11], 20);
}

TEST_F(Icons, LayersDrawnInOrderThenFramed) {
    spell_art("Flame", {100, 50, 25, 255});
    spell_art("_Ring", {255, 255, 255, 255});
    use_install();
    const auto s =
        spell("Fire", {{"Flame", std::nullopt}, {"_Ring", std::array<int, 3>{10, 10, 10}}});
    chrome::spell_icon(s, {0, 0, 32, 32});
    // Asking for the layers after the icon was drawn returns the textures it used, which is what
    // lets the ids be compared with the log.
    const auto ring = chrome::spell_layer({"_Ring", {10, 10, 10}});
    const auto flame = chrome::spell_layer({"Flame", {0, 0, 0}});
    ASSERT_TRUE(ring && flame);
    const auto images = of(Painted::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].texture, ring->id());
    EXPECT_EQ(images[1].texture, flame->id());
    EXPECT_EQ(images[0].rect, (gfx::Rect{0, 0, 32, 32}));
    EXPECT_EQ(log().back().kind, Painted::Outline);  // the silver frame's fallback
    // Nothing is subtracted from (100, 50, 25), so m = 100: 50 x 255 / 100 = 127.5 and 25 x 255 /
    // 100 = 63.75 are both cut down, and m itself becomes the alpha.
    EXPECT_EQ(chrome_test::texel(*flame, 0, 0), (Px{255, 127, 63, 100}));
    EXPECT_EQ(flame->filter(), gfx::Filter::Linear);
    // The same picture under another colour is another entry.
    const auto other = chrome::spell_layer({"Flame", {0, 50, 0}});
    ASSERT_TRUE(other);
    EXPECT_NE(other->id(), flame->id());
    EXPECT_EQ(chrome::spell_layer({"Flame", {0, 0, 0}})->id(), flame->id());
    // Two colours of Flame made two textures from a single decode, so the decoded picture is
    // shared between the entries.
    EXPECT_EQ(seam->decodes("Flame.lit"), 1);
}

TEST_F(Icons, FallbackLetterOnBrownPaper) {
    const auto letter = [&](std::string name) {
        clear_log();
        chrome::spell_icon(spell(std::move(name), {{"Missing", {}}}), {0, 0, 40, 30});
        EXPECT_EQ(log().front().kind, Painted::Surface);
        // For a surface the log's texture field holds the surface kind as a number, not the id of
        // a texture.
        EXPECT_EQ(log().front().texture,
                  static_cast<gfx::TextureId>(chrome::SurfaceKind::BrownPaper));
        const auto texts = of(Painted::Text);
        // EXPECT is needed here: the ASSERT macros return without a value, which does not compile
        // in a lambda that returns a string.
        EXPECT_EQ(texts.size(), 2u);
        EXPECT_FLOAT_EQ(texts.back().rect.y, 0.65f * 30);
        return texts.back().text;
    };
    EXPECT_EQ(letter("Lightning"), "L");
    EXPECT_EQ(letter(""), "?");
    // This letter takes two bytes in UTF-8, so the fallback has to cut a whole character and not
    // the first byte.
    EXPECT_EQ(letter("Жар"), "Ж");
}

TEST_F(Icons, NamesLeavingTheSpellsFolderAreNotLookedUp) {
    // Graphics/Secret.lit exists, one folder above the spells.
    put(install.path(), "Secret.lit", chrome_test::bmp(4, 4, {255, 255, 255, 255}));
    use_install();
    // Standard error is captured to show that the refused names cause no message about a path
    // under Spells either.
    testing::internal::CaptureStderr();
    for (const char* name : {"../Secret", "..", "/etc/passwd", "a\\b", "C:x"}) {
        EXPECT_FALSE(chrome::spell_layer({name, {0, 0, 0}})) << name;
    }
    chrome::spell_icon(spell("Up", {{"../Secret", {}}}), {0, 0, 20, 20});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seam->decodes("Secret.lit"), 0);
    EXPECT_EQ(err.find("Spells/"), std::string::npos) << err;
    EXPECT_EQ(log().front().kind, Painted::Surface);  // the letter fallback
}

TEST_F(Icons, EmptyCells) {
    art("Shadow-Empty", chrome_test::bmp(101, 141, {255, 255, 255, 255}));
    use_install();
    chrome::empty_cell(50, 60, 92, 0, true);
    auto images = of(Painted::Image);
    ASSERT_GE(images.size(), 1u);
    // The picture is laid out for a cell of 92, so at that size it keeps its own 101 x 141 pixels
    // and starts one pixel up and left of the cell.
    EXPECT_EQ(images[0].rect, (gfx::Rect{49, 59, 101, 141}));
    EXPECT_EQ(images[0].source, (gfx::Rect{0, 0, 101, 141}));
    EXPECT_FLOAT_EQ(images[0].color.a, 0.55f);
    EXPECT_EQ(of(Painted::Outline)[0].rect, (gfx::Rect{50, 60, 92, 92}));
    clear_log();
    chrome::empty_cell(50, 60, 46, 0, false);
    images = of(Painted::Image);
    // With the last argument false only the top 96 of the 141 rows are used. A cell of 46 halves
    // the picture: 101 x 46 / 92 = 50.5 wide.
    EXPECT_EQ(images[0].source, (gfx::Rect{0, 0, 101, 96}));
    EXPECT_FLOAT_EQ(images[0].rect.w, 46.0f * 101 / 92);
}

TEST_F(Icons, DrawnFallbacks) {
    chrome::empty_cell(0, 0, 50, 2, true);
    ASSERT_GE(log().size(), 4u);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{0, 0, 50, 50}));
    EXPECT_EQ(log()[1].points, (std::vector<gfx::Vec2>{{6, 54}, {44, 54}, {25, 76}}));
    EXPECT_EQ(log()[3].kind, Painted::Circle);
    EXPECT_EQ(log()[3].rect, (gfx::Rect{25, 64, 4, 4}));
    // The back row's half ring: 8 segments through 9 points, 0.24 a out.
    clear_log();
    chrome::cell_icon(1, {0, 0, 100, 100});
    const auto rings = of(Painted::Polyline);
    ASSERT_EQ(rings.size(), 1u);
    ASSERT_EQ(rings[0].points.size(), 9u);
    // Point 4 is the middle one of nine, so it lies halfway along the arc: 50 + 0.24 x 100 = 74
    // below the centre.
    EXPECT_NEAR(rings[0].points[4].x, 50.0f, 1e-4);
    EXPECT_NEAR(rings[0].points[4].y, 74.0f, 1e-4);  // straight down at 90 degrees
    // Front row: crossed blades with round pommels.
    clear_log();
    chrome::cell_icon(0, {0, 0, 100, 100});
    EXPECT_EQ(of(Painted::Line).size(), 4u);
    EXPECT_EQ(of(Painted::Circle).size(), 2u);
    // A trait without its picture: a shield shape.
    clear_log();
    chrome::trait_icon("Trait-None", 0, 0, 20);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{3, 2, 14, 9}));
    EXPECT_EQ(log()[1].points[2], (gfx::Vec2{10, 19}));
}

}  // namespace
