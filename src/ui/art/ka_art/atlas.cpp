// The map-object atlas: packing, visible boxes, reduced copies and the side
// tables of the building sprites.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/panic.h"
#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "ka/cards.h"
#include "ka/lights.h"
#include "ka/windows.h"
#include "runtime/diag.h"
#include "ui/art/atlas_cut.h"
#include "ui/art/ka_art/holiday.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/living.h"
#include "ui/art/ka_art/state.h"
#include "ui/draw/sprite_alpha.h"

namespace ui::ka_art {

namespace {

float f(std::uint32_t v) {
    return static_cast<float>(v);
}

}  // namespace

// Packs the pictures and trims each one; slots[i] belongs to pictures[i], which callers rely on
// when they index both. The pointers must not be null. Nothing is returned when the packer finds
// no place for them.
std::optional<Cut> cut_pictures(std::span<const ka::gfx::Image* const> pictures,
                                std::span<const std::optional<std::vector<std::uint8_t>>> masks,
                                std::uint32_t width) {
    std::vector<std::reference_wrapper<const ka::gfx::Image>> refs;
    refs.reserve(pictures.size());
    for (const ka::gfx::Image* p : pictures) refs.emplace_back(*p);
    auto packed = ka::atlas::pack_atlas(refs, width);
    if (!packed) return std::nullopt;
    Cut cut{std::move(packed->image), {}};
    cut.slots.reserve(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const ka::gfx::Image& picture = *pictures[i];
        std::optional<std::span<const std::uint8_t>> mask;
        // masks may be shorter than pictures or empty; a picture without a mask is trimmed by its
        // alpha alone.
        if (i < masks.size() && masks[i]) mask = std::span<const std::uint8_t>(*masks[i]);
        const atlas_cut::Box box = atlas_cut::picture_box(picture, mask);
        const ka::atlas::Position at = packed->positions[i];
        const std::uint32_t bw = box.x1 - box.x0;
        const std::uint32_t bh = box.y1 - box.y0;
        Slot s;
        // src addresses only the trimmed part inside the packed page, while origin below is where
        // the untrimmed picture would start. With at.x = 200 and box.x0 = 5, src starts at 205 and
        // origin at 200.
        s.src = {f(at.x + box.x0), f(at.y + box.y0), f(bw), f(bh)};
        s.offset = {f(box.x0), f(box.y0)};
        s.size = {f(bw), f(bh)};
        s.origin = {f(at.x), f(at.y)};
        s.full_size = {f(picture.width), f(picture.height)};
        // Both sizes are equal here. For the reduced copies stack_copies later replaces full_size
        // with the unreduced picture's size and leaves atlas_size in page pixels.
        s.atlas_size = s.full_size;
        cut.slots.push_back(s);
    }
    return cut;
}

// Averages blocks of n x n pixels. Sizes round up so that a remainder keeps its own column or row:
// width 5 with n = 2 gives 3 columns, the last one averaged from a single source column.
ka::gfx::Image downscale(const ka::gfx::Image& picture, std::uint32_t n) {
    if (n == 0) base::panic("downscale: a factor of 0");
    const std::uint32_t w = (picture.width + n - 1) / n;
    const std::uint32_t h = (picture.height + n - 1) / n;
    ka::gfx::Image out = ka::gfx::Image::blank(w, h);
    for (std::uint32_t Y = 0; Y < h; ++Y) {
        // Blocks at the lower and right edges are cut to the picture. Because w and h were rounded
        // up, each block still holds at least one pixel, so count is not 0 in the division.
        const std::uint32_t y1 = std::min(Y * n + n, picture.height);
        for (std::uint32_t X = 0; X < w; ++X) {
            const std::uint32_t x1 = std::min(X * n + n, picture.width);
            std::array<std::uint64_t, 4> sum{};
            std::uint64_t count = 0;
            for (std::uint32_t y = Y * n; y < y1; ++y) {
                const std::uint8_t* row = picture.rgba.data() + std::size_t{y} * picture.width * 4;
                for (std::uint32_t x = X * n; x < x1; ++x) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[std::size_t{x} * 4 + c];
                    ++count;
                }
            }
            std::uint8_t* px = out.rgba.data() + (std::size_t{Y} * w + X) * 4;
            // Every channel is averaged on its own and rounded down; the colours are not weighted
            // by alpha.
            for (int c = 0; c < 4; ++c) px[c] = static_cast<std::uint8_t>(sum[c] / count);
        }
    }
    return out;
}

// Puts the full, half and quarter pages under each other in one picture, so that one texture
// serves all three. If the stack is too large, the full page comes back alone and without pairs.
Copies stack_copies(ka::gfx::Image packed, const Cut& half, const Cut& quarter,
                    std::span<const Slot> full, std::int64_t gl_limit) {
    // Raises zero and negative limits to 1, so the cast to unsigned below cannot turn a negative
    // limit into a huge one.
    const std::int64_t limit = gl_limit < 2 ? 1 : gl_limit;
    const std::uint32_t width = packed.width;
    // Summed in 64 bits, and compared with the limit before the height is narrowed to 32 bits.
    const std::uint64_t stacked =
        std::uint64_t{packed.height} + half.picture.height + quarter.picture.height;
    if (width > limit || stacked > static_cast<std::uint64_t>(limit)) {
        diag::log(fmt::format(
            "sprite copies: the stacked atlas {}x{} passes the GL limit {}; full sprites only",
            width, stacked, limit));
        return {std::move(packed), std::nullopt};
    }
    // First row of each copy page. Heights of 1000, 500 and 250 put the half page at row 1000, the
    // quarter page at 1500 and the end at 1750.
    const std::uint32_t half_row = packed.height;
    const std::uint32_t quarter_row = packed.height + half.picture.height;
    ka::gfx::Image out;
    out.width = width;
    out.height = static_cast<std::uint32_t>(stacked);
    // The full page stays at row 0, so the slots cut from it remain valid. Plain appending stacks
    // the pages only while all three share one row width; lod_copies hands the packer packed.width
    // for both copies.
    out.rgba = std::move(packed.rgba);
    out.rgba.insert(out.rgba.end(), half.picture.rgba.begin(), half.picture.rgba.end());
    out.rgba.insert(out.rgba.end(), quarter.picture.rgba.begin(), quarter.picture.rgba.end());
    out.rgba.resize(std::size_t{width} * out.height * 4, 0);

    // Moves a copy's slot down to its page and scales offset and size back to full-picture units;
    // src and atlas_size stay in reduced pixels. A quarter slot with offset 3 and size 10 becomes
    // offset 12 and size 40 while src still spans 10 pixels.
    const auto moved = [](Slot s, std::uint32_t row, float n, const Slot& whole) {
        s.src[1] += f(row);
        s.origin[1] += f(row);
        for (float& v : s.offset) v *= n;
        for (float& v : s.size) v *= n;
        s.full_size = whole.full_size;
        return s;
    };
    std::vector<SlotPair> pairs;
    pairs.reserve(full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        // half.slots and quarter.slots must each hold at least as many slots as full, in the same
        // sprite order.
        pairs.emplace_back(moved(half.slots[i], half_row, 2.0f, full[i]),
                           moved(quarter.slots[i], quarter_row, 4.0f, full[i]));
    }
    diag::log(fmt::format("map atlas copies 1/2 and 1/4 stacked: {}x{} (GL limit {})", width,
                          stacked, limit));
    return {std::move(out), std::move(pairs)};
}

// Builds the 1/2 and 1/4 pages and stacks them under the full one. packed is moved only on the way
// out, because its width is still read for each level.
Copies lod_copies(std::span<const ka::gfx::ObjectSprite> sprites, ka::gfx::Image packed,
                  std::span<const Slot> slots, std::int64_t gl_limit) {
    std::array<std::optional<Cut>, 2> pages;
    const std::array<std::uint32_t, 2> factors = {2, 4};
    for (std::size_t level = 0; level < 2; ++level) {
        const std::uint32_t n = factors[level];
        std::vector<ka::gfx::Image> reduced;
        reduced.reserve(sprites.size());
        for (const ka::gfx::ObjectSprite& s : sprites) reduced.push_back(downscale(s.image, n));
        // The pointers are taken once reduced is complete, and reduced lives until cut_pictures
        // has copied the pixels into the page.
        std::vector<const ka::gfx::Image*> ptrs;
        ptrs.reserve(reduced.size());
        for (const ka::gfx::Image& r : reduced) ptrs.push_back(&r);
        // No masks are passed, so a copy's box follows the reduced alpha alone and need not match
        // the full sprite's box.
        pages[level] = cut_pictures(ptrs, {}, packed.width);
        if (!pages[level]) {
            diag::log(
                fmt::format("sprite copies 1/{} do not fit the atlas width; full sprites only", n));
            // One level that does not fit drops both; a half copy is not kept without its quarter
            // copy.
            return {std::move(packed), std::nullopt};
        }
    }
    return stack_copies(std::move(packed), *pages[0], *pages[1], slots, gl_limit);
}

OptTexture sprite_texture(const KaArt& art, std::string_view label, const ka::gfx::Image& picture) {
    OptTexture texture = art.make_texture(label, picture.width, picture.height, picture.rgba);
    // The mask is registered only for a texture that was really made, since it is tied to that
    // texture.
    if (texture) sprite_alpha::register_mask(*texture, picture.width, picture.height, picture.rgba);
    return texture;
}

// Derives a cloth's phase from its position by integer mixing instead of a random source, so the
// same position gives the same phase on each run. The unsigned multiplications are meant to wrap.
Cloth cloth_of(std::uint64_t position, const std::array<float, 4>& box, std::uint32_t width) {
    constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;
    std::uint64_t z = position + GOLDEN;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    std::uint64_t s = (z ^ 0x5EEDull) + GOLDEN;
    s = (s ^ (s >> 30)) * 0xBF58476D1CE4E5B9ull;
    s = (s ^ (s >> 27)) * 0x94D049BB133111EBull;
    Cloth c;
    c.box = box;
    // Takes the top 24 bits, which a float holds exactly, scales them to 0 up to just under 1 and
    // then to one full turn. The second round can do without a last xor-shift by 31, as that would
    // change only bits below 33.
    c.phase = static_cast<float>(s >> 40) * 0x1p-24f * 6.2831855f;
    const float centre = static_cast<float>(width) * 0.5f;
    // True when box[0] lies farther from the picture's middle than box[2]. With width 100 and the
    // values 10 and 30 the distances are 40 and 20, so it is true; equal distances give false.
    c.side = std::abs(box[0] - centre) > std::abs(box[2] - centre);
    return c;
}

// Built-in cards win over those in the overlay, which come from the cache or the depth service.
// The leading 1 is the building kind that build_atlas tests for.
const Cards* Atlas::building_cards(std::uint8_t first, std::uint8_t second) const {
    if (!cards_on) return nullptr;
    const Triple t{1, first, second};
    if (auto it = cards.find(t); it != cards.end()) return it->second;
    return overlay.get(t);
}

// Packs the sprites, uploads one texture and then fills the side tables for the buildings. masks,
// keys, slots and flags all run parallel to sprites, so its order must not change in between.
std::optional<Atlas> build_atlas(const KaArt& art) {
    const std::vector<ka::gfx::ObjectSprite>& sprites = art.object_sprites().sprites;
    std::vector<std::optional<std::vector<std::uint8_t>>> masks(sprites.size());
    std::vector<std::uint64_t> keys(sprites.size(), 0);
    std::vector<const ka::gfx::Image*> pictures;
    pictures.reserve(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        pictures.push_back(&sprites[i].image);
        // Other kinds keep key 0 and no mask; the building loop further down skips them as well,
        // so their key is not looked up.
        if (sprites[i].kind != 1) continue;
        keys[i] = ka::cards::sprite_key(sprites[i].image);
        masks[i] = ka::windows::emissive(sprites[i].image, ka::windows::boxes_of(keys[i]));
    }
    auto cut = cut_pictures(pictures, masks, ATLAS_WIDTH);
    if (!cut) {
        diag::log("Kovendar Ages art: map objects do not fit an atlas");
        return std::nullopt;
    }
    // Only the picture is moved out of cut. Its slots are read again for the rect table and for
    // cropping the cleared pictures.
    Copies copies = lod_copies(sprites, std::move(cut->picture), cut->slots, art.texture_limit());
    OptTexture texture = sprite_texture(art, "map atlas", copies.picture);
    if (!texture) return std::nullopt;
    diag::log(fmt::format("map atlas: {}x{} ({} bytes)", copies.picture.width,
                          copies.picture.height, copies.picture.rgba.size()));

    std::vector<std::pair<Triple, Slot>> entries;
    entries.reserve(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i)
        entries.emplace_back(triple_of(sprites[i]), cut->slots[i]);
    Atlas atlas{.rects = RectTable<Slot>::from_entries(entries),
                .texture = *texture,
                .width = copies.picture.width,
                .height = copies.picture.height};
    atlas.cards_on = art.cards_on();
    // Without pairs the copies table stays unset and the atlas works with full sprites alone.
    if (copies.pairs) {
        std::vector<std::pair<Triple, SlotPair>> pairs;
        pairs.reserve(sprites.size());
        for (std::size_t i = 0; i < sprites.size(); ++i)
            pairs.emplace_back(triple_of(sprites[i]), (*copies.pairs)[i]);
        atlas.copies = RectTable<SlotPair>::from_entries(pairs);
    }

    const ka::cards::CardMap& builtin_cards = ka::cards::builtin();
    const auto& one_card = ka::cards::builtin_one_card();
    const ka::lights::LightMap& sprite_lights = art.sprite_lights();
    atlas.flags.resize(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const ka::gfx::ObjectSprite& sprite = sprites[i];
        if (sprite.kind != 1) continue;
        const ka::gfx::Image& picture = sprite.image;
        const Triple triple = triple_of(sprite);
        SpriteFlags& flags = atlas.flags[i];
        flags.building = true;

        const auto card = builtin_cards.find(keys[i]);
        // The key alone is not enough: the entry must also have been made for a picture of this
        // size. The lights below are tested the same way.
        const bool has_cards = card != builtin_cards.end() && card->second.w == picture.width &&
                               card->second.h == picture.height;
        // Stores a pointer into the built-in map, not a copy, so the atlas relies on that map
        // staying in place.
        if (has_cards) atlas.cards[triple] = &card->second.cards;

        const auto lights = sprite_lights.find(keys[i]);
        if (lights != sprite_lights.end() && lights->second.w == picture.width &&
            lights->second.h == picture.height) {
            const std::vector<ka::lights::LightPoint>& points = lights->second.points;
            std::vector<holiday::RoundPoint> rounded;
            rounded.reserve(points.size());
            for (const ka::lights::LightPoint& p : points) {
                holiday::RoundPoint r{p.kind, {}};
                // lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
                for (std::size_t k = 0; k < 4; ++k)
                    r.box[k] = static_cast<std::int32_t>(std::lround(p.box[k]));
                rounded.push_back(r);
            }
            auto garland = holiday::garland_points(rounded);
            if (!garland.empty()) atlas.garlands[triple] = std::move(garland);

            Living living;
            std::vector<ka::lights::LightPoint> flags_drawn;
            for (std::size_t j = 0; j < points.size(); ++j) {
                if (points[j].kind == ka::lights::Kind::Chimney) {
                    living.parts.push_back(points[j].box);
                } else if (points[j].kind == ka::lights::Kind::Flag &&
                           living::cloth_look(picture, points[j])) {
                    // j counts all light points, not just flags, so a cloth's phase does not shift
                    // when an earlier flag is rejected by cloth_look.
                    living.cloth.push_back(cloth_of(j, points[j].box, picture.width));
                    // Collects exactly the flags that got a cloth, so only these are handed to
                    // living::cleared.
                    flags_drawn.push_back(points[j]);
                }
            }
            if (!living.parts.empty() || !living.cloth.empty()) {
                if (!living.cloth.empty()) {
                    const Slot& s = cut->slots[i];
                    // The slot's offset and size are whole pixel counts, so casting back recovers
                    // the box of picture_box. The cleared picture then has the same size as the
                    // sprite's trimmed part.
                    const atlas_cut::Box box{static_cast<std::uint32_t>(s.offset[0]),
                                             static_cast<std::uint32_t>(s.offset[1]),
                                             static_cast<std::uint32_t>(s.offset[0] + s.size[0]),
                                             static_cast<std::uint32_t>(s.offset[1] + s.size[1])};
                    living.cleared = atlas_cut::crop(living::cleared(picture, flags_drawn), box);
                }
                atlas.living[triple] = std::move(living);
            }
        }

        // Exactly one of these cases applies, built-in data first. A one-card sprite counts as
        // known although it has no entry in cards, which keeps it out of pending; the cache is
        // asked only when nothing built in matches.
        if (has_cards) {
            flags.known_cards = true;
        } else if (one_card.contains(keys[i])) {
            flags.known_cards = true;
        } else if (auto hit = art.depth().cached(picture)) {
            atlas.overlay.insert(triple, std::move(*hit));
            flags.cached = true;
        }
    }
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SpriteFlags& fl = atlas.flags[i];
        // What is left are buildings whose cards have yet to be computed. Their sprite indices are
        // queued in order for depth_tick.
        if (fl.building && !fl.known_cards && !fl.cached) atlas.pending.push_back(i);
    }
    art.depth().set_unknown(atlas.pending.size());
    return atlas;
}

// The outer optional records that a build was tried, the inner one whether it worked. A failed
// build is therefore remembered and not repeated on each call.
const Atlas* KaArt::atlas() const {
    if (!state_->atlas) state_->atlas = build_atlas(*this);
    return *state_->atlas ? &**state_->atlas : nullptr;
}

}  // namespace ui::ka_art
