/*
 * Checks spell casting from its price and target rules to its effect on units, and the events,
 * texts and replay that follow. A small fixed content and a knight's game built from it give the
 * tests their numbers, so a change to a spell's cost, a unit's hits or the starting clock shifts
 * expected values further down. Casting goes through begin_cast, which either applies a spell at
 * once or stores a reading in the game; end_reading later settles that reading as landed,
 * interrupted or lost. Some tests put a reading into the game by hand and call end_reading
 * directly, and others call the effect functions with no cast at all.
 */
#include "rules/day/casting.h"
#include "rules/recording/actions.h"

#include "rules/game/game.h"
#include "rules/magic/effects.h"
#include "rules/magic/reading.h"
#include "rules/recording/record.h"

#include <gtest/gtest.h>

#include <memory>

#include "../helpers.h"
#include "../recording/tape.h"

namespace rules::magic {
namespace {

using content::UnitId;
using formation::Row;
using ka::data::SpellDef;
using ka::data::SpellTarget;

// Spell ids of the test content.
enum : std::uint32_t {
    MEND = 1,     // "Hero", at once, +5 hits, 10 mana
    HOUR = 2,     // "Hero", 1 hour, 25 mana
    LONG = 3,     // "Hero", 3 hours
    BOLT = 4,     // "OneEnemy", at once, -8 hits
    STORM = 5,    // "Enemy", at once, -8 hits
    GROW = 6,     // "Hero", +10 %
    WITHER = 7,   // "Hero", -10 %
    WARD = 8,     // "Hero", lasts 4 hours
    AEGIS = 9,    // "Hero", lasts 10 hours
    CURSE = 10,   // "Enemy", 1 hour, 5 mana, -8 hits
    FOREVER = 11  // "Hero", lasts 20,000 years
};

// An empty cast time means the spell works at once; a value is the reading time in hours. The
// effect fields are left for the caller to fill in.
SpellDef def(std::uint32_t id, SpellTarget target, std::optional<std::int32_t> cast = {},
             std::int32_t mana = 0) {
    SpellDef s;
    s.id = id;
    s.target = target;
    s.time_cast = cast;
    s.cost_mana = mana;
    return s;
}

// Builds three unit kinds with 30, 40 and 10 hits, of which kind 3 alone carries the Caster bonus.
// The hit totals are the basis of the percentages and hurt values expected below: 10 % of kind 2
// is 4.
content::Content magic_content() {
    auto kind = [](std::uint32_t id, std::int32_t hits) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.hits = hits;
        return u;
    };
    auto caster = kind(3, 10);
    caster.bonus = ka::data::Bonus(ka::data::Bonus::Caster);
    std::vector<SpellDef> spells;
    // Each spell is finished by its callback before it is moved into the list, so the callback
    // must take it by reference; a copy would lose the change.
    auto add = [&spells](SpellDef s, auto change) {
        change(s);
        spells.push_back(std::move(s));
    };
    auto none = [](SpellDef&) {};
    add(def(MEND, SpellTarget::Hero, {}, 10), [](SpellDef& s) { s.delta_fixed_hits = 5; });
    add(def(HOUR, SpellTarget::Hero, 1, 25), none);
    add(def(LONG, SpellTarget::Hero, 3, 0), none);
    add(def(BOLT, SpellTarget::OneEnemy), [](SpellDef& s) { s.delta_fixed_hits = -8; });
    add(def(STORM, SpellTarget::Enemy), [](SpellDef& s) { s.delta_fixed_hits = -8; });
    add(def(GROW, SpellTarget::Hero), [](SpellDef& s) { s.delta_percent_hits = 10; });
    add(def(WITHER, SpellTarget::Hero), [](SpellDef& s) { s.delta_percent_hits = -10; });
    add(def(WARD, SpellTarget::Hero), [](SpellDef& s) { s.time_work = 4; });
    add(def(AEGIS, SpellTarget::Hero), [](SpellDef& s) { s.time_work = 10; });
    add(def(CURSE, SpellTarget::Enemy, 1, 5), [](SpellDef& s) { s.delta_fixed_hits = -8; });
    // The duration is in hours with 360 days to a year: 172,800,000 hours, which still fits 32
    // bits. Counted in minutes it would be 10,368,000,000 and would not, so minute arithmetic on
    // it needs a wider type.
    add(def(FOREVER, SpellTarget::Hero), [](SpellDef& s) { s.time_work = 20000 * 360 * 24; });
    return content::Content({kind(1, 30), kind(2, 40), caster}, {}, std::move(spells), {}, true, 6);
}

// Makes one troop of kind 2 for each entry in hurt, the first being the leader. Hurt counts hits
// lost, not hits left: an entry of 32 is a unit with 8 of its 40 left. The default is a single
// unhurt troop.
world::Army army_at(std::uint32_t uid, std::int32_t col, std::int32_t row,
                    std::vector<std::int32_t> hurt = {0}) {
    world::Army a;
    a.uid = uid;
    a.pos = map::Grid::center(map::Grid::Square, col, row);
    for (std::int32_t h : hurt) {
        world::Troop t;
        t.unit = UnitId(2);
        t.level = 1;
        t.hurt = h;
        a.troops.push_back(t);
    }
    return a;
}

// A knight at (5, 5) of a 12 x 12 square map with no fog, 100 mana, every
// spell in his book.
game::Game magic_game() {
    game::Game g;
    g.content = std::make_shared<const content::Content>(magic_content());
    // The hero is squad[0] with 30 hits and the companion squad[1] with 40; the tests address them
    // by these places.
    g.squad = {units::Unit::make(*g.content, UnitId(1), Row::Front, 2),
               units::Unit::make(*g.content, UnitId(2), Row::Back, 2)};
    g.world.map =
        map::TileMap::from_codes(map::Grid::Square, 12, 12, std::vector<std::uint8_t>(144, 0), {});
    g.fog.width = 12;
    g.fog.height = 12;
    g.fog.bits.assign(3, 0);
    g.fog.enabled = false;
    g.pos = map::Grid::center(map::Grid::Square, 5, 5);
    g.archetype = 0;
    g.mana = 100;
    // Relies on the ids running without a gap from MEND to FOREVER. The eleven spells fit within
    // the fifteen places that can be cast from; a sixteenth id added here would be in the book yet
    // out of reach. Ids 77 and 200 must stay unused, since tests take them as unknown.
    for (std::uint32_t s = MEND; s <= FOREVER; ++s) g.spells.push_back(std::uint8_t(s));
    // Times expected later count from this minute: a one-hour reading ends at 6060, and a
    // four-hour ward cast now runs out at 6240.
    g.clock.minutes = 6000;
    return g;
}

// The archmage halves both time and mana, with mana rounded down: 25 becomes 12. A caster in the
// army brings 25 mana to 20 and three hours to 120 minutes, but adds nothing to an archmage's own
// saving. The card shows whole hours only, so 30 minutes read as 0 and 90 as 1.
TEST(MagicCost, ByClassAndCaster) {
    struct Case {
        const char* what;
        std::uint8_t archetype;
        bool caster;
        std::uint32_t spell;
        std::int64_t minutes;
        std::int32_t mana;
        std::int32_t card_hours;
    };
    const Case cases[] = {
        {"knight", 0, false, HOUR, 60, 25, 1},
        {"archmage", 2, false, HOUR, 30, 12, 0},
        {"knight with a caster", 0, true, HOUR, 30, 20, 0},
        {"archmage with a caster", 2, true, HOUR, 30, 12, 0},
        {"archmage, 3 hours", 2, false, LONG, 90, 0, 1},
        {"caster, 3 hours", 0, true, LONG, 120, 0, 2},
        {"at once", 0, false, MEND, 0, 10, 0},
    };
    for (const auto& c : cases) {
        game::Game g = magic_game();
        g.archetype = c.archetype;
        // Added as a real squad member, because caster_in_army has to find the bonus through the
        // unit's content.
        if (c.caster) g.squad.push_back(units::Unit::make(*g.content, UnitId(3), Row::Back, 1));
        EXPECT_EQ(caster_in_army(g), c.caster) << c.what;
        const SpellDef& s = *spell(g, c.spell);
        EXPECT_EQ(cast_cost(g, s), std::pair(c.minutes, c.mana)) << c.what;
        EXPECT_EQ(card_cast_hours(g, s), c.card_hours) << c.what;
    }
}

// Reach depends on the place in the book, not on the spell being known. Fifteen unknown ids fill
// the first places, so MEND in the sixteenth is listed by book(), which skips the unknown ones,
// yet cannot be cast.
TEST(MagicBook, FirstFifteenPlacesCount) {
    game::Game g = magic_game();
    g.spells.clear();
    for (int i = 0; i < 15; ++i) g.spells.push_back(200);  // unknown ids
    g.spells.push_back(MEND);
    EXPECT_FALSE(in_cast_reach(g, MEND));
    EXPECT_EQ(check_cast(g, MEND, Own{}), CastError::NotInBook);
    EXPECT_EQ(book(g).size(), 1u);
    g.spells[3] = MEND;  // learnt twice: the first place counts
    EXPECT_TRUE(in_cast_reach(g, MEND));
    g.spells[3] = 200;
    content::ExperimentalRules rules;
    // Lifts the limit of fifteen places. It also has to be on for the id 77 check below: that id
    // sits in the seventeenth place and would otherwise be refused as NotInBook before its missing
    // definition mattered.
    rules.unlimited_spells = true;
    g.content = std::make_shared<const content::Content>(g.content->with_experimental(rules));
    EXPECT_TRUE(in_cast_reach(g, MEND));
    g.spells.push_back(77);  // in the book, not in the content
    EXPECT_EQ(check_cast(g, 77, Own{}), CastError::NoSuchSpell);
}

// spell_targets returns indexes into the army list, while curse_aim and ArmyTarget use uids;
// mixing them up would pick another army. Distance counts a diagonal step as one, so (6, 6) is 1
// away from (5, 5).
TEST(MagicTargets, VisibleArmiesOffLocationsNearestFirst) {
    game::Game g = magic_game();
    g.world.armies = {army_at(10, 9, 5), army_at(11, 5, 5), army_at(12, 6, 6), army_at(13, 2, 2),
                      army_at(14, 7, 3)};
    // Puts location 0 on the tile of army 13, which takes that army out of the targets.
    g.world.covering[map::Tile{2, 2}] = 0;
    g.world.locations.push_back(world::Location{});
    // 11 on the hero's tile, 13 on a location; 12 at 1, 14 at 2, 10 at 4.
    EXPECT_EQ(spell_targets(g), (std::vector<std::size_t>{2, 4, 0}));
    EXPECT_EQ(curse_aim(g, {6, 6}), CurseAim(std::uint32_t{12}));
    EXPECT_EQ(curse_aim(g, {5, 5}), CurseAim(std::monostate{}));
    EXPECT_EQ(curse_aim(g, {2, 2}), CurseAim(std::monostate{}));
    EXPECT_EQ(curse_aim(g, {8, 8}), CurseAim(std::monostate{}));
    EXPECT_EQ(check_cast(g, CURSE, ArmyTarget{11}), CastError::NotATarget);
    // HOUR is for the hero and CURSE for an enemy, so each is refused with the other's kind of
    // target even when that target exists.
    EXPECT_EQ(check_cast(g, HOUR, ArmyTarget{12}), CastError::WrongTarget);
    EXPECT_EQ(check_cast(g, CURSE, Own{}), CastError::WrongTarget);
    EXPECT_EQ(check_cast(g, CURSE, ArmyTarget{12}), std::nullopt);
    // One short of the curse's 5 mana. The shortage stays in place when a foe is set next, so the
    // answer Busy shows that a running fight is checked before mana.
    g.mana = 4;
    EXPECT_EQ(check_cast(g, CURSE, ArmyTarget{12}), CastError::NotEnoughMana);
    g.foe = game::Foe(game::Army{0});
    EXPECT_EQ(check_cast(g, CURSE, ArmyTarget{12}), CastError::Busy);

    // Unexplored tiles hide their armies; explored ones show them.
    game::Game fogged = magic_game();
    fogged.world.armies = {army_at(10, 9, 5), army_at(12, 6, 6)};
    fogged.fog.enabled = true;
    (void)fogged.fog.mark(9, 5);
    EXPECT_EQ(spell_targets(fogged), (std::vector<std::size_t>{0}));
    EXPECT_EQ(curse_aim(fogged, {6, 6}), CurseAim(std::monostate{}));
}

// Damage stops at 0 and percentages use two bases: a gain is 10 % of the maximum 40, so 20 becomes
// 24, while a loss is 10 % of the current 20, giving 18. A unit already at 0 is neither healed nor
// stamped again.
TEST(MagicEffects, HitPointsSlotsAndDeaths) {
    struct Case {
        const char* what;
        std::uint32_t spell;
        std::int32_t hp;  // of each of two units, max 40
        std::int32_t first;
        std::int32_t second;
        bool stamped;  // the first unit's died_at set now
    };
    const Case cases[] = {
        {"-8 on 5", STORM, 5, 0, 0, true},
        {"-8 on 8", STORM, 8, 0, 0, true},
        {"one enemy", BOLT, 20, 12, 20, false},
        {"all enemies", STORM, 20, 12, 12, false},
        {"+10 % of the maximum", GROW, 20, 24, 24, false},
        {"-10 % of the current", WITHER, 20, 18, 18, false},
        {"no healing at 0", GROW, 0, 0, 0, false},
    };
    const content::Content c = magic_content();
    for (const auto& k : cases) {
        std::vector<units::Unit> units(2, units::Unit::make(c, UnitId(2), Row::Front, 0));
        for (auto& u : units) u.hp = k.hp;
        // Minute 100 is passed as the present, so it is the value expected in died_at. The second
        // result holds the maximum hits from before the spell.
        const auto [alive, old_max] = spell_on_units(c, *c.spell(k.spell), units, 100, false);
        EXPECT_EQ(old_max, (std::vector<std::int32_t>{40, 40})) << k.what;
        EXPECT_EQ(units[0].hp, k.first) << k.what;
        EXPECT_EQ(units[1].hp, k.second) << k.what;
        EXPECT_EQ(alive, k.first > 0 || k.second > 0) << k.what;
        EXPECT_EQ(units[0].died_at == std::optional<std::uint64_t>(100), k.stamped) << k.what;
    }
    // Four other spells running: the fifth passes the unit by, damage too.
    std::vector<units::Unit> full(1, units::Unit::make(c, UnitId(2), Row::Front, 0));
    // Ends at 1000, well after the present 100, so all four slots are taken. Even an instant spell
    // such as STORM needs a slot; without one its damage is not applied.
    for (std::uint32_t i = 0; i < 4; ++i) full[0].spells[i] = units::SpellSlot{20 + i, 1000};
    spell_on_units(c, *c.spell(STORM), full, 100, false);
    EXPECT_EQ(full[0].hp, 40);
    // An expired slot is cleared and reused.
    full[0].spells[2]->until = 100;
    spell_on_units(c, *c.spell(STORM), full, 100, false);
    EXPECT_EQ(full[0].hp, 32);
    EXPECT_EQ(full[0].spells[2]->spell, STORM);
}

// The last argument marks a spell that comes from a map event, which lasts longer by no single
// factor: 4 hours become 40 and 10 become 50. WARD therefore ends at 6000 + 2400 = 8400, but at
// 6240 when cast normally.
TEST(MagicEffects, LongDurationsFromMapEvents) {
    for (const auto& [id, hours] : {std::pair{WARD, 40u}, std::pair{AEGIS, 50u}}) {
        game::Game g = magic_game();
        spell_on_player(g, *spell(g, id), true);
        EXPECT_EQ(g.squad[0].spells[0]->until, 6000u + hours * 60u) << id;
        game::Game h = magic_game();
        spell_on_player(h, *spell(h, id), false);
        EXPECT_EQ(h.squad[0].spells[0]->until, 6000u + (id == WARD ? 4u : 10u) * 60u);
    }
}

// The hero cannot be killed by a spell: a hit that would leave 0 leaves 1 and sets no time of
// death. Others die unless undying_units is on, which gives them the same floor of 1 and keeps
// them out of the killed count.
TEST(MagicEffects, PlayerArmyKeepsItsHero) {
    content::ExperimentalRules undying;
    undying.undying_units = true;
    for (const bool rule : {false, true}) {
        game::Game g = magic_game();
        if (rule) {
            g.content =
                std::make_shared<const content::Content>(g.content->with_experimental(undying));
        }
        g.squad[0].hp = 8;  // exactly 0 after the hit: raised to 1
        g.squad[1].hp = 5;
        g.squad.push_back(units::Unit::make(*g.content, UnitId(2), Row::Back, 3));
        const auto out = spell_on_player(g, *spell(g, STORM), false);
        EXPECT_EQ(g.squad[0].hp, 1) << rule;
        EXPECT_EQ(g.squad[0].died_at, std::nullopt) << rule;
        EXPECT_EQ(g.squad[1].hp, rule ? 1 : 0) << rule;
        EXPECT_EQ(g.squad[2].hp, 32) << rule;
        const auto& done = std::get<Done>(out);
        EXPECT_EQ(done.killed, rule ? 0u : 1u) << rule;
        EXPECT_FALSE(done.destroyed);
        EXPECT_FALSE(army_fallen(g));
    }
}

// Follows one game through several casts, so each step starts from the mana and readings left by
// the one before. Mana for a reading is taken when it lands, not when it starts: it stays at 90
// through replacement, interruption and a lost target.
TEST(MagicCasting, AtOnceAndReadings) {
    game::Game g = magic_game();
    g.squad[1].hp = 30;
    // The result has two layers: the outer one fails when the cast is refused, the inner one is
    // empty when a reading has begun and holds the outcome when the spell worked at once. Only the
    // companion is below his maximum, so 5 hits are healed in total.
    const auto now = begin_cast(g, MEND, Own{});
    ASSERT_TRUE(now);
    ASSERT_TRUE(now->has_value());
    EXPECT_EQ(std::get<Done>(**now).hits, 5);
    EXPECT_EQ(g.mana, 90);
    EXPECT_EQ(g.reading, std::nullopt);

    // A reading starts; a new cast replaces it, without effect or mana.
    const auto reading = begin_cast(g, HOUR, Own{});
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->has_value());
    EXPECT_EQ(g.wait_ticks, 2u);
    g.world.armies = {army_at(12, 6, 6, {0, 0})};
    const auto replaced = begin_cast(g, CURSE, ArmyTarget{12});
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->has_value());
    EXPECT_EQ(g.reading, (Reading{CURSE, ArmyTarget{12}}));
    EXPECT_EQ(g.mana, 90);

    // Interrupted: no effect, no mana; the queued map-event spell still lands.
    g.foe = game::Foe(game::Army{0});
    // Spells queued by map events are handled after the reading and do not depend on its outcome.
    // The unknown id 200 is dropped without an event, which is why two events come out and not
    // three.
    g.queued_casts = {WARD, 200};
    std::vector<game::Event> out;
    end_reading(g, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], game::Event(game::SpellCast{CURSE, ArmyTarget{12}, Interrupted{}}));
    EXPECT_EQ(out[1], game::Event(game::EventSpell{WARD}));
    EXPECT_EQ(g.mana, 90);
    EXPECT_EQ(g.world.armies[0].troops[0].hurt, 0);
    EXPECT_EQ(g.wait_ticks, 0u);
    EXPECT_TRUE(g.squad[0].spells[0].has_value());

    // The target leaves the map: lost, no mana.
    g.foe.reset();
    g.reading = Reading{CURSE, ArmyTarget{99}};
    out.clear();
    end_reading(g, out);
    const game::Event lost = game::SpellCast{CURSE, ArmyTarget{99}, TargetLost{}};
    EXPECT_EQ(out, std::vector<game::Event>{lost});
    EXPECT_EQ(g.mana, 90);

    // The curse lands: the leader left at 0 with others alive is raised.
    g.world.armies = {army_at(12, 6, 6, {32, 0})};
    g.reading = Reading{CURSE, ArmyTarget{12}};
    out.clear();
    end_reading(g, out);
    ASSERT_EQ(out.size(), 1u);
    const auto& cast = std::get<game::SpellCast>(out[0]);
    EXPECT_EQ(cast.outcome, CastOutcome(Done{-15, 0, false}));
    EXPECT_EQ(g.world.armies[0].troops[0].hurt, 39);
    EXPECT_EQ(g.world.armies[0].troops[1].hurt, 8);
    EXPECT_EQ(g.mana, 85);
}

// Unlike begin_cast, cast runs the clock through the reading and returns the outcome together with
// the events on the way. The spell's own event comes last, after whatever happened while time
// passed.
TEST(MagicCasting, CastPassesTheReadingTime) {
    game::Game g = magic_game();
    g.squad[1].hp = 30;
    const auto r = cast(g, HOUR, Own{});
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::holds_alternative<Done>(r->outcome));
    EXPECT_EQ(g.clock.whole(), 6060u);
    EXPECT_EQ(g.mana, 75);
    EXPECT_EQ(g.reading, std::nullopt);
    EXPECT_EQ(g.wait_ticks, 0u);
    ASSERT_FALSE(r->events.empty());
    EXPECT_EQ(r->events.back(), game::Event(game::SpellCast{HOUR, Own{}, r->outcome}));
    EXPECT_EQ(cast(g, HOUR, ArmyTarget{5}).error(), CastError::WrongTarget);
}

// Reported hits are those really lost: the troops have 5 and 4 left, so two blows of 8 count as
// -9, not -16. With nobody alive the leader is not raised, and the army is taken out of the list,
// which shifts the indexes of those behind it.
TEST(MagicCasting, ACurseThatDestroysItsArmy) {
    game::Game g = magic_game();
    g.world.armies = {army_at(12, 6, 6, {35, 36}), army_at(13, 8, 8)};
    g.reading = Reading{CURSE, ArmyTarget{12}};
    std::vector<game::Event> out;
    end_reading(g, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<game::SpellCast>(out[0]).outcome, CastOutcome(Done{-9, 2, true}));
    ASSERT_EQ(g.world.armies.size(), 1u);
    EXPECT_EQ(g.world.armies[0].uid, 13u);
    EXPECT_EQ(g.mana, 95);
}

// Lines are grouped by spell: the latest end, the number of units carrying it and the size of the
// group. WARD fills two slots of one unit and one of another, giving 2 of 3 with end 700. GROW
// ends at the present minute 100 and is left out.
TEST(MagicTooltip, LinesGroupAndPermanent) {
    using Slots = std::array<std::optional<units::SpellSlot>, 4>;
    const std::vector<Slots> units = {
        {units::SpellSlot{WARD, 500}, units::SpellSlot{WARD, 700}, std::nullopt, std::nullopt},
        {units::SpellSlot{WARD, 600}, units::SpellSlot{FOREVER, PERMANENT_FROM}, std::nullopt,
         units::SpellSlot{GROW, 100}},
        {},
    };
    EXPECT_EQ(
        spell_lines(units, 100),
        (std::vector<SpellLine>{{WARD, false, 700, 2, 3}, {FOREVER, true, PERMANENT_FROM, 1, 3}}));
}

TEST(MagicTexts, OutcomeSentences) {
    rules_test::LangOverride en(i18n::Lang::En);
    EXPECT_EQ(outcome_text(Done{-16, 2, true}), ": -16 hits, 2 fell. The army is no more.");
    EXPECT_EQ(outcome_text(Done{0, 0, false}), "");
    EXPECT_EQ(outcome_text(TargetLost{}), "The target left the map before the spell was ready.");
    EXPECT_EQ(message(CastError::NoSuchSpell), message(CastError::NotInBook));
}

// A refused cast goes on the tape like the others, so four calls give four actions and the replay
// must accept them all. Both games start from copies of the same state; any input to a cast that
// the tape did not hold would make the serialized results differ.
TEST(MagicCasting, RecordedCastsReplay) {
    game::Game start = magic_game();
    start.world.armies = {army_at(12, 6, 6, {0, 0})};
    game::Game played = start;
    std::vector<recording::actions::PlayerAction> tape;
    {
        // The log lives only inside these braces, so it is gone before the replay begins.
        rules_test::TapeLog log;
        (void)begin_cast(played, MEND, Own{});
        (void)begin_cast(played, CURSE, Own{});  // refused
        (void)begin_cast(played, STORM, ArmyTarget{12});
        (void)begin_cast(played, HOUR, Own{});
        tape = log.actions();
    }
    ASSERT_EQ(tape.size(), 4u);
    game::Game replayed = start;
    for (const auto& a : tape) EXPECT_TRUE(recording::actions::apply_game(replayed, a));
    std::string x;
    std::string y;
    game::serialize(played, x);
    game::serialize(replayed, y);
    EXPECT_EQ(x, y);
    EXPECT_EQ(played.reading, replayed.reading);
    EXPECT_EQ(played.world.armies[0].troops[0].hurt, 8);
}

}  // namespace
}  // namespace rules::magic
