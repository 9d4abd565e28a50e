/*
 * Checks how a map's language is found from a code, a file name or the letters of its texts, and
 * how these sources rank against each other. Each test runs a table of inputs through one
 * function, with an empty optional meaning that no language could be told. The last test combines
 * the results: a known code wins, then the language of the texts, then the file name.
 */
#include "ka/map_lang.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ka/kam.h"

namespace {

using ka::map_lang::MapLang;
using std::nullopt;
using Lang = std::optional<MapLang>;

TEST(MapLang, OfCode) {
    // Case is ignored and surrounding white space is trimmed, including the UTF-8 no-break and
    // ideographic spaces in the fifth entry. Inner spaces are not removed, and the three-letter
    // `eng` is refused here although file names may use it.
    const std::vector<std::pair<std::string, Lang>> cases = {
        {" RU ", MapLang::Russian},
        {"ru", MapLang::Russian},
        {"En", MapLang::English},
        {"\ten\n", MapLang::English},
        {"\xC2\xA0ru\xE3\x80\x80", MapLang::Russian},
        {"eng", nullopt},
        {"", nullopt},
        {"r u", nullopt},
        {"ру", nullopt},
        {"  ", nullopt},
    };
    for (const auto& [code, lang] : cases) EXPECT_EQ(MapLang::of_code(code), lang) << code;
}

TEST(MapLang, OfFileName) {
    // A tag counts at the start or end of the stem, set off by an underscore, or as the whole
    // stem. The end is preferred: `ru_Tower_en` is English. A tag in the middle, or one set off by
    // a dot, is ignored.
    const std::vector<std::pair<std::string, Lang>> cases = {
        {"en_Tower.KAm", MapLang::English},
        {"Tower_RUS.KAm", MapLang::Russian},
        {"ru_Tower_en.KAm", MapLang::English},
        {"Tower_Eng", MapLang::English},
        {"RU_tower.kam", MapLang::Russian},
        {"Tower.en.KAm", nullopt},
        {"Tower", nullopt},
        {"Tower_en_x.KAm", nullopt},
        {"_en.KAm", MapLang::English},
        {"ru.KAm", MapLang::Russian},
        {"russian_map.KAm", nullopt},
        {"", nullopt},
    };
    for (const auto& [name, lang] : cases)
        EXPECT_EQ(ka::map_lang::of_file_name(name), lang) << name;
}

// Appends whole strings, not single bytes, because the letters repeated here take two bytes each
// in UTF-8.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(MapLang, OfScenario) {
    struct Case {
        const char* name;
        std::function<void(ka::kam::Scenario&)> fill;
        Lang lang;
    };
    // At least 20 letters are needed, and one script must hold enough of them: 14 of 20 (70%)
    // decides, 13 of 20 (65%) does not. The case with digits and marks has 19 Latin letters, so a
    // single mark wrongly counted as Latin would tip it to English.
    const std::vector<Case> cases = {
        {"19 letters", [](auto& s) { s.title = repeat("я", 19); }, nullopt},
        {"20 Cyrillic", [](auto& s) { s.title = repeat("я", 20); }, MapLang::Russian},
        {"14 Cyrillic, 6 Latin",
         [](auto& s) {
             // The letters of all counted fields are pooled: 14 from the title and 6 from the
             // description just reach 20.
             s.title = repeat("Д", 14);
             s.description = "abcdef";
         },
         MapLang::Russian},
        {"13 Cyrillic, 7 Latin",
         [](auto& s) {
             s.title = repeat("Д", 13);
             s.campaign_name = "abcdefg";
         },
         nullopt},
        {"7 Cyrillic, 13 Latin, é counts as Latin",
         [](auto& s) { s.title = repeat("ж", 6) + "Ж" + repeat("é", 6) + "Hellowo"; }, nullopt},
        {"6 Cyrillic, 14 Latin",
         [](auto& s) { s.title = repeat("ж", 6) + repeat("ÿ", 4) + "Hello wor ld"; },
         MapLang::English},
        {"digits, marks and other scripts do not count",
         [](auto& s) { s.title = "12345 ª º ΩΩΩΩ αβγ ¿? ×÷ " + repeat("x", 19); }, nullopt},
        {"the next map file does not count",
         [](auto& s) {
             // Ten letters are too few; counting `next_map` as well would make 30 and give
             // English.
             s.title = repeat("a", 10);
             s.next_map = repeat("b", 20);
         },
         nullopt},
        {"events count their shown title, question and message",
         [](auto& s) {
             // The shown texts hold 5, 6 and 13 letters, 24 in all. Leaving out any one of the
             // three drops the sum below 20, so each must be counted.
             s.events.resize(2);
             s.events[0].title = "Пожар  #не считается%флаги не считаются";
             s.events[0].question = "Тушить";
             s.events[1].message = "Мельница горит";
         },
         MapLang::Russian},
        {"what follows a % in a title does not count",
         [](auto& s) {
             // Only `ab` counts. With the 30 letters after the `%` the result would be English.
             s.events.resize(1);
             s.events[0].title = "ab%" + repeat("c", 30);
         },
         nullopt},
        {"buildings and armies do not count",
         [](auto& s) {
             s.buildings.resize(1);
             s.buildings[0].name = repeat("я", 30);
             s.armies.resize(1);
             s.armies[0].description = repeat("z", 30);
         },
         nullopt},
    };
    for (const auto& c : cases) {
        ka::kam::Scenario s;
        c.fill(s);
        EXPECT_EQ(ka::map_lang::of_scenario(s), c.lang) << c.name;
    }
}

TEST(MapLang, LanguageOf) {
    struct Case {
        std::optional<std::string_view> code;
        Lang texts;
        const char* file;
        Lang lang;
    };
    // An unknown or empty code does not end the search but falls through to the texts: `xx` with
    // Russian texts gives Russian, even against a file name that says English.
    const std::vector<Case> cases = {
        {"en", MapLang::Russian, "ru_x.KAm", MapLang::English},
        {"xx", MapLang::Russian, "en_x.KAm", MapLang::Russian},
        {nullopt, MapLang::English, "ru_x.KAm", MapLang::English},
        {nullopt, nullopt, "ru_x.KAm", MapLang::Russian},
        {"", nullopt, "x.KAm", nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ka::map_lang::language_of(c.code, c.texts, c.file), c.lang) << c.file;
    }
}

}  // namespace
