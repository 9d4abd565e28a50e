/*
 * Turns the explored cells of the fog, less a list of hidden ones, into a soft-edged darkness per
 * cell, kept as the alpha of a black texture with one texel per cell. FogShown::track compares
 * each call with the last and recomputes only around changed cells when few differ, or everything
 * through a summed-area table. FogShown::layer uploads the result when it changed, and the draw
 * functions stretch it over the map. fog_layer_over mixes in extra darkness on a second texture.
 * The functions that take a layer share the one FogShown in SHOWN, so its changed flag has to
 * survive whichever of them calls track first.
 */
#include "ui/draw/fog_shown.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/siphash.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "rules/map/fog.h"
#include "runtime/frame_probe.h"

namespace ui::minimap {

namespace {

// The rule's darkness from the dark count of the 5 x 5 window and whether
// the cell and its 3 x 3 neighbourhood hold anything dark.
std::uint8_t rule(std::uint32_t dark, std::uint32_t cells, bool self_dark, bool near_dark) {
    // At a straight edge between dark and visible, the first dark cell has 15 of 25 dark: f = 0.6,
    // t = 0.8, giving 228. The visible cell beside it has 10 of 25 and gets 90, the next one 5 of
    // 25 and gets 0. Up to a fifth dark gives 0 and from 0.7 on the full 255, with a smooth step
    // between. The count of cells must not be 0, which holds as the window includes the cell
    // itself.
    const double f = static_cast<double>(dark) / static_cast<double>(cells);
    const double t = std::clamp((f - 0.2) * 2.0, 0.0, 1.0);
    const double v = std::clamp(std::round((3.0 - 2.0 * t) * t * t * 255.0), 0.0, 255.0);
    const auto byte = static_cast<std::uint8_t>(v);
    if (self_dark) return byte;
    // A visible cell stays at 170 or less however much surrounds it, and is clear when nothing
    // dark touches it. Sixteen dark cells in the outer ring alone would otherwise give 245.
    return near_dark ? std::min<std::uint8_t>(byte, 170) : 0;
}

// Fills the summed-area table of a w x h grid from dark(x, y).
template <class Dark>
void sum_table(std::vector<std::uint32_t>& table, std::int32_t w, std::int32_t h, Dark&& dark) {
    // One extra row and column of zeros in front let the lookups at the grid's top and left edges
    // work without special cases.
    const std::size_t stride = static_cast<std::size_t>(w) + 1;
    table.assign(stride * (static_cast<std::size_t>(h) + 1), 0);
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint32_t row = 0;
        for (std::int32_t x = 0; x < w; ++x) {
            row += dark(x, y) ? 1 : 0;
            // Holds the dark cells in rows 0 to y and columns 0 to x: this row's running count
            // plus the total of the rows above.
            table[(y + 1) * stride + x + 1] = table[y * stride + x + 1] + row;
        }
    }
}

// The rule for every cell of a w x h grid, through its summed-area table.
template <class Dark>
void rule_all(std::vector<std::uint8_t>& out, std::vector<std::uint32_t>& table, std::int32_t w,
              std::int32_t h, Dark&& dark) {
    sum_table(table, w, h, dark);
    const std::size_t stride = static_cast<std::size_t>(w) + 1;
    // Counts the dark cells within k steps by four lookups, whatever the window's size. The window
    // is clipped to the grid and cells reports what is left, so a corner cell is judged by 9
    // cells, not 25, and the edge of the map doesn't look brighter or darker for it.
    const auto count = [&](std::int32_t x, std::int32_t y, std::int32_t k, std::uint32_t& cells) {
        const std::int32_t x0 = std::max(x - k, 0), y0 = std::max(y - k, 0);
        const std::int32_t x1 = std::min(x + k + 1, w), y1 = std::min(y + k + 1, h);
        cells = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
        // The unsigned differences may wrap on the way, but the sum comes out right.
        return table[y1 * stride + x1] - table[y0 * stride + x1] - table[y1 * stride + x0] +
               table[y0 * stride + x0];
    };
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint32_t cells = 0, near_cells = 0;
            const std::uint32_t dark5 = count(x, y, 2, cells);
            const std::uint32_t dark3 = count(x, y, 1, near_cells);
            out[static_cast<std::size_t>(y) * w + x] = rule(dark5, cells, dark(x, y), dark3 > 0);
        }
    }
}

bool bit(const std::vector<std::uint64_t>& bits, std::size_t i) {
    // Cells are numbered row by row, 64 to a word, lowest bit first.
    return (bits[i / 64] >> (i % 64) & 1) != 0;
}

std::optional<Box> box_of(const std::vector<std::uint8_t>& rgba, std::int32_t w, std::int32_t h,
                          bool (*keep)(std::uint8_t)) {
    std::optional<Box> box;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            // Looks at the alpha byte only; the colour bytes are 0 in both pictures it is used on.
            // If no cell passes, the box stays unset.
            if (!keep(rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3])) continue;
            grow(box, x, y);
        }
    }
    return box;
}

bool some_dark(std::uint8_t a) {
    return a != 0;
}
bool not_full(std::uint8_t a) {
    return a != 255;
}

}  // namespace

std::vector<std::uint8_t> darkness(const rules::fog::Fog& fog) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint32_t> table;
    const std::int32_t w = std::max(fog.width, 0), h = std::max(fog.height, 0);
    // Works the whole grid out from scratch, with the same rule as track but without its state.
    rule_all(out, table, w, h, [&](std::int32_t x, std::int32_t y) { return !fog.explored(x, y); });
    return out;
}

std::vector<std::uint8_t> darkness_of(std::int32_t w, std::int32_t h, const rules::fog::Fog& fog,
                                      const TileSet& hidden) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint32_t> table;
    // The grid here has the caller's size, not the fog's, and a negative size counts as empty.
    w = std::max(w, 0);
    h = std::max(h, 0);
    rule_all(out, table, w, h, [&](std::int32_t x, std::int32_t y) {
        return !fog.explored(x, y) || hidden.contains(Tile{x, y});
    });
    return out;
}

std::uint64_t held_key(std::span<const Tile> hidden) {
    // The usual case, no hidden cells, costs no hashing and leaves the key in track as it is.
    if (hidden.empty()) return 0;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(8 + hidden.size() * 8);
    const auto put = [&](std::uint64_t v, int n) {
        // Bytes are taken out by shifting, lowest first, so the result doesn't depend on the
        // machine's byte order. Tiles are hashed in list order, so the same tiles in another order
        // make a different key, which costs a new comparison in track but not a wrong picture.
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(hidden.size(), 8);
    for (const Tile& t : hidden) {
        put(static_cast<std::uint32_t>(t.x), 4);
        put(static_cast<std::uint32_t>(t.y), 4);
    }
    return base::sip_hash(base::SipKey{}, bytes, 1, 3);
}

bool FogShown::track(const rules::fog::Fog& fog, std::span<const Tile> hidden_cells) {
    const std::int32_t n = std::max(fog.width, 0), m = std::max(fog.height, 0);
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
    // Covers all that can alter the picture at one size: the fog's generation, the hidden cells
    // and, as the top bit, whether the fog is on.
    const std::uint64_t new_key =
        fog.generation.value ^ held_key(hidden_cells) ^ (fog.enabled ? std::uint64_t{1} << 63 : 0);
    const bool same_size = static_cast<std::uint32_t>(n) == width &&
                           static_cast<std::uint32_t>(m) == height && values.size() == cells;
    // Reports a change once and clears it. With an unchanged key the answer can still be true,
    // when fog_layer_over has set the flag again for the plain layer.
    const auto take = [this] { return std::exchange(changed, false); };
    if (same_size && new_key == key) return take();

    // After a resize the old darkness belongs to other cells, so nothing of it can be built upon.
    bool full = !same_size;
    if (!same_size) {
        plain.assign(cells * 4, 0);
        values.assign(cells, 0.0f);
        width = static_cast<std::uint32_t>(n);
        height = static_cast<std::uint32_t>(m);
    }

    // Rounded up: 100 cells need 2 words.
    const std::size_t words = (cells + 63) / 64;
    hidden.assign(words, 0);
    for (const Tile& t : hidden_cells) {
        // A tile outside the grid is dropped; its index could otherwise land in another row or
        // beyond the words.
        if (t.x < 0 || t.y < 0 || t.x >= n || t.y >= m) continue;
        const std::size_t i = static_cast<std::size_t>(t.y) * n + t.x;
        hidden[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    next.assign(words, 0);
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t explored =
            !fog.enabled ? ~std::uint64_t{0} : (w < fog.bits.size() ? fog.bits[w] : 0);
        next[w] = explored & ~hidden[w];
    }
    // Clears the bits past the last cell, with 100 cells keeping 36 in the second word. Left in,
    // they could differ from the last call and name cells that don't exist. The test also avoids a
    // shift that would do nothing useful for a full last word.
    if (cells % 64 != 0 && words > 0) next[words - 1] &= (std::uint64_t{1} << (cells % 64)) - 1;

    const auto visible_at = [this, n](std::int32_t x, std::int32_t y) {
        return bit(next, static_cast<std::size_t>(y) * n + x);
    };
    const auto set_cell = [this](std::size_t i, std::uint8_t d) {
        const float f = static_cast<float>(d);
        if (values[i] != f) values[i] = f;
        // Only a byte that really differs sets the flag, so a new key with the same picture causes
        // no upload.
        if (plain[i * 4 + 3] != d) {
            plain[i * 4 + 3] = d;
            changed = true;
        }
    };

    // Stepwise work needs a comparable last state: the same size, and the fog on both now and at
    // the last call, which is what the member enabled still holds here.
    if (!full && fog.enabled && enabled && next.size() == visible.size()) {
        std::optional<Box> box;
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t diff = next[w] ^ visible[w];
            while (diff != 0) {
                // Visits just the set bits: the lowest one gives the cell, and the next line
                // removes it. The loop condition matters, as __builtin_ctzll is undefined for 0.
                const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(diff));
                diff &= diff - 1;
                const auto x = static_cast<std::int32_t>(i % n),
                           y = static_cast<std::int32_t>(i / n);
                grow(box, x, y);
            }
        }
        // No differing cell means the key changed but the visible cells didn't, and the darkness
        // stands.
        if (box) {
            // A cell influences the 5 x 5 windows up to two cells away, so a margin of three takes
            // in each cell whose darkness can change.
            const Box grown{std::max(box->x0 - 3, 0), std::max(box->y0 - 3, 0),
                            std::min(box->x1 + 3, n), std::min(box->y1 + 3, m)};
            const std::size_t area = static_cast<std::size_t>(grown.x1 - grown.x0) *
                                     static_cast<std::size_t>(grown.y1 - grown.y0);
            // Past a quarter of the grid the table is used instead of up to 25 reads per cell. In
            // a grid of 100 x 100, a box of 50 x 50 is still done stepwise and one of 51 x 50 is
            // not.
            if (cells < 4 * area) {
                full = true;
            } else {
                for (std::int32_t y = grown.y0; y < grown.y1; ++y) {
                    for (std::int32_t x = grown.x0; x < grown.x1; ++x) {
                        std::uint32_t dark5 = 0, cells5 = 0;
                        bool near_dark = false;
                        // Counts the clipped window directly and must agree with count in
                        // rule_all, or cells would change shade depending on which path reached
                        // them.
                        for (std::int32_t yy = std::max(y - 2, 0); yy < std::min(y + 3, m); ++yy) {
                            for (std::int32_t xx = std::max(x - 2, 0); xx < std::min(x + 3, n);
                                 ++xx) {
                                ++cells5;
                                if (visible_at(xx, yy)) continue;
                                ++dark5;
                                if (std::abs(xx - x) <= 1 && std::abs(yy - y) <= 1)
                                    near_dark = true;
                            }
                        }
                        const std::size_t i = static_cast<std::size_t>(y) * n + x;
                        const std::uint8_t d = rule(dark5, cells5, !visible_at(x, y), near_dark);
                        ++recomputed;
                        if (darkness[i] == d) continue;
                        darkness[i] = d;
                        set_cell(i, d);
                    }
                }
            }
        }
    } else {
        full = true;
    }

    if (full) {
        // Computed into scratch and swapped, so both buffers keep their storage for the next time.
        rule_all(scratch, table, n, m,
                 [&](std::int32_t x, std::int32_t y) { return !visible_at(x, y); });
        std::swap(darkness, scratch);
        recomputed += cells;
        // Each cell still goes through set_cell, so even a full pass reports a change only where a
        // byte moved.
        for (std::size_t i = 0; i < cells; ++i) set_cell(i, darkness[i]);
    }

    // Comes after both paths, since the stepwise one compares against the old visible. The old
    // words become the buffer that next overwrites on the following call.
    std::swap(visible, next);
    enabled = fog.enabled;
    key = new_key;
    return take();
}

namespace {

// The layers' textures of the closed window go with it; what the layers
// track stays.
void drop_textures() {
    // With the textures gone, the next layer call makes a new one from the kept bytes even if
    // track reports no change.
    FogShown& shown = SHOWN.slot();
    shown.plain_texture.reset();
    shown.merged_texture.reset();
}

}  // namespace

std::optional<FogLayer> FogShown::layer(const rules::fog::Fog& fog,
                                        std::span<const Tile> hidden_cells) {
    // The comma expression in a static's initialiser registers the hook at the first call and not
    // again here.
    static const bool hooked = (gfx::on_window_close(drop_textures), true);
    (void)hooked;
    // Must run before the size test, because track is what sets width and height.
    const bool fresh = track(fog, hidden_cells);
    if (width == 0 || height == 0) return std::nullopt;
    const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
    if (plain_texture && plain_texture->width() == width && plain_texture->height() == height) {
        // The boxes describe the uploaded picture, so they are renewed only along with it and
        // otherwise returned from the last upload.
        if (fresh) {
            plain_texture->update(plain);
            any_dark = box_of(plain, w, h, some_dark);
            not_black = box_of(plain, w, h, not_full);
            ++uploads;
            frame_probe::tex_rebuilt();
        }
    } else {
        // A missing or differently sized texture is filled from the bytes whatever fresh says, as
        // it has no earlier content to keep.
        plain_texture = gfx::Texture::make(width, height, plain, gfx::Filter::Linear);
        any_dark = box_of(plain, w, h, some_dark);
        not_black = box_of(plain, w, h, not_full);
        ++uploads;
        frame_probe::tex_rebuilt();
    }
    return FogLayer{*plain_texture, any_dark, not_black};
}

std::optional<std::pair<gfx::Texture, std::optional<Box>>> fog_layer_box(
    const rules::fog::Fog& fog, std::span<const Tile> hidden) {
    // With the fog off there is no layer at all, not even for hidden cells.
    if (!fog.enabled || fog.width < 1 || fog.height < 1) return std::nullopt;
    auto layer = SHOWN.slot().layer(fog, hidden);
    if (!layer) return std::nullopt;
    return std::pair{layer->texture, layer->any_dark};
}

void draw_fog_boxed(const rules::fog::Fog& fog, std::span<const Tile> hidden, float left, float top,
                    float right, float bottom) {
    const auto layer = fog_layer_box(fog, hidden);
    // An unset box means that no cell is dark, and drawing a clear texture would be wasted.
    if (!layer || !layer->second) return;
    // The divisions are fine here, as fog_layer_box gives nothing for a width or height below 1.
    const float cw = (right - left) / static_cast<float>(fog.width);
    const float ch = (bottom - top) / static_cast<float>(fog.height);
    const Box& b = *layer->second;
    // One cell more on each side, within the grid, because linear filtering lets a dark cell fade
    // into its neighbour and a tight box would cut that off. With cells 10 pixels wide and b.x0 =
    // 10, drawing starts at column 9, 90 pixels right of left.
    const std::int32_t sx0 = std::max(b.x0 - 1, 0), sy0 = std::max(b.y0 - 1, 0);
    const std::int32_t sx1 = std::min(fog.width, b.x1 + 1), sy1 = std::min(fog.height, b.y1 + 1);
    gfx::DrawTextureParams params;
    params.source = gfx::Rect{static_cast<float>(sx0), static_cast<float>(sy0),
                              static_cast<float>(sx1 - sx0), static_cast<float>(sy1 - sy0)};
    params.dest_size =
        gfx::Vec2{cw * static_cast<float>(sx1 - sx0), ch * static_cast<float>(sy1 - sy0)};
    gfx::draw_texture_ex(layer->first, left + cw * static_cast<float>(sx0),
                         top + ch * static_cast<float>(sy0), gfx::WHITE, params);
}

std::optional<std::pair<gfx::Texture, std::optional<Box>>> fog_layer_over(
    const rules::fog::Fog& fog, std::span<const Tile> hidden, std::span<const float> extra) {
    if (!fog.enabled || fog.width < 1 || fog.height < 1) return std::nullopt;
    // A second static beside the one in layer, as either function may run first; resetting the
    // textures twice changes nothing.
    static const bool hooked = (gfx::on_window_close(drop_textures), true);
    (void)hooked;
    FogShown& shown = SHOWN.slot();
    // The plain layer still has to see the change.
    if (shown.track(fog, hidden)) shown.changed = true;
    const std::size_t cells = shown.values.size();
    shown.merged.assign(cells * 4, 0);
    for (std::size_t i = 0; i < cells; ++i) {
        const float d = shown.values[i];
        // Cells beyond the end of extra get no additional darkness, so a short or empty span is
        // allowed.
        const float e = i < extra.size() ? extra[i] : 0.0f;
        // The light let through by both layers is multiplied, so the sum can't pass full black for
        // values of e from 0 to 1. With d = 51 and e = 0.5, 0.8 * 0.5 = 0.4 gets through and the
        // alpha is 153.
        const float a = std::round((1.0f - (1.0f - e) * (1.0f - d / 255.0f)) * 255.0f);
        shown.merged[i * 4 + 3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
    }
    if (shown.merged_texture && shown.merged_texture->width() == shown.width &&
        shown.merged_texture->height() == shown.height) {
        // Uploaded on each call, as the key in track knows nothing about extra.
        shown.merged_texture->update(shown.merged);
    } else {
        shown.merged_texture =
            gfx::Texture::make(shown.width, shown.height, shown.merged, gfx::Filter::Linear);
    }
    // The box is taken from the merged picture, since extra can darken cells that are clear in the
    // plain one.
    return std::pair{*shown.merged_texture,
                     box_of(shown.merged, static_cast<std::int32_t>(shown.width),
                            static_cast<std::int32_t>(shown.height), some_dark)};
}

void draw_fog_extended(const rules::fog::Fog& fog, std::span<const Tile> hidden, gfx::Rect dest,
                       gfx::Rect source) {
    if (!fog.enabled || fog.width < 1 || fog.height < 1) return;
    auto layer = SHOWN.slot().layer(fog, hidden);
    if (!layer) return;
    // With clamping, a source that reaches past the grid repeats the outermost cells, so the fog
    // carries on beyond the map's edge. It is set on each call because layer may just have made a
    // new texture.
    layer->texture.set_wrap(gfx::Wrap::Clamp);
    gfx::DrawTextureParams params;
    // Given in texels, which are cells here, and not limited to the grid.
    params.source = source;
    params.dest_size = gfx::Vec2{dest.w, dest.h};
    gfx::draw_texture_ex(layer->texture, dest.x, dest.y, gfx::WHITE, params);
}

}  // namespace ui::minimap
