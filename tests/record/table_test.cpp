// Records declared through key tables: both forms of reading, the key rules,
// the writers' key order and the per-key options.
#include "record/record.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <variant>

namespace sample {

// Required keys first, then keys with defaults, as the cheat state has them.
struct Cheats {
    bool used = false;
    bool god = false;
    std::uint32_t speed = 0;
    bool noclip = false;
    bool peace = false;
    // The one default that is true: it shows that a missing key takes the member's initial value
    // and not a zeroed one.
    bool routes = true;
    bool operator==(const Cheats&) const = default;
};

// The order here is both the order of keys in the text and the position of elements in the array
// form. The three or_default keys stand last, so an array may stop after speed.
constexpr auto CHEATS = record::table<Cheats>(
    "Cheats", record::key("used", &Cheats::used), record::key("god", &Cheats::god),
    record::key("speed", &Cheats::speed), record::key("noclip", &Cheats::noclip).or_default(),
    record::key("peace", &Cheats::peace).or_default(),
    record::key("routes", &Cheats::routes).or_default());
// This pair is what the library finds for the type; it lets Cheats be read and written alone or as
// a field of Game.
void to_json(record::Writer& out, const Cheats& v) {
    CHEATS.write(out, v);
}
bool from_json(record::Reader& in, Cheats& v) {
    return CHEATS.read(in, v);
}

enum class Ending : std::uint8_t { Victory, Defeat };
constexpr auto record_names(const Ending*) {
    return record::names("Ending", "Victory", "Defeat");
}

// A variant with an older stored name.
enum class Controls : std::uint8_t { Clicks, Drag, Both };
// The stored texts are lower case unlike the enumerators, so the names given here decide what is
// read and written, and "Both" is refused.
constexpr auto record_names(const Controls*) {
    return record::names("Controls", "clicks", "drag", "both");
}
// An alias counts for reading only: "original" gives Both, which is then written as "both".
constexpr auto record_aliases(const Controls*) {
    return record::aliases(record::Alias{"original", Controls::Both});
}

using Tile = std::pair<std::int32_t, std::int32_t>;

// Hashing modes of the caller.
constexpr std::uint32_t STATE_HASH = 1;
// Both modes leave out back_to, while run_mark is left out in the other one alone.
constexpr std::uint32_t RECORDED_HASH = 2;

// Optional keys in each of their forms, a legacy key, keys left out while
// hashing, a nested record and a custom conversion.
struct Game {
    std::int32_t gold = 0;
    std::optional<std::uint64_t> location;     // null when empty
    std::optional<Tile> back_to;               // left out when empty or hashing
    std::optional<std::string> run_mark;       // left out in the state-hash mode
    std::vector<std::string> effects;          // read, never written
    bool wide_row = true;                      // defaults to true
    Cheats cheats;                             // nested
    std::set<std::uint8_t> met;                // a set
    std::optional<Ending> ended;               // an enum or null
    std::vector<std::uint8_t> flags;           // written as text
    std::map<std::string, std::int64_t> vars;  // left out when empty
    bool operator==(const Game&) const = default;
};

// Takes flags from a string, one element per byte: "ab" gives 97 and 98. It returns false on
// failure and leaves the vector untouched then, as assign comes last.
bool read_flags(record::Reader& in, std::vector<std::uint8_t>& flags) {
    std::string text;
    // Looking ahead consumes nothing, so a wrong kind gets this message in place of the reader's
    // own type error, placed before the value.
    if (in.peek() != record::Reader::Kind::String) {
        return in.fail("data did not match any variant of untagged enum Saved");
    }
    if (!in.read_string(text)) return false;
    flags.assign(text.begin(), text.end());
    return true;
}

// The reverse of read_flags: the bytes become the characters of one string, and an empty vector
// gives "".
void write_flags(record::Writer& out, const std::vector<std::uint8_t>& flags) {
    out.write_string(std::string(flags.begin(), flags.end()));
}

// Keys without or_default are gold, location, back_to, run_mark and met. In an object, a missing
// one of them is an error for gold and met, while the optionals become empty. In an array, all
// positions up to met must be present.
constexpr auto GAME = record::table<Game>(
    "Game", record::key("gold", &Game::gold), record::key("location", &Game::location),
    record::key("back_to", &Game::back_to)
        .omit_empty()
        .omit_if([](const std::optional<Tile>&, const record::WriteOptions& o) {
            // Joins with omit_empty above: the key goes when the value is empty or when any
            // non-zero mode is set.
            return o.hashing != 0;
        }),
    record::key("run_mark", &Game::run_mark)
        .omit_if([](const std::optional<std::string>&, const record::WriteOptions& o) {
            // Tests for one mode only, and there is no omit_empty, so an empty run_mark is still
            // written as null in the other modes.
            return o.hashing == STATE_HASH;
        }),
    record::key("effects", &Game::effects).or_default().read_only(),
    record::key("wide_row", &Game::wide_row).or_default(),
    record::key("cheats", &Game::cheats).or_default(), record::key("met", &Game::met),
    record::key("ended", &Game::ended).or_default(),
    record::key("flags", &Game::flags).or_default().with(read_flags, write_flags),
    record::key("vars", &Game::vars).or_default().omit_empty());
void to_json(record::Writer& out, const Game& v) {
    GAME.write(out, v);
}
bool from_json(record::Reader& in, Game& v) {
    return GAME.read(in, v);
}

}  // namespace sample

namespace {

using sample::Cheats;
using sample::Game;

// Folds success and failure into one string, so a case table needs a single expected column. The
// "(read: ...)" wrapper keeps a successful read from being taken for an error text, and the record
// inside shows all its written fields.
template <class T>
std::string read_error(std::string_view text) {
    auto r = record::from_text<T>(text);
    if (r) return "(read: " + record::to_text(*r) + ")";
    return record::message(r.error());
}

// Gives every Game member a value other than its default, so a member lost on the way shows up.
// met and vars are listed out of order on purpose of the sorted containers: they come out as 3,5
// and a,b.
Game full_game() {
    Game g;
    g.gold = -5;
    g.location = 3;
    g.back_to = sample::Tile{4, -2};
    g.run_mark = "m";
    g.effects = {"haste"};
    g.wide_row = false;
    g.cheats = Cheats{true, false, 2, true, false, false};
    g.met = {5, 3};
    g.ended = sample::Ending::Defeat;
    g.flags = {'a', 'b'};
    g.vars = {{"b", 2}, {"a", -1}};
    return g;
}

TEST(RecordWrite, KeysComeInDeclaredOrderOrSortedInTheTreeForm) {
    const Game g = full_game();
    // effects holds "haste" here yet is missing from the text, as the key is read only.
    EXPECT_EQ(
        record::to_text(g),
        R"({"gold":-5,"location":3,"back_to":[4,-2],"run_mark":"m","wide_row":false,)"
        R"("cheats":{"used":true,"god":false,"speed":2,"noclip":true,"peace":false,)"
        R"("routes":false},"met":[3,5],"ended":"Defeat","flags":"ab","vars":{"a":-1,"b":2}})");
    // Sorting applies at both levels: the outer keys start with back_to, and inside cheats god now
    // comes before used.
    EXPECT_EQ(record::to_text(record::to_value(g)),
              R"({"back_to":[4,-2],"cheats":{"god":false,"noclip":true,"peace":false,)"
              R"("routes":false,"speed":2,"used":true},"ended":"Defeat","flags":"ab",)"
              R"("gold":-5,"location":3,"met":[3,5],"run_mark":"m","vars":{"a":-1,"b":2},)"
              R"("wide_row":false})");
}

TEST(RecordWrite, PrettyFormIndentsByTwo) {
    Game g;
    g.met = {1};
    // back_to and vars are empty and marked omit_empty, so they vanish, while location, run_mark
    // and ended appear as null.
    EXPECT_EQ(record::to_text(g, {.pretty = true}),
              "{\n"
              "  \"gold\": 0,\n"
              "  \"location\": null,\n"
              "  \"run_mark\": null,\n"
              "  \"wide_row\": true,\n"
              "  \"cheats\": {\n"
              "    \"used\": false,\n"
              "    \"god\": false,\n"
              "    \"speed\": 0,\n"
              "    \"noclip\": false,\n"
              "    \"peace\": false,\n"
              "    \"routes\": true\n"
              "  },\n"
              "  \"met\": [\n"
              "    1\n"
              "  ],\n"
              "  \"ended\": null,\n"
              "  \"flags\": \"\"\n"
              "}");
    // Empty containers stay closed on one line even in the pretty form, both nested and at the
    // top.
    EXPECT_EQ(record::to_text(std::vector<std::vector<int>>{{}, {}}, {.pretty = true}),
              "[\n  [],\n  []\n]");
    EXPECT_EQ(record::to_text(std::map<std::string, int>{}, {.pretty = true}), "{}");
    Game written = full_game();
    written.effects.clear();  // read only
    EXPECT_EQ(*record::from_text<Game>(record::to_text(written, {.pretty = true})), written);
}

TEST(RecordWrite, HashingModesLeaveOutTheirKeys) {
    Game g = full_game();
    struct Case {
        std::uint32_t hashing;
        bool back_to;
        bool run_mark;
    };
    // The two flags say whether the key is expected in the output for that mode; mode 0 is
    // ordinary writing.
    const Case cases[] = {
        {0, true, true},
        {sample::STATE_HASH, false, false},
        {sample::RECORDED_HASH, false, true},
    };
    for (const auto& c : cases) {
        // Both ways of writing are tried because the mode goes in at a different place: for the
        // tree it is given to to_value, and the finished tree is then printed without it.
        for (bool tree : {false, true}) {
            const std::string text =
                tree ? record::to_text(record::to_value(g, {.hashing = c.hashing}))
                     : record::to_text(g, {.hashing = c.hashing});
            // Searching with the quotes finds the key itself and not the same letters inside some
            // longer name.
            EXPECT_EQ(text.find("\"back_to\"") != std::string::npos, c.back_to) << text;
            EXPECT_EQ(text.find("\"run_mark\"") != std::string::npos, c.run_mark) << text;
        }
    }
    // Empty, the key is never written, not even as null; nor are empty maps.
    g.back_to.reset();
    g.vars.clear();
    const std::string text = record::to_text(g);
    EXPECT_EQ(text.find("back_to"), std::string::npos);
    EXPECT_EQ(text.find("vars"), std::string::npos);
    // An empty optional without omit_empty is written as null.
    g.run_mark.reset();
    EXPECT_NE(record::to_text(g).find("\"run_mark\":null"), std::string::npos);
}

TEST(RecordWrite, LegacyKeysAreReadButNeverWritten) {
    // Leaves out the optionals and the defaulted keys, and gives just gold, met and the legacy
    // key.
    const auto g = record::from_text<Game>(R"({"gold":1,"met":[],"effects":["a","b"]})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->effects, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(record::to_text(*g).find("effects"), std::string::npos);
}

TEST(RecordRead, ObjectForm) {
    struct Case {
        const char* json;
        const char* result;  // the record written back, or the error
    };
    // Columns count the characters consumed when the error arises. {"speed":1} has 11, and a
    // missing key is known only at the closing brace, hence column 11. A repeated key is caught
    // once its name is read: the second "used" ends at column 19, so the malformed x after the
    // second "peace" is never reached.
    const Case cases[] = {
        {R"({"used": true, "god": false, "speed": 1})",
         R"((read: {"used":true,"god":false,"speed":1,"noclip":false,"peace":false,"routes":true}))"},
        {R"({"speed": 1, "routes": false, "god": true, "used": false})",
         R"((read: {"used":false,"god":true,"speed":1,"noclip":false,"peace":false,"routes":false}))"},
        // Unknown keys are skipped whatever they hold, and may repeat.
        {R"({"used":true,"Used":[{"x":[1,2]},"\u00e9"],"god":true,"Used":null,"speed":0})",
         R"((read: {"used":true,"god":true,"speed":0,"noclip":false,"peace":false,"routes":true}))"},
        // The first missing required key, in table order, wherever the others stand.
        {R"({"speed":1})", "missing field `used` at line 1 column 11"},
        {R"({"used":true,"speed":1})", "missing field `god` at line 1 column 23"},
        {R"({"noclip":true,"god":true,"used":true})", "missing field `speed` at line 1 column 38"},
        {"{}", "missing field `used` at line 1 column 2"},
        // A known key given twice fails before its second value, equal or not.
        {R"({"used":true,"used":true,"god":true,"speed":1})",
         "duplicate field `used` at line 1 column 19"},
        {R"({"used":true,"god":true,"speed":1,"peace":false,"peace":x})",
         "duplicate field `peace` at line 1 column 55"},
        // Null is a value, not a missing key.
        {R"({"used":null,"god":true,"speed":1})",
         "invalid type: null, expected a boolean at line 1 column 12"},
        {R"({"used":true,"god":true,"speed":1.0})",
         "invalid type: floating point `1.0`, expected u32 at line 1 column 35"},
        {R"({"used":true,"god":true,"speed":-1})",
         "invalid value: integer `-1`, expected u32 at line 1 column 34"},
        {R"({"used":true,"god":true,"speed":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 42"},
        // Skipped values are checked too.
        {R"({"x":[1,"\ud800"],"used":true,"god":true,"speed":1})",
         "lone leading surrogate in hex escape at line 1 column 15"},
        {R"({"used":true,"god":true,"speed":1,"x":})", "expected value at line 1 column 39"},
        {R"("Cheats")",
         "invalid type: string \"Cheats\", expected struct Cheats at line 1 column 8"},
        {"7", "invalid type: integer `7`, expected struct Cheats at line 1 column 1"},
        {"null", "invalid type: null, expected struct Cheats at line 1 column 4"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"used":true,"god":true,"speed":1} {})", "trailing characters at line 1 column 36"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_error<Cheats>(c.json), c.result) << c.json;
    }
}

TEST(RecordRead, ArrayForm) {
    struct Case {
        const char* json;
        const char* result;
    };
    // Elements go to keys by table position. Three are enough, since the last three keys have
    // defaults, yet the message for a short array names the full table size of 6. A seventh
    // element is refused where it starts, at column 33, before it is read.
    const Case cases[] = {
        {"[true, false, 1]",
         R"((read: {"used":true,"god":false,"speed":1,"noclip":false,"peace":false,"routes":true}))"},
        {"[true,false,1,true,true,false]",
         R"((read: {"used":true,"god":false,"speed":1,"noclip":true,"peace":true,"routes":false}))"},
        {"[true,false]",
         "invalid length 2, expected struct Cheats with 6 elements at line 1 column 12"},
        {"[]", "invalid length 0, expected struct Cheats with 6 elements at line 1 column 2"},
        {"[true,false,1,false,false,false,true]", "trailing characters at line 1 column 33"},
        {"[true,false,1,false,false,false,]", "trailing comma at line 1 column 33"},
        {"[true,false,1,false,false,false", "EOF while parsing a list at line 1 column 31"},
        {"[true,false,null]", "invalid type: null, expected u32 at line 1 column 16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_error<Cheats>(c.json), c.result) << c.json;
    }
}

TEST(RecordRead, OptionalsInEachForm) {
    // Object form: a missing optional is none, null is none, a default keeps
    // the record's initial value.
    auto g = record::from_text<Game>(R"({"gold":1,"met":[]})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->location, std::nullopt);
    EXPECT_EQ(g->run_mark, std::nullopt);
    EXPECT_TRUE(g->wide_row);
    EXPECT_EQ(g->cheats, Cheats{});
    // Null for location has the same result as leaving the key out, and ended is read by its name.
    g = record::from_text<Game>(
        R"({"gold":1,"met":[],"location":null,"back_to":[1,2],"ended":"Victory"})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->location, std::nullopt);
    EXPECT_EQ(g->back_to, (sample::Tile{1, 2}));
    EXPECT_EQ(g->ended, sample::Ending::Victory);
    // Array form: only keys with defaults may be left off the end; an
    // optional without one must be there.
    EXPECT_EQ(read_error<Game>("[1]"),
              "invalid length 1, expected struct Game with 11 elements at line 1 column 3");
    // Four elements are given. Positions 4 to 6 (effects, wide_row, cheats) take their defaults,
    // and reading fails at met, position 7, which is the length reported.
    EXPECT_EQ(read_error<Game>("[1,null,null,null]"),
              "invalid length 7, expected struct Game with 11 elements at line 1 column 18");
    // The read-only effects still has its place, the [] after run_mark, so arrays must allow for
    // it although it is never written. ended, flags and vars are left off the end.
    g = record::from_text<Game>("[1,null,[3,4],null,[],true,[true,true,1],[9,9,2]]");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->back_to, (sample::Tile{3, 4}));
    // The repeated 9 in the input collapses in the set without an error.
    EXPECT_EQ(g->met, (std::set<std::uint8_t>{2, 9}));
    EXPECT_EQ(g->cheats.speed, 1u);
}

TEST(RecordRead, NestedErrorsPassThroughUnchanged) {
    // Read alone first, so that the same fault inside a Game can be compared: the text before the
    // position must be the same, and only the column moves.
    const std::string inner = read_error<Cheats>(R"({"used":true})");
    EXPECT_EQ(inner, "missing field `god` at line 1 column 13");
    // The 19 characters before the nested object shift its column 13 to 32.
    EXPECT_EQ(read_error<Game>(R"({"gold":1,"cheats":{"used":true}})"),
              "missing field `god` at line 1 column 32");
    EXPECT_EQ(read_error<Game>("{\"gold\":1,\n\"cheats\":[true,\n false,\n 1,\n 2]}"),
              "invalid type: integer `2`, expected a boolean at line 5 column 2");
    EXPECT_EQ(read_error<Game>(R"({"gold":1,"met":[1,256]})"),
              "invalid value: integer `256`, expected u8 at line 1 column 22");
    // Enum names are matched by exact case, and the message lists the accepted ones.
    EXPECT_EQ(read_error<Game>(R"({"gold":1,"met":[],"ended":"victory"})"),
              "unknown variant `victory`, expected one of `Victory`, `Defeat` at line 1 column 36");
    // A custom reader's error stands as it gave it.
    EXPECT_EQ(read_error<Game>(R"({"gold":1,"met":[],"flags":5})"),
              "data did not match any variant of untagged enum Saved at line 1 column 27");
}

struct Quiet {
    std::int32_t n = 0;
    bool operator==(const Quiet&) const = default;
};
// The reading hook refuses negative numbers by returning false without calling fail, so the reader
// has no message from it. The number is tested only after read has succeeded.
constexpr auto QUIET = record::table<Quiet>(
    "Quiet", record::key("n", &Quiet::n)
                 .with([](record::Reader& in, std::int32_t& n) { return in.read(n) && n >= 0; },
                       [](record::Writer& out, const std::int32_t& n) { out.write(n); }));
void to_json(record::Writer& out, const Quiet& v) {
    QUIET.write(out, v);
}
bool from_json(record::Reader& in, Quiet& v) {
    return QUIET.read(in, v);
}

TEST(RecordRead, AHookThatFailsSilentlyStillGivesAnError) {
    // The library supplies a general message when a hook gives none, placed after the seven
    // characters up to and including -4.
    EXPECT_EQ(read_error<Quiet>(R"({"n":-4})"), "invalid value at line 1 column 7");
    EXPECT_EQ(read_error<Quiet>(R"({"n":4})"), R"((read: {"n":4}))");
}

TEST(RecordRead, ReadingReplacesTheWholeValue) {
    record::Reader in(R"({"used":true,"god":true,"speed":3})");
    // Each starting value differs from the one expected at the end, so any field the read left
    // alone would be noticed.
    Cheats c{false, false, 9, true, true, false};
    ASSERT_TRUE(in.read(c));
    // The three keys missing from the input are back at their initial values, routes at true, and
    // do not keep what c held before.
    EXPECT_EQ(c, (Cheats{true, true, 3, false, false, true}));
}

// --- Enums and tagged variants ---

struct Arrived {
    std::uint64_t location = 0;
    bool operator==(const Arrived&) const = default;
};
// Written as a bare number, so the tagged form is {"Arrived":12} with no inner object.
void to_json(record::Writer& out, const Arrived& v) {
    out.write(v.location);
}
bool from_json(record::Reader& in, Arrived& v) {
    return in.read(v.location);
}

// Has no fields and no conversions: the variant writes it as its name alone and reads it from the
// name or from an object holding null.
struct NoData {
    bool operator==(const NoData&) const = default;
};

using Event = std::variant<Arrived, std::pair<std::uint64_t, std::int32_t>, Cheats, NoData>;
// Matched by position with the alternatives of Event, so the plain pair gets its tag LevelUp from
// here.
constexpr auto record_names(const Event*) {
    return record::names("Event", "Arrived", "LevelUp", "Cheats", "EarlierDaysNotRecorded");
}

TEST(Enums, NamesBothWays) {
    // These run at compile time, so they also prove that the name lookups can be used in constant
    // expressions.
    static_assert(record::to_string(sample::Ending::Defeat) == "Defeat");
    static_assert(record::from_string<sample::Ending>("Victory") == sample::Ending::Victory);
    static_assert(!record::from_string<sample::Ending>("victory"));
    // The enum's fixed underlying type makes 7 a valid value without an enumerator. The plain
    // lookup answers it with an empty text.
    EXPECT_EQ(record::to_string(static_cast<sample::Ending>(7)), "");
    // A value outside the table is a programming fault, never a silent text.
    EXPECT_THROW(record::to_text(static_cast<sample::Ending>(7)), base::Panic);
    struct Case {
        const char* json;
        const char* result;
    };
    // A unit value may also come as an object with one key holding null; any other content is
    // refused. An unknown name fails as soon as it is read, at column 7 for "Nope", before its
    // null.
    const Case cases[] = {
        {R"("Victory")", R"((read: "Victory"))"},
        {R"({"Defeat":null})", R"((read: "Defeat"))"},
        {R"("victory")",
         "unknown variant `victory`, expected one of `Victory`, `Defeat` at line 1 column 9"},
        {R"({"Defeat":1})", "invalid type: integer `1`, expected unit at line 1 column 11"},
        {R"({"Nope":null})",
         "unknown variant `Nope`, expected one of `Victory`, `Defeat` at line 1 column 7"},
        {"1", "invalid type: integer `1`, expected variant identifier at line 1 column 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_error<sample::Ending>(c.json), c.result) << c.json;
    }
}

TEST(Enums, AliasReadsAsItsVariantAndIsWrittenByTheOwnName) {
    using sample::Controls;
    static_assert(record::from_string<Controls>("original") == Controls::Both);
    EXPECT_EQ(*record::from_text<Controls>(R"("original")"), Controls::Both);
    EXPECT_EQ(*record::from_text<Controls>(R"({"original":null})"), Controls::Both);
    EXPECT_EQ(record::to_text(*record::from_text<Controls>(R"("original")")), R"("both")");
    // The list of accepted names in the message ends with the alias, after the variant's own
    // names.
    EXPECT_EQ(read_error<Controls>(R"("Both")"),
              "unknown variant `Both`, expected one of `clicks`, `drag`, `both`, `original` at "
              "line 1 column 6");
}

TEST(TaggedVariants, UnitsAsNamesAndDataAsOneKeyObjects) {
    // One event for each alternative, in declared order: a custom conversion, a pair, a table and
    // an empty struct.
    const std::vector<Event> events = {Arrived{12}, std::pair<std::uint64_t, std::int32_t>{0, 3},
                                       Cheats{true, true, 1, false, false, true}, NoData{}};
    const std::string text = record::to_text(events);
    EXPECT_EQ(text,
              R"([{"Arrived":12},{"LevelUp":[0,3]},{"Cheats":{"used":true,"god":true,"speed":1,)"
              R"("noclip":false,"peace":false,"routes":true}},"EarlierDaysNotRecorded"])");
    EXPECT_EQ(*record::from_text<std::vector<Event>>(text), events);
    struct Case {
        const char* json;
        const char* result;
    };
    // An alternative with data needs the object form, so the name alone is refused for Arrived.
    // The object must hold exactly one key: the second fails at column 18, where "Met" ends, and
    // an empty object fails too. The content follows its own type's rules, so Cheats may be an
    // array there.
    const Case cases[] = {
        {R"({"EarlierDaysNotRecorded":null})", R"((read: "EarlierDaysNotRecorded"))"},
        {R"({"Cheats":[true,true,1]})",
         R"((read: {"Cheats":{"used":true,"god":true,"speed":1,"noclip":false,"peace":false,"routes":true}}))"},
        {R"("Arrived")", "invalid type: unit variant, expected newtype variant at line 1 column 9"},
        {R"({"Arrived":1,"Met":2})",
         "invalid value: map, expected map with a single key at line 1 column 18"},
        {R"({"LevelUp":[0]})", "invalid length 1, expected a tuple of size 2 at line 1 column 14"},
        {R"({"Arrive":1})",
         "unknown variant `Arrive`, expected one of `Arrived`, `LevelUp`, `Cheats`, "
         "`EarlierDaysNotRecorded` at line 1 column 9"},
        {"{}", "invalid value: map, expected map with a single key at line 1 column 2"},
        {"[1]", "invalid type: sequence, expected variant identifier at line 1 column 0"},
        {R"({"Cheats":{"used":true}})", "missing field `god` at line 1 column 23"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_error<Event>(c.json), c.result) << c.json;
    }
}

// --- Containers ---

TEST(Containers, FixedLengthsSetsAndMaps) {
    using Relations = std::array<std::array<std::int8_t, 2>, 2>;
    // Shared by the two case lists below, for fixed arrays and for integer keys.
    struct Case {
        const char* json;
        const char* result;
    };
    // A short inner array is reported at its own bracket, column 11, and a short outer one at
    // column 8. Extra elements are refused at the comma before them, at columns 14 and 15. A wrong
    // kind gives column 0, as nothing has been consumed yet.
    const Case relations[] = {
        {"[[1,-2],[3,4]]", "(read: [[1,-2],[3,4]])"},
        {"[[1,-2],[3]]", "invalid length 1, expected an array of length 2 at line 1 column 11"},
        {"[[1,-2]]", "invalid length 1, expected an array of length 2 at line 1 column 8"},
        {"[[1,-2],[3,4,5]]", "trailing characters at line 1 column 14"},
        {"[[1,-2],[3,4],[5,6]]", "trailing characters at line 1 column 15"},
        {"[[1,200],[3,4]]", "invalid value: integer `200`, expected i8 at line 1 column 7"},
        {"{}", "invalid type: map, expected an array of length 2 at line 1 column 0"},
    };
    for (const auto& c : relations) EXPECT_EQ(read_error<Relations>(c.json), c.result) << c.json;

    // Duplicates merge and the order becomes that of the set, so writing does not give the input
    // back.
    EXPECT_EQ(record::to_text(*record::from_text<std::set<std::uint8_t>>("[5,3,5]")), "[3,5]");
    EXPECT_EQ(read_error<std::set<std::uint8_t>>("[256]"),
              "invalid value: integer `256`, expected u8 at line 1 column 4");
    EXPECT_EQ(
        record::to_text(*record::from_text<std::tuple<int, std::string, bool>>(R"([1,"a",true])")),
        R"([1,"a",true])");

    // Text keys: of a key given twice the later value stays.
    const auto vars = record::from_text<std::map<std::string, int>>(R"({"b":1,"a":2,"b":3})");
    EXPECT_EQ(*vars, (std::map<std::string, int>{{"a", 2}, {"b", 3}}));
    // Integer keys are decimal texts, in numeric order.
    using Days = std::map<std::uint64_t, std::uint32_t>;
    // As texts "10" would sort before "9"; the map orders by number, and writing follows the map.
    EXPECT_EQ(record::to_text(Days{{10, 1}, {9, 2}}), R"({"9":2,"10":1})");
    // A key must be decimal digits: an empty one and one with a minus sign fail as non-numbers.
    // 18446744073709551616 is one more than the uint64 maximum, so it is a number but out of
    // range, and its error names the key type while the last case names the value type.
    const Case days[] = {
        {R"({"10":1,"9":2})", R"((read: {"9":2,"10":1}))"},
        {R"({"x":1})", "invalid value: expected key to be a number in quotes at line 1 column 4"},
        {R"({"":1})", "invalid value: expected key to be a number in quotes at line 1 column 3"},
        {R"({"-1":1})", "invalid value: expected key to be a number in quotes at line 1 column 5"},
        {R"({"18446744073709551616":1})",
         "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 23"},
        {R"({"1":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 7"},
    };
    for (const auto& c : days) EXPECT_EQ(read_error<Days>(c.json), c.result) << c.json;
    // A map is not taken as a sequence, nor a sequence as a map in the last check; both fail
    // before anything is consumed.
    EXPECT_EQ(read_error<std::vector<int>>(R"({"a":1})"),
              "invalid type: map, expected a sequence at line 1 column 0");
    using Vars = std::map<std::string, int>;
    EXPECT_EQ(read_error<Vars>("[1]"), "invalid type: sequence, expected a map at line 1 column 0");
}

}  // namespace
