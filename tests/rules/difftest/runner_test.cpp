/*
 * Drives a Runner through the built-in demo one action at a time and checks what it writes to two
 * lists: the sound, music and animation log in `r.av` and the text notes in `r.notes`. Most tests
 * start from on_demo(), which empties both, and clear them again right before the action they
 * measure, because the lists keep growing. To reach a situation without playing up to it, tests
 * write straight into `r.game` and then apply a Snapshot, which makes the runner settle the new
 * state. An input that cannot be carried out in a running game still lets apply() succeed and
 * leaves a note, while a refused new game makes it fail.
 */
#include "rules/difftest/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ka/data/spells.h"
#include "ka/install.h"
#include "rules/day/battle.h"
#include "rules/economy/town.h"
#include "rules/game/routes.h"
#include "rules/hook/hook.h"
#include "rules/items/items.h"
#include "rules/records/offer.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"

namespace runner_test {

using difftest::Runner;
using rules::world::LocationKind;

// The log as "kind name[=text]" lines.
std::vector<std::string> lines(const av::AvLog& log) {
    std::vector<std::string> out;
    for (const auto& e : log.events) {
        // The table is indexed by the numeric value of the event kind, so its order has to follow
        // the enumerators.
        static constexpr const char* KINDS[] = {"sfx", "music", "anim"};
        std::string s = std::string(KINDS[static_cast<int>(e.kind)]) + " " + e.name;
        if (e.text) s += "=" + *e.text;
        out.push_back(std::move(s));
    }
    return out;
}

std::size_t count(const std::vector<std::string>& v, std::string_view s) {
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), s));
}

// A runner on the demo with its step's log and notes emptied.
Runner on_demo(std::uint8_t hero = 1) {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    Runner r;
    const auto done = r.apply(difftest::NewGame{"demo", hero, std::nullopt});
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns a Runner.
    EXPECT_TRUE(done) << done.error();
    r.av.events.clear();
    r.notes.clear();
    return r;
}

// Gives the first location of that kind. If there is none the test is marked as failed, but 0 is
// still returned and the caller goes on with location 0.
std::size_t location_of(const rules::game::Game& g, LocationKind kind) {
    for (std::size_t i = 0; i < g.world.locations.size(); ++i) {
        if (g.world.locations[i].kind == kind) return i;
    }
    ADD_FAILURE() << "no such location";
    return 0;
}

// Puts the hero at a location and clicks it.
void enter(Runner& r, std::size_t at) {
    rules::game::Game& g = *r.game;
    const auto [x, y] = g.world.locations[at].tile;
    // Location and position are set together, so the hero stands on the tile without walking and
    // the click on it enters at once.
    g.location = at;
    g.pos = g.world.map.center(x, y);
    // Cleared before the click, so afterwards the log holds just what entering wrote.
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::ClickMap{x, y}));
    // A failing ASSERT leaves this helper only. The calling test carries on.
    ASSERT_TRUE(r.screen.building());
}

TEST(RunnerNewGame, DemoOpeningSoundsByHero) {
    // The number counts the menu sounds. Hero 1 needs 3, heroes 2 and 3 need 5, because one more
    // press and button sound come before the reveal.
    for (const auto& [hero, sounds] :
         std::vector<std::pair<std::uint8_t, std::size_t>>{{1, 3}, {2, 5}, {3, 5}}) {
        Runner r;
        // Spaces and the ".KAm" ending are dropped from the name, so this still starts the demo.
        ASSERT_TRUE(r.apply(difftest::NewGame{" demo.KAm ", hero, std::nullopt}));
        EXPECT_EQ(r.map_name, "demo");
        EXPECT_EQ(static_cast<int>(r.game->squad.front().def.value), hero);
        const auto log = lines(r.av);
        std::vector<std::string> want = {"sfx MainMenuSelect-1", "sfx MainMenuPress",
                                         "sfx InterfaceButtonDown"};
        if (sounds == 5) {
            want.push_back("sfx MainMenuPress");
            want.push_back("sfx InterfaceButtonDown");
        }
        const auto t = rules::game::tile(*r.game);
        want.push_back("anim reveal=" + std::to_string(t.x) + "," + std::to_string(t.y));
        want.push_back("music BkgMap2");
        EXPECT_EQ(log, want) << int(hero);
        EXPECT_EQ(r.game->hero_name, std::nullopt);
        EXPECT_TRUE(r.screen.map());
    }
}

// Each case gets a fresh Runner, and a refusal must leave it without a game. The hero number is
// checked before the map: "nowhere" with hero 0 reports the hero. Without an install the name is
// case-sensitive, in the ending too, so "Demo" and "demo.KAM" are refused.
TEST(RunnerNewGame, Refusals) {
    struct Case {
        difftest::Action action;
        std::string error;
    };
    const std::vector<Case> cases = {
        {difftest::Ok{}, "no game: the list must start with new_game"},
        {difftest::NewGame{"Demo", 1, std::nullopt}, "map Demo: no install, only the demo"},
        {difftest::NewGame{"demo.KAM", 1, std::nullopt}, "map demo.KAM: no install, only the demo"},
        {difftest::NewGame{"nowhere", 0, std::nullopt}, "hero 0: 1, 2 or 3"},
        {difftest::NewGame{"nowhere", 4, std::nullopt}, "hero 4: 1, 2 or 3"},
    };
    for (const auto& c : cases) {
        Runner r;
        const auto done = r.apply(c.action);
        ASSERT_FALSE(done) << c.error;
        EXPECT_EQ(done.error(), c.error);
        EXPECT_FALSE(r.game);
    }
}

TEST(RunnerMapInputs, KeysNotesAndView) {
    Runner r = on_demo();
    // Key names are case-sensitive. "enter" is unknown and noted as not applied, while "Enter"
    // acts as "ok" and finds nothing to close.
    ASSERT_TRUE(r.apply(difftest::Key{"enter"}));
    ASSERT_TRUE(r.apply(difftest::Key{"Enter"}));
    ASSERT_TRUE(r.apply(difftest::Answer{true}));
    const rules::map::Tile own = rules::game::tile(*r.game);
    // With the location cleared, a click on the hero's own tile has no building to enter, so it is
    // noted as no target.
    r.game->location.reset();
    ASSERT_TRUE(r.apply(difftest::ClickMap{own.x, own.y}));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"key enter: not applied", "ok: nothing to close",
                                                 "answer: no question shown",
                                                 "click_map (" + std::to_string(own.x) + ", " +
                                                     std::to_string(own.y) + "): not a target"}));
    r.notes.clear();
    r.av.events.clear();
    const auto minutes = r.game->clock.minutes;
    // A digit key waits that many steps, so "4" logs the button and then wait=4. More entries may
    // follow from the time that passes, hence the lower bound on the log size.
    ASSERT_TRUE(r.apply(difftest::Key{"4"}));
    const auto log = lines(r.av);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "sfx InterfaceButtonDown");
    EXPECT_EQ(log[1], "anim wait=4");
    EXPECT_GT(r.game->clock.minutes, minutes);

    // The runner is moved into the view, so `r` must not be used after this. A runner that never
    // started a game gives no view.
    auto view = Runner::into_view(std::move(r));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->battle);
    EXPECT_FALSE(view->building);
    EXPECT_FALSE(Runner::into_view(Runner{}));
}

TEST(RunnerSettle, MusicStartOnceAndNewDayDialog) {
    Runner r = on_demo();
    // The pending music start was taken by the new game's settling.
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    EXPECT_EQ(count(lines(r.av), "music BkgMap2"), 0u);

    // The wait is long enough to reach a new day, whose report is queued as one dialog with a
    // single chord.
    ASSERT_TRUE(r.apply(difftest::Wait{48}));
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_TRUE(r.dialogs.front().chord);
    EXPECT_TRUE(r.dialogs.front().cued);
    const auto log = lines(r.av);
    const auto chords = std::count_if(log.begin(), log.end(), [](const std::string& s) {
        return s.starts_with("sfx Global-Event-");
    });
    EXPECT_EQ(chords, 1);
    // Time stands while the dialog is shown.
    const auto minutes = r.game->clock.minutes;
    r.av.events.clear();
    // Settling again must not repeat the chord, because the dialog is already marked as cued. The
    // wait is refused with a note and leaves the clock alone.
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    ASSERT_TRUE(r.apply(difftest::Wait{1}));
    EXPECT_EQ(r.game->clock.minutes, minutes);
    EXPECT_TRUE(r.av.events.empty());
    EXPECT_EQ(r.notes.back(), "wait 1: the map takes no input now");
    // "ok" closes it and the map takes input again.
    ASSERT_TRUE(r.apply(difftest::Ok{}));
    EXPECT_EQ(lines(r.av).front(), "sfx InterfaceButtonDown");
    EXPECT_TRUE(r.dialogs.empty());
    ASSERT_TRUE(r.apply(difftest::Wait{1}));
    EXPECT_GT(r.game->clock.minutes, minutes);
}

TEST(RunnerSettle, ShowBatchesWaitForTheirWindow) {
    Runner r = on_demo();
    // Marked as cued so that settling writes no sound for it, and the log can be checked for being
    // empty.
    r.dialogs.push_back(difftest::QueuedDialog{.script_window = 3, .cued = true});
    // The first two shows belong to window 3 and form one batch. The third has no window, yet it
    // also waits while the dialog is shown.
    r.shows = {{3, 1, 1}, {3, 2, 2}, {std::nullopt, 5, 5}};
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    EXPECT_EQ(r.shows.size(), 3u);
    EXPECT_TRUE(r.av.events.empty());
    r.dialogs.clear();
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    const auto t = rules::game::tile(*r.game);
    const std::string hero = "anim camera_glide=" + std::to_string(t.x) + "," + std::to_string(t.y);
    // The camera returns to the hero once per batch, not once per show: two shows and a return,
    // then one show and a return, eight entries in all.
    EXPECT_EQ(lines(r.av),
              (std::vector<std::string>{"anim camera_glide=1,1", "anim reveal=1,1",
                                        "anim camera_glide=2,2", "anim reveal=2,2", hero,
                                        "anim camera_glide=5,5", "anim reveal=5,5", hero}));
    EXPECT_TRUE(r.shows.empty());
}

TEST(RunnerSettle, FallenSquadEndsTheGame) {
    Runner r = on_demo();
    // Nobody is left alive, and a Snapshot does nothing but settle, so the end of the game is
    // found there and not by a battle.
    for (auto& u : r.game->squad) u.hp = 0;
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    EXPECT_TRUE(r.screen.ended());
}

TEST(RunnerBuilding, TownOpensOnItsHallAndVillageOnItsTribute) {
    Runner r = on_demo();
    // The demo starts with the hero at a location, so the optional is set here. It would be empty
    // after walking off.
    const std::size_t castle = *r.game->location;
    enter(r, castle);
    EXPECT_EQ(lines(r.av), (std::vector<std::string>{"sfx InterfaceCastSpell"}));
    EXPECT_EQ(r.open_tab_now, 0);
    // Written once only.
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    EXPECT_TRUE(r.av.events.empty());
    ASSERT_TRUE(r.apply(difftest::Ok{}));
    EXPECT_TRUE(r.screen.map());
    EXPECT_EQ(r.open_tab_now, difftest::NO_TAB);
    EXPECT_TRUE(r.av.events.empty());  // leaving a town writes nothing

    const std::size_t village = location_of(*r.game, LocationKind::Village);
    enter(r, village);
    const auto log = lines(r.av);
    ASSERT_EQ(log.size(), 1u);
    // Any of the three cues may be picked, so the test accepts each of them.
    EXPECT_TRUE(log[0] == "sfx Global-Event-1" || log[0] == "sfx Global-Event-2" ||
                log[0] == "sfx Global-Event-3")
        << log[0];
    EXPECT_EQ(r.open_tab_now, static_cast<std::uint8_t>(rules::town::Tab::Tribute));
    // Set by hand to stand for gold received in the building. Leaving plays the gold sound after
    // the button and clears the flag, so it is heard once.
    r.gold_on_leaving = true;
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::Key{"Esc"}));
    EXPECT_EQ(lines(r.av), (std::vector<std::string>{"sfx InterfaceButtonDown", "sfx Item-Gold"}));
    EXPECT_FALSE(r.gold_on_leaving);
}

TEST(RunnerBuilding, TabWalkHireAndMarket) {
    Runner r = on_demo();
    ASSERT_TRUE(r.apply(difftest::Buy{0}));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"buy: no building window open"}));
    EXPECT_TRUE(r.av.events.empty());
    r.notes.clear();

    enter(r, *r.game->location);
    const auto tabs = rules::town::tabs_here(*r.game).view();
    const auto market = std::find(tabs.begin(), tabs.end(), rules::town::Tab::Market);
    ASSERT_NE(market, tabs.end());
    // Every tab before the market but the open hall is pressed on the way.
    r.av.events.clear();
    r.open_tab(4);
    // The hall is the first tab and already open, so it is not pressed, but the market itself is.
    // With the market at index 3 that makes three presses: tabs 1, 2 and 3.
    EXPECT_EQ(r.av.events.size(), static_cast<std::size_t>(market - tabs.begin()));
    r.av.events.clear();
    r.open_tab(0);
    // Going back to the hall is a single press and not a walk over the tabs between.
    EXPECT_EQ(r.av.events.size(), 1u);
    r.av.events.clear();
    // Opening the tab that is already open, or one this town lacks, writes nothing and leaves the
    // open tab as it was.
    r.open_tab(0);
    r.open_tab(7);  // not offered here
    EXPECT_TRUE(r.av.events.empty());
    EXPECT_EQ(r.open_tab_now, 0);

    r.av.events.clear();
    // Plenty of gold, so the hire cannot be refused for its price.
    r.game->gold = 100000;
    ASSERT_TRUE(r.apply(difftest::Hire{0}));
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    EXPECT_EQ(lines(r.av),
              (std::vector<std::string>{"sfx InterfaceCastSpell", "sfx Item-Gold", "sfx Item-Gold",
                                        "anim army_slot_slide", "sfx Card-Move"}));
    EXPECT_EQ(r.game->squad.size(), 2u);
    // 256 is one more than a byte can hold. It has to be refused as it stands and not wrap round
    // to slot 0.
    ASSERT_TRUE(r.apply(difftest::Hire{256}));
    EXPECT_EQ(r.notes.back(), "hire 256: no such barracks slot");
    ASSERT_TRUE(r.apply(difftest::Resurrect{0}));
    // The check covers the start of the note, since the reason after the colon is given by the
    // rules.
    EXPECT_EQ(r.notes.back().substr(0, 12), "resurrect 0:");

    // An empty market: the first purchase switches to the goods side first.
    auto& shop = *r.game->world.locations[*r.game->location].shop;
    // With all places empty the purchase itself must fail, so the log shows just the way to the
    // goods.
    for (auto& place : shop.places) place.reset();
    // Back to the hall, so that the next purchase has to walk to the market again.
    r.open_tab(0);
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::Buy{0}));
    const auto first = lines(r.av);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[first.size() - 1], "sfx InterfaceButtonDown");
    EXPECT_EQ(r.notes.back().substr(0, 6), "buy 0:");
    r.av.events.clear();
    // The market tab and its goods side are still open from the first try, so a second refused
    // purchase presses nothing.
    ASSERT_TRUE(r.apply(difftest::Buy{0}));
    EXPECT_TRUE(r.av.events.empty());
}

TEST(RunnerBuilding, SellCountsOnlySellableCells) {
    Runner r = on_demo();
    enter(r, *r.game->location);
    const auto& items = r.game->content->items();
    std::vector<std::uint32_t> sellable;
    for (const auto& it : items) {
        if (it.cost > 1) sellable.push_back(it.global_index);
    }
    ASSERT_GE(sellable.size(), 2u);
    // Rows skip empty cells. Cell 0 is empty, so row 0 is cell 1 and row 1 is cell 2. Selling row
    // 1 must take the second item and leave the first in cell 1.
    r.game->pack.cells = {std::nullopt, rules::content::ItemId(sellable[0]),
                          rules::content::ItemId(sellable[1])};
    ASSERT_TRUE(r.apply(difftest::Sell{1}));
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    // The pack may become shorter after the sale, so the size is checked before cell 1 is read.
    ASSERT_GE(r.game->pack.cells.size(), 2u);
    EXPECT_EQ(r.game->pack.cells[1], rules::content::ItemId(sellable[0]));
    EXPECT_EQ(lines(r.av).back(), "sfx Item-Gold");
    ASSERT_TRUE(r.apply(difftest::Sell{5}));
    EXPECT_EQ(r.notes.back(), "sell 5: no such row");
}

TEST(RunnerMapWindows, EquipAndCast) {
    Runner r = on_demo();
    const auto& c = *r.game->content;
    std::optional<std::uint32_t> wearable;
    // Takes the first item that fits the squad's front member, so the test does not depend on a
    // fixed item id.
    for (const auto& it : c.items()) {
        if (rules::items::slot_for(c, r.game->squad.front(),
                                   rules::content::ItemId(it.global_index))) {
            wearable = it.global_index;
            break;
        }
    }
    ASSERT_TRUE(wearable);
    // The empty first cell is skipped here as well: pack row 0 is the item in cell 1.
    r.game->pack.cells = {std::nullopt, rules::content::ItemId(*wearable)};
    ASSERT_TRUE(r.apply(difftest::Equip{0, 0}));
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    const std::string sound =
        "sfx Item-" +
        std::string(ka::data::to_string(c.item(rules::content::ItemId(*wearable)).artefact_type));
    EXPECT_EQ(lines(r.av), (std::vector<std::string>{"sfx InterfacePanelDown", sound, sound}));

    // Two refusals are told apart. Row 0 exists but holds an id the content lacks, so the rules
    // answer NoSuchItem, while row 3 does not exist and the runner refuses it itself.
    r.game->pack.cells = {rules::content::ItemId(99999)};
    ASSERT_TRUE(r.apply(difftest::Equip{0, 0}));
    ASSERT_TRUE(r.apply(difftest::Equip{3, 0}));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"equip 0 on 0: NoSuchItem",
                                                 "equip 3 on 0: no such pack item"}));

    r.notes.clear();
    r.av.events.clear();
    // A queued dialog is enough to block map input. It is marked as cued, so the log stays empty.
    r.dialogs.push_back(difftest::QueuedDialog{.cued = true});
    ASSERT_TRUE(r.apply(difftest::Cast{0, std::nullopt}));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"cast: the map takes no input now"}));
    EXPECT_TRUE(r.av.events.empty());
    r.dialogs.clear();
    ASSERT_TRUE(r.apply(difftest::Cast{200, std::nullopt}));
    EXPECT_EQ(r.notes.back(), "cast 200: no such book entry");
}

TEST(RunnerBattle, LogHitWithCounterStrike) {
    Runner r = on_demo();
    const std::size_t camp = location_of(*r.game, LocationKind::Camp);
    r.game->foe = rules::game::Garrison{camp};
    rules::battle::Battle b = rules::game::start_battle(*r.game);
    b.begin();
    // The last fighter is taken as the foe. The "1:" and "2:" prefixes checked below confirm that
    // the two cards are on different sides.
    const std::size_t target = b.fighters.size() - 1;
    // The report is filled in by hand, so no blow is rolled and the expected log is fixed.
    rules::battle::ActReport hit;
    hit.target = target;
    hit.primary.kind = rules::battle::ActKind::Strike;
    // A value above zero means the target struck back. The log then repeats the three entries with
    // actor and target swapped.
    hit.hit_back = 3;
    av::AvLog log;
    difftest::log_hit(log, b, 0, hit);
    const std::string actor = difftest::card_ref(b, 0);
    const std::string foe = difftest::card_ref(b, target);
    EXPECT_EQ(actor.substr(0, 2), "1:");
    EXPECT_EQ(foe.substr(0, 2), "2:");
    EXPECT_EQ(lines(log), (std::vector<std::string>{
                              "sfx Battle-Fight", "anim battle_slide=" + actor,
                              "anim battle_effect:melee=" + foe, "sfx Battle-Fight",
                              "anim battle_slide=" + foe, "anim battle_effect:melee=" + actor}));
}

// Passes recorded entries on to a vector owned by the test. The pointer is not owned, so the
// vector must outlive the recorder.
struct Sink : rules::recording::hook::Recorder {
    std::vector<rules::recording::hook::Entry>* out;
    explicit Sink(std::vector<rules::recording::hook::Entry>* o) : out(o) {}
    void record(rules::recording::hook::Entry e) override { out->push_back(std::move(e)); }
};

TEST(RunnerBattle, ContactBattleRefusalsAndWins) {
    Runner r = on_demo();
    // The missing battle is reported first, although side 3, row 0 and column 7 are all out of
    // range.
    ASSERT_TRUE(r.apply(difftest::BattleAct{3, 0, 7}));
    EXPECT_EQ(r.notes.back(), "battle_act 3 0 7: no battle");
    ASSERT_TRUE(r.apply(difftest::BattleAuto{}));
    EXPECT_EQ(r.notes.back(), "battle_auto: no battle");

    const std::size_t camp = location_of(*r.game, LocationKind::Camp);
    // Setting the foe is all that contact needs. The next settling opens the battle and writes its
    // sound and music.
    r.game->foe = rules::game::Garrison{camp};
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    ASSERT_TRUE(r.screen.battle());
    const auto start = lines(r.av);
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start[0], "sfx Global-Battle");
    EXPECT_EQ(start[1], "music BkgBattle1");
    rules::battle::Battle& b = *r.screen.battle();
    // The range checks are tried only while a player's fighter is to act. In any other state this
    // block is skipped.
    if (!b.arranging && b.active && b.fighter(*b.active).team == rules::battle::Team::Player) {
        r.notes.clear();
        // Each call has exactly one value out of range, in the order side, row, column, so each
        // note can name just that one.
        ASSERT_TRUE(r.apply(difftest::BattleAct{3, 1, 1}));
        ASSERT_TRUE(r.apply(difftest::BattleAct{1, 0, 1}));
        ASSERT_TRUE(r.apply(difftest::BattleAct{1, 1, 7}));
        EXPECT_EQ(r.notes, (std::vector<std::string>{"battle_act 3 1 1: side is 1 or 2",
                                                     "battle_act 1 0 1: row is 1 to 3",
                                                     "battle_act 1 1 7: col is 1 to 6"}));
    }
    // A won battle with camps left: the victory report, then the map music
    // changes when it is closed.
    r.screen.battle()->force_end(rules::battle::Team::Player);
    r.av.events.clear();
    // The battle is already decided, so this step carries out the ending: the hold, the triumph
    // music and the report's cue.
    ASSERT_TRUE(r.apply(difftest::BattleAuto{}));
    const auto won = lines(r.av);
    ASSERT_EQ(won.size(), 3u);
    EXPECT_EQ(won[0], "anim battle_end_hold=2500ms");
    EXPECT_EQ(won[1], "music BkgTriumph");
    EXPECT_TRUE(won[2].starts_with("sfx Global-Event-")) << won[2];  // the report's cue
    EXPECT_TRUE(r.screen.map());
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_TRUE(r.music_change);

    std::vector<rules::recording::hook::Entry> entries;
    // Installed just before the dialog is closed, so the entries hold nothing from the battle. The
    // hook takes over the recorder.
    rules::recording::hook::install_recorder(std::make_unique<Sink>(&entries));
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::Ok{}));
    // Removed before `entries` goes out of scope, since the recorder writes through a pointer to
    // it.
    rules::recording::hook::install_recorder(nullptr);
    const auto closed = lines(r.av);
    ASSERT_GE(closed.size(), 2u);
    EXPECT_EQ(closed[0], "sfx InterfaceButtonDown");
    EXPECT_EQ(closed[1], "music " + std::string(difftest::map_music(r.music_track)));
    // The demo opened with track 1, so closing the report must have chosen another one.
    EXPECT_NE(r.music_track, 1);
    EXPECT_EQ(std::count_if(closed.begin(), closed.end(),
                            [](const std::string& s) { return s.starts_with("music "); }),
              1);
    const auto music = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return std::holds_alternative<rules::recording::stream::Music>(e.item);
    });
    ASSERT_NE(music, entries.end());
    // The recorded entry, the log and the runner's own field must agree on the same track.
    EXPECT_EQ(std::get<rules::recording::stream::Music>(music->item).track, r.music_track);
    EXPECT_FALSE(r.music_change);
}

TEST(RunnerBattle, WinOverTheLastCampEndsAndDefeatEnds) {
    for (const bool win : {true, false}) {
        Runner r = on_demo();
        auto& ls = r.game->world.locations;
        const std::size_t camp = location_of(*r.game, LocationKind::Camp);
        for (std::size_t i = 0; i < ls.size(); ++i) {
            // The other camps count as cleared, so winning here leaves none and the game ends
            // without a victory report.
            if (i != camp && ls[i].kind == LocationKind::Camp) ls[i].cleared = true;
        }
        r.game->foe = rules::game::Garrison{camp};
        ASSERT_TRUE(r.apply(difftest::Snapshot{}));
        ASSERT_TRUE(r.screen.battle());
        r.screen.battle()->force_end(win ? rules::battle::Team::Player
                                         : rules::battle::Team::Enemy);
        r.av.events.clear();
        ASSERT_TRUE(r.apply(difftest::BattleAuto{}));
        EXPECT_TRUE(r.screen.ended()) << win;
        EXPECT_TRUE(r.dialogs.empty());
        // A win holds the battle picture before the triumph music. A defeat goes straight to its
        // own music, with no hold.
        const std::vector<std::string> want =
            win ? std::vector<std::string>{"anim battle_end_hold=2500ms", "music BkgTriumph"}
                : std::vector<std::string>{"music BkgDefeat"};
        EXPECT_EQ(lines(r.av), want);
    }
}

}  // namespace runner_test

namespace runner_test {

// Actions that do not fit the open window leave a note and must not close it.
TEST(RunnerBuilding, WindowRefusalsAndClosing) {
    Runner r = on_demo();
    enter(r, *r.game->location);
    r.notes.clear();
    ASSERT_TRUE(r.apply(difftest::BattleAuto{}));
    ASSERT_TRUE(r.apply(difftest::Take{0}));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"battle_auto: no battle", "take 0: no such row"}));
    EXPECT_TRUE(r.screen.building());

    // A click with the window open closes it first, then acts on the map.
    r.notes.clear();
    const auto own = rules::game::tile(*r.game);
    ASSERT_TRUE(r.apply(difftest::ClickMap{own.x, own.y}));
    EXPECT_TRUE(r.screen.building());  // entered again
    EXPECT_EQ(lines(r.av).back(), "sfx InterfaceCastSpell");

    // A building without a market: no tab is pressed and the rules refuse.
    const std::size_t church = location_of(*r.game, LocationKind::Church);
    // The town window is still open here. The click inside enter() closes it and then opens the
    // church at the new position.
    enter(r, church);
    r.av.events.clear();
    ASSERT_TRUE(r.apply(difftest::Buy{0}));
    EXPECT_EQ(r.notes.back(), "buy 0: NoMarket");
    EXPECT_TRUE(r.av.events.empty());
    // Row 9 is refused by the runner with a note of its own, unlike the purchase above, which the
    // rules refuse by name.
    ASSERT_TRUE(r.apply(difftest::Learn{9}));
    EXPECT_EQ(r.notes.back(), "learn 9: no such row");
}

TEST(RunnerMapInputs, OfferQuestions) {
    Runner r = on_demo();
    const std::size_t village = location_of(*r.game, LocationKind::Village);
    r.game->location = village;
    // Offer and location are set by hand and the arrival is passed straight to handle(), so no
    // walk or chance is needed to get the question.
    r.game->offer = std::pair{village, rules::economy::VillageOffer::Furs};
    r.handle({rules::game::Arrived{village}});
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_TRUE(r.dialogs.front().question && r.dialogs.front().offer);
    ASSERT_TRUE(r.apply(difftest::Ok{}));
    EXPECT_EQ(r.notes.back(), "ok: a question is shown (answer it)");
    ASSERT_EQ(r.dialogs.size(), 1u);
    r.av.events.clear();
    // Declining the offer does not turn the hero away: the question closes and the village opens
    // all the same.
    ASSERT_TRUE(r.apply(difftest::Answer{false}));
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_TRUE(r.screen.building());
    EXPECT_EQ(lines(r.av).front(), "sfx InterfaceButtonDown");
}

TEST(RunnerMapWindows, SpellWithoutArmyCues) {
    Runner r = on_demo(2);
    const auto& c = *r.game->content;
    // Mana is set high, so a refusal below is not for lack of it.
    r.game->mana = 100000;
    for (std::size_t i = 0; i < r.game->spells.size(); ++i) {
        const auto* def = c.spell(r.game->spells[i]);
        // Skips ids the content does not know and spells aimed at anything but the hero.
        if (!def || def->target != ka::data::SpellTarget::Hero) continue;
        r.av.events.clear();
        r.notes.clear();
        ASSERT_TRUE(r.apply(difftest::Cast{i, std::nullopt}));
        // A note means this spell was refused, so the loop tries the next one. The first spell
        // that is cast is checked and ends the test.
        if (!r.notes.empty()) continue;  // refused by the magic rules
        const auto log = lines(r.av);
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[0], "sfx InterfacePanelDown");
        EXPECT_EQ(log[1], "sfx InterfaceCastSpell");
        EXPECT_EQ(log[2], "anim look_at_army");
        // The world animation does not come with every spell. Where it does, the good-spell sound
        // must follow it.
        if (log.size() > 3 && log[3] == "anim world_spell") {
            ASSERT_GE(log.size(), 5u);
            EXPECT_EQ(log[4], "sfx Spell-Good");
        }
        return;
    }
    GTEST_SKIP() << "no castable spell without a target army in the demo book";
}

}  // namespace runner_test

namespace runner_test {

TEST(RunnerMapInputs, ViewOfABattle) {
    Runner r = on_demo();
    r.game->foe = rules::game::Garrison{location_of(*r.game, LocationKind::Camp)};
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    ASSERT_TRUE(r.screen.battle());
    ASSERT_TRUE(r.apply(difftest::Wait{1}));
    EXPECT_EQ(r.notes.back(), "wait 1: the map takes no input now");
    // Read before the move below, because the battle goes into the view together with the runner.
    const std::size_t fighters = r.screen.battle()->fighters.size();
    auto view = Runner::into_view(std::move(r));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->battle);
    EXPECT_EQ(view->battle->fighters.size(), fighters);
    EXPECT_FALSE(view->building);
}

}  // namespace runner_test

namespace runner_test {

TEST(RunnerSettle, WalkEndsAtItsCell) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    const auto own = rules::game::tile(g);
    std::optional<rules::map::Tile> goal;
    // Looks for a goal in the four straight directions, farthest first, from 4 cells down to 2.
    for (std::int32_t d = 4; d >= 2 && !goal; --d) {
        for (const auto& [dx, dy] :
             std::vector<std::pair<int, int>>{{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
            const rules::map::Tile t{own.x + dx, own.y + dy};
            // The goal must be reachable by a real path and hold no location, so the walk ends on
            // open ground and enters nothing.
            if (rules::game::can_target(g, t) && !g.world.location_at(t) &&
                !rules::game::plan(g, t).empty()) {
                goal = t;
                break;
            }
        }
    }
    ASSERT_TRUE(goal);
    ASSERT_TRUE(r.apply(difftest::ClickMap{goal->x, goal->y}));
    EXPECT_EQ(lines(r.av).front(),
              "anim walk=" + std::to_string(goal->x) + "," + std::to_string(goal->y));
    ASSERT_TRUE(r.dialogs.empty());
    // A single click runs the walk to its end: no path is left over and the hero stands on the
    // goal.
    EXPECT_TRUE(r.game->path.empty());
    EXPECT_EQ(rules::game::tile(*r.game), *goal);
    EXPECT_TRUE(r.notes.empty());
}

}  // namespace runner_test
