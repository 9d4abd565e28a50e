// What the row editor and the row list answer for one frame's input.
#include "ui/studio/story_forms/rows.h"

#include <gtest/gtest.h>

namespace {
namespace story_rows_test {

using namespace ui::studio::story_forms;
using studio::story::Options;
using studio::story::Row;
using studio::story::Section;

Row row_of(const std::string& text) {
    auto v = studio::toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

std::vector<std::string> texts(const ListEdit& e) {
    std::vector<std::string> out;
    if (const auto* r = std::get_if<list_edit::Rows>(&e))
        for (const Row& row : r->rows) out.push_back(row.text());
    return out;
}

std::string message_of(const ListEdit& e) {
    const auto* m = std::get_if<list_edit::Message>(&e);
    return m ? m->text : "(no message)";
}

Options options() {
    Options o;
    o.vars = {{"count", true}};
    o.buildings = {"castle", "mill"};
    o.armies = {"rebels"};
    return o;
}

TEST(StudioStoryRows, RowEditorAnswers) {
    const Options o = options();
    // A kind picked: only the new kind's defaults.
    const auto gold = row_outcome(Section::Condition, row_of("{ random = 30 }"),
                                  RowInput{"gold", {}, {}, RowButton::None}, o);
    ASSERT_TRUE(std::holds_alternative<row_edit::Changed>(gold));
    EXPECT_EQ(std::get<row_edit::Changed>(gold).row.text(), "{ gold = 0 }");
    // A row without a known kind takes a new one too.
    const auto unknown = row_outcome(Section::Condition, row_of("{ weather = 1 }"),
                                     RowInput{"gold", {}, {}, RowButton::None}, o);
    ASSERT_TRUE(std::holds_alternative<row_edit::Changed>(unknown));
    const auto not_kind = row_outcome(Section::Condition, row_of("{ random = 30 }"),
                                      RowInput{"sunny", {}, {}, RowButton::None}, o);
    EXPECT_EQ(std::get<row_edit::Message>(not_kind).text, "`sunny` is not a kind");
    // A grid change the parser refuses: "message (hint)".
    const auto refused =
        row_outcome(Section::Condition, row_of("{ random = 30 }"),
                    RowInput{{}, row_of("{ random = 300 }"), {}, RowButton::None}, o);
    EXPECT_EQ(std::get<row_edit::Message>(refused).text,
              "`random` is a percent, 0 to 100 (e.g. `random = 30`)");
    // A message beats Remove; a valid change yields to a button.
    const auto beats =
        row_outcome(Section::Condition, row_of("{ random = 30 }"),
                    RowInput{{}, {}, "`x` is not a whole number", RowButton::Remove}, o);
    EXPECT_EQ(std::get<row_edit::Message>(beats).text, "`x` is not a whole number");
    const auto removed =
        row_outcome(Section::Condition, row_of("{ random = 30 }"),
                    RowInput{{}, row_of("{ random = 40 }"), {}, RowButton::Remove}, o);
    EXPECT_TRUE(std::holds_alternative<row_edit::Remove>(removed));
    EXPECT_TRUE(std::holds_alternative<row_edit::Unchanged>(
        row_outcome(Section::Condition, row_of("{ random = 30 }"), RowInput{}, o)));
    // The garrison rule runs before the check.
    const auto garrison = row_outcome(
        Section::Action, row_of(R"({ add_units = "rebels", of = "army", troops = [] })"),
        RowInput{{},
                 row_of(R"({ add_units = "garrison", of = "army", troops = [] })"),
                 {},
                 RowButton::None},
        o);
    ASSERT_TRUE(std::holds_alternative<row_edit::Changed>(garrison))
        << std::get<row_edit::Message>(garrison).text;
    EXPECT_EQ(std::get<row_edit::Changed>(garrison).row.text(),
              R"({ add_units = "garrison", troops = [], garrison = "castle" })");
}

TEST(StudioStoryRows, ListEditorAnswers) {
    const Options o = options();
    const std::vector<Row> three = {row_of("{ random = 10 }"), row_of("{ random = 20 }"),
                                    row_of("{ random = 30 }")};
    const auto none = row_edit::Unchanged{};
    EXPECT_EQ(
        texts(list_outcome(Section::Condition, three, {none, none, row_edit::Up{}}, false, o)),
        (std::vector<std::string>{"{ random = 10 }", "{ random = 30 }", "{ random = 20 }"}));
    EXPECT_TRUE(std::holds_alternative<list_edit::Unchanged>(
        list_outcome(Section::Condition, three, {none, none, row_edit::Down{}}, false, o)));
    EXPECT_TRUE(std::holds_alternative<list_edit::Unchanged>(
        list_outcome(Section::Condition, three, {row_edit::Up{}, none, none}, false, o)));
    const auto only = list_outcome(Section::Condition, {three[0]}, {row_edit::Remove{}}, false, o);
    ASSERT_TRUE(std::holds_alternative<list_edit::Rows>(only));
    EXPECT_TRUE(std::get<list_edit::Rows>(only).rows.empty());
    // The add buttons: `var` under If, `set` under Then, `game_start` for an event.
    EXPECT_EQ(texts(list_outcome(Section::Condition, {}, {}, true, o)),
              (std::vector<std::string>{R"({ var = "count", value = 0 })"}));
    EXPECT_EQ(texts(list_outcome(Section::Action, {}, {}, true, o)),
              (std::vector<std::string>{R"({ set = "count", value = 0 })"}));
    // With no variable declared, the first kinds that need none.
    const Options no_vars;
    EXPECT_EQ(texts(list_outcome(Section::Condition, {}, {}, true, no_vars)),
              (std::vector<std::string>{"{ random = 0 }"}));
    EXPECT_EQ(texts(list_outcome(Section::Action, {}, {}, true, no_vars)),
              (std::vector<std::string>{"{ give_gold = 0 }"}));
    // A row already invalid in the file blocks a change of another row.
    const std::vector<Row> bad_first = {row_of("{ random = 300 }"), row_of("{ random = 20 }")};
    EXPECT_EQ(
        message_of(list_outcome(Section::Condition, bad_first,
                                {none, row_edit::Changed{row_of("{ random = 25 }")}}, false, o)),
        "`random` is a percent, 0 to 100 (e.g. `random = 30`)");
    // A row's message wins and nothing is written.
    EXPECT_EQ(
        message_of(list_outcome(Section::Condition, three,
                                {row_edit::Remove{}, row_edit::Message{"no"}, none}, false, o)),
        "no");
}

TEST(StudioStoryRows, PicksBindToTheRowThatArmedThem) {
    std::optional<PickRequest> slot;
    bind_pick(slot, Section::Action, 0);
    EXPECT_FALSE(slot);
    arm_pick(slot, Section::Action, "at", false);
    bind_pick(slot, Section::Action, 1);
    bind_pick(slot, Section::Action, 2);  // bound already
    EXPECT_EQ(slot, (PickRequest{Section::Action, 1, "at", false}));
    // A request of the When row stays without a row in the lists below.
    arm_pick(slot, Section::Event, "at", true);
    bind_pick(slot, Section::Condition, 0);
    EXPECT_EQ(slot, (PickRequest{Section::Event, std::nullopt, "at", true}));
    EXPECT_EQ(row_id("trigger-then", 1), "trigger-then-1");
    EXPECT_EQ(kind_id("trigger-then-1"), "trigger-then-1-kind");
}

}  // namespace story_rows_test
}  // namespace
