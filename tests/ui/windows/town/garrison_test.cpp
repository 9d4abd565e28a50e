// The garrison tab: what a drop or a second click means, the divider's
// warnings and captions, and the hover lines.
#include "ui/windows/town/garrison.h"

#include <gtest/gtest.h>

#include "i18n.h"
#include "rules/economy/town.h"
#include "ui/audio/cue.h"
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

GridPick unit_at(std::uint64_t i) {
    return GridPick{Tag::Unit, 0, 0, i};
}
GridPick cell(Row row, std::uint8_t column) {
    return GridPick{Tag::Empty, static_cast<std::uint8_t>(row), column, 0};
}
const GridPick NOTHING{};

// The castle with the hero, a kind-2 unit and a named one in the army, two
// guards (the second unpaid) on guard.
class Garrison : public Town {
  protected:
    void SetUp() override {
        Town::SetUp();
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
        ui::audio::CUES.slot().clear();
    }
    std::vector<rules::world::Stationed>& stationed() { return g.world.locations[1].stationed; }
    std::vector<Unit> guards() const {
        std::vector<Unit> out;
        for (const auto& s : g.world.locations[1].stationed) out.push_back(s.unit);
        return out;
    }
    std::uint8_t act(Side side, std::uint64_t hand, const GridPick& on_guards,
                     const GridPick& on_army) {
        const std::vector<Unit> keep = guards();
        const std::vector<Unit> army = g.squad;
        return bv::garrison_act(g, view, keep, army, side, hand, on_guards, on_army, notice);
    }
    bool sounded() const {
        for (const auto& c : ui::audio::CUES.slot())
            if (c.kind == ui::audio::Cue::Kind::CardMove) return true;
        return false;
    }

    rules::game::Game g;
    bv::BuildingView view;
};

TEST_F(Garrison, TheDecisionTable) {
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
        Selection selection;
        std::size_t squad, guards;
        bool sound = false;
        std::optional<std::string> message = std::nullopt;
        std::uint8_t question_row = 3;
    };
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
        SetUp();
        g.gold = c.gold;
        notice.reset();
        view = bv::BuildingView{};
        view.tab = bv::BuildingTab::Garrison;
        view.selection = c.side == Side::None ? Selection{} : Selection{c.side, c.hand};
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
        }
    }
}

TEST_F(Garrison, MovesLandWhereTheyWereDropped) {
    // A guard onto another: the two change slots.
    act(Side::Garrison, 0, unit_at(1), NOTHING);
    EXPECT_EQ(stationed()[0].unit.slot, (Slot{Row::Front, 5}));
    EXPECT_EQ(stationed()[1].unit.slot, (Slot{Row::Front, 0}));

    // An army unit onto an empty garrison cell stands in that cell.
    SetUp();
    act(Side::Army, 1, cell(Row::Back, 2), NOTHING);
    ASSERT_EQ(stationed().size(), 3u);
    EXPECT_EQ(stationed()[2].unit.slot, (Slot{Row::Back, 2}));

    // A guard dropped on an army unit takes its place and its slot.
    SetUp();
    const Unit mine = g.squad[1];
    const Unit theirs = stationed()[0].unit;
    act(Side::Garrison, 0, NOTHING, unit_at(1));
    EXPECT_EQ(g.squad[1].def, theirs.def);
    EXPECT_EQ(g.squad[1].slot, mine.slot);
    EXPECT_EQ(stationed()[0].unit.slot, theirs.slot);

    // The question holds the guard, the army cell and the price.
    SetUp();
    g.gold = 10'000;
    view.selection = {Side::Garrison, 1};
    act(Side::Garrison, 1, NOTHING, cell(Row::Back, 3));
    const bv::TakeBack want{1, static_cast<std::uint8_t>(Row::Back), 3,
                            static_cast<std::int32_t>(g.content->wage(rules::content::UnitId(2)))};
    EXPECT_EQ(view.take_back, want);
    EXPECT_EQ(view.selection, Selection{});
}

TEST_F(Garrison, OtherRefusalsAreReportedAndDropTheSelection) {
    // The castle changed hands meanwhile (as a scenario event can): no
    // garrison of the player's here any more.
    g.world.locations[1].owner = rules::world::NeutralOwner{};
    view.selection = {Side::Army, 1};
    EXPECT_EQ(act(Side::Army, 1, cell(Row::Back, 2), NOTHING),
              static_cast<std::uint8_t>(rules::town::ServiceError::NotHere));
    EXPECT_EQ(view.selection, Selection{});
    EXPECT_EQ(notice, "Not offered here.");
    EXPECT_FALSE(sounded());
}

TEST_F(Garrison, WarningsNameTheMoveThatWouldBeRefused) {
    const std::vector<Unit> keep = guards();
    const std::vector<Unit> army = g.squad;
    const auto warn = [&](Side side, std::uint64_t hand, const GridPick& og, const GridPick& oa) {
        return bv::garrison_warning(g, keep, army, side, hand, og, oa);
    };
    const std::string unique = "A unique character cannot be moved into a garrison!";
    const std::string places = "You cannot change places with the selected character!";
    EXPECT_EQ(warn(Side::Army, 0, cell(Row::Back, 2), NOTHING), unique);
    EXPECT_EQ(warn(Side::Army, 0, unit_at(1), NOTHING), unique);
    EXPECT_EQ(warn(Side::Army, 2, unit_at(1), NOTHING), unique) << "a named unit";
    EXPECT_EQ(warn(Side::Army, 1, unit_at(1), NOTHING), std::nullopt);
    EXPECT_EQ(warn(Side::Army, 0, NOTHING, cell(Row::Back, 2)), std::nullopt)
        << "the hero moves freely in his army";
    EXPECT_EQ(warn(Side::Garrison, 0, NOTHING, unit_at(0)), places);
    EXPECT_EQ(warn(Side::Garrison, 0, NOTHING, unit_at(2)), places);
    EXPECT_EQ(warn(Side::Garrison, 0, NOTHING, unit_at(1)), std::nullopt);
    EXPECT_EQ(warn(Side::None, 0, unit_at(0), unit_at(0)), std::nullopt);

    // A fallen unit warns only where the rules keep the fallen out.
    std::vector<Unit> fallen = army;
    fallen[1].hp = 0;
    const std::string corpse = "A fallen unit cannot be left in a garrison!";
    for (const bool kept_out : {false, true}) {
        rules::content::ExperimentalRules r = g.content->rules();
        r.no_corpse_garrison = kept_out;
        g.content =
            std::make_shared<const rules::content::Content>(g.content->with_experimental(r));
        const std::optional<std::string> want =
            kept_out ? std::optional<std::string>(corpse) : std::nullopt;
        EXPECT_EQ(bv::garrison_warning(g, keep, fallen, Side::Army, 1, cell(Row::Back, 2), NOTHING),
                  want);
        EXPECT_EQ(bv::garrison_warning(g, keep, fallen, Side::Garrison, 0, NOTHING, unit_at(1)),
                  want);
    }
}

TEST_F(Garrison, HoverLinesOfAGuardAndOfAnArmyUnit) {
    const std::vector<Unit> keep = guards();
    const auto lines = bv::garrison_hover(g, keep, unit_at(1), NOTHING);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Kind 2");
    EXPECT_EQ(lines[0].colour, (gfx::Color{0.95f, 0.78f, 0.3f, 1.0f}));
    const Unit& u = keep[1];
    EXPECT_EQ(lines[2].text,
              std::to_string(u.hp) + "/" + std::to_string(u.max_hp(*g.content)) + " HP, unpaid");
    EXPECT_EQ(lines[3].text, "Units on guard draw no wage and heal " +
                                 std::to_string(g.content->globals().garrison_auto_heal) +
                                 "% a day.");
    EXPECT_EQ(bv::garrison_hover(g, keep, unit_at(0), NOTHING)[2].text.substr(5), " HP, paid");

    const auto army = bv::garrison_hover(g, keep, NOTHING, unit_at(1));
    ASSERT_EQ(army.size(), 3u);
    EXPECT_EQ(army[1].text, "Lv 1 · XP 0/" + std::to_string(g.squad[1].xp_to_next(*g.content)));
    EXPECT_NE(army[2].text.find(" HP, wage "), std::string::npos);
    EXPECT_TRUE(bv::garrison_hover(g, keep, cell(Row::Back, 1), NOTHING).empty());
}

TEST_F(Garrison, CaptionsAreTheOlderGamesRussianLinesOnly) {
    const std::vector<Unit> keep = guards();
    const Selection none;
    EXPECT_EQ(bv::garrison_caption(g, keep, none, false, unit_at(0), NOTHING), std::nullopt);
    EXPECT_EQ(bv::garrison_caption(g, keep, none, false, NOTHING, cell(Row::Back, 1)),
              std::nullopt);
}

}  // namespace
}  // namespace town_test
