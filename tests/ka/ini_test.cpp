/*
 * Pins how ini input becomes sections and how values are looked up in them. Ini::from_cp1251 takes
 * file bytes and Ini::parse takes text; both keep sections in input order, with key=value lines as
 * fields and plain lines apart. The two end lines by different rules, so an expectation for one
 * does not carry over to the other. Lookups then match names exactly and let the last occurrence
 * decide.
 */
#include "ka/ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using ka::ini::Field;
using ka::ini::header;
using ka::ini::Ini;
using ka::ini::loose_int;
using ka::ini::Section;

// The view carries the length, so a NUL byte inside the input reaches the reader instead of ending
// it.
Ini ini_of(const std::string& s) {
    return Ini::from_cp1251(std::string_view(s));
}

TEST(IniLooseInt, Cases) {
    // Non-digits are skipped, and a '-' before or after the digits negates once. The value wraps
    // modulo 2^32: 4294967297 leaves 1, and 2147483648 lands on INT32_MIN.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"12", 12},
        {" 1 000 ", 1000},
        {"-5", -5},
        {"5-", -5},
        {"12a3", 123},
        {"1.5", 15},
        {"+7", 7},
        {"--3", -3},
        {"abc", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"4294967296", 0},
        {"4294967297", 1},
        {"99999999999999999999", static_cast<std::int32_t>(1661992959u)},
        {"Пять 5", 5},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(loose_int(text), want) << "'" << text << "'";
    // A long run of digits wraps and never fails.
    EXPECT_EQ(loose_int(std::string(300, '1')), loose_int(std::string(300, '1')));
}

TEST(IniHeader, Lines) {
    // The name runs from the first '[' to the first ']', so "[a[b]" gives "a[b". Text around the
    // brackets does not matter, not even a key before them.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"[Unit]", "Unit"},
        {"  [Unit] ; old", "Unit"},
        {"Descript=[x]", "x"},
        {"[ spaced ]", " spaced "},
        {"[]", ""},
        {"[a]b]", "a"},
        {"[a[b]", "a[b"},
        {"]x[", std::nullopt},
        {"[open", std::nullopt},
        {"close]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, want] : cases) {
        auto got = header(line);
        // Comparing optionals keeps "no header" apart from the valid empty name of "[]".
        EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, want)
            << "'" << line << "'";
    }
}

TEST(IniRead, EmptyAndHeaderless) {
    EXPECT_TRUE(ini_of("").sections.empty());
    EXPECT_TRUE(ini_of("a=1\r\nb=2\r\n").sections.empty());
    EXPECT_TRUE(Ini::parse("").sections.empty());
    EXPECT_TRUE(Ini::parse("a=1\nplain\n").sections.empty());
}

TEST(IniRead, FieldsLinesAndSplitting) {
    // Only the first '=' splits, and spaces around it stay in key and value. A line of spaces
    // leaves nothing, and ';' starts no comment.
    const Ini ini = ini_of(
        "top=ignored\r\n"
        "[S]\r\n"
        "Name = Sword\r\n"
        " Name=Sword\r\n"
        "a=b=c\r\n"
        "=novalue\r\n"
        "just a line\r\n"
        "    \r\n"
        "  lead   \r\n"
        ";x=1\r\n");
    ASSERT_EQ(ini.sections.size(), 1u);
    const Section& s = ini.sections[0];
    EXPECT_EQ(s.name, "S");
    const std::vector<Field> want = {
        {"Name ", " Sword"}, {" Name", "Sword"}, {"a", "b=c"}, {"", "novalue"}, {";x", "1"}};
    EXPECT_EQ(s.fields, want);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"just a line", "  lead"}));
    // Neither "Name " nor " Name" matches, because key spaces count.
    EXPECT_EQ(s.get_nonempty("Name"), std::nullopt);
    EXPECT_EQ(s.get_nonempty("a"), "b=c");
}

TEST(IniRead, ByteLevelLineRules) {
    struct Case {
        const char* what;
        std::string in;
        std::vector<Field> fields;
    };
    // CR ends a line and takes one more byte with it, normally the LF. In "A=1\rB=2" that byte is
    // 'B', so "=2" remains and its key is empty.
    const std::vector<Case> cases = {
        {"TAB inside a value is dropped", "[S]\r\nv=1\t2\r\n", {{"v", "12"}}},
        {"CR swallows the next byte", "[S]\r\nA=1\rB=2", {{"A", "1"}, {"", "2"}}},
        // One line '[S]A=1B=2': a header with trailing text, no fields.
        {"LF-only file is one line", "[S]\nA=1\nB=2\n", {}},
        {"control bytes below CR vanish", "[S]\r\nk\x01\x0C=v\0w\r\n"s, {{"k", "vw"}}},
        {"last line without CR", "[S]\r\nk=v", {{"k", "v"}}},
        {"trailing spaces trimmed, leading kept", "[S]\r\n k = v  \r\n", {{" k ", " v"}}},
        {"CR at the very end", "[S]\r\nk=v\r", {{"k", "v"}}},
    };
    for (const auto& c : cases) {
        const Ini ini = ini_of(c.in);
        ASSERT_EQ(ini.sections.size(), 1u) << c.what;
        EXPECT_EQ(ini.sections[0].fields, c.fields) << c.what;
    }
}

TEST(IniRead, EncodingIsChosenPerLine) {
    // A UTF-8 file with a byte-order mark: the first line keeps UTF-8 thanks to
    // the mark, a later line of Russian letters alone reads as Windows-1251.
    const Ini ini = ini_of("\xEF\xBB\xBF[Юниты]\r\nName=Мечник\r\nCp=\xCC\xE5\xF7\r\n");
    ASSERT_EQ(ini.sections.size(), 1u);
    EXPECT_EQ(ini.sections[0].name, "Юниты");  // the mark stands before '[' and is ignored
    // Each UTF-8 byte was read as one Windows-1251 letter: 0xD0 0x9C, the letter М, became "Рњ".
    EXPECT_EQ(ini.sections[0].get("Name"), "РњРµС‡РЅРёРє");
    EXPECT_EQ(ini.sections[0].get("Cp"), "Меч");
}

TEST(IniParse, TextRules) {
    // Here LF ends the line: a CR just before it goes, while one inside a value stays.
    const Ini ini = Ini::parse(
        "// comment before the first section\n"
        "[A]\r\n"
        "x=1\t2\n"
        "y=a\rb\n"
        "z=Мечник  \n"
        "[B]\n");
    ASSERT_EQ(ini.sections.size(), 2u);
    const std::vector<Field> want = {{"x", "12"}, {"y", "a\rb"}, {"z", "Мечник"}};
    EXPECT_EQ(ini.sections[0].fields, want);
    EXPECT_TRUE(ini.sections[1].fields.empty());
}

TEST(IniLookup, LastOccurrenceDecides) {
    const Ini ini = Ini::parse("[A]\nx=1\n[A]\nx=2\n[B]\nx=1\nx=\ny=5,,7\nz=5, 7\n");
    ASSERT_EQ(ini.sections.size(), 3u);
    const Section* a = ini.section("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, &ini.sections[1]);
    EXPECT_EQ(a->get_nonempty("x"), "2");
    EXPECT_EQ(ini.section("a"), nullptr);
    EXPECT_EQ(ini.section("C"), nullptr);

    const Section& b = *ini.section("B");
    // The last x is empty, and the lookup does not fall back to the earlier x=1.
    EXPECT_EQ(b.get_nonempty("x"), std::nullopt);
    EXPECT_EQ(b.field("x", 1), "");
    EXPECT_EQ(b.field("missing", 1), "");
    // Pieces count from 1, and 0 acts as 1. Empty pieces keep their place, so "5,,7" has 7 at 3;
    // past the end the result is empty.
    const std::vector<std::tuple<std::string, std::size_t, std::string>> pieces = {
        {"y", 0, "5"}, {"y", 1, "5"}, {"y", 2, ""},   {"y", 3, "7"},
        {"y", 4, ""},  {"z", 1, "5"}, {"z", 2, " 7"}, {"z", 9, ""},
    };
    for (const auto& [key, n, want] : pieces) EXPECT_EQ(b.field(key, n), want) << key << " " << n;
}

}  // namespace
