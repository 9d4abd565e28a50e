// The garrison tab: what a drop or a second click means, the divider's
// warnings and captions, and the hover lines.
#include "ui/windows/town/garrison.h"

#include <gtest/gtest.h>

#include "rules/economy/town.h"
#include "rules/recording/actions.h"
#include "rules/recording/tape.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "support/game_record.h"
#include "support/support.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/input/focus.h"
#include "ui/input/pointer_trackers.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using bv::GridPick;
using bv::Selection;
using rules::formation::Row;
using rules::formation::Slot;
using rules::units::Unit;
using Side = Selection::Side;
using Tag = GridPick::Tag;

// A pick of a unit carries its index in its own list, the guards or the army; row and column stay
// 0.
GridPick unit_at(std::uint64_t i) {
    return GridPick{Tag::Unit, 0, 0, i};
}
// A pick of an empty cell carries row and column, and its index stays 0.
GridPick cell(Row row, std::uint8_t column) {
    return GridPick{Tag::Empty, static_cast<std::uint8_t>(row), column, 0};
}
// The default pick, passed for the grid the pointer is not over.
const GridPick NOTHING{};

// The castle with the hero, a kind-2 unit and a named one in the army, two
// guards (the second unpaid) on guard.
class Garrison : public Town {
  protected:
    void SetUp() override {
        Town::SetUp();
        reset();
    }
    void TearDown() override {
        // The control style, the drag and the language are shared by the whole program. They are
        // put back here and not just at the end of a test, because a failed ASSERT leaves the test
        // early and the next one would inherit them.
        ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
        ui::unit_drag::drag() = ui::unit_drag::Drag{};
        i18n::set_lang(i18n::Lang::En);
        Town::TearDown();
    }
    // A fresh game, view, message line and drag.
    void reset() {
        view = bv::BuildingView{};
        notice.reset();
        ui::unit_drag::drag() = ui::unit_drag::Drag{};
        // The indices the tests use come from the order of the pushes below: in the army 0 is the
        // hero, 1 the plain unit and 2 the named one; on guard 0 is the paid unit and 1 the unpaid
        // one.
        g = game_in(castle());
        const auto& c = *g.content;
        g.squad.push_back(Unit::make(c, rules::content::UnitId(2), Row::Back, 1));
        Unit named = Unit::make(c, rules::content::UnitId(2), Row::Back, 4);
        named.named = 1;
        g.squad.push_back(named);
        stationed().push_back({Unit::make(c, rules::content::UnitId(2), Row::Front, 0)});
        Unit unpaid = Unit::make(c, rules::content::UnitId(2), Row::Front, 5);
        unpaid.unpaid = true;
        stationed().push_back({unpaid});
        // Cleared last, so sounded() reports nothing that happened before the reset.
        ui::audio::CUES.slot().clear();
    }
    // Location 1 is the castle the hero stands in.
    std::vector<rules::world::Stationed>& stationed() { return g.world.locations[1].stationed; }
    // Copies the units out of their Stationed entries, because the garrison functions take plain
    // lists of units.
    std::vector<Unit> guards() const {
        std::vector<Unit> out;
        for (const auto& s : g.world.locations[1].stationed) out.push_back(s.unit);
        return out;
    }
    std::uint8_t act(Side side, std::uint64_t hand, const GridPick& on_guards,
                     const GridPick& on_army) {
        // Both lists are copied before the call. garrison_act changes the game while it works, and
        // the indices in the hand and the picks refer to the lists as they were when the pointer
        // acted.
        const std::vector<Unit> keep = guards();
        const std::vector<Unit> army = g.squad;
        return bv::garrison_act(g, view, keep, army, side, hand, on_guards, on_army, notice);
    }
    bool sounded() const {
        for (const auto& c : ui::audio::CUES.slot())
            if (c.kind == ui::audio::Cue::Kind::CardMove) return true;
        return false;
    }

    // The pane's frames through the building window.
    std::optional<ui::Screen> frame() {
        return bv::frame(bv::Frame{g, notice, dialogs, map, &assets}, view);
    }
    // The centre of a slot's card in a grid of this frame's window.
    gfx::Vec2 at(bool army, Slot slot) const {
        // Built from the same grid_layout call the program test uses, 334 for the army's grid and
        // 35 for the garrison's, so the pointer follows the layout if the window or the formation
        // changes.
        const gfx::Rect w = ui::window_layout::window();
        const auto layout = bv::grid_layout(g.content->formation(), w, army ? 334 : 35, army);
        const gfx::Vec2 c = layout.at(slot);
        return {c.x + layout.size.w / 2, c.y + layout.size.h / 2};
    }
    gfx::Vec2 guard_at(std::size_t i) const {
        return at(false, g.world.locations[1].stationed[i].unit.slot);
    }
    gfx::Vec2 army_at(std::size_t i) const { return at(true, g.squad[i].slot); }
    // A press at `from`, the pointer dragged to `to` and let go there.
    void drag(gfx::Vec2 from, gfx::Vec2 to) {
        // Four frames: the press, the pointer halfway, the pointer over the target with the button
        // still down, and the release. The third is where a warning about the drop can appear
        // before it happens.
        input(from, true);
        frame();
        input({(from.x + to.x) / 2, (from.y + to.y) / 2});
        frame();
        input(to);
        frame();
        input(to, false, true);
        frame();
    }
    // Press and release take a frame each at one point. The keys go down with the press and are
    // let go at the end, so a Shift does not leak into the next tap.
    void tap(gfx::Vec2 p, std::vector<gfx::Key> keys = {}) {
        input(p, true, false, keys);
        frame();
        input(p, false, true);
        frame();
        for (const gfx::Key k : keys) release(k);
    }
    void open() {
        // Sets the tab directly instead of clicking it, then runs one frame with the pointer away
        // from the grids.
        view.tab = bv::BuildingTab::Garrison;
        input(away());
        frame();
    }

    rules::game::Game g;
    bv::BuildingView view;
    ui::assets::Assets assets;
};

// Runs garrison_act alone, without frames or pointer, over the combinations of hand and target. A
// case gives the hand and the two picks, then what must follow: the returned code, the selection,
// the sizes of both lists, the sound, the message and the question.
TEST_F(Garrison, TheDecisionTable) {
    // The two cases about unpaid guards set the gold to this price and to one more, so a price of
    // 0 would empty them of meaning.
    const std::int64_t price = g.content->wage(rules::content::UnitId(2));
    ASSERT_GT(price, 0);
    struct Case {
        const char* what;
        Side side;
        std::uint64_t hand;
        GridPick on_guards, on_army;
        std::int32_t gold = 500;
        // What follows.
        std::uint8_t code;
        // What is in hand afterwards. Moves that are done empty it, while the refusals of the hero
        // and of a named unit keep it, so the player can drop the same unit elsewhere.
        Selection selection;
        std::size_t squad, guards;
        bool sound = false;
        std::optional<std::string> message = std::nullopt;
        // 3 means that no question is open. An open question holds the row of the army cell aimed
        // at, which is 0 for the front row.
        std::uint8_t question_row = 3;
    };
    // Sizes start at 3 in the army and 2 on guard: swaps and moves within a grid keep them, a
    // guard taken back gives 4 and 1, and a unit left gives 2 and 3. NO_CALL marks a plain
    // selection or nothing at all. Of the refusals, 6 is the hero, 7 a named unit and 9 an unpaid
    // guard. The last one splits on the gold: price + 1 opens the question, while the price
    // exactly gives the message that it cannot be afforded.
    const Case cases[] = {
        {"no hand on a guard selects it",
         Side::None,
         0,
         unit_at(1),
         NOTHING,
         500,
         bv::NO_CALL,
         {Side::Garrison, 1},
         3,
         2},
        {"no hand on an army unit selects it",
         Side::None,
         0,
         NOTHING,
         unit_at(2),
         500,
         bv::NO_CALL,
         {Side::Army, 2},
         3,
         2},
        {"no hand on an empty cell does nothing",
         Side::None,
         0,
         cell(Row::Back, 2),
         NOTHING,
         500,
         bv::NO_CALL,
         {},
         3,
         2},
        {"a guard on itself is deselected",
         Side::Garrison,
         0,
         unit_at(0),
         NOTHING,
         500,
         bv::NO_CALL,
         {},
         3,
         2},
        {"a guard on another changes places",
         Side::Garrison,
         0,
         unit_at(1),
         NOTHING,
         500,
         bv::DONE,
         {},
         3,
         2,
         true},
        {"a guard on an empty garrison cell moves",
         Side::Garrison,
         0,
         cell(Row::Back, 3),
         NOTHING,
         500,
         bv::DONE,
         {},
         3,
         2,
         true},
        {"a guard on an army unit swaps",
         Side::Garrison,
         0,
         NOTHING,
         unit_at(1),
         500,
         bv::DONE,
         {},
         3,
         2,
         true},
        {"a guard on the hero is refused, kept",
         Side::Garrison,
         0,
         NOTHING,
         unit_at(0),
         500,
         6,
         {Side::Garrison, 0},
         3,
         2},
        {"a paid guard on an empty army cell comes back",
         Side::Garrison,
         0,
         NOTHING,
         cell(Row::Front, 4),
         500,
         bv::DONE,
         {},
         4,
         1,
         true},
        {"an unpaid guard with more gold asks",
         Side::Garrison,
         1,
         NOTHING,
         cell(Row::Front, 4),
         static_cast<std::int32_t>(price) + 1,
         9,
         {},
         3,
         2,
         false,
         std::nullopt,
         0},
        {"an unpaid guard with the price in gold cannot",
         Side::Garrison,
         1,
         NOTHING,
         cell(Row::Front, 4),
         static_cast<std::int32_t>(price),
         9,
         {},
         3,
         2,
         false,
         "You cannot afford it."},
        {"an army unit on itself is deselected",
         Side::Army,
         1,
         NOTHING,
         unit_at(1),
         500,
         bv::NO_CALL,
         {},
         3,
         2},
        {"an army unit on the hero changes places",
         Side::Army,
         1,
         NOTHING,
         unit_at(0),
         500,
         bv::DONE,
         {},
         3,
         2,
         true},
        {"an army unit on an empty army cell moves",
         Side::Army,
         1,
         NOTHING,
         cell(Row::Back, 3),
         500,
         bv::DONE,
         {},
         3,
         2,
         true},
        {"an army unit on a guard swaps",
         Side::Army,
         1,
         unit_at(0),
         NOTHING,
         500,
         bv::DONE,
         {},
         3,
         2,
         true},
        {"an army unit on an empty garrison cell stays there",
         Side::Army,
         1,
         cell(Row::Back, 2),
         NOTHING,
         500,
         bv::DONE,
         {},
         2,
         3,
         true},
        {"the hero on the garrison is refused, kept",
         Side::Army,
         0,
         cell(Row::Back, 2),
         NOTHING,
         500,
         6,
         {Side::Army, 0},
         3,
         2},
        {"a named unit on a guard is refused, kept",
         Side::Army,
         2,
         unit_at(0),
         NOTHING,
         500,
         7,
         {Side::Army, 2},
         3,
         2},
        {"a hand over nothing does nothing",
         Side::Army,
         1,
         NOTHING,
         NOTHING,
         500,
         bv::NO_CALL,
         {Side::Army, 1},
         3,
         2},
    };
    for (const Case& c : cases) {
        // A done case changes the game, so each case begins from a fresh one.
        reset();
        g.gold = c.gold;
        notice.reset();
        view = bv::BuildingView{};
        view.tab = bv::BuildingTab::Garrison;
        // The view must hold the same hand that is passed to act(), since the selection checked
        // afterwards is the view's. Without a side the index is dropped too, to match an empty
        // Selection.
        view.selection = c.side == Side::None ? Selection{} : Selection{c.side, c.hand};
        // Kept whole for the check below: with a code other than DONE, both lists must be equal
        // unit by unit, as matching sizes would miss a changed slot.
        const rules::game::Game before = g;
        EXPECT_EQ(act(c.side, c.hand, c.on_guards, c.on_army), c.code) << c.what;
        EXPECT_EQ(view.selection, c.selection) << c.what;
        EXPECT_EQ(g.squad.size(), c.squad) << c.what;
        EXPECT_EQ(stationed().size(), c.guards) << c.what;
        EXPECT_EQ(sounded(), c.sound) << c.what;
        EXPECT_EQ(notice, c.message) << c.what;
        EXPECT_EQ(view.take_back.row, c.question_row) << c.what;
        if (c.code != bv::DONE) {
            EXPECT_EQ(g.squad, before.squad) << c.what;
            EXPECT_EQ(stationed(), before.world.locations[1].stationed) << c.what;
            continue;
        }
        // A move that is done clears what the line said of an earlier one.
        reset();
        g.gold = c.gold;
        // The second run starts with an old message in the line, which the first run, starting
        // from an empty one, could not show being cleared.
        notice = "An earlier refusal.";
        view = bv::BuildingView{};
        view.tab = bv::BuildingTab::Garrison;
        view.selection = c.side == Side::None ? Selection{} : Selection{c.side, c.hand};
        EXPECT_EQ(act(c.side, c.hand, c.on_guards, c.on_army), c.code) << c.what;
        EXPECT_FALSE(notice) << c.what;
    }
}

// The table above checks sizes; here the slots themselves are checked, and what the question
// remembers.
TEST_F(Garrison, MovesLandWhereTheyWereDropped) {
    // A guard onto another: the two change slots.
    act(Side::Garrison, 0, unit_at(1), NOTHING);
    // The guards keep their places in the list and trade slots, Front 0 for Front 5.
    EXPECT_EQ(stationed()[0].unit.slot, (Slot{Row::Front, 5}));
    EXPECT_EQ(stationed()[1].unit.slot, (Slot{Row::Front, 0}));

    // An army unit onto an empty garrison cell stands in that cell.
    reset();
    act(Side::Army, 1, cell(Row::Back, 2), NOTHING);
    ASSERT_EQ(stationed().size(), 3u);
    // The new guard is appended, so it is found at index 2, after the two already there.
    EXPECT_EQ(stationed()[2].unit.slot, (Slot{Row::Back, 2}));

    // A guard dropped on an army unit takes its place and its slot.
    reset();
    // Copied before the call, because the swap overwrites both. The units change lists but the
    // cells do not move: the army's place keeps its slot at Back 1, and the garrison's keeps Front
    // 0.
    const Unit mine = g.squad[1];
    const Unit theirs = stationed()[0].unit;
    act(Side::Garrison, 0, NOTHING, unit_at(1));
    EXPECT_EQ(g.squad[1].def, theirs.def);
    EXPECT_EQ(g.squad[1].slot, mine.slot);
    EXPECT_EQ(stationed()[0].unit.slot, theirs.slot);

    // The question holds the guard, the army cell and the price.
    reset();
    // Far more than the price, so the question opens instead of the message about gold.
    g.gold = 10'000;
    view.selection = {Side::Garrison, 1};
    act(Side::Garrison, 1, NOTHING, cell(Row::Back, 3));
    // In order: the guard's index, the row and column of the army cell, and the price.
    const bv::TakeBack want{1, static_cast<std::uint8_t>(Row::Back), 3,
                            static_cast<std::int32_t>(g.content->wage(rules::content::UnitId(2)))};
    EXPECT_EQ(view.take_back, want);
    // The question now remembers the guard, so the hand is emptied.
    EXPECT_EQ(view.selection, Selection{});
}

TEST_F(Garrison, OtherRefusalsAreReportedAndDropTheSelection) {
    // The castle changed hands meanwhile (as a scenario event can): no
    // garrison of the player's here any more.
    g.world.locations[1].owner = rules::world::NeutralOwner{};
    // The selection is set so that the check below can see it dropped. Codes 6 and 7 keep it and
    // leave the message line alone; this refusal does the opposite on both counts.
    view.selection = {Side::Army, 1};
    // The returned code is the number of the rules' own error.
    EXPECT_EQ(act(Side::Army, 1, cell(Row::Back, 2), NOTHING),
              static_cast<std::uint8_t>(rules::town::ServiceError::NotHere));
    EXPECT_EQ(view.selection, Selection{});
    EXPECT_EQ(notice, "Not offered here.");
    EXPECT_FALSE(sounded());
}

// The warning is worked out from the hand and the picks before any drop, so it must agree with
// what garrison_act refuses. The codes 6 and 7 of the table correspond to the sentence about
// unique characters when the unit comes from the army.
TEST_F(Garrison, WarningsNameTheMoveThatWouldBeRefused) {
    const std::vector<Unit> keep = guards();
    const std::vector<Unit> army = g.squad;
    // The third argument is the pick in the garrison's grid and the fourth the pick in the army's.
    const auto warn = [&](Side side, std::uint64_t hand, const GridPick& og, const GridPick& oa) {
        return bv::garrison_warning(g, keep, army, side, hand, og, oa);
    };
    const std::string unique = "A unique character cannot be moved into a garrison!";
    const std::string places = "You cannot change places with the selected character!";
    // The hero is warned about over an empty cell and over a guard alike, since either drop would
    // put him on guard.
    EXPECT_EQ(warn(Side::Army, 0, cell(Row::Back, 2), NOTHING), unique);
    EXPECT_EQ(warn(Side::Army, 0, unit_at(1), NOTHING), unique);
    EXPECT_EQ(warn(Side::Army, 2, unit_at(1), NOTHING), unique) << "a named unit";
    EXPECT_EQ(warn(Side::Army, 1, unit_at(1), NOTHING), std::nullopt);
    EXPECT_EQ(warn(Side::Army, 0, NOTHING, cell(Row::Back, 2)), std::nullopt)
        << "the hero moves freely in his army";
    // Here the guard is the one dragged, but the swap would send the hero or the named unit the
    // other way, hence a different sentence.
    EXPECT_EQ(warn(Side::Garrison, 0, NOTHING, unit_at(0)), places);
    EXPECT_EQ(warn(Side::Garrison, 0, NOTHING, unit_at(2)), places);
    EXPECT_EQ(warn(Side::Garrison, 0, NOTHING, unit_at(1)), std::nullopt);
    EXPECT_EQ(warn(Side::None, 0, unit_at(0), unit_at(0)), std::nullopt);

    // A fallen unit warns only where the rules keep the fallen out.
    std::vector<Unit> fallen = army;
    // Only the copy falls. The game's squad is untouched, so the warning must come from the list
    // passed in.
    fallen[1].hp = 0;
    const std::string corpse = "A fallen unit cannot be left in a garrison!";
    for (const bool kept_out : {false, true}) {
        rules::content::ExperimentalRules r = g.content->rules();
        r.no_corpse_garrison = kept_out;
        // The content is shared and const, so the rule is changed by giving the game a new content
        // made from the old one.
        g.content =
            std::make_shared<const rules::content::Content>(g.content->with_experimental(r));
        const std::optional<std::string> want =
            kept_out ? std::optional<std::string>(corpse) : std::nullopt;
        EXPECT_EQ(bv::garrison_warning(g, keep, fallen, Side::Army, 1, cell(Row::Back, 2), NOTHING),
                  want);
        // The second direction: a guard dropped on the fallen unit would swap it into the
        // garrison, so it counts like leaving it there.
        EXPECT_EQ(bv::garrison_warning(g, keep, fallen, Side::Garrison, 0, NOTHING, unit_at(1)),
                  want);
    }
}

TEST_F(Garrison, HoverLinesOfAGuardAndOfAnArmyUnit) {
    const std::vector<Unit> keep = guards();
    const auto lines = bv::garrison_hover(g, keep, unit_at(1), NOTHING);
    // A guard has four lines, an army unit three: the sentence about wages and healing on guard is
    // the extra one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Kind 2");
    EXPECT_EQ(lines[0].colour, (gfx::Color{0.95f, 0.78f, 0.3f, 1.0f}));
    const Unit& u = keep[1];
    EXPECT_EQ(lines[2].text,
              std::to_string(u.hp) + "/" + std::to_string(u.max_hp(*g.content)) + " HP, unpaid");
    EXPECT_EQ(lines[3].text, "Units on guard draw no wage and heal " +
                                 std::to_string(g.content->globals().garrison_auto_heal) +
                                 "% a day.");
    // Skips the hit points to compare the rest. That works while they take five characters, as two
    // digits, a slash and two more do.
    EXPECT_EQ(bv::garrison_hover(g, keep, unit_at(0), NOTHING)[2].text.substr(5), " HP, paid");

    const auto army = bv::garrison_hover(g, keep, NOTHING, unit_at(1));
    ASSERT_EQ(army.size(), 3u);
    EXPECT_EQ(army[1].text, "Lv 1 · XP 0/" + std::to_string(g.squad[1].xp_to_next(*g.content)));
    EXPECT_NE(army[2].text.find(" HP, wage "), std::string::npos);
    // An empty cell has nothing to describe, so the list is empty.
    EXPECT_TRUE(bv::garrison_hover(g, keep, cell(Row::Back, 1), NOTHING).empty());
}

// The captions come from the installed game's text file and are given in Russian; in English the
// same calls return nothing. The entries are numbered in the file written below, so a result shows
// which one was chosen and whose name was put in.
TEST_F(Garrison, CaptionsAreTheOlderGamesRussianLinesOnly) {
    const std::vector<Unit> keep = guards();
    const auto caption = [&](const Selection& sel, bool drag_style, const GridPick& og,
                             const GridPick& oa) {
        return bv::garrison_caption(g, keep, sel, drag_style, og, oa);
    };
    const Selection none;
    EXPECT_EQ(caption(none, false, unit_at(0), NOTHING), std::nullopt) << "English: none";
    EXPECT_EQ(caption(none, false, NOTHING, cell(Row::Back, 1)), std::nullopt);

    // Lines 0 to 2 about a unit, 9 and 11 the warnings, the row captions.
    std::string army = "[Army]\r\nLine1=front row\r\nLine2=back row\r\n";
    // Twelve entries, 0 to 11, reach just as far as the highest one asked for. #NAME1 is the place
    // a caption fills with a quoted name.
    for (int i = 0; i < 12; ++i) army += "entry " + std::to_string(i) + " #NAME1\r\n";
    testing_support::write_file(install.path() / "Rus_KovendarAges.ini", army);
    use_install();
    i18n::set_lang(i18n::Lang::Ru);
    // A guard is called by its unit name, while an army unit goes by its squad label.
    const std::string guard = "\"" + std::string(keep[0].name(*g.content)) + "\"";
    const std::string unit = "\"" + rules::script::squad_label(g, 1) + "\"";
    EXPECT_EQ(caption(none, false, unit_at(0), NOTHING), "entry 1 " + guard) << "hovered";
    EXPECT_EQ(caption(none, false, NOTHING, unit_at(1)), "entry 1 " + unit);
    const Selection picked{Side::Army, 1};
    // With a unit in hand, pointing at itself gives entry 0 and at another unit entry 2. Both
    // carry the name of the unit in hand, not of the one pointed at.
    EXPECT_EQ(caption(picked, false, NOTHING, unit_at(1)), "entry 0 " + unit) << "itself";
    EXPECT_EQ(caption(picked, false, unit_at(0), NOTHING), "entry 2 " + unit) << "another";
    // The third argument stands for the style with drags only. The selection is ignored then, and
    // the guard under the pointer gets entry 1 as if nothing were in hand.
    EXPECT_EQ(caption(picked, true, unit_at(0), NOTHING), "entry 1 " + guard)
        << "with drags only the hovered unit";
    // An empty cell gives the caption of its row, in either grid and whether or not a unit is in
    // hand.
    EXPECT_EQ(caption(none, false, NOTHING, cell(Row::Back, 1)), "back row");
    EXPECT_EQ(caption(picked, false, cell(Row::Front, 2), NOTHING), "front row");
    const std::vector<Unit> mine = g.squad;
    // Warnings take their text from the same file, but leave #NAME1 as it stands.
    EXPECT_EQ(bv::garrison_warning(g, keep, mine, Side::Army, 0, cell(Row::Back, 2), NOTHING),
              "entry 9 #NAME1");
    EXPECT_EQ(bv::garrison_warning(g, keep, mine, Side::Garrison, 0, NOTHING, unit_at(0)),
              "entry 11 #NAME1");
    i18n::set_lang(i18n::Lang::En);
}

// The refusal of the table, played through real frames: the warning is drawn while the hero hangs
// over the cell, and letting go changes neither list and writes no message.
TEST_F(Garrison, TheHeroDraggedOntoTheGarrisonWarnsAndStays) {
    open();
    const rules::game::Game before = g;
    const gfx::Vec2 empty = at(false, Slot{Row::Back, 2});
    input(army_at(0), true);
    frame();
    // The press itself selects the unit, before the pointer has moved.
    EXPECT_EQ(view.selection, (Selection{Side::Army, 0}));
    input(empty);
    frame();
    EXPECT_TRUE(drew("A unique character cannot be moved into a garrison!"));
    input(empty, false, true);
    frame();
    EXPECT_EQ(g.squad, before.squad);
    EXPECT_EQ(stationed(), before.world.locations[1].stationed);
    EXPECT_EQ(view.selection, (Selection{Side::Army, 0})) << "the selection stays";
    EXPECT_FALSE(notice);
}

// The question opens when the gold is above the price, not when it is equal to it. Both sides of
// that edge are played, and then both answers.
TEST_F(Garrison, AnUnpaidTakeBackAsksOnlyBelowTheGold) {
    const std::int32_t price =
        static_cast<std::int32_t>(g.content->wage(rules::content::UnitId(2)));
    const gfx::Vec2 to = at(true, Slot{Row::Front, 4});

    // Exactly the price in gold: no question.
    g.gold = price;
    open();
    drag(guard_at(1), to);
    EXPECT_EQ(view.take_back.row, 3);
    EXPECT_EQ(notice, "You cannot afford it.");
    EXPECT_EQ(stationed().size(), 2u);

    // More gold: the question, and no grid input while it is open.
    reset();
    g.gold = price + 1;
    open();
    drag(guard_at(1), to);
    ASSERT_EQ(view.take_back.row, static_cast<std::uint8_t>(Row::Front));
    EXPECT_EQ(view.selection, Selection{});
    // The drop's frame opens the question, and the text is looked for in the frame after it.
    input(away());
    frame();
    EXPECT_TRUE(drew("Pay " + std::to_string(price) + " gold to take Kind 2 back?"));
    {
        // The log gathers the actions played while it exists. A click, a drag and a Shift-click
        // are the ways into the grids, and with the question open none of them may record
        // anything.
        rules_test::TapeLog log;
        tap(army_at(1));
        drag(army_at(1), at(false, Slot{Row::Back, 3}));
        tap(guard_at(0), {gfx::Key::LeftShift});
        EXPECT_TRUE(log.actions().empty());
    }
    EXPECT_EQ(view.selection, Selection{});
    // 2 is the value of a drag that has not started; a press that begins one sets 0.
    EXPECT_EQ(ui::unit_drag::drag().moved, 2) << "no drag started";

    // "No" closes it; asked again, "Yes" pays and brings the guard back.
    const gfx::Rect box = bv::take_back_box(ui::window_layout::window());
    // The buttons are 85 wide with a gap of 10, placed from the box's right edge. The centre of No
    // is 52.5 from that edge and the centre of Yes 147.5, which is 95 further left. Both are 22
    // below the top.
    const gfx::Vec2 no{box.x + box.w - 10 - 85.0f / 2, box.y + 6 + 16};
    const gfx::Vec2 yes{box.x + box.w - 10 - 2 * 85.0f - 10 + 85.0f / 2, box.y + 6 + 16};
    tap(no);
    EXPECT_EQ(view.take_back.row, 3);
    EXPECT_EQ(stationed().size(), 2u);
    drag(guard_at(1), to);
    // The same drop must open the question again, so No leaves nothing behind that blocks it.
    ASSERT_NE(view.take_back.row, 3);
    input(away());
    frame();
    tap(yes);
    EXPECT_EQ(view.take_back.row, 3);
    EXPECT_EQ(notice, "Back in your army.");
    EXPECT_EQ(stationed().size(), 1u);
    ASSERT_EQ(g.squad.size(), 4u);
    EXPECT_EQ(g.squad[3].slot, (Slot{Row::Front, 4}));
    EXPECT_FALSE(g.squad[3].unpaid);
    // The gold was price + 1, so paying leaves 1. The unit is no longer unpaid, and would not be
    // charged again.
    EXPECT_EQ(g.gold, 1);
}

// A Shift-click sends a unit straight to the other side, without a selection and without the
// question: the unpaid guard is paid for at once from the 500 the game starts with.
TEST_F(Garrison, ShiftClicksTakeBackPayingAndLeave) {
    const std::int32_t price =
        static_cast<std::int32_t>(g.content->wage(rules::content::UnitId(2)));
    open();
    notice = "stale";
    tap(guard_at(1), {gfx::Key::LeftShift});
    EXPECT_EQ(g.squad.size(), 4u) << "the unpaid guard is paid for and back";
    EXPECT_EQ(g.gold, 500 - price);
    EXPECT_FALSE(notice);
    EXPECT_EQ(view.selection, Selection{});
    // The right Shift works like the left. The army goes from 4 back to 3, and the garrison from 1
    // to 2.
    tap(army_at(1), {gfx::Key::RightShift});
    EXPECT_EQ(g.squad.size(), 3u);
    EXPECT_EQ(stationed().size(), 2u);
    // The drop of the hero is refused in silence because a warning was shown while he hung there.
    // A Shift-click has no such moment, so it must say why.
    tap(army_at(0), {gfx::Key::LeftShift});
    EXPECT_EQ(notice, "The hero stays with his army.") << "a Shift-click reports every refusal";
    EXPECT_EQ(g.squad.size(), 3u);
}

// Both styles that allow clicks must give the same results; the one difference is whether the
// selecting press also starts a drag.
TEST_F(Garrison, ClicksSelectDeselectAndMove) {
    for (const auto style : {ui::unit_drag::Controls::Clicks, ui::unit_drag::Controls::Both}) {
        reset();
        ui::unit_drag::CONTROLS.slot() = style;
        open();
        input(army_at(1), true);
        frame();
        EXPECT_EQ(view.selection, (Selection{Side::Army, 1}));
        // 2 means no drag, 0 one that has begun but not moved yet.
        EXPECT_EQ(ui::unit_drag::drag().moved, style == ui::unit_drag::Controls::Clicks ? 2 : 0)
            << "a selecting press starts a drag unless clicks only";
        input(army_at(1), false, true);
        frame();
        tap(army_at(1));
        EXPECT_EQ(view.selection, Selection{}) << "the same unit again";
        tap(army_at(1));
        // Copied before the tap, since the hero's slot changes with it.
        const Slot hero = g.squad[0].slot;
        tap(army_at(0));
        EXPECT_EQ(g.squad[1].slot, hero) << "another unit of the squad: its slot";
        EXPECT_EQ(view.selection, Selection{});
        tap(guard_at(0));
        tap(at(false, Slot{Row::Back, 3}));
        // The guard keeps index 0 and changes its slot; a move within the garrison does not
        // reorder the list.
        EXPECT_EQ(stationed()[0].unit.slot, (Slot{Row::Back, 3}));
    }
    ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
}

// In this style a click on a second unit picks that unit instead of changing places with it. An
// empty cell still acts on the selection, so a unit can be moved without dragging.
TEST_F(Garrison, WithDragsOnlyAClickSelectsAndAnEmptyCellActs) {
    ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Drag;
    open();
    input(army_at(1), true);
    frame();
    EXPECT_EQ(view.selection, (Selection{Side::Army, 1}));
    EXPECT_EQ(ui::unit_drag::drag().moved, 0) << "the selecting press starts a drag";
    input(army_at(1), false, true);
    frame();
    tap(army_at(2));
    EXPECT_EQ(view.selection, (Selection{Side::Army, 2})) << "a second unit selects";
    tap(at(false, Slot{Row::Back, 3}));
    // The named unit is refused as in a drop: it remains in hand, and the next tap replaces it
    // without first deselecting.
    EXPECT_EQ(view.selection, (Selection{Side::Army, 2})) << "a named unit stays";
    tap(army_at(1));
    tap(at(false, Slot{Row::Back, 3}));
    EXPECT_EQ(stationed().size(), 3u);
    EXPECT_EQ(view.selection, Selection{});
    ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
}

// Every action sent to the rules is recorded, refused ones included. Eight gestures give seven
// actions, because deselecting the hero calls nothing.
TEST_F(Garrison, PlayedInputsAreTheTapeAndReplay) {
    namespace act = rules::recording::actions;
    g.gold = 10'000;
    // The replay must begin from the state before the first gesture, so the game is copied here.
    const rules::game::Game start = g;
    std::vector<act::PlayerAction> tape;
    {
        rules_test::TapeLog log;
        open();
        drag(army_at(1), at(false, Slot{Row::Back, 3}));  // left on guard
        drag(army_at(0), at(false, Slot{Row::Back, 2}));  // refused: the hero, kept selected
        tap(army_at(0));                                  // deselected
        // The plain unit has left, so the named one has moved up from index 2 to 1. The refusal
        // keeps guard 0 in hand, which lets the next tap place it.
        drag(guard_at(0), army_at(1));                    // refused: named, kept selected
        tap(at(true, Slot{Row::Reserve, 2}));             // taken back by a click
        // With the paid guard gone, the unpaid one is now guard 0. This try is recorded as
        // refused, and the answer Yes adds a second action, tape[5].
        drag(guard_at(0), at(true, Slot{Row::Back, 3}));  // unpaid: the question
        input(away());
        frame();
        const gfx::Rect box = bv::take_back_box(ui::window_layout::window());
        tap({box.x + box.w - 10 - 2 * 85.0f - 10 + 85.0f / 2, box.y + 6 + 16});  // paid
        EXPECT_EQ(notice, "Back in your army.");
        // Army unit 3 is the guard just paid for, and guard 0 is the unit left there by the first
        // drag.
        drag(army_at(3), guard_at(0));  // swap
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 7u);
    EXPECT_TRUE(std::holds_alternative<act::LeaveInGarrison>(tape[0]));
    EXPECT_TRUE(std::holds_alternative<act::SwapWithGarrison>(tape[2]));
    EXPECT_TRUE(std::holds_alternative<act::TakeFromGarrison>(tape[5]));
    EXPECT_TRUE(std::holds_alternative<act::SwapWithGarrison>(tape[6]));
    ASSERT_EQ(g.squad.size(), 4u);
    // The wage is taken once, by the paid answer, although the guard was asked for twice.
    EXPECT_EQ(g.gold, 10'000 - g.content->wage(rules::content::UnitId(2)));
    EXPECT_FALSE(notice) << "the swap, done, cleared the line; no refusal was reported";
    rules::game::Game replayed = start;
    // The refused entries must be accepted by the replay as well, each leaving the game as it did
    // in play. The records of both games are then compared whole, which covers more than the lists
    // and the gold.
    for (const auto& a : tape) EXPECT_TRUE(act::apply_game(replayed, a));
    EXPECT_EQ(testing_support::game_record(replayed), testing_support::game_record(g));
}

}  // namespace
}  // namespace town_test
