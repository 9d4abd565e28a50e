// The store tab: its cell grid, takes into the pack and what stops them.
#include <gtest/gtest.h>

#include "rules/economy/town.h"
#include "ui/audio/cue.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/windows/town/market_fixture.h"

namespace town_test {
namespace {

// An own castle whose store holds `items`, with the store rule on.
rules::game::Game store_game(std::vector<std::uint32_t> items) {
    // The store list ends up holding exactly `items`, in their order: castle() puts item 7 in its
    // treasure, so that is cleared before the ids are added. An index into `items` is therefore
    // also the index of the cell showing that item.
    rules::game::Game g = market_game({});
    rules::world::Location& l = g.world.locations[1];
    l = castle();
    l.treasure.clear();
    for (const std::uint32_t id : items) l.treasure.emplace_back(id);
    rules::content::ExperimentalRules store;
    store.building_store = true;
    // The game holds its content as const, so the rule is turned on by building a new Content from
    // the old one and swapping the pointer.
    g.content =
        std::make_shared<const rules::content::Content>(g.content->with_experimental(store));
    return g;
}

class Store : public Market {
  protected:
    // Calls bv::store directly, not bv::frame, so the log holds the tab's own drawing without the
    // rest of the window. No assets are passed.
    void frame(rules::game::Game& g, bv::BuildingView& view) {
        bv::Frame f{g, notice, dialogs, map};
        bv::store(f, ui::window_layout::window(), view);
    }
    // The store grid's cell i of the first visible row.
    gfx::Vec2 store_cell(std::size_t i, std::size_t row = 0) const {
        // The pane and grid are computed by the same layout calls the window code offers, so the
        // point follows the layout. It is a cell's middle: with 61 wide cells, i = 4 and row = 1
        // give 274.5 right of and 91.5 below the inner corner.
        const gfx::Rect up = ui::window_layout::upper(ui::window_layout::Frame::now(), 0,
                                                      ui::window_layout::window());
        const bv::CellGrid grid = bv::cell_grid(up, 1);
        return {grid.inner.x + (static_cast<float>(i) + 0.5f) * grid.cell,
                grid.inner.y + (static_cast<float>(row) + 0.5f) * grid.cell};
    }
    std::size_t count(ui::paint::Kind kind) const {
        std::size_t n = 0;
        for (const auto& s : log()) n += s.kind == kind;
        return n;
    }
};

// The inner rectangle is the pane less 8 on each side: 586 - 16 = 570 wide and 270.65 - 16 =
// 254.65 high. Cells of 61 then fit 9 times across (549) and 4 times down (244), and the remainder
// stays unused.
TEST(CellGrid, TheStorePaneAtScaleOne) {
    const bv::CellGrid g = bv::cell_grid(gfx::Rect{248, 28, 586, 270.65f}, 1);
    EXPECT_EQ(g.columns, 9u);
    EXPECT_EQ(g.rows, 4u);
    EXPECT_EQ(g.cell, 61.0f);
    EXPECT_EQ(g.inner, (gfx::Rect{256, 36, 570, 254.65f}));
    // One row past the full rows, never fewer than the visible ones.
    EXPECT_EQ(bv::grid_rows(g, 0), 4u);
    // These counts fit items / 9 rounded down, plus one, with a minimum of 4: 35 gives 3 + 1 = 4,
    // 36 gives 4 + 1 = 5 and 50 gives 5 + 1 = 6.
    EXPECT_EQ(bv::grid_rows(g, 35), 4u);
    EXPECT_EQ(bv::grid_rows(g, 36), 5u) << "exactly m·o items still scroll one row";
    EXPECT_EQ(bv::grid_rows(g, 50), 6u);
    // A narrow pane keeps five columns of smaller cells.
    const bv::CellGrid narrow = bv::cell_grid(gfx::Rect{0, 0, 200, 270}, 1);
    // Five cells of 61 would need 305, more than this pane has, so the cell shrinks instead of the
    // column count falling further.
    EXPECT_EQ(narrow.columns, 5u);
    EXPECT_EQ(narrow.cell, 31.0f);
}

TEST_F(Store, APaneTooSmallForACellDrawsAndReportsNothing) {
    // One pane is too narrow, one too low, one empty and one negative in size. A cell size of 0 is
    // how cell_grid reports that nothing fits, and store_grid has to cope with it without dividing
    // by it or drawing.
    for (const gfx::Rect pane : {gfx::Rect{0, 0, 25, 100}, gfx::Rect{0, 0, 600, 16.5f},
                                 gfx::Rect{0, 0, 0, 0}, gfx::Rect{0, 0, -50, -50}}) {
        EXPECT_EQ(bv::cell_grid(pane, 1).cell, 0.0f);
        const std::vector<bv::Cell> items{rules::content::ItemId(10)};
        std::uint64_t top = 3;
        // The press lies within the first two panes' rectangles. input() also clears the log, so
        // the check below speaks of this pane alone.
        input({2, 2}, true);
        const bv::GridAnswer a = bv::store_grid(pane, items, top, nullptr, true);
        EXPECT_FALSE(a.pressed);
        EXPECT_FALSE(a.hovered);
        EXPECT_TRUE(log().empty());
    }
}

// 36 items fill the 9 x 4 grid, which counts 5 rows, so the top row can go no further than 5 - 4 =
// 1. Three wheel steps are sent to show that the later ones stop there.
TEST_F(Store, AStoreOfExactlyOnePageScrollsOneRow) {
    rules::game::Game g = store_game(std::vector<std::uint32_t>(36, 10));
    bv::BuildingView view = market_view();
    view.tab = bv::BuildingTab::Store;
    for (int i = 0; i < 3; ++i) {
        wheel_at(store_cell(4, 1), -1);
        frame(g, view);
    }
    EXPECT_EQ(view.store_top, 1u);
    // The wheel turned over the store's grid, so the pack's own scroll position must not move.
    EXPECT_EQ(view.pack_top, 0u);
}

TEST_F(Store, ATakeShiftsTheRestAndTheNextPressTakesTheMovedItem) {
    rules::game::Game g = store_game({10, 11, 12});
    g.pack.cells = {rules::content::ItemId(13), std::nullopt, rules::content::ItemId(14)};
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Store;
    // A leftover notice, set so the test can see a successful take clear it.
    notice = "Not offered here.";
    input(store_cell(0), true);
    frame(g, view);
    ASSERT_EQ(rules::town::store_here(g).size(), 2u);
    EXPECT_EQ(rules::town::store_here(g)[0], rules::content::ItemId(11));
    EXPECT_EQ(g.pack.cells[1], rules::content::ItemId(10)) << "into the first empty cell";
    EXPECT_FALSE(notice);
    // Stops the test here if no cue was queued, since back() on an empty queue is undefined.
    ASSERT_FALSE(ui::audio::CUES.slot().empty());
    EXPECT_EQ(ui::audio::CUES.slot().back().kind, ui::audio::Cue::Kind::Item);
    EXPECT_EQ(ui::audio::CUES.slot().back().value,
              static_cast<std::uint8_t>(ArtefactType::BlowWeapon));

    // Held down: no second take; the next press takes the helm.
    input(store_cell(0));
    frame(g, view);
    EXPECT_EQ(rules::town::store_here(g).size(), 2u);
    // The release has to come first: a take happens on a new press, and item 11 has moved under
    // the resting pointer.
    input(store_cell(0), false, true);
    frame(g, view);
    input(store_cell(0), true);
    frame(g, view);
    ASSERT_EQ(rules::town::store_here(g).size(), 1u);
    EXPECT_EQ(rules::town::store_here(g)[0], rules::content::ItemId(12));
    // The pack was 13, 10, 14 with no gap left, so item 11 is appended as a fourth cell.
    ASSERT_EQ(g.pack.cells.size(), 4u) << "a full pack grows";
    EXPECT_EQ(g.pack.cells[3], rules::content::ItemId(11));
}

TEST_F(Store, NoTakeOnAnEmptyCellOrWhileInputIsBlocked) {
    rules::game::Game g = store_game({10, 11});
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Store;
    // Two items fill cells 0 and 1, so cell 5 is drawn but has no item behind it.
    input(store_cell(5), true);
    frame(g, view);
    EXPECT_EQ(rules::town::store_here(g).size(), 2u) << "an empty cell";
    for (auto* flag : {&ui::widgets::BLOCKED, &ui::widgets::SWALLOWED}) {
        input(store_cell(0), true);
        // Set after input(), which resets SWALLOWED for every new frame, and put back after the
        // draw so that each flag is tested alone.
        flag->slot() = true;
        frame(g, view);
        flag->slot() = false;
        EXPECT_EQ(rules::town::store_here(g).size(), 2u);
    }
    input(store_cell(0), true);
    ui::input::HELD.slot() = true;
    frame(g, view);
    ui::input::HELD.slot() = false;
    EXPECT_EQ(rules::town::store_here(g).size(), 2u);
    EXPECT_TRUE(g.pack.cells.empty());
}

TEST_F(Store, WithoutTheInventoryPictureCellsArePlainSurfaces) {
    rules::game::Game g = store_game({10});
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Store;
    // The pointer rests off the grid so that no cell gets the hover outline in place of the brown
    // one.
    input(away());
    frame(g, view);
    // 36 store cells and 36 pack cells, each with its brown outline.
    std::size_t brown = 0;
    // The width test keeps outlines of other sizes out of the count. Empty cells are counted too,
    // as the store has one item.
    for (const auto& s : log())
        brown += s.kind == ui::paint::Kind::Outline && s.rect.w == 61.0f &&
                 s.color == gfx::Color{0.5f, 0.35f, 0.2f, 0.8f} && s.thickness == 1.0f;
    EXPECT_EQ(brown, 72u);
    EXPECT_TRUE(drew("Click an item to take it into your pack."));
}

TEST_F(Store, TheHoveredItemsNameIsTheHint) {
    rules::game::Game g = store_game({12});
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Store;
    // Emptied first so that the single entry expected below can come only from this frame.
    ui::widgets::LATER.slot().clear();
    input(store_cell(0));
    frame(g, view);
    ASSERT_EQ(ui::widgets::LATER.slot().size(), 1u);
    EXPECT_EQ(ui::widgets::LATER.slot()[0].lines[0].text, "Ring of life");
    ui::widgets::LATER.slot().clear();
    // A global switch, turned on again right after the frame so later tests still get hints.
    ui::widgets::HINTS.slot() = false;
    input(store_cell(0));
    frame(g, view);
    ui::widgets::HINTS.slot() = true;
    EXPECT_TRUE(ui::widgets::LATER.slot().empty()) << "hints off";
}

}  // namespace
}  // namespace town_test
