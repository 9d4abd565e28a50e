// The parsed package hands the story compiler the same parts as records made
// by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/aliases/aliases.h"
#include "pack/load/package.h"
#include "rules/triggers/compile.h"

namespace {
namespace package_story_test {

namespace pt = ::pack::triggers;
namespace rt = ::rules::triggers;
using ::pack::load::Located;

// Resolves a few fixed names to numbers and answers nullopt for the rest; lookups not overridden
// here keep the behaviour of the base class. The triggers below need `wolves` for the patrol and
// `keep` for the building event. Both compilations use the same object, so a difference between
// them cannot come from the names.
class Names : public ::pack::resolve::Resolve {
  public:
    std::optional<std::uint8_t> army(std::string_view n) const override {
        if (n == "wolves") return 3;
        if (n == "guard") return 7;
        return std::nullopt;
    }
    std::optional<std::uint16_t> building(std::string_view n) const override {
        if (n == "keep") return 12;
        if (n == "mill") return 5;
        return std::nullopt;
    }
};

const std::string TRIGGERS =
    "[vars]\n"
    "met = false\n"
    "count = 0\n"
    "\n"
    "[[trigger]]\n"
    "id = 'intro'\n"
    "when = { event = 'game_start' }\n"
    "then = [{ dialog = 'welcome' }, { give_unit = 'ka:knight', named = 'bran' },\n"
    "        { spawn_army = 'raiders', at = [4, 5], faction = 'enemy', troops = ['ka:peasant'] }]\n"
    "\n"
    "[[trigger]]\n"
    "id = 'watch'\n"
    "map = 'north'\n"
    "chance = 50\n"
    "when = { event = 'hero_enters_building', building = 'keep' }\n"
    "if = [{ var = 'met', op = '==', value = true }, { random = 30 }]\n"
    "then = [{ add = 'count', value = 1, min = 0, max = 9 },\n"
    "        { army_goal = 'wolves', patrol = [[1, 1], [2, 2]] }]\n"
    "\n"
    "[[trigger]]\n"
    "id = 'south_only'\n"
    "map = 'south'\n"
    "once = false\n"
    "when = { event = 'game_start' }\n"
    "then = [{ give_unit = 'ka:peasant', named = 'tom' }]\n";

const std::string DIALOGS =
    "[[dialog]]\n"
    "id = 'welcome'\n"
    "title = 'title'\n"
    "text = 'text'\n"
    "speaker = 'ka:knight'\n"
    "choice = [{ id = 'yes', text = 'text', if = [{ gold = 100 }], then = [{ dialog = 'deeper' "
    "}] },\n"
    "          { id = 'no', text = 'text' }]\n"
    "\n"
    "[[dialog]]\n"
    "id = 'deeper'\n"
    "title = 'title'\n"
    "text = 'text'\n"
    "choice = [{ id = 'ok', text = 'text', then = [{ give_gold = 5 }] }]\n";

// Takes the name without its prefix: ka("knight") is the reference that the text writes as
// 'ka:knight'. It always makes a unit reference.
pack::refs::Ref ka(std::string alias) {
    return pack::refs::Alias{pack::refs::Alias::Kind::Unit, std::move(alias)};
}

// The records of the texts above, made by hand.
struct Records {
    std::vector<Located<pt::Trigger>> triggers;
    std::vector<Located<pt::Dialog>> dialogs;
    std::vector<Located<pt::Var>> vars;
    std::map<std::string, std::map<std::string, std::string>> texts;
};

Records by_hand() {
    Records r;
    const std::string t = "triggers/story.toml", d = "dialogs/talk.toml";
    r.vars = {{t, {"count", pt::VarValue{std::int64_t{0}}}, 3},
              {t, {"met", pt::VarValue{false}}, 2}};
    // The text gives no `once` for this trigger and the record has true, which pins the default.
    // The text's faction 'enemy' is not set here either, so the record relies on the default of
    // SpawnArmy being the same.
    r.triggers.push_back(
        {t,
         pt::Trigger{
             .id = "intro",
             .when = pt::event::GameStart{},
             .then = {pt::action::OpenDialog{"welcome"}, pt::action::GiveUnit{ka("knight"), "bran"},
                      pt::action::SpawnArmy{
                          .id = "raiders", .at = {4, 5}, .troops = {ka("peasant")}}},
             .once = true},
         5});
    // Here the optional fields are filled in. The numbers of Add are value, min and max, so 1, 0,
    // 9 stands for adding 1 within 0 to 9, and the operator '==' becomes Compare::Eq.
    r.triggers.push_back(
        {t,
         pt::Trigger{.id = "watch",
                     .when = pt::event::HeroEntersBuilding{"keep"},
                     .if_ = {pt::cond::Var{"met", rt::Compare::Eq, pt::VarValue{true}},
                             pt::cond::Random{30}},
                     .then = {pt::action::Add{"count", 1, 0, 9},
                              pt::action::ArmyGoal{"wolves", pt::goal::Patrol{{{1, 1}, {2, 2}}}}},
                     .once = true,
                     .chance = 50,
                     .map = "north"},
         11});
    // The one trigger whose text turns `once` off.
    r.triggers.push_back({t,
                          pt::Trigger{.id = "south_only",
                                      .when = pt::event::GameStart{},
                                      .then = {pt::action::GiveUnit{ka("peasant"), "tom"}},
                                      .once = false,
                                      .map = "south"},
                          20});
    // The condition { gold = 100 } has no operator in the text and is expected as Compare::Ge,
    // that is, at least 100 gold. The choice `no` has neither conditions nor actions, so both
    // lists stay empty.
    r.dialogs.push_back(
        {d,
         pt::Dialog{.id = "welcome",
                    .title = "title",
                    .text = "text",
                    .choice = {pt::Choice{.id = "yes",
                                          .text = "text",
                                          .if_ = {pt::cond::Gold{100, rt::Compare::Ge}},
                                          .then = {pt::action::OpenDialog{"deeper"}}},
                               pt::Choice{.id = "no", .text = "text"}},
                    .speaker = ka("knight")},
         1});
    // No speaker is given in the text, so the field keeps its default.
    r.dialogs.push_back(
        {d,
         pt::Dialog{
             .id = "deeper",
             .title = "title",
             .text = "text",
             .choice = {pt::Choice{.id = "ok", .text = "text", .then = {pt::action::GiveGold{5}}}}},
         9});
    // Text keys are flat, with dots between the levels. The English file writes a [named] table
    // and the Russian one a dotted key, and both must arrive as named.bran. Russian has no title.
    r.texts = {{"en", {{"named.bran", "Bran the Bold"}, {"title", "Hi"}}},
               {"ru", {{"named.bran", "Бран"}}}};
    return r;
}

// First the parsed records are compared with the handmade ones, then the compiled stories. A fault
// in parsing thus shows up at the record concerned and not merely as two unequal stories.
TEST(PackStoryParts, ParsedTextsCompileAsTheRecordsByHand) {
    pack::files::Files files;
    const auto put = [&](std::string path, const std::string& text) {
        files.insert(std::move(path), pack::files::Bytes(text.begin(), text.end()));
    };
    put("triggers/story.toml", TRIGGERS);
    put("dialogs/talk.toml", DIALOGS);
    put("texts/en.toml", "title = \"Hi\"\n[named]\nbran = \"Bran the Bold\"\n");
    put("texts/ru.toml", "named.bran = \"Бран\"\n");
    const auto [package, report] = pack::load::Package::parse(std::move(files));
    // Requires an empty report, so even a warning fails the test, and its text is printed.
    ASSERT_TRUE(report.items.empty()) << report.to_text();

    const Records hand = by_hand();
    // The sizes are asserted before the loops, because the loops index both lists by the length of
    // the handmade one.
    ASSERT_EQ(package.triggers.size(), hand.triggers.size());
    for (std::size_t i = 0; i < hand.triggers.size(); ++i) {
        EXPECT_EQ(package.triggers[i].value, hand.triggers[i].value) << i;
        // The value does not include the line, so the position is compared on its own.
        EXPECT_EQ(package.triggers[i].line, hand.triggers[i].line) << i;
    }
    ASSERT_EQ(package.dialogs.size(), hand.dialogs.size());
    for (std::size_t i = 0; i < hand.dialogs.size(); ++i) {
        EXPECT_EQ(package.dialogs[i].value, hand.dialogs[i].value) << i;
        EXPECT_EQ(package.dialogs[i].line, hand.dialogs[i].line) << i;
    }
    ASSERT_EQ(package.vars.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(package.vars[i].value, hand.vars[i].value);
        EXPECT_EQ(package.vars[i].line, hand.vars[i].line);
    }
    EXPECT_EQ(package.texts, hand.texts);

    const Names names;
    const pack::load::StoryParts by_hand_parts{hand.triggers, hand.dialogs, hand.vars, hand.texts};
    // `watch` is bound to north and `south_only` to south, while `intro` names no map. Together
    // with the two languages this gives four compilations, and those in Russian must succeed
    // although that language lacks the title.
    for (const char* map : {"north", "south"}) {
        for (const char* lang : {"en", "ru"}) {
            // Apart from the parts themselves, the arguments are identical in the two calls, so
            // any difference in the results must come from the parts.
            const auto parsed =
                rt::compile::compile(package.story(), lang, map, names, 7, pack::aliases::table());
            const auto made =
                rt::compile::compile(by_hand_parts, lang, map, names, 7, pack::aliases::table());
            ASSERT_TRUE(parsed) << testing::PrintToString(parsed.error());
            ASSERT_TRUE(made);
            EXPECT_EQ(*parsed, *made) << map << " " << lang;
            // Two empty stories would also be equal; this makes sure that the comparison had
            // triggers to compare.
            EXPECT_FALSE(parsed->triggers.empty());
        }
    }
}

}  // namespace package_story_test
}  // namespace
