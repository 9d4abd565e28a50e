// The set-up screen in scripted frames over the demo content: opening,
// the answers, the pickers, the army panels and the worn-items strip.
#include <gtest/gtest.h>

#include <string>

#include "custom_battle_fixture.h"
#include "gfx/image.h"

namespace {
namespace setup_screen_tests {

using custom_battle_test::Click;
using custom_battle_test::In;
using custom_battle_test::SetupScreen;
using ui::custom_battle::SetupAnswer;
using Key = gfx::Key;

std::vector<std::int32_t> units_of(const std::vector<rules::custom::Pick>& side) {
    std::vector<std::int32_t> out;
    for (const auto& p : side) out.push_back(p.unit);
    return out;
}

TEST_F(SetupScreen, FirstOpeningIsReadyToFight) {
    const auto choices = rules::custom::choices(content);
    ASSERT_GE(choices.size(), 3u);
    const std::vector<std::int32_t> first3(choices.begin(), choices.begin() + 3);
    EXPECT_EQ(run(), SetupAnswer::Stay);
    for (std::size_t side = 0; side < 2; ++side) {
        EXPECT_EQ(units_of(army(side)), first3);
        for (const auto& p : army(side)) EXPECT_EQ(p.level, 1);
    }
    EXPECT_FALSE(shown(i18n::tr("Both armies need a unit.")));
    gfx::write_png("/tmp/cb_units.png", shot);
    EXPECT_EQ(key(Key::Enter), SetupAnswer::Fight);
}

}  // namespace setup_screen_tests
}  // namespace
