// The palette's fuzzy score on worked examples and the ranking's order.
#include "studio/palette.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace palette_test {

using studio::palette::rank;
using studio::palette::score;

TEST(PaletteScore, WorkedExamples) {
    struct Case {
        const char* query;
        const char* text;
        std::optional<std::int32_t> score;
    };
    const Case cases[] = {
        {"save", "save", 2500},                   // contiguous at the start
        {"save", "save-all", 2496},               // less the length difference
        {"all", "save-all", 2285},                // at a word start
        {"ave", "save", 1997},                    // inside a word
        {"st", "Swap the last two picks", 1957},  // inside "last"
        {"zi", "zoom-in", 1067},                  // scattered over two word starts
        {"xyz", "save", std::nullopt},            // letters missing
        {"savee", "save", std::nullopt},          // the text is shorter
        {"   ", "save", 0},                       // a blank query matches all
        {"", "", 0},
        {"  save ", "save", 2500},         // the query trimmed, not the text
        {"SAVE", "save", 2500},            // capitals
        {"сохранить", "Сохранить", 2500},  // Cyrillic capitals
        {"елка", "Ёлка", 2500},            // "ё" as "е"
        {"ЁЛКА", "елка", 2500},
        {"ка", "ёлка", 2000 - 2 - 4},           // positions in characters
        {"sv", "s v", 1000 - 1 + 40 + 40 - 2},  // scattered, one skipped
        {"sa", "s-a", 1000 - 1 + 40 + 40 - 2},
        {"sv", "sav", 1000 - 1 + 40 - 2},
        {"ab", "xaxb", 1000 - 3 - 2 - 2},  // no word start at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(score(c.query, c.text), c.score) << c.query << " / " << c.text;
}

TEST(PaletteScore, TheLengthDifferenceIsCappedAt200) {
    const std::string tail(500, 'x');
    EXPECT_EQ(score("save", "save" + tail), 2500 - 200);
    EXPECT_EQ(score("save", "save" + std::string(150, 'x')), 2500 - 150);
}

TEST(PaletteRank, BestFirstAndTiesInOrder) {
    const std::vector<std::vector<std::string>> items = {{"zoom-in", "Zoom in"},
                                                         {"save", "Save"},
                                                         {"save-all", "Save all"},
                                                         {"stamp", "Stamp"},
                                                         {"save", "Save again"}};
    using Ranked = std::vector<std::pair<std::size_t, std::int32_t>>;
    EXPECT_EQ(rank("save", items), (Ranked{{1, 2500}, {4, 2500}, {2, 2496}}));
    // The best of an item's texts counts.
    EXPECT_EQ(rank("in", items), (Ranked{{0, 2300 - 5 - 10}, {4, 2000 - 8 - 16}}));
    EXPECT_EQ(rank(" ", items), (Ranked{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_TRUE(rank("qqq", items).empty());
    // Borrowed texts rank the same.
    const std::vector<std::vector<std::string_view>> borrowed = {{"b", "xa"}, {"a"}};
    EXPECT_EQ(rank("a", borrowed), (Ranked{{1, 2500}, {0, 2000 - 1 - 2}}));
}

}  // namespace palette_test
}  // namespace
