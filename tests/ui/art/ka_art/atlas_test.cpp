// The map-object atlas: visible boxes, reduced copies within the GPU's
// limit, the dense tables, the cloth phases and the build's side tables.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/sprite_alpha.h"

namespace ka_art_atlas_test {

using namespace art_test;
namespace art = ui::ka_art;
using art::Slot;

Image flat_picture(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    Image img = Image::blank(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = px[i % 4];
    return img;
}

// Red follows the column, green the row and blue their sum, so each expected value shows which
// source pixels were averaged. Sizes round up, 5 x 3 becoming 3 x 2, and averages round down,
// 127.5 becoming 127. Alpha does not weight the colours: the transparent column 0 still pulls the
// first red down to 5.
TEST(AtlasTools, DownscaleAveragesEachBlockDownwards) {
    Image img = Image::blank(5, 3);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            std::uint8_t* p = &img.rgba[(y * 5 + x) * 4];
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(100 * y);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = x == 0 ? 0 : 255;
        }
    }
    const Image half = art::downscale(img, 2);
    ASSERT_EQ(half.width, 3u);
    ASSERT_EQ(half.height, 2u);
    const auto px = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &half.rgba[(y * 3 + x) * 4];
        return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // (0+10+0+10)/4, (0+0+100+100)/4, (0+1+1+2)/4, (0+255+0+255)/4.
    EXPECT_EQ(px(0, 0), (std::array<std::uint8_t, 4>{5, 50, 1, 127}));
    // The last column averages one source column, the last row one row.
    EXPECT_EQ(px(2, 0), (std::array<std::uint8_t, 4>{40, 50, 4, 255}));
    EXPECT_EQ(px(2, 1), (std::array<std::uint8_t, 4>{40, 200, 6, 255}));
    // A factor of 1 must give the picture back unchanged.
    EXPECT_EQ(art::downscale(img, 1), img);
}

TEST(AtlasTools, CutBoxesGrowByOneAndTransparentPicturesKeepTheirWhole) {
    Image dot = flat_picture(10, 8, {9, 9, 9, 0});
    // The one visible pixel, at column 4 and row 3; the final + 3 selects its alpha byte.
    dot.rgba[(3 * 10 + 4) * 4 + 3] = 200;
    const Image clear = flat_picture(6, 5, {0, 0, 0, 0});
    Image masked = flat_picture(7, 7, {0, 0, 0, 0});
    std::vector<std::uint8_t> mask(49, 0);
    // The picture itself is fully transparent, and the mask glows in its last pixel, (6, 6).
    mask[6 * 7 + 6] = 90;
    const std::vector<const Image*> pictures = {&dot, &clear, &masked};
    const std::vector<std::optional<std::vector<std::uint8_t>>> masks = {std::nullopt, std::nullopt,
                                                                         mask};
    const auto cut = art::cut_pictures(pictures, masks, 64);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->slots.size(), 3u);
    const Slot& d = cut->slots[0];
    // The pixel at (4, 3) grows by one on each side to columns 3 to 5 and rows 2 to 4.
    EXPECT_EQ(d.offset, (std::array<float, 2>{3, 2}));
    EXPECT_EQ(d.size, (std::array<float, 2>{3, 3}));
    // The origin is where the uncut picture's corner would lie in the atlas, so the cut part
    // starts at the origin plus the offset.
    EXPECT_EQ(d.src[0], d.origin[0] + 3);
    EXPECT_EQ(d.full_size, (std::array<float, 2>{10, 8}));
    // Equal at full scale; the two differ for reduced copies.
    EXPECT_EQ(d.atlas_size, d.full_size);
    const Slot& c = cut->slots[1];
    // Without a visible pixel there is no box to shrink to, so offset 0 and the whole 6 x 5
    // remain.
    EXPECT_EQ(c.offset, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(c.size, (std::array<float, 2>{6, 5}));
    // The mask's glow counts as visible.
    EXPECT_EQ(cut->slots[2].offset, (std::array<float, 2>{5, 5}));
    // Growing (6, 6) by one would reach past the 7 x 7 picture, so the box stops at the edge and
    // is 2 wide instead of 3.
    EXPECT_EQ(cut->slots[2].size, (std::array<float, 2>{2, 2}));
    // The widest box is 6, yet a width of 9 is refused, so packing takes more room than the box
    // itself.
    EXPECT_FALSE(art::cut_pictures(pictures, masks, 9));
}

TEST(AtlasTools, CopiesStackOnlyWithinTheGlLimit) {
    struct Case {
        std::uint32_t half_rows, quarter_rows;
        bool copies;
        std::string line;
    };
    // With 3000 full rows the first case stacks to 3000 + 900 + 250 = 4150, past 4096, and the
    // second to 3000 + 800 + 220 = 4020, which fits.
    const Case cases[] = {
        {900, 250, false,
         "sprite copies: the stacked atlas 2048x4150 passes the GL limit 4096; full sprites only"},
        {800, 220, true, "map atlas copies 1/2 and 1/4 stacked: 2048x4020 (GL limit 4096)"},
    };
    for (const Case& c : cases) {
        art::Cut half{Image::blank(2048, c.half_rows), {Slot{}}};
        art::Cut quarter{Image::blank(2048, c.quarter_rows), {Slot{}}};
        testing::internal::CaptureStderr();
        const art::Copies out =
            art::stack_copies(Image::blank(2048, 3000), half, quarter, std::vector<Slot>(1), 4096);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.pairs.has_value(), c.copies) << c.half_rows;
        // A refusal is no failure: the full picture comes back at its own 3000 rows, without pairs
        // of copies.
        EXPECT_EQ(out.picture.height, c.copies ? 4020u : 3000u);
        EXPECT_EQ(count(log, c.line + "\n"), 1) << log;
    }
    // A narrow limit refuses on the width as well.
    art::Cut tiny{Image::blank(64, 1), {}};
    testing::internal::CaptureStderr();
    // The limit of 0 appears as 1 in the log, so it is raised to at least one. The height of 3 is
    // one row from each of the three pages.
    EXPECT_FALSE(art::stack_copies(Image::blank(64, 1), tiny, tiny, {}, 0).pairs);
    EXPECT_EQ(
        count(testing::internal::GetCapturedStderr(),
              "sprite copies: the stacked atlas 64x3 passes the GL limit 1; full sprites only"),
        1);
}

TEST(AtlasTools, CopySlotsMoveIntoTheirPagesInDrawingUnits) {
    std::vector<ka::gfx::ObjectSprite> sprites(2);
    sprites[0].image = flat_picture(8, 6, {1, 2, 3, 255});
    sprites[1].image = flat_picture(5, 9, {4, 5, 6, 0});
    // One opaque pixel at column 2 and row 4 of the 5 x 9 sprite.
    sprites[1].image.rgba[(4 * 5 + 2) * 4 + 3] = 255;
    std::vector<const Image*> pictures = {&sprites[0].image, &sprites[1].image};
    const auto full = art::cut_pictures(pictures, {}, 32);
    ASSERT_TRUE(full);
    const std::uint32_t packed_h = full->picture.height;
    testing::internal::CaptureStderr();
    const art::Copies out = art::lod_copies(sprites, full->picture, full->slots, 4096);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_TRUE(out.pairs);
    ASSERT_EQ(out.pairs->size(), 2u);
    const auto [half, quarter] = (*out.pairs)[0];
    // A 4 x 3 half copy on the page below the full sprites.
    EXPECT_GE(half.origin[1], static_cast<float>(packed_h));
    EXPECT_EQ(half.atlas_size, (std::array<float, 2>{4, 3}));
    EXPECT_EQ(half.full_size, (std::array<float, 2>{8, 6}));
    // Sizes are in full-scale units, so the 4 x 3 copy is drawn at 8 x 6, while src stays in atlas
    // pixels and is 4 wide.
    EXPECT_EQ(half.size, (std::array<float, 2>{8, 6}));
    EXPECT_EQ(half.src[2], 4.0f);
    EXPECT_EQ(quarter.atlas_size, (std::array<float, 2>{2, 2}));
    // A quarter of 8 x 6 rounds up to 2 x 2, and four times that is 8 x 8, taller than the sprite.
    // The true measure stays in full_size.
    EXPECT_EQ(quarter.size, (std::array<float, 2>{8, 8}));
    EXPECT_GT(quarter.origin[1], half.origin[1]);
    // The second sprite's visible box is one opaque pixel, grown by one.
    const auto [half2, quarter2] = (*out.pairs)[1];
    // The half copy is 3 x 5 and the opaque pixel lands in its (1, 2). Grown by one, the box
    // covers columns 0 to 2 and rows 1 to 3; doubled, that is offset (0, 2) and size 6 x 6.
    EXPECT_EQ(half2.offset, (std::array<float, 2>{0, 2}));
    EXPECT_EQ(half2.size, (std::array<float, 2>{6, 6}));
    EXPECT_EQ(out.picture.width, 32u);
    EXPECT_EQ(out.picture.rgba.size(), std::size_t{32} * out.picture.height * 4);
    // The full part is the packed picture unchanged.
    EXPECT_TRUE(
        std::equal(full->picture.rgba.begin(), full->picture.rgba.end(), out.picture.rgba.begin()));
}

// A cell is kind * 65536 + first * 256 + second, with two kinds of 256 x 256 cells, 131072 in all.
// Codes past 255 have to be dropped on entry and refused on lookup, because they would land in
// another triple's cell: {0, 256, 1} gives 65537, which belongs to {1, 0, 1}.
TEST(AtlasTools, RectTableKeepsKindsZeroAndOneAndTheLaterEntry) {
    using Entry = std::pair<art::Triple, int>;
    const std::vector<Entry> entries = {
        {{0, 0, 0}, 1},   {{1, 255, 255}, 2}, {{2, 1, 1}, 3},
        {{0, 256, 1}, 4}, {{1, 1, 256}, 5},   {{0, 0, 0}, 6},
    };
    const auto table = art::RectTable<int>::from_entries(entries);
    EXPECT_EQ(table.slots(), 131072u);
    // Two entries share this triple, and the later one wins.
    EXPECT_EQ(*table.get({0, 0, 0}), 6);
    EXPECT_EQ(*table.get({1, 255, 255}), 2);
    EXPECT_EQ(table.get({2, 1, 1}), nullptr);
    EXPECT_EQ(table.get({0, 256, 1}), nullptr);
    EXPECT_EQ(table.get({1, 1, 256}), nullptr);
    // In range but never entered, so the lookup also gives null.
    EXPECT_EQ(table.get({0, 0, 1}), nullptr);
    EXPECT_EQ(art::RectTable<int>::index({1, 2, 3}), 65536u + 2 * 256 + 3);
}

TEST(AtlasTools, ClothPhasesFromTheirPositions) {
    // Phases of points 0, 1 and 5 from the wrapping 64-bit mix.
    EXPECT_EQ(art::cloth_of(0, {1, 0, 3, 4}, 20).phase, 4.26134729385376f);
    // The comparison is exact, so any change to the mixing or to the rounding into float shows up
    // here.
    EXPECT_EQ(art::cloth_of(1, {1, 0, 3, 4}, 20).phase, 2.762328624725342f);
    EXPECT_EQ(art::cloth_of(5, {1, 0, 3, 4}, 20).phase, 2.652143955230713f);
    // Side: the left edge farther from the centre line (10) than the right.
    EXPECT_TRUE(art::cloth_of(0, {1, 0, 3, 4}, 20).side);
    // With the centre line at 10, the first box has edges 9 and 7 away and gives true. This one
    // has 2 and 9 and gives false, and the next has 2 on both sides, so a tie is false as well.
    EXPECT_FALSE(art::cloth_of(0, {12, 0, 19, 4}, 20).side);
    EXPECT_FALSE(art::cloth_of(0, {8, 0, 12, 4}, 20).side);
}

class AtlasBuild : public ArtTest {};

TEST_F(AtlasBuild, OneTextureWithCopiesAndTheLogLines) {
    write_full();
    std::vector<Object> objects = default_objects();
    // Its extra length of 8 differs from the buildings' 4 and so opens a third kind, which the
    // tables do not hold.
    objects.push_back({9, 9, 4, 4, {0, 0, 4, 4}, 8, 1});  // kind 2
    put("Graphics/Objects/Objects.ugs", objects_file(objects));
    const art::KaArt art = holder();
    // Capturing starts after the holder is loaded, so the lines checked below come from the first
    // call of atlas(), which does the building.
    testing::internal::CaptureStderr();
    const art::Atlas* atlas = art.atlas();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(atlas);
    // The second call returns the same atlas, and the single texture below confirms that nothing
    // was built again.
    EXPECT_EQ(art.atlas(), atlas);
    ASSERT_EQ(textures->made.size(), 1u);
    const auto& m = made(atlas->texture);
    EXPECT_EQ(m.width, 2048u);
    EXPECT_EQ(atlas->width, 2048u);
    EXPECT_EQ(atlas->height, m.height);
    EXPECT_EQ(count(log, fmt::format("map atlas copies 1/2 and 1/4 stacked: 2048x{} (GL limit "
                                     "16384)\n",
                                     m.height)),
              1)
        << log;
    EXPECT_EQ(count(log, fmt::format("map atlas: 2048x{} ({} bytes)\n", m.height,
                                     std::size_t{2048} * m.height * 4)),
              1)
        << log;
    ASSERT_TRUE(atlas->copies);
    EXPECT_TRUE(atlas->rects.get({0, 1, 2}));
    EXPECT_TRUE(atlas->copies->get({1, 3, 1}));
    // The kind 2 sprite is in the file but cannot be looked up, in the full table or in the
    // copies.
    EXPECT_FALSE(atlas->rects.get({2, 9, 9}));
    EXPECT_FALSE(atlas->copies->get({2, 9, 9}));
    // The sprites' alpha is registered with the texture for picking.
    EXPECT_TRUE(ui::sprite_alpha::find(ui::sprite_alpha::key_of(atlas->texture)));

    // Both buildings wait for cards: none built in, none cached.
    EXPECT_EQ(atlas->pending, (std::deque<std::size_t>{2, 3}));
    EXPECT_EQ(depth->unknown, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(atlas->flags[0], (art::SpriteFlags{}));
    EXPECT_EQ(atlas->flags[2], (art::SpriteFlags{true, false, false}));
    EXPECT_TRUE(atlas->cards.empty());
    EXPECT_TRUE(atlas->living.empty());
    EXPECT_TRUE(atlas->garlands.empty());
}

TEST_F(AtlasBuild, CachedCardsGoToTheOverlayNotThePending) {
    write_full();
    const auto sprites = ka::gfx::map_objects(install);
    ASSERT_TRUE(sprites);
    // Filled before the atlas is built, because the build is what asks the port. The key comes
    // from a separate decoding of the same file and still matches the holder's sprite.
    depth->cache[ka::cards::sprite_key(sprites->sprites[3].image)] = {one_card()};
    const art::KaArt art = holder();
    const art::Atlas* atlas = art.atlas();
    ASSERT_TRUE(atlas);
    // Building 3 has its cards, so just building 2 is left to wait and the reported number drops
    // from 2 to 1.
    EXPECT_EQ(atlas->pending, (std::deque<std::size_t>{2}));
    EXPECT_TRUE(atlas->flags[3].cached);
    ASSERT_TRUE(atlas->overlay.get({1, 3, 2}));
    EXPECT_EQ(depth->unknown, (std::vector<std::uint64_t>{1}));
}

TEST_F(AtlasBuild, NoAtlasPastTheGpuLimit) {
    write_full();
    {
        // The packed sprites alone are wider than the GPU takes: no texture
        // that would fail to upload, and no atlas.
        textures->limit = 1024;
        const art::KaArt art = holder();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(art.atlas());
        // The mask cannot be had without the atlas either. Asking for it adds no second refusal to
        // the log, as the counts of one below show.
        EXPECT_FALSE(art.building_mask());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(log, "sprite copies: the stacked atlas 2048x"), 1) << log;
        EXPECT_EQ(count(log, "Kovendar Ages art: map atlas: 2048x"), 1) << log;
        // One line comes from giving up the reduced copies, the other from giving up the atlas
        // itself.
        EXPECT_EQ(count(log, "passes the GL limit 1024"), 2) << log;
        EXPECT_EQ(textures->made.size(), 0u);
    }
}

TEST_F(AtlasBuild, EveryTextureKeepsToTheGpuLimit) {
    write_full();
    // 64 frames of 16 in rows of eight make a sheet of 128 x 128.
    put("Graphics/Units/Big.ugs", figure_file(64, 16));
    textures->limit = 100;  // a figure sheet of 128 passes it
    const art::KaArt art = holder();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(art.figure_sheet("Big"));
    EXPECT_FALSE(art.figure_shadow("Big"));
    EXPECT_FALSE(art.shadow_atlas());
    EXPECT_TRUE(art.unit_portrait(21));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "Kovendar Ages art: figure sheet Big: 128x128 passes the GL limit 100"), 1)
        << log;
    EXPECT_EQ(count(log, "Kovendar Ages art: figure shadow Big: 128x128 passes"), 1) << log;
    EXPECT_EQ(count(log, "Kovendar Ages art: shadow atlas: 2048x"), 1) << log;
    // The portrait is the one texture made, since each refused picture is stopped before it
    // reaches the factory.
    EXPECT_EQ(textures->made.size(), 1u);
}

TEST_F(AtlasBuild, SpritesThatDoNotFitGiveNoAtlas) {
    // At 2100 pixels the sprite is wider than the 2048 of the atlas, so packing itself fails,
    // before the GPU's limit comes into question.
    put("Graphics/Objects/Objects.ugs", objects_file({{1, 1, 2100, 2, {0, 0, 2100, 2}, 0, 1}}));
    const art::KaArt art = holder();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(art.atlas());
    // Asked twice on purpose: the failure is remembered, so the line is logged once.
    EXPECT_FALSE(art.atlas());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "Kovendar Ages art: map objects do not fit an atlas\n"), 1) << log;
}

TEST_F(AtlasBuild, ABrokenObjectFileIsLoggedOnceAndLeavesNoSprites) {
    // Five bytes cannot hold a record's codes, sizes and pixels, so decoding fails.
    put("Graphics/Objects/Objects.ugs", {1, 0, 0, 0, 9});
    const art::KaArt art = holder();
    testing::internal::CaptureStderr();
    // A failed read gives an empty list, not an error, so callers can go through the sprites
    // without a special case.
    EXPECT_TRUE(art.object_sprites().sprites.empty());
    EXPECT_TRUE(art.object_sprites().sprites.empty());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "Kovendar Ages art: map objects: "), 1) << log;
}

}  // namespace ka_art_atlas_test
