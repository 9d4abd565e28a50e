// The sheet band's room rules, text scale and staged scroll, and the stat
// strip's texts and colours, read from the paint log with the fixed-advance
// face.
#include "ui/battle/sheet/band.h"

#include <gtest/gtest.h>

#include "sheet_fixture.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/strip.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/piece_fixture.h"

namespace band_test {

namespace us = ui::unit_sheet;
using ka::data::Stat;
using piece_test::Kind;
using sheet_test::Unit;

TEST(BandRoom, DescriptionFirstLeftOutThenTheTraitsScroll) {
    // Rows are counted in whole numbers, while the scroll limit comes back in the units of this
    // row height.
    const float h = 14.0f;
    // Room for all: description, blank, traits.
    auto r = us::band_room(3, 4, 8, h);
    // 3 description rows, 1 blank and 4 trait rows make exactly 8, so an exact fit still counts as
    // room.
    EXPECT_TRUE(r.described);
    EXPECT_EQ(r.shown, 8u);
    EXPECT_EQ(r.most, 0.0f);
    // Room for the traits alone: the description goes whole, no scroll.
    r = us::band_room(3, 4, 6, h);
    // All three parts would need 8 rows and there are 6. The description is not cut to the 2 rows
    // left over, and shown stays at the 4 traits there are, not at the room.
    EXPECT_FALSE(r.described);
    EXPECT_EQ(r.shown, 4u);
    EXPECT_EQ(r.most, 0.0f);
    // 10 trait rows and room for 6 scroll 4 rows.
    r = us::band_room(0, 10, 6, h);
    EXPECT_EQ(r.shown, 6u);
    // 10 - 6 = 4 rows of 14 give a limit of 56.
    EXPECT_FLOAT_EQ(r.most, 4.0f * h);
    // No room: no list and no scroll.
    r = us::band_room(2, 10, 0, h);
    EXPECT_EQ(r.shown, 0u);
    // Without this case the limit would come out as 10 rows, 140, for a list that shows nothing.
    EXPECT_EQ(r.most, 0.0f);
}

// Gives band tests a known start: English texts, no stored or staged scroll, and no input or
// pointer left from an earlier test. These values live in shared slots that outlast a test, so
// they are cleared both before and after.
class Band : public piece_test::Pieces {
  protected:
    void SetUp() override {
        Pieces::SetUp();
        i18n::OVERRIDE.slot() = i18n::Lang::En;
        us::TRAIT_SCROLL.slot().borrow()->clear();
        us::SCENE_TRAIT_SCROLL.slot().reset();
        gfx::input_mut() = {};
        ui::input::begin_frame({});
        ui::widgets::POINTER.slot().reset();
    }
    void TearDown() override {
        us::TRAIT_SCROLL.slot().borrow()->clear();
        us::SCENE_TRAIT_SCROLL.slot().reset();
        i18n::OVERRIDE.slot().reset();
        Pieces::TearDown();
    }
    // Returns the first painted text that contains the part, passing over fully transparent and
    // pure black pieces. Nothing found gives an empty optional, so a test can check it directly as
    // a condition.
    static std::optional<ui::paint::Shape> text(std::string_view part) {
        for (const auto& s : of(Kind::Text))
            if (s.text.find(part) != std::string::npos && s.color.a > 0 &&
                !(s.color.r == 0 && s.color.g == 0 && s.color.b == 0))
                return s;
        return std::nullopt;
    }
    ui::assets::Assets assets;
    std::optional<std::uint32_t> hovered;
    std::shared_ptr<const rules::content::Content> content = sheet_test::content();
};

TEST_F(Band, ScaleOneWhenNothingFitsLargerWithRoom) {
    Unit u(*content, sheet_test::SWORDSMAN, "Swordsman");
    // Far too low for anything: scale 1.00 still.
    EXPECT_FLOAT_EQ(us::band_scale(*content, {0, 0, 600, 40}, u.sheet), 1.0f);
    // A roomy band takes a larger scale.
    EXPECT_GT(us::band_scale(*content, {0, 0, 1200, 900}, u.sheet), 1.0f);
    // The name is still painted in a band only 40 high, at the scale of 1 checked above.
    us::draw_band(assets, *content, {0, 0, 600, 40}, u.sheet, false, hovered);
    EXPECT_TRUE(text("Swordsman"));
}

TEST_F(Band, AStagedOffsetGoesToTheFirstBandOnlyClamped) {
    Unit u(*content, sheet_test::SWORDSMAN, "Swordsman");
    // Six abilities make the trait list longer than this area can show, which the test needs: a
    // list that fits would clamp the offset to 0.
    u.stats.abilities = {ka::data::Bonus::Hunger,     ka::data::Bonus::Berserk,
                         ka::data::Bonus::Exhaustion, ka::data::Bonus::Drying,
                         ka::data::Bonus::CtrPoison,  ka::data::Bonus::Suicide};
    const gfx::Rect area{0, 0, 700, 420};
    // Far beyond any real scroll range, so the stored value shows whether it was clamped.
    us::SCENE_TRAIT_SCROLL.slot() = 100000.0f;
    us::draw_band(assets, *content, area, u.sheet, false, hovered);
    // Drawing a band uses up the staged offset, which is why the second band below cannot receive
    // it.
    EXPECT_FALSE(us::SCENE_TRAIT_SCROLL.slot());
    const std::string key = "band:" + us::sheet_key(area, u.sheet);
    float first = 0;
    {
        // The borrow ends with this block, before the next draw_band needs the same map. The
        // ASSERT stops the test if the key is missing, so at() is not reached without an entry.
        auto map = us::TRAIT_SCROLL.slot().borrow();
        ASSERT_EQ(map->count(key), 1u);
        first = map->at(key);
    }
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 100000.0f);
    // A second band elsewhere starts at the top.
    const gfx::Rect other{0, 450, 700, 420};
    us::draw_band(assets, *content, other, u.sheet, false, hovered);
    auto map = us::TRAIT_SCROLL.slot().borrow();
    const std::string second = "band:" + us::sheet_key(other, u.sheet);
    // A band that has not scrolled may have no entry at all, and that counts as offset 0 here.
    EXPECT_EQ(map->count(second) ? map->at(second) : 0.0f, 0.0f);
}

struct StripCase {
    const char* name;
    std::int32_t blow, shot, def_blow, def_shot, power;
    bool magic;
    unsigned cell;
    const char* attack;
};

// A magic unit with a melee attack of 4 and power 7 shows the attack in cell 2 but its power in
// cells 0 and 5. Without melee it shows power even in cell 2, and its ranged 3 is ignored. The
// shooter shows its ranged 6, not its melee 2.
TEST(Strip, PowerOrAttackByCell) {
    const StripCase cases[] = {
        {"magic with melee, cell 2", 4, 0, 0, 0, 7, true, 2, "A: 4"},
        {"magic with melee, cell 0", 4, 0, 0, 0, 7, true, 0, "Pwr: 7"},
        {"magic with melee, cell 5", 4, 0, 0, 0, 7, true, 5, "Pwr: 7"},
        {"magic without melee", 0, 3, 0, 0, 7, true, 2, "Pwr: 7"},
        {"shooter", 2, 6, 0, 0, 0, false, 0, "A: 6"},
    };
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    for (const auto& c : cases) {
        rules::units::Stats s;
        s[Stat::Hits] = 20;
        s[Stat::AttackBlow] = c.blow;
        s[Stat::AttackShot] = c.shot;
        s[Stat::MagicPower] = c.power;
        // The same stats serve as current and base values, so nothing is raised or lowered and the
        // attack stays white.
        const auto t = us::strip_texts({&s, &s, c.power, c.magic, c.cell, 20, 0, 0});
        EXPECT_EQ(t.attack.text, c.attack) << c.name;
        EXPECT_EQ(t.attack.color, gfx::WHITE) << c.name;
        // With no defences and no bonuses only the attack shows.
        EXPECT_FALSE(t.defence) << c.name;
    }
    i18n::OVERRIDE.slot().reset();
}

TEST(Strip, ColoursOfHitsAttackAndDefence) {
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    rules::units::Stats base;
    base[Stat::Hits] = 20;
    base[Stat::AttackBlow] = 5;
    base[Stat::AttackShot] = 5;
    base[Stat::DefenceBlow] = 3;
    base[Stat::DefenceShot] = 2;
    base[Stat::Initiative] = 4;
    base[Stat::Manevres] = 2;
    const gfx::Color orange{235 / 255.0f, 165 / 255.0f, 75 / 255.0f, 1};
    const gfx::Color red{1.0f, 103 / 255.0f, 96 / 255.0f, 1};
    const gfx::Color blue{75 / 255.0f, 185 / 255.0f, 1.0f, 1};
    const gfx::Color pale{230 / 255.0f, 230 / 255.0f, 130 / 255.0f, 1};
    auto t = us::strip_texts({&base, &base, 0, false, 0, 20, 0, 0});
    EXPECT_EQ(t.hits, (us::StripPiece{"Hits: 20", orange}));
    EXPECT_EQ(t.defence, (us::StripPiece{"D: 3/2", pale}));
    EXPECT_EQ(t.actions, (us::StripPiece{"Mnvr: 2", gfx::WHITE}));
    EXPECT_EQ(t.initiative, (us::StripPiece{"Ini: 4", pale}));
    // Hit points below zero are printed as 0, and the maximum is added once the unit is not at
    // full health.
    t = us::strip_texts({&base, &base, 0, false, 0, -3, 0, 0});
    EXPECT_EQ(t.hits, (us::StripPiece{"Hits: 0/20", red}));
    // A raise beats a lowering.
    rules::units::Stats now = base;
    now[Stat::AttackBlow] = 7;
    now[Stat::AttackShot] = 1;
    now[Stat::Initiative] = 3;
    now[Stat::Manevres] = 1;
    now[Stat::DefenceShot] = 1;
    t = us::strip_texts({&now, &base, 0, false, 0, 20, 2, 1});
    // Melee attack rose from 5 to 7 while ranged fell from 5 to 1; the rise decides the colour.
    // Initiative (4 to 3) and manoeuvres (2 to 1) only fell, so both are red.
    EXPECT_EQ(t.attack.color, blue);
    EXPECT_EQ(t.initiative.color, red);
    EXPECT_EQ(t.actions.color, red);
    // The back bonus compares the ranged defence; both take the extra.
    EXPECT_EQ(t.defence, (us::StripPiece{"D: 4/4", red}));
    i18n::OVERRIDE.slot().reset();
}

TEST_F(Band, StripRowShrinksByHalvesToSeven) {
    us::StripTexts t;
    t.attack = {"A: 12", gfx::WHITE};
    t.defence = us::StripPiece{"D: 10/10", gfx::WHITE};
    EXPECT_FLOAT_EQ(us::strip_row_size(t, 12.0f, 10000.0f), 12.0f);
    // Nothing fits a width of 1, so the size stops at the floor of 7 and the row may then overrun
    // its room.
    EXPECT_FLOAT_EQ(us::strip_row_size(t, 12.0f, 1.0f), 7.0f);
    const float mid = us::strip_row_size(t, 12.0f, 60.0f);
    EXPECT_LE(mid, 12.0f);
    // Checks the step, not an exact size: 10.5 would pass, as 12 - 10.5 = 1.5 is three halves,
    // while 10.7 would not. Halves are exact in floating point, so the remainder can be compared
    // with 0.
    EXPECT_FLOAT_EQ(std::fmod(12.0f - mid, 0.5f), 0.0f);
}

}  // namespace band_test
