// The evolution tree window in scripted frames: platform input fed between
// frames, the drawing read from the paint log. Closing, the view button,
// taps and drags in both views, the band, badges, scrolling and labels.
#include "ui/battle/tree/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "rules/game/game.h"
#include "tree_fixture.h"
#include "ui/art/assets.h"
#include "ui/battle/tree/layout.h"
#include "ui/dialogs/window_input.h"
#include "ui/input/focus.h"
#include "ui/kit/chrome/styled_window.h"

namespace tree_window_test {

namespace evo = ui::evo_tree;
using Kind = ui::paint::Kind;
using Shapes = std::vector<ui::paint::Shape>;

constexpr gfx::Rect AREA{40, 30, 720, 540};
// The helpers below find shapes in the log by exact colour, so these values must equal the ones
// the window draws with. Change both together, or the checks that something is absent would pass
// without testing anything.
constexpr gfx::Color BOX_EDGE{0.85f, 0.85f, 0.85f, 0.8f};
constexpr gfx::Color HUB{0.12f, 0.09f, 0.05f, 1.0f};
constexpr gfx::Color BAND{0.04f, 0.12f, 0.05f, 0.9f};

// The level decides whether a unit can promote, so the tests set it directly.
rules::units::Unit unit(const rules::content::Content& c, std::uint32_t kind, std::int32_t level) {
    rules::units::Unit u =
        rules::units::Unit::make(c, rules::content::UnitId(kind), rules::formation::Row::Front, 0);
    u.level = level;
    return u;
}

// A test opens the tree, runs frame() once to lay it out, then reads positions from the log or the
// model and feeds input at them. Slots such as FOCUS, MODE and PAN are global, so a test may also
// write them between frames.
class TreeWindow : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        content = tree_test::shared_of(tree_test::army_kinds());
        game.content = content;
        // The hero, a Recruit ready to promote, a Squire not yet.
        game.squad = {unit(*content, 1, 3), unit(*content, 10, 2), unit(*content, 20, 1)};
        evo::close();
        evo::SCROLL.slot() = 0;
        // The content rectangle the window gets, and the view under its bar.
        const auto win = ui::chrome::window_grown(AREA, "", 0, true);
        const gfx::Rect c = win.content;
        // The tree takes the right 60% of the content. With content at x = 50 and 700 wide it
        // would start at 50 + 280 = 330 and be 420 - 8 = 412 wide, ending 8 short of the content's
        // edge. These numbers repeat the window's own layout and must follow it.
        tree = {c.x + 0.4f * c.w, c.y + 6, 0.6f * c.w - 8, c.h - 12};
        // The top 32 units are the bar with the view button; the line or the web is drawn below
        // it.
        view = {tree.x, tree.y + 32, tree.w, tree.h - 32};
        clear_log();
    }
    void TearDown() override {
        evo::close();
        WindowInput::TearDown();
    }

    // One frame: the input the script feeds, then the window.
    void frame(const std::function<void()>& feed = {}) {
        // The order matters: the flags are cleared before the feed, so that a script can set
        // SWALLOWED itself, and the log is cleared last, so that it holds this frame's drawing
        // alone. BLOCKED is not reset here.
        next();
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::CLAIMED.slot() = false;
        if (feed) feed();
        clear_log();
        evo::overlay(game, assets, AREA);
    }
    void at(gfx::Vec2 p) { in().mouse = p; }
    void click(gfx::Vec2 p) {
        // Press and release go into separate frames, as the window acts on the release. Afterwards
        // the log shows the release frame, and the pointer stays at p.
        frame([&] {
            at(p);
            button(gfx::MouseButton::Left, true);
        });
        frame([&] { button(gfx::MouseButton::Left, false); });
    }
    // The node boxes in drawing order.
    static std::vector<gfx::Rect> boxes() {
        std::vector<gfx::Rect> out;
        for (const auto& s : log()) {
            // The edge is logged one unit outside the box on each side, so it is shrunk back: an
            // outline at (10, 10) of 42 by 32 gives a box at (11, 11) of 40 by 30.
            if (s.kind == Kind::Outline && s.color == BOX_EDGE)
                out.push_back({s.rect.x + 1, s.rect.y + 1, s.rect.w - 2, s.rect.h - 2});
        }
        return out;
    }
    static gfx::Vec2 middle(gfx::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    // The whole string has to match; a name inside a longer text does not count.
    static bool drew_text(std::string_view text) {
        return std::any_of(log().begin(), log().end(),
                           [&](const auto& s) { return s.kind == Kind::Text && s.text == text; });
    }
    static bool drew_fill(gfx::Color c) {
        return std::any_of(log().begin(), log().end(),
                           [&](const auto& s) { return s.kind == Kind::Fill && s.color == c; });
    }
    // The hub circle belongs to the web, which makes it the sign of which view was drawn.
    static bool drew_hub() {
        return std::any_of(log().begin(), log().end(),
                           [&](const auto& s) { return s.kind == Kind::Circle && s.color == HUB; });
    }
    // Where a placed kind is drawn in the web.
    gfx::Vec2 web_at(evo::Kind kind) const {
        // The inverse of picking a web point: with offset (1, 0) and zoom 40, a kind at (3, 0) is
        // drawn 80 right of the view's middle. Call it after a frame, since the first frame sets
        // the pan, and only for a kind that has a place in the model.
        const evo::WebPan& pan = evo::PAN.slot();
        const gfx::Vec2 p = evo::MODEL.slot()->radial.pos.at(kind);
        return {view.x + view.w / 2 + (p.x - pan.offset.x) * pan.zoom,
                view.y + view.h / 2 + (p.y - pan.offset.y) * pan.zoom};
    }

    std::shared_ptr<const rules::content::Content> content;
    rules::game::Game game;
    ui::assets::Assets assets;
    gfx::Rect tree;
    gfx::Rect view;
};

TEST_F(TreeWindow, ClosesWhenItsIndexFallsOffTheSquad) {
    evo::open(*content, 2, 20, 0);
    frame();
    EXPECT_TRUE(drew_text("Development tree"));
    // Three units become two, so the open index 2 is now one past the end. The window has to
    // notice this before it draws, hence the empty log in the same frame.
    game.squad.pop_back();
    frame();
    EXPECT_FALSE(evo::OPEN.slot());
    EXPECT_FALSE(evo::MODEL.slot());
    EXPECT_TRUE(log().empty());
    frame();
    EXPECT_TRUE(log().empty()) << "closed stays closed";
}

TEST_F(TreeWindow, EscapeClosesUnlessInputIsBlockedOrTaken) {
    evo::open(*content, 1, 10, 0);
    frame([] {
        ui::widgets::BLOCKED.slot() = true;
        press(gfx::Key::Escape);
    });
    EXPECT_TRUE(evo::OPEN.slot());
    // frame() leaves this flag alone, so it must be lowered by hand before the next step.
    ui::widgets::BLOCKED.slot() = false;
    frame([] {
        ui::widgets::SWALLOWED.slot() = true;
        press(gfx::Key::Escape);
    });
    EXPECT_TRUE(evo::OPEN.slot());
    frame([] { press(gfx::Key::Escape); });
    EXPECT_FALSE(evo::OPEN.slot());
    // The key that closes the tree is marked as taken, so that nothing drawn later in the frame
    // acts on it too.
    EXPECT_TRUE(ui::widgets::SWALLOWED.slot());
}

TEST_F(TreeWindow, TheViewButtonActsInTheSameFrame) {
    evo::open(*content, 1, 10, 0);
    frame();
    EXPECT_TRUE(drew_text("Whole tree"));
    EXPECT_FALSE(drew_hub());
    // Ten units into the 32 high bar, which is on the view button.
    click({tree.x + 10, tree.y + 10});
    EXPECT_EQ(evo::MODE.slot(), 1u);
    EXPECT_TRUE(drew_hub()) << "the web is drawn in the frame of the click";
    // The switch asks for a fit through this flag and the pan step clears it once done, so false
    // here means the fit already ran.
    EXPECT_FALSE(evo::WEB_FIT.slot()) << "and fitted in it";
    frame();
    EXPECT_TRUE(drew_text("Back to the line"));
    click({tree.x + 10, tree.y + 10});
    EXPECT_EQ(evo::MODE.slot(), 0u);
    EXPECT_FALSE(drew_hub());
}

TEST_F(TreeWindow, AWebTapFocusesAndReturnsToTheLine) {
    evo::open(*content, 1, 10, 1);
    frame();
    const gfx::Vec2 p = web_at(13);
    ASSERT_GT(p.x, view.x);
    ASSERT_LT(p.y, view.y + view.h);
    // The tap is 3 right and 2 up, about 3.6 units from the node's centre: a near hit is enough to
    // pick it.
    click({p.x + 3, p.y - 2});
    EXPECT_EQ(evo::FOCUS.slot(), 13u);
    EXPECT_EQ(evo::MODE.slot(), 0u);
    // With no separate top set, the line is laid out from the focus again.
    EXPECT_FALSE(evo::VIEW_TOP.slot());
}

TEST_F(TreeWindow, AWebTapFarFromEveryNodeSelectsNothing) {
    evo::open(*content, 1, 10, 1);
    frame();
    const auto& order = evo::MODEL.slot()->radial.order;
    // A point of the view 22 u or more from every node, away from the corner button.
    std::optional<gfx::Vec2> empty;
    // The search steps by 7 and keeps 80 clear at the right and bottom, more than the corner
    // button needs: 48 + 6 = 54 across and 48 + 8 = 56 down.
    for (float y = view.y + 20; y < view.y + view.h - 80 && !empty; y += 7) {
        for (float x = view.x + 20; x < view.x + view.w - 80 && !empty; x += 7) {
            const bool far = std::all_of(order.begin(), order.end(), [&](evo::Kind k) {
                const gfx::Vec2 n = web_at(k);
                // 24 instead of 22 leaves a margin of 2 around the tap radius.
                return std::hypot(n.x - x, n.y - y) > 24;
            });
            if (far) empty = gfx::Vec2{x, y};
        }
    }
    ASSERT_TRUE(empty);
    const evo::WebPan before = evo::PAN.slot();
    // An empty tap doubles a small zoom, 20 to 40 for example, and leaves 30 as it is. This makes
    // sure the test is on the side where nothing changes.
    ASSERT_GE(before.zoom, 24.0f);
    click(*empty);
    EXPECT_EQ(evo::FOCUS.slot(), 10u);
    EXPECT_EQ(evo::MODE.slot(), 1u);
    EXPECT_EQ(evo::PAN.slot().zoom, before.zoom) << "zoomed in enough already";
}

TEST_F(TreeWindow, TheBandOnlyForAPromotableFocus) {
    // The focus is the Recruit's own kind, which is no promotion for it, although its level would
    // allow one.
    evo::open(*content, 1, 10, 0);
    frame();
    EXPECT_FALSE(drew_fill(BAND));
    EXPECT_FALSE(drew_text("can promote now"));
    // 12 is a direct upgrade of 10 and the Recruit is at level 2, so both conditions for the band
    // hold.
    evo::FOCUS.slot() = 12;
    frame();
    EXPECT_TRUE(drew_fill(BAND));
    EXPECT_TRUE(drew_text("can promote now"));
    // The hero is never promoted here, the Squire not before level 2.
    for (const std::size_t at : {std::size_t{0}, std::size_t{2}}) {
        // Index 0 is the hero looking at a Recruit; index 2 is the Squire looking at its own
        // upgrade 21, but at level 1.
        evo::open(*content, at, at == 0 ? 1 : 21, 0);
        evo::FOCUS.slot() = at == 0 ? 10 : 21;
        frame();
        EXPECT_FALSE(drew_fill(BAND)) << at;
    }
}

TEST_F(TreeWindow, TheFollowedLineAndItsBadges) {
    evo::open(*content, 2, 20, 0);
    const evo::Model& m = *evo::MODEL.slot();
    using T = evo::TrunkItem;
    // Each item is a kind, its badge and whether the line goes on through it. 21 leads to nine end
    // forms and 22 only to 23, so the line follows 21 and 22 carries a badge of 1 for the hidden
    // Captain.
    const auto rows = evo::followed_line(m, 20);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<T>{{20, 0, true}}));
    EXPECT_EQ(rows[1], (std::vector<T>{{21, 0, true}, {22, 1, false}}));
    EXPECT_EQ(rows[2].size(), 9u);
    EXPECT_FALSE(rows[2][0].chosen) << "no end form reaches 8 end forms";
    // The line's rows hang from the chosen items; the badge is the hidden count.
    const auto line = evo::line_rows(m, 20);
    // One flat list of 1 + 2 + 9 entries. A link is a position in this list, not a kind: entry 3,
    // the first of the orders, hangs from entry 1, which is kind 21.
    ASSERT_EQ(line.size(), 12u);
    EXPECT_EQ(line[1].link, std::optional<std::size_t>(0));
    EXPECT_EQ(line[2].alt, 1u);
    EXPECT_EQ(line[3].link, std::optional<std::size_t>(1));
    EXPECT_EQ(line[3].columns, 9u);
    frame();
    EXPECT_TRUE(drew_text("+1"));
    EXPECT_TRUE(drew_text("selected"));

    // A long line of wide kinds stops at 12 rows.
    std::vector<tree_test::Kind> kinds;
    // Leaf ids start far above the chain's 100 to 120. Twenty kinds with 8 leaves each use 1000 to
    // 1159, so no id appears twice.
    std::uint32_t leaf = 1000;
    for (std::uint32_t i = 100; i < 120; ++i) {
        // Each kind upgrades into the next one and into 8 end forms. That makes 21 levels down to
        // kind 120, well past the limit of 12.
        tree_test::Kind k{i, {i + 1}};
        for (int j = 0; j < 8; ++j) {
            k.upgrades.push_back(leaf);
            kinds.push_back({leaf++, {}});
        }
        kinds.push_back(k);
    }
    kinds.push_back({120, {}});
    const evo::Model wide = evo::model_of(tree_test::content_of(kinds));
    EXPECT_EQ(evo::followed_line(wide, 100).size(), 12u);
}

TEST_F(TreeWindow, ABadgeNodeRestartsTheLineAndKeepsTheSheet) {
    evo::open(*content, 2, 20, 0);
    frame();
    // Drawn: 21, 22, the nine orders, then the focus 20.
    const auto b = boxes();
    ASSERT_EQ(b.size(), 12u);
    // Box 1 is 22, the item with the badge. Tapping it moves the top of the line but not the
    // focus, unlike a tap on a node without a badge.
    click(middle(b[1]));
    EXPECT_EQ(evo::VIEW_TOP.slot(), std::optional<evo::Kind>(22));
    EXPECT_EQ(evo::FOCUS.slot(), 20u);
    frame();
    EXPECT_TRUE(drew_text("Squire")) << "the sheet and the ancestor band show the Squire";
    EXPECT_TRUE(drew_text("Captain"));
    // The Paladin hangs from 21, which is no longer in a line that starts at 22.
    EXPECT_FALSE(drew_text("Paladin"));
}

TEST_F(TreeWindow, ATapWithin8uAndADragPastIt) {
    evo::open(*content, 1, 10, 0);
    frame();
    // Drawn: 11, 13, 14, 12, 15, then the focus 10.
    const auto b = boxes();
    ASSERT_EQ(b.size(), 6u);
    const gfx::Vec2 p = middle(b[1]);
    frame([&] {
        at(p);
        button(gfx::MouseButton::Left, true);
    });
    // 5 across and 5 down is about 7.1 units, still under the limit of 8.
    frame([&] { at({p.x + 5, p.y + 5}); });
    frame([&] { button(gfx::MouseButton::Left, false); });
    EXPECT_EQ(evo::FOCUS.slot(), 13u);

    const gfx::Vec2 q = middle(b[3]);
    frame([&] {
        at(q);
        button(gfx::MouseButton::Left, true);
    });
    frame([&] { at({q.x, q.y + 12}); });
    // Back at the start the distance is 0 again, so this release is no tap only because the press
    // remembers that it once moved 12.
    frame([&] { at(q); });
    frame([&] { button(gfx::MouseButton::Left, false); });
    EXPECT_EQ(evo::FOCUS.slot(), 13u) << "a drag never taps";
    EXPECT_FALSE(evo::LINE_PRESS.slot());
}

TEST_F(TreeWindow, ShortContentSitsAtTheBottomUnscrolled) {
    evo::open(*content, 1, 50, 0);
    frame();
    EXPECT_EQ(evo::SCROLL.slot(), 0.0f);
    // The wheel turns towards the end, but three boxes are shorter than the view, so the scroll
    // range is empty and stays at 0.
    frame([&] {
        at(middle(view));
        in().wheel = {0, -3};
    });
    EXPECT_EQ(evo::SCROLL.slot(), 0.0f);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 3u);
    float lowest = 0;
    for (const auto& r : b) lowest = std::max(lowest, r.y + r.h);
    // The lowest edge lies in the bottom quarter of the view and still inside it.
    EXPECT_GT(lowest, view.y + view.h * 0.75f);
    EXPECT_LT(lowest, view.y + view.h);
}

TEST_F(TreeWindow, WithoutTheFocusInTheLineItOpensAtTheEnd) {
    // A chain of 30 too tall for the view, and the focus elsewhere.
    auto kinds = tree_test::chain(100, 129);
    kinds.push_back({200, {201}});
    kinds.push_back({201, {}});
    content = tree_test::shared_of(kinds);
    game.content = content;
    game.squad = {unit(*content, 100, 1), unit(*content, 200, 1)};
    evo::open(*content, 1, 201, 0);
    // This has to be set before the first frame, which works out the first scroll. The line then
    // runs from 100 to 129 and the focus 201 has no box in it, so the scroll starts at content
    // height less view height.
    evo::VIEW_TOP.slot() = 100;
    frame();
    const float end = evo::SCROLL.slot();
    EXPECT_GT(end, 0.0f);
    // Already at the end: scrolling further changes nothing; the wheel goes back up.
    frame([&] {
        at(middle(view));
        in().wheel = {0, -2};
    });
    EXPECT_EQ(evo::SCROLL.slot(), end);
    frame([&] {
        at(middle(view));
        in().wheel = {0, 1};
    });
    // One wheel step is 60 units, and a positive wheel lowers the scroll.
    EXPECT_EQ(evo::SCROLL.slot(), end - 60);
    // With the focus in the line: its box is in view.
    evo::open(*content, 0, 100, 0);
    frame();
    // The line grows upwards: the root needs the largest scroll and the last kind a scroll of 0.
    EXPECT_EQ(evo::SCROLL.slot(), end) << "the root sits at the bottom";
    evo::open(*content, 0, 129, 0);
    frame();
    EXPECT_EQ(evo::SCROLL.slot(), 0.0f) << "the last kind sits at the top";
}

TEST_F(TreeWindow, LabelsBelowTheThresholdOnlyForThePathAndThePromotable) {
    evo::open(*content, 1, 13, 1);
    frame();
    // The last field marks the pan as already fitted; without it the next frame would fit the web
    // again and replace the zoom of 30.
    evo::PAN.slot() = evo::WebPan{std::nullopt, {0, 0}, 30, true};
    frame();
    // The first three are the focus 13 and its ancestors 11 and 10. The Archer is off that path
    // and is named because the Recruit can promote into it now.
    for (const char* named : {"Pikeman", "Spearman", "Recruit", "Archer"})
        EXPECT_TRUE(drew_text(named)) << named;
    for (const char* unnamed : {"Wolf", "Squire", "Zealot", "Crossbowman"})
        EXPECT_FALSE(drew_text(unnamed)) << unnamed;
    // Zoomed in around the focus, kinds off its path are named too.
    evo::PAN.slot().offset = evo::MODEL.slot()->radial.pos.at(13);
    evo::PAN.slot().zoom = 90;
    frame();
    EXPECT_TRUE(drew_text("Pikeman"));
    std::size_t others = 0;
    for (const auto& k : tree_test::army_kinds()) {
        // The four kinds named even when zoomed out are skipped; each other name found adds one.
        if (k.id != 13 && k.id != 11 && k.id != 10 && k.id != 12) others += drew_text(k.name);
    }
    EXPECT_GT(others, 0u);
}

TEST_F(TreeWindow, TheOpeningButtonInTheCorner) {
    const gfx::Rect pane{100, 50, 300, 200};
    // Side 36 at k = 1, 4 in from the lower right corner.
    const auto draw = [&] {
        // Clearing here keeps one drawing in the log, so the squares counted below are those of a
        // single icon and not of every call.
        clear_log();
        return evo::pane_button(pane);
    };
    next();
    // The centre of the button: 400 - 4 - 18 = 378 and 250 - 4 - 18 = 228.
    at({100 + 300 - 4 - 18, 50 + 200 - 4 - 18});
    button(gfx::MouseButton::Left, true);
    // The press alone reports nothing; the button answers true in the frame of the release.
    EXPECT_FALSE(draw());
    next();
    button(gfx::MouseButton::Left, false);
    EXPECT_TRUE(draw());
    // The icon: stem, bar and four squares of side 1.2 b / 6.
    std::size_t squares = 0;
    for (const auto& s : log()) {
        if (s.kind == Kind::Outline && s.color == evo::ICON) {
            EXPECT_FLOAT_EQ(s.rect.w, 7.2f);
            ++squares;
        }
    }
    EXPECT_EQ(squares, 4u);
    next();
    at({pane.x + 10, pane.y + 10});
    button(gfx::MouseButton::Left, true);
    EXPECT_FALSE(draw());
    next();
    button(gfx::MouseButton::Left, false);
    EXPECT_FALSE(draw());
}

TEST(TreeLinks, TheControlPointBowsAwayFromTheHub) {
    struct Case {
        gfx::Vec2 a, b, want;
    };
    // The push is 0.3 of the link's length, along the line from the hub to the midpoint. In the
    // first case that direction is (0.6, 0.8), and 0.6 times it gives (0.36, 0.48) to add to (3,
    // 4). A self link has length 0 and so no push.
    const Case cases[] = {
        // Midpoint (3, 4), 5 from the hub; |b - a| = 2: 0.6 further out.
        {{2, 4}, {4, 4}, {3.36f, 4.48f}},
        // The midpoint is the hub: across the link, turned a quarter left.
        {{-2, 0}, {2, 0}, {0, 1.2f}},
        {{0, 3}, {0, -3}, {1.8f, 0}},
        // A self link stays on its kind.
        {{1, 2}, {1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        const gfx::Vec2 got = evo::link_control(c.a, c.b);
        EXPECT_NEAR(got.x, c.want.x, 1e-5) << c.a.x << "," << c.a.y;
        EXPECT_NEAR(got.y, c.want.y, 1e-5) << c.a.x << "," << c.a.y;
    }
}

TEST_F(TreeWindow, TheWebDrawsRingsLinksAndEdges) {
    evo::open(*content, 1, 42, 1);
    frame();
    const evo::Radial& r = evo::MODEL.slot()->radial;
    std::size_t rings = 0;
    std::size_t links = 0;
    std::size_t straight = 0;
    for (const auto& s : log()) {
        if (s.kind != Kind::Polyline) continue;
        if (s.color == gfx::Color{0.6f, 0.5f, 0.3f, 0.1f}) ++rings;
        // Only red and green are compared, so that a link is found whatever its opacity and the
        // opacity can then be checked by itself.
        if (s.color.r == 0.95f && s.color.g == 0.45f) {
            ++links;
            EXPECT_EQ(s.points.size(), 11u);
            EXPECT_EQ(s.color.a, 0.9f) << "the cycle's link touches the focus 42";
            EXPECT_EQ(s.thickness, 2.0f);
        }
        // A straight edge has just its two ends; one bent along the rings has more points and is
        // not counted.
        if (s.points.size() == 2 && s.color == evo::GOLD) ++straight;
    }
    // One entry of the radii gets no ring, so there is one ring fewer than radii.
    EXPECT_EQ(rings, r.radii.size() - 1);
    EXPECT_EQ(links, r.links.size());
    // The step that closes the cycle 40, 41, 42 is kept as a link, apart from the tree's edges, so
    // each kind has one place.
    ASSERT_EQ(r.links, (std::vector<std::pair<evo::Kind, evo::Kind>>{{42, 40}}));
    // On the focus's path, in gold: 40 has one child, joined straight; 41
    // has two, so its edge to 42 bends along the rings.
    EXPECT_EQ(straight, 1u);
}

TEST_F(TreeWindow, TheFitButtonFitsAndPressesNoWeb) {
    evo::open(*content, 1, 13, 1);
    frame();
    const evo::WebPan fitted = evo::PAN.slot();
    // Moved away from the fitted state saved above, so that the click has something to restore.
    evo::PAN.slot().zoom = 100;
    evo::PAN.slot().offset = {2, -3};
    // Side 48 at u = 1, 6 from the right and 8 from the bottom.
    click({view.x + view.w - 6 - 24, view.y + view.h - 8 - 24});
    EXPECT_EQ(evo::PAN.slot().zoom, fitted.zoom);
    EXPECT_EQ(evo::PAN.slot().offset, (gfx::Vec2{0, 0}));
    // The web lies under the button too, so a press there must not also start a tap or a drag on
    // the web.
    EXPECT_EQ(evo::FOCUS.slot(), 13u) << "no tap under the button";
    EXPECT_EQ(evo::MODE.slot(), 1u);
}

}  // namespace tree_window_test
