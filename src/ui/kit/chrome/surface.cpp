/*
 * Makes window surfaces from the install's pictures and fills rectangles with them. A request for
 * a derived texture passes through one cache step: a kept surface with equal parameters is handed
 * back, otherwise the decoded picture is fetched, a pixel function changes it and the result is
 * uploaded and kept. When a surface has no picture, the fill uses a generated grey noise tinted in
 * the kind's colour. Opaque fills have a second cache of window pixels, keyed by everything the
 * draw was given, while see-through fills are tiled anew each time.
 */
#include "ui/kit/chrome/surface.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "gfx/blit.h"
#include "gfx/draw.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "ui/core/scale.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"

namespace ui::chrome {

namespace {

using Params = std::array<float, 4>;
using Byte = std::uint8_t;

constexpr std::string_view PAPER = "Windows/Win-paper.lit";
constexpr std::string_view QUEST_BORDER = "Windows/QuestBorder.lit";

// Subtracts in 32 bits so that the floor at 0 works: 100 less 148 gives 0, where byte arithmetic
// would wrap to 208.
Byte less(Byte v, std::int32_t by) {
    return static_cast<Byte>(std::max<std::int32_t>(v - by, 0));
}

// The decoded source picture, from the source-picture map.
std::optional<ka::gfx::Image> source(std::string_view path) {
    {
        // This borrow ends with the block, so none is held while image() runs or when the map is
        // borrowed again below to store the result.
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        const auto& sources = (*chrome)->sources;
        if (auto it = sources.find(path); it != sources.end()) return it->second;
    }
    std::optional<ka::gfx::Image> frame = image(path);
    auto chrome = CHROME.slot().borrow();
    // An empty result is stored too, so a picture that could not be loaded is answered from the
    // map next time instead of being tried again.
    if (chrome->has_value()) (*chrome)->sources.insert_or_assign(std::string(path), frame);
    return frame;
}

// The surface `key` made with `params` from `path` changed by `make`.
template <class Make>
std::optional<gfx::Texture> derived(std::string_view key, const Params& params,
                                    std::string_view path, const Make& make) {
    follow_window();
    {
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        const auto& surfaces = (*chrome)->surfaces;
        // A hit needs the same key and equal parameters; a key seen with other parameters is made
        // again and its entry replaced. The path is not compared, so one key must always stand for
        // one source picture.
        if (auto it = surfaces.find(key); it != surfaces.end() && it->second.params == params) {
            return it->second.texture;
        }
    }
    std::optional<gfx::Texture> made;
    // source() returns its picture by value, which lets `make` change it in place. If there is no
    // picture, `made` stays empty and is kept like that, so later calls get the empty answer from
    // the cache.
    if (std::optional<ka::gfx::Image> src = source(path)) made = texture_of(make(std::move(*src)));
    auto chrome = CHROME.slot().borrow();
    if (chrome->has_value()) {
        (*chrome)->surfaces.insert_or_assign(std::string(key), SurfaceEntry{params, made});
    }
    return made;
}

constexpr Params LIGHT_PAPER{1.007f, 0.914f, 0.0f, 0.0f};
constexpr Params BROWN_PAPER{1.057f, 0.805f, 0.0f, 0.0f};
// Only the cache sees these numbers. box_paper_pixels has its subtractions as literals, so a
// change there needs the same change here, or the cache cannot tell the new surface from the old.
constexpr Params BOX_PAPER{148.0f, 138.0f, 156.0f, 565.0f};
constexpr Params QUEST{1.07f, 1.167f, 1.0f, 0.0f};

}  // namespace

// With gain 1.057 and e = 1 / 0.805, entry 128 is 0.502^1.242 x 1.057 x 255 = 114.5, stored as
// 114; entry 255 comes to 269.5 and is clamped to 255.
std::array<std::uint8_t, 256> tone_curve(float gain, float e) {
    std::array<std::uint8_t, 256> curve{};
    for (std::size_t v = 0; v < 256; ++v) {
        const float x = std::pow(static_cast<float>(v) / 255.0f, e) * gain * 255.0f;
        curve[v] = static_cast<Byte>(std::clamp(x, 0.0f, 255.0f));
    }
    return curve;
}

void apply_curve(ka::gfx::Image& image, const std::array<std::uint8_t, 256>& curve) {
    // Testing i + 3 against the size skips an incomplete last pixel and also holds for an empty
    // image, where size - 3 would wrap to a huge number.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) image.rgba[i + c] = curve[image.rgba[i + c]];
    }
}

void paper_pixels(ka::gfx::Image& image, bool brown) {
    const Params& p = brown ? BROWN_PAPER : LIGHT_PAPER;
    // The second parameter is a gamma, so its reciprocal is the exponent: 1 / 0.805 is about 1.24,
    // and an exponent above 1 darkens the middle tones more than the bright ones.
    apply_curve(image, tone_curve(p[0], 1.0f / p[1]));
}

void box_paper_pixels(ka::gfx::Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        image.rgba[i] = less(image.rgba[i], 148);
        image.rgba[i + 1] = less(image.rgba[i + 1], 138);
        image.rgba[i + 2] = less(image.rgba[i + 2], 156);
    }
    ka::gfx::quantize_565(image);
}

// Works in passes over one buffer: cut, quantize, recolour, quantize. Kind 1 first goes through
// the dark branch and is then recoloured from that result, so changing the dark subtractions also
// changes the red strip.
ka::gfx::Image strip_pixels(const ka::gfx::Image& src, std::uint8_t kind) {
    constexpr std::uint32_t W = 94;
    constexpr std::uint32_t H = 39;
    ka::gfx::Image out = ka::gfx::Image::blank(W, H);
    // At least 1, so that the remainders below never divide by zero. An empty picture then fails
    // the bounds test for each channel and gives a black strip.
    const std::uint32_t sw = std::max<std::uint32_t>(src.width, 1);
    const std::uint32_t sh = std::max<std::uint32_t>(src.height, 1);
    const std::uint32_t o = kind == 2 ? 200 : 0;
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
            // The cut starts 20 pixels in and 20 down, 200 further right for kind 2, and wraps
            // round the source: in a picture 256 wide, x = 50 of kind 2 reads column 270 % 256 =
            // 14.
            const std::size_t from = (std::size_t{(y + 20) % sh} * sw + (x + 20 + o) % sw) * 4;
            Byte* to = out.rgba.data() + (std::size_t{y} * W + x) * 4;
            for (std::size_t c = 0; c < 3; ++c) {
                to[c] = from + c < src.rgba.size() ? src.rgba[from + c] : 0;
            }
            to[3] = 255;
        }
    }
    ka::gfx::quantize_565(out);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        Byte* p = out.rgba.data() + i;
        if (kind == 2) {
            // Both channels are read before any is written, because the old red becomes the new
            // blue while p[0] is set to 0. A red of 200 gives 544 - 517 = 27 in blue, and a green
            // of 200 gives 272 - 196 = 76.
            const std::int32_t c1 = p[0];
            const std::int32_t c2 = p[1];
            p[0] = 0;
            p[1] = static_cast<Byte>(std::clamp(c2 * 1394 / 1024 - 196, 0, 255));
            p[2] = static_cast<Byte>(std::clamp(c1 * 2790 / 1024 - 517, 0, 255));
        } else {
            p[0] = less(p[0], 148);
            p[1] = less(p[1], 132);
            p[2] = less(p[2], 148);
        }
    }
    ka::gfx::quantize_565(out);
    if (kind == 1) {
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            Byte* p = out.rgba.data() + i;
            // Stretches what the dark branch left of red: 100 becomes 412 - 227 = 185, while 50
            // comes to 206 - 227 and is clamped to 0.
            p[0] = static_cast<Byte>(std::clamp(p[0] * 4222 / 1024 - 227, 0, 255));
            p[1] = static_cast<Byte>(p[1] * 3 / 4);
            p[2] = 0;
        }
        ka::gfx::quantize_565(out);
    }
    return out;
}

void quest_border_pixels(ka::gfx::Image& image) {
    const auto curve = tone_curve(QUEST[0], 1.0f / QUEST[1]);
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        Byte* p = image.rgba.data() + i;
        // Alpha has to come from the source colours, so it is worked out before the curve
        // overwrites them. A brightest channel of 11 gives 0.5 x 255, stored as 127; from 22 up
        // the pixel is fully opaque.
        const float m = static_cast<float>(std::max({p[0], p[1], p[2]}));
        p[3] = static_cast<Byte>(std::clamp(m / 22.0f, 0.0f, 1.0f) * 255.0f);
        for (std::size_t c = 0; c < 3; ++c) p[c] = curve[p[c]];
    }
}

// Adds four layers of smoothed lattice noise, each with twice the cells and 0.55 times the weight
// of the one before, then divides by the sum of the weights. A size of 0 runs no pixel loop and
// returns an empty vector.
std::vector<std::uint8_t> marble_noise(std::uint32_t size) {
    const std::size_t cells = std::size_t{size} * size;
    std::vector<float> sum(cells, 0.0f);
    float a = 1.0f;
    float total = 0.0f;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The lattice has 4, 8, 16 and 32 cells a side; at size 128 a cell is 32, 16, 8 and 4
        // pixels wide.
        const std::uint32_t n = 4u << i;
        const float g = static_cast<float>(size) / static_cast<float>(n);
        const std::uint32_t s = (i + 1) * 0x85EBCA77u;
        const auto corner = [&](std::uint32_t cx, std::uint32_t cy) {
            // The corner value depends only on the layer and the lattice position, so neighbouring
            // cells agree on the corners they share and the picture is the same on each run. The
            // multiplications rely on unsigned wrap-around.
            std::uint32_t h = s ^ (cy * 0x27D4EB2Fu) ^ (cx * 0x165667B1u);
            h ^= h >> 13;
            h *= 0x4BF19F61u;
            h ^= h >> 16;
            return static_cast<float>(h & 0xffffu) / 65535.0f;
        };
        const auto split = [&](std::uint32_t v, std::uint32_t& v0, float& t) {
            const float f = static_cast<float>(v) / g;
            const float fl = std::floor(f);
            v0 = static_cast<std::uint32_t>(fl);
            t = f - fl;
            // Smoothstep weight, flat at both ends of a cell so that the cell edges do not show as
            // creases: t = 0.25 gives 0.0625 x 2.5 = 0.156.
            return t * t * (3.0f - 2.0f * t);
        };
        for (std::uint32_t y = 0; y < size; ++y) {
            std::uint32_t y0 = 0;
            float ty = 0.0f;
            const float sy = split(y, y0, ty);
            // Taking the indices modulo n is what makes the noise tile. At size 128 in the first
            // layer, pixel 127 lies in cell 3, whose far corner is 4 % 4 = 0, so the last pixels
            // blend towards the first ones.
            const std::uint32_t ya = y0 % n;
            const std::uint32_t yb = (y0 + 1) % n;
            for (std::uint32_t x = 0; x < size; ++x) {
                std::uint32_t x0 = 0;
                float tx = 0.0f;
                const float sx = split(x, x0, tx);
                const std::uint32_t xa = x0 % n;
                const std::uint32_t xb = (x0 + 1) % n;
                const float v00 = corner(xa, ya);
                const float v10 = corner(xb, ya);
                const float v01 = corner(xa, yb);
                const float v11 = corner(xb, yb);
                const float top = v00 + sx * (v10 - v00);
                const float bottom = v01 + sx * (v11 - v01);
                sum[std::size_t{y} * size + x] += (top + sy * (bottom - top)) * a;
            }
        }
        total += a;
        a *= 0.55f;
    }
    std::vector<std::uint8_t> out(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        // The quotient lies in 0..1, so a middle value of 0.5 becomes 52.5 + 150, stored as 202.
        // The high floor keeps the tinted colour from falling below about 59 percent.
        out[i] =
            static_cast<std::uint8_t>(std::clamp(sum[i] / total, 0.0f, 1.0f) * 105.0f + 150.0f);
    }
    return out;
}

std::optional<gfx::Texture> paper_texture(bool brown) {
    return derived(brown ? "brown-paper" : "light-paper", brown ? BROWN_PAPER : LIGHT_PAPER, PAPER,
                   [brown](ka::gfx::Image img) {
                       paper_pixels(img, brown);
                       return img;
                   });
}

std::optional<gfx::Texture> box_paper_texture() {
    return derived("brown-box-paper", BOX_PAPER, PAPER, [](ka::gfx::Image img) {
        box_paper_pixels(img);
        return img;
    });
}

std::optional<gfx::Texture> strip_texture(std::uint8_t kind) {
    constexpr std::array<std::string_view, 3> KEYS{"card-strip", "card-strip-hero",
                                                   "card-strip-named"};
    // Kinds above 2 are treated as 2, which also keeps the index inside KEYS.
    const std::uint8_t k = std::min<std::uint8_t>(kind, 2);
    return derived(KEYS[k], Params{}, PAPER,
                   [k](const ka::gfx::Image& img) { return strip_pixels(img, k); });
}

std::optional<gfx::Texture> quest_border_texture() {
    return derived("quest-border", QUEST, QUEST_BORDER, [](ka::gfx::Image img) {
        quest_border_pixels(img);
        return img;
    });
}

gfx::Texture noise_texture() {
    gfx::empty_on_window_close<NOISE>();
    std::optional<gfx::Texture>& noise = NOISE.slot();
    if (!noise) {
        constexpr std::uint32_t SIZE = 128;
        const std::vector<std::uint8_t> values = marble_noise(SIZE);
        std::vector<std::uint8_t> rgba;
        rgba.reserve(values.size() * 4);
        // Equal channels leave the hue to the tint given at drawing. The alpha of 255 is relied on
        // by surface_opaque and by the opaque path of surface_alpha.
        for (std::uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, 255});
        noise = gfx::Texture::make(SIZE, SIZE, rgba, gfx::Filter::Nearest);
    }
    return *noise;
}

namespace {

// An empty answer means that the noise is to be drawn; surface_alpha and surface_opaque both read
// it so, which keeps their answers in step.
std::optional<gfx::Texture> surface_art(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Marble:
            return win("Win-marble");
        case SurfaceKind::Red:
            return win_scaled("Win-red", {1024, 1024, 1024}, {-20, -40, -100});
        case SurfaceKind::LightPaper:
            return paper_texture(false);
        case SurfaceKind::BoxPaper:
            return box_paper_texture();
        case SurfaceKind::BrownPaper:
            return paper_texture(true);
    }
    return std::nullopt;
}

}  // namespace

// Finding the answer may load and derive the picture, through the same caches the fill uses. A
// kind with art gives false even if its picture happens to be opaque.
bool surface_opaque(SurfaceKind kind) {
    // The noise is opaque and tiled edge to edge (tiles stop within half a
    // pixel of the far edges).
    return !surface_art(kind);
}

namespace {

// --- kept surfaces ------------------------------------------------------------
// An opaque surface drawn again where and as it was drawn before is copied
// back from the pixels it gave then, by a blit: on a software renderer about
// half the cost of drawing it. A surface is kept the second time it is seen
// in a row of draws, so that one that moves or grows is not copied each frame.

struct KeptKey {
    // Everything that decides the drawn pixels must be a member here, because a match puts old
    // pixels back without drawing. The floats are compared exactly, so the slightest move or tint
    // change is a miss.
    std::array<float, 4> rect{};
    std::array<float, 4> tint{};
    float scale = 0.0f;
    float perspective = 0.0f;
    float raster = 0.0f;
    gfx::TextureId texture = 0;
    gfx::IRect pixels;
    std::uint64_t window = 0;
    bool operator==(const KeptKey&) const = default;
};

// An entry holds only its key after the first draw and gains the copy at the second. If copying
// fails it stays without one, and the next matching draw tries again.
struct Kept {
    KeptKey key;
    std::optional<gfx::Texture> copy;
    // The copy top row first (see gfx::copy_rows_down); none when it could
    // not be made.
    std::optional<gfx::RenderTarget> rows_down;
};

// The most recently drawn first.
inline constinit local::Local<std::vector<Kept>> KEPT{[] { return std::vector<Kept>{}; }};
constexpr std::size_t KEPT_MOST = 24;

// Whether sharp draws now go straight to the window's batch as drawn.
bool plain_sharp() {
    return !sharp::CAPTURING.load(std::memory_order_relaxed) &&
           !sharp::BASE.slot().borrow()->has_value() &&
           sharp::retain::STATE.slot().borrow()->mode == sharp::retain::Mode::Idle;
}

// Where the tiles of `tile` end: a last strip under half a pixel is left.
float tiled_end(float from, float to, float step) {
    // With tiles of 50 from 0, a far edge at 100.3 ends at 100, since the strip of 0.3 is left
    // out, but an edge at 100.8 ends at 100.8. `step` must be above 0 or the loop would not end.
    float end = from;
    for (float at = from; at < to - 0.5f; at += step) end = at + std::min(step, to - at);
    return end;
}

// Draws the tiles, or copies them back when the same tiles were drawn here
// before.
void kept_tile(const gfx::Texture& texture, const gfx::Rect& rect, float scale, gfx::Color colour) {
    const float tw = static_cast<float>(texture.width()) * scale;
    const float th = static_cast<float>(texture.height()) * scale;
    std::optional<gfx::IRect> pixels;
    // The size test comes first because tiled_end needs a positive step; at least one pixel a tile
    // also bounds its number of rounds.
    if (tw >= 1.0f && th >= 1.0f && plain_sharp()) {
        const float right = tiled_end(rect.x, rect.x + rect.w, tw);
        const float bottom = tiled_end(rect.y, rect.y + rect.h, th);
        pixels = gfx::window_pixels({rect.x, rect.y, right - rect.x, bottom - rect.y});
    }
    if (!pixels) {
        tile(texture, rect, scale, colour);
        return;
    }
    const KeptKey key{{rect.x, rect.y, rect.w, rect.h},
                      {colour.r, colour.g, colour.b, colour.a},
                      scale,
                      sharp::PERSPECTIVE.slot(),
                      sharp::RASTER.slot(),
                      texture.id(),
                      *pixels,
                      gfx::window_generation()};
    std::vector<Kept>& kept = KEPT.slot();
    const auto it =
        std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.key == key; });
    if (it == kept.end()) {
        tile(texture, rect, scale, colour);
        // First sighting: only the key is noted. New entries go to the front, so the one dropped
        // beyond KEPT_MOST is the one drawn longest ago.
        kept.insert(kept.begin(), Kept{key, std::nullopt});
        if (kept.size() > KEPT_MOST) kept.pop_back();
        return;
    }
    // Moves the match to the front and keeps the order of the others: a, b, c, d with c matched
    // becomes c, a, b, d. Afterwards `it` no longer points at the match, hence kept.front().
    std::rotate(kept.begin(), it, it + 1);
    Kept& entry = kept.front();
    if (entry.rows_down && render_cache::ROWS_DOWN_COPIES.slot() &&
        gfx::blit_pixels(entry.rows_down->texture(), *pixels, true))
        return;
    if (entry.copy && gfx::blit_pixels(*entry.copy, *pixels)) return;
    tile(texture, rect, scale, colour);
    // Reached with a copy only when blitting it failed; the tiles have just been drawn instead,
    // and the copy is kept for the next time.
    if (entry.copy) return;
    const auto w = static_cast<std::uint32_t>(pixels->w);
    const auto h = static_cast<std::uint32_t>(pixels->h);
    gfx::Texture copy = gfx::Texture::make(w, h, {}, gfx::Filter::Nearest);
    // The window is read after tile() has drawn, so the copy holds this surface. It goes into the
    // entry only once the read succeeded, so an unfilled texture is never blitted.
    if (!gfx::copy_pixels(copy, *pixels)) return;
    entry.copy = std::move(copy);
    (void)gfx::refresh_rows_down(entry.rows_down, *entry.copy);
}

}  // namespace

void surface_alpha(const gfx::Rect& rect, SurfaceKind kind, float alpha) {
    struct Look {
        gfx::Color tint;
        bool capped;  // the tile scale is min(k, 1.4)
        std::array<float, 3> fallback;
    };
    // Indexed by the value of SurfaceKind, so the rows must stay in the order of the enum.
    // Fallback parts above 1, such as 1.075, are cut to 1 where they are used.
    static constexpr std::array<Look, 5> LOOKS{{
        {{1.0f, 1.0f, 1.0f, 1.0f}, true, {0.125f, 0.275f, 0.225f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, false, {0.375f, 0.075f, 0.05f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, true, {1.075f, 0.85f, 0.5625f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, false, {0.575f, 0.3125f, 0.125f}},
        {{0.37f, 0.265f, 0.02f, 1.0f}, true, {0.5625f, 0.375f, 0.15f}},
    }};
    // A value outside the enum takes the last row; surface_art gives nothing for it, so it is
    // filled with noise in the brown paper's colour.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(kind), 4);
    const Look& look = LOOKS[index];
    const std::optional<gfx::Texture> texture = surface_art(kind);
    // An opaque picture (the noise is one) at alpha 1, drawn without fog or
    // a blend material, writes opaque colour whatever lies under it.
    const bool opaque = alpha >= 1.0f && (!texture || texture->opaque()) &&
                        sharp::BLEND.slot().borrow()->empty() && sharp::FOG_CELL.slot()[0] <= 0.0f;
    // Has to be paired with the reset at the end: a return added in between would leave the flag
    // set for whatever is drawn next.
    if (opaque) gfx::set_opaque(true);
    const auto draw = [opaque](const gfx::Texture& t, const gfx::Rect& r, float scale,
                               gfx::Color c) {
        // Only opaque fills may be copied back. The result of a see-through one depends on what
        // lies under it, which the key does not hold.
        if (opaque) {
            kept_tile(t, r, scale, c);
        } else {
            tile(t, r, scale, c);
        }
    };
    if (texture) {
        const float scale = look.capped ? std::min(k(), 1.4f) : k();
        gfx::Color tint = look.tint;
        tint.a = alpha;
        draw(*texture, rect, scale, tint);
    } else {
        const gfx::Color colour{std::min(look.fallback[0], 1.0f), std::min(look.fallback[1], 1.0f),
                                std::min(look.fallback[2], 1.0f), alpha};
        // At scale 2 the 128-pixel noise tile covers 256 pixels, whatever the interface scale is.
        draw(noise_texture(), rect, 2.0f, colour);
    }
    if (opaque) gfx::set_opaque(false);
}

}  // namespace ui::chrome
