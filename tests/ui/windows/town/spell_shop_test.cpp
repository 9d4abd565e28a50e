// The sanctuary's spell shop: the first spell chosen, the six listed rows
// and their order, the card and the message box, Buy and its limits, and
// the tall layout's stacking.
#include <gtest/gtest.h>

#include "rules/economy/town.h"
#include "ui/core/display.h"
#include "ui/windows/spellbook/book_fixture.h"
#include "ui/windows/town/spell_shop.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

namespace bk = book_test;

// Runs the building window on its sanctuary tab. The helper points are worked out from the current
// window layout at each call, so they stay right when a test changes the screen, but a point kept
// from before such a change does not.
class Shop : public Town {
  protected:
    void TearDown() override {
        // The tall layout test sets this value, and it would otherwise carry over to later tests.
        ui::display::DP.store(0.0f);
        Town::TearDown();
    }
    // A church teaching `spells` with the hero inside, 500 gold, an empty
    // book.
    static rules::game::Game church(std::vector<std::uint8_t> spells) {
        rules::world::Location l = place(LocationKind::Church, "St. Ash", false);
        l.spells = std::move(spells);
        rules::game::Game g = bk::book_game({});
        // A blank place fills index 0, so the church lands at index 1, which is where g.location
        // points.
        g.world.locations = {rules::world::Location{}, std::move(l)};
        g.location = 1;
        return g;
    }
    static bv::SpellShopBoxes boxes() { return bv::spell_shop_boxes(ui::window_layout::window()); }
    // The middle of visible row i, from 0 to 5, counted from the top of the list whatever the
    // scroll. Row 1 lies at 1.5 / 6, a quarter of the list's height.
    static gfx::Vec2 row(std::size_t i) {
        const gfx::Rect L = boxes().list;
        return {L.x + L.w / 2, L.y + (float(i) + 0.5f) * L.h / 6};
    }
    static gfx::Vec2 buy() {
        const gfx::Rect w = ui::window_layout::window();
        // The top is given as 265 - 18, so the 36 high button is centred on 265; its middle is at
        // (470, 265) in the window's own units.
        const gfx::Rect b = ui::window_layout::at({w.x, w.y}, 424, 265 - 18, 92, 36);
        return centre(b);
    }
    static gfx::Vec2 price_title() {
        const gfx::Rect L = boxes().list;
        const float k = ui::chrome::k();
        // The title stands above the list, so its middle is 9 + 5 = 14 units over the list's top
        // edge.
        return {L.x + 281 * L.w / 316, L.y - 9 * k - 5 * k};
    }
    // The lines drawn in the message box, joined.
    std::string message_box() const {
        // Only texts lying wholly inside the box count. Wrapped lines are joined with a space, so
        // a test can compare the whole sentence wherever the line breaks fall.
        const gfx::Rect M = boxes().message;
        std::string out;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.rect.x >= M.x && s.rect.y >= M.y &&
                s.rect.x + s.rect.w <= M.x + M.w && s.rect.y <= M.y + M.h)
                out += (out.empty() ? "" : " ") + s.text;
        return out;
    }
    // The lit row is recognised by its exact fill colour, so changing that colour in the shop
    // means changing it here too.
    bool highlighted() const {
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Fill &&
                s.color == gfx::Color{24 / 255.0f, 32 / 255.0f, 24 / 255.0f, 1})
                return true;
        return false;
    }
    // Texts with neither red nor green are skipped, so a copy in black under the same words is not
    // counted. A result of 2 then means that a spell has both its row and its card on screen.
    std::size_t drawn(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text && s.color.r + s.color.g > 0) ++n;
        return n;
    }
    bv::BuildingView view = [] {
        bv::BuildingView v;
        v.tab = bv::BuildingTab::Sanctuary;
        return v;
    }();
};

TEST_F(Shop, OpensOnTheFirstSpellOrAsksForOne) {
    rules::game::Game g = church({bk::OAK_SKIN, bk::MENDING});
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_EQ(view.selected_row, 0u);
    EXPECT_EQ(drawn("Oak skin"), 2u);  // its row and its card
    EXPECT_TRUE(drew("Spell description"));
    EXPECT_TRUE(highlighted());
    EXPECT_FALSE(drew("Pick a spell from the list."));

    // Nothing offered: no choice and the empty box.
    rules::game::Game bare = church({});
    bv::BuildingView empty;
    empty.tab = bv::BuildingTab::Sanctuary;
    // Calls the shop directly and not through run(), so the check does not depend on whether the
    // window offers this tab for a place without spells.
    bv::Frame f{bare, notice, dialogs, map};
    input(away());
    EXPECT_FALSE(bv::spell_shop(f, ui::window_layout::window(), empty));
    EXPECT_FALSE(empty.selected_row);
    EXPECT_TRUE(drew("Pick a spell from the list."));
}

TEST_F(Shop, SixRowsInTheChosenOrder) {
    std::vector<std::uint8_t> offered;
    // Eight spells for six rows: at first Spell 10 has a row and the card, 11 to 15 have a row
    // each, and 16 and 17 are out of view.
    for (std::uint8_t id = bk::FILLER; id < bk::FILLER + 8; ++id) offered.push_back(id);
    rules::game::Game g = church(offered);  // "Spell 10" (150 gold) to "Spell 17" (220)
    input(away());
    run(g, view);
    for (int id = 10; id < 18; ++id)
        EXPECT_EQ(drawn("Spell " + std::to_string(id)), id == 10 ? 2u : id < 16 ? 1u : 0u) << id;

    // The price title: dearest first; the chosen spell follows.
    click(g, view, price_title());
    EXPECT_EQ(view.order, 3);
    // The choice is an index into the sorted list. Dearest first puts the cheapest, Spell 10, at
    // the end, so its index goes from 0 to 7 to keep the same spell chosen.
    EXPECT_EQ(view.selected_row, 7u);
    input(away());
    run(g, view);
    // The rows now hold 17 down to 12. Spell 10 appears once, on its card, and 11 not at all.
    for (int id = 10; id < 18; ++id)
        EXPECT_EQ(drawn("Spell " + std::to_string(id)), id == 10 ? 1u : id > 11 ? 1u : 0u) << id;
    // The 7th chosen: its card and no lit row.
    EXPECT_FALSE(highlighted());
    // The second row from the top is Spell 16 in this order, after 17.
    click(g, view, row(1));
    EXPECT_EQ(view.selected_row, 1u);
    input(away());
    run(g, view);
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(drawn("Spell 16"), 2u);
}

TEST_F(Shop, BuyLearnsWithinTheMoneyAndTheBook) {
    rules::game::Game g = church({bk::MENDING, bk::OAK_SKIN});
    // Read from the content, so the two limits below, one coin short and exactly enough, hold
    // whatever the spell costs.
    const std::int32_t price = g.content->spell(bk::MENDING)->cost_gold;

    // Too little gold: the message box says so, Buy does nothing.
    g.gold = price - 1;
    input(away());
    run(g, view);
    EXPECT_EQ(message_box(), "You do not have enough money for this spell!");
    // Mending is the first spell offered and so is already chosen; no row has to be clicked before
    // Buy.
    click(g, view, buy());
    EXPECT_FALSE(rules::town::knows_spell(g, bk::MENDING));

    // Just enough: bought, no gold left, the notice cleared.
    g.gold = price;
    notice = "Earlier.";
    click(g, view, buy());
    EXPECT_EQ(g.gold, 0);
    EXPECT_TRUE(rules::town::knows_spell(g, bk::MENDING));
    EXPECT_FALSE(notice);
    input(away());
    run(g, view);
    EXPECT_EQ(message_box(), "This spell is already in your book!");

    // A full book of 15: Buy is off and nothing says why.
    rules::game::Game full = church({bk::OAK_SKIN});
    // Fifteen other spells, so the refusal comes from the full book and not from already knowing
    // Oak skin.
    for (std::uint8_t id = bk::FILLER; id < bk::FILLER + 15; ++id) full.spells.push_back(id);
    // A fresh view, since the old one still holds the choice made in the first church.
    view = {};
    view.tab = bv::BuildingTab::Sanctuary;
    click(full, view, buy());
    EXPECT_EQ(full.spells.size(), 15u);
    EXPECT_EQ(full.gold, 500);
    EXPECT_FALSE(notice);
    EXPECT_EQ(message_box(), "");
}

TEST_F(Shop, TheTallLayoutsSecondStackingMovesEveryBoxDown) {
    ui::frame_state::SCREEN.slot() = {1080.0f, 1920.0f, 1.0f};
    ui::display::DP.store(2.75f);
    ASSERT_TRUE(bv::tall_layout());
    const gfx::Rect w0 = ui::window_layout::window();
    const bv::SpellShopBoxes top = boxes();
    // The layout functions read this slot, so the first window and boxes must be taken before it
    // changes.
    ui::window_layout::STACK.slot() = 1;
    const gfx::Rect w1 = ui::window_layout::window();
    const bv::SpellShopBoxes down = boxes();
    const float k = ui::chrome::k();
    for (const auto& [a, b] : {std::pair{top.list, down.list},
                               {top.description, down.description},
                               {top.message, down.message},
                               {top.bottom, down.bottom},
                               {top.gold, down.gold}}) {
        // Positions are taken relative to each window's corner, because the window itself may move
        // between the two stackings. Only the shift inside it, 420 units down and none sideways,
        // is compared.
        EXPECT_NEAR((b.y - w1.y) - (a.y - w0.y), 420 * k, 0.01f);
        EXPECT_NEAR(b.x - w1.x, a.x - w0.x, 0.01f);
    }
    // The loop checks differences only; this pins one absolute position, which puts the first
    // stacking's list at 474.866 - 420 = 54.866 units.
    EXPECT_NEAR(down.list.y - w1.y, 474.866f * k, 0.01f);
}

}  // namespace
}  // namespace town_test
