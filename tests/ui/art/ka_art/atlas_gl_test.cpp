// The holder's textures in real GL on the offscreen driver: the atlas holds
// the packed picture and the GPU's own limit is the one read; the thumbnail
// source gives figure sheets and decorations back as the pictures they were
// made from.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "ka/cards.h"
#include "ka/windows.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/thumbs.h"

namespace ka_art_atlas_gl_test {

using namespace art_test;
namespace art = ui::ka_art;

class AtlasGl : public ArtTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ArtTest::SetUp();
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
    }
};

TEST_F(AtlasGl, TheTextureReadsBackAsThePackedPicture) {
    write_full();
    ui::ka_art::Ports ports;
    ports.store = &store;
    ports.depth = depth;
    const art::KaArt art = art::KaArt::load(install, ports);
    const std::int64_t limit = gfx::context_info().max_texture_size;
    ASSERT_GE(limit, 2048);
    EXPECT_EQ(art.texture_limit(), limit);

    testing::internal::CaptureStderr();
    const art::Atlas* atlas = art.atlas();
    (void)testing::internal::GetCapturedStderr();
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->texture.current());

    // The same picture built by hand from the sprites.
    const auto& sprites = art.object_sprites().sprites;
    std::vector<const Image*> pictures;
    std::vector<std::optional<std::vector<std::uint8_t>>> masks(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        pictures.push_back(&sprites[i].image);
        if (sprites[i].kind == 1) {
            masks[i] = ka::windows::emissive(
                sprites[i].image, ka::windows::boxes_of(ka::cards::sprite_key(sprites[i].image)));
        }
    }
    auto cut = art::cut_pictures(pictures, masks, art::ATLAS_WIDTH);
    ASSERT_TRUE(cut);
    testing::internal::CaptureStderr();
    const art::Copies want = art::lod_copies(sprites, cut->picture, cut->slots, limit);
    (void)testing::internal::GetCapturedStderr();
    const gfx::Image back = atlas->texture.read();
    ASSERT_EQ(back.width, want.picture.width);
    ASSERT_EQ(back.height, want.picture.height);
    EXPECT_TRUE(back.bytes == want.picture.rgba);
    EXPECT_EQ(atlas->texture.filter(), gfx::Filter::Linear);
}

class ThumbsGl : public ArtTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ArtTest::SetUp();
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        write_full();
    }
    // A holder making real textures.
    art::KaArt gl_holder() {
        art::Ports ports;
        ports.store = &store;
        ports.depth = depth;
        return art::KaArt::load(install, ports);
    }
};

TEST_F(ThumbsGl, AFigureSheetReadsBackAsItsFramesInRowsOfEight) {
    const art::KaArt art = gl_holder();
    const art::ThumbSource source(art);
    const auto frames = art.figure_frames("Knight");
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->side, 8u);

    const auto sheet = source.figure_sheet("Knight");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->width, 64u);
    ASSERT_EQ(sheet->height, 64u);
    ASSERT_EQ(sheet->bytes.size(), 64u * 64u * 4u);
    for (std::uint32_t k = 0; k < 64; ++k) {
        const std::uint32_t x = 8 * (k % 8);
        const std::uint32_t y = 8 * (k / 8);
        for (std::uint32_t row = 0; row < 8; ++row) {
            EXPECT_EQ(std::memcmp(&sheet->bytes[((y + row) * 64 + x) * 4],
                                  &frames->frames[k].rgba[row * 8 * 4], 8 * 4),
                      0)
                << "frame " << k << " row " << row;
        }
    }

    // A figure the install lacks, or a name that is not one, gives none.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(source.figure_sheet("Nobody"));
    EXPECT_FALSE(source.figure_sheet("../Objects/Objects"));
    (void)testing::internal::GetCapturedStderr();
}

TEST_F(ThumbsGl, AnObjectIsItsDecorationAndNeverABuilding) {
    const art::KaArt art = gl_holder();
    const art::ThumbSource source(art);
    const auto& sprites = art.object_sprites();
    using Codes = std::pair<std::uint8_t, std::uint8_t>;
    for (const auto& [first, second] : {Codes{1, 1}, Codes{1, 2}}) {
        const ka::gfx::ObjectSprite* sprite = sprites.decoration(first, second);
        ASSERT_TRUE(sprite);
        const auto picture = source.object(first, second);
        ASSERT_TRUE(picture) << int(first) << "/" << int(second);
        EXPECT_EQ(picture->width, sprite->image.width);
        EXPECT_EQ(picture->height, sprite->image.height);
        EXPECT_TRUE(picture->bytes == sprite->image.rgba) << int(first) << "/" << int(second);
    }
    // 3/1 is a building (the second kind); 9/9 is not in the file.
    EXPECT_FALSE(source.object(3, 1));
    EXPECT_FALSE(source.object(9, 9));

    // The texture is made once and kept, with linear filtering.
    const art::OptTexture once = art.decoration(1, 1);
    ASSERT_TRUE(once);
    EXPECT_EQ(art.decoration(1, 1), once);
    EXPECT_EQ(once->filter(), gfx::Filter::Linear);
}

TEST_F(ThumbsGl, TexturesWithoutAGpuObjectGiveNoPicture) {
    // The recording factory's handles have nothing to read: none, never a
    // blank picture of the right size.
    const art::KaArt art = holder();
    const art::ThumbSource source(art);
    ASSERT_TRUE(art.figure_sheet("Knight"));
    EXPECT_FALSE(source.figure_sheet("Knight"));
    ASSERT_TRUE(art.decoration(1, 1));
    EXPECT_FALSE(source.object(1, 1));
    EXPECT_FALSE(art::read_back(std::nullopt));
}

}  // namespace ka_art_atlas_gl_test
