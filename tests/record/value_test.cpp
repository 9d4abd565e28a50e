// The value-tree form: sorted keys, widened floats, reading back from a tree.
#include "record/record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sample record mixing signed, unsigned, list and float members. The order matters, because the
// test below fills it by position.
struct DayReport {
    std::uint64_t day = 0;
    std::int32_t income = 0;
    std::int32_t wages = 0;
    std::int32_t mana_wages = 0;
    std::uint64_t unpaid = 0;
    std::vector<std::uint32_t> deserted;
    std::int32_t gold = 0;
    std::int32_t mana_total = 0;
    float pace = 0;
    // Compares member by member, so one check covers a whole record; a NaN in pace would make it
    // unequal even to itself.
    bool operator==(const DayReport&) const = default;
};

// Ties key texts to members. The order of the entries is the order of keys in the direct text
// form, and the type name appears in error messages. A new member needs an entry here to be
// written and read, which also changes the element count those messages give.
constexpr auto DAY_REPORT = record::table<DayReport>(
    "DayReport", record::key("day", &DayReport::day), record::key("income", &DayReport::income),
    record::key("wages", &DayReport::wages), record::key("mana_wages", &DayReport::mana_wages),
    record::key("unpaid", &DayReport::unpaid), record::key("deserted", &DayReport::deserted),
    record::key("gold", &DayReport::gold), record::key("mana_total", &DayReport::mana_total),
    record::key("pace", &DayReport::pace));
// This function and from_json stand in the same namespace as DayReport, where argument-dependent
// lookup can find them.
void to_json(record::Writer& out, const DayReport& v) {
    DAY_REPORT.write(out, v);
}
bool from_json(record::Reader& in, DayReport& v) {
    return DAY_REPORT.read(in, v);
}

TEST(ValueTree, RecordsComeOutSortedWithWidenedFloats) {
    const DayReport r{12, 40, 55, 0, 2, {17, 17}, 10, -3, 0.1f};
    EXPECT_EQ(record::to_text(r),
              R"({"day":12,"income":40,"wages":55,"mana_wages":0,"unpaid":2,"deserted":[17,17],)"
              R"("gold":10,"mana_total":-3,"pace":0.1})");
    // The tree loses the table's order: "deserted" moves up to second place, and pace is spelled
    // as a double.
    const record::Value tree = record::to_value(r);
    EXPECT_EQ(record::to_text(tree),
              R"({"day":12,"deserted":[17,17],"gold":10,"income":40,"mana_total":-3,)"
              R"("mana_wages":0,"pace":0.10000000149011612,"unpaid":2,"wages":55})");
    // Both forms read back to the same record, the 32-bit float included.
    EXPECT_EQ(record::from_value<DayReport>(tree).value(), r);
    EXPECT_EQ(record::from_text<DayReport>(record::to_text(tree)).value(), r);
}

TEST(ValueTree, KeysSortByBytes) {
    const auto v = record::parse(R"({"é":1,"z":2,"a":3,"B":4,"":5,"ab":6,"a\u0000":7})");
    ASSERT_TRUE(v);
    EXPECT_EQ(record::to_text(*v),
              "{\"\":5,\"B\":4,\"a\":3,\"a\\u0000\":7,\"ab\":6,\"z\":2,\"é\":1}");
}

TEST(ValueTree, ParseKeepsNumberKindsAndTheLaterOfTwoKeys) {
    struct Case {
        const char* json;
        record::Value::Kind kind;
        const char* written;
    };
    // The spelling decides the kind, so 1.0 and 1e2 are floats though their values are whole.
    // Integers run from the i64 minimum to the u64 maximum; one more, 2^64, becomes a float and is
    // written with rounded digits.
    const Case cases[] = {
        {"1", record::Value::Kind::Int, "1"},
        {"-1", record::Value::Kind::Int, "-1"},
        {"1.0", record::Value::Kind::Float, "1.0"},
        {"1e2", record::Value::Kind::Float, "100.0"},
        {"18446744073709551615", record::Value::Kind::Int, "18446744073709551615"},
        {"-9223372036854775808", record::Value::Kind::Int, "-9223372036854775808"},
        {"18446744073709551616", record::Value::Kind::Float, "18446744073709552000.0"},
        {"\"x\"", record::Value::Kind::String, "\"x\""},
        {"null", record::Value::Kind::Null, "null"},
        {"[true,{}]", record::Value::Kind::Array, "[true,{}]"},
        {R"({"a":1,"b":2,"a":3})", record::Value::Kind::Object, R"({"a":3,"b":2})"},
    };
    for (const auto& c : cases) {
        const auto v = record::parse(c.json);
        ASSERT_TRUE(v) << c.json;
        EXPECT_EQ(v->kind(), c.kind) << c.json;
        EXPECT_EQ(record::to_text(*v), c.written) << c.json;
    }
    // The width and signedness a number was built from do not affect equality.
    EXPECT_EQ(record::Value(std::int64_t{5}), record::Value(std::uint8_t{5}));
    EXPECT_TRUE(record::Value(std::nan("")).is_null());
    // An accessor gives nullopt when the number does not fit the type asked for. Integers can be
    // read as f64, but 5.5 is not cut down to 5.
    EXPECT_EQ(record::parse("-5")->as_u64(), std::nullopt);
    EXPECT_EQ(record::parse("5")->as_i64(), 5);
    EXPECT_EQ(record::parse("5")->as_f64(), 5.0);
    EXPECT_EQ(record::parse("5.5")->as_i64(), std::nullopt);
}

TEST(ValueTree, MembersCanBeFoundAndSet) {
    record::Value v = record::to_value(DayReport{});
    // Set adds a missing key and replaces the value of one already there, as with day next.
    v.set("keep_xp", false);
    v.set("day", 9);
    ASSERT_NE(v.find("keep_xp"), nullptr);
    EXPECT_EQ(v.find("keep_xp")->as_bool(), false);
    EXPECT_EQ(v.find("nothing"), nullptr);
    // Looking for a key in something other than an object gives null, just like a missing key.
    EXPECT_EQ(record::parse("[]")->find("day"), nullptr);
    const std::string text = record::to_text(v);
    EXPECT_EQ(text.substr(0, 9), R"({"day":9,)");
    // The added key takes its sorted place between income and mana_total, not the end.
    EXPECT_NE(text.find(R"("income":0,"keep_xp":false,"mana_total")"), std::string::npos);
    // An unknown key is skipped when the record is read back.
    EXPECT_EQ(record::from_value<DayReport>(v)->day, 9u);
    // Setting a member on a number is a panic, not a silent change into an object.
    EXPECT_THROW(record::Value(1).set("a", 2), base::Panic);
}

TEST(ValueTree, ErrorsFromATreeHaveNoPosition) {
    record::Value v = record::to_value(DayReport{});
    v.set("gold", "many");
    const auto r = record::from_value<DayReport>(v);
    ASSERT_FALSE(r);
    // A tree keeps no source text, so the message ends without the line and column.
    EXPECT_EQ(record::message(r.error()), "invalid type: string \"many\", expected i32");
    // An array is judged by its length here, not refused for its type: two elements against the
    // nine entries of the table.
    const auto arr = record::from_value<DayReport>(*record::parse("[1,2]"));
    ASSERT_FALSE(arr);
    EXPECT_EQ(record::message(arr.error()),
              "invalid length 2, expected struct DayReport with 9 elements");
}

TEST(ValueTree, ValuesAreFieldsToo) {
    // An opaque member keeps whatever JSON it was given.
    const auto v = record::from_text<std::vector<record::Value>>(R"([{"b":[1.5,null],"a":"x"},7])");
    ASSERT_TRUE(v);
    // Keys inside the nested object come out sorted, while the array elements stay in place.
    EXPECT_EQ(record::to_text(*v), R"([{"a":"x","b":[1.5,null]},7])");
}

}  // namespace
