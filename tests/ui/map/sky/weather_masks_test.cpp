#include "ui/map/sky/weather_masks.h"

#include <gtest/gtest.h>

namespace w = ui::weather;

namespace {

TEST(WeatherMasks, TexelsByCode) {
    const std::vector<std::uint8_t> codes = {14, 8, 10, 3, 11, 5, 1, 16};
    const auto m = w::mask_texels(codes, false);
    ASSERT_EQ(m.weather.size(), 32u);
    const std::vector<std::uint8_t> weather = {255, 0, 0, 0,   0,   255, 0, 0,   0,   0, 255,
                                               0,   0, 0, 128, 255, 0,   0, 128, 255, 0, 0,
                                               0,   0, 0, 0,   0,   0,   0, 0,   0,   0};
    EXPECT_EQ(m.weather, weather);
    EXPECT_EQ(m.lowland[5 * 4], 255);
    EXPECT_EQ(m.lowland[0], 0);
    for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(m.lowland[i * 4 + 3], 255);

    // The holiday look snows on all land, not on water or high bytes.
    const auto h = w::mask_texels(codes, true);
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(h.weather[i * 4], codes[i] >= 3 && codes[i] <= 15 ? 255 : 0) << i;
}

TEST(WeatherMasks, BoxesCountOnlyTexelsAboveOne) {
    // 4 x 3: snow at (1, 0) and (2, 2); a green texel of 1 counts for nothing.
    std::vector<std::uint8_t> weather(12 * 4, 0);
    std::vector<std::uint8_t> lowland(12 * 4, 0);
    weather[1 * 4] = 255;
    weather[10 * 4] = 2;
    weather[5 * 4 + 1] = 1;
    lowland[7 * 4] = 255;
    const auto boxes = w::mask_boxes(weather, lowland, 4);
    EXPECT_EQ(boxes[0], (w::Box{1, 0, 3, 3}));
    EXPECT_FALSE(boxes[1]);
    EXPECT_FALSE(boxes[2]);
    EXPECT_FALSE(boxes[3]);
    EXPECT_EQ(boxes[4], (w::Box{3, 1, 4, 2}));
    // The lowland plane reads only what its buffer holds.
    const auto short_low = w::mask_boxes(weather, std::span(lowland).first(4 * 4), 4);
    EXPECT_FALSE(short_low[4]);
    for (const auto& b : w::mask_boxes(weather, lowland, 0)) EXPECT_FALSE(b);
}

TEST(WeatherMasks, SeedIsFnvOverSizeAndCodes) {
    // FNV-1a 64 of the eight bytes 02 00 00 00 01 00 00 00 and the codes 5, 6.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : {2, 0, 0, 0, 1, 0, 0, 0, 5, 6}) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    const std::vector<std::uint8_t> codes = {5, 6};
    EXPECT_EQ(w::map_seed(2, 1, codes), h);
    EXPECT_NE(w::map_seed(1, 2, codes), h);
}

}  // namespace
