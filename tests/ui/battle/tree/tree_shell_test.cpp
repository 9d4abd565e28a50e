// The shell closes the evolution tree on a change to any screen but the
// army window's.
#include <gtest/gtest.h>

#include "tree_fixture.h"
#include "ui/battle/tree/state.h"
#include "ui/shell/app/app.h"

namespace tree_shell_test {

namespace evo = ui::evo_tree;
namespace screens = ui::screens;
using ui::Screen;

TEST(TreeShell, LeavingTheArmyWindowClosesTheTree) {
    const auto content = tree_test::content_of({{10, {11}}, {11, {}}});
    ui::App app;
    app.screen = Screen(screens::Army{});
    evo::open(content, 0, 10, 0);
    app.put_in_place(Screen(screens::Army{}));
    EXPECT_TRUE(evo::OPEN.slot()) << "the army window keeps it";
    EXPECT_TRUE(evo::MODEL.slot());
    app.put_in_place(Screen(screens::Hero{}));
    EXPECT_FALSE(evo::OPEN.slot());
    EXPECT_FALSE(evo::MODEL.slot());
}

}  // namespace tree_shell_test
