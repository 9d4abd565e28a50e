// The unit card grid: card sizes, where slots stand, what the pointer is
// over, the card marks, and starting a drag by the control style.
#include "ui/windows/town/card_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/art/assets.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using bv::GridPick;
using rules::formation::Formation;
using rules::formation::Row;
using rules::formation::Slot;

const gfx::Rect WINDOW{0, 0, 836, 600};

class CardGrid : public Town {
  protected:
    rules::game::Game game_with(bool three_rows, std::uint8_t cols) {
        rules::game::Game g = game_in(castle());
        g.content = std::make_shared<const rules::content::Content>(
            g.content->with_formation(three_rows, cols));
        return g;
    }
    std::vector<const rules::units::Unit*> refs(const rules::game::Game& g) {
        std::vector<const rules::units::Unit*> out;
        for (const auto& u : g.squad) out.push_back(&u);
        return out;
    }
    GridPick pick_at(const rules::game::Game& g, gfx::Vec2 at) {
        input(at);
        const auto units = refs(g);
        return bv::card_grid(g, assets, WINDOW, 334, units, true, false, 0);
    }
    std::size_t circles(gfx::Color colour) const {
        return static_cast<std::size_t>(std::count_if(
            log().begin(), log().end(),
            [&](const auto& s) { return s.kind == ui::paint::Kind::Circle && s.color == colour; }));
    }
    ui::assets::Assets assets;
};

TEST_F(CardGrid, SizeScalesFitTheBand) {
    // Army grids (top 334) in the 586 x 270.65 band at k = 1.
    const auto six = bv::card_grid_size(WINDOW, true, 6, 334);
    EXPECT_FLOAT_EQ(six.s, 254.65f / 261.0f) << "three rows of six show as two display rows";
    EXPECT_EQ(six.w, 86);
    EXPECT_EQ(six.h, 125);
    EXPECT_FLOAT_EQ(six.col_step, 96 * six.s);
    EXPECT_FLOAT_EQ(six.row_step, 133 * six.s);

    struct Case {
        bool three_rows;
        std::uint32_t cols;
    };
    for (const Case c : {Case{true, 3}, Case{true, 5}, Case{true, 2}}) {
        const auto size = bv::card_grid_size(WINDOW, c.three_rows, c.cols, 334);
        EXPECT_LE(size.s, 2.0f / 3.0f) << c.cols << " columns of three rows";
    }
    for (const std::uint32_t cols : {7u, 8u, 10u, 12u}) {
        const auto size = bv::card_grid_size(WINDOW, false, cols, 334);
        EXPECT_LE(size.s, 6.0f / static_cast<float>(cols)) << cols;
        EXPECT_LE(static_cast<float>(cols) * size.col_step - 8 * size.s, 586.0f - 16.0f) << cols;
    }
    const auto two = bv::card_grid_size(WINDOW, false, 4, 334);
    EXPECT_FLOAT_EQ(two.s, six.s) << "two rows of four: the band's height decides";
}

TEST_F(CardGrid, TopPiecewiseRemap) {
    struct Case {
        float top, t;
    };
    for (const Case c : {Case{0, 0}, Case{27, 27}, Case{28, 28}, Case{35, 7 * 0.9950367f + 28},
                         Case{299, 271 * 0.9950367f + 28}, Case{300, 298.65f},
                         Case{310, 10 * 1.1038462f + 298.65f}, Case{326, 327.35f},
                         Case{334, 8 * 0.9950367f + 327.35f}})
        EXPECT_NEAR(bv::grid_top(c.top), c.t, 1e-3f) << c.top;
}

TEST_F(CardGrid, SlotsSixWideThreeRowsNarrow) {
    const auto slots = bv::grid_slots(Formation{true, 6});
    ASSERT_EQ(slots.size(), 12u);
    const auto in_row = [&](Row r) {
        return std::count_if(slots.begin(), slots.end(), [&](Slot s) { return s.row == r; });
    };
    EXPECT_EQ(in_row(Row::Front), 6);
    EXPECT_EQ(in_row(Row::Back), 4);
    EXPECT_EQ(in_row(Row::Reserve), 2);
    EXPECT_EQ(slots[6], (Slot{Row::Back, 1}));
    EXPECT_EQ(slots[10], (Slot{Row::Reserve, 2}));
    EXPECT_EQ(bv::grid_slots(Formation{true, 4}).size(), 12u);
    EXPECT_EQ(bv::grid_slots(Formation{false, 5}).size(), 10u);
}

TEST_F(CardGrid, LayoutGarrisonRowsMirroredCellNumbersNot) {
    const Formation five{true, 5};
    const auto army = bv::grid_layout(five, WINDOW, 334, true);
    const auto garrison = bv::grid_layout(five, WINDOW, 35, false);
    const Slot front{Row::Front, 1};
    const Slot reserve{Row::Reserve, 1};
    EXPECT_LT(army.at(front).y, army.at(reserve).y) << "the army's front faces the divider above";
    EXPECT_GT(garrison.at(front).y, garrison.at(reserve).y)
        << "the garrison's Reserve row stands farthest from the divider below it";
    EXPECT_EQ(garrison.cell(reserve), army.cell(reserve));
    EXPECT_EQ(garrison.cell(reserve), 2u * 6 + 1);
    // Centred in the band: the grid's width is five steps less the gap.
    const float width = 5 * army.size.col_step - 8 * army.size.s;
    EXPECT_EQ(army.left, std::round(248 + (586 - width) / 2));
    EXPECT_EQ(army.at(Slot{Row::Front, 0}).x, army.left);
}

TEST_F(CardGrid, PicksUnitsEmptyCellsAndNothing) {
    rules::game::Game g = game_with(true, 6);
    const auto layout = bv::grid_layout(g.content->formation(), WINDOW, 334, true);
    const Slot hero = g.squad[0].slot;
    const gfx::Vec2 at = layout.at(hero);
    EXPECT_EQ(pick_at(g, {at.x + 5, at.y + layout.size.h - 5}), GridPick::unit(0))
        << "the whole card, strip included";
    const Slot free{Row::Reserve, 3};
    const gfx::Vec2 e = layout.at(free);
    EXPECT_EQ(pick_at(g, {e.x + 5, e.y + 5}), GridPick::empty(free));
    EXPECT_EQ(pick_at(g, {2, 2}), GridPick{});
}

TEST_F(CardGrid, MarksOfTheCardTop) {
    rules::game::Game g = game_with(false, 6);
    ASSERT_FALSE(ui::chrome::win("sign-potion")) << "the fixture has no sign art";
    ASSERT_FALSE(ui::chrome::win("sign-payment"));
    rules::units::Unit unit = g.squad[0];
    unit.potions = {rules::content::ItemId(135)};
    unit.unpaid = true;
    bv::CardFace face;
    face.unit = &unit;
    face.at = {100, 100};
    face.size = bv::card_grid_size(WINDOW, false, 6, 334);
    face.index = 1;

    constexpr gfx::Color DISC{0, 0.89f, 0.19f, 1};
    constexpr gfx::Color RING{0, 0, 0, 0.6f};
    constexpr gfx::Color PAYMENT{0.9f, 0.16f, 0.22f, 1.0f};
    log().clear();
    bv::card_marks(g, face);
    EXPECT_EQ(circles(DISC), 1u) << "missing potion art: a disc";
    EXPECT_EQ(circles(PAYMENT), 1u) << "a living unpaid unit is badged";
    EXPECT_EQ(circles(RING), 2u);

    unit.hp = 0;
    log().clear();
    bv::card_marks(g, face);
    EXPECT_EQ(circles(PAYMENT), 0u) << "a dead unit is veiled, never badged";
    const bool veiled = std::any_of(log().begin(), log().end(), [&](const auto& s) {
        return s.kind == ui::paint::Kind::Fill &&
               s.rect == gfx::Rect{100, 100, face.size.w, face.size.w};
    });
    EXPECT_TRUE(veiled);
}

TEST_F(CardGrid, SelectingClickStartsADragByControlStyle) {
    rules::game::Game g = game_with(false, 6);
    using ui::unit_drag::Controls;
    struct Case {
        Controls controls;
        std::uint8_t moved;
    };
    for (const Case c :
         {Case{Controls::Drag, 0}, Case{Controls::Both, 0}, Case{Controls::Clicks, 2}}) {
        ui::unit_drag::CONTROLS.slot() = c.controls;
        ui::unit_drag::drag() = {};
        input({40, 50}, true);
        ui::unit_drag::drag().moved = 1;  // a drag left over
        g.squad[0].hp = 0;
        bv::start_drag(g.squad[0], 300, 1, *g.content);
        const auto& d = ui::unit_drag::drag();
        EXPECT_EQ(d.moved, c.moved) << static_cast<int>(c.controls);
        if (c.moved == 2) continue;
        EXPECT_EQ(bv::drag_index(d.source), 300u);
        EXPECT_EQ(d.kind, 1);
        EXPECT_TRUE(d.dead);
        EXPECT_EQ(d.unit, 1u);
        EXPECT_EQ(d.wound_cap, 30u);
        EXPECT_EQ(d.start, (gfx::Vec2{40, 50}));
    }
    ui::unit_drag::CONTROLS.slot() = Controls::Both;
    ui::unit_drag::drag() = {};
}

TEST_F(CardGrid, AStillPressIsAClickAMovedOneADrop) {
    rules::game::Game g = game_with(false, 6);
    for (const float dx : {4.0f, 6.0f}) {
        input({100, 100}, true);
        bv::start_drag(g.squad[0], 0, 0, *g.content);
        input({100 + dx, 100});
        EXPECT_EQ(bv::follow(assets, 80), (std::pair<std::uint8_t, std::uint64_t>{2, 0}));
        input({100 + dx, 100}, false, true);
        const auto drop = bv::follow(assets, 80);
        if (dx > 5)
            EXPECT_EQ(drop, (std::pair<std::uint8_t, std::uint64_t>{0, 0}));
        else
            EXPECT_EQ(drop, (std::pair<std::uint8_t, std::uint64_t>{2, 0})) << "a click";
        EXPECT_EQ(ui::unit_drag::drag().moved, 2);
    }
}

}  // namespace
}  // namespace town_test
