// The map's picking: the front sprite under a point through the alpha
// masks, the tile a picked building designates, the hover's marks, the
// route click and the keys that break a walk.
#include "ui/map/view/picking.h"

#include <gtest/gtest.h>

#include <memory>

#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/ships.h"
#include "rules/save/load_helpers.h"
#include "runtime/i18n.h"
#include "ui/display/display_follow.h"
#include "ui/draw/sprite_alpha.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;
using ui::cursor::Place;

// The texture id under which store_mask files its masks and which masked quads refer to. MASK + 1
// therefore names a texture that has no mask here.
constexpr std::uint64_t MASK = 0x5eed;

// A mask `width` texels wide and one high, opaque where `opaque` says.
void store_mask(std::vector<bool> opaque) {
    auto m = std::make_shared<ui::sprite_alpha::AlphaMask>();
    m->width = std::uint32_t(opaque.size());
    m->height = 1;
    m->stride = (m->width + 7) / 8;
    m->bits.assign(m->stride, 0);
    for (std::size_t x = 0; x < opaque.size(); ++x)
        if (opaque[x]) m->bits[x / 8] |= std::uint8_t(1u << (x % 8));
    ui::sprite_alpha::MASKS.slot().emplace_back(MASK, std::move(m));
}

// Corners run top left, top right, bottom right, bottom left, the order point_at relies on too.
// Without `masked` the source stays empty and the whole quad can be hit. `texels` is the width of
// the source rectangle and defaults to the 4 texels of the masks stored below.
wv::PickQuad quad(std::uint64_t id, std::array<gfx::Vec2, 4> corners, bool masked = false,
                  float texels = 4) {
    wv::PickQuad q;
    q.target = {wv::PICK_ARMY, id};
    q.corners = corners;
    if (masked) q.source = wv::PickSource{gfx::Rect{0, 0, texels, 1}, MASK};
    return q;
}

constexpr std::array<gfx::Vec2, 4> BOX{{{0, 0}, {20, 0}, {20, 10}, {0, 10}}};
// A sprite drawn in perspective: the top edge narrower than the bottom.
constexpr std::array<gfx::Vec2, 4> TRAPEZOID{{{0, 0}, {20, 0}, {30, 10}, {-10, 10}}};

// Goes the share `a` along the top and the bottom edge, then the share `b` down between those two
// points. In TRAPEZOID both edges are level, so the result lies at the share `a` of the sprite's
// width at that height. For a = 0.375, b = 0.25: 7.5 on top, 5 below, which gives (6.875, 2.5).
gfx::Vec2 point_at(const std::array<gfx::Vec2, 4>& c, float a, float b) {
    const auto lerp = [](gfx::Vec2 p, gfx::Vec2 q, float t) {
        return gfx::Vec2{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    };
    return lerp(lerp(c[0], c[1], a), lerp(c[3], c[2], a), b);
}

// The masks live in shared state that outlasts a test. Clearing them on both sides keeps a mask of
// another test from deciding a pick here, and the ones stored here from reaching later tests.
class FrontPick : public ::testing::Test {
  protected:
    void SetUp() override { ui::sprite_alpha::MASKS.slot().clear(); }
    void TearDown() override { ui::sprite_alpha::MASKS.slot().clear(); }
};

TEST_F(FrontPick, Cases) {
    // Only texel 1 of 4 is opaque. The share 0.375 across is 1.5 texels, the middle of texel 1,
    // and hits; 0.625 is 2.5, in texel 2, and misses; 0.1 is 0.4, in texel 0, and misses. The
    // first two stand mid-texel, so rounding can't move them to a neighbour.
    store_mask({false, true, false, false});
    // The order of the list is the drawing order, back to front: the masked sprite comes last and
    // is asked first. Both points used with this pair lie inside BOX as well, so a clear texel has
    // the plain quad 1 to fall through to.
    const std::vector<wv::PickQuad> back_and_masked = {quad(1, BOX), quad(2, TRAPEZOID, true)};
    struct Case {
        const char* what;
        std::vector<wv::PickQuad> picks;
        gfx::Vec2 point;
        std::uint64_t kind;
        std::uint64_t id;
    };
    // Edges and corners count as inside, while a quad shrunk to one point is not hit even at that
    // point. Each row gives the picks, the point and the target expected.
    const std::vector<Case> cases = {
        {"nothing to pick", {}, {5, 5}, wv::NO_PICK, 0},
        {"inside a plain quad", {quad(1, BOX)}, {5, 5}, wv::PICK_ARMY, 1},
        {"on its edge", {quad(1, BOX)}, {20, 5}, wv::PICK_ARMY, 1},
        {"on its corner", {quad(1, BOX)}, {0, 0}, wv::PICK_ARMY, 1},
        {"outside", {quad(1, BOX)}, {21, 5}, wv::NO_PICK, 0},
        {"four corners in one point",
         {quad(1, {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}})},
         {5, 5},
         wv::NO_PICK,
         0},
        {"the later of two plain quads", {quad(1, BOX), quad(2, BOX)}, {5, 5}, wv::PICK_ARMY, 2},
        {"an opaque texel of the front sprite", back_and_masked, point_at(TRAPEZOID, 0.375f, 0.25f),
         wv::PICK_ARMY, 2},
        {"a clear texel passes on", back_and_masked, point_at(TRAPEZOID, 0.625f, 0.25f),
         wv::PICK_ARMY, 1},
        {"a clear texel with nothing behind",
         {quad(2, TRAPEZOID, true)},
         point_at(TRAPEZOID, 0.1f, 0.75f),
         wv::NO_PICK,
         0},
        {"a texture without a mask counts whole",
         {quad(1, BOX),
          [] {
              // The point (15, 5) would fall on texel 3, which is clear in the stored mask.
              // Getting 3 and not 1 shows that a mask id not found in the list makes the quad
              // solid, and that no other texture's mask is used.
              auto q = quad(3, BOX, true);
              q.source->mask = MASK + 1;
              return q;
          }()},
         {15, 5},
         wv::PICK_ARMY,
         3},
    };
    for (const Case& c : cases) {
        const wv::PickTarget got = wv::front_pick(c.picks, c.point);
        EXPECT_EQ(got.kind, c.kind) << c.what;
        // The id carries no meaning when nothing was picked, so it is compared for real targets
        // only.
        if (c.kind != wv::NO_PICK) {
            EXPECT_EQ(got.id, c.id) << c.what;
        }
    }
}

TEST_F(FrontPick, TheNewestMaskOfATextureCounts) {
    // Both entries share one id and differ in every texel, so the pick tells which one was read: a
    // search that stopped at the first entry would find a clear texel and return no pick.
    store_mask({false, false, false, false});
    store_mask({true, true, true, true});
    EXPECT_EQ(wv::front_pick(std::vector{quad(1, BOX, true)}, {5, 5}).kind, wv::PICK_ARMY);
}

// The demo game with every tile explored.
rules::game::Game open_demo() {
    rules::game::Game g = load_test::demo_game();
    // With the fog off, targets and routes don't depend on what the demo's hero has seen. Tests
    // that need hidden tiles put a new fog in place later.
    g.fog.enabled = false;
    return g;
}

// A tile whose block of 2 x 2 tiles up and to the left can all be targeted.
Tile open_block(const rules::game::Game& g) {
    const auto& m = g.world.map;
    for (std::int32_t y = 2; y < m.height; ++y)
        for (std::int32_t x = 2; x < m.width; ++x) {
            bool all = true;
            for (const Tile t : {Tile{x, y}, Tile{x - 1, y}, Tile{x, y - 1}, Tile{x - 1, y - 1}})
                all = all && rules::game::can_target(g, t) && !g.world.location_covering(t);
            if (all) return {x, y};
        }
    // A fatal assertion can't be used in a function that returns a value, so this only records the
    // failure, and the caller goes on with tile (0, 0).
    ADD_FAILURE() << "no open block";
    return {0, 0};
}

TEST(FootprintTile, TheMiddleElseTheRowsFromTheAnchorUp) {
    rules::game::Game g = open_demo();
    const Tile anchor = open_block(g);
    // This location is never added to the world. footprint_tile works from the anchor and size
    // handed to it, and the map and fog come from `g`.
    rules::world::Location l;
    l.anchor = {anchor.x, anchor.y};
    l.size = {2, 1};
    // The middle of a 2 x 1 footprint is its anchor.
    EXPECT_EQ(wv::footprint_tile(g, l), anchor);

    // With only the row above explored the scan finds it, from the anchor
    // leftwards.
    g.fog = rules::fog::for_scenario(g.world.map, std::span<const rules::fog::RevealPoint>{}, true);
    // The new fog has no reveal points, so the anchor's own row is hidden and the middle no longer
    // qualifies. Marking the left tile first and the right one second shows the order: once both
    // are seen, the tile in the anchor's column wins.
    g.fog.mark(anchor.x - 1, anchor.y - 1);
    EXPECT_EQ(wv::footprint_tile(g, l), (Tile{anchor.x - 1, anchor.y - 1}));
    g.fog.mark(anchor.x, anchor.y - 1);
    EXPECT_EQ(wv::footprint_tile(g, l), (Tile{anchor.x, anchor.y - 1}));

    // A 1 x 1 place scans its own row only.
    l.size = {1, 1};
    // Both tiles of the row above are still marked, so the empty result comes from the smaller
    // size and not from the fog.
    EXPECT_EQ(wv::footprint_tile(g, l), std::nullopt);
}

TEST(PlanClick, PlansConfirmsAndFindsNoWay) {
    const rules::game::Game g = open_demo();
    const Tile hero = rules::game::tile(g);
    Tile reachable = hero;
    // Looks 2 to 7 tiles out along the four axes and keeps the first tile with a route.
    // `reachable` still equal to `hero` means none found yet, which also ends both loops' work
    // after a hit.
    for (std::int32_t d = 2; d < 8 && reachable == hero; ++d)
        for (const Tile t : {Tile{hero.x + d, hero.y}, Tile{hero.x - d, hero.y},
                             Tile{hero.x, hero.y + d}, Tile{hero.x, hero.y - d}})
            if (reachable == hero && !rules::game::route_to(g, t).empty()) reachable = t;
    ASSERT_NE(reachable, hero);
    const Tile off_map{-3, -3};

    std::optional<wv::RoutePlan> plan;
    // The first click on a target stores the plan with the hero's tile and the route; the same
    // click again, with the hero still there, confirms it. The plan is passed by reference and
    // carries the state from click to click, so the order of these calls matters.
    EXPECT_EQ(wv::plan_click(plan, reachable, hero, g, reachable), wv::CLICK_PLANNED);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->target, reachable);
    EXPECT_EQ(plan->from, hero);
    EXPECT_EQ(plan->path, rules::game::route_to(g, reachable));
    EXPECT_EQ(wv::plan_click(plan, reachable, hero, g, reachable), wv::CLICK_CONFIRMS);

    // No way: the plan stays, without its path, and the old target plans anew.
    EXPECT_EQ(wv::plan_click(plan, off_map, hero, g, off_map), wv::CLICK_NO_ROUTE);
    ASSERT_TRUE(plan);
    // The emptied path is what tells a failed click from a planned one: the target still equals
    // `reachable`, yet the next click on it must plan again and not confirm a walk.
    EXPECT_TRUE(plan->path.empty());
    EXPECT_EQ(plan->target, reachable);
    EXPECT_EQ(wv::plan_click(plan, off_map, hero, g, off_map), wv::CLICK_NO_ROUTE);
    EXPECT_EQ(wv::plan_click(plan, reachable, hero, g, reachable), wv::CLICK_PLANNED);

    std::optional<wv::RoutePlan> none;
    EXPECT_EQ(wv::plan_click(none, off_map, hero, g, off_map), wv::CLICK_NO_ROUTE);
    // A failed click creates no plan where there was none, so a caller can still test the optional
    // itself.
    EXPECT_FALSE(none);
}

TEST(CutsWalk, ZoomTurnAndBoundKeys) {
    ui::keymap::reset();
    auto& switches = ui::display::map_switches();
    // Kept so that the shared switch can be put back after the loop. The checks in between are
    // EXPECTs, which don't leave the test early and skip the restoring.
    const bool tilt = switches.tilt_view;
    struct Case {
        ui::keymap::KeyCode key;
        bool flat;
        bool tilted;
    };
    // The two flags give the answer in the flat and in the tilted view. They differ only for E and
    // Q, which spare the walk in the tilted view and break it in the flat one. Keys without a
    // listed binding, such as a space, break it in both.
    const std::vector<Case> cases = {
        {'=', false, false},    {'-', false, false},    {0xffab, false, false},
        {0xffad, false, false}, {'E', true, false},     {'Q', true, false},
        {'M', false, false},    {65289, false, false},   // Minimap, CentreHero: Tab
        {'N', false, false},    {0xffbe, false, false},  // Music, Help: F1
        {0xffbf, false, false}, {0xffc2, false, false},  // Language: F2, QuickSave: F5
        {'A', true, true},      {' ', true, true},      {'1', true, true},
    };
    for (const bool tilted : {false, true}) {
        switches.tilt_view = tilted;
        for (const Case& c : cases)
            EXPECT_EQ(wv::cuts_walk(c.key), tilted ? c.tilted : c.flat)
                << c.key << (tilted ? " tilted" : " flat");
    }
    switches.tilt_view = tilt;

    // A key follows its binding.
    {
        // The inner block ends the mutable borrow of the bindings before cuts_walk is asked about
        // them. Assigning K takes the action away from M, so M then breaks a walk like an unbound
        // key; the reset afterwards gives later tests the default keys back.
        auto b = ui::keymap::BINDINGS.slot().borrow_mut();
        ui::keymap::assign(*b, ui::keymap::Action::Minimap, 'K');
    }
    EXPECT_FALSE(wv::cuts_walk('K'));
    EXPECT_TRUE(wv::cuts_walk('M'));
    ui::keymap::reset();
}

TEST(MapHover, WhatStandsOnATile) {
    rules::game::Game g = open_demo();
    const Tile hero = rules::game::tile(g);
    const auto h = wv::map_hover(g, hero, false);
    // The codes for what stands on a tile, as these tests use them: 0 an army, 1 an army with a
    // meeting waiting, 2 nothing, 3 the hero, 4 the parked ship.
    EXPECT_EQ(h.standing, 3);
    EXPECT_FALSE(h.unexplored);

    // Blocked goes before everything else: the same tile that gave 3 for the hero now reports 2
    // and no place.
    const auto blocked = wv::map_hover(g, hero, true);
    EXPECT_TRUE(blocked.blocked);
    EXPECT_EQ(blocked.standing, 2);
    EXPECT_FALSE(blocked.targetable);
    EXPECT_FALSE(blocked.based);

    EXPECT_TRUE(wv::map_hover(g, {-1, 0}, false).unexplored);

    // A place on an unexplored tile tells nothing of itself.
    ASSERT_FALSE(g.world.locations.empty());
    const auto& l = g.world.locations.front();
    const Tile at{l.anchor.first, l.anchor.second};
    ASSERT_TRUE(g.world.location_covering(at));
    // Checked before the fog changes, so that the empty `based` afterwards can only come from the
    // fog. A set `based` means a place covers the tile, even when its list of armies is empty.
    EXPECT_TRUE(wv::map_hover(g, at, false).based);
    g.fog = rules::fog::for_scenario(g.world.map, std::span<const rules::fog::RevealPoint>{}, true);
    const auto hidden = wv::map_hover(g, at, false);
    EXPECT_TRUE(hidden.unexplored);
    EXPECT_FALSE(hidden.based);
    EXPECT_EQ(hidden.standing, 2);
}

TEST(MapHover, ThePlaceCoveringTheTileAndWhoStandsThere) {
    rules::game::Game g = open_demo();
    ASSERT_GE(g.world.armies.size(), 2u);
    const Tile hero = rules::game::tile(g);
    // The list's size stands for "not found". The place must not be anchored on the hero's tile,
    // or the hover would report the hero there and not the army moved onto it.
    std::size_t at = g.world.locations.size();
    for (std::size_t i = 0; i < g.world.locations.size() && at == g.world.locations.size(); ++i) {
        const auto& l = g.world.locations[i];
        if (Tile{l.anchor.first, l.anchor.second} != hero) at = i;
    }
    ASSERT_LT(at, g.world.locations.size());
    auto& l = g.world.locations[at];
    const Tile tile{l.anchor.first, l.anchor.second};
    l.kind = rules::world::LocationKind::Camp;
    l.owner = rules::world::NeutralOwner{};
    l.attitude = -4;
    l.cleared = false;
    l.garrison = {rules::world::Troop{}};
    // Two armies stationed there, the second with a meeting waiting and
    // standing on the tile itself.
    for (auto& a : g.world.armies) a.mind.standing.reset();
    auto& first = g.world.armies[0];
    auto& second = g.world.armies[1];
    // An army belongs to a place through the index of that place, not through its position:
    // `first` stays where it was and is still expected in the list. The list follows the order of
    // the world's armies.
    first.mind.standing = at;
    first.attitude = -2;
    second.mind.standing = at;
    second.attitude = 3;
    second.id = 42;
    const auto [x, y] = g.world.map.center(tile.x, tile.y);
    second.pos = {x, y};
    // A mark names an army by its id, here 42, and not by its index, which is 1. It turns on
    // `talk` for that army alone.
    g.meeting_marks = std::vector<std::uint8_t>{42};

    const ui::cursor::Hover h = wv::map_hover(g, tile, false);
    ASSERT_TRUE(h.based);
    ASSERT_EQ(h.based->size(), 2u);
    EXPECT_EQ((*h.based)[0].attitude, -2);
    EXPECT_FALSE((*h.based)[0].talk);
    EXPECT_EQ((*h.based)[1].attitude, 3);
    EXPECT_TRUE((*h.based)[1].talk);
    EXPECT_TRUE(h.guarded);
    EXPECT_TRUE(h.neutral);
    EXPECT_EQ(h.place, Place::Fort);  // a camp counts as a fort
    EXPECT_EQ(h.place_attitude, -4);
    EXPECT_EQ(h.standing, 1);
    EXPECT_EQ(h.army_attitude, 3);

    // A fallen garrison, or a cleared place, leaves no guard.
    l.garrison[0].died_at = 10;
    EXPECT_FALSE(wv::map_hover(g, tile, false).guarded);
    // The dead troop is revived before `cleared` is set, so that each of the two checks has a
    // single reason for the missing guard.
    l.garrison[0].died_at.reset();
    l.cleared = true;
    EXPECT_FALSE(wv::map_hover(g, tile, false).guarded);

    // Aboard the ship a bridge tells nothing.
    l.kind = rules::world::LocationKind::WoodenBridge;
    // The second army still stands on the tile, yet the hover reports nothing there: aboard, a
    // bridge hides the army as well as itself.
    g.ship = rules::ships::Ship{hero, true};
    const ui::cursor::Hover bridge = wv::map_hover(g, tile, false);
    EXPECT_FALSE(bridge.based);
    EXPECT_EQ(bridge.standing, 2);
    EXPECT_FALSE(bridge.unexplored);
    EXPECT_FALSE(bridge.blocked);
    EXPECT_FALSE(bridge.targetable);
}

TEST(HoverLook, Marks) {
    const rules::game::Game g = open_demo();
    const auto based = [](std::vector<ui::cursor::BasedArmy> armies, Place place,
                          bool garrison = false, std::int8_t attitude = 1) {
        ui::cursor::Hover h;
        h.based = std::move(armies);
        h.place = place;
        h.guarded = garrison;
        h.place_attitude = attitude;
        return h;
    };
    const auto standing = [](std::uint8_t on, bool targetable = false) {
        ui::cursor::Hover h;
        h.standing = on;
        h.targetable = targetable;
        return h;
    };
    struct Case {
        const char* what;
        ui::cursor::Hover hover;
        std::optional<std::string_view> sprite;
    };
    // An attitude of 0 or less is hostile. It marks a village through a based army and a castle or
    // camp through its garrison. A bridge is guarded by any army, even at attitude 5, and ruins by
    // any garrison, even at 3, but not by an army based there.
    const std::vector<Case> cases = {
        {"an open tile", standing(2, true), "Selection-0"},
        {"a closed tile", standing(2, false), std::nullopt},
        {"the hero", standing(3, true), std::nullopt},
        {"an army", standing(0), "Selection-0"},
        {"the parked ship", standing(4), "Selection-0"},
        {"a free village", based({}, Place::Village), "Selection-0"},
        {"a village held by a hostile army", based({{0, false}}, Place::Village), "Selection-1"},
        {"a village with a friend", based({{1, false}}, Place::Village), "Selection-0"},
        {"a bridge with any army", based({{5, true}}, Place::StoneBridge), "Selection-1"},
        {"a friendly castle's garrison", based({}, Place::Castle, true, 1), "Selection-0"},
        {"a hostile castle's garrison", based({}, Place::Castle, true, 0), "Selection-1"},
        {"a camp counts as a fort", based({}, Place::Camp, true, -2), "Selection-1"},
        {"guarded ruins", based({}, Place::Ruins, true, 3), "Selection-1"},
        {"ruins left empty", based({{-1, false}}, Place::Ruins, false), "Selection-0"},
        {"a hostile army at a tavern is no guard", based({{-3, false}}, Place::Other),
         "Selection-0"},
    };
    for (const Case& c : cases) {
        const auto look = wv::hover_look(g, {1, 1}, c.hover);
        EXPECT_EQ(look.sprite, c.sprite) << c.what;
        if (c.sprite == "Selection-1") {
            EXPECT_EQ(look.color, wv::SELECTION_GUARDED) << c.what;
        }
        if (c.sprite == "Selection-0") {
            EXPECT_EQ(look.color, wv::SELECTION_FREE) << c.what;
        }
    }
    ui::cursor::Hover on_hero = based({{0, false}}, Place::Village);
    // The hostile army in the village would give Selection-1, but the hero standing on the tile
    // comes first and leaves no mark.
    on_hero.standing = 3;
    EXPECT_EQ(wv::hover_look(g, {1, 1}, on_hero).sprite, std::nullopt);
}

TEST(HintText, EnglishThroughTheCatalogue) {
    i18n::set_lang(i18n::Lang::En);
    EXPECT_EQ(wv::hint_text(wv::SPELL_CANCEL_HINT), "Cancel: right click or ESC");
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(wv::hint_text(wv::SPELL_TARGET_HINT), "Выберите цель для заклинания!");
    // The chosen language outlives the test, so it is set back to English for tests that compare
    // English texts.
    i18n::set_lang(i18n::Lang::En);
}

}  // namespace
