// The evolution tree's model: the graph, the leaf counts and their cap, the
// forest with its second pass for cycles and its cap, the rings and angles,
// links, chains, the first view and the state that opening resets.
#include "ui/battle/tree/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tree_fixture.h"
#include "ui/battle/tree/state.h"

namespace tree_model_test {

namespace evo = ui::evo_tree;
using tree_test::content_of;
using tree_test::Kind;

constexpr float PI = std::numbers::pi_v<float>;

evo::Model model_of(const std::vector<Kind>& kinds) {
    return evo::model_of(content_of(kinds));
}

float angle_of(gfx::Vec2 p) {
    float a = std::atan2(p.y, p.x);
    if (a < 0) a += 2 * PI;
    return a;
}

TEST(TreeModel, OneRootWithThreeChildren) {
    const evo::Model m = model_of({{1, {2, 3, 4}}, {2, {}}, {3, {}}, {4, {}}});
    const evo::Radial& r = m.radial;
    ASSERT_EQ(r.radii.size(), 3u);
    EXPECT_FLOAT_EQ(r.radii[0], 0.0f);
    EXPECT_FLOAT_EQ(r.radii[1], 2.0f);
    EXPECT_NEAR(r.radii[2], 3.9f, 1e-5);
    EXPECT_NEAR(r.outer, 3.9f, 1e-5);
    EXPECT_EQ(r.order, (std::vector<evo::Kind>{1, 2, 3, 4}));
    EXPECT_EQ(r.roots, (std::vector<evo::Kind>{1}));
    EXPECT_NEAR(r.pos.at(1).x, 0.0f, 1e-5);
    EXPECT_NEAR(r.pos.at(1).y, 2.0f, 1e-5);
    const float want[] = {11 * PI / 6, PI / 2, 7 * PI / 6};
    for (evo::Kind k = 2; k <= 4; ++k) {
        const gfx::Vec2 p = r.pos.at(k);
        EXPECT_NEAR(std::hypot(p.x, p.y), 3.9f, 1e-4) << k;
        EXPECT_NEAR(angle_of(p), want[k - 2], 1e-4) << k;
        EXPECT_EQ(r.ring.at(k), 2u);
        EXPECT_EQ(r.parent.at(k), 1u);
    }
    EXPECT_TRUE(r.links.empty());
    EXPECT_EQ(m.leaves.at(1), 3u);
    EXPECT_EQ(m.leaves.at(2), 1u);
}

TEST(TreeModel, ContentWithoutUpgrades) {
    const evo::Model m = model_of({{1, {}}, {2, {}}});
    EXPECT_TRUE(m.graph.children.empty());
    EXPECT_TRUE(m.graph.nodes().empty());
    EXPECT_TRUE(m.leaves.empty());
    EXPECT_EQ(m.radial.radii, std::vector<float>{0.0f});
    EXPECT_EQ(m.radial.outer, 0.0f);
    EXPECT_TRUE(m.radial.pos.empty());
    EXPECT_FALSE(evo::open_view(m.radial, m.graph.children, 1));
}

TEST(TreeModel, RepeatedAndUnknownUpgradesGiveOneEdge) {
    const evo::Graph g =
        evo::graph_of(content_of({{5, {7, 7, 99, std::nullopt}}, {6, {7}}, {7, {}}, {4, {7, 5}}}));
    EXPECT_EQ(g.children.at(5), (std::vector<evo::Kind>{7}));
    EXPECT_EQ(g.children.at(4), (std::vector<evo::Kind>{7, 5}));
    // Parents ascending whatever the table order.
    EXPECT_EQ(g.parents.at(7), (std::vector<evo::Kind>{4, 5, 6}));
    EXPECT_FALSE(g.parents.contains(99));
    EXPECT_EQ(g.nodes(), (std::vector<evo::Kind>{4, 5, 6, 7}));
}

TEST(TreeModel, ACycleIsRootedAtItsLowestMemberWithChildren) {
    // 1 -> 2 is an ordinary tree; 5 -> 6 -> 7 -> 5 has no parentless kind.
    const evo::Model m = model_of({{1, {2}}, {2, {}}, {7, {5}}, {6, {7}}, {5, {6}}});
    const evo::Radial& r = m.radial;
    EXPECT_EQ(r.roots, (std::vector<evo::Kind>{1, 5}));
    EXPECT_EQ(r.order, (std::vector<evo::Kind>{1, 2, 5, 6, 7}));
    EXPECT_EQ(r.ring.at(5), 1u);
    EXPECT_EQ(r.ring.at(6), 2u);
    EXPECT_EQ(r.ring.at(7), 3u);
    EXPECT_EQ(r.links, (std::vector<std::pair<evo::Kind, evo::Kind>>{{7, 5}}));
    EXPECT_EQ(m.leaves.at(5), 1u) << "a cycle has no leaf; the count is at least 1";
    EXPECT_EQ(evo::chain_to(m.graph, 7), (std::vector<evo::Kind>{5, 6, 7}));
    EXPECT_EQ(evo::chain_to(m.graph, 5), (std::vector<evo::Kind>{6, 7, 5}));
    EXPECT_EQ(evo::chain_to(m.graph, 2), (std::vector<evo::Kind>{1, 2}));
    EXPECT_EQ(evo::chain_to(m.graph, 1), (std::vector<evo::Kind>{1}));
}

TEST(TreeModel, ASelfUpgradeLinksAKindToItself) {
    const evo::Model m = model_of({{3, {3, 4}}, {4, {}}});
    EXPECT_EQ(m.radial.roots, (std::vector<evo::Kind>{3})) << "placed by the second pass";
    EXPECT_EQ(m.radial.links, (std::vector<std::pair<evo::Kind, evo::Kind>>{{3, 3}}));
    EXPECT_EQ(m.radial.parent.at(4), 3u);
}

TEST(TreeModel, TheCapsOfTheForestAndTheSearches) {
    // A chain of 450: the forest places exactly 400; reach stops expanding at 400.
    {
        const evo::Model m = model_of(tree_test::chain(1, 450));
        const evo::Radial& r = m.radial;
        EXPECT_EQ(r.order.size(), 400u);
        EXPECT_EQ(r.pos.size(), 400u);
        EXPECT_TRUE(r.pos.contains(400));
        EXPECT_FALSE(r.pos.contains(401));
        EXPECT_FALSE(r.ring.contains(450));
        for (const auto& [a, b] : r.links) EXPECT_TRUE(a <= 400 && b <= 400);
        EXPECT_EQ(evo::reach(m.graph.children, 1).size(), 400u);
        EXPECT_EQ(evo::reach(m.graph.children, 449).size(), 2u);
        EXPECT_EQ(m.leaves.at(1), 1u) << "the end lies past the cap";
        EXPECT_EQ(r.radii.size(), 401u);
    }
    // A fan of 500: an expanded kind adds all its children, the forest stops at 400.
    {
        std::vector<Kind> kinds{{1, {}}};
        for (std::uint32_t i = 2; i <= 501; ++i) {
            kinds[0].upgrades.push_back(i);
            kinds.push_back({i, {}});
        }
        // A second root that finds the forest full.
        kinds.push_back({600, {601}});
        kinds.push_back({601, {}});
        const evo::Model m = model_of(kinds);
        EXPECT_EQ(evo::reach(m.graph.children, 1).size(), 501u);
        EXPECT_EQ(m.leaves.at(1), 500u);
        EXPECT_EQ(m.radial.order.size(), 400u);
        EXPECT_TRUE(m.radial.pos.contains(400));
        EXPECT_FALSE(m.radial.pos.contains(401));
        EXPECT_FALSE(m.radial.pos.contains(600));
        EXPECT_EQ(m.radial.roots, (std::vector<evo::Kind>{1}));
    }
}

TEST(TreeModel, RelaxationOpensACrowdedRing) {
    // Ring 2 holds one kind of root 1 and twelve of root 50, whose wedge
    // gives them less than a node's arc each; relaxing the ring opens every
    // gap, the wrap-around one included.
    std::vector<Kind> kinds{{1, {2}}, {2, {}}, {50, {}}};
    for (std::uint32_t i = 10; i < 22; ++i) {
        kinds[1].upgrades.push_back(i);
        kinds.push_back({i, {}});
    }
    for (std::uint32_t i = 60; i < 72; ++i) {
        kinds[2].upgrades.push_back(i);
        kinds.push_back({i, {}});
    }
    const evo::Model m = model_of(kinds);
    const evo::Radial& r = m.radial;
    const float g = 1.5f / r.radii[2];
    std::vector<float> angles;
    for (const evo::Kind k : r.order) {
        if (r.ring.at(k) == 2) angles.push_back(angle_of(r.pos.at(k)));
    }
    ASSERT_EQ(angles.size(), 13u);
    std::sort(angles.begin(), angles.end());
    for (std::size_t i = 1; i < angles.size(); ++i) {
        EXPECT_GT(angles[i] - angles[i - 1], 0.95f * g) << i;
    }
    EXPECT_GT(angles.front() + 2 * PI - angles.back(), 0.95f * g);
    // The ring below keeps the angles its wedges gave.
    EXPECT_EQ(r.ring.at(10), 3u);
}

TEST(TreeModel, TheFirstViewFramesAKindWithItsNeighbours) {
    const evo::Model m = model_of({{1, {2, 3, 4}}, {2, {5}}, {3, {}}, {4, {}}, {5, {}}});
    const evo::Radial& r = m.radial;
    // A kind with upgrades and a parent: between the parent and the upgrades' mean.
    const auto v = evo::open_view(r, m.graph.children, 2);
    ASSERT_TRUE(v);
    const gfx::Vec2 q = r.pos.at(1);
    const gfx::Vec2 t = r.pos.at(5);
    EXPECT_NEAR(v->centre.x, (q.x + t.x) / 2, 1e-5);
    EXPECT_NEAR(v->centre.y, (q.y + t.y) / 2, 1e-5);
    const float far =
        std::max({std::hypot(q.x - v->centre.x, q.y - v->centre.y),
                  std::hypot(t.x - v->centre.x, t.y - v->centre.y),
                  std::hypot(r.pos.at(2).x - v->centre.x, r.pos.at(2).y - v->centre.y)});
    EXPECT_NEAR(v->radius, far, 1e-5);
    // A leaf without a placed parent... is not possible; a root alone frames itself and its
    // upgrades.
    const auto leaf = evo::open_view(r, m.graph.children, 3);
    ASSERT_TRUE(leaf);
    const gfx::Vec2 p3 = r.pos.at(3);
    EXPECT_NEAR(leaf->centre.x, (q.x + p3.x) / 2, 1e-5);
    EXPECT_FALSE(evo::open_view(r, m.graph.children, 77));
}

TEST(TreeModel, TheSameContentGivesTheSameModel) {
    // A tangle of 300 kinds from a fixed generator: fans, chains and cycles.
    std::vector<Kind> kinds;
    std::uint32_t x = 12345;
    const auto next = [&] {
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7fff;
    };
    for (std::uint32_t i = 1; i <= 300; ++i) {
        Kind k{i, {}};
        const std::uint32_t n = next() % 4;
        for (std::uint32_t j = 0; j < n; ++j) k.upgrades.push_back(1 + next() % 320);
        kinds.push_back(k);
    }
    const evo::Model a = model_of(kinds);
    const evo::Model b = model_of(kinds);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.radial.order.empty());
}

TEST(TreeState, OpeningBuildsTheModelAndResetsTheStatics) {
    const rules::content::Content content = content_of({{1, {2}}, {2, {}}});
    evo::open(content, 2, 1, 0);
    const std::shared_ptr<const evo::Model> first = evo::MODEL.slot();
    ASSERT_TRUE(first);
    EXPECT_EQ(evo::OPEN.slot(), std::optional<std::size_t>(2));
    EXPECT_FALSE(evo::WEB_FIT.slot()) << "the line view opens without a fit";
    // The views run for a while.
    evo::FOCUS.slot() = 2;
    evo::MODE.slot() = 1;
    evo::VIEW_TOP.slot() = 2;
    evo::SCROLL_INIT.slot() = true;
    evo::SCROLL.slot() = 30.0f;
    evo::LINE_PRESS.slot() = evo::LinePress{{1, 1}, {2, 2}, true};
    evo::PAN.slot() = evo::WebPan{std::nullopt, {3, 4}, 50.0f, true};
    // A frame holding the old model keeps it while the tree reopens.
    const std::shared_ptr<const evo::Model> held = first;
    evo::open(content, 1, 2, 1);
    EXPECT_NE(evo::MODEL.slot(), first);
    EXPECT_EQ(*evo::MODEL.slot(), *held);
    EXPECT_EQ(evo::OPEN.slot(), std::optional<std::size_t>(1));
    EXPECT_EQ(evo::FOCUS.slot(), 2u);
    EXPECT_EQ(evo::MODE.slot(), 1u);
    EXPECT_TRUE(evo::WEB_FIT.slot());
    EXPECT_FALSE(evo::VIEW_TOP.slot());
    EXPECT_FALSE(evo::SCROLL_INIT.slot());
    EXPECT_EQ(evo::SCROLL.slot(), 30.0f) << "the scroll is placed anew, not reset";
    EXPECT_FALSE(evo::LINE_PRESS.slot());
    EXPECT_EQ(evo::PAN.slot(), evo::WebPan{});

    evo::VIEW_TOP.slot() = 1;
    evo::SCROLL_INIT.slot() = true;
    evo::to_line();
    EXPECT_EQ(evo::MODE.slot(), 0u);
    EXPECT_FALSE(evo::VIEW_TOP.slot());
    EXPECT_FALSE(evo::SCROLL_INIT.slot());
    EXPECT_TRUE(evo::MODEL.slot()) << "switching views keeps the model";

    evo::close();
    EXPECT_FALSE(evo::OPEN.slot());
    EXPECT_FALSE(evo::MODEL.slot());
    EXPECT_TRUE(held) << "a frame's share outlives the close";
}

}  // namespace tree_model_test
