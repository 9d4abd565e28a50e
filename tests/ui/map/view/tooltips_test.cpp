// The map's tooltips: what a village, a town, ruins, a castle, an army and
// the hero show.
#include "ui/map/view/tooltips.h"

#include <gtest/gtest.h>

#include "ka/data/spells.h"
#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/kit/fake_text.h"

namespace {

namespace wv = ui::world_view;
using rules::world::LocationKind;
using wv::Ink;

using Lines = std::vector<std::pair<std::string, Ink>>;

// A troop of no particular unit: the texts tested here depend only on its wounds and on whether
// `died_at` is set.
rules::world::Troop troop(std::int32_t hurt = 0, bool fallen = false) {
    rules::world::Troop t;
    t.hurt = hurt;
    if (fallen) t.died_at = 5;
    return t;
}

// The game is default-built for each test; the spells test alone gives it content, to look spell
// names up in.
class Tooltips : public ::testing::Test {
  protected:
    rules::game::Game game;
};

TEST_F(Tooltips, VillageWithoutTributeSaysSoAndHasNoGrid) {
    rules::world::Location v;
    v.kind = LocationKind::Village;
    v.name = "Oakford#12";
    // An owner's name of blanks counts as no owner, so no "Owner" pair is expected below.
    v.owner_name = "  ";
    v.description = "A quiet place.";
    const wv::Tooltip tip = wv::location_tooltip(game, v);
    // The "#12" at the end of the name is cut from the title.
    EXPECT_EQ(tip.title, "Oakford");
    EXPECT_EQ(tip.lines,
              (Lines{{"A quiet place.", Ink::Lore}, {"(tribute already collected)", Ink::Notice}}));
    EXPECT_FALSE(tip.show_grid);
    EXPECT_FALSE(tip.defenders);
    EXPECT_TRUE(tip.troops.empty());

    // Any tribute still to collect removes the notice. Nothing takes its place, so the lines are
    // then just the owner and the description.
    v.tribute_mana = 3;
    v.owner_name = "Lord Vell";
    EXPECT_EQ(
        wv::location_tooltip(game, v).lines,
        (Lines{{"Owner", Ink::Label}, {"Lord Vell", Ink::Strong}, {"A quiet place.", Ink::Lore}}));
}

TEST_F(Tooltips, TownNeverShowsDefenders) {
    rules::world::Location town;
    town.kind = LocationKind::Town;
    // Two living defenders, which would give a castle a heading and a grid; the kind alone keeps
    // them out here.
    town.garrison = {troop(), troop()};
    const wv::Tooltip tip = wv::location_tooltip(game, town);
    EXPECT_EQ(tip.title, "Unknown building");
    EXPECT_FALSE(tip.defenders);
    EXPECT_TRUE(tip.troops.empty());
    EXPECT_EQ(tip.side, 0);
}

TEST_F(Tooltips, RuinsHideTheirGarrison) {
    rules::world::Location ruins;
    ruins.kind = LocationKind::Ruins;
    ruins.name = "Old Keep";
    ruins.garrison = {troop(), troop(0, true)};
    wv::Tooltip tip = wv::location_tooltip(game, ruins);
    // With no description even the hint of a garrison is left out, though one troop is alive.
    EXPECT_TRUE(tip.lines.empty());
    EXPECT_TRUE(tip.troops.empty());
    EXPECT_FALSE(tip.defenders);
    EXPECT_EQ(tip.side, 1);
    EXPECT_TRUE(tip.foe);

    ruins.description = "Bones everywhere.";
    tip = wv::location_tooltip(game, ruins);
    // With a description the hint follows, set apart by an empty line. The heading is an ordinary
    // line here, while `defenders` stays unset, so no grid is drawn for it.
    EXPECT_EQ(tip.lines, (Lines{{"Bones everywhere.", Ink::Lore},
                                {"", Ink::Label},
                                {"The garrison's defenders:", Ink::Label},
                                {"Unknown army", Ink::Strong}}));
    EXPECT_TRUE(tip.troops.empty());
    EXPECT_FALSE(tip.defenders);

    // Clearing outranks the hostile side: 1 becomes 2, the side whose strong ink is grey.
    ruins.cleared = true;
    EXPECT_EQ(wv::location_tooltip(game, ruins).side, 2);
}

TEST_F(Tooltips, CastleSidesAndClearedGarrison) {
    rules::world::Location castle;
    castle.kind = LocationKind::Castle;
    castle.garrison = {troop(), troop(0, true), troop()};
    // A castle's side follows its attitude: 0 gives side 1, and 2 gives side 0.
    castle.attitude = 0;
    wv::Tooltip tip = wv::location_tooltip(game, castle);
    ASSERT_TRUE(tip.defenders);
    EXPECT_EQ(*tip.defenders, "The garrison's defenders:");
    EXPECT_EQ(tip.troops.size(), 2u);  // the fallen one left out
    EXPECT_EQ(tip.side, 1);
    castle.attitude = 2;
    EXPECT_EQ(wv::location_tooltip(game, castle).side, 0);

    // Cleared, with nobody stationed: no heading at all.
    castle.cleared = true;
    tip = wv::location_tooltip(game, castle);
    EXPECT_FALSE(tip.defenders);
    EXPECT_TRUE(tip.troops.empty());

    // The player's castle names the hero as its owner.
    castle.owner = rules::world::PlayerOwner{};
    castle.owner_name = "Somebody";
    game.hero_name = "Arlen";
    tip = wv::location_tooltip(game, castle);
    EXPECT_EQ(tip.lines, (Lines{{"Owner", Ink::Label}, {"Arlen", Ink::Strong}}));
    EXPECT_FALSE(tip.foe);
    EXPECT_EQ(tip.side, 0);
}

// Follows one army as its troops, relations and name change; each stage keeps what the earlier
// ones set.
TEST_F(Tooltips, ArmyLeaderOnlyWithMoreThanOneTroopAndWounds) {
    rules::world::Army a;
    a.name = "Raiders#3";
    a.leader_name = "Grok";
    a.troops = {troop()};
    // Attitude makes the army a foe, while its side comes from `relations[0]`. The second stage
    // shows the two are separate: side 0 with the attitude still -1.
    a.attitude = -1;
    wv::Tooltip tip = wv::army_tooltip(game, a);
    EXPECT_EQ(tip.title, "Raiders");
    EXPECT_TRUE(tip.lines.empty());
    EXPECT_TRUE(tip.show_grid);
    EXPECT_TRUE(tip.foe);
    EXPECT_EQ(tip.side, 1);  // relations 0

    // Only one of the three is alive, yet the leader is named, so the fallen count towards "more
    // than one troop". Their wounds count too: 4 + 3 = 7 hits.
    a.troops = {troop(4), troop(0, true), troop(3, true)};
    a.ai.relations[0] = 10;
    tip = wv::army_tooltip(game, a);
    EXPECT_EQ(
        tip.lines,
        (Lines{{"Leader", Ink::Label}, {"Grok", Ink::Strong}, {"Wounded: -7 hits", Ink::Status}}));
    // Differs from a castle's garrison, where the fallen are dropped.
    EXPECT_EQ(tip.troops.size(), 3u);  // the fallen stay in the grid
    EXPECT_EQ(tip.side, 0);

    a.name.clear();
    EXPECT_EQ(wv::army_tooltip(game, a).title, "Unknown army");
}

TEST_F(Tooltips, ArmyUnderSpells) {
    std::vector<ka::data::SpellDef> spells(2);
    // The ids 4 and 7 differ from the positions 0 and 1, so a lookup by position would not find
    // the right names.
    spells[0].id = 4;
    spells[0].name = "Bless";
    spells[1].id = 7;
    spells[1].name = "Haste";
    game.content = std::make_shared<const rules::content::Content>(
        std::vector<ka::data::UnitDef>{}, std::vector<ka::data::ArtefactDef>{}, spells,
        ka::data::GlobalOptions{}, true, 6);
    // The time left is counted from this minute: Haste ends at 1300, and 300 minutes are shown as
    // 5 h.
    game.clock.minutes = 1000;
    rules::world::Army a;
    a.troops.assign(5, troop());
    // Only three of the five troops have Haste, so its text carries a count; Bless is on all five
    // and has none.
    for (int i = 0; i < 3; ++i) a.troops[i].spells[0] = rules::units::SpellSlot{7, 1300};
    // An end at `PERMANENT_FROM` is shown as ∞ in place of hours.
    for (auto& t : a.troops) t.spells[1] = rules::units::SpellSlot{4, rules::magic::PERMANENT_FROM};
    const wv::Tooltip tip = wv::army_tooltip(game, a);
    // All spells share one line, with Haste first as in the troops' slots, though the content
    // lists Bless first. The empty leader name adds no line.
    ASSERT_EQ(tip.lines.size(), 1u);
    EXPECT_EQ(tip.lines[0], (std::pair<std::string, Ink>{
                                "Under spells: Haste (5 h, 3 of 5), Bless (∞)", Ink::Status}));
}

// Only the hero's name is set, and the leader is shown all the same, without the troop count an
// ordinary army needs.
TEST_F(Tooltips, HeroShowsTheLeaderName) {
    game.hero_name = "Arlen";
    const wv::Tooltip tip = wv::hero_tooltip(game);
    EXPECT_EQ(tip.title, "Hero's army");
    EXPECT_EQ(tip.lines, (Lines{{"Leader", Ink::Label}, {"Arlen", Ink::Strong}}));
    EXPECT_TRUE(tip.show_grid);
    EXPECT_FALSE(tip.foe);
}

TEST_F(Tooltips, RussianWithoutTheOlderGamesTexts) {
    game.hero_name = "Арлен";
    rules::world::Location v;
    v.kind = LocationKind::Village;
    // The texts are chosen while a tooltip is built, so the override has to be in force for both
    // calls below.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    const wv::Tooltip hero = wv::hero_tooltip(game);
    const wv::Tooltip village = wv::location_tooltip(game, v);
    // Reset before the first check, so that Russian does not carry over into tests run later in
    // the same process.
    i18n::OVERRIDE.slot().reset();
    EXPECT_EQ(hero.title, "Армия героя");
    EXPECT_EQ(hero.lines, (Lines{{"Командир", Ink::Label}, {"Арлен", Ink::Strong}}));
    EXPECT_EQ(village.title, "Неизвестное здание");
    EXPECT_EQ(village.lines, (Lines{{"(дань уже собрана)", Ink::Notice}}));
}

// Label and strong ink are checked for sides 1 and 2, the values the location and army tests above
// expect.
TEST(TooltipInk, ColoursBySide) {
    EXPECT_EQ(wv::ink_colour(Ink::Label, 1),
              (wv::InkColour{235 / 255.0f, 165 / 255.0f, 75 / 255.0f}));
    EXPECT_EQ(wv::ink_colour(Ink::Strong, 2),
              (wv::InkColour{175 / 255.0f, 175 / 255.0f, 175 / 255.0f}));
    EXPECT_EQ(wv::ink_colour(Ink::Status, 1), (wv::InkColour{0.55f, 0.72f, 1.0f}));
    EXPECT_TRUE(wv::bold_ink(Ink::Notice));
    EXPECT_FALSE(wv::bold_ink(Ink::Lore));
}

// Layout over a fixed-advance face: a character is half the size wide.
struct TooltipLayout : ::testing::Test {
    // Needs no troops: `show_grid` alone makes the layout reserve the grid's height.
    static wv::Tooltip army_of(std::size_t lines, const std::string& text) {
        wv::Tooltip tip;
        tip.title = "Raiders";
        tip.show_grid = true;
        for (std::size_t i = 0; i < lines; ++i) tip.lines.emplace_back(text, Ink::Lore);
        return tip;
    }
    wv::TipScreen screen{.width = 1280, .height = 800, .bar = 80};
    paint_test::FakeText face;
};

TEST_F(TooltipLayout, WrapsAndSizesAnArmy) {
    // Wrap width 332; "Under spells" lines at 11 / 0.72 units wide half that.
    wv::Tooltip tip = army_of(1, std::string(60, 'x'));  // one word, one line
    tip.lines.emplace_back("", Ink::Label);
    tip.lines.emplace_back("Grok", Ink::Strong);
    const wv::TipLayout l = wv::layout_tooltip(tip, screen, {640, 400});
    EXPECT_FLOAT_EQ(l.s, 1.0f);
    EXPECT_FLOAT_EQ(l.width, 348.0f);
    EXPECT_FLOAT_EQ(l.wrap, 332.0f);
    ASSERT_EQ(l.lines.size(), 3u);
    // An empty line is kept and takes a full step of 15, which is how a gap between paragraphs is
    // made.
    EXPECT_EQ(l.lines[1].text, "");
    // Strong text steps 19 units where the other lines step 15.
    EXPECT_FLOAT_EQ(l.lines[2].step, 19.0f);
    // Lines 15 + 15 + 19, the grid 104, then 37 + 8 + 10.
    EXPECT_FLOAT_EQ(l.units, 49.0f + 104.0f + 55.0f);
    EXPECT_FLOAT_EQ(l.height, l.units);
    // The panel is centred on the point given: half of 348 to the left, and half of 208 above.
    EXPECT_FLOAT_EQ(l.at.x, 640.0f - 174.0f);
    EXPECT_FLOAT_EQ(l.at.y, 400.0f - l.height / 2);
}

TEST_F(TooltipLayout, TextSizeStepsAndTheirSnap) {
    // `want` is the scale chosen. The step aimed at is `k * text_size`, and the screen's height
    // can force a smaller one.
    struct Case {
        float k, text_size, height, want;
    };
    // Six lines with a grid make 90 + 104 + 55 = 249 units. That is 311.25 at step 1.25, which a
    // height of 380 still takes; at 200 even the base is too tall, and it is used anyway.
    const Case cases[] = {
        {1.0f, 1.5f, 800, 1.5f},   // 1.5 kept: 2 is too far from it
        {1.7f, 1.25f, 800, 2.0f},  // 2.125 snaps to 2
        {1.0f, 1.0f, 800, 1.0f},   // larger steps skipped
        {1.0f, 1.5f, 380, 1.25f},  // 1.5 too tall for the screen
        {1.0f, 1.5f, 200, 1.0f},   // nothing fits: the base
    };
    for (const Case& c : cases) {
        // The screen is shared by all cases, so each pass sets all three varied fields and nothing
        // carries over.
        screen.k = c.k;
        screen.text_size = c.text_size;
        screen.height = c.height;
        EXPECT_FLOAT_EQ(wv::layout_tooltip(army_of(6, "word"), screen, {0, 0}).s, c.want)
            << c.k << " " << c.text_size << " " << c.height;
    }
}

TEST_F(TooltipLayout, ThirtyLinesStopAt512Units) {
    // The text has 54 characters and about 43 fit in 332 units, so it wraps once.
    wv::Tooltip tip = army_of(30, "a long line of lore that goes on and on over the hills");
    tip.show_grid = false;
    screen.text_size = 1.5f;
    const wv::TipLayout l = wv::layout_tooltip(tip, screen, {640, 400});
    EXPECT_FLOAT_EQ(l.s, 1.0f);      // no step fits under 512: the base
    EXPECT_EQ(l.lines.size(), 60u);  // each wrapped in two
    // Without a grid its 104 and the gap of 8 go, leaving 37 + 10 around the lines. `units` keeps
    // the full 947, while `height` is cut to the cap.
    EXPECT_FLOAT_EQ(l.units, 60 * 15.0f + 47.0f);
    EXPECT_FLOAT_EQ(l.height, 512.0f);
}

TEST_F(TooltipLayout, KeptOnScreen) {
    const wv::Tooltip tip = army_of(2, "word");
    // Centred here, the panel would run past the right edge and over the bar, so it is pushed back
    // on both axes.
    wv::TipLayout l = wv::layout_tooltip(tip, screen, {1280, 795});
    EXPECT_FLOAT_EQ(l.at.x + l.width, 1280.0f);
    EXPECT_FLOAT_EQ(l.at.y + l.height, 800.0f - 80.0f);  // above the bar
    l = wv::layout_tooltip(tip, screen, {3, 2});
    EXPECT_FLOAT_EQ(l.at.x, 0.0f);
    EXPECT_FLOAT_EQ(l.at.y, 0.0f);
    screen.width = 300;  // a narrow screen: the panel narrows to it
    // 300 less 8 units; the usual 348 would not fit.
    EXPECT_FLOAT_EQ(wv::layout_tooltip(tip, screen, {150, 300}).width, 292.0f);
}

// The mouse needs the right button held, touch a rest of 0.35 s; each refusing condition is tried
// against an input that would otherwise draw.
TEST(TooltipGate, MouseHoldAndTouchRest) {
    struct Case {
        const char* what;
        wv::TipInput in;
        bool draw;
    };
    // Fields not named keep their defaults. The second case draws without naming `hero_free`, so
    // the hero is free by default; without `rest_since` a touch counts as moving.
    const Case cases[] = {
        {"mouse, nothing held", {}, false},
        {"mouse, right button held", {.right_down = true, .input_held = true}, true},
        {"right button during a drag",
         {.dragging = true, .right_down = true, .input_held = true},
         false},
        {"right button under a widget",
         {.widget_holds = true, .right_down = true, .input_held = true},
         false},
        {"over the interface",
         {.right_down = true, .input_held = true, .over_interface = true},
         false},
        {"hero busy", {.right_down = true, .input_held = true, .hero_free = false}, false},
        {"touch rested 0.34 s", {.touch_layout = true, .rest_since = 1.0, .now = 1.34}, false},
        {"touch rested 0.35 s", {.touch_layout = true, .rest_since = 1.0, .now = 1.35}, true},
        {"touch rested, dragging",
         {.dragging = true, .touch_layout = true, .rest_since = 1.0, .now = 2.0},
         false},
        {"touch moving", {.touch_layout = true, .now = 2.0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(wv::tooltip_gate(c.in).draw, c.draw) << c.what;
    // `by_hold` tells which way the tooltip was called up: true for the held button, false for a
    // rested touch.
    EXPECT_TRUE(wv::tooltip_gate({.right_down = true, .input_held = true}).by_hold);
    EXPECT_FALSE(wv::tooltip_gate({.touch_layout = true, .rest_since = 1.0, .now = 1.5}).by_hold);
}

}  // namespace
