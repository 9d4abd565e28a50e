/*
 * Tests the events of a map: the flag script in a title, the texts as shown and as played,
 * equality, the event picture and the fixed 171-byte record. Most tests run a table of inputs
 * against expected results and name the failing row in the message. The script is text after the
 * first percent sign of a title and is kept in the event beside it, so whatever changes a title
 * has to read the script again. The last test follows one event through record, payload and back,
 * where every byte must survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ka/kam.h"

namespace {

using ka::kam::Bytes;
using ka::kam::Event;
using ka::kam::FlagScript;
using std::nullopt;
using Opt = std::optional<std::string>;

TEST(FlagScript, FromTitle) {
    struct Case {
        const char* title;
        std::optional<FlagScript> script;
    };
    // The five values are the whole text after the first %, then the names after +, -, = and =/. A
    // part that is absent is nullopt, while a sign with nothing after it gives an empty string.
    // Just the first = divides, so +x=a=b tests a=b.
    const std::vector<Case> cases = {
        {"Gate", nullopt},
        {"Gate%", FlagScript{"", nullopt, nullopt, nullopt, nullopt}},
        {"Gate%+open", FlagScript{"+open", "open", nullopt, nullopt, nullopt}},
        {"Gate%-open=/key", FlagScript{"-open=/key", nullopt, "open", nullopt, "key"}},
        {"Gate%=key", FlagScript{"=key", nullopt, nullopt, "key", nullopt}},
        {"A%%b", FlagScript{"%b", nullopt, nullopt, nullopt, nullopt}},
        {"A%+x=", FlagScript{"+x=", "x", nullopt, "", nullopt}},
        {"A%+x=a=b", FlagScript{"+x=a=b", "x", nullopt, "a=b", nullopt}},
        {"A%+", FlagScript{"+", "", nullopt, nullopt, nullopt}},
        {"A%=/", FlagScript{"=/", nullopt, nullopt, nullopt, ""}},
        {"A%x=y", FlagScript{"x=y", nullopt, nullopt, "y", nullopt}},
        {"Огонь%+горит", FlagScript{"+горит", "горит", nullopt, nullopt, nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(FlagScript::from_title(c.title), c.script) << c.title;
}

TEST(FlagScript, TestText) {
    // Gives the text after the first =, with the slash of a negated test kept. No test and an
    // empty test both come out as an empty string.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"A%+x", ""}, {"A%+x=", ""}, {"A%=key", "key"}, {"A%-o=/key", "/key"}, {"A%=a=b", "a=b"}};
    for (const auto& [title, test] : cases) {
        EXPECT_EQ(ka::kam::flag_test(*FlagScript::from_title(title)), test) << title;
    }
}

TEST(EventTitle, TitleTextAndDisplayTitle) {
    struct Case {
        const char* title;
        const char* text;
        const char* shown;
    };
    // title_text ends at the first %. display_title also ends at the first # and drops trailing
    // spaces, but not a trailing tab.
    const std::vector<Case> cases = {
        {"Fire at the mill%+burnt", "Fire at the mill", "Fire at the mill"},
        {"Fire  #2 %x", "Fire  #2 ", "Fire"},
        {"Plain", "Plain", "Plain"},
        {"Trailing   ", "Trailing   ", "Trailing"},
        {"Tab\t", "Tab\t", "Tab\t"},
        {"%only", "", ""},
        {"A#b%c#d", "A#b", "A"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        Event e;
        e.title = c.title;
        EXPECT_EQ(e.title_text(), c.text) << c.title;
        EXPECT_EQ(e.display_title(), c.shown) << c.title;
    }
}

TEST(EventText, CollapseSpaces) {
    // Only runs of the plain space shrink, to one space and not to none, also at either end. Tabs
    // and no-break spaces stay. The no-break row is split into two literals because the hex escape
    // would otherwise take in the b.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a   b", "a b"},
        {"a\tb", "a\tb"},
        {"a \t b", "a \t b"},
        {"  lead", " lead"},
        {"end  ", "end "},
        {"     ", " "},
        {"", ""},
        {"no runs", "no runs"},
        {"a  b  c", "a b c"},
        {"я  ты", "я ты"},
        {"a\xC2\xA0\xC2\xA0"
         "b",
         "a\xC2\xA0\xC2\xA0"
         "b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ka::kam::collapse_spaces(in), out) << in;
}

TEST(EventText, ThePlayingCopyCollapsesTextsAndRereadsTheScript) {
    Event e;
    e.kind = 3;
    e.conditions.gold = 500;
    e.results.chained_event = 4;
    // A field without a known meaning is set too, to show that the playing copy carries it along.
    e.unknown_151[3] = 9;
    e.title = "Gate%+a  b";
    e.flag_script = FlagScript::from_title(e.title);
    e.question = "Open   it?";
    e.message = "It\tis  open.";
    e.picture = Bytes{1, 0, 1, 0, 0xFF, 0xFF};
    const Event play = e.for_play();
    EXPECT_EQ(play.title, "Gate%+a b");
    // The script is read from the collapsed title; copied from the original it would still hold
    // two spaces and no longer match the title.
    EXPECT_EQ(play.flag_script->set, "a b");
    EXPECT_EQ(play.question, "Open it?");
    EXPECT_EQ(play.message, "It\tis open.");
    // Puts the four changed parts back and compares the whole event, so a change to any other
    // compared field would fail here.
    Event rest = play;
    rest.title = e.title;
    rest.question = e.question;
    rest.message = e.message;
    rest.flag_script = e.flag_script;
    EXPECT_EQ(rest, e);  // nothing else changes
}

TEST(EventEquality, ComparesEveryPart) {
    // The script and the picture must be set, because some of the changes below reach into them.
    Event base;
    base.title = "T%+x";
    base.flag_script = FlagScript::from_title(base.title);
    base.picture = Bytes{1, 2};
    // Each change is made to a fresh copy and has to break equality by itself. An empty picture
    // differs from none, and an empty test in the script differs from an absent one.
    const std::vector<std::pair<const char*, std::function<void(Event&)>>> changes = {
        {"kind", [](Event& e) { e.kind = 1; }},
        {"a condition", [](Event& e) { e.conditions.not_happened[0] = 1; }},
        {"a result", [](Event& e) { e.results.light_lanterns[3] = 1; }},
        {"a carried field", [](Event& e) { e.unknown_165[5] = 1; }},
        {"the message", [](Event& e) { e.message = "m"; }},
        {"no flag script", [](Event& e) { e.flag_script.reset(); }},
        {"a script field", [](Event& e) { e.flag_script->test = ""; }},
        {"no picture", [](Event& e) { e.picture.reset(); }},
        {"an empty picture", [](Event& e) { e.picture = Bytes{}; }},
        {"a picture byte", [](Event& e) { (*e.picture)[1] = 3; }},
    };
    EXPECT_EQ(base, Event(base));
    for (const auto& [name, change] : changes) {
        Event other = base;
        change(other);
        EXPECT_NE(other, base) << name;
    }
}

TEST(EventPicture, ToRgba) {
    struct Case {
        const char* name;
        Bytes picture;
        std::optional<ka::kam::RgbaPicture> rgba;
    };
    // 16 × 1 pixels, one for each alpha nibble. Width and height are 16 bits each, low byte first.
    Bytes alphas = {16, 0, 1, 0};
    Bytes want_alphas;
    const std::uint8_t table[16] = {0,   16,  33,  49,  66,  82,  99,  115,
                                    140, 156, 173, 189, 206, 222, 239, 255};
    for (int n = 0; n < 16; ++n) {
        // The low byte 0x21 holds green 2 and blue 1, and the high byte holds alpha and red 3.
        // Each colour nibble is doubled, so 2 becomes 0x22.
        alphas.push_back(0x21);
        alphas.push_back(std::uint8_t(n << 4 | 0x3));
        // An alpha nibble of 0 gives 66 as long as the pixel has colour. The two-pixel row shows
        // the exception: a pixel of two zero bytes is fully clear.
        want_alphas.insert(want_alphas.end(),
                           {0x33, 0x22, 0x11, n == 0 ? std::uint8_t(66) : table[n]});
    }
    Bytes big(4, 0);
    big[0] = 64;
    big[2] = 64;
    // 64 × 64 pixels need 4 + 2 × 4,096 = 8,196 bytes, so this is one short. Extra bytes after the
    // pixels are accepted, as another row shows.
    big.resize(8195, 0);
    const std::vector<Case> cases = {
        {"two pixels",
         {2, 0, 1, 0, 0x00, 0x00, 0x00, 0x0F},
         ka::kam::RgbaPicture{2, 1, {0, 0, 0, 0, 255, 0, 0, 66}}},
        {"opaque white",
         {1, 0, 1, 0, 0xFF, 0xFF},
         ka::kam::RgbaPicture{1, 1, {255, 255, 255, 255}}},
        {"nibbles", {1, 0, 1, 0, 0x9A, 0x5B}, ka::kam::RgbaPicture{1, 1, {0xBB, 0x99, 0xAA, 82}}},
        {"every alpha nibble", alphas, ka::kam::RgbaPicture{16, 1, want_alphas}},
        {"bytes after the pixels",
         {1, 0, 1, 0, 0xFF, 0xFF, 7, 7},
         ka::kam::RgbaPicture{1, 1, {255, 255, 255, 255}}},
        {"an empty picture", {0, 0, 9, 0}, ka::kam::RgbaPicture{0, 9, {}}},
        {"fewer than 4 bytes", {1, 0, 1}, nullopt},
        {"a pixel short", {2, 0, 1, 0, 0xFF, 0xFF, 0xFF}, nullopt},
        {"64 x 64 in 8,195 bytes", big, nullopt},
        {"65535 x 65535 declared", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, nullopt},
    };
    // The 65535 × 65535 row declares over 8 GB of pixels and holds 4 bytes, so the length has to
    // be checked before room is made for the result.
    for (const auto& c : cases) EXPECT_EQ(ka::kam::event_picture_rgba(c.picture), c.rgba) << c.name;
}

}  // namespace

TEST(EventRecord, SignedResultsArmyPairAndLanternsKeepTheirBytes) {
    Bytes record(171, 0);
    // Offsets and raw bytes, low byte first. Results are signed: 0x9C, 0xFF is 0xFF9C, or -100.
    // The highest and lowest values are there to catch a field read with the wrong sign or width.
    const std::vector<std::pair<std::size_t, Bytes>> fields = {
        {17, {0xFE}},                                 // patrol_delta -2
        {83, {0x9C, 0xFF}},                           // experience -100
        {85, {0x0C, 0xFE}},                           // gold -500
        {89, {0x00, 0x80}},                           // mana -32768
        {121, {7, 9}},                                // activate_armies
        {128, {1, 0, 2, 0, 0x2C, 0x01, 0xFF, 0xFF}},  // light_lanterns
        {21, {0xFF, 0xFF}},                           // condition gold -1
        {57, {0x01, 0x00, 0x00, 0x80}},               // happened_yes
    };
    for (const auto& [at, bytes] : fields)
        std::copy(bytes.begin(), bytes.end(), record.begin() + at);

    Event e;
    ka::kam::read_record(record, e);
    EXPECT_EQ(e.results.patrol_delta, -2);
    EXPECT_EQ(e.results.experience, -100);
    EXPECT_EQ(e.results.gold, -500);
    EXPECT_EQ(e.results.mana, -32768);
    EXPECT_EQ(e.results.activate_armies, (std::array<std::uint8_t, 2>{7, 9}));
    EXPECT_EQ(e.results.light_lanterns, (std::array<std::uint16_t, 4>{1, 2, 300, 65535}));
    EXPECT_EQ(e.conditions.gold, -1);
    // Event numbers are unsigned, so 0x8000 stays 32,768, whereas the same bytes in mana mean
    // -32,768.
    EXPECT_EQ(e.conditions.happened_yes, (std::array<std::uint16_t, 2>{1, 0x8000}));
    // Compares all 171 bytes, so the zeros between the fields must come back as well.
    EXPECT_EQ(ka::kam::record_bytes(e), record);

    // A scenario with nothing but this event, so the trip through the payload also covers a map
    // with its other lists empty.
    ka::kam::Scenario s;
    s.events.push_back(e);
    const auto payload = s.to_payload();
    ASSERT_TRUE(payload) << payload.error();
    const auto back = ka::kam::Scenario::parse_payload(*payload);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->events.size(), 1u);
    EXPECT_EQ(back->events[0], e);
    // Writing the parsed map again must give the same payload, byte for byte.
    EXPECT_EQ(back->to_payload(), payload);
}
