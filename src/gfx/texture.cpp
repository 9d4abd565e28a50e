/*
 * Makes, changes, reads and copies GL textures and render targets, with shared handles in front of
 * one data block per GPU object. A new picture is uploaded, has its alpha checked and its sampling
 * set, and is then entered in the context's table under its id. Changes to an existing picture or
 * its sampling flush first, since draws are queued and read the texture only when they run. When
 * the last handle goes, the data block passes its GL deletion to `delete_later` with the window
 * generation it was made in. The window copies further down run only after checks against the
 * context and batcher state.
 */
#include "gfx/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gfx/context.h"
#include "gfx/window.h"

namespace gfx {

using detail::Context;

namespace {

// Counts data blocks, not handles: copies of a Texture share one block and count once, and
// unbacked textures count too. Atomic because unbacked textures may be made on any thread.
std::atomic<std::size_t> LIVE{0};

void upload(GLuint name, std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba) {
    // Widened before multiplying, so that the product is not formed in 32 bits: 32768 x 32768 x 4
    // is 2^32, which would wrap to 0 there.
    const std::size_t need = std::size_t{w} * h * 4;
    if (Context* c = detail::context()) c->batcher.counters().bytes += need;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (rgba.size() >= need) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        // GL reads the full `need` bytes whatever the span holds, so short input is copied into a
        // zeroed buffer first. For 2 x 2 texels with 12 bytes given, the fourth texel becomes 0,
        // 0, 0, 0.
        std::vector<std::uint8_t> padded(need, 0);
        std::copy(rgba.begin(), rgba.end(), padded.begin());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
    }
}

bool power_of_two(std::uint32_t v) {
    // A power of two has a single bit set, so clearing the lowest bit leaves 0: 64 & 63 is 0, but
    // 96 & 95 is 64. Zero would pass that test and is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

// Whether mipmaps can be made for a texture of that size.
bool mipmaps_allowed(std::uint32_t w, std::uint32_t h) {
    return (power_of_two(w) && power_of_two(h)) || npot_repeat();
}

// Sets all sampling state of one texture in one go, so callers pass the full set of values even
// when only one has changed. Leaves the texture bound.
void apply_filter(GLuint name, Filter filter, Wrap wrap, std::uint32_t w, std::uint32_t h,
                  bool mipmaps = false) {
    const GLint f = filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    // Falls back to clamping where the GL cannot repeat this size; the request itself stays in
    // TextureData::wrap.
    const bool repeat =
        wrap == Wrap::Repeat && ((power_of_two(w) && power_of_two(h)) || npot_repeat());
    const GLint edge = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // A mipmap filter on a texture without its smaller levels makes it incomplete, and it would
    // not sample properly. So the plain filter stays when the size rules mipmaps out, even if they
    // were asked for. Magnifying has no mipmap variants and takes `f` in either case.
    GLint min = f;
    if (mipmaps && mipmaps_allowed(w, h))
        min = filter == Filter::Nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, edge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, edge);
}

// Reads w x h pixels of a texture through a scratch framebuffer, rows in
// texture order.
Image read_texture(GLuint name, std::uint32_t w, std::uint32_t h) {
    Image image;
    image.width = w;
    image.height = h;
    // Zeroed at full size up front: if the framebuffer turns out incomplete, the caller still gets
    // w x h x 4 bytes, all zero.
    image.bytes.assign(std::size_t{w} * h * 4, 0);
    if (w == 0 || h == 0) return image;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Packs rows without gaps, as the buffer is sized. An alignment of 8 left in the GL state
        // would pad a 3-pixel row from 12 bytes to 16 and write past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA,
                     GL_UNSIGNED_BYTE, image.bytes.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return image;
}

}  // namespace

// The one block that all copies of a Texture share. It is neither copied nor assigned, since its
// destructor gives up the GL name and a second owner would delete it twice.
struct TextureData {
    TextureId id = 0;
    GLuint name = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Filter filter = Filter::Linear;
    Wrap wrap = Wrap::Clamp;
    bool mipmaps = false;
    bool opaque = false;
    // The window generation the GL name belongs to; names mean nothing in another window, so
    // `current` and the deletion both go by it.
    std::uint64_t generation = 0;

    TextureData() { ++LIVE; }
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    ~TextureData() {
        --LIVE;
        // The closure takes copies of the id and name, not `this`, because it may run after this
        // object is destroyed.
        const TextureId gone = id;
        const GLuint gl = name;
        detail::delete_later(generation, [gone, gl] {
            if (Context* c = detail::context()) c->textures.erase(gone);
            glDeleteTextures(1, &gl);
        });
    }
};

namespace {

// Whether the first `texels` RGBA texels are there and all opaque.
bool opaque_bytes(std::span<const std::uint8_t> rgba, std::size_t texels) {
    // Too few bytes cannot be opaque, because `upload` fills the gap with zero alpha. No texels at
    // all also answers false, so an empty span never marks a texture opaque.
    if (texels == 0 || rgba.size() < texels * 4) return false;
    // Alpha is the fourth byte of each texel: two texels are checked at indexes 3 and 7.
    for (std::size_t i = 3; i < texels * 4; i += 4) {
        if (rgba[i] != 255) return false;
    }
    return true;
}

}  // namespace

// Gives the free functions here a way to the private members of Texture, which names this struct a
// friend.
struct TextureAccess {
    // For pictures written by GL itself, whose alpha is not known on the CPU. The flag sits in the
    // shared block, so every copy of the handle sees it cleared.
    static void written(Texture& t) {
        if (t.data_) t.data_->opaque = false;
    }
    // Fills a handle from its block. The id and size are repeated in the handle so that they can
    // be read without the block; nothing here changes them after this. They must be read before
    // `data` is moved from.
    static Texture wrap(std::shared_ptr<TextureData> data) {
        Texture t;
        t.id_ = data->id;
        t.width_ = data->width;
        t.height_ = data->height;
        t.data_ = std::move(data);
        return t;
    }
};

Texture Texture::make(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                      Filter filter) {
    // Checked before anything is made, as the GL calls below need the window's context.
    Context& c = detail::need_gl_thread();
    auto data = std::make_shared<TextureData>();
    data->id = detail::next_id();
    data->width = width;
    data->height = height;
    data->filter = filter;
    data->generation = c.generation;
    glGenTextures(1, &data->name);
    upload(data->name, width, height, rgba);
    data->opaque = opaque_bytes(rgba, std::size_t{width} * height);
    // Needed even for the default filter: GL starts a texture with a mipmapped minifying filter,
    // and with only level 0 uploaded it would be incomplete.
    apply_filter(data->name, filter, Wrap::Clamp, width, height);
    c.textures[data->id] = data->name;
    return TextureAccess::wrap(std::move(data));
}

Texture Texture::unbacked(std::uint32_t width, std::uint32_t height, Filter filter) {
    auto data = std::make_shared<TextureData>();
    data->id = detail::next_id();
    data->width = width;
    data->height = height;
    data->filter = filter;
    // No window's generation: nothing is deleted when it goes.
    data->generation = ~std::uint64_t{0};
    return TextureAccess::wrap(std::move(data));
}

Texture Texture::from_image(const Image& image, Filter filter) {
    return make(image.width, image.height, image.bytes, filter);
}

Filter Texture::filter() const {
    return data_ ? data_->filter : Filter::Linear;
}
std::uint32_t Texture::gl_name() const {
    return data_ ? data_->name : 0;
}
bool Texture::opaque() const {
    return data_ && data_->opaque;
}
bool Texture::current() const {
    const Context* c = detail::context();
    return data_ && c && c->generation == data_->generation;
}

void Texture::update(std::span<const std::uint8_t> rgba) {
    // Unbacked textures have name 0 and stop here; binding 0 would change GL's default texture
    // instead.
    if (!data_ || data_->name == 0 || !detail::context()) return;
    flush();  // draws queued before the change show the old picture
    upload(data_->name, data_->width, data_->height, rgba);
    data_->opaque = opaque_bytes(rgba, std::size_t{data_->width} * data_->height);
    remake_mipmaps();
}

void Texture::update_part(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          std::span<const std::uint8_t> rgba) {
    if (!data_ || data_->name == 0 || !detail::context() || w <= 0 || h <= 0 || x < 0 || y < 0)
        return;
    if (static_cast<std::uint32_t>(x + w) > data_->width ||
        static_cast<std::uint32_t>(y + h) > data_->height) {
        return;
    }
    if (rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return;
    flush();
    detail::need_context().batcher.counters().bytes +=
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    glBindTexture(GL_TEXTURE_2D, data_->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // A part can take opacity away but not give it back, since the texels outside it are not
    // looked at again. One texel of alpha 254 clears the flag, and an opaque patch over a texture
    // that was not opaque leaves it clear.
    data_->opaque = data_->opaque && opaque_bytes(rgba, static_cast<std::size_t>(w) * h);
    remake_mipmaps();
}

// Rebuilds the smaller levels from level 0. It tests neither for a context nor for queued draws,
// so callers must have done both.
void Texture::remake_mipmaps() {
    if (!data_ || !data_->mipmaps || data_->name == 0) return;
    if (!mipmaps_allowed(data_->width, data_->height)) return;
    glBindTexture(GL_TEXTURE_2D, data_->name);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::set_filter(Filter filter) {
    if (!data_ || data_->filter == filter) return;
    // Stored before the GL check, so that the answer of `filter` follows the request even for an
    // unbacked texture or without a window.
    data_->filter = filter;
    if (data_->name == 0 || !detail::context()) return;
    // Sampling state belongs to the texture, not to a draw, so draws queued earlier would
    // otherwise take the new filter.
    flush();
    apply_filter(data_->name, filter, data_->wrap, width_, height_, data_->mipmaps);
}

void Texture::set_wrap(Wrap wrap) {
    if (!data_ || data_->wrap == wrap) return;
    data_->wrap = wrap;
    if (data_->name == 0 || !detail::context()) return;
    flush();
    apply_filter(data_->name, data_->filter, wrap, width_, height_, data_->mipmaps);
}

Wrap Texture::wrap() const {
    return data_ ? data_->wrap : Wrap::Clamp;
}

void Texture::set_mipmaps(bool on) {
    if (!data_ || data_->mipmaps == on) return;
    data_->mipmaps = on;
    if (data_->name == 0 || !detail::context()) return;
    flush();
    // Levels come before the filter that reads them. When switching off, this call does nothing
    // because the flag is already false, and `apply_filter` returns to the plain filter.
    remake_mipmaps();
    apply_filter(data_->name, data_->filter, data_->wrap, width_, height_, on);
}

bool Texture::mipmapped() const {
    return data_ && data_->mipmaps;
}

bool npot_repeat() {
    Context* c = detail::context();
    if (!c) return false;
    // Worked out on first use and kept in the context, so a new context asks again. The version is
    // ten times the GL version: 30 means 3.0.
    if (!c->npot_repeat) {
        c->npot_repeat = epoxy_is_desktop_gl() || epoxy_gl_version() >= 30 ||
                         epoxy_has_gl_extension("GL_OES_texture_npot");
    }
    return *c->npot_repeat;
}

Image Texture::read() const {
    // Without a block or a window the image has the handle's size but no bytes, so check the bytes
    // before indexing by width and height.
    if (!data_ || !detail::context()) return Image{width(), height(), {}};
    flush();
    return read_texture(data_->name, data_->width, data_->height);
}

std::size_t live_textures() {
    return LIVE.load();
}

struct TargetData {
    Texture texture;
    std::uint64_t id = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    std::uint64_t generation = 0;

    TargetData() = default;
    TargetData(const TargetData&) = delete;
    TargetData& operator=(const TargetData&) = delete;
    // This body runs before the `texture` member is destroyed, so the framebuffer is handed over
    // for deletion ahead of the texture attached to it.
    ~TargetData() {
        const std::uint64_t gone = id;
        const GLuint f = fbo;
        const GLuint d = depth;
        detail::delete_later(generation, [gone, f, d] {
            if (Context* c = detail::context()) c->passes.erase(gone);
            glDeleteFramebuffers(1, &f);
            if (d) glDeleteRenderbuffers(1, &d);
        });
    }
};

struct TargetAccess {
    static RenderTarget wrap(std::shared_ptr<TargetData> data) {
        RenderTarget t;
        t.data_ = std::move(data);
        return t;
    }
};

RenderTarget RenderTarget::make(std::uint32_t width, std::uint32_t height, Filter filter,
                                bool depth) {
    Context& c = detail::need_gl_thread();
    auto data = std::make_shared<TargetData>();
    // The empty span gives a zeroed texture, so a new target starts transparent black rather than
    // with undefined texels. It must exist before it can be attached below.
    data->texture = Texture::make(width, height, {}, filter);
    data->id = detail::next_id();
    data->generation = c.generation;
    glGenFramebuffers(1, &data->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, data->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           data->texture.gl_name(), 0);
    if (depth) {
        glGenRenderbuffers(1, &data->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, data->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  data->depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Entered under the target's id, with the size kept beside the framebuffer name. The
    // destructor's closure takes the entry out again.
    c.passes[data->id] = detail::PassGL{data->fbo, static_cast<std::int32_t>(width),
                                        static_cast<std::int32_t>(height)};
    return TargetAccess::wrap(std::move(data));
}

const Texture& RenderTarget::texture() const {
    // A static empty handle, so that a target without data can still return a reference. Otherwise
    // the reference lives only as long as the target's data.
    static const Texture none;
    return data_ ? data_->texture : none;
}

std::uint64_t RenderTarget::id() const {
    return data_ ? data_->id : 0;
}

Image RenderTarget::read_pixels() const {
    Image image = texture().read();
    image.flip_rows();
    return image;
}

bool copy_framebuffer(Texture& texture) {
    Context* c = detail::context();
    if (!c || !texture) return false;
    flush();
    // Drains older error flags, so that the check at the end answers for this copy alone.
    gl_errors();
    const std::uint64_t pass = c->target ? c->target->id() : 0;
    const detail::PassGL p = detail::bind_pass(pass);
    // The common size of both, compared in 64 bits as one side is unsigned and the other signed. A
    // 256 x 256 texture and a 200 x 300 pass copy 200 x 256; the other texels keep their content.
    const auto w = std::min<std::int64_t>(texture.width(), p.width);
    const auto h = std::min<std::int64_t>(texture.height(), p.height);
    glBindTexture(GL_TEXTURE_2D, texture.gl_name());
    TextureAccess::written(texture);
    if (w > 0 && h > 0) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(w),
                            static_cast<GLsizei>(h));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return gl_errors().empty();
}

namespace {

// Whether the projection takes the screen's corners to the window's.
bool whole_window(const Mat4& projection, float w, float h) {
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
    // Screen (0, 0) must land on clip (-1, 1) and (w, h) on (1, -1), with w staying 1 so that no
    // perspective divide is needed. The tolerance of 1e-5 is about 0.01 pixel on a window 2000
    // pixels wide.
    const Vec4 top_left = mul(projection, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    const Vec4 bottom_right = mul(projection, Vec4{w, h, 0.0f, 1.0f});
    return near(top_left.w, 1.0f) && near(bottom_right.w, 1.0f) && near(top_left.x, -1.0f) &&
           near(top_left.y, 1.0f) && near(bottom_right.x, 1.0f) && near(bottom_right.y, -1.0f);
}

}  // namespace

namespace detail {

std::optional<PassGL> window_blit_pass(const Texture& texture) {
    Context* c = context();
    // A render target or a clip means that a draw would not cover the whole window, so the copy
    // would not match it.
    if (!c || !texture || c->target || c->scissor) return std::nullopt;
    const Batcher& b = c->batcher;
    if (!b.cpu_identity() || b.viewport() || b.model() != IDENTITY) return std::nullopt;
    if (epoxy_gl_version() < 30) return std::nullopt;
    const PassGL p = pass(0);
    if (std::int64_t{texture.width()} != p.width || std::int64_t{texture.height()} != p.height ||
        !whole_window(c->projection, screen_width(), screen_height()))
        return std::nullopt;
    return p;
}

}  // namespace detail

bool blit_to_window(const Texture& texture, bool rows_down) {
    const std::optional<detail::PassGL> p = detail::window_blit_pass(texture);
    return p && blit_pixels(texture, IRect{0, 0, p->width, p->height}, rows_down);
}

namespace {

// Whether the texture can be read by a framebuffer blit.
bool blit_source(const Texture& texture) {
    // Clears older flags first, so that only errors from this trial attachment count.
    gl_errors();
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.gl_name(),
                           0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // The error check stands first so that its flags are taken even when the framebuffer is
    // incomplete.
    return gl_errors().empty() && complete;
}

}  // namespace

bool blit_pixels(const Texture& texture, IRect pixels, bool rows_down) {
    Context* c = detail::context();
    if (!c || !texture || c->target || epoxy_gl_version() < 30) return false;
    // Sizes must match exactly, as the copy does not scale. The trial attachment comes last, so
    // its GL calls are made only once the cheap tests have passed.
    if (pixels.w <= 0 || pixels.h <= 0 || std::int64_t{texture.width()} != pixels.w ||
        std::int64_t{texture.height()} != pixels.h || !blit_source(texture))
        return false;
    c->batcher.set_render_pass(0);
    c->batcher.blit(texture.id(), pixels, rows_down);
    return true;
}

std::optional<IRect> window_pixels(Rect rect) {
    Context* c = detail::context();
    if (!c || c->target || c->scissor) return std::nullopt;
    const Batcher& b = c->batcher;
    if (!b.cpu_identity() || b.viewport() || b.model() != IDENTITY) return std::nullopt;
    const float sw = screen_width();
    const float sh = screen_height();
    // Written as a negated "greater than", so that a NaN size is refused along with zero and
    // negative ones.
    if (!(sw > 0.0f && sh > 0.0f) || !whole_window(c->projection, sw, sh)) return std::nullopt;
    const detail::PassGL p = detail::pass(0);
    // Physical pixels per screen unit: 800 pixels over 400 units give 2.
    const float kx = static_cast<float>(p.width) / sw;
    const float ky = static_cast<float>(p.height) / sh;
    // The first pixel whose centre lies at or past the edge; none when the
    // edge lies within the rasteriser's rounding of a centre.
    const auto first = [](float e) -> std::optional<std::int32_t> {
        // Also turns away NaN, and keeps the value within what the cast to int32 can hold.
        if (!(std::fabs(e) < 1e6f)) return std::nullopt;
        const float f = e - std::floor(e);
        if (std::fabs(f - 0.5f) < 1.0f / 64.0f) return std::nullopt;
        return static_cast<std::int32_t>(std::ceil(e - 0.5f));
    };
    // Both ends use the same rule, so x1 and y1 are the first pixels outside. With kx = 2, a
    // rectangle from 10.1 to 15.4 has edges 20.2 and 30.8, giving 20 and 31: pixels 20 to 30,
    // width 11.
    const auto x0 = first(rect.x * kx), x1 = first((rect.x + rect.w) * kx);
    const auto y0 = first(rect.y * ky), y1 = first((rect.y + rect.h) * ky);
    if (!x0 || !x1 || !y0 || !y1 || *x0 < 0 || *y0 < 0 || *x1 > p.width || *y1 > p.height ||
        *x0 >= *x1 || *y0 >= *y1)
        return std::nullopt;
    return IRect{*x0, *y0, *x1 - *x0, *y1 - *y0};
}

bool copy_pixels(Texture& texture, IRect pixels) {
    Context* c = detail::context();
    if (!c || !texture || pixels.w <= 0 || pixels.h <= 0 ||
        std::int64_t{texture.width()} < pixels.w || std::int64_t{texture.height()} < pixels.h)
        return false;
    flush();
    gl_errors();
    // Pass 0 is the window, so this reads the window even while a render target is in use, unlike
    // `copy_framebuffer`.
    const detail::PassGL p = detail::bind_pass(0);
    if (pixels.x < 0 || pixels.y < 0 || pixels.x + pixels.w > p.width ||
        pixels.y + pixels.h > p.height)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture.gl_name());
    TextureAccess::written(texture);
    // GL counts rows from the bottom, so the rectangle's lower edge is turned over. In a window
    // 600 high, y = 10 and h = 50 start at GL row 540.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.x, p.height - pixels.y - pixels.h, pixels.w,
                        pixels.h);
    return gl_errors().empty();
}

}  // namespace gfx
