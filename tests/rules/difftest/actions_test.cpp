/*
 * Checks how text becomes actions, first line by line and then as whole list files. read_action
 * takes one JSON value, either an object with named fields or an array with the fields in order,
 * and action_text writes the object form that the tests compare. read_action_list reads a file of
 * such lines, skips blanks and comments, and puts a new game in front when a map is given.
 * Failures come back as error texts that lead with a line number, a path or the option at fault.
 */
#include "rules/difftest/actions.h"

#include "support/support.h"

#include <gtest/gtest.h>

namespace difftest {
namespace {

// The action read from one line, or "error: " and the message.
std::string read_back(std::string_view line) {
    // Both outcomes become one string, so a table row can compare either with a plain text.
    const auto r = read_action(line);
    return r ? action_text(*r) : "error: " + r.error();
}

TEST(ActionLine, Forms) {
    struct Case {
        std::string_view line;
        std::string_view read;  // the object form read back
    };
    // Fields may come in any order, unknown ones such as "why" are dropped, and a missing optional
    // field reads as null. A carry given as an array fills its fields in order: [1,2,3] sets gold,
    // mana and hero_level, and the rest keep their defaults. Hero 7 is accepted because reading
    // does not check that the hero exists.
    const Case cases[] = {
        {R"({"hero":2,"map":"demo","op":"new_game"})",
         R"({"op":"new_game","map":"demo","hero":2,"carry":null})"},
        {R"({"op":"new_game","map":"demo","hero":7})",
         R"({"op":"new_game","map":"demo","hero":7,"carry":null})"},
        {R"(  {"op":"ok","why":"x"}	)", R"({"op":"ok"})"},
        {R"({"op":"cast","slot":2})", R"({"op":"cast","slot":2,"army":null})"},
        {R"({"op":"cast","slot":2,"army":null})", R"({"op":"cast","slot":2,"army":null})"},
        {R"(["cast",2,-5])", R"({"op":"cast","slot":2,"army":-5})"},
        {R"(["cast",2])", R"({"op":"cast","slot":2,"army":null})"},
        {R"(["battle_act",1,3,6])", R"({"op":"battle_act","side":1,"row":3,"col":6})"},
        {R"(["snapshot"])", R"({"op":"snapshot"})"},
        {R"({"op":"buy","slot":18446744073709551615})",
         R"({"op":"buy","slot":18446744073709551615})"},
        {R"({"op":"wait","hours":4294967295})", R"({"op":"wait","hours":4294967295})"},
        {R"(["new_game","m",1,{"gold":5,"units":[[4,2]],"reveal":true}])",
         R"({"op":"new_game","map":"m","hero":1,"carry":{"gold":5,"mana":null,"hero_level":null,"units":[[4,2]],"named":[],"pack":[],"book":[],"flags":[],"reveal":true}})"},
        {R"({"op":"new_game","map":"m","hero":1,"carry":[1,2,3]})",
         R"({"op":"new_game","map":"m","hero":1,"carry":{"gold":1,"mana":2,"hero_level":3,"units":[],"named":[],"pack":[],"book":[],"flags":[],"reveal":false}})"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_back(c.line), c.read) << c.line;
}

TEST(ActionLine, Faults) {
    // Unlike unknown fields, repeated ones are refused, inside the carry too. Numbers must fit
    // their field: 256 is one too many for the hero and 2147483648 one too many for x. After the
    // value only white space may follow, so a trailing comment or a second object is a fault.
    const std::string_view bad[] = {
        R"({"op":"wait"})",
        R"({"op":"wait","hours":-1})",
        R"({"op":"wait","hours":1.5})",
        R"({"op":"wait","hours":"1"})",
        R"({"op":"buy","slot":0,"slot":1})",
        R"({"op":"ok","op":"ok"})",
        R"({"op":7})",
        R"({"slot":1})",
        R"({"op":"dance"})",
        R"(["dance"])",
        R"([])",
        R"([3])",
        R"(["click_map",1])",
        R"(["click_map",1,2,3])",
        R"({"op":"ok"} # done)",
        R"({"op":"ok"} {"op":"ok"})",
        R"("ok")",
        R"({"op":"new_game","map":"m","hero":256})",
        R"({"op":"new_game","map":"m","hero":1,"carry":{"gold":1,"gold":2}})",
        R"({"op":"click_map","x":2147483648,"y":0})",
        R"({"op":"ok")",
    };
    for (const auto line : bad) EXPECT_TRUE(read_back(line).starts_with("error: ")) << line;
    // The messages must help to mend a list: an unknown op lists the known names, a missing field
    // is named, and an array of the wrong length names its action.
    EXPECT_NE(read_back(R"({"op":"dance"})").find("`new_game`, `click_map`"), std::string::npos);
    EXPECT_NE(read_back(R"({"slot":1})").find("missing field `op`"), std::string::npos);
    EXPECT_NE(read_back(R"({"op":"wait"})").find("missing field `hours`"), std::string::npos);
    EXPECT_NE(read_back(R"(["click_map",1])").find("ClickMap"), std::string::npos);
}

class ActionList : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // Each call writes the same list.txt, so a list has to be read before the next one is written.
    std::filesystem::path write(std::string_view text) {
        const auto path = dir.path() / "list.txt";
        testing_support::write_file(path, std::string(text));
        return path;
    }
};

TEST_F(ActionList, CommentsBlanksAndLineNumbers) {
    const auto empty = read_action_list(write("\n   \n# note\n\t# indented\n"), {}, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // A given map puts its new game in front even of a list without actions, with hero 1 when no
    // hero text is passed.
    const auto one = read_action_list(write("# only\n"), "demo", {});
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (std::vector<Action>{NewGame{"demo", 1, {}}}));

    // The carriage returns must not end up in the JSON or count as lines of their own.
    const auto crlf = read_action_list(
        write("{\"op\":\"new_game\",\"map\":\"demo\",\"hero\":2}\r\n[\"wait\",3]\r\n"), {}, {});
    ASSERT_TRUE(crlf);
    EXPECT_EQ(*crlf, (std::vector<Action>{NewGame{"demo", 2, {}}, Wait{3}}));

    const auto third =
        read_action_list(write("# first\n{\"op\":\"ok\"}\n{\"op\":\"wait\"}\n"), {}, {});
    ASSERT_FALSE(third);
    // The comment on the first line counts, so the number is the one an editor shows.
    EXPECT_TRUE(third.error().starts_with("line 3: ")) << third.error();
}

TEST_F(ActionList, HeroTexts) {
    const auto path = write("{\"op\":\"snapshot\"}\n");
    struct Case {
        std::optional<std::string_view> hero;
        std::optional<std::uint8_t> number;  // none: refused
    };
    // The text is a decimal number from 0 to 255, with a leading plus sign or zeros allowed. A
    // sign alone, an empty text, trailing letters and numbers too large for the byte are refused.
    // No text at all means hero 1.
    const Case cases[] = {{"+2", 2},
                          {"9", 9},
                          {"0", 0},
                          {"255", 255},
                          {"0007", 7},
                          {"-", {}},
                          {"", {}},
                          {"256", {}},
                          {"2a", {}},
                          {"-1", {}},
                          {"99999999999999999999", {}},
                          {std::nullopt, 1}};
    for (const Case& c : cases) {
        const auto r = read_action_list(path, "m", c.hero);
        if (!c.number) {
            ASSERT_FALSE(r) << c.hero.value_or("(none)");
            EXPECT_EQ(r.error(), "--hero: 1, 2 or 3");
            continue;
        }
        ASSERT_TRUE(r) << c.hero.value_or("(none)");
        // The new game made from the map, then the snapshot from the file.
        ASSERT_EQ(r->size(), 2u);
        EXPECT_EQ(std::get<NewGame>(r->front()).hero, *c.number);
    }
    // Without a map the hero text is not looked at.
    EXPECT_TRUE(read_action_list(path, {}, "bad"));
}

TEST_F(ActionList, UnreadableFiles) {
    const auto missing = read_action_list(dir.path() / "nope.txt", {}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (dir.path() / "nope.txt").string() + ": No such file or directory");
    // The byte E9 followed by a quote is not valid UTF-8. The whole file is refused, so the
    // message starts with the path and not with a line number.
    const auto latin = read_action_list(write("{\"op\":\"key\",\"key\":\"\xE9\"}\n"), {}, {});
    ASSERT_FALSE(latin);
    EXPECT_TRUE(latin.error().starts_with((dir.path() / "list.txt").string() + ": "));
}

}  // namespace
}  // namespace difftest
