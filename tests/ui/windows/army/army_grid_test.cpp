// The army window's formation grid: the card layers, clicks and drags by
// control style, giving the carried item, moves with their slide, drops,
// and the hint line's priorities.
#include <gtest/gtest.h>

#include "rules/day/actions.h"
#include "ui/windows/army/army_fixture.h"

namespace army_test {
namespace {

using Controls = ui::unit_drag::Controls;

class ArmyGrid : public ArmyWindow {
  protected:
    // The hint strip's text this frame.
    std::string hint() const {
        const gfx::Rect h = layout().hint;
        std::string out;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.rect.y >= h.y - 4 && s.rect.y <= h.y + h.h)
                out = s.text;
        return out;
    }
    // The hint strip shows `text`, cut to the strip's width.
    bool hint_is(std::string_view text) const {
        const std::string shown = hint();
        static constexpr std::string_view ELLIPSIS = "\u2026";
        if (shown == text) return true;
        if (!shown.ends_with(ELLIPSIS) || shown.size() < 20) return false;
        return text.starts_with(std::string_view(shown).substr(0, shown.size() - ELLIPSIS.size()));
    }
    // A press at `from`, the pointer carried to `to` in steps, let go there.
    void drag(rules::game::Game& g, gfx::Vec2 from, gfx::Vec2 to) {
        input(from, true);
        run(g);
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4;
            input({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            run(g);
        }
        input(to, false, true);
        run(g);
    }
};

TEST_F(ArmyGrid, ADeadUnpaidExcludedUnitShowsTheVeilAndNotFightingButNoBadge) {
    rules::game::Game g = squad_game();
    g.squad[2].hp = 0;
    g.squad[2].unpaid = true;
    g.squad[2].battle_disabled = true;
    hover(g, away());
    EXPECT_TRUE(drew("Not fighting"));
    for (const auto& s : log())
        EXPECT_FALSE(s.color == gfx::Color(0.9f, 0.16f, 0.22f, 1.0f)) << "a payment badge";
    // Alive, the same unit shows the badge.
    g.squad[2].hp = 5;
    hover(g, away());
    bool badge = false;
    for (const auto& s : log()) badge = badge || s.color == gfx::Color(0.9f, 0.16f, 0.22f, 1.0f);
    EXPECT_TRUE(badge);
}

TEST_F(ArmyGrid, ThePotionSignMovesFirstWithoutAPromotionSign) {
    rules::game::Game g = squad_game();
    g.squad[1].potions = {rules::content::ItemId(POTION)};  // the squire, promotable
    g.squad[2].potions = {rules::content::ItemId(POTION)};  // the pikeman, not
    hover(g, away());
    const bv::GridLayout l = grid(g);
    // Without art a sign is two discs at the square's centre.
    auto discs_at = [&](gfx::Vec2 card, float dx) {
        const float w = l.size.w;
        const float d = 22 * w / 92;
        const float cx = card.x + dx + d / 2;
        const float cy = card.y + w / 92 + d / 2;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Circle && std::abs(s.rect.x - cx) < 0.5f &&
                std::abs(s.rect.y - cy) < 0.5f)
                return true;
        return false;
    };
    const float step = 23 * l.size.w / 92;
    EXPECT_TRUE(discs_at(l.at(g.squad[1].slot), 0)) << "the promotion sign";
    EXPECT_TRUE(discs_at(l.at(g.squad[1].slot), step)) << "then the potion";
    EXPECT_TRUE(discs_at(l.at(g.squad[2].slot), 0)) << "the potion first";
    EXPECT_FALSE(discs_at(l.at(g.squad[2].slot), step));
}

TEST_F(ArmyGrid, APotionOverAUnitThatDrankTwoIsRefused) {
    rules::game::Game g = squad_game();
    g.held_item = POTION;
    g.squad[2].potions_drunk = 2;
    hover(g, card(g, 2));
    EXPECT_TRUE(
        hint_is("This character has already drunk two potions. The limit resets after a battle."));
    click(g, card(g, 2));
    EXPECT_EQ(g.held_item, POTION) << "still carried";
    EXPECT_EQ(g.squad[2].potions_drunk, 2);
}

TEST_F(ArmyGrid, ClicksByControlStyle) {
    struct Case {
        Controls controls;
        bool swaps;  // a click on a second unit swaps them (else selects it)
        bool drags;  // a click on a unit starts a drag
    };
    for (const Case c : {Case{Controls::Clicks, true, false}, Case{Controls::Both, true, true},
                         Case{Controls::Drag, false, true}}) {
        const std::string what = std::to_string(int(c.controls));
        rules::game::Game g = squad_game();
        page = {};
        ui::unit_drag::CONTROLS.slot() = c.controls;
        const Slot squire = g.squad[1].slot;
        const Slot pikeman = g.squad[2].slot;
        input(card(g, 1), true);
        run(g);
        EXPECT_EQ(ui::unit_drag::drag().moved, c.drags ? 0 : 2) << what;
        input(card(g, 1), false, true);
        run(g);
        EXPECT_EQ(page.picked_unit, 1u) << what;
        EXPECT_EQ(page.selected_unit, 1u) << what;
        click(g, card(g, 2));
        if (c.swaps) {
            EXPECT_EQ(g.squad[1].slot, pikeman) << what;
            EXPECT_EQ(g.squad[2].slot, squire) << what;
            EXPECT_FALSE(page.picked_unit) << what;
            EXPECT_FALSE(page.selected_unit) << what;
        } else {
            EXPECT_EQ(g.squad[1].slot, squire) << what;
            EXPECT_EQ(page.picked_unit, 2u) << what;
            EXPECT_EQ(page.selected_unit, 2u) << what;
        }
        // The picked unit clicked again is put down but stays selected.
        page.picked_unit = 1;
        page.selected_unit = 1;
        click(g, card(g, 1));
        EXPECT_FALSE(page.picked_unit) << what;
        EXPECT_EQ(page.selected_unit, 1u) << what;
        reset();
        ui::unit_drag::CONTROLS.slot() = Controls::Both;
    }
}

TEST_F(ArmyGrid, AMoveSlidesAtMost200Milliseconds) {
    rules::game::Game g = squad_game();
    ui::unit_drag::CONTROLS.slot() = Controls::Clicks;
    const Slot far = far_cell(g, g.squad[0].slot);
    click(g, card(g, 0));  // the hero from the front row's third cell
    click(g, cell(g, far));
    EXPECT_EQ(g.squad[0].slot, far);
    EXPECT_EQ(page.selected_unit, 0u);
    ASSERT_TRUE(iv::SLIDE.slot());
    EXPECT_LE(iv::SLIDE.slot()->duration_ms, 200);
    EXPECT_GT(iv::SLIDE.slot()->duration_ms, 0);
    EXPECT_EQ(page.picked_unit, 0u) << "picked until the slide ends";
    // While it slides the old cell is empty and clicks do nothing.
    click(g, card(g, 2));
    EXPECT_EQ(page.picked_unit, 0u);
    later(g, 200);
    EXPECT_FALSE(iv::SLIDE.slot());
    EXPECT_FALSE(page.picked_unit);
}

TEST_F(ArmyGrid, AFreeCellWithNothingPickedDeselects) {
    rules::game::Game g = squad_game();
    g.held_item = HELM;
    page.selected_unit = 2;
    click(g, cell(g, far_cell(g, g.squad[0].slot)));
    EXPECT_FALSE(page.selected_unit);
    EXPECT_EQ(g.held_item, HELM) << "the item stays on the pointer";
}

TEST_F(ArmyGrid, DrinksAndWornItems) {
    rules::game::Game g = squad_game();
    g.squad[2].hp = 10;
    g.held_item = POTION;
    click(g, card(g, 2));
    EXPECT_EQ(notice, "Pikeman drinks it: +5 hits.");
    EXPECT_EQ(iv::CARD_FX.slot().effect, 5u);
    EXPECT_EQ(iv::CARD_FX.slot().duration_ms, 420);
    EXPECT_EQ(iv::CARD_FX.slot().then, iv::CardFx::NOTHING);
    later(g, 420);
    EXPECT_EQ(iv::CARD_FX.slot().then, iv::CardFx::IDLE);
    // At full hits: the lasting effect.
    g.held_item = ELIXIR;
    click(g, card(g, 1));
    EXPECT_EQ(notice, "Squire drinks it. The effect lasts until the next battle ends.");
    later(g, 420);
    // A helm is put on, and the notice cleared.
    g.held_item = HELM;
    click(g, card(g, 3));
    EXPECT_FALSE(g.held_item);
    EXPECT_FALSE(notice);
    EXPECT_TRUE(std::any_of(g.squad[3].items.begin(), g.squad[3].items.end(),
                            [](const auto& c) { return c == rules::content::ItemId(HELM); }));
}

TEST_F(ArmyGrid, ADragMovesToACellAndADropBetweenCellsChangesNothing) {
    rules::game::Game g = squad_game();
    const Slot free = far_cell(g, g.squad[2].slot);
    drag(g, card(g, 2), cell(g, free));
    EXPECT_EQ(g.squad[2].slot, free);
    EXPECT_FALSE(page.picked_unit);
    EXPECT_FALSE(page.selected_unit);
    // Between two cells of the back row, and over the upper panes.
    const bv::GridLayout l = grid(g);
    const gfx::Vec2 a = l.at(Slot{Row::Front, 0});
    const gfx::Vec2 gap{a.x + l.size.w + 4 * l.size.s, a.y + l.size.h / 2};
    const rules::game::Game before = g;
    drag(g, card(g, 2), gap);
    drag(g, card(g, 2), centre(layout().tree_pane));
    EXPECT_EQ(g.squad, before.squad);
}

TEST_F(ArmyGrid, TheHintLinesPriorities) {
    rules::game::Game g = squad_game();
    // The default hints by what is selected and the control style.
    hover(g, away());
    EXPECT_TRUE(
        hint_is("Click an item to pick it up, then a unit to give it; drag a unit to another cell "
                "to move it; Esc returns"));
    ui::unit_drag::CONTROLS.slot() = Controls::Clicks;
    hover(g, away());
    EXPECT_TRUE(hint_is(
        "Click an item to pick it up, then a unit, a slot or a cell to put it; Esc returns"));
    page.selected_unit = 2;
    hover(g, away());
    EXPECT_TRUE(hint_is("Click a unit to select it; Esc returns"));
    // The notice line over the hints, and over a refusal.
    notice = "Refused.";
    hover(g, away());
    EXPECT_TRUE(hint_is("Refused."));
    g.held_item = POTION;
    g.squad[2].potions_drunk = 2;
    hover(g, card(g, 2));
    EXPECT_TRUE(hint_is("Refused."));
    notice.reset();
    hover(g, card(g, 2));
    EXPECT_TRUE(
        hint_is("This character has already drunk two potions. The limit resets after a battle."));
    // English players see no "Army" lines over a card or a cell.
    g.held_item.reset();
    page.selected_unit.reset();
    hover(g, card(g, 1));
    EXPECT_TRUE(hint_is(
        "Click an item to pick it up, then a unit, a slot or a cell to put it; Esc returns"));
}

}  // namespace
}  // namespace army_test
