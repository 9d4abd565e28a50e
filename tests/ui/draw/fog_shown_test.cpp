// The minimap's fog darkness: the rule, its incremental tracking and the fog
// textures.
#include "ui/draw/fog_shown.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "rules/map/fog.h"
#include "ui/kit/chrome/chrome_fixture.h"

namespace {

namespace mm = ui::minimap;
using rules::fog::Fog;
using rules::map::Tile;

Fog blank(std::int32_t w, std::int32_t h) {
    Fog fog;
    fog.width = w;
    fog.height = h;
    // One bit a cell, rounded up to whole 64-bit words: 9 x 9 needs (81 + 63) / 64 = 2 words, and
    // a map of width 0 needs none. The cast comes first so that the product is taken in
    // std::size_t.
    fog.bits.assign((static_cast<std::size_t>(w) * h + 63) / 64, 0);
    fog.generation = rules::fog::FogGeneration::fresh();
    return fog;
}

// Rows of '#' unexplored, '.' explored and 'h' explored but hidden.
struct Picture {
    // A cell marked 'h' is set here as explored and listed in `hidden` too, so a test using it can
    // tell the hidden list's effect from the fog's own bits.
    Fog fog;
    std::vector<Tile> hidden;
};
// The first row sets the width, so there must be at least one row and no row may be shorter than
// it. Rows are indexed y first.
Picture picture(const std::vector<std::string>& rows) {
    Picture p{
        blank(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size())),
        {}};
    for (std::int32_t y = 0; y < p.fog.height; ++y) {
        for (std::int32_t x = 0; x < p.fog.width; ++x) {
            const char c = rows[y][x];
            if (c != '#') p.fog.mark(x, y);
            if (c == 'h') p.hidden.push_back({x, y});
        }
    }
    return p;
}

// Row-major look-up by the fog's own width. It fits only grids made at the fog's size; a grid
// computed wider has another stride and is indexed directly.
std::uint8_t at(const std::vector<std::uint8_t>& d, const Fog& fog, std::int32_t x,
                std::int32_t y) {
    return d[static_cast<std::size_t>(y) * fog.width + x];
}

// Starts from an empty FogShown, so this is the tracker's first build, with nothing kept from an
// earlier fog.
std::vector<std::uint8_t> tracked(const Picture& p) {
    mm::FogShown shown;
    shown.track(p.fog, p.hidden);
    return shown.darkness;
}

// Takes one cell from each small map and checks it along two paths, the stateless mm::darkness and
// a fresh tracker, so the two cannot drift apart on the rule.
TEST(FogDarkness, TheRule) {
    const std::string all_seen(9, '.');
    const std::string none_seen(9, '#');
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int32_t x, y;
        std::uint8_t want;
    };
    // The maps are 9 x 9 so that the 5 x 5 window of the middle cell, columns and rows 2 to 6,
    // lies inside. The lone explored cell has 24 of 25 window cells dark and still stops at 170,
    // short of black. The last three cases read one picture at columns 4, 5 and 6, where 1, 2 and
    // 3 of the window's columns are dark, and the darkness climbs 0, 90, 228.
    const Case cases[] = {
        {"all explored", std::vector<std::string>(9, all_seen), 4, 4, 0},
        {"all unexplored", std::vector<std::string>(9, none_seen), 4, 4, 255},
        {"all unexplored, a corner", std::vector<std::string>(9, none_seen), 0, 0, 255},
        {"a lone explored cell",
         {none_seen, none_seen, none_seen, none_seen, "####.####", none_seen, none_seen, none_seen,
          none_seen},
         4,
         4,
         170},
        {"a hole",
         {all_seen, all_seen, all_seen, all_seen, "....#....", all_seen, all_seen, all_seen,
          all_seen},
         4,
         4,
         0},
        {"beside a hole",
         {all_seen, all_seen, all_seen, all_seen, "....#....", all_seen, all_seen, all_seen,
          all_seen},
         3,
         4,
         0},
        // Column 4 sees the unknown two cells away, not in its 3 x 3.
        {"unknown two away",
         {"......###", "......###", "......###", "......###", "......###", "......###", "......###",
          "......###", "......###"},
         4,
         4,
         0},
        // Column 5 touches it: 2 of its window's 5 columns dark, f = 0.4.
        {"on the border",
         {"......###", "......###", "......###", "......###", "......###", "......###", "......###",
          "......###", "......###"},
         5,
         4,
         90},
        // The dark column beside it: f = 0.6, t = 0.8.
        {"the first dark column",
         {"......###", "......###", "......###", "......###", "......###", "......###", "......###",
          "......###", "......###"},
         6,
         4,
         228},
    };
    for (const Case& c : cases) {
        const Picture p = picture(c.rows);
        const auto d = mm::darkness(p.fog);
        EXPECT_EQ(at(d, p.fog, c.x, c.y), c.want) << c.name;
        EXPECT_EQ(at(tracked(p), p.fog, c.x, c.y), c.want) << c.name;
    }
}

// Two pictures with the same 3 x 3 block, once explored but hidden and once never explored, must
// give identical grids, from the tracker and from darkness_of alike.
TEST(FogDarkness, HiddenCellsAreAsDarkAsUnexplored) {
    const std::string seen(9, '.');
    const Picture hidden =
        picture({seen, seen, "..hhh....", "..hhh....", "..hhh....", seen, seen, seen, seen});
    const Picture unseen =
        picture({seen, seen, "..###....", "..###....", "..###....", seen, seen, seen, seen});
    const auto want = mm::darkness(unseen.fog);
    // Without this check an all-clear result would let the comparisons below pass while proving
    // nothing.
    EXPECT_NE(want, std::vector<std::uint8_t>(81, 0));
    EXPECT_EQ(tracked(hidden), want);
    // darkness_of takes the hidden cells as a set, track as a list; both are filled from the same
    // tiles.
    const mm::TileSet set(hidden.hidden.begin(), hidden.hidden.end());
    EXPECT_EQ(mm::darkness_of(9, 9, hidden.fog, set), want);
    // Cells outside the fog count as unexplored.
    const auto wider = mm::darkness_of(14, 9, unseen.fog, {});
    // Row 0, column 13 lies four columns past the fog's last one, so its surroundings hold no
    // explored cell. Column 4 in the next check is explored and stays clear, though the unseen
    // block starts two rows below it.
    EXPECT_EQ(wider[13], 255);
    EXPECT_EQ(wider[4], 0);
}

// No cell is explored here, so the zeros can come only from the `enabled` flag. The layer
// functions answer with an empty optional in that case, and also for an enabled fog of width 0,
// which has no cells to make a texture from.
TEST(FogDarkness, ADisabledFogShowsEverything) {
    Fog fog = blank(8, 6);
    fog.enabled = false;
    EXPECT_EQ(mm::darkness(fog), std::vector<std::uint8_t>(48, 0));
    mm::FogShown shown;
    shown.track(fog, {});
    EXPECT_EQ(shown.darkness, std::vector<std::uint8_t>(48, 0));
    EXPECT_FALSE(mm::fog_layer_box(fog, {}));
    EXPECT_FALSE(mm::fog_layer_over(fog, {}, {}));
    EXPECT_FALSE(mm::fog_layer_box(blank(0, 5), {}));
}

// The key stands for the contents of a hidden list: 0 is the empty list, an equal list in another
// vector gives the same key, and swapping x and y or adding a tile changes it.
TEST(FogDarkness, HeldKeys) {
    const std::vector<Tile> a{{1, 2}}, b{{2, 1}}, ab{{1, 2}, {2, 1}};
    EXPECT_EQ(mm::held_key({}), 0u);
    EXPECT_NE(mm::held_key(a), 0u);
    EXPECT_EQ(mm::held_key(a), mm::held_key(std::vector<Tile>{{1, 2}}));
    EXPECT_NE(mm::held_key(a), mm::held_key(b));
    EXPECT_NE(mm::held_key(ab), mm::held_key(a));
}

// Random exploration and hidden lists: tracking always equals a full rebuild,
// and says a change exactly when an alpha changed.
TEST(FogTrack, EqualsAFullRebuildAfterEveryStep) {
    // The fixed seed repeats the generator's sequence from run to run, so the step number in a
    // failure message can be reached again.
    std::mt19937 random(85);
    mm::FogShown shown;
    Fog fog = blank(40, 30);
    std::vector<Tile> hidden;
    std::vector<std::uint8_t> alphas;
    for (int step = 0; step < 400; ++step) {
        // Ten outcomes: 0 marks 30 cells, 1 to 4 mark one, 5 to 7 replace the hidden list, 8
        // reveals around a cell. A 9 mostly changes nothing, which tests tracking the same input
        // twice.
        const int what = static_cast<int>(random() % 10);
        if (what < 5) {
            const int n = what == 0 ? 30 : 1;
            for (int i = 0; i < n; ++i) {
                fog.mark(static_cast<std::int32_t>(random() % 40),
                         static_cast<std::int32_t>(random() % 30));
            }
        } else if (what < 8) {
            hidden.clear();
            const int n = static_cast<int>(random() % 6);
            // The tiles run from -2 to 41 across a width of 40 and from -2 to 31 down a height of
            // 30. The remainder is cast to a signed type before 2 is taken off; in unsigned
            // arithmetic it would wrap. A tile may also come up twice, which the set below folds
            // into one.
            for (int i = 0; i < n; ++i) {
                // Some pairs fall outside the grid.
                hidden.push_back({static_cast<std::int32_t>(random() % 44) - 2,
                                  static_cast<std::int32_t>(random() % 34) - 2});
            }
        } else if (what == 8) {
            fog.reveal(static_cast<std::int32_t>(random() % 40),
                       static_cast<std::int32_t>(random() % 30), 3);
        } else if (step % 50 == 9) {
            fog.enabled = !fog.enabled;
            // `enabled` is written directly, without a call on the fog, so the test itself gives
            // the fog a new generation to show that it changed.
            fog.generation = rules::fog::FogGeneration::fresh();
        }
        const bool changed = shown.track(fog, hidden);
        const mm::TileSet set(hidden.begin(), hidden.end());
        // Stops at the first difference: the tracker carries its state on, so later steps would
        // only repeat the same error.
        ASSERT_EQ(shown.darkness, mm::darkness_of(40, 30, fog, set)) << "step " << step;
        std::vector<std::uint8_t> now(1200);
        for (std::size_t i = 0; i < now.size(); ++i) {
            // `plain` holds four bytes a cell with the alpha last, so cell 2 has its alpha at byte
            // 11. `darkness`, `values` and these alphas must agree cell by cell.
            now[i] = shown.plain[i * 4 + 3];
            ASSERT_EQ(static_cast<float>(shown.darkness[i]), shown.values[i]);
        }
        EXPECT_EQ(now, shown.darkness);
        // The first step has no earlier alphas to compare with. From then on, marking a cell that
        // was already explored must report no change.
        if (!alphas.empty()) {
            EXPECT_EQ(changed, now != alphas) << "step " << step;
        }
        alphas = now;
    }
}

// `recomputed` is a running total over the tracker's life, so each expectation below adds to the
// one before: 49 for one cell, then 100 for the new 10 x 10 map.
TEST(FogTrack, RecomputesOnlyWhatCanChange) {
    Fog fog = blank(256, 256);
    fog.reveal(100, 100, 10);
    mm::FogShown shown;
    EXPECT_TRUE(shown.track(fog, {}));
    EXPECT_EQ(shown.recomputed, 256u * 256u);

    // The same fog and hidden list again: nothing.
    const std::vector<Tile> hidden{{101, 100}, {102, 100}};
    shown.track(fog, hidden);
    // The new hidden list may cost some work above; the count is taken after it, so the
    // expectations that follow do not depend on how much.
    const std::uint64_t before = shown.recomputed;
    EXPECT_FALSE(shown.track(fog, hidden));
    EXPECT_EQ(shown.recomputed, before);

    // One more explored cell: its 7 x 7 box.
    fog.mark(30, 40);
    EXPECT_TRUE(shown.track(fog, hidden));
    // The box reaches 3 cells to each side of (30, 40). The cell is far enough from the map's
    // edges that nothing is cut off the 49.
    EXPECT_EQ(shown.recomputed, before + 49);
    // A new generation over the same cells recomputes nothing.
    fog.generation = rules::fog::FogGeneration::fresh();
    EXPECT_FALSE(shown.track(fog, hidden));
    EXPECT_EQ(shown.recomputed, before + 49);

    // A new size: a full rebuild.
    Fog small = blank(10, 10);
    shown.track(small, {});
    EXPECT_EQ(shown.recomputed, before + 49 + 100);
    // Also shows that no size or cell of the 256 x 256 grid is left in the tracker after the
    // switch.
    EXPECT_EQ(shown.darkness, std::vector<std::uint8_t>(100, 255));
}

class FogTextures : public chrome_test::WindowSuite<200, 100> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        // SHOWN outlives a single test. Emptying it makes the upload counts below start from 0 and
        // keeps the last test's textures out.
        mm::SHOWN.slot() = {};
        gfx::next_frame();
        // The darkness is black, so a white ground makes a covered pixel and an uncovered one easy
        // to tell apart.
        gfx::clear_background(gfx::WHITE);
        gfx::flush();
    }
    void TearDown() override {
        // Queued draws go out first, before the slot gives up the textures they may use.
        gfx::batcher().flush();
        mm::SHOWN.slot() = {};
    }
    // Columns 0-4 unexplored, 5-9 explored.
    static Fog halves() {
        Fog fog = blank(10, 10);
        for (std::int32_t y = 0; y < 10; ++y) {
            for (std::int32_t x = 5; x < 10; ++x) fog.mark(x, y);
        }
        return fog;
    }
};

TEST_F(FogTextures, ThePlainTextureIsBlackWithTheDarknessAsAlpha) {
    Fog fog = halves();
    const auto layer = mm::SHOWN.slot().layer(fog, {});
    ASSERT_TRUE(layer);
    const auto want = mm::darkness(fog);
    // Reads the texture itself, not the tracker's arrays, so the upload is tested as well.
    const gfx::Image image = layer->texture.read();
    ASSERT_EQ(image.width, 10u);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(image.bytes[i * 4], 0);
        ASSERT_EQ(image.bytes[i * 4 + 1], 0);
        ASSERT_EQ(image.bytes[i * 4 + 2], 0);
        ASSERT_EQ(image.bytes[i * 4 + 3], want[i]) << i;
    }
    // Darkness reaches the first explored column, black ends at column 3.
    EXPECT_EQ(layer->any_dark, (mm::Box{0, 0, 6, 10}));
    // A Box holds two corners, the second exclusive: {0, 0, 6, 10} is columns 0 to 5 and {4, 0,
    // 10, 10} is columns 4 to 9. The two overlap where the darkness is partial.
    EXPECT_EQ(layer->not_black, (mm::Box{4, 0, 10, 10}));
    EXPECT_EQ(mm::SHOWN.slot().uploads, 1u);

    // Asked again unchanged: no upload; one more explored column: one.
    mm::SHOWN.slot().layer(fog, {});
    EXPECT_EQ(mm::SHOWN.slot().uploads, 1u);
    // Ten cells change before the layer is asked for, and they share a single upload.
    for (std::int32_t y = 0; y < 10; ++y) fog.mark(4, y);
    const auto again = mm::SHOWN.slot().layer(fog, {});
    EXPECT_EQ(mm::SHOWN.slot().uploads, 2u);
    // Row 4, column 4 is cell 44, whose alpha is byte 44 * 4 + 3 = 179.
    EXPECT_EQ(again->texture.read().bytes[(4 * 10 + 4) * 4 + 3], mm::darkness(fog)[44]);

    // All explored: no darkness box.
    Fog seen = blank(10, 10);
    seen.enabled = false;
    seen.generation = rules::fog::FogGeneration::fresh();
    const auto clear = mm::SHOWN.slot().layer(seen, {});
    EXPECT_FALSE(clear->any_dark);
    EXPECT_EQ(clear->not_black, (mm::Box{0, 0, 10, 10}));
}

TEST_F(FogTextures, TheMergedLayer) {
    const Fog fog = halves();
    const auto want = mm::darkness(fog);
    // e = 0 keeps the darkness, e = 1 is black.
    const auto none = mm::fog_layer_over(fog, {}, std::vector<float>(100, 0.0f));
    ASSERT_TRUE(none);
    const gfx::Image kept = none->first.read();
    for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(kept.bytes[i * 4 + 3], want[i]) << i;
    // With e = 0 the merged layer's box equals the plain layer's `any_dark`; with e = 1 below it
    // grows to the whole map.
    EXPECT_EQ(none->second, (mm::Box{0, 0, 6, 10}));
    const auto full = mm::fog_layer_over(fog, {}, std::vector<float>(100, 1.0f));
    const gfx::Image black = full->first.read();
    for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(black.bytes[i * 4 + 3], 255) << i;
    EXPECT_EQ(full->second, (mm::Box{0, 0, 10, 10}));
    // The plain layer still sees the change the merged one tracked first.
    EXPECT_TRUE(mm::SHOWN.slot().changed);
}

// Kept across the window's closing, the layers come back drawable with the
// same darkness, though the fog did not change.
TEST_F(FogTextures, ANewWindowGetsNewTextures) {
    const Fog fog = halves();
    const auto want = mm::darkness(fog);
    // Both layers are filled in the first window, so that each has a texture to lose when it
    // closes.
    ASSERT_TRUE(mm::SHOWN.slot().layer(fog, {}));
    ASSERT_TRUE(mm::fog_layer_over(fog, {}, std::vector<float>(100, 0.0f)));
    gfx::close_window();
    ASSERT_TRUE(gfx_test::open_test_window(200, 100));
    sharp_test::reset_context();
    const auto plain = mm::SHOWN.slot().layer(fog, {});
    ASSERT_TRUE(plain);
    // Being present is not enough: the kept fog is unchanged, so a layer that looked only at the
    // fog would hand back the closed window's texture.
    EXPECT_TRUE(plain->texture.current());
    const auto merged = mm::fog_layer_over(fog, {}, std::vector<float>(100, 0.0f));
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->first.current());
    const gfx::Image a = plain->texture.read(), b = merged->first.read();
    // 100 cells of four bytes. Checked first because the loop below indexes up to byte 399.
    ASSERT_EQ(a.bytes.size(), 400u);
    ASSERT_EQ(b.bytes.size(), 400u);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(a.bytes[i * 4 + 3], want[i]) << i;
        ASSERT_EQ(b.bytes[i * 4 + 3], want[i]) << i;
    }
}

TEST_F(FogTextures, TheExtendedDrawRepeatsTheEdges) {
    const Fog fog = halves();
    // Cells -5 .. 15 across the 200 px: 10 px a cell.
    mm::draw_fog_extended(fog, {}, {0, 0, 200, 100}, {-5, 0, 20, 10});
    gfx::flush();
    // Column 0 starts at pixel 50, so pixels 5 and 30 lie left of the map and take its black edge.
    // Pixel 195 is at cell 14.5, past column 9, and takes that column's clear edge.
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(5, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(30, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(195, 50), {255, 255, 255, 255}));
}

TEST_F(FogTextures, TheBoxedDrawCoversTheDarkPart) {
    const Fog fog = halves();
    // 10 x 10 cells over 200 x 100: 20 x 10 px a cell; the box, grown by a cell,
    // ends at column 7.
    mm::draw_fog_boxed(fog, {}, 0, 0, 200, 100);
    gfx::flush();
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(10, 50), {0, 0, 0, 255}));
    // Column 7 starts at pixel 140, so pixel 190 is outside the drawn box and keeps the white
    // ground.
    EXPECT_TRUE(chrome_test::near(chrome_test::screen_at(190, 50), {255, 255, 255, 255}));
}

}  // namespace
