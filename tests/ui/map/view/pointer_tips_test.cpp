// What the pointer finds over the map: the click target on a touch layout,
// the aim's mark and hint, the tooltip chosen under the pointer and an
// army's screen point in the flat and the tilted view.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ka/data/spells.h"
#include "rules/content/content.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/display/display_follow.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/view/hover.h"
#include "ui/map/view/picking.h"
#include "ui/map/view/tooltips.h"

namespace {

namespace wv = ui::world_view;
using rules::map::Tile;
using scene_test::explore_all;
using scene_test::game_of;

// The fog keeps one bit a tile, row after row, in words of 64 bits. On a map 10 wide the tile (6,
// 6) is bit 66: word 1, bit 2. Only that bit is cleared, so the tiles around it stay explored.
void unexplore(rules::game::Game& g, std::int32_t x, std::int32_t y) {
    const auto i = static_cast<std::size_t>(x + y * g.fog.width);
    g.fog.bits[i / 64] &= ~(std::uint64_t{1} << (i % 64));
}

// Builds the army without adding it to the game, so a test can change it before pushing it. The id
// is what events and marks refer to; the index in the list, which picks and army_pointer use, is
// decided by the order of pushing.
rules::world::Army army_at(rules::game::Game& g, Tile t, std::uint32_t id, const char* name) {
    rules::world::Army a;
    const auto c = g.world.map.center(t.x, t.y);
    a.pos = {c.first, c.second};
    a.id = id;
    a.uid = 100 + id;
    a.name = name;
    a.attitude = -1;
    return a;
}

TEST(ClickTarget, ATouchBesideAnArmyTakesItsTile) {
    rules::game::Game g = game_of(20, 20);
    g.world.armies.push_back(army_at(g, {9, 9}, 1, "On the tile"));
    const Tile clicked{5, 5};
    // Figure boxes 40 x 50 with their feet at the bottom middle.
    const std::vector<wv::ArmyTapTarget> boxes = {
        {{100, 100, 40, 50}, {6, 5}, {120, 150}},
        {{110, 100, 40, 50}, {7, 5}, {130, 150}},
        {{300, 100, 40, 50}, {8, 5}, {320, 150}},
    };
    struct Case {
        const char* what;
        bool tilted;
        float dp;
        Tile clicked;
        gfx::Vec2 pointer;
        Tile want;
    };
    // The left fifth of a box, 8 of 40, and the top 0.15, 7.5 of 50, don't count. So x = 112
    // misses the second box, which starts at 118, and 305 misses the third, which starts at 308.
    // At x = 127 the feet are 7 and 3 away and the second wins; at 125 both are 5 away and the
    // earlier entry wins.
    const Case cases[] = {
        {"inside the first box only", false, 2, clicked, {112, 140}, {6, 5}},
        {"in both: the nearer foot", false, 2, clicked, {127, 140}, {7, 5}},
        {"in both, feet as near: the first", false, 2, clicked, {125, 150}, {6, 5}},
        {"in the left fifth: outside", false, 2, clicked, {305, 140}, clicked},
        {"above 0.15 of the height: outside", false, 2, clicked, {320, 105}, clicked},
        {"a mouse layout", false, 0, clicked, {112, 140}, clicked},
        {"the tilted view", true, 2, clicked, {112, 140}, clicked},
        {"an army on the clicked tile", false, 2, {9, 9}, {112, 140}, {9, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wv::click_target(g, c.tilted, c.dp, c.clicked, c.pointer, boxes), c.want)
            << c.what;
}

// A game with the hero at (1, 1), one spell of id 9 and one hostile army at (4, 1). The member `g`
// is initialised before the constructor's body runs, so the body can fill it although it is
// declared further down.
struct Aiming : ::testing::Test {
    Aiming() {
        explore_all(g);
        std::vector<ka::data::SpellDef> spells(1);
        spells[0].id = 9;
        spells[0].name = "Curse";
        g.content = std::make_shared<const rules::content::Content>(
            std::vector<ka::data::UnitDef>{}, std::vector<ka::data::ArtefactDef>{}, spells,
            ka::data::GlobalOptions{}, true, 6);
        // The "#2" is part of the stored name only; the hint is expected to show "Wolves".
        g.world.armies.push_back(army_at(g, {4, 1}, 1, "Wolves#2"));
    }
    rules::game::Game g = game_of(10, 10);
};

TEST_F(Aiming, MarkByWhatTheAimFinds) {
    struct Case {
        const char* what;
        std::optional<Tile> pointed;
        bool free;
        std::uint8_t tag;
        std::optional<gfx::Color> colour;  // none: no sprite
    };
    // Two outcomes leave no sprite with tag 0, the hero's own tile and a busy hero, while a
    // missing tile alone gives tag 2. A refused target still gets the sprite, in another colour.
    const Case cases[] = {
        {"an army to curse", Tile{4, 1}, true, 0, wv::AIM_VALID},
        {"empty land in reach", Tile{6, 6}, true, 0, wv::AIM_REFUSED},
        {"the hero's own tile", Tile{1, 1}, true, 0, std::nullopt},
        {"the hero busy", Tile{4, 1}, false, 0, std::nullopt},
        {"no tile", std::nullopt, true, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        const wv::HoverMark m = wv::aim_mark(g, c.pointed, c.free, false);
        EXPECT_EQ(m.tag, c.tag) << c.what;
        EXPECT_EQ(m.sprite.has_value(), c.colour.has_value()) << c.what;
        if (c.colour) {
            EXPECT_EQ(*m.sprite, "Selection-2") << c.what;
            EXPECT_EQ(m.color, *c.colour) << c.what;
        }
    }
    // The same tile gave the refused mark a moment ago. Once hidden it gives no mark at all, so
    // reach here depends on the tile being explored.
    unexplore(g, 6, 6);
    EXPECT_FALSE(wv::aim_mark(g, Tile{6, 6}, true, false).sprite) << "out of reach";
}

TEST_F(Aiming, TheHintNamesTheSpellAndTheTarget) {
    // Flattens the hint to its texts. A missing hint becomes an empty list, so a failed comparison
    // prints plainly and nothing is read from an empty optional.
    const auto texts = [&](std::optional<Tile> at) {
        std::vector<std::string> out;
        const std::optional<ui::widgets::TipLines> lines = wv::spell_hint(g, 9, at);
        if (lines)
            for (const auto& l : *lines) out.push_back(l.text);
        return out;
    };
    // With a target the hint has four lines, the army's name being the third; without one, on
    // empty land or with no tile, it has three. The spell's name leads in both.
    EXPECT_EQ(texts(Tile{4, 1}),
              (std::vector<std::string>{"Curse", "The spell's target is picked -", "Wolves",
                                        "Cancel: right click or ESC"}));
    const std::vector<std::string> none{"Curse", "Pick a target for the spell!",
                                        "Cancel: right click or ESC"};
    EXPECT_EQ(texts(Tile{6, 6}), none);
    EXPECT_EQ(texts(std::nullopt), none);
    EXPECT_FALSE(wv::spell_hint(g, 10, Tile{4, 1})) << "a spell the game does not know";

    // A friendly army that a map event waits to meet is refused, in red.
    rules::world::Army friends = army_at(g, {5, 1}, 2, "Pilgrims");
    // The relation makes the army friendly although army_at gave it the attitude -1. It is set
    // before the push because the list takes a copy.
    friends.ai.relations[0] = 1;
    g.world.armies.push_back(friends);
    ka::kam::Event meeting;
    meeting.kind = 1;  // a global event
    // Ties the event to the army by its id, 2. The refusal needs this waiting event as well as the
    // friendship: after the script is dropped below, the same friendly army is accepted.
    meeting.conditions.meet_army = 2;
    g.clock.minutes = 8 * 60;  // past the first hour's firing guard
    g.script = rules::game::Boxed<rules::events::EventEngine>{
        rules::events::EventEngine::from_parts({meeting}, {}, 0, 0)};
    EXPECT_EQ(texts(Tile{5, 1}),
              (std::vector<std::string>{"Curse",
                                        "Friendly characters cannot be the target of evil spells!",
                                        "Cancel: right click or ESC"}));
    EXPECT_EQ((*wv::spell_hint(g, 9, Tile{5, 1}))[1].colour,
              (gfx::Color{1.0f, 0.33f, 0.25f, 1.0f}));
    g.script.reset();
    EXPECT_EQ(texts(Tile{5, 1})[1], "The spell's target is picked -") << "no meeting waits";
}

// The map of 40 x 30 on a 1280 x 800 screen, the hero at (10, 10).
struct PointerOver : ::testing::Test {
    PointerOver() {
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        g.pos = g.world.map.center(10, 10);
        g.hero_name = "Arlen";
        explore_all(g);
    }
    ~PointerOver() override {
        ui::frame_state::SCREEN.slot() = {};
        ui::widgets::POINTER.slot().reset();
        ui::display::map_switches().tilt_view = tilt;
    }
    // Built anew on each call, so a change of the tilt switch or of the hero's position shows at
    // once. Points taken from `at` before such a change belong to the old view and must be
    // computed again.
    wv::Camera camera() const {
        return wv::Camera::looking_at(g, 1.0f, {g.pos.first, g.pos.second});
    }
    gfx::Vec2 at(Tile t) const {
        const auto c = g.world.map.center(t.x, t.y);
        return camera().screen_at({c.first, c.second});
    }
    // Sets the shared pointer and passes the same point, so the two can't disagree. An empty
    // result means that no tooltip was chosen.
    std::optional<std::string> title_at(gfx::Vec2 p, std::span<const wv::PickQuad> picks = {}) {
        ui::widgets::POINTER.slot() = p;
        const std::optional<wv::Tooltip> tip = wv::choose_tooltip(g, camera(), p, picks);
        if (!tip) return std::nullopt;
        return tip->title;
    }
    rules::game::Game g = game_of(40, 30);
    bool tilt = ui::display::map_switches().tilt_view;
};

TEST_F(PointerOver, TheTooltipChosen) {
    g.hero_name = "Arlen";
    g.world.armies.push_back(army_at(g, {13, 10}, 1, "Wolves"));
    g.world.armies.push_back(army_at(g, {13, 12}, 2, "Hidden"));
    unexplore(g, 13, 12);
    rules::world::Location village;
    village.kind = rules::world::LocationKind::Village;
    village.name = "Oakford";
    village.anchor = {16, 10};
    village.size = {2, 1};
    g.world.locations.push_back(village);
    // The covering map leads from a tile to an index in `locations`, so the village must be pushed
    // first to be 0 and the fort second to be 1. The village is 2 wide and reaches left from its
    // anchor: (16, 10) and (15, 10).
    g.world.covering[{16, 10}] = 0;
    g.world.covering[{15, 10}] = 0;
    rules::world::Location fort = village;
    fort.kind = rules::world::LocationKind::Fort;
    fort.name = "Stonewatch";
    fort.anchor = {10, 14};
    fort.size = {1, 1};
    g.world.locations.push_back(fort);
    g.world.covering[{10, 14}] = 1;
    // The largest id is put in the middle, so taking the first or the last guard would give a
    // wrong name. The guards stand at (2, 2), away from the fort, and belong to it only through
    // `standing`.
    for (std::uint32_t id : {7u, 9u, 8u}) {
        rules::world::Army a = army_at(g, {2, 2}, id, "Guard");
        a.name = "Guard " + std::to_string(id);
        a.mind.standing = 1;
        g.world.armies.push_back(a);
    }
    const float lift = 12.0f;  // 12 of 32 pixels a tile
    struct Case {
        const char* what;
        gfx::Vec2 pointer;
        std::optional<std::string> title;
    };
    const gfx::Vec2 hero = at({10, 10});
    const gfx::Vec2 wolves = at({13, 10});
    const Case cases[] = {
        {"the hero's raised point", {hero.x, hero.y - lift}, "Hero's army"},
        {"22 pixels from it", {hero.x + 21.5f, hero.y - lift}, "Hero's army"},
        {"an army's raised point", {wolves.x + 5, wolves.y - lift}, "Wolves"},
        {"an unexplored army", at({13, 12}), std::nullopt},
        {"a village's cell", at({15, 10}), "Oakford"},
        {"a fort with guards: the largest id", at({10, 14}), "Guard 9"},
        {"open land", at({20, 5}), std::nullopt},
        {"off the map's area", {640, 790}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(title_at(c.pointer), c.title) << c.what;
    // Both cells are hidden, so no explored part of the village is left under its name.
    unexplore(g, 15, 10);
    unexplore(g, 16, 10);
    EXPECT_EQ(title_at(at({15, 10})), std::nullopt) << "an unexplored village";
}

TEST_F(PointerOver, TheTiltedViewTakesTheFrontPickFirst) {
    ui::display::map_switches().tilt_view = true;
    // Makes sure that the camera really took the switch; otherwise the checks below would run in
    // the flat view.
    ASSERT_TRUE(camera().tilt);
    g.world.armies.push_back(army_at(g, {25, 20}, 1, "Far away"));
    const auto quad = [](std::uint64_t kind, std::uint64_t id) {
        wv::PickQuad q;
        q.target = {kind, id};
        q.corners = {gfx::Vec2{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        return q;
    };
    // The id of an army pick is its index in the list: 0 here, while the army's own id is 1. The
    // army stands far from the pointer, so its title can only come through the quad.
    const std::vector<wv::PickQuad> army{quad(wv::PICK_ARMY, 0)};
    EXPECT_EQ(title_at({150, 150}, army), "Far away");
    unexplore(g, 25, 20);
    EXPECT_EQ(title_at({150, 150}, army), std::nullopt) << "unexplored: passed over";
    const std::vector<wv::PickQuad> past{quad(wv::PICK_ARMY, 5)};
    EXPECT_EQ(title_at({150, 150}, past), std::nullopt) << "an index past the list";
    const std::vector<wv::PickQuad> hero{quad(wv::PICK_HERO, 0)};
    EXPECT_EQ(title_at({150, 150}, hero), "Hero's army");
}

TEST_F(PointerOver, AnArmysScreenPoint) {
    g.world.armies.push_back(army_at(g, {12, 10}, 1, "East"));
    g.world.armies.push_back(army_at(g, {10, 10}, 2, "Here"));
    g.world.armies.push_back(army_at(g, {10, 29}, 3, "South"));
    // Three armies were added, so index 3 is one past the end and gives no point.
    EXPECT_FALSE(wv::army_pointer(g, 3));
    // Flat: two tiles right of the hero, raised 12 of a tile's 32.
    const float tile = camera().tile_px;
    const float lift = 12 * tile / 32;
    const gfx::Vec2 hero = at({10, 10});
    std::optional<gfx::Vec2> p = wv::army_pointer(g, 0);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, hero.x + 2 * tile);
    EXPECT_FLOAT_EQ(p->y, hero.y - lift);

    ui::display::map_switches().tilt_view = true;
    ASSERT_TRUE(camera().tilt);
    p = wv::army_pointer(g, 1);
    ASSERT_TRUE(p);
    // The camera is tilted now, so the hero's point has to be projected again; `hero` above holds
    // the flat one. The army "Here" shares the hero's tile, and its point differs only by the
    // lift.
    const gfx::Vec2 under = at({10, 10});
    EXPECT_NEAR(p->x, under.x, 0.01f);
    EXPECT_NEAR(p->y, under.y - 12 * camera().tile_px / 32, 0.01f);
    p = wv::army_pointer(g, 0);
    ASSERT_TRUE(p);
    EXPECT_GT(p->x, under.x) << "east lies right with the view facing north";
    // Far behind the orbiting eye.
    g.world.armies[2].pos = {g.pos.first, g.pos.second + 400.0f};
    p = wv::army_pointer(g, 2);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (gfx::Vec2{wv::BEHIND_EYE.x, wv::BEHIND_EYE.y - 12 * camera().tile_px / 32}));
}

}  // namespace
