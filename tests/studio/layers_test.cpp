// One map's layer settings: defaults, toggles, solo and picking through
// locked or hidden layers.
#include "studio/layers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace layers_test {

using namespace studio;
using layers::Set;

// The layer ids in drawing-table order, used below as the full list that solo needs.
std::vector<std::string_view> ids() {
    std::vector<std::string_view> out;
    for (const layers::Def& d : layers::fixed()) out.push_back(d.id);
    return out;
}

// The visible layers, in the fixed order.
std::vector<std::string_view> shown(const Set& s) {
    std::vector<std::string_view> out;
    for (std::string_view id : ids())
        if (s.visible(id)) out.push_back(id);
    return out;
}

TEST(StudioLayers, TheFixedLayersAndAFreshSet) {
    EXPECT_EQ(ids(), (std::vector<std::string_view>{"terrain", "objects", "buildings", "armies",
                                                    "points", "triggers"}));
    EXPECT_EQ(layers::fixed()[5].title, "Trigger zones");
    const Set s = Set::defaults();
    EXPECT_EQ(s.active, "terrain");
    // An id with no state of its own, such as "other", counts as visible and unlocked.
    for (std::string_view id : ids()) EXPECT_TRUE(s.pickable(id)) << id;
    EXPECT_TRUE(s.visible("other"));
    EXPECT_TRUE(s.pickable("other"));
    EXPECT_FALSE(s.locked("other"));
}

TEST(StudioLayers, TogglesTouchOneFlag) {
    Set s;
    s.toggle_locked("armies");
    EXPECT_TRUE(s.visible("armies")) << "locking does not hide";
    // A pick is allowed by its layer's flags: armies for an army, points for both a point and the
    // hero. A locked or a hidden layer refuses it.
    EXPECT_FALSE(s.allows(map::Army{"a"}));
    EXPECT_TRUE(s.allows(map::Hero{})) << "the hero lies on points";
    s.toggle_visible("points");
    EXPECT_FALSE(s.locked("points"));
    EXPECT_FALSE(s.allows(map::Point{0}));
    // The order is the priority. The army is locked and the point hidden, so the object is taken;
    // with objects hidden too, nothing is left.
    const std::vector<map::Selection> picks = {map::Army{"a"}, map::Point{0}, map::Object{2}};
    EXPECT_EQ(s.first_pickable(picks), map::Selection(map::Object{2}));
    s.toggle_visible("objects");
    EXPECT_FALSE(s.first_pickable(picks));
    EXPECT_EQ(Set().first_pickable(picks), map::Selection(map::Army{"a"}));
    EXPECT_FALSE(Set().first_pickable({}));
}

TEST(StudioLayers, Solo) {
    const auto all = ids();
    using Shown = std::vector<std::string_view>;
    Set s = Set::defaults();
    s.toggle_locked("armies");
    s.solo("objects", all);
    EXPECT_EQ(shown(s), Shown{"objects"});
    s.solo("objects", all);
    EXPECT_EQ(shown(s), Shown(all.begin(), all.end())) << "twice shows all again";
    EXPECT_TRUE(s.locked("armies")) << "locks stay";

    // Solo goes by what is visible now, not by an earlier call: with objects already alone, it
    // shows all layers.
    Set by_hand;
    for (std::string_view id : all)
        if (id != "objects") by_hand.toggle_visible(id);
    by_hand.solo("objects", all);
    EXPECT_EQ(shown(by_hand), Shown(all.begin(), all.end()));

    // Soloing a hidden layer must show it, not just hide the others.
    Set hidden;
    hidden.toggle_visible("points");
    hidden.solo("points", all);
    EXPECT_EQ(shown(hidden), Shown{"points"});

    Set none;
    // With no layers listed, no state is created, even for the named one.
    none.solo("points", {});
    EXPECT_TRUE(none.states.empty());
}

}  // namespace layers_test
}  // namespace
