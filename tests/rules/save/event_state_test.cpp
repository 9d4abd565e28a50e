/*
 * Checks how the event engine's state and outcomes are written as JSON text and read back. Flags
 * get the closest look: they are raw bytes in memory but cp1251 characters in the text, and a
 * string that cp1251 cannot hold is read as its UTF-8 bytes instead. The other tests fix the key
 * order, the keys that may be left out and a fragment of the error for each bad input.
 */
#include <gtest/gtest.h>

#include "support/record_support.h"

#include <string>
#include <string_view>

#include "record/record.h"
#include "rules/events/state.h"

namespace {

namespace ev = rules::events;

using testing_support::error_of;

using testing_support::read_ok;

// The four keys a state cannot be read without; the rest fall back to their defaults.
constexpr const char* MINIMAL = R"({"state":[],"flags":"","journal":[],"completed":[]})";

ev::EngineState with_flags(std::string bytes) {
    ev::EngineState s;
    s.flags = std::move(bytes);
    return s;
}

// Each byte becomes one character that leads back to the same byte, the zero byte included. Bytes
// that happen to form valid UTF-8 must not be merged into one letter: D0 90 has to come back as
// two bytes.
TEST(EventEngineRecord, FlagBytesSurviveSaveAndLoad) {
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
    // The literals are split after \xA0 because a hex escape takes in every hex digit that
    // follows, and the E of the next word is one.
    for (const std::string& bytes : {
             every_byte,
             std::string("Sea\xA0"
                         "EnterShipyard\xA0"),
             std::string("\xD0\x90\xA0"),      // valid UTF-8 for a Cyrillic letter
             std::string("\xE6\x97\xA5\xA0"),  // valid UTF-8 for a letter cp1251 lacks
             std::string("\x98\x98"),
             std::string("\xEF\xBB\xBF"
                         "x"),
         }) {
        const ev::EngineState s = with_flags(bytes);
        const std::string text = record::to_text(s);
        const auto back = read_ok<ev::EngineState>(text);
        EXPECT_EQ(back.flags, bytes) << text;
        // This way goes through the value tree with no text in between and must keep the same
        // bytes.
        auto tree = record::from_value<ev::EngineState>(record::to_value(s));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->flags, bytes);
    }
}

TEST(EventEngineRecord, FlagsAreWrittenAsCp1251Text) {
    EXPECT_EQ(ev::flags_text("Sea\xA0"), "Sea\u00A0");
    EXPECT_EQ(ev::flags_text("\xD0\x90"), "\u0420\u0452");
    // cp1251 assigns no letter to 0x98, so it maps to the control character of the same number and
    // can still be turned back. 0x88 is the euro sign.
    EXPECT_EQ(ev::flags_text("\x98\x88"), "\u0098\u20AC");
}

TEST(EventEngineRecord, ReadsEarlierFlagForms) {
    struct Case {
        const char* flags;
        std::string bytes;
    };
    // In the list form each name gets an A0 byte at its end, and an empty list gives no bytes. One
    // character outside cp1251 switches the entire string to UTF-8, not just that character, which
    // is why the last case ends in C2 A0 and not in A0 alone.
    for (const Case& c : {
             Case{R"(["Alpha", "Beta"])",
                  "Alpha\xA0"
                  "Beta\xA0"},
             Case{"[]", ""},
             Case{R"("Щит1\u00a0")",
                  "\xD9\xE8\xF2"
                  "1\xA0"},
             // Written by a writer that read these bytes as UTF-8.
             Case{R"("日\u00a0")", "\xE6\x97\xA5\xC2\xA0"},
         }) {
        const std::string text =
            std::string(R"({"state":[],"flags":)") + c.flags + R"(,"journal":[],"completed":[]})";
        EXPECT_EQ(read_ok<ev::EngineState>(text).flags, c.bytes) << c.flags;
    }
    // A string or a list of strings is wanted. One number inside a list refuses the whole value,
    // with the same message as a wrong type.
    for (const char* flags : {"null", "1", R"(["a", 1])", R"({"a": "b"})"}) {
        const std::string text =
            std::string(R"({"state":[],"flags":)") + flags + R"(,"journal":[],"completed":[]})";
        EXPECT_NE(error_of<ev::EngineState>(text).find(
                      "data did not match any variant of untagged enum Saved"),
                  std::string::npos)
            << flags;
    }
}

TEST(EventEngineRecord, FullRecordInKeyOrder) {
    ev::EngineState s;
    // The second state is all defaults: its empty optionals are written as null, not left out.
    s.state = {ev::EventState{ev::Answer::No, 3, 10, std::nullopt, 7}, ev::EventState{}};
    s.flags = "A\xA0";
    s.journal = {4, 2};
    s.completed = {1};
    s.pending = 2;
    s.last_place = ev::Point{5};
    s.fresh_visit = true;
    s.meeting = 9;
    s.last_met = 8;
    s.ended = ev::Victory{6};
    // The last number of an edit is signed in memory but written as unsigned 64-bit, so -1 appears
    // as 2^64 - 1. The numbers in branch keep their sign.
    s.edits = {{1, 17, -1}, {2, 6, 300}};
    s.branch = std::pair<std::int16_t, std::int16_t>{-1, 2};
    s.random_digit = 55;
    s.tutorial_done = true;
    s.window = 1;
    const std::string text = record::to_text(s);
    EXPECT_EQ(text,
              R"({"state":[{"answer":"No","times":3,"start":10,"last_fired":null,"odd_answer":7},)"
              R"({"answer":null,"times":0,"start":null,"last_fired":null,"odd_answer":null}],)"
              "\"flags\":\"A\u00a0\",\"journal\":[4,2],\"completed\":[1],\"pending\":2,"
              R"("last_place":{"Point":5},"fresh_visit":true,"meeting":9,"last_met":8,)"
              R"("ended":{"Victory":6},"edits":[[1,17,18446744073709551615],[2,6,300]],)"
              R"("branch":[-1,2],"random_digit":55,"tutorial_done":true,"window":1})")
        << text;
    EXPECT_EQ(read_ok<ev::EngineState>(text), s);
    EXPECT_EQ(record::to_text(read_ok<ev::EngineState>(text)), text);
}

TEST(EventEngineRecord, MissingKeys) {
    EXPECT_EQ(read_ok<ev::EngineState>(MINIMAL), ev::EngineState{});
    // An event state needs times and nothing else.
    EXPECT_EQ(read_ok<ev::EventState>(R"({"times": 2})"), (ev::EventState{.times = 2}));
    struct Case {
        const char* text;
        const char* needle;
    };
    // Point 256 is one past a byte and 32768 one past the 16-bit numbers of branch. An edit needs
    // all three numbers, and its last one is refused when written as a plain -1, since the saved
    // form is unsigned.
    for (
        const Case& c : {
            Case{R"({"flags":"","journal":[],"completed":[]})", "missing field `state`"},
            Case{R"({"state":[],"journal":[],"completed":[]})", "missing field `flags`"},
            Case{R"({"state":[],"flags":"","completed":[]})", "missing field `journal`"},
            Case{R"({"state":[],"flags":"","journal":[]})", "missing field `completed`"},
            Case{R"({"state":[{"answer":"No"}],"flags":"","journal":[],"completed":[]})",
                 "missing field `times`"},
            Case{
                R"({"state":[{"times":1,"answer":"Maybe"}],"flags":"","journal":[],"completed":[]})",
                "unknown variant `Maybe`"},
            Case{R"({"state":[],"flags":"","flags":"","journal":[],"completed":[]})",
                 "duplicate field `flags`"},
            Case{
                R"({"state":[],"flags":"","journal":[],"completed":[],"last_place":{"Point":256}})",
                "invalid value"},
            Case{R"({"state":[],"flags":"","journal":[],"completed":[],"last_place":"Point"})",
                 "invalid type"},
            Case{R"({"state":[],"flags":"","journal":[],"completed":[],"edits":[[1,2]]})",
                 "invalid length"},
            Case{R"({"state":[],"flags":"","journal":[],"completed":[],"edits":[[1,2,-1]]})",
                 "invalid value"},
            Case{R"({"state":[],"flags":"","journal":[],"completed":[],"branch":[1,32768]})",
                 "invalid value"},
        }) {
        const std::string e = error_of<ev::EngineState>(c.text);
        EXPECT_NE(e.find(c.needle), std::string::npos) << c.text << " gave: " << e;
    }
}

TEST(EventEngineRecord, OutcomeForms) {
    struct Case {
        ev::EventOutcome outcome;
        const char* text;
    };
    // The shape follows the content: several fields become an object with names, a single number
    // stands bare, and an outcome without content is just its name in quotes. The unit 70000 needs
    // more than 16 bits.
    const Case cases[] = {
        {ev::Fired{3, true}, R"({"Fired":{"event":3,"message":true}})"},
        {ev::ItemsLost{4, {1, 2}}, R"({"ItemsLost":{"event":4,"items":[1,2]}})"},
        {ev::UnitsLost{5, {70000}}, R"({"UnitsLost":{"event":5,"units":[70000]}})"},
        {ev::MeetingArmy{6, 200}, R"({"MeetingArmy":{"event":6,"army":200}})"},
        {ev::Question{12}, R"({"Question":12})"},
        {ev::Declined{13}, R"({"Declined":13})"},
        {ev::QuestAdded{14}, R"({"QuestAdded":14})"},
        {ev::QuestCompleted{15, 16}, R"({"QuestCompleted":{"quest":15,"by":16}})"},
        {ev::Victory{17}, R"({"Victory":17})"},
        {ev::Defeat{18}, R"({"Defeat":18})"},
        {ev::LoopGuard{}, R"("LoopGuard")"},
        {ev::ChainCut{19}, R"({"ChainCut":19})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record::to_text(c.outcome), c.text);
        EXPECT_EQ(read_ok<ev::EventOutcome>(c.text), c.outcome) << c.text;
    }
    // "Fired" is a known name that comes without its fields, so the error is about the type; "Won"
    // already fails at the name.
    EXPECT_NE(error_of<ev::EventOutcome>(R"("Fired")").find("invalid type"), std::string::npos);
    EXPECT_NE(error_of<ev::EventOutcome>(R"("Won")").find("unknown variant `Won`"),
              std::string::npos);
    EXPECT_NE(error_of<ev::EventOutcome>(R"({"Question":{"event":1}})").find("invalid type"),
              std::string::npos);
}

}  // namespace
