// The pack grid and item clicks: geometry, drops past the pack's end and
// past a filtered list, the Shift rules and their refusals, the wheel, the
// cells without art, tiny rectangles, and the recorded rule inputs of a
// scripted play replaying to the same game.
#include "ui/windows/items_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "rules/day/actions.h"
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "runtime/i18n.h"
#include "support/game_record.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/dialogs/window_input.h"

namespace {
namespace pack_view_test {

namespace iv = ui::items_view;
namespace act = rules::recording::actions;
using gfx::Key;
using ka::data::ArtefactType;

constexpr std::uint32_t POTION = 20, HELM = 21, RING = 22, AXE = 23;

// Five columns of 56 and three rows at k = 1.
constexpr gfx::Rect GRID{100, 100, 5 * 56 + 18, 3 * 56};

rules::content::Content pack_content(bool two_potions) {
    auto item = [](std::uint32_t id, ArtefactType type, std::string name) {
        ka::data::ArtefactDef a = rules_test::item(id, std::move(name));
        a.artefact_type = type;
        return a;
    };
    ka::data::ArtefactDef potion = item(POTION, ArtefactType::Potion, "Potion");
    potion.fixed_values[ka::data::Stat::Hits] = 5;
    auto hero = rules_test::unit(1, "Hero");
    hero.hits = 40;
    rules::content::Content c(
        {hero},
        {potion, item(HELM, ArtefactType::Helm, "Helm"), item(RING, ArtefactType::Ring, "Ring"),
         item(AXE, ArtefactType::BlowWeapon, "Axe")},
        {}, {}, true, 6);
    rules::content::ExperimentalRules rules;
    rules.two_potions = two_potions;
    return c.with_experimental(rules);
}

rules::game::Game pack_game(std::vector<std::optional<std::uint32_t>> cells,
                            bool two_potions = false) {
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(pack_content(two_potions));
    g.squad = {rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                        rules::formation::Row::Front, 2)};
    g.squad[0].hp = 10;
    for (const auto& c : cells)
        g.pack.cells.push_back(c ? rules::pack::Cell(rules::content::ItemId(*c)) : std::nullopt);
    return g;
}

class Pack : public dialog_test::WindowInput {
  protected:
    // One frame with the pointer at `at`, a left press when `down`, keys held.
    void frame(gfx::Vec2 at, bool down = false, std::vector<Key> held = {}, float wheel = 0) {
        next();
        in().held = held;
        in().mouse = at;
        in().wheel = {0, wheel};
        if (down) button(gfx::MouseButton::Left, true);
        ui::input::begin_frame({});
        clear_log();
    }
    std::optional<iv::PackClick> view(const rules::game::Game& g, gfx::Rect r = GRID,
                                      std::optional<std::span<const std::size_t>> f = {}) {
        hovered.reset();
        return iv::pack_view(g, assets, r, scroll, hovered, f);
    }
    // A press on cell (column, row) of the grid's view, passed to pack_click.
    std::optional<std::string> press(rules::game::Game& g, std::size_t col, std::size_t row,
                                     std::vector<Key> held = {},
                                     std::optional<std::span<const std::size_t>> f = {}) {
        frame({GRID.x + 56.0f * col + 20, GRID.y + 56.0f * row + 20}, true, held);
        const std::optional<iv::PackClick> click = view(g, GRID, f);
        if (!click) return "no click";
        return iv::pack_click(g, click->in_pack, click->index);
    }
    static bool sounded(std::uint32_t item_type) {
        for (const ui::audio::Cue& c : ui::audio::CUES.slot())
            if (c.kind == ui::audio::Cue::Kind::Item && c.value == item_type) return true;
        return false;
    }

    ui::assets::Assets assets;
    std::uint64_t scroll = 0;
    std::optional<std::uint32_t> hovered;
};

TEST_F(Pack, AFullRowLeavesASpareRowAndADropPastTheEndGrowsThePack) {
    rules::game::Game g = pack_game(std::vector<std::optional<std::uint32_t>>(10, RING));
    const iv::Grid grid = iv::grid_of(GRID, g.pack.cells.size(), std::nullopt);
    EXPECT_EQ(grid, (iv::Grid{56, 5, 3, 3}));

    g.held_item = HELM;
    frame({GRID.x + 2 * 56 + 20, GRID.y + 2 * 56 + 20}, true);
    const std::optional<iv::PackClick> click = view(g);
    ASSERT_TRUE(click);
    EXPECT_EQ(*click, (iv::PackClick{true, 12, {GRID.x + 112, GRID.y + 112, 56, 56}}));
    EXPECT_EQ(iv::pack_click(g, click->in_pack, click->index), std::nullopt);
    ASSERT_EQ(g.pack.cells.size(), 13u);
    EXPECT_EQ(g.pack.cells[12], rules::pack::Cell(rules::content::ItemId(HELM)));
    EXPECT_FALSE(g.pack.cells[10]);
    EXPECT_FALSE(g.held_item);
    EXPECT_TRUE(sounded(std::uint8_t(ArtefactType::Helm)));
}

TEST_F(Pack, AFilteredListMapsCellsToPackIndexesAndPastItsEndPutsTheItemBack) {
    rules::game::Game g = pack_game({RING, std::nullopt, HELM, RING, AXE, RING});
    const std::vector<std::size_t> rings{0, 3, 5};
    const std::span<const std::size_t> list(rings);
    // The second cell stands for pack index 3.
    frame({GRID.x + 56 + 20, GRID.y + 20});
    EXPECT_EQ(view(g, GRID, list), std::nullopt);
    EXPECT_EQ(hovered, RING);
    EXPECT_EQ(iv::grid_of(GRID, 6, rings.size()).total, 3u);

    // Held, a press on the fourth cell returns the item to the pack's first
    // gap rather than to a cell.
    g.held_item = HELM;
    EXPECT_EQ(press(g, 3, 0, {}, list), std::nullopt);
    EXPECT_FALSE(g.held_item);
    EXPECT_EQ(g.pack.cells[1], rules::pack::Cell(rules::content::ItemId(HELM)));
    // Nothing held: an empty cell past the list does nothing.
    const std::string before = testing_support::game_record(g);
    EXPECT_EQ(press(g, 4, 1, {}, list), std::nullopt);
    EXPECT_EQ(testing_support::game_record(g), before);
}

TEST_F(Pack, ShiftDrinksOrPutsOnOnlyWithNothingHeld) {
    rules::game::Game g = pack_game({POTION, POTION, POTION, HELM}, true);
    EXPECT_EQ(press(g, 0, 0, {Key::LeftShift}), std::nullopt);
    EXPECT_EQ(g.squad[0].potions_drunk, 1);
    EXPECT_TRUE(sounded(std::uint8_t(ArtefactType::Potion)));
    EXPECT_EQ(press(g, 1, 0, {Key::RightShift}), std::nullopt);
    EXPECT_EQ(press(g, 2, 0, {Key::LeftShift}),
              "This character has already drunk two potions. The limit resets after a battle.");
    EXPECT_EQ(g.squad[0].potions_drunk, 2);
    EXPECT_TRUE(g.pack.cells[2]);
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(press(g, 2, 0, {Key::LeftShift}),
              "Этот персонаж уже выпил два зелья. Ограничение снимается после битвы.");
    i18n::set_lang(i18n::Lang::En);

    // The helm goes on the hero.
    EXPECT_EQ(press(g, 3, 0, {Key::LeftShift}), std::nullopt);
    const auto& worn = g.squad[0].items;
    EXPECT_NE(std::find(worn.begin(), worn.end(), rules::content::ItemId(HELM)), worn.end());
    EXPECT_FALSE(g.pack.cells.size() > 3 && g.pack.cells[3]);

    // Holding an item, Shift changes nothing: the press swaps.
    g.held_item = RING;
    EXPECT_EQ(press(g, 2, 0, {Key::LeftShift}), std::nullopt);
    EXPECT_EQ(g.held_item, POTION);
    EXPECT_EQ(g.pack.cells[2], rules::pack::Cell(rules::content::ItemId(RING)));
    // Shift on an empty cell with nothing held does nothing.
    g.held_item.reset();
    const std::string before = testing_support::game_record(g);
    EXPECT_EQ(press(g, 4, 2, {Key::LeftShift}), std::nullopt);
    EXPECT_EQ(testing_support::game_record(g), before);
}

TEST_F(Pack, TheWheelMovesOneRowAFrame) {
    rules::game::Game g = pack_game(std::vector<std::optional<std::uint32_t>>(30, RING));
    for (const auto& [wheel, want] :
         {std::pair{-5.0f, 1u}, {-1.0f, 2u}, {-3.0f, 3u}, {-1.0f, 4u}, {-1.0f, 4u}, {9.0f, 3u}}) {
        frame({GRID.x + 10, GRID.y + 10}, false, {}, wheel);
        (void)view(g);
        EXPECT_EQ(scroll, want) << wheel;
    }
    // Not over the grid, or while input is blocked: no scrolling.
    frame({10, 10}, false, {}, -1);
    (void)view(g);
    ui::widgets::BLOCKED.slot() = true;
    frame({GRID.x + 10, GRID.y + 10}, false, {}, -1);
    (void)view(g);
    EXPECT_EQ(scroll, 3u);
}

TEST_F(Pack, WithoutArtTheCellsArePaperAndANarrowGridKeepsFiveColumns) {
    rules::game::Game g = pack_game({RING});
    frame({2, 2});
    (void)view(g);
    std::size_t edges = 0;
    for (const auto& s : log())
        if (s.kind == ui::paint::Kind::Outline && s.color == gfx::Color{0.5f, 0.35f, 0.2f, 0.8f})
            ++edges;
    EXPECT_EQ(edges, 15u);

    const iv::Grid narrow = iv::grid_of({0, 0, 150, 100}, 1, std::nullopt);
    EXPECT_EQ(narrow.columns, 5u);
    EXPECT_EQ(narrow.cell, 25.0f);
    // Too small for one cell: nothing drawn, no click.
    EXPECT_EQ(iv::grid_of({0, 0, 20, 3}, 1, std::nullopt), iv::Grid{});
    frame({1, 1}, true);
    EXPECT_EQ(view(g, {0, 0, 20, 3}), std::nullopt);
}

TEST_F(Pack, WornPressesTakeOffAndRefuseWithTheirTexts) {
    rules::game::Game g = pack_game({HELM, POTION});
    ASSERT_TRUE(rules::game::equip(g, 0, 0));
    std::size_t slot = 6;
    for (std::size_t i = 0; i < 6; ++i)
        if (g.squad[0].items[i]) slot = i;
    ASSERT_LT(slot, 6u);
    // Shift takes the helm off into the pack; an empty slot does nothing.
    frame({2, 2}, false, {Key::LeftShift});
    EXPECT_EQ(iv::worn_press(g, 0, slot), std::nullopt);
    EXPECT_FALSE(g.squad[0].items[slot]);
    EXPECT_EQ(iv::worn_press(g, 0, slot), std::nullopt);
    EXPECT_EQ(iv::worn_press(g, 5, slot), std::nullopt);
    // A potion held cannot be worn.
    frame({2, 2});
    g.held_item = POTION;
    const std::optional<std::string> refused = iv::worn_press(g, 0, slot);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->empty());
    EXPECT_EQ(g.held_item, POTION);
}

TEST_F(Pack, PackPressesAreRecordedAndReplay) {
    rules::game::Game g = pack_game({RING, HELM, POTION, AXE});
    const rules::game::Game start = g;
    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        (void)press(g, 0, 0);                                      // pick up the ring
        (void)press(g, 3, 1);                                      // put it down past the end
        (void)press(g, 2, 0, {Key::LeftShift});                    // drink the potion
        (void)press(g, 1, 0);                                      // pick up the helm
        (void)press(g, 4, 2, {}, std::vector<std::size_t>{1, 3});  // back into the pack
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<act::PressPack>(tape[0]));
    EXPECT_TRUE(std::holds_alternative<act::Drink>(tape[2]));
    EXPECT_TRUE(std::holds_alternative<act::DropHeld>(tape[4]));
    rules::game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace pack_view_test
}  // namespace
