// The texture makers: real textures in the window, and recorded handles that
// carry an identity and a size but no GPU object.
#include "gfx/texture_factory.h"

#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"

namespace {

// Makes textures through two factories that share the same make call. GlTextures uploads pixels
// that can be read back, while RecordingTextures stores them in its made list and returns handles
// whose GL name is 0. The fixture supplies the context for the first and lets the second show that
// it raised no GL error.
class TextureFactoryGl : public gfx_test::GlTest {};

TEST_F(TextureFactoryGl, RealTexturesAndTheLimitOfTheContext) {
    gfx::GlTextures gl;
    EXPECT_EQ(gl.max_texture_size(), gfx::context_info().max_texture_size);
    EXPECT_GE(gl.max_texture_size(), 64);
    const std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8};
    const gfx::Texture t = gl.make(2, 1, px, gfx::Filter::Nearest);
    ASSERT_TRUE(t.current());
    EXPECT_EQ(t.read().bytes, px);
    EXPECT_EQ(t.filter(), gfx::Filter::Nearest);
}

TEST_F(TextureFactoryGl, RecordedHandlesTouchNoGpuObject) {
    gfx::RecordingTextures rec(4096);
    // The count is taken before the inner scope. Recorded handles raise it by two although no GPU
    // object exists, and their destruction at the closing brace must bring it back.
    const std::size_t live = gfx::live_textures();
    {
        const std::vector<std::uint8_t> px(3 * 2 * 4, 9);
        gfx::Texture a = rec.make(3, 2, px, gfx::Filter::Linear);
        const gfx::Texture b = rec.make(1, 1, {}, gfx::Filter::Nearest);
        EXPECT_TRUE(a);
        EXPECT_NE(a.id(), b.id());
        EXPECT_EQ(a.width(), 3u);
        EXPECT_EQ(a.gl_name(), 0u);
        EXPECT_FALSE(a.current());
        a.update(px);  // nothing to upload into
        a.update_part(0, 0, 1, 1, px);
        ASSERT_EQ(rec.made.size(), 2u);
        EXPECT_EQ(rec.find(a.id())->rgba, px);
        EXPECT_EQ(rec.find(b.id())->filter, gfx::Filter::Nearest);
        EXPECT_EQ(rec.find(12345678), nullptr);
        EXPECT_EQ(rec.max_texture_size(), 4096);
        EXPECT_EQ(gfx::live_textures(), live + 2);
    }
    EXPECT_EQ(gfx::live_textures(), live);
    EXPECT_TRUE(gfx::gl_errors().empty());
}

}  // namespace
