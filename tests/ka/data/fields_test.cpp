/*
 * Reads typed values out of one ini section and checks both the results and what is left over. A
 * test wraps a short body in a One, builds a Fields on its section, calls the typed getters and
 * then compares warnings() or the output of finish(). The getters leave a trace: a key that was
 * read no longer appears among the extras finish() returns, so the reads made before that call
 * decide its result. The last test leaves the reader aside and checks the token table behind
 * Bonus.
 */
#include "ka/data/fields.h"

#include <gtest/gtest.h>

#include "ka/data/printers.h"

#include <string>
#include <vector>

namespace {

using ka::data::Bonus;
using ka::data::Extra;
using ka::data::Fields;
using ka::data::MagicSchool;
using ka::data::Stat;
using ka::data::StatMap;
using ka::ini::Ini;

// The single section of a built-in text.
struct One {
    // The header names the section 12, which is why the expected messages in the Fields tests
    // start with [12].
    explicit One(const std::string& body) : ini(Ini::parse("[12]\n" + body)) {}
    const ka::ini::Section& section() const { return ini.sections.at(0); }
    // section() hands out a reference into this member, so a One has to outlive the use of that
    // reference; the tests keep it in a named local for this reason.
    Ini ini;
};

TEST(Fields, PlainValues) {
    const One one("Hits=5\nHits=\nCost=1 200\nName=Sword\nBlank=\nOpt=0\n");
    const Fields f(one.section());
    EXPECT_EQ(f.integer("Hits"), 0);  // a later empty occurrence hides 5
    // Spaces inside a number are dropped, so "1 200" reads as 1200.
    EXPECT_EQ(f.integer("Cost"), 1200);
    EXPECT_EQ(f.integer("Missing"), 0);
    // opt_int() tells apart what integer() merges: Opt=0 gives 0, while an empty or missing key
    // gives nullopt. integer() returns 0 for the empty and the missing key alike.
    EXPECT_EQ(f.opt_int("Hits"), std::nullopt);
    EXPECT_EQ(f.opt_int("Opt"), 0);
    EXPECT_EQ(f.opt_int("Missing"), std::nullopt);
    EXPECT_EQ(f.text("Name"), "Sword");
    EXPECT_EQ(f.text("Blank"), "");
    EXPECT_EQ(f.text("Missing"), "");
    EXPECT_TRUE(f.warnings().empty());
}

TEST(Fields, Enumerations) {
    struct Case {
        std::string line;
        std::optional<Bonus> bonus;
        std::optional<MagicSchool> magic;
        std::vector<std::string> warnings;
    };
    // Tokens match exactly and with case, and a value that matches none reads as nullopt plus one
    // warning; an empty value is silent. "Other" is a kind of Bonus but not a token. Magic wants
    // the long form, so "Life" fails where "LifeMagic" works. In the last case the Bonus warning
    // is expected first although Magic comes first in the text, matching the order of the getter
    // calls below.
    const std::vector<Case> cases = {
        {"Bonus=", std::nullopt, std::nullopt, {}},
        {"Bonus=Flying", Bonus::Flying, std::nullopt, {}},
        {"Bonus=Nonsense",
         std::nullopt,
         std::nullopt,
         {"[12] Bonus=Nonsense: unknown value, read as none"}},
        {"Bonus=flying",
         std::nullopt,
         std::nullopt,
         {"[12] Bonus=flying: unknown value, read as none"}},
        {"Bonus=Other",
         std::nullopt,
         std::nullopt,
         {"[12] Bonus=Other: unknown value, read as none"}},
        {"Magic=LifeMagic", std::nullopt, MagicSchool::Life, {}},
        {"Magic=ElementalMagic", std::nullopt, MagicSchool::Elemental, {}},
        {"Magic=DeathMagic", std::nullopt, MagicSchool::Death, {}},
        {"Magic=lifemagic",
         std::nullopt,
         std::nullopt,
         {"[12] Magic=lifemagic: unknown value, read as none"}},
        {"Magic=Life\nBonus=Army",
         std::nullopt,
         std::nullopt,
         {"[12] Bonus=Army: unknown value, read as none",
          "[12] Magic=Life: unknown value, read as none"}},
    };
    for (const auto& c : cases) {
        const One one(c.line + "\n");
        const Fields f(one.section());
        EXPECT_EQ(f.bonus(), c.bonus) << c.line;
        EXPECT_EQ(f.magic(), c.magic) << c.line;
        EXPECT_EQ(f.warnings(), c.warnings) << c.line;
    }
    // A file's lines lose trailing spaces; a value given whole keeps them and
    // matches no token.
    const ka::ini::Section s{"12", {{"Bonus", "Flying "}}, {}};
    const Fields f(s);
    EXPECT_EQ(f.bonus(), std::nullopt);
    EXPECT_EQ(f.warnings(),
              std::vector<std::string>{"[12] Bonus=Flying : unknown value, read as none"});
}

TEST(Fields, IntArrays) {
    using A = std::array<std::int32_t, 5>;
    // Five slots are filled by position: gaps, missing parts and non-numbers become 0, and a sixth
    // number is dropped. " 1 , -2 ,x" gives 1, -2, 0, 0, 0. An empty value or missing key gives no
    // array at all, not five zeros.
    const std::vector<std::pair<std::string, std::optional<A>>> cases = {
        {"V=10,20", A{10, 20, 0, 0, 0}},     {"V=,5", A{0, 5, 0, 0, 0}},
        {"V=5", A{5, 0, 0, 0, 0}},           {"V=1,2,3,4,5,6", A{1, 2, 3, 4, 5}},
        {"V= 1 , -2 ,x", A{1, -2, 0, 0, 0}}, {"V=", std::nullopt},
        {"Other=1", std::nullopt},
    };
    for (const auto& [line, want] : cases) {
        const One one(line + "\n");
        EXPECT_EQ(Fields(one.section()).int_array("V"), want) << line;
    }
}

TEST(Fields, StatModifiers) {
    const One one("d-Hits=0\nd-Regen=\nd-Vampirizm=-3\np-Hits=7\nHits=9\n");
    const Fields f(one.section());
    // An explicit zero counts as a modifier, so d-Hits=0 stays in the map, while the empty d-Regen
    // adds no entry.
    EXPECT_EQ(f.mods("d-"), (StatMap{{Stat::Hits, 0}, {Stat::Vampirizm, -3}}));
    EXPECT_EQ(f.mods("p-"), (StatMap{{Stat::Hits, 7}}));
    EXPECT_EQ(f.mods("f-"), StatMap{});
    std::vector<std::string> w;
    // The bare Hits belongs to no prefix, so it is the one key left over here.
    EXPECT_EQ(f.finish(w), (Extra{{"Hits", "9"}}));
}

TEST(Fields, GlobalIndex) {
    // A number in the variant means success, a string the expected error. Ids run from 1 to
    // 2147483647; one more is refused like 0 or a negative. A missing key gives the same message
    // as an empty one.
    const std::vector<std::pair<std::string, std::variant<std::uint32_t, std::string>>> cases = {
        {"GlobalIndex=7", 7u},
        {"GlobalIndex= 1 2", 12u},
        {"GlobalIndex=2147483647", 2147483647u},
        {"GlobalIndex=0", "[12] GlobalIndex=0: not an id, entry skipped"},
        {"GlobalIndex=-4", "[12] GlobalIndex=-4: not an id, entry skipped"},
        {"GlobalIndex=abc", "[12] GlobalIndex=abc: not an id, entry skipped"},
        {"GlobalIndex=2147483648", "[12] GlobalIndex=2147483648: not an id, entry skipped"},
        {"GlobalIndex=", "[12] GlobalIndex=: not an id, entry skipped"},
        {"Name=x", "[12] GlobalIndex=: not an id, entry skipped"},
    };
    for (const auto& [line, want] : cases) {
        const One one(line + "\n");
        auto got = Fields(one.section()).global_index();
        if (std::holds_alternative<std::uint32_t>(want)) {
            // ASSERT ends the test on failure, so the result is not dereferenced without a value.
            ASSERT_TRUE(got.has_value()) << line;
            EXPECT_EQ(*got, std::get<std::uint32_t>(want)) << line;
        } else {
            ASSERT_FALSE(got.has_value()) << line;
            EXPECT_EQ(got.error(), std::get<std::string>(want)) << line;
        }
    }
}

TEST(Fields, FinishCollectsUnreadKeysAndWarnings) {
    // Leftovers keep the last non-empty value: Key gives y, and Later gives 1 although an empty
    // line follows, unlike the getters, where the later empty one hides it. Note has no value and
    // vanishes. "name" and " Name" are keys of their own, so reading Name does not consume them.
    const One one(
        "Colour=red\nKey=x\nKey=y\nNote=\nname=X\nName=Read\n Name=spaced\nGlobalIndex=3\n"
        "Later=1\nLater=\n");
    const Fields f(one.section());
    EXPECT_EQ(f.text("Name"), "Read");
    EXPECT_TRUE(f.global_index().has_value());
    // Marking a key the section lacks adds neither an extra nor a message.
    f.mark("Absent");
    f.warn("K", "V", "message one");
    f.warn("", "", "message two");
    // finish() appends to the caller's list, so "earlier" must still come first.
    std::vector<std::string> table = {"earlier"};
    const Extra extra = f.finish(table);
    EXPECT_EQ(
        extra,
        (Extra{
            {" Name", "spaced"}, {"Colour", "red"}, {"Key", "y"}, {"Later", "1"}, {"name", "X"}}));
    EXPECT_EQ(table, (std::vector<std::string>{"earlier", "[12] K=V: message one",
                                               "[12] =: message two"}));
}

TEST(Bonus, Tokens) {
    const auto known = Bonus::known();
    ASSERT_EQ(known.size(), 52u);
    EXPECT_EQ(Bonus(known.front()).token(), "SpearDefense");
    EXPECT_EQ(Bonus(known.back()).token(), "FateGift");
    for (std::size_t i = 0; i < known.size(); ++i) {
        // Kinds are numbered from 0 without gaps in the order of known(), so a new kind has to
        // keep both in step.
        EXPECT_EQ(static_cast<std::size_t>(known[i]), i);
        const Bonus b(known[i]);
        EXPECT_EQ(Bonus::known_token(b.token()), b) << b.token();
    }
    // The older game's spellings are the tokens.
    const std::vector<std::pair<std::string, Bonus::Kind>> spelled = {
        {"HorseAtack", Bonus::HorseAtack},   {"Unvulnerabe", Bonus::Unvulnerabe},
        {"VampirsGist", Bonus::VampirsGist}, {"BloodThrist", Bonus::BloodThrist},
        {"PoisonS", Bonus::PoisonS},         {"CtrPoison", Bonus::CtrPoison},
        {"Flying", Bonus::Flying},           {"ArmyMedic", Bonus::ArmyMedic},
    };
    for (const auto& [token, kind] : spelled) EXPECT_EQ(Bonus::known_token(token), Bonus(kind));
    for (const char* no : {"HorseAttack", "Army", "Other", "", "flying", "Custom"}) {
        EXPECT_EQ(Bonus::known_token(no), std::nullopt) << no;
    }
    const Bonus custom = Bonus::other("Custom");
    EXPECT_EQ(custom.kind(), Bonus::Other);
    EXPECT_EQ(custom.token(), "Custom");
    EXPECT_EQ(custom.debug(), "Other(\"Custom\")");
    EXPECT_EQ(Bonus(Bonus::Stun).debug(), "Stun");
    // Two Other values are equal only if their texts match; the shared kind is not enough.
    EXPECT_NE(custom, Bonus::other("Else"));
    EXPECT_EQ(Bonus(custom), custom);
}

}  // namespace
