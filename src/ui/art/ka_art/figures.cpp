// Unit figures: 64-frame sheets, their shadow sheets and the shadow atlas of
// the map objects.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "ka/atlas.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/state.h"
#include "ui/draw/shadow.h"

namespace ui::ka_art {

namespace {

constexpr std::uint32_t FRAMES = 64;
// 64 frames at 8 a row make 8 rows, so a sheet of square frames is itself square and one side
// length describes it.
constexpr std::uint32_t PER_ROW = 8;
constexpr std::uint32_t SHADOW_BLUR = 3;

// Writes px to each pixel. The shadow code uses it with white at alpha 0, so colour stays constant
// and only the alpha channel carries the shape.
ka::gfx::Image filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    ka::gfx::Image out;
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::memcpy(&out.rgba[i], px.data(), 4);
    return out;
}

// Writes `alpha` (w bytes a row) into the alpha channel of the w x h box at
// (x, y) of `sheet`.
void put_alpha(ka::gfx::Image& sheet, std::uint32_t x, std::uint32_t y, std::uint32_t w,
               std::uint32_t h, std::span<const std::uint8_t> alpha) {
    // The box must lie inside the sheet, as its bounds are not tested here. An alpha span that is
    // too short ends the writing early and leaves the remaining pixels as they were.
    for (std::uint32_t row = 0; row < h; ++row) {
        for (std::uint32_t col = 0; col < w; ++col) {
            const std::size_t from = std::size_t{row} * w + col;
            if (from >= alpha.size()) return;
            sheet.rgba[((std::size_t{y} + row) * sheet.width + x + col) * 4 + 3] = alpha[from];
        }
    }
}

// The smallest box inside (x, y, w, h) around non-zero alphas; none when empty.
std::optional<std::array<std::uint32_t, 4>> alpha_box(const ka::gfx::Image& sheet, std::uint32_t x,
                                                      std::uint32_t y, std::uint32_t w,
                                                      std::uint32_t h) {
    std::optional<std::array<std::uint32_t, 4>> box;
    for (std::uint32_t row = 0; row < h; ++row) {
        for (std::uint32_t col = 0; col < w; ++col) {
            if (sheet.rgba[((std::size_t{y} + row) * sheet.width + x + col) * 4 + 3] == 0) continue;
            if (!box) {
                // The right and lower edges are exclusive: a single pixel at column 4, row 2 gives
                // {4, 2, 5, 3}. All values are relative to (x, y), not to the sheet.
                box = std::array<std::uint32_t, 4>{col, row, col + 1, row + 1};
                continue;
            }
            (*box)[0] = std::min((*box)[0], col);
            (*box)[1] = std::min((*box)[1], row);
            (*box)[2] = std::max((*box)[2], col + 1);
            (*box)[3] = std::max((*box)[3], row + 1);
        }
    }
    return box;
}

// The name becomes one part of a file path, so separators and the two dot names are refused. The
// explicit length 3 keeps the zero byte in the search set; without it the literal would end before
// that byte.
bool figure_name_ok(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

// Loads and checks a figure's frames; the two sheet builders index them without further tests.
// Nothing is returned unless there are 64 frames, all square and of one side length.
std::optional<FigureFrames> KaArt::figure_frames(std::string_view name) const {
    if (!figure_name_ok(name)) {
        log_art("map figures", fmt::format("not a figure name: {}", name));
        return std::nullopt;
    }
    // A path that was not found is turned into the same result type as a decoding error, so one
    // branch below logs both.
    auto path = ka::gfx::file(install, fmt::format("Graphics/Units/{}.ugs", name));
    base::Result<std::vector<ka::gfx::Image>, ka::KaError> frames =
        path ? store().decode_file(*path)
             : base::Result<std::vector<ka::gfx::Image>, ka::KaError>(base::err(path.error()));
    if (!frames) {
        log_art("map figures", frames.error().message());
        return std::nullopt;
    }
    if (frames->size() != FRAMES) return std::nullopt;
    // The count test above makes sure that a first frame exists. Its width becomes the side that
    // every frame must match in both directions.
    const std::uint32_t s = frames->front().width;
    if (s == 0) return std::nullopt;
    for (const ka::gfx::Image& frame : *frames) {
        if (frame.width != s || frame.height != s) return std::nullopt;
    }
    return FigureFrames{s, std::move(*frames)};
}

// Returns the stored texture for the name, or builds it on the first request. The stored value may
// be empty, so a figure that failed is not decoded again.
OptTexture KaArt::figure_sheet(std::string_view name) const {
    const std::string key(name);
    if (auto it = state_->figure_sheets.find(key); it != state_->figure_sheets.end())
        return it->second;
    OptTexture made;
    if (auto frames = figure_frames(name)) {
        const std::uint32_t s = frames->side;
        // Computed in 64 bits, so a very large side cannot wrap and slip under MAX_SIDE; the casts
        // below come after this test.
        const std::uint64_t side = std::uint64_t{s} * PER_ROW;
        if (side <= MAX_SIDE) {
            ka::gfx::Image sheet = ka::gfx::Image::blank(static_cast<std::uint32_t>(side),
                                                         static_cast<std::uint32_t>(side));
            for (std::uint32_t k = 0; k < FRAMES; ++k) {
                const ka::gfx::Image& frame = frames->frames[k];
                // Frames fill the sheet row by row: frame 10 with side 32 lands at x = 32 * 2 = 64
                // and y = 32 * 1 = 32.
                const std::uint32_t x = s * (k % PER_ROW);
                const std::uint32_t y = s * (k / PER_ROW);
                for (std::uint32_t row = 0; row < s; ++row) {
                    // Frame rows are narrower than sheet rows, so each is copied separately; a
                    // single copy of the whole frame would spread it over the wrong sheet rows.
                    std::memcpy(&sheet.rgba[((std::size_t{y} + row) * sheet.width + x) * 4],
                                &frame.rgba[std::size_t{row} * s * 4], std::size_t{s} * 4);
                }
            }
            made = sprite_texture(*this, fmt::format("figure sheet {}", name), sheet);
        }
    }
    state_->figure_sheets.insert_or_assign(key, made);
    return made;
}

// Builds a sharp and a blurred sheet with the same frame layout as figure_sheet, so one frame
// position serves both. Results are kept by name, failures included.
std::optional<FigureShadow> KaArt::figure_shadow(std::string_view name) const {
    const std::string key(name);
    if (auto it = state_->figure_shadows.find(key); it != state_->figure_shadows.end())
        return it->second;
    std::optional<FigureShadow> made;
    // A side under 8192 keeps the sheet's side under 65536, so the 32-bit product below cannot
    // overflow.
    if (auto frames = figure_frames(name); frames && frames->side < 8192) {
        const std::uint32_t s = frames->side;
        const std::uint32_t side = s * PER_ROW;
        ka::gfx::Image crisp = filled(side, side, {255, 255, 255, 0});
        ka::gfx::Image soft = crisp;
        for (std::uint32_t k = 0; k < FRAMES; ++k) {
            const std::vector<std::uint8_t> sil = shadow::silhouette(frames->frames[k]);
            // Each frame is blurred in a picture of its own. Blurring the joined sheet would let a
            // shadow spread into neighbouring frames; here it ends at the frame's edge.
            ka::gfx::Image one = filled(s, s, {255, 255, 255, 0});
            put_alpha(one, 0, 0, s, s, sil);
            shadow::blur_alpha(one.rgba, s, s, SHADOW_BLUR);
            std::vector<std::uint8_t> blurred(std::size_t{s} * s);
            // Pulls the blurred alpha out into one byte a pixel, the form that put_alpha takes.
            for (std::size_t i = 0; i < blurred.size(); ++i) blurred[i] = one.rgba[i * 4 + 3];
            const std::uint32_t x = s * (k % PER_ROW);
            const std::uint32_t y = s * (k / PER_ROW);
            put_alpha(crisp, x, y, s, s, sil);
            put_alpha(soft, x, y, s, s, blurred);
        }
        const std::string label = fmt::format("figure shadow {}", name);
        OptTexture sharp = make_texture(label, side, side, crisp.rgba);
        // The second texture is tried only when the first was made, and a shadow needs both.
        OptTexture blurred = sharp ? make_texture(label, side, side, soft.rgba) : std::nullopt;
        if (sharp && blurred) made = FigureShadow{*sharp, *blurred, static_cast<float>(s)};
    }
    state_->figure_shadows.insert_or_assign(key, made);
    return made;
}

// Packs the same pictures in the same order and at the same width as build_atlas, but uses only
// the positions and the page size; the pixels are redrawn as silhouettes.
std::optional<ShadowAtlas> build_shadow_layout(const KaArt& art) {
    const std::vector<ka::gfx::ObjectSprite>& sprites = art.object_sprites().sprites;
    std::vector<std::reference_wrapper<const ka::gfx::Image>> refs;
    refs.reserve(sprites.size());
    for (const ka::gfx::ObjectSprite& s : sprites) refs.emplace_back(s.image);
    auto packed = ka::atlas::pack_atlas(refs, ATLAS_WIDTH);
    if (!packed) return std::nullopt;
    const std::uint32_t W = packed->image.width;
    const std::uint32_t H = packed->image.height;
    ka::gfx::Image crisp = filled(W, H, {255, 255, 255, 0});
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const ka::gfx::Image& p = sprites[i].image;
        put_alpha(crisp, packed->positions[i].x, packed->positions[i].y, p.width, p.height,
                  shadow::silhouette(p));
    }
    // Copied before blurring because crisp is still needed unblurred, both for measuring the boxes
    // and as a texture.
    ka::gfx::Image soft = crisp;
    shadow::blur_alpha(soft.rgba, W, H, SHADOW_BLUR);

    std::vector<std::pair<Triple, Slot>> entries;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const ka::gfx::Image& p = sprites[i].image;
        const std::uint32_t px = packed->positions[i].x;
        const std::uint32_t py = packed->positions[i].y;
        auto a = alpha_box(crisp, px, py, p.width, p.height);
        auto b = alpha_box(soft, px, py, p.width, p.height);
        // A sprite with no shadow pixel in either sheet gets no entry, so the table can hold fewer
        // entries than there are sprites.
        if (!a && !b) continue;
        std::array<std::uint32_t, 4> box = a ? *a : *b;
        // One slot serves both textures, so it has to cover both shapes. Columns 4 to 10 in crisp
        // and 1 to 13 in soft give 1 to 13.
        if (a && b) {
            box = {std::min((*a)[0], (*b)[0]), std::min((*a)[1], (*b)[1]),
                   std::max((*a)[2], (*b)[2]), std::max((*a)[3], (*b)[3])};
        }
        const auto f = [](std::uint32_t v) { return static_cast<float>(v); };
        Slot s;
        // src is in atlas pixels, offset relative to the sprite's own corner. With px = 300 and
        // box[0] = 4, src starts at 304 and offset is 4.
        s.src = {f(px + box[0]), f(py + box[1]), f(box[2] - box[0]), f(box[3] - box[1])};
        s.offset = {f(box[0]), f(box[1])};
        s.size = {f(box[2] - box[0]), f(box[3] - box[1])};
        s.origin = {f(px), f(py)};
        s.full_size = {f(p.width), f(p.height)};
        s.atlas_size = s.full_size;
        entries.emplace_back(triple_of(sprites[i]), s);
    }
    if (W > MAX_SIDE || H > MAX_SIDE) return std::nullopt;
    OptTexture sharp = art.make_texture("shadow atlas", W, H, crisp.rgba);
    OptTexture blurred = sharp ? art.make_texture("shadow atlas", W, H, soft.rgba) : std::nullopt;
    if (!sharp || !blurred) return std::nullopt;
    return ShadowAtlas{RectTable<Slot>::from_entries(entries), *sharp, *blurred};
}

// Built on the first call. As with the map atlas, a failure is stored too, and later calls return
// null without packing again.
const ShadowAtlas* KaArt::shadow_atlas() const {
    if (!state_->shadow_atlas) state_->shadow_atlas = build_shadow_layout(*this);
    return *state_->shadow_atlas ? &**state_->shadow_atlas : nullptr;
}

}  // namespace ui::ka_art
