// GPU textures and render targets. Handles are shared: copying one copies
// the reference, and the GPU object goes with the last copy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "gfx/image.h"
#include "gfx/types.h"

namespace gfx {

enum class Filter : std::uint8_t { Nearest, Linear };
// Texture coordinates outside 0 to 1 clamp to the edge or repeat.
enum class Wrap : std::uint8_t { Clamp, Repeat };

// A texture's identity: unique for the process, never reused after the
// texture is gone (unlike GL names). 0 means no texture.
using TextureId = std::uint64_t;

struct TextureData;

// An RGBA8 texture, its edges clamped unless it is set to repeat.
class Texture {
  public:
    Texture() = default;  // the empty handle (id 0, size 0 x 0)

    // Makes a texture from width x height RGBA bytes, rows in texture order
    // (row 0 is texture coordinate v = 0, drawn at the top). Fewer bytes
    // than needed leave the rest zero; empty bytes give a zeroed texture.
    static Texture make(std::uint32_t width, std::uint32_t height,
                        std::span<const std::uint8_t> rgba, Filter filter = Filter::Linear);
    static Texture from_image(const Image& image, Filter filter = Filter::Linear);
    // A handle with a process-unique identity and a size but no GPU object
    // (for backends that record instead of drawing); any thread.
    static Texture unbacked(std::uint32_t width, std::uint32_t height,
                            Filter filter = Filter::Linear);

    TextureId id() const { return id_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width()), static_cast<float>(height())}; }
    explicit operator bool() const { return id() != 0; }

    // Replaces the whole picture (bytes as for make, same size).
    void update(std::span<const std::uint8_t> rgba);
    // Replaces a part: w x h bytes at (x, y) in texture rows.
    void update_part(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::span<const std::uint8_t> rgba);
    void set_filter(Filter filter);
    Filter filter() const;
    // Repeating in both directions. On OpenGL ES 2.0 without
    // GL_OES_texture_npot a side that is not a power of two cannot repeat;
    // such a texture stays clamped (`wrap` still answers what was asked).
    void set_wrap(Wrap wrap);
    Wrap wrap() const;
    // Mipmaps made from the picture (and again after each update), sampled
    // linearly between them when drawn smaller. A side that is not a power
    // of two takes none without GL_OES_texture_npot on OpenGL ES 2.0
    // (`mipmapped` still answers what was asked).
    void set_mipmaps(bool on);
    bool mipmapped() const;

    // The texture's bytes in texture row order (as made). Flushes first.
    Image read() const;

    // Every texel has alpha 255: made or last replaced from bytes that say
    // so, and not written since by other means.
    bool opaque() const;

    // The GL name, for the platform layer's own use; 0 for none.
    std::uint32_t gl_name() const;
    // Made in the window open now (false for the empty handle and for a
    // texture of a window closed since).
    bool current() const;

    bool operator==(const Texture& other) const { return id() == other.id(); }

  private:
    void remake_mipmaps();

    std::shared_ptr<TextureData> data_;
    TextureId id_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    friend struct TextureAccess;
};

// Whether the window's GL repeats textures whose sides are not powers of
// two (desktop GL, ES 3, or ES 2 with GL_OES_texture_npot); asked once a
// window. False without a window.
bool npot_repeat();

// The number of live textures (for tests and the memory probe).
std::size_t live_textures();

struct TargetData;

// A colour texture with its render pass. Drawing into it through a pixel
// camera (zoom 2/w, -2/h) stores the picture upside down in texture rows, so
// drawing the texture back uses the vertical flip.
class RenderTarget {
  public:
    RenderTarget() = default;
    // A target of width x height; with depth, a 16-bit depth buffer as well.
    static RenderTarget make(std::uint32_t width, std::uint32_t height,
                             Filter filter = Filter::Linear, bool depth = false);

    const Texture& texture() const;
    // The render pass's identity, unique for the process; 0 for none.
    std::uint64_t id() const;
    explicit operator bool() const { return id() != 0; }
    bool operator==(const RenderTarget& other) const { return id() == other.id(); }

    // The picture as drawn (top row first, the reverse of the texture's rows).
    Image read_pixels() const;

  private:
    std::shared_ptr<TargetData> data_;
    friend struct TargetAccess;
};

// Copies the pixels of the pass in use (the window or the camera's render
// target) from (0, 0) into the texture, as many as fit; stored like a render
// target's picture (drawn back with the vertical flip). Flushes first.
// Returns false when the copy failed (GL error); the GL error flags raised
// before it are taken (cleared) on the way.
bool copy_framebuffer(Texture& texture);

// Copies a texture stored as `copy_framebuffer` stores it onto the window,
// pixel for pixel, by a framebuffer blit: the picture a quad of it over the
// whole screen drawn with the vertical flip and blending off gives (a
// software renderer shades it as such a quad unless `rows_down`). Only when
// the texture is the window's physical size, the window is the pass in use
// with its whole-screen projection, no clip, viewport or model matrix, and
// the driver has blits (OpenGL ES 3); false otherwise and on a GL error,
// nothing drawn. Queued in draw order as `blit_pixels` queues it.
// `rows_down`: the texture holds its rows top row first (see copy_rows_down
// in gfx/blit.h), for a memory copy on a software renderer.
bool blit_to_window(const Texture& texture, bool rows_down = false);

// Queues a copy of the texture, stored as `copy_framebuffer` stores it, onto
// the window's physical pixels `pixels` (rows from the top), texel for
// texel, within the clip in use: in draw order, as an opaque call, so that
// later opaque calls hide part of it. The texture must be the rectangle's
// size; false (nothing queued) without blits (OpenGL ES 3), while a render
// target is in use, or for a texture a blit cannot read.
// `rows_down` as for blit_to_window.
bool blit_pixels(const Texture& texture, IRect pixels, bool rows_down = false);
// Copies the window's physical pixels `pixels` (rows from the top) into the
// texture from texel (0, 0), as `copy_framebuffer` stores them. Flushes
// first; false when the rectangle leaves the window or on a GL error.
bool copy_pixels(Texture& texture, IRect pixels);
// The window's physical pixels (rows from the top) whose centres lie in the
// rectangle of the camera's units: those a draw filling it writes. Only
// with the window's whole-screen camera and no clip, viewport or model
// matrix, and where no edge lies within the rasteriser's rounding of a
// pixel centre; none otherwise.
std::optional<IRect> window_pixels(Rect rect);

}  // namespace gfx
