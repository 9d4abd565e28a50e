// The pack view's group, order and search text outlive the army window: a
// load that replaces the game puts all three back, and leaving the army
// screen empties the search.
#include <gtest/gtest.h>

#include "rules/save/folders.h"
#include "rules/save/load_helpers.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/core/per_game.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"
#include "ui/windows/items_view.h"

namespace {
namespace pack_state_test {

namespace iv = ui::items_view;
using rules::pack_order::ItemGroup;

// The group, order and search live in slots outside the app, so a fresh App alone does not reset
// them. The destructor ends the per-game state to keep one test's values from reaching the next.
class PackState : public testing::Test {
  protected:
    PackState() {
        rules::save::clear_install();
        app.builtin = load_test::demo_content();
        app.play = [](std::string_view, std::string_view) {};
        app.screen = ui::Screen(ui::screens::MainMenu{});
    }
    ~PackState() override { ui::per_game::end(); }
    testing_support::TempDir root;
    // Must stay below root: members are initialised in declaration order and this one reads root's
    // path. The variable is therefore set before the constructor body runs.
    testing_support::EnvVar save_dir{"MORVEK_SAVE_DIR", root.path().string()};
    ui::App app;
};

TEST_F(PackState, ALoadPutsTheGroupOrderAndSearchBack) {
    const auto path =
        rules::save::write(*rules::save::games_dir(), false, "calm", load_test::demo_game());
    ASSERT_TRUE(path);
    app.game = load_test::demo_game();
    // All three slots get values other than those expected after the load, so the checks cannot
    // pass on slots that were never touched.
    iv::GROUP.slot() = ItemGroup{ItemGroup::POTIONS};
    iv::SORT.slot() = rules::pack_order::PRICE_DESC;
    iv::FILTER.slot() = "elixir";
    ui::load(app, *path);
    ASSERT_FALSE(app.load_error) << *app.load_error;
    EXPECT_EQ(iv::GROUP.slot().value, ItemGroup::ALL);
    EXPECT_EQ(iv::SORT.slot(), rules::pack_order::AS_FOUND);
    EXPECT_EQ(iv::FILTER.slot(), "");
}

TEST_F(PackState, LeavingTheArmyScreenEmptiesTheSearch) {
    iv::FILTER.slot() = "ring";
    iv::GROUP.slot() = ItemGroup{ItemGroup::RINGS};
    // Assigned directly to set the starting point; the two moves under test go through
    // put_in_place. Entering the army screen keeps "ring", and leaving it clears the search while
    // the group stays on RINGS.
    app.screen = ui::Screen(ui::screens::Hero{});
    app.put_in_place(ui::Screen(ui::screens::Army{}));
    EXPECT_EQ(iv::FILTER.slot(), "ring");
    app.put_in_place(ui::Screen(ui::screens::WorldMap{}));
    EXPECT_EQ(iv::FILTER.slot(), "");
    EXPECT_EQ(iv::GROUP.slot().value, ItemGroup::RINGS);
}

}  // namespace pack_state_test
}  // namespace
