// The full unit sheet laid out with the fixed-advance face, read from the
// paint log: text scale, the height fit, the scrolling trait list, the scroll
// memory, the worn cells and the colour rule.
#include "ui/battle/sheet/sheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sheet_fixture.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/blocks.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/piece_fixture.h"

namespace sheet_layout_test {

namespace us = ui::unit_sheet;
using piece_test::Kind;
using piece_test::Shapes;
using sheet_test::Unit;

// The empty cells are counted by exact colour equality in fills(), so this has to match all four
// components the sheet paints, alpha included.
constexpr gfx::Color EMPTY_CELL{0.0f, 0.0f, 0.0f, 0.4f};

// Alpha is ignored, so a pure black text counts as a shadow at any opacity and is absent from
// texts() and text().
bool shadow(const ui::paint::Shape& s) {
    return s.color.r == 0.0f && s.color.g == 0.0f && s.color.b == 0.0f;
}

// The language, scroll memory, input, pointer and font settings live outside the sheet, so one
// test's state would leak into the next; the fixture puts them back on both sides of each test.
class SheetLayout : public piece_test::Pieces {
  protected:
    void SetUp() override {
        Pieces::SetUp();
        // The tests find texts by their English words, such as "Level 1" and "Hunger", so the
        // language is pinned.
        i18n::OVERRIDE.slot() = i18n::Lang::En;
        us::TRAIT_SCROLL.slot().borrow()->clear();
        gfx::input_mut() = {};
        ui::widgets::POINTER.slot().reset();
    }
    void TearDown() override {
        us::TRAIT_SCROLL.slot().borrow()->clear();
        ui::widgets::POINTER.slot().reset();
        gfx::input_mut() = {};
        // GoldUnderNativeMetrics changes both font settings and leaves them changed; body_of()
        // would not hold for a later test without this reset.
        ui::ka_font::NATIVE_METRICS.slot() = false;
        ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Original;
        i18n::OVERRIDE.slot().reset();
        Pieces::TearDown();
    }
    // One frame of input: the pointer, a left press, wheel notches.
    static void input(std::optional<gfx::Vec2> pointer, bool press = false, float wheel = 0.0f) {
        gfx::Input& in = gfx::input_mut();
        // The new frame begins before the press bits and the wheel are written, so that these
        // belong to the frame about to be drawn.
        in.begin_frame();
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(gfx::MouseButton::Left));
        if (press) {
            in.buttons_held |= bit;
            in.buttons_pressed |= bit;
        }
        in.wheel = {0.0f, wheel};
        ui::input::begin_frame({});
        ui::widgets::POINTER.slot() = pointer;
    }
    std::optional<us::CellHit> draw(const rules::content::Content& c, gfx::Rect area,
                                    const us::Sheet& sheet, bool interactive = false) {
        // Emptying the log first makes texts() and fills() describe this draw alone. The member
        // hovered is not reset here, so its value carries over from one draw to the next, which
        // WornCells relies on.
        clear_log();
        return us::draw(assets, c, area, sheet, interactive, hovered);
    }
    // The drawn (not shadow) texts.
    static Shapes texts() {
        Shapes out;
        for (const auto& s : of(Kind::Text))
            if (!shadow(s)) out.push_back(s);
        return out;
    }
    // Returns the first match in paint order, by substring, so the part searched for must not
    // occur in an earlier text of the same sheet.
    static std::optional<ui::paint::Shape> text(std::string_view part) {
        for (const auto& s : texts())
            if (s.text.find(part) != std::string::npos) return s;
        return std::nullopt;
    }
    static std::size_t fills(gfx::Color colour) {
        std::size_t n = 0;
        for (const auto& s : of(Kind::Fill)) n += s.color == colour;
        return n;
    }

    ui::assets::Assets assets;
    std::optional<std::uint32_t> hovered;
    std::shared_ptr<const rules::content::Content> content = sheet_test::content();
};

// The body size at the sheet's text scale, without a bitmap face.
float body_of(float width) {
    // A sheet 262 wide has scale 1 and a body of 11 / 0.72, about 15.28. At 244 the ratio 0.931
    // snaps to 1 and gives the same size; at 400 the scale stays 1.527 and the body is about 23.3.
    return 11.0f * us::text_scale(width / 262.0f) / 0.72f;
}

TEST_F(SheetLayout, TextScaleSnapsOnlyNearAWholeNumber) {
    // The whole number divided by the raw scale decides: 1 / 0.931 is 1.07, within 0.85 to 1.12,
    // so it snaps. For 400 / 262 it is 2 / 1.527, about 1.31, so the scale stays as it is.
    EXPECT_FLOAT_EQ(us::text_scale(244.0f / 262.0f), 1.0f);
    EXPECT_FLOAT_EQ(us::text_scale(400.0f / 262.0f), 400.0f / 262.0f);
    EXPECT_FLOAT_EQ(us::text_scale(0.5f), 0.5f);
    // Both bounds are included.
    EXPECT_FLOAT_EQ(us::text_scale(1.0f / 0.85f), 1.0f);
    EXPECT_FLOAT_EQ(us::text_scale(2.0f / 1.12f), 2.0f);
    for (float w : {244.0f, 400.0f, 131.0f}) {
        Unit u(*content, sheet_test::SWORDSMAN, "Swordsman");
        draw(*content, {0, 0, w, 1200}, u.sheet);
        const auto level = text("Level 1");
        ASSERT_TRUE(level) << w;
        EXPECT_FLOAT_EQ(level->rect.h, body_of(w)) << w;
        EXPECT_FLOAT_EQ(text("Swordsman")->rect.h, body_of(w)) << w;
    }
}

TEST_F(SheetLayout, AHerosBlockStandsEightUnitsHigher) {
    // The Knight's description is the hero trait's text, so that both
    // sheets have the same rows: one as description, one as trait.
    auto defs = sheet_test::kinds();
    // The entry at index 0 is the kind with id 1, which the unit below is made from.
    defs[0].descript =
        "The army of this hero takes 10% less damage from enemy attacks (magic excepted).";
    const auto c = sheet_test::content({}, defs);
    const gfx::Rect area{10, 20, 262, 800};
    Unit u(*c, 1, "Sir Knight");
    draw(*c, area, u.sheet);
    const float plain = text("Sir Knight")->rect.y;
    EXPECT_TRUE(text("10% less"));
    u.sheet.hero_class = rules::content::HeroClass::Knight;
    draw(*c, area, u.sheet);
    // The block is anchored at its bottom and y grows downwards, so a block eight units taller
    // puts the name at a smaller y.
    EXPECT_FLOAT_EQ(plain - text("Sir Knight")->rect.y, 8.0f);
}

TEST_F(SheetLayout, TheFitDropsDescriptionRowsEndingInAnEllipsis) {
    auto defs = sheet_test::kinds();
    std::string long_text;
    for (int i = 0; i < 120; ++i) long_text += "word ";
    defs[1].descript = long_text;
    const auto c = sheet_test::content({}, defs);
    Unit u(*c, sheet_test::SWORDSMAN);
    const std::size_t described = us::list_rows(long_text, 238.0f, body_of(262)).size();
    // More than the ten rows that fit below, so the cut really has to happen.
    ASSERT_GT(described, 12u);

    // 400 high: the block may reach 300 units; 6 stat lines leave 10 rows.
    draw(*c, {0, 0, 262, 400}, u.sheet);
    std::vector<std::string> rows;
    for (const auto& s : texts())
        if (s.text.find("word") != std::string::npos) rows.push_back(s.text);
    // With the row heights used in AnEmptyDescriptionTakesARow, ten rows make 12 + 140 + 98 + 42 =
    // 292, within 300, while an eleventh would make 306.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_TRUE(rows.back().ends_with("word…")) << rows.back();
    // The last row is left out, since it alone carries the ellipsis.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_FALSE(rows[i].ends_with("…"));

    // 200 high: every row goes, no ellipsis; the trait follows the stats.
    u.stats.abilities = {ka::data::Bonus::Hunger};
    draw(*c, {0, 0, 262, 200}, u.sheet);
    for (const auto& s : texts()) {
        EXPECT_EQ(s.text.find("word"), std::string::npos);
        EXPECT_EQ(s.text.find("…"), std::string::npos);
    }
    const float body = body_of(262);
    // The single trait row is 14 high and stands 12 above the bottom edge. A text's y is the top
    // of its row plus the body size: 200 - 26 + 15.28, about 189.28.
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, 200.0f - (14.0f + 12.0f) + body);
}

TEST_F(SheetLayout, AnEmptyDescriptionTakesARow) {
    auto defs = sheet_test::kinds();
    defs[1].descript = "";
    defs[2].descript = "Short.";
    const auto c = sheet_test::content({}, defs);
    Unit empty(*c, sheet_test::SWORDSMAN, "Empty");
    Unit one(*c, sheet_test::NECROMANT, "One");
    // Both show six stat lines.
    one.shown = empty.shown;
    // With equal stats the two sheets can differ in height through the description alone.
    one.stats = empty.stats;
    draw(*c, {0, 0, 262, 600}, empty.sheet);
    const float y = text("Empty")->rect.y;
    // The 14 * 1 is the blank description row. The sum is 166, so the name is expected at 600 -
    // 166 + 15.28, about 449.28.
    const float h = 12 + 14 * 1 + 14 * (6 + 1) + 8 + 16 + 18;
    EXPECT_FLOAT_EQ(y, 600.0f - h + body_of(262));
    draw(*c, {0, 0, 262, 600}, one.sheet);
    EXPECT_FLOAT_EQ(text("One")->rect.y, y);

    // An unpaid unit's trait has no text, yet its row and icon stay.
    constexpr gfx::Color TRAIT_ICON{0.25f, 0.35f, 0.75f, 1.0f};
    // A count of zero beforehand shows that the single icon found later comes from the unpaid
    // trait.
    EXPECT_EQ(fills(TRAIT_ICON), 0u);
    empty.sheet.unpaid = true;
    draw(*c, {0, 0, 262, 600}, empty.sheet);
    EXPECT_FLOAT_EQ(text("Empty")->rect.y, y - 2 * 14.0f) << "a blank row and the trait's";
    EXPECT_EQ(fills(TRAIT_ICON), 1u);
}

TEST_F(SheetLayout, TwelveTraitRowsScrollUnderTheRule) {
    rules::content::ExperimentalRules rules;
    // This rule is what gives the trait list its limited height and its scrolling; the same unit
    // is drawn without it at the end of the test.
    rules.simultaneous_bonuses = true;
    const auto on = sheet_test::content(rules);
    Unit u(*on, sheet_test::SWORDSMAN);
    // Six one-row traits after the description: twelve rows with the blanks.
    u.stats.abilities = {ka::data::Bonus::Hunger,     ka::data::Bonus::Berserk,
                         ka::data::Bonus::Exhaustion, ka::data::Bonus::Drying,
                         ka::data::Bonus::CtrPoison,  ka::data::Bonus::Suicide};
    const gfx::Rect area{0, 0, 262, 700};
    // The pointer must be over the list for the wheel to count. Eight visible rows of 14 above the
    // 12-unit margin reach 124 up from the bottom, so 60 lies well inside.
    const gfx::Vec2 in_box{131, 700 - 60};

    input(in_box);
    draw(*on, area, u.sheet);
    const float top = text("Hunger")->rect.y;
    const float title = text("Unit")->rect.y;

    input(in_box, false, -1.0f);
    draw(*on, area, u.sheet);
    // One notch moves the list by three rows of 14.
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, top - 42.0f);
    EXPECT_FLOAT_EQ(text("Unit")->rect.y, title);

    input(in_box);
    draw(*on, area, u.sheet);
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, top - 42.0f) << "the offset is kept";

    input(in_box, false, -1.0f);
    draw(*on, area, u.sheet);
    // A second notch would give 84, but twelve rows less the eight visible leave 4 * 14 = 56 as
    // the limit.
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, top - 56.0f) << "four hidden rows at most";
    // The memory holds the offset after limiting, so a notch back takes effect at once.
    EXPECT_EQ(us::TRAIT_SCROLL.slot().borrow()->at(us::sheet_key(area, u.sheet)), 56.0f);

    input(in_box);
    // The position is part of the key, so moving the sheet by one unit selects another entry.
    draw(*on, {1, 0, 262, 700}, u.sheet);
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, top) << "a moved sheet starts at the top";

    input(in_box, false, 1.0f);
    draw(*on, area, u.sheet);
    // Scrolling back from the stored 56 by 42 leaves 14, which also shows that drawing the moved
    // sheet did not disturb this entry.
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, top - 14.0f);

    // Without the rule all twelve rows take room and nothing scrolls.
    us::TRAIT_SCROLL.slot().borrow()->clear();
    const auto off = sheet_test::content();
    input(in_box, false, -1.0f);
    draw(*off, area, u.sheet);
    // The wider list may take the description in fewer rows.
    const std::string_view told = on->unit(rules::content::UnitId(sheet_test::SWORDSMAN)).descript;
    // The sizes are unsigned, but the narrower width of 222 cannot need fewer rows than 238, so
    // the difference does not wrap.
    const float fewer = static_cast<float>(us::list_rows(told, 222, body_of(262)).size() -
                                           us::list_rows(told, 238, body_of(262)).size());
    // Four more trait rows raise the title by 56, and each description row saved by the wider list
    // lowers it again by 14.
    EXPECT_FLOAT_EQ(text("Unit")->rect.y, title - 4 * 14.0f + 14.0f * fewer);
    // The traits stand below the description, so a change in its row count does not move them.
    EXPECT_FLOAT_EQ(text("Hunger")->rect.y, top - 4 * 14.0f);
    EXPECT_TRUE(us::TRAIT_SCROLL.slot().borrow()->empty());
}

TEST_F(SheetLayout, TheScrollMemoryKeepsThirtyThreeKeysAtMost) {
    for (int i = 0; i < 33; ++i) us::store_scroll("key" + std::to_string(i), 1.0f);
    EXPECT_EQ(us::TRAIT_SCROLL.slot().borrow()->size(), 33u);
    // The limit is checked before storing and without looking the key up: with 33 entries the
    // whole memory is emptied, even though "key0" is already in it, and the new value becomes the
    // sole entry.
    us::store_scroll("key0", 2.0f);
    EXPECT_EQ(us::TRAIT_SCROLL.slot().borrow()->size(), 1u);
    us::store_scroll("one more", 2.0f);
    EXPECT_EQ(us::TRAIT_SCROLL.slot().borrow()->size(), 2u);
}

TEST_F(SheetLayout, SheetKeys) {
    Unit u(*content, sheet_test::SWORDSMAN);
    const gfx::Rect area{10.5f, 20, 262, 600};
    const std::string key = us::sheet_key(area, u.sheet);
    // A copied unit gives the same key, so the key rests on the sheet's values and not on where
    // the unit lives.
    EXPECT_EQ(key, us::sheet_key(area, Unit(u).sheet));
    EXPECT_TRUE(key.starts_with("10.5:20:5:Unit:")) << key;
    EXPECT_NE(key, us::sheet_key({10.5f, 21, 262, 600}, u.sheet));
    Unit worn(u);
    // Each variant is a fresh copy with one change, so a differing key can be put down to that
    // change.
    worn.sheet.worn[3] = 12;
    EXPECT_NE(key, us::sheet_key(area, worn.sheet));
    Unit able(u);
    able.stats.abilities = {ka::data::Bonus::Hunger};
    EXPECT_NE(key, us::sheet_key(area, able.sheet));
}

TEST_F(SheetLayout, WornCells) {
    const gfx::Rect area{0, 0, 262, 600};
    // A cell's side is 51.5625. Cells 0, 1 and 4 run down the left edge and 2, 3 and 5 down the
    // right. The centre of cell 4 is at x = 7.5 + 25.78 = 33.28 and y = 7.5 + 103.125 + 25.78,
    // about 136.41.
    const float c = 55.0f * 0.9375f;
    const auto cell = [&](std::size_t i) {
        const float x = (i == 2 || i == 3 || i == 5) ? 262.0f - 7.5f - c : 7.5f;
        const float row = i == 4 || i == 5 ? 2.0f : (i == 1 || i == 3) ? 1.0f : 0.0f;
        return gfx::Vec2{x + c / 2, 7.5f + row * c + c / 2};
    };
    Unit u(*content, sheet_test::SWORDSMAN);
    input(cell(4), true);
    EXPECT_FALSE(draw(*content, area, u.sheet, true)) << "no fifth cell without six_cells";
    EXPECT_EQ(fills(EMPTY_CELL), 4u);

    rules::content::ExperimentalRules rules;
    rules.six_cells = true;
    const auto six = sheet_test::content(rules);
    input(cell(4), true);
    const auto hit = draw(*six, area, u.sheet, true);
    EXPECT_EQ(fills(EMPTY_CELL), 6u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->index, 4u);

    // Not interactive: no empty cells, yet a filled one answers a click.
    u.sheet.worn[2] = 17;
    input(cell(2), true);
    const auto worn = draw(*content, area, u.sheet, false);
    EXPECT_EQ(fills(EMPTY_CELL), 0u);
    ASSERT_TRUE(worn);
    EXPECT_EQ(worn->index, 2u);
    // The value worn in the cell is reported through hovered, while the returned hit carries the
    // cell's index.
    EXPECT_EQ(hovered, 17u);
    input(cell(0), true);
    EXPECT_FALSE(draw(*content, area, u.sheet, false));
    // A caller that wants to know what is under the pointer in this frame has to reset the value
    // before drawing.
    EXPECT_EQ(hovered, 17u) << "never cleared by the sheet";
}

TEST_F(SheetLayout, GoldUnderNativeMetrics) {
    Unit u(*content, sheet_test::SWORDSMAN, "Sir Named");
    u.sheet.named = true;
    draw(*content, {0, 0, 262, 600}, u.sheet);
    EXPECT_EQ(text("Sir Named")->color, us::GOLD);
    // The level line is the control: being named changes the colour of the name and not of the
    // other text.
    EXPECT_EQ(text("Level 1")->color, us::PARCHMENT);
    ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Original;
    ui::ka_font::NATIVE_METRICS.slot() = true;
    draw(*content, {0, 0, 262, 600}, u.sheet);
    EXPECT_EQ(text("Sir Named")->color, us::NATIVE_GOLD);
    EXPECT_EQ(text("Level 1")->color, gfx::WHITE);
    // Native metrics are still on here, so the native colours need both that setting and the
    // Original mode.
    ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Modern;
    draw(*content, {0, 0, 262, 600}, u.sheet);
    EXPECT_EQ(text("Sir Named")->color, us::GOLD);
}

}  // namespace sheet_layout_test
