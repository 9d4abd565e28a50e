// The sheet's shared blocks with the fixed-advance face (every character
// half its size wide): the centred name line, the stat row's fitting and the
// band's fit test.
#include "ui/battle/sheet/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/chrome/piece_fixture.h"

namespace sheet_blocks_test {

namespace us = ui::unit_sheet;
using piece_test::Kind;
using piece_test::Shapes;

class Blocks : public piece_test::Pieces {
  protected:
    // The drawn texts, shadows left out.
    static Shapes texts() {
        Shapes out;
        for (const auto& s : of(Kind::Text))
            if (s.color.r != 0.0f || s.color.g != 0.0f || s.color.b != 0.0f) out.push_back(s);
        return out;
    }
};

TEST_F(Blocks, ANameTooWideIsCutAndStaysCentred) {
    // 40 wide at size 10: 24 room for characters 5 wide, "…" one of them.
    us::name_line("Bartholomew", 100, 40, 50, 1.0f, 10, us::PARCHMENT);
    auto drawn = texts();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Bar…");
    EXPECT_FLOAT_EQ(drawn[0].rect.x + drawn[0].rect.w / 2, 120.0f);
    EXPECT_FLOAT_EQ(drawn[0].rect.y, 60.0f) << "the baseline below the row top";
    clear_log();
    us::name_line("Bob", 100, 40, 50, 1.0f, 10, us::GOLD);
    drawn = texts();
    EXPECT_EQ(drawn[0].text, "Bob");
    EXPECT_FLOAT_EQ(drawn[0].rect.x + drawn[0].rect.w / 2, 120.0f);
    EXPECT_EQ(drawn[0].color, us::GOLD);
}

TEST_F(Blocks, AStatLabelShrinksBeforeItIsCut) {
    struct Case {
        std::string label;
        float size;
        bool follows;
        std::string shown;
        float label_size;
        float value_size;
    };
    // The value "12" at 20 leaves 200 - 20 - 6 = 174 for the label.
    const Case cases[] = {
        {"Melee attack", 20, false, "Melee attack", 20, 20},
        {"Twenty characters!!!", 20, false, "Twenty characters!!!", 17, 20},
        {"Twenty characters!!!", 20, true, "Twenty characters!!!", 17, 17},
        // Not even at 14 (0.7 of 20): cut there.
        {"A label of thirty characters..", 20, false, "A label of thirty chara…", 14, 20},
        // At 10 the floor is 9, not 7.
        {"A label of forty characters, a long one!", 10, false,
         "A label of forty characters, a long one!", 9, 10},
    };
    for (const Case& c : cases) {
        clear_log();
        us::stat_row(c.label, "12", 0, 200, 100, 1.0f, c.size, us::HIGHER, c.follows);
        const auto drawn = texts();
        ASSERT_EQ(drawn.size(), 2u) << c.label;
        EXPECT_EQ(drawn[0].text, c.shown);
        EXPECT_FLOAT_EQ(drawn[0].rect.h, c.label_size) << c.label;
        EXPECT_FLOAT_EQ(drawn[0].rect.x, 0.0f);
        EXPECT_FLOAT_EQ(drawn[0].rect.y, 100.0f + c.label_size);
        EXPECT_EQ(drawn[1].text, "12");
        EXPECT_FLOAT_EQ(drawn[1].rect.h, c.value_size) << c.label;
        EXPECT_FLOAT_EQ(drawn[1].rect.x + drawn[1].rect.w, 200.0f) << "right-aligned";
        EXPECT_FLOAT_EQ(drawn[1].rect.y, 100.0f + c.value_size);
        EXPECT_EQ(drawn[0].color, us::HIGHER);
    }
}

TEST_F(Blocks, TheBandFailsOnOneRowThoughTheNameFits) {
    // At v = 1 the title size is 11 / 0.72; a 262 wide band leaves 175.1 for
    // a row and 246 for the name, characters 7.64 wide.
    const std::vector<us::StatLine> fit{{"Hits", "20", us::PARCHMENT},
                                        {"Melee attack", "5", us::PARCHMENT}};
    EXPECT_TRUE(us::band_fits(fit, 262, 1.0f, 1.0f, "Swordsman"));
    std::vector<us::StatLine> wide = fit;
    wide.push_back({"Elemental magic protection", "20%", us::PARCHMENT});
    EXPECT_FALSE(us::band_fits(wide, 262, 1.0f, 1.0f, "Swordsman"));
    EXPECT_FALSE(us::band_fits(fit, 262, 1.0f, 1.0f, "A name of some thirty-three chars"));
    // Scale 2 doubles the text: the short rows no longer fit either.
    EXPECT_FALSE(us::band_fits(fit, 262, 1.0f, 2.0f, "Swordsman"));
    EXPECT_TRUE(us::band_fits(fit, 524, 1.0f, 2.0f, "Swordsman"));
}

}  // namespace sheet_blocks_test
