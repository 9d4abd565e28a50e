#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ka/gfx.h"
#include "ka/windows.h"

namespace {

using ka::windows::Box;

using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba WALL = {200, 200, 200, 255};
constexpr Rgba DARK = {20, 20, 20, 255};
constexpr Rgba HOLE = {0, 0, 0, 0};
constexpr Rgba RED = {255, 160, 160, 255};  // saturated, yet brighter than dark

struct Sprite {
    ka::gfx::Image img;

    Sprite(std::uint32_t w, std::uint32_t h, Rgba fill = WALL) {
        img.width = w;
        img.height = h;
        for (std::uint32_t i = 0; i < w * h; ++i)
            img.rgba.insert(img.rgba.end(), fill.begin(), fill.end());
    }
    // Columns x0 … x1 − 1 of rows y0 … y1 − 1.
    Sprite& fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Rgba c) {
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                std::copy(c.begin(), c.end(), img.rgba.begin() + 4 * (y * img.width + x));
            }
        }
        return *this;
    }
    std::vector<std::uint8_t> mask(std::vector<Box> boxes = {}) const {
        return ka::windows::emissive(img, boxes);
    }
    std::uint8_t at(const std::vector<std::uint8_t>& m, std::uint32_t x, std::uint32_t y) const {
        return m.at(y * img.width + x);
    }
};

bool lit(const std::vector<std::uint8_t>& m) {
    for (auto v : m) {
        if (v != 0) return true;
    }
    return false;
}

TEST(WindowsBoxes, LenientReading) {
    const auto map = ka::windows::parse_boxes(R"({"sprites": {
      "+a1": {"points": [
        {"kind": "window", "box": [1, 2, 3, 4]},
        {"kind": "door", "box": [1, 2, 12.5, 3, 4]},
        {"kind": "door", "box": [1, 2, 12.5, 3]},
        {"kind": "gate", "box": [9, 9, 9, 9]},
        {"kind": "Window", "box": [9, 9, 9, 9]},
        {"kind": "door", "box": [-5, 0, 4294967297, 1]}]},
      "00000000000000A2": {"points": [{"kind": "door", "box": [0, 0, 1, 1]}]},
      "a3": {"points": [{"kind": "flag", "box": [0, 0, 1, 1]}]},
      "a4": {"w": 1},
      "x5": {"points": [{"kind": "door", "box": [0, 0, 1, 1]}]},
      "10000000000000000": {"points": [{"kind": "door", "box": [0, 0, 1, 1]}]},
      "+": {"points": [{"kind": "door", "box": [0, 0, 1, 1]}]}
    }})");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(0xa1), (std::vector<Box>{{1, 2, 3, 4}, {1, 2, 3, 4}, {-5, 0, 1, 1}}));
    EXPECT_EQ(map.at(0xa2), (std::vector<Box>{{0, 0, 1, 1}}));

    EXPECT_TRUE(ka::windows::parse_boxes("{").empty());
    EXPECT_TRUE(ka::windows::parse_boxes(R"({"sprites": []})").empty());
    EXPECT_TRUE(ka::windows::parse_boxes(R"([1])").empty());
    EXPECT_TRUE(ka::windows::boxes_of(0x1234).empty());  // the shipped document is empty
}

// A dark 4 × 6 pane in the middle of a bright wall.
Sprite pane_in_wall() {
    return std::move(Sprite(12, 14).fill(4, 4, 8, 10, DARK));
}

TEST(WindowsEmissive, PaneInBrightWall) {
    Sprite s = pane_in_wall();
    s.fill(1, 6, 2, 7, HOLE);  // a transparent pixel where the blur reaches
    const auto m = s.mask();
    ASSERT_EQ(m.size(), 12u * 14u);
    EXPECT_EQ(s.at(m, 5, 6), 255);  // inside
    EXPECT_EQ(s.at(m, 4, 4), 221);  // a corner of the pane
    EXPECT_EQ(s.at(m, 3, 6), 136);  // the rim beside it
    EXPECT_EQ(s.at(m, 2, 6), 28);   // blur beyond the rim
    EXPECT_EQ(s.at(m, 1, 6), 0);    // not opaque
    EXPECT_EQ(s.at(m, 0, 0), 0);
    EXPECT_EQ(s.at(m, 3, 3), 48);  // diagonal to the corner: blur only
}

TEST(WindowsEmissive, OpenRimNeedsABoxAndHalfABrightRim) {
    Sprite s = pane_in_wall();
    s.fill(3, 4, 4, 10, HOLE);  // the pane's left side touches a hole
    EXPECT_FALSE(lit(s.mask()));
    const std::vector<Box> around = {{0, 0, 1, 1}, {5, 6, 6, 7}, {0, 0, 12, 14}};
    EXPECT_EQ(s.at(s.mask(around), 5, 6), 255);  // 14 of 20 rim positions bright
    EXPECT_FALSE(lit(s.mask({{0, 0, 5, 6}})));   // the centre (5, 6) is outside

    s.fill(8, 4, 9, 10, HOLE);  // both sides open: 8 of 20 bright
    EXPECT_FALSE(lit(s.mask(around)));
}

TEST(WindowsEmissive, RegionSizes) {
    const std::vector<Box> box = {{0, 0, 40, 40}};
    {
        Sprite s(12, 12);
        s.fill(5, 5, 6, 6, DARK);
        EXPECT_FALSE(lit(s.mask()));
        EXPECT_FALSE(lit(s.mask(box)));
        s.fill(5, 6, 6, 7, DARK);
        EXPECT_FALSE(lit(s.mask()));
        EXPECT_TRUE(lit(s.mask(box)));
        s.fill(5, 7, 6, 8, DARK);  // three pixels, no box needed
        EXPECT_TRUE(lit(s.mask()));
    }
    struct Case {
        std::uint32_t w, h;
        bool pane;
    };
    for (const Case c : {Case{16, 5, true}, Case{18, 5, false}, Case{10, 15, true},
                         Case{10, 20, true}, Case{10, 21, false}}) {
        Sprite s(40, 40);
        s.fill(5, 5, 5 + c.w, 5 + c.h, DARK);
        EXPECT_EQ(lit(s.mask()), c.pane) << c.w << "x" << c.h;
    }
    // Shape: too thin, or too sparse.
    Sprite thin(40, 40);
    thin.fill(5, 5, 6, 10, DARK);  // 1 × 5
    EXPECT_FALSE(lit(thin.mask()));
    Sprite sparse(40, 40);
    sparse.fill(5, 5, 10, 6, DARK).fill(5, 6, 6, 10, DARK);  // an L of 9 in 5 × 5
    EXPECT_FALSE(lit(sparse.mask()));
}

TEST(WindowsEmissive, DoorAtTheFoot) {
    // Dark regions on the bottom row of the picture, transparent below it.
    Sprite tall(12, 12);
    tall.fill(0, 11, 12, 12, HOLE).fill(4, 5, 8, 11, DARK);  // 4 × 6 standing on the hole row
    EXPECT_TRUE(lit(tall.mask()));
    Sprite edge(12, 12);
    edge.fill(4, 6, 8, 12, DARK);  // 4 × 6 on the picture's last row
    EXPECT_TRUE(lit(edge.mask()));
    Sprite wide(12, 12);
    wide.fill(0, 11, 12, 12, HOLE).fill(3, 7, 9, 11, DARK);  // 6 × 4: below counts as open
    EXPECT_FALSE(lit(wide.mask()));
}

TEST(WindowsEmissive, RoofColour) {
    // A red-rimmed pane under a roof of `red` saturated pixels (in the top 30 % of the rows).
    const auto sprite = [](std::uint32_t red) {
        Sprite s(12, 20);
        for (std::uint32_t i = 0; i < red; ++i) s.fill(i % 12, i / 12, i % 12 + 1, i / 12 + 1, RED);
        s.fill(3, 9, 9, 17, RED).fill(4, 10, 8, 16, DARK);
        return s;
    };
    EXPECT_FALSE(lit(sprite(20).mask()));
    EXPECT_TRUE(lit(sprite(19).mask()));  // no roof hue: the colour test is skipped
    EXPECT_FALSE(lit(sprite(72).mask()));
}

TEST(WindowsEmissive, RimColourAgainstTheRoof) {
    // A 4 × 6 pane in a wall of one colour under a roof of another.
    struct Case {
        const char* what;
        Rgba roof, wall;
        bool pane;
    };
    constexpr Rgba BLUE = {40, 60, 200, 255};   // hue 232.5: roof hue 225
    constexpr Rgba GREEN = {60, 160, 60, 255};  // hue 120: roof hue 135
    const Case cases[] = {
        {"warm, saturation 0.225, dim", BLUE, {80, 70, 62, 255}, false},
        {"warm, saturation 0.22, brighter", BLUE, {100, 88, 78, 255}, true},
        {"cool, near the roof hue", GREEN, GREEN, false},
        {"cool, far from the roof hue", BLUE, GREEN, true},
    };
    for (const Case& c : cases) {
        Sprite s(12, 20, c.wall);
        s.fill(0, 0, 12, 6, c.roof).fill(4, 10, 8, 16, {10, 10, 10, 255});
        EXPECT_EQ(lit(s.mask()), c.pane) << c.what;
    }
}

TEST(WindowsEmissive, NothingToFind) {
    Sprite clear(6, 6, HOLE);
    EXPECT_EQ(clear.mask(), std::vector<std::uint8_t>(36, 0));
    Sprite shortened = pane_in_wall();
    shortened.img.rgba.pop_back();
    EXPECT_EQ(shortened.mask(), std::vector<std::uint8_t>(12 * 14, 0));
    Sprite empty(0, 5);
    EXPECT_TRUE(empty.mask().empty());
}

}  // namespace
