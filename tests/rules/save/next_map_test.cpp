/*
 * Checks that a NextMap written as record text reads back equal, and that faulty text is refused
 * with a telling error. One filled sample feeds all the tests. They write it out, then drop keys
 * from its value tree or replace a piece of its text, and read the result again. Between them they
 * fix the key order, which keys may be absent and what an absent key becomes.
 */
#include "rules/game/next_map.h"

#include <gtest/gtest.h>

#include "support/record_support.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "record/record.h"

namespace rules::script {
namespace {

using testing_support::error_of;
using testing_support::read_ok;

// Fills the optional fields with values that are easy to lose: a mana of 0 must not turn into
// none, the branch has a negative part, and the flags are not ASCII.
NextMap carried() {
    NextMap n;
    n.experimental.keep_xp = true;
    n.name = "Map2";
    n.branch = std::pair<std::int16_t, std::int16_t>{4, -2};
    n.gold = 150;
    n.mana = 0;
    n.hero.level = 3;
    n.spells = std::vector<std::uint8_t>{1, 7};
    n.hero_items = false;
    n.inventory = pack::Pack{};
    n.army = std::vector<units::Unit>(1);
    n.flags = "Флаги";
    n.hero_class = content::HeroClass::Ranger;
    n.hero_name = "Arn";
    n.figure = 3;
    n.journal.chapter = 2;
    return n;
}

// Keeps the remaining members in their order. The value must be an object; a name it does not hold
// is ignored.
record::Value without(const record::Value& v, std::initializer_list<std::string_view> drop) {
    record::Value::Object members;
    for (const auto& m : *v.as_object()) {
        if (std::find(drop.begin(), drop.end(), m.key) == drop.end()) members.push_back(m);
    }
    return record::Value(std::move(members));
}

TEST(NextMapRecord, WritesSeventeenKeysInOrderAndReadsBack) {
    const NextMap n = carried();
    const std::string text = record::to_text(n);
    const record::Value tree = record::parse(text).value();
    ASSERT_EQ(tree.as_object()->size(), 17u);
    // rfind with position 0 finds a match at the start only, so this pins "experimental" as the
    // first key.
    EXPECT_EQ(text.rfind("{\"experimental\":{", 0), 0u);
    EXPECT_NE(text.find(R"("flags":"Флаги","class":"Ranger","hero_name":"Arn","figure":3,)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("branch":[4,-2])"), std::string::npos);
    EXPECT_EQ(read_ok<NextMap>(text), n);
    EXPECT_EQ(record::to_text(read_ok<NextMap>(text)), text);
    EXPECT_EQ(record::from_value<NextMap>(record::to_value(n)).value(), n);
    // None is written as null.
    NextMap bare = n;
    // An unset field keeps its key with a null value instead of being left out.
    bare.gold.reset();
    bare.army.reset();
    const std::string bare_text = record::to_text(bare);
    EXPECT_NE(bare_text.find(R"("gold":null)"), std::string::npos);
    EXPECT_NE(bare_text.find(R"("army":null)"), std::string::npos);
}

TEST(NextMapRecord, MissingKeys) {
    const record::Value tree = record::to_value(carried());
    // Required keys are dropped one at a time, so the error must name exactly that key.
    for (std::string_view k : {"name", "fame", "hero", "hero_items", "flags", "class", "journal"}) {
        const std::string e = error_of<NextMap>(record::to_text(without(tree, {k})));
        EXPECT_EQ(e.rfind("missing field `" + std::string(k) + "`", 0), 0u) << k << ": " << e;
    }
    // These ten keys and the seven above make up all seventeen. Left out together, they must still
    // read.
    const NextMap n = read_ok<NextMap>(
        record::to_text(without(tree, {"experimental", "branch", "gold", "mana", "spells",
                                       "inventory", "army", "hero_name", "figure", "chronicle"})));
    EXPECT_FALSE(n.branch || n.gold || n.mana || n.spells || n.inventory || n.army || n.hero_name ||
                 n.figure);
    // The sample had keep_xp set to true, so equality with the default rules shows that nothing
    // was carried over.
    EXPECT_EQ(n.experimental, content::RulesWire{}.rules());
    EXPECT_EQ(n.chronicle, chronicle::Chronicle{});
    EXPECT_EQ(n.name, "Map2");
    EXPECT_EQ(n.hero_class, content::HeroClass::Ranger);
}

TEST(NextMapRecord, ValueErrors) {
    const std::string text = record::to_text(carried());
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    } const cases[] = {
        {R"("class":"Ranger")", R"("class":"Rogue")", "unknown variant `Rogue`"},
        {R"("figure":3)", R"("figure":256)", "invalid value: integer `256`"},
        {R"("fame":true)", R"("fame":null)", "invalid type: null"},
        {R"("name":"Map2")", R"("name":"Map2","name":"Map3")", "duplicate field `name`"},
    };
    for (const Case& c : cases) {
        // Edits the text and not the tree, so that a key can be written twice.
        std::string edited = text;
        const auto at = edited.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        edited.replace(at, std::string_view(c.from).size(), c.to);
        const std::string e = error_of<NextMap>(edited);
        EXPECT_NE(e.find(c.error), std::string::npos) << c.to << " gave: " << e;
    }
}

}  // namespace
}  // namespace rules::script
