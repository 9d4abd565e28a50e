// The side panel's unit look-up built with its own copy of the code under
// AddressSanitizer: a squad shortened between two frames (as a scenario
// event can) leaves the kept side-sheet and selection indices past its end,
// and nothing is read past the list.
#include <gtest/gtest.h>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "ui/windows/town/unit_info.h"

namespace {

namespace bv = ui::building_view;
using rules::formation::Row;

rules::game::Game squad_of(std::size_t n) {
    auto kind = rules_test::unit(1, "Lord");
    kind.hits = 30;
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(
        rules::content::Content({kind}, {}, {}, ka::data::GlobalOptions{}, false, 6));
    for (std::size_t i = 0; i < n; ++i)
        g.squad.push_back(rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                                   Row::Front, static_cast<std::uint8_t>(i)));
    return g;
}

TEST(SidePanelSanitized, AShortenedSquadIsNeverReadPastItsEnd) {
    rules::game::Game g = squad_of(5);
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Barracks;
    view.side_sheet = bv::SideSheet{bv::SideSheet::Kind::Army, 0, 4};
    ASSERT_TRUE(bv::side_unit(g, view));
    // The events of the frame between take three units away; the list's
    // storage shrinks with it, so a read past the end is a heap overflow.
    g.squad.resize(2);
    g.squad.shrink_to_fit();
    EXPECT_FALSE(bv::side_unit(g, view));
    EXPECT_EQ(view.side_sheet, bv::SideSheet{}) << "the choice becomes nothing";
    EXPECT_TRUE(bv::hover_lines(g, 4).empty());

    view.tab = bv::BuildingTab::Garrison;
    view.selection = bv::Selection{bv::Selection::Side::Army, 3};
    EXPECT_FALSE(bv::side_unit(g, view));
    EXPECT_EQ(view.selection, bv::Selection{});
    view.selection = bv::Selection{bv::Selection::Side::Army, 1};
    ASSERT_TRUE(bv::side_unit(g, view));
    EXPECT_EQ(bv::side_unit(g, view)->index, 1u);
}

}  // namespace
