// The texture maker that art holders go through: textures from RGBA bytes
// and the GPU's largest texture side, with the GL form for the program and
// a recording form that keeps every request without a GPU.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/texture.h"

namespace gfx {

class TextureFactory {
  public:
    virtual ~TextureFactory() = default;
    // A texture of width x height RGBA bytes (rows in texture order); the
    // empty handle when none can be made.
    virtual Texture make(std::uint32_t width, std::uint32_t height,
                         std::span<const std::uint8_t> rgba, Filter filter) = 0;
    // GL_MAX_TEXTURE_SIZE; 0 when unknown.
    virtual std::int64_t max_texture_size() = 0;
    // Whether a texture whose sides are not powers of two repeats (see
    // npot_repeat); where not, such a picture is stretched before it is made.
    virtual bool repeats_any_size() { return true; }
    // Replaces w x h texels at (x, y) of a texture this factory made.
    virtual void update_part(Texture& texture, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, std::span<const std::uint8_t> rgba) {
        texture.update_part(x, y, w, h, rgba);
    }
};

// Real textures in the open window, made on the window's thread only.
class GlTextures final : public TextureFactory {
  public:
    Texture make(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                 Filter filter) override;
    std::int64_t max_texture_size() override;
    bool repeats_any_size() override;
};

// Keeps each request and answers with a handle that has a process-unique
// identity and the asked size but no GPU object behind it.
class RecordingTextures final : public TextureFactory {
  public:
    struct Made {
        TextureId id = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> rgba;
        Filter filter = Filter::Linear;
    };

    explicit RecordingTextures(std::int64_t limit = 16384) : limit(limit) {}

    Texture make(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                 Filter filter) override;
    std::int64_t max_texture_size() override { return limit; }
    bool repeats_any_size() override { return any_size_repeats; }

    // A partial update, kept as asked.
    struct Part {
        TextureId id = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t w = 0;
        std::int32_t h = 0;
        std::vector<std::uint8_t> rgba;
    };
    void update_part(Texture& texture, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h, std::span<const std::uint8_t> rgba) override;

    // The request behind a handle this factory made, or null.
    const Made* find(TextureId id) const;

    std::int64_t limit;
    // As OpenGL ES 2.0 without GL_OES_texture_npot when false.
    bool any_size_repeats = true;
    std::vector<Made> made;   // in request order
    std::vector<Part> parts;  // in request order
    // Keep the bytes of each request (off for benchmarks).
    bool keep_pixels = true;
};

}  // namespace gfx
