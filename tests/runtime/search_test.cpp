/*
 * Checks character folding, upper-casing, substring search and word matching, and the name test
 * that picks out translated files. Folding brings upper and lower case together, and "ё" with "е".
 * The search compares folded characters but answers with a half-open byte range in the unfolded
 * text, and word matching builds on that range. Fixed tables hold the exact cases. A random test
 * sets the search against a plain second version kept here, which shares the folding and decoding,
 * so a difference points at the search itself.
 */
#include "runtime/search.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/i18n/unicode.h"
#include "runtime/translate.h"

namespace {

using search::Match;
using search::Range;

// Folding maps one character to one character: "Ё", "ё" and "Е" all become "е", "İ" becomes a
// plain "i", and "ß" stays as it is instead of growing into two letters.
TEST(Search, FoldChar) {
    const struct {
        char32_t c, want;
    } cases[] = {
        {U'A', U'a'}, {U'z', U'z'}, {U'Ё', U'е'}, {U'ё', U'е'}, {U'Е', U'е'}, {U'Ж', U'ж'},
        {U'Ä', U'ä'}, {U'Σ', U'σ'}, {U'İ', U'i'}, {U'7', U'7'}, {U'_', U'_'}, {U'ß', U'ß'},
    };
    for (const auto& c : cases) {
        // The code points are compared as numbers, so a failure shows their values.
        EXPECT_EQ(static_cast<std::uint32_t>(search::fold_char(c.c)),
                  static_cast<std::uint32_t>(c.want))
            << static_cast<std::uint32_t>(c.c);
    }
    EXPECT_EQ(search::fold("Ёжик в ТУМАНЕ, Hedgehog"), "ежик в тумане, hedgehog");
}

// Unlike folding, upper-casing keeps "ё" apart from "е": "ёж" gives "ЁЖ", not "ЕЖ".
TEST(Search, UpperCasesHeadings) {
    const std::pair<const char*, const char*> cases[] = {{"Terrain", "TERRAIN"},
                                                         {"Местность", "МЕСТНОСТЬ"},
                                                         {"ёж", "ЁЖ"},
                                                         {"", ""},
                                                         {"a1-b", "A1-B"}};
    for (const auto& [text, up] : cases) EXPECT_EQ(search::upper(text), up) << text;
}

// Ranges count bytes, not characters. Cyrillic letters take two bytes each, so in "Ещё ёж" the
// first word covers 0 to 6, the space 6 to 7 and "ёж" 7 to 11. An empty query finds nothing, even
// in an empty text.
TEST(Search, Find) {
    const struct {
        std::string_view text, query;
        std::optional<Range> want;
    } cases[] = {
        // The first occurrence counts: "Ещё" holds no "ёж".
        {"Ещё ёж", "ЁЖ", Range{7, 11}},
        {"Ещё ёж", "ещ", Range{0, 4}},
        {"Ещё ёж", "е", Range{0, 2}},
        {"Ещё ёж", "Ё ", Range{4, 7}},
        {"Red Dragon", "DRAGON", Range{4, 10}},
        {"Red Dragon", "d d", Range{2, 5}},
        {"abc", "abc", Range{0, 3}},
        {"abc", "abcd", std::nullopt},
        {"abc", "", std::nullopt},
        {"", "a", std::nullopt},
        {"", "", std::nullopt},
        {"aaab", "aab", Range{1, 4}},
        {"Замок Ворона", "ворон", Range{11, 21}},
        {"Воронёнок", "ВОРОНЕН", Range{0, 14}},
        {"castle", "zamok", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search::find(c.text, c.query), c.want) << c.text << " / " << c.query;
    }
}

TEST(Search, FindKeepsStrayBytesAsCharacters) {
    // A stray byte is one character, so ranges stay on boundaries of the text.
    const std::string text =
        "a\xFF"
        "Ёж";
    // "a" is byte 0 and the stray byte is byte 1, so the two letters of two bytes each cover 2 to
    // 6.
    EXPECT_EQ(search::find(text, "ёж"), (Range{2, 6}));
    EXPECT_EQ(search::find(text, "a"), (Range{0, 1}));
}

// The plain form: fold the whole text and query into characters with their
// offsets, then compare at every start.
std::optional<Range> find_by_folding_all(std::string_view text, std::string_view query) {
    std::vector<char32_t> q;
    for (std::size_t pos = 0; pos < query.size();)
        q.push_back(search::fold_char(i18n::unicode::next(query, pos)));
    if (q.empty()) return std::nullopt;
    std::vector<std::pair<std::size_t, char32_t>> t;
    for (std::size_t pos = 0; pos < text.size();) {
        // The offset is saved first, because next moves pos past the character it reads.
        const std::size_t at = pos;
        t.emplace_back(at, search::fold_char(i18n::unicode::next(text, pos)));
    }
    // The bound is written as a sum because the sizes are unsigned: t.size() - q.size() would wrap
    // when the query is longer than the text.
    for (std::size_t i = 0; i + q.size() <= t.size(); ++i) {
        std::size_t k = 0;
        while (k < q.size() && t[i + k].second == q[k]) ++k;
        // The range ends where the character after the match starts, or at the end of the text.
        // For "d d" in "Red Dragon" the match starts at character 2 and the next one starts at
        // byte 5, which gives 2 to 5.
        if (k == q.size())
            return Range{t[i].first, i + k < t.size() ? t[i + k].first : text.size()};
    }
    return std::nullopt;
}

TEST(Search, FindAgreesWithFoldingEverything) {
    // Few pieces, so that near misses and repeats are common: cases, "ё"
    // against "е", stray and cut bytes, a character whose fold is ASCII.
    const std::string_view pieces[] = {"a", "A", "b", "ё",    "Ё",    "е", "Е",
                                       "щ", "Щ", " ", "\xFF", "\xD0", "İ", "i",
                                       "ß", "Σ", "σ", "7",    "Ж",    "ж", "\xE2\x80"};
    // The fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 rng(96);
    const auto make = [&](std::size_t most) {
        std::string s;
        const std::size_t n = rng() % (most + 1);
        for (std::size_t i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = make(12);
        std::string query = make(4);
        if (round % 2 == 0 && !text.empty()) {
            // A piece of the text itself, its case swapped where it has one.
            const std::size_t from = rng() % text.size();
            // Start and length are counted in bytes, so the cut may fall inside a two-byte letter
            // and leave stray bytes in the query. The length may also be 0, which tries the empty
            // query.
            query = text.substr(from, rng() % (text.size() - from + 1));
            std::string swapped;
            for (std::size_t pos = 0; pos < query.size();) {
                // Characters that are not swapped are copied as their own bytes from at to pos, so
                // a stray byte reaches the query unchanged.
                const std::size_t at = pos;
                const char32_t c = i18n::unicode::next(query, pos);
                if (c == U'ж' && rng() % 2)
                    swapped += "Ж";
                else if (c == U'е' && rng() % 2)
                    swapped += "Ё";
                else if (c == U'a' && rng() % 2)
                    swapped += "A";
                else
                    swapped += query.substr(at, pos - at);
            }
            query = swapped;
        }
        ASSERT_EQ(search::find(text, query), find_by_folding_all(text, query))
            << '"' << text << "\" / \"" << query << '"';
    }
}

// Three answers are told apart: no match at all, a match with a range in the text, and a match
// without a range. The last comes from a blank query or from words found only in the extra texts.
// "red fiery" fails because "red" is in neither the text nor an extra.
TEST(Search, Matches) {
    const std::vector<std::string_view> scales = {"red scales"};
    const std::vector<std::string_view> two = {"nothing here", "a fiery dragon"};
    const std::vector<std::string_view> none;
    const struct {
        std::string_view query, text;
        const std::vector<std::string_view>* extra;
        std::optional<Match> want;
    } cases[] = {
        {"red dragon", "Red Dragon", &none, Match{Range{0, 3}}},
        {"red dragon", "Dragon", &scales, Match{Range{0, 6}}},
        {"red dragon", "Dragon", &none, std::nullopt},
        {"   ", "anything", &none, Match{}},
        {"", "", &none, Match{}},
        {"fiery", "Dragon", &two, Match{}},
        {"red fiery", "Dragon", &two, std::nullopt},
        // Runs of any white space separate words; the first word found in
        // the text gives the range, even when an earlier one was found only
        // in an extra text.
        {"\tscales\u00a0 dragon  red\n", "Red Dragon", &scales, Match{Range{4, 10}}},
        {"ЁЖ ещё", "Ещё ёж", &none, Match{Range{7, 11}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search::matches(c.query, c.text, *c.extra), c.want)
            << '"' << c.query << "\" in \"" << c.text << '"';
    }
}

// The accepted names have a non-ASCII stem, then "_" and a tail of 2 to 27 characters, then one
// extension. The tail starts after the last "_": "_ru_en" passes with "en", while "_a_b" fails
// because "b" is too short. Upper-case and Cyrillic tails fail. Stray bytes count as a non-ASCII
// stem.
TEST(TranslatedFile, Names) {
    const struct {
        std::string_view path;
        bool want;
    } cases[] = {
        {"Замок_en.txt", true},
        {"Карта_en-gb.txt", true},
        {"maps/Старая карта_de.KAm", true},
        {"Замок_abcdefghijklmnopqrstuvwxyz0.txt", true},  // 27, the longest tail
        {"Замок_abcdefghijklmnopqrstuvwxyz01.txt", false},
        {"Замок_x1.txt", true},
        {"Замок_a_b.txt", false},
        {"Замок_ru_en.txt", true},
        {"castle_en.txt", false},
        {"_en.txt", false},
        {"Замок_EN.txt", false},
        {"Замок_e.txt", false},
        {"Замок.txt", false},
        {"Замок_en", false},
        {"Замок_ен.txt", false},
        {"\xFF\xFE_en.txt", true},
        {"Замок_en.tar.gz", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(translate::job::is_translated_file(std::string(c.path)), c.want) << c.path;
    }
}

}  // namespace
