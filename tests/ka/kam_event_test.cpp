#include <gtest/gtest.h>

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
    e.unknown_151[3] = 9;
    e.title = "Gate%+a  b";
    e.flag_script = FlagScript::from_title(e.title);
    e.question = "Open   it?";
    e.message = "It\tis  open.";
    e.picture = Bytes{1, 0, 1, 0, 0xFF, 0xFF};
    const Event play = e.for_play();
    EXPECT_EQ(play.title, "Gate%+a b");
    EXPECT_EQ(play.flag_script->set, "a b");
    EXPECT_EQ(play.question, "Open it?");
    EXPECT_EQ(play.message, "It\tis open.");
    Event rest = play;
    rest.title = e.title;
    rest.question = e.question;
    rest.message = e.message;
    rest.flag_script = e.flag_script;
    EXPECT_EQ(rest, e);  // nothing else changes
}

TEST(EventEquality, ComparesEveryPart) {
    Event base;
    base.title = "T%+x";
    base.flag_script = FlagScript::from_title(base.title);
    base.picture = Bytes{1, 2};
    const std::vector<std::pair<const char*, std::function<void(Event&)>>> changes = {
        {"kind", [](Event& e) { e.kind = 1; }},
        {"a condition", [](Event& e) { e.conditions.not_happened = 1; }},
        {"a result", [](Event& e) { e.results.light_lanterns[7] = 1; }},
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
    Bytes alphas = {16, 0, 1, 0};
    Bytes want_alphas;
    const std::uint8_t table[16] = {0,   16,  33,  49,  66,  82,  99,  115,
                                    140, 156, 173, 189, 206, 222, 239, 255};
    for (int n = 0; n < 16; ++n) {
        alphas.push_back(0x21);
        alphas.push_back(std::uint8_t(n << 4 | 0x3));
        want_alphas.insert(want_alphas.end(),
                           {0x33, 0x22, 0x11, n == 0 ? std::uint8_t(66) : table[n]});
    }
    Bytes big(4, 0);
    big[0] = 64;
    big[2] = 64;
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
    for (const auto& c : cases) EXPECT_EQ(ka::kam::event_picture_rgba(c.picture), c.rgba) << c.name;
}

}  // namespace
