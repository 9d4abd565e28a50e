// Casting from the interface: what a start, a refusal and an unknown spell
// do to the message, the sounds and the map's marks; the result texts; the
// play-log line.
#include <gtest/gtest.h>

#include "rules/day/casting.h"
#include "ui/audio/cue.h"
#include "ui/map/scene/map_state.h"
#include "ui/windows/spellbook/book_fixture.h"
#include "ui/windows/spellbook_cast.h"

namespace book_test {
namespace {

namespace magic = rules::magic;
using Cue = ui::audio::Cue::Kind;

// Copies the cue kinds in queue order and leaves the queue as it is, so a test that wants only the
// newest cues has to clear CUES first, as ResultTexts does.
std::vector<Cue> cues() {
    std::vector<Cue> out;
    for (const auto& c : ui::audio::CUES.slot()) out.push_back(c.kind);
    return out;
}

// Runs casts on a fresh game per test. SPELL_FX outlives a single test, so it is emptied on both
// sides of each one; otherwise marks left by one test would be counted in the next.
class Cast : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        ui::world_view::SPELL_FX.slot().borrow()->clear();
    }
    void TearDown() override {
        ui::world_view::SPELL_FX.slot().borrow()->clear();
        Book::TearDown();
    }
    static std::size_t marks() { return ui::world_view::SPELL_FX.slot().borrow()->size(); }
    rules::game::Game game = book_game({MENDING, OAK_SKIN, BLIGHT, WORD});
    // A text that no cast produces, which tells an untouched message from one overwritten or
    // reset.
    std::optional<std::string> message = std::string("before");
};

TEST_F(Cast, AnUnknownOrRefusedSpellChangesNothingAndSoundsNothing) {
    const rules::game::Game start = game;
    // The content has no spell 77. An unknown id leaves the message alone, while the two refusals
    // below replace it with their reason.
    EXPECT_FALSE(sb::cast(game, 77, magic::Own{}, message, side.map));
    EXPECT_EQ(message, "before");
    EXPECT_TRUE(cues().empty());
    EXPECT_EQ(marks(), 0u);

    game.mana = 5;
    EXPECT_FALSE(sb::cast(game, MENDING, magic::Own{}, message, side.map));
    EXPECT_EQ(message, "Not enough mana.");
    game.mana = 100;
    // Mana is back at 100, so the target alone decides here: Blight works on an enemy and is
    // refused on the own army. The mana check at the end then shows that this refusal cost
    // nothing.
    EXPECT_FALSE(sb::cast(game, BLIGHT, magic::Own{}, message, side.map));
    EXPECT_EQ(message, "That spell does not work on that target.");
    EXPECT_TRUE(cues().empty());
    EXPECT_EQ(marks(), 0u);
    EXPECT_EQ(game.mana, start.mana);
    EXPECT_FALSE(game.reading);
}

TEST_F(Cast, AReadingReturnsTheMapWithItsText) {
    const auto next = sb::cast(game, MENDING, magic::Own{}, message, side.map);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->is<ui::screens::WorldMap>());
    EXPECT_EQ(message, "Reading «Mending»…");
    // Only the casting cue sounds while the reading runs; the good or evil cue belongs to the
    // landing.
    EXPECT_EQ(cues(), (std::vector<Cue>{Cue::CastSpell}));
    EXPECT_EQ(marks(), 1u);  // the own army is marked at once
    ASSERT_TRUE(game.reading);
    // Mending's two hours of reading are logged as 120 minutes.
    EXPECT_EQ(sb::cast_line(game, "Mending", magic::Own{}), "CAST «Mending» on Own: 120 min");
}

TEST_F(Cast, ASpellThatLandsAtOnceShowsItsResult) {
    const auto next = sb::cast(game, OAK_SKIN, magic::Own{}, message, side.map);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->is<ui::screens::WorldMap>());
    // Oak skin's 48 hours are written as 2 d, while Rust's 10 hours stay in hours in ResultTexts.
    EXPECT_EQ(message, "Oak skin (lasts 2 d)");
    EXPECT_EQ(cues(), (std::vector<Cue>{Cue::CastSpell, Cue::SpellGood}));
    EXPECT_EQ(marks(), 2u);  // the own army marked, then the spell's effect
    EXPECT_FALSE(game.reading);
    EXPECT_EQ(sb::cast_line(game, "Oak skin", magic::Own{}), "CAST «Oak skin» on Own: 0 min");
}

TEST_F(Cast, ResultTexts) {
    const auto& c = *game.content;
    struct Case {
        std::uint32_t spell;
        bool army;
        magic::CastOutcome outcome;
        std::string text;
    };
    // The text follows the outcome handed in, not the spell's own effects. A change in hits is
    // told without the duration, so Rust with -35 hits reads differently from Rust with 0, which
    // falls back to "lasts 10 h".
    const Case cases[] = {
        {MENDING, false, magic::Done{20, 0, false}, "Mending: +20 hits"},
        {BLIGHT, true, magic::Done{-35, 3, false}, "Blight: -35 hits, 3 fell"},
        {RUST, true, magic::Done{-35, 3, true}, "Rust: -35 hits, 3 fell. The army is no more."},
        {RUST, true, magic::Done{0, 0, false}, "Rust (lasts 10 h)"},
        {OAK_SKIN, false, magic::Done{0, 0, false}, "Oak skin (lasts 2 d)"},
        {MENDING, false, magic::Interrupted{},
         "An enemy fell on you while you were casting: the spell is lost."},
        {BLIGHT, true, magic::TargetLost{}, "The target left the map before the spell was ready."},
    };
    for (const Case& k : cases) {
        // Each landing may add a cue, so without this the later cases would also see the earlier
        // ones' sounds.
        ui::audio::CUES.slot().clear();
        EXPECT_EQ(sb::landed(*c.spell(k.spell), k.army, k.outcome), k.text);
        const bool done = std::holds_alternative<magic::Done>(k.outcome);
        // The target picks the cue: evil for an enemy army, good for the own one. A lost or
        // interrupted spell is silent.
        EXPECT_EQ(cues(), done ? std::vector<Cue>{k.army ? Cue::SpellEvil : Cue::SpellGood}
                               : std::vector<Cue>{})
            << k.text;
    }
}

TEST_F(Cast, ThePlayLineKeepsANameOnOneLine) {
    EXPECT_EQ(sb::cast_line(game, "Blight", magic::ArmyTarget{7}),
              "CAST «Blight» on Army(7): 0 min");
    // The name carries a line break and a second, forged entry; both must end up inside one line
    // that still starts with the usual prefix.
    const std::string line = sb::cast_line(game, "Bad\nCAST «x» on Own: 0 min", magic::Own{});
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.rfind("CAST «", 0), 0u);
}

}  // namespace
}  // namespace book_test
