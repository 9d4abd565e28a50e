// Pixel treatments of window art, by their pixel tables.
#include "ui/kit/chrome/treat.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace chrome = ui::chrome;
using ka::gfx::Image;
using Px = std::array<std::uint8_t, 4>;

// Gives a picture of one repeated colour, so where two result pixels differ, the treatment has
// told them apart by position.
Image filled(std::uint32_t w, std::uint32_t h, Px px) {
    Image img = Image::blank(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) img.rgba[i + c] = px[c];
    }
    return img;
}

// Rows are stored top to bottom with four bytes a pixel: in a 3 x 3 picture (1, 1) starts at byte
// (1 * 3 + 1) * 4 = 16. Nothing checks the range, so x and y must lie inside the picture.
Px at(const Image& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

struct One {
    std::string name;
    std::uint8_t effect;
    Px in;
    Px out;
};

TEST(ChromeTreat, SinglePixelEffects) {
    // Effect 2 takes alpha from the brightest channel and stretches the colour to match: 100
    // becomes alpha, 50 becomes 50 * 255 / 100 = 127. The key rows pin both ends of the fade: a
    // brightest channel of 9 gives alpha 0, 25 gives 240, and 26 leaves even an alpha of 17 alone.
    // An unknown number such as 12 must change nothing.
    const std::vector<One> cases{
        {"alpha from black", 2, {0, 0, 0, 200}, {0, 0, 0, 0}},
        {"alpha from brightness", 2, {100, 50, 0, 255}, {255, 127, 0, 100}},
        {"black key fade", 1, {25, 10, 10, 255}, {25, 10, 10, 240}},
        {"black key keeps", 1, {26, 0, 0, 17}, {26, 0, 0, 17}},
        {"black key dark", 1, {9, 9, 9, 255}, {9, 9, 9, 0}},
        {"black key swapped", 5, {25, 10, 200, 255}, {25, 200, 10, 255}},
        {"grey", 3, {255, 255, 255, 77}, {229, 229, 229, 77}},
        {"dark shade", 4, {100, 100, 100, 255}, {20, 10, 4, 100}},
        {"none", 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"out of range", 12, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const One& c : cases) {
        SCOPED_TRACE(c.name);
        Image img = filled(1, 1, c.in);
        chrome::transform(img, c.effect);
        EXPECT_EQ(at(img, 0, 0), c.out);
    }
}

TEST(ChromeTreat, BorderAwareEffects) {
    // Effect 8 on a 2 x 2 frame: all four are border pixels, none lowered.
    Image small = filled(2, 2, {10, 200, 250, 255});
    chrome::transform(small, 8);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(at(small, i % 2, i / 2), (Px{200, 250, 10, 255}));
    // 3 x 3 is the smallest size with an interior, the single pixel (1, 1). The channels rotate as
    // on the border, then green drops from 250 to 186 and blue stops at 0 instead of wrapping.
    Image big = filled(3, 3, {10, 200, 250, 255});
    chrome::transform(big, 8);
    EXPECT_EQ(at(big, 1, 1), (Px{200, 186, 0, 255}));
    EXPECT_EQ(at(big, 0, 1), (Px{200, 250, 10, 255}));

    // Effect 7: grey border from green, recoloured interior.
    Image rec = filled(3, 3, {255, 100, 7, 9});
    chrome::transform(rec, 7);
    EXPECT_EQ(at(rec, 0, 0), (Px{100, 100, 100, 9}));
    EXPECT_EQ(at(rec, 1, 1), (Px{105, 188, 49, 9}));
    Image low = filled(3, 3, {40, 250, 7, 9});
    chrome::transform(low, 7);
    EXPECT_EQ(at(low, 1, 1), (Px{255, 0, 0, 9}));

    // Effect 6: the bottom-left colour keyed out.
    Image key = filled(2, 2, {8, 8, 8, 255});
    // Raising red at the top left makes that pixel differ from the key colour at (0, 1), so it has
    // to stay opaque.
    key.rgba[0] = 255;
    chrome::transform(key, 6);
    EXPECT_EQ(at(key, 0, 1)[3], 0);
    EXPECT_EQ(at(key, 0, 0)[3], 255);

    // With no pixels there is no brightest channel to divide by and no corner to read.
    Image empty;
    chrome::transform(empty, 2);
    EXPECT_TRUE(empty.rgba.empty());
}

TEST(ChromeTreat, HeroPortraitTints) {
    // The odd side puts (40, 40) exactly in the centre. The input alpha of 10 shows that the tint
    // writes 255 itself.
    Image img = filled(81, 81, {255, 255, 255, 10});
    Image bright = img;
    chrome::hero_portrait(bright, 0);
    EXPECT_EQ(at(bright, 40, 40), (Px{249, 252, 249, 255}));
    EXPECT_EQ(at(bright, 40, 0), (Px{193, 200, 193, 255}));
    Image warm = img;
    chrome::transform(warm, 11);
    EXPECT_EQ(at(warm, 40, 40), (Px{249, 208, 129, 255}));
    Image cold = img;
    chrome::transform(cold, 10);
    EXPECT_EQ(at(cold, 40, 40), (Px{56, 232, 249, 255}));
    // Effect 9 is tint 0.
    Image nine = img;
    chrome::transform(nine, 9);
    EXPECT_EQ(nine, bright);
}

TEST(ChromeTreat, LockPortrait) {
    Image img = filled(92, 92, {128, 128, 128, 77});
    chrome::lock_portrait(img);
    // Alpha 77 passes through, unlike in the hero tints. At the rim red falls by 96, from 152 to
    // 56, and green, only 24 here, stops at 0.
    EXPECT_EQ(at(img, 46, 46), (Px{152, 24, 0, 77}));
    // The rim is darker by the whole lift.
    EXPECT_EQ(at(img, 0, 46), (Px{56, 0, 0, 77}));
    Image white = filled(92, 92, {255, 255, 255, 255});
    chrome::lock_portrait(white);
    EXPECT_EQ(at(white, 46, 46), (Px{255, 222, 142, 255}));
}

TEST(ChromeTreat, ScaleChannelsAndNeutralTip) {
    Image img = filled(1, 1, {77, 140, 151, 33});
    Image same = img;
    // A factor of 1024 means times one, so this call must be an exact identity.
    chrome::scale_channels(same, {1024, 1024, 1024}, {0, 0, 0});
    EXPECT_EQ(same, img);
    Image red = img;
    chrome::scale_channels(red, {1024, 1024, 1024}, {300, 0, 0});
    EXPECT_EQ(at(red, 0, 0), (Px{255, 140, 151, 33}));
    Image mixed = img;
    // The product must not be clamped before the offset is added: blue is 151 * 2 = 302, then 302
    // - 300 = 2, while a clamp to 255 in between would end at 0. Red 77 / 2 is cut to 38.
    chrome::scale_channels(mixed, {512, 1024, 2048}, {0, 0, -300});
    EXPECT_EQ(at(mixed, 0, 0), (Px{38, 140, 2, 33}));
    Image dim = filled(1, 1, {0, 0, 150, 1});
    chrome::scale_channels(dim, {512, 1024, 2048}, {0, 0, -300});
    EXPECT_EQ(at(dim, 0, 0)[2], 0);

    Image tip = filled(1, 1, {3, 255, 9, 44});
    chrome::neutral_tip(tip);
    EXPECT_EQ(at(tip, 0, 0), (Px{255, 169, 113, 44}));
    // Green alone decides the result: red and blue at 200 still give black when green is 0.
    Image black = filled(1, 1, {200, 0, 200, 44});
    chrome::neutral_tip(black);
    EXPECT_EQ(at(black, 0, 0), (Px{0, 0, 0, 44}));
}

}  // namespace
