/*
 * Provides two texture makers behind one interface: one passes requests to GL, the other stores
 * them and hands back unbacked handles whose ids lead to the stored request.
 */
#include "gfx/texture_factory.h"

#include <epoxy/gl.h>

#include "gfx/context.h"

namespace gfx {

Texture GlTextures::make(std::uint32_t width, std::uint32_t height,
                         std::span<const std::uint8_t> rgba, Filter filter) {
    return Texture::make(width, height, rgba, filter);
}

std::int64_t GlTextures::max_texture_size() {
    if (!detail::context()) return 0;
    // Starts at 0 so that a failed query answers "unknown".
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

bool GlTextures::repeats_any_size() {
    return npot_repeat();
}

Texture RecordingTextures::make(std::uint32_t width, std::uint32_t height,
                                std::span<const std::uint8_t> rgba, Filter filter) {
    Texture texture = Texture::unbacked(width, height, filter);
    Made m{texture.id(), width, height, {}, filter};
    // Kept exactly as given: short input is not padded to width x height x 4, as it is for a GL
    // texture.
    if (keep_pixels) m.rgba.assign(rgba.begin(), rgba.end());
    made.push_back(std::move(m));
    return texture;
}

void RecordingTextures::update_part(Texture& texture, std::int32_t x, std::int32_t y,
                                    std::int32_t w, std::int32_t h,
                                    std::span<const std::uint8_t> rgba) {
    // Only logged: no range or size check is made, and the bytes in `made` stay as first
    // requested.
    Part p{texture.id(), x, y, w, h, {}};
    if (keep_pixels) p.rgba.assign(rgba.begin(), rgba.end());
    parts.push_back(std::move(p));
}

// The pointer leads into `made`, so a later `make` may invalidate it when the vector grows.
const RecordingTextures::Made* RecordingTextures::find(TextureId id) const {
    for (const Made& m : made) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

}  // namespace gfx
