// The atlas made in real GL on the offscreen driver: the texture holds the
// packed picture and the GPU's own limit is the one read.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "ka/cards.h"
#include "ka/windows.h"
#include "ui/ka_art/art_fixture.h"
#include "ui/ka_art/ka_art.h"

namespace ka_art_atlas_gl_test {

using namespace art_test;
namespace art = ui::ka_art;

class AtlasGl : public ArtTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    // The base fixture prepares the install and store first. The window is opened once for the
    // whole suite, so each test only checks that it is still open and begins a new frame in it.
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
    // The limit has to come from the live context, since the hand-built copies below are laid out
    // with the same number.
    EXPECT_EQ(art.texture_limit(), limit);

    testing::internal::CaptureStderr();
    const art::Atlas* atlas = art.atlas();
    (void)testing::internal::GetCapturedStderr();
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->texture.current());

    // The same picture built by hand from the sprites.
    const auto& sprites = art.object_sprites().sprites;
    // These are pointers into the sprites owned by `art`, so `art` has to outlive the list.
    std::vector<const Image*> pictures;
    std::vector<std::optional<std::vector<std::uint8_t>>> masks(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        pictures.push_back(&sprites[i].image);
        // Masks run parallel to the pictures by index. Only sprites of kind 1 get one, and the
        // other entries stay empty.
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
    // The sizes are asserted before the bytes, because equal bytes mean the same picture only when
    // the rows have the same width.
    ASSERT_EQ(back.width, want.picture.width);
    ASSERT_EQ(back.height, want.picture.height);
    EXPECT_TRUE(back.bytes == want.picture.rgba);
    EXPECT_EQ(atlas->texture.filter(), gfx::Filter::Linear);
}

}  // namespace ka_art_atlas_gl_test
