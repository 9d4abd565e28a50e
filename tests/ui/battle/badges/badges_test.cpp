// Effect badges: which slots show, where they stand and which one is
// hovered, the drawn discs, composing once per spell, the hint panel's
// place, the shown words of the text keys and the composition's arithmetic.
#include "ui/battle/badges/badges.h"

#include <gtest/gtest.h>

#include "runtime/i18n.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace sb = ui::spell_badges;
using piece_test::Kind;
using rules::units::SpellSlot;
using Slots = std::array<std::optional<SpellSlot>, 4>;

ka::data::SpellDef spell(std::uint32_t id, std::int32_t mana,
                         ka::data::SpellTarget target = ka::data::SpellTarget::Hero) {
    ka::data::SpellDef s;
    s.id = id;
    s.name = "Spell " + std::to_string(id);
    s.cost_mana = mana;
    s.target = target;
    return s;
}

rules::content::Content content(std::vector<ka::data::SpellDef> spells) {
    return rules::content::Content({}, {}, std::move(spells), {}, true, 6);
}

// Spell 2 costs no mana, so it is dropped and the later ones move up: spell 3 takes place 1
// although it sits in slot 2.
TEST(BadgeList, LiveKnownCostlySpellsPackFromTheLeft) {
    const auto c = content({spell(1, 5), spell(2, 0), spell(3, 7), spell(4, 2)});
    const Slots four{SpellSlot{1, 100}, SpellSlot{2, 100}, SpellSlot{3, 100}, SpellSlot{4, 100}};
    const auto kept = sb::badge_list(four, 50, c);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].id, 1u);
    EXPECT_EQ(kept[1].id, 3u);
    EXPECT_EQ(kept[2].id, 4u);
    // Ending now, unknown and empty slots show nothing.
    const Slots gone{SpellSlot{1, 50}, SpellSlot{9, 100}, std::nullopt, SpellSlot{3, 51}};
    // The time is 50, so an end at 50 is already over while an end at 51 still shows. Spell 9 is
    // not in the content.
    const auto left = sb::badge_list(gone, 50, c);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 3u);
}

TEST(BadgeList, SquaresStepByTwentyThreeAlongTheCardFoot) {
    // The scale is the card's width over 92. The square starts 70 below the card's top, 20 + 70 =
    // 90, and place 2 lies 2 * 23 to the right, 10 + 46 = 56. At scale 1.5 the top is 70 * 1.5 =
    // 105, and 34.5 rounds up to 35.
    EXPECT_EQ(sb::badge_square({10, 20, 92, 130}, 0), (gfx::Rect{10, 90, 22, 22}));
    EXPECT_EQ(sb::badge_square({10, 20, 92, 130}, 2), (gfx::Rect{56, 90, 22, 22}));
    // At 1.5 the sizes round: 33 across, 34.5 apart.
    EXPECT_EQ(sb::badge_square({0, 0, 138, 200}, 1), (gfx::Rect{35, 105, 33, 33}));
}

// The panel stands 21 across and 37 down from the pointer. From 1200 it would reach 1200 + 21 +
// 420 = 1641, past 1280, so it flips to 1200 - 21 - 420 = 759; likewise 780 - 37 - 80 = 663. On
// the 300 wide screen flipping would give a negative x, which is held at 0.
TEST(BadgePanel, OpensAwayFromTheEdgesAndStaysOnScreen) {
    // Room on the lower right of the pointer.
    EXPECT_EQ(sb::panel_place({100, 100}, 420, 80, 1, 1280, 800), (gfx::Rect{121, 137, 420, 80}));
    // Near the right edge it opens to the left; near the bottom above.
    EXPECT_EQ(sb::panel_place({1200, 780}, 420, 80, 1, 1280, 800), (gfx::Rect{759, 663, 420, 80}));
    // A screen narrower than the panel puts it at x = 0.
    EXPECT_EQ(sb::panel_place({100, 100}, 420, 80, 1, 300, 800).x, 0.0f);
}

// Keys match by exact case, and a key that is not found gives a question mark instead of an empty
// string. The language override outlives the test, so it is reset at the end to keep later tests
// from running in Russian.
TEST(BadgeLabel, KnownKeysUnknownKeysAndCase) {
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    EXPECT_EQ(sb::label("SHit"), "Hits");
    EXPECT_EQ(sb::label("SProtectAllMagic"), "Magic immunity");
    EXPECT_EQ(sb::label("cLessAtHour"), "less than an hour");
    EXPECT_EQ(sb::label("shit"), "?");
    EXPECT_EQ(sb::label("SProtectEverything"), "?");  // 18 characters, no such key
    EXPECT_EQ(sb::label(""), "?");
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(sb::label("SProtectAllMagic"), "Невосприимчивость к магии");
    EXPECT_EQ(sb::label("cDay"), "дн.");
    i18n::OVERRIDE.slot().reset();
}

// A picture of one colour.
ka::gfx::Image plain(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    ka::gfx::Image img = ka::gfx::Image::blank(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) img.rgba[i + c] = px[c];
    }
    return img;
}

// Pixels lie row by row, four bytes each. There is no bounds check, so x and y must be inside the
// picture.
std::array<std::uint8_t, 4> px(const ka::gfx::Image& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Frame pictures that leave the layers alone: no mask, no frame, opaque
// icon alpha, a near-white small mask, no border, opaque small alpha.
sb::BadgeArt neutral() {
    // The alpha pictures carry their value in the red channel, hence 255, 0, 0 for opaque. The
    // small border is weighted by its own alpha instead, so all zeros hide it.
    return {plain(100, 100, {0, 0, 0, 255}),     plain(100, 100, {255, 0, 0, 255}),
            plain(100, 100, {0, 0, 0, 255}),     plain(100, 100, {0, 0, 0, 255}),
            plain(22, 22, {255, 255, 255, 255}), plain(22, 22, {0, 0, 0, 0}),
            plain(22, 22, {255, 0, 0, 255})};
}

// The sum is capped before the mask is taken off. Red adds up to 300, is cut to 255 and ends at
// 245; subtracting first would leave 290 and end at 255.
TEST(BadgeCompose, LayersSaturateAndTheMaskSubtracts) {
    sb::BadgeArt art = neutral();
    art.icon_mask = plain(100, 100, {10, 250, 0, 255});
    const std::vector<ka::gfx::Image> layers{plain(100, 100, {200, 100, 5, 255}),
                                             plain(50, 100, {100, 100, 5, 255})};
    // compose returns the small picture first and the large one second.
    const auto [small, large] = sb::compose(layers, art);
    ASSERT_EQ(large.width, 100u);
    ASSERT_EQ(small.width, 22u);
    // Inside both layers: 255 (saturated) - 10, 200 - 250 → 0, 10 - 0.
    EXPECT_EQ(px(large, 10, 10), (std::array<std::uint8_t, 4>{245, 0, 10, 255}));
    // Past the second layer's width it reads as 0.
    EXPECT_EQ(px(large, 60, 10), (std::array<std::uint8_t, 4>{190, 0, 5, 255}));
}

TEST(BadgeCompose, FrameWeightAndAlphaInFiveBits) {
    sb::BadgeArt art = neutral();
    art.frame = plain(100, 100, {40, 250, 0, 255});
    art.frame_alpha = plain(100, 100, {128, 0, 0, 255});  // a = 16
    art.icon_alpha = plain(100, 100, {100, 0, 0, 255});
    // The frame alpha 128 becomes 16 of 31 in five bits, leaving the layer a weight of 15. The
    // icon alpha then fills only what the frame leaves open, 255 - 131 = 124.
    const auto [small, large] = sb::compose({plain(100, 100, {62, 62, 62, 255})}, art);
    // 40 + 62 * 15 / 31 = 40 + 30; 250 + 30 capped; 0 + 30.
    // a8 = 16 * 255 / 31 = 131; alpha = 131 + (124 * 100) / 255 = 131 + 48.
    EXPECT_EQ(px(large, 0, 0), (std::array<std::uint8_t, 4>{70, 255, 30, 179}));
}

// The small picture is 22 wide: 20 averaged pixels and a black ring one pixel thick. Small pixel p
// averages the 5 by 5 box that starts at (p - 1) * 5, so 1 reads from 0 and 20 reads from 95.
TEST(BadgeCompose, SmallIsTheBoxedLargeInsideABlackRing) {
    sb::BadgeArt art = neutral();
    ka::gfx::Image layer = plain(100, 100, {0, 0, 0, 255});
    // Columns 0..4 of rows 0..4 (the box of small pixel 1, 1): one bright pixel.
    layer.rgba[0] = 250;
    const auto [small, large] = sb::compose({layer}, art);
    EXPECT_EQ(px(small, 1, 1), (std::array<std::uint8_t, 4>{10, 0, 0, 255}));  // 250 / 25
    EXPECT_EQ(px(small, 0, 5)[0], 0);
    EXPECT_EQ(px(small, 21, 21)[0], 0);
    // The last box reads columns and rows 95..99.
    ka::gfx::Image corner = plain(100, 100, {0, 0, 0, 255});
    // This is the green byte of the very last pixel, 200 / 25 = 8 after averaging. A box that
    // stopped one column or row short would give 0.
    corner.rgba[(99 * 100 + 99) * 4 + 1] = 200;
    EXPECT_EQ(px(sb::compose({corner}, art).first, 20, 20)[1], 8);
}

// Near-white begins at 248: the blue of 247 is enough to make the mask's own colour replace the
// picture, while 248, 250, 255 lets the picture through. A mask or alpha picture narrower than 22
// reads as 0 past its edge.
TEST(BadgeCompose, SmallMaskBorderAndAlpha) {
    sb::BadgeArt art = neutral();
    art.small_mask = plain(22, 22, {255, 255, 247, 255});  // not near-white: its colour wins
    art.small_border = plain(22, 22, {255, 0, 0, 51});     // 20% red over it
    art.small_alpha = plain(11, 22, {77, 0, 0, 255});
    const auto [small, large] = sb::compose({plain(100, 100, {100, 100, 100, 255})}, art);
    // (255 * 51 + 255 * 204) / 255, (0 + 255 * 204) / 255, (0 + 247 * 204) / 255.
    EXPECT_EQ(px(small, 5, 5), (std::array<std::uint8_t, 4>{255, 204, 197, 77}));
    EXPECT_EQ(px(small, 15, 5)[3], 0);  // outside the small alpha
    // A near-white mask keeps the picture; outside the mask it is black.
    art.small_mask = plain(10, 22, {248, 250, 255, 255});
    art.small_border = plain(22, 22, {0, 0, 0, 0});
    const auto kept = sb::compose({plain(100, 100, {100, 100, 100, 255})}, art).first;
    EXPECT_EQ(px(kept, 5, 5)[0], 100);
    EXPECT_EQ(px(kept, 15, 5)[0], 0);
}

// A negative amount in darken adds light, so 255 + 10 is held at 255. brighten truncates 205.07 to
// 205 and caps 255 * 1400 / 1024. Both leave alpha alone.
TEST(BadgeCompose, DarkenAndBrightenClamp) {
    ka::gfx::Image img = plain(1, 1, {200, 10, 255, 99});
    sb::darken(img, {50, 20, -10});
    EXPECT_EQ(px(img, 0, 0), (std::array<std::uint8_t, 4>{150, 0, 255, 99}));
    sb::brighten(img);
    EXPECT_EQ(px(img, 0, 0), (std::array<std::uint8_t, 4>{205, 0, 255, 99}));  // 150 * 1400 / 1024
}

// The picture caches, the pending hint and the compose counter are shared slots that outlive a
// test. SetUp empties them and zeroes the counter, so a test counts only its own composing.
class BadgeDraw : public piece_test::Pieces {
  protected:
    void SetUp() override {
        Pieces::SetUp();
        sb::PICTURES.slot().borrow()->clear();
        sb::PICTURES_LIT.slot().borrow()->clear();
        *sb::PENDING.slot().borrow() = std::nullopt;
        sb::COMPOSED.slot() = 0;
    }
    void TearDown() override {
        ui::widgets::POINTER.slot().reset();
        sb::PICTURES.slot().borrow()->clear();
        *sb::PENDING.slot().borrow() = std::nullopt;
        Pieces::TearDown();
    }
    // Circles come back in drawing order. A badge without a picture draws two, and the second
    // carries its colour, which is why the tests look at 1 and 3.
    std::vector<gfx::Color> disc_colours() {
        std::vector<gfx::Color> out;
        for (const auto& s : of(Kind::Circle)) out.push_back(s.color);
        return out;
    }
};

TEST_F(BadgeDraw, DiscsBlueForTheHeroRedForTheEnemyWhiteHovered) {
    const auto c = content({spell(1, 5), spell(2, 5, ka::data::SpellTarget::OneEnemy)});
    const Slots slots{SpellSlot{1, 100}, SpellSlot{2, 100}, std::nullopt, std::nullopt};
    // A pointer far from the card, so neither badge is hovered and no hint may be left pending.
    ui::widgets::POINTER.slot() = gfx::Vec2{500, 500};
    sb::draw({0, 0, 92, 130}, slots, 0, 10, c);
    auto discs = disc_colours();
    ASSERT_EQ(discs.size(), 4u);
    EXPECT_EQ(discs[1], (gfx::Color{0.45f, 0.7f, 1.0f, 1.0f}));
    EXPECT_EQ(discs[3], (gfx::Color{1.0f, 0.33f, 0.25f, 1.0f}));
    EXPECT_FALSE(*sb::PENDING.slot().borrow());
    clear_log();
    ui::widgets::POINTER.slot() = gfx::Vec2{5, 75};
    // The card is 92 wide, so the first square starts at 0, 70 and holds the pointer. The hint's
    // time left is the slot's end minus now, 100 - 10 = 90, and the 12 is passed on as life lost.
    sb::draw({0, 0, 92, 130}, slots, 12, 10, c);
    discs = disc_colours();
    EXPECT_EQ(discs[1], gfx::WHITE);
    const auto hint = *sb::PENDING.slot().borrow();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->spell.id, 1u);
    EXPECT_EQ(hint->left, 90u);
    EXPECT_EQ(hint->life_lost, 12);
    // A pointer where the two hover squares (23 wide) overlap picks the later.
    ui::widgets::POINTER.slot() = gfx::Vec2{23, 75};
    // The squares start at 0 and 23, and at 23 wide the first one's edge still counts, so x = 23
    // hits both. The hint of the badge drawn later replaces the earlier one.
    sb::draw({0, 0, 92, 130}, slots, 0, 10, c);
    EXPECT_EQ((*sb::PENDING.slot().borrow())->spell.id, 2u);
}

TEST_F(BadgeDraw, AMissingLayerGivesTheDiscAndIsNeverComposedAgain) {
    use_install();
    ka::data::SpellDef s = spell(3, 5);
    s.icons[0].icon = "Flame";
    s.icons[1].icon = "Missing";
    put(install.path(), "Spells/Flame.lit", chrome_test::bmp(8, 8, {200, 0, 0, 255}));
    const auto c = content({s});
    const Slots slots{SpellSlot{3, 100}, std::nullopt, std::nullopt, std::nullopt};
    // The failed attempt is remembered, so three frames compose once. Each frame falls back to the
    // two circles of a disc, six in all, and draw_large below reports false from the same
    // remembered result.
    for (int frame = 0; frame < 3; ++frame) sb::draw({0, 0, 92, 130}, slots, 0, 10, c);
    EXPECT_EQ(sb::COMPOSED.slot(), 1u);
    EXPECT_EQ(of(Kind::Circle).size(), 6u);
    EXPECT_FALSE(sb::draw_large(s, {0, 0, 50, 50}));
    EXPECT_EQ(sb::COMPOSED.slot(), 1u);
    // A name that would leave the spells folder is refused.
    ka::data::SpellDef out = spell(4, 5);
    out.icons[0].icon = "../Windows/Spell-Frame";
    EXPECT_FALSE(sb::pictures(out));
}

TEST_F(BadgeDraw, TheSpellIconShowsTheComposedPicture) {
    use_install();
    // Composing needs these frame pictures as well as the spell's layer, so they are installed
    // before the icon is first drawn.
    for (const char* name : {"Spell-IconMask", "Spell-IconAlpha", "Spell-Frame", "Spell-FrameAlpha",
                             "si-mask", "si-border", "si-alpha"}) {
        art(name, chrome_test::bmp(4, 4, {255, 255, 255, 255}));
    }
    put(install.path(), "Spells/Flame.lit", chrome_test::bmp(8, 8, {200, 0, 0, 255}));
    ka::data::SpellDef s = spell(5, 5);
    s.icons[0].icon = "Flame";
    sb::spell_icon(s, {0, 0, 50, 50});
    const auto images = of(Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, (gfx::Rect{0, 0, 50, 50}));
    // Asking again returns the pair spell_icon already made, so the counter stays at 1. The icon
    // uses the second picture, the large one.
    const auto pics = sb::pictures(s);
    ASSERT_TRUE(pics);
    EXPECT_EQ(images[0].texture, pics->second.id());
    EXPECT_EQ(sb::COMPOSED.slot(), 1u);
    // A layer missing, so no composed picture: the chrome's lettered icon.
    clear_log();
    ka::data::SpellDef missing = spell(6, 5);
    missing.icons[0].icon = "Missing";
    sb::spell_icon(missing, {0, 0, 50, 50});
    EXPECT_FALSE(of(Kind::Surface).empty()) << "the brown paper under the letter";
}

TEST_F(BadgeDraw, ThePanelDrawsTheNameAndTheTimeLeft) {
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    *sb::PENDING.slot().borrow() = sb::Hint{spell(1, 5), 90, 0};
    ui::widgets::POINTER.slot() = gfx::Vec2{100, 100};
    // flush draws the pending hint at the pointer and empties the slot, so a hint lasts one frame
    // unless draw sets it again.
    sb::flush();
    EXPECT_FALSE(*sb::PENDING.slot().borrow());
    bool name = false;
    for (const auto& s : of(Kind::Text)) name = name || s.text == "Spell 1";
    EXPECT_TRUE(name);
    clear_log();
    sb::flush();  // nothing pending: nothing drawn
    EXPECT_TRUE(log().empty());
    i18n::OVERRIDE.slot().reset();
}

}  // namespace
