/*
 * Draws small square icons from art where it loads and from simple shapes or a letter where it
 * doesn't. A spell icon is a stack: spell_layers picks and orders the pictures, spell_layer turns
 * one into a cached texture through spell_layer_pixels, and spell_icon paints them over one
 * another in the same rectangle. An empty army cell is a shadow picture or a fill, then an edge,
 * then the icon of its row from cell_icon. The three emblem helpers are cell_icon's fallbacks and
 * scale with the side a of the square they are centred in.
 */
#include "ui/kit/chrome/icons.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ui/core/scale.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::chrome {

namespace {

constexpr gfx::Color SPELL_LETTER{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color TRAIT_SHAPE{0.25f, 0.35f, 0.75f, 1.0f};
constexpr gfx::Color ROW_LIGHT{0.62f, 0.62f, 0.64f, 0.75f};
constexpr gfx::Color ROW_DARK{0.25f, 0.25f, 0.27f, 0.8f};
constexpr gfx::Color ROW_INNER{0.1f, 0.1f, 0.1f, 0.7f};
constexpr gfx::Color CELL_ART{1.0f, 1.0f, 1.0f, 0.55f};
constexpr gfx::Color CELL_FILL{0.0f, 0.0f, 0.0f, 0.4f};
constexpr gfx::Color CELL_EDGE{0.55f, 0.55f, 0.58f, 0.7f};
constexpr gfx::Color FIGURE_BODY{0.5f, 0.5f, 0.52f, 0.35f};
constexpr gfx::Color FIGURE_LINE{0.7f, 0.7f, 0.72f, 0.6f};

// A tent-like triangle with a narrow opening and a small flag. The body sits 0.04a below centre to
// leave room for the flag: with a 100 it spans cy - 27 to cy + 35 and the pole reaches cy - 39.
void reserve_emblem(float cx, float cy, float a) {
    const float e = 0.62f * a;
    const float f = cx - e / 2.0f;
    const float g = f + e;
    const float t = cy - e / 2.0f + 0.04f * a;
    const float b = t + e;
    paint::triangle({cx, t}, {f, b}, {g, b}, ROW_DARK);
    paint::triangle({cx, t + 0.35f * e}, {cx - 0.14f * e, b}, {cx + 0.14f * e, b}, ROW_INNER);
    paint::line(cx, t, f, b, 2.0f, ROW_LIGHT);
    paint::line(cx, t, g, b, 2.0f, ROW_LIGHT);
    paint::line(cx, t, cx, t - 0.12f * a, 2.0f, ROW_LIGHT);
    paint::triangle({cx, t - 0.12f * a}, {cx + 0.14f * a, t - 0.09f * a}, {cx, t - 0.05f * a},
                    ROW_LIGHT);
}

// A shield-like shape with an arc and an upright line over it.
void back_emblem(float cx, float cy, float a) {
    const float e = 0.62f * a;
    const float f = cx - e / 2.0f;
    const float g = f + e;
    const float hh = 0.72f * a;
    const float l = cy - hh / 2.0f;
    const float m = l + 0.45f * hh;
    paint::triangle({f, m}, {g, m}, {cx, l + hh}, ROW_DARK);
    // The block is 0.46 of the height while the triangle starts at 0.45, a slight overlap that
    // leaves no seam between them.
    paint::fill({f, l, e, 0.46f * hh}, ROW_DARK);
    paint::outline({f, l, e, 0.46f * hh}, 2.0f, ROW_LIGHT);
    paint::line(f, m, cx, l + hh, 2.0f, ROW_LIGHT);
    paint::line(g, m, cx, l + hh, 2.0f, ROW_LIGHT);
    std::vector<gfx::Vec2> ring;
    const float o = 0.24f * a;
    // Nine points make eight segments, from 27 to 153 degrees. That is symmetric about 90, and as
    // y grows downward the arc bulges toward the bottom.
    for (int i = 0; i <= 8; ++i) {
        const float deg = 27.0f + 15.75f * static_cast<float>(i);
        const float th = deg * 3.14159265358979f / 180.0f;
        ring.push_back({cx + o * std::cos(th), cy + o * std::sin(th)});
    }
    paint::polyline(ring, 2.0f, ROW_LIGHT);
    paint::line(cx, cy - 0.26f * a, cx, cy + 0.26f * a, 1.5f, ROW_LIGHT);
}

void front_emblem(float cx, float cy, float a) {
    paint::line(cx + 0.34f * a, cy - 0.34f * a, cx - 0.3f * a, cy + 0.3f * a, 0.06f * a, ROW_LIGHT);
    paint::line(cx - 0.34f * a, cy - 0.34f * a, cx + 0.3f * a, cy + 0.3f * a, 0.06f * a, ROW_LIGHT);
    // The dark strokes go over the lower parts of the light ones and are slightly narrower, so a
    // thin light rim stays visible on both sides.
    paint::line(cx - 0.26f * a, cy + 0.26f * a, cx - 0.1f * a, cy + 0.1f * a, 0.05f * a, ROW_DARK);
    paint::line(cx + 0.1f * a, cy + 0.1f * a, cx + 0.26f * a, cy + 0.26f * a, 0.05f * a, ROW_DARK);
    paint::circle(cx - 0.3f * a, cy + 0.3f * a, 0.04f * a, ROW_LIGHT);
    paint::circle(cx + 0.3f * a, cy + 0.3f * a, 0.04f * a, ROW_LIGHT);
}

}  // namespace

bool plain_name(std::string_view name) {
    // Just the whole names "." and ".." are refused; dots inside a longer name pass.
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 4 brings the NUL into the searched set; without it the literal would end
    // before that character.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::vector<SpellLayer> spell_layers(const ka::data::SpellDef& spell) {
    std::vector<SpellLayer> layers;
    for (const ka::data::SpellIcon& slot : spell.icons) {
        if (!slot.icon) continue;
        // A slot without a colour gets zeros, so nothing is subtracted from its picture.
        layers.push_back({*slot.icon, slot.color.value_or(Rgb{0, 0, 0})});
    }
    // Layers are painted in this order, so names with an underscore end up underneath. The sort
    // must be stable to keep slot order within both groups: a, _b, c, _d becomes _b, _d, a, c.
    std::stable_sort(layers.begin(), layers.end(), [](const SpellLayer& a, const SpellLayer& b) {
        return a.name.starts_with('_') && !b.name.starts_with('_');
    });
    return layers;
}

std::string spell_layer_key(const SpellLayer& layer) {
    // The colour belongs in the key because one picture gives a different texture for each colour
    // subtracted from it.
    return fmt::format("Spells/{}.lit#{},{},{}", layer.name, layer.colour[0], layer.colour[1],
                       layer.colour[2]);
}

// Turns brightness into opacity: the strongest remaining channel becomes alpha and the channels
// are scaled up by it. Pixel 200, 100, 50 less 50, 50, 50 leaves 150, 50, 0, stored as 255, 85, 0
// with alpha 150. The picture's own alpha is overwritten unread.
void spell_layer_pixels(ka::gfx::Image& image, const Rgb& colour) {
    for (std::size_t i = 0; i + 4 <= image.rgba.size(); i += 4) {
        std::uint8_t* p = image.rgba.data() + i;
        std::int32_t c[3];
        for (std::size_t n = 0; n < 3; ++n)
            c[n] = std::max(static_cast<std::int32_t>(p[n]) - colour[n], 0);
        // The cap matters for a negative colour, which raises a channel and could take it past
        // 255.
        const std::int32_t m = std::min(std::max({c[0], c[1], c[2]}), 255);
        for (std::size_t n = 0; n < 3; ++n) {
            // A pixel with nothing left has m 0; it skips the division and becomes transparent
            // black.
            p[n] = static_cast<std::uint8_t>(m > 0 ? std::min(c[n], 255) * 255 / m : c[n]);
        }
        p[3] = static_cast<std::uint8_t>(m);
    }
}

std::optional<gfx::Texture> spell_layer(const SpellLayer& layer) {
    // Checked before the name becomes part of a cache key and a path.
    if (!plain_name(layer.name)) return std::nullopt;
    return cached_art(spell_layer_key(layer), [&]() -> std::optional<gfx::Texture> {
        std::optional<ka::gfx::Image> picture = image(fmt::format("Spells/{}.lit", layer.name));
        if (!picture) return std::nullopt;
        spell_layer_pixels(*picture, layer.colour);
        return linear_texture(*picture);
    });
}

void spell_icon(const ka::data::SpellDef& spell, gfx::Rect r) {
    bool drew = false;
    for (const SpellLayer& layer : spell_layers(spell)) {
        if (const std::optional<gfx::Texture> t = spell_layer(layer)) {
            paint::image(*t, r, gfx::WHITE);
            drew = true;
        }
    }
    // One layer that loads is enough to skip the letter; layers that fail are simply left out.
    if (!drew) {
        surface(r, SurfaceKind::BrownPaper, 1.0f);
        std::string letter = "?";
        if (!spell.name.empty()) {
            std::size_t end = 0;
            // Moves end past the first whole character, so a letter of several bytes isn't cut in
            // the middle.
            base::unicode::next_lossy(spell.name, end);
            letter = spell.name.substr(0, end);
        }
        const float size = ka_font::native_size(ka_font::FACE.slot(), std::max(r.h / 2.0f, 10.0f));
        const float w = widgets::measure(letter, size).width;
        shadow_text(letter, r.x + r.w / 2.0f - w / 2.0f, r.y + 0.65f * r.h, size, SPELL_LETTER);
    }
    silver_frame(r, 1.0f);
}

void trait_icon(std::string_view name, float x, float y, float s) {
    if (const std::optional<gfx::Texture> t = win_fx(name, 6)) {
        // The fallback below is a block and a triangle that share the edge at 0.55 of the size,
        // again a shield-like shape.
        premultiplied([&] { paint::image(*t, {x, y, s, s}, gfx::WHITE); });
        return;
    }
    paint::fill({x + 0.15f * s, y + 0.1f * s, 0.7f * s, 0.45f * s}, TRAIT_SHAPE);
    paint::triangle({x + 0.15f * s, y + 0.55f * s}, {x + 0.85f * s, y + 0.55f * s},
                    {x + 0.5f * s, y + 0.95f * s}, TRAIT_SHAPE);
}

void cell_icon(std::uint8_t row, gfx::Rect r) {
    constexpr std::string_view ART[3] = {"wb1", "wb2", "wb3"};
    // Guards the array index. A row of 3 or more skips the art and ends at the front emblem.
    if (row < 3) {
        if (const std::optional<gfx::Texture> t = win(ART[row])) {
            paint::image(*t, r, gfx::WHITE);
            return;
        }
    }
    const float cx = r.x + r.w / 2.0f;
    const float cy = r.y + r.h / 2.0f;
    // The shorter side, so an emblem keeps its proportions in a rectangle that isn't square.
    const float a = std::min(r.w, r.h);
    if (row == 2) {
        reserve_emblem(cx, cy, a);
    } else if (row == 1) {
        back_emblem(cx, cy, a);
    } else {
        front_emblem(cx, cy, a);
    }
}

void empty_cell(float x, float y, float s, std::uint8_t row, bool figure) {
    const float kk = k();
    if (const std::optional<gfx::Texture> art = win("Shadow-Empty")) {
        // A figure takes a taller part of the same picture, which hangs below the cell. 92 source
        // pixels map to the cell's side: at s 46 the art is drawn 50.5 wide and 48 high, or 70.5
        // high with the figure.
        const float g = figure ? 141.0f : 96.0f;
        paint::image(*art, {0.0f, 0.0f, 101.0f, g},
                     {x - kk, y - kk, s * 101.0f / 92.0f, s * g / 92.0f}, CELL_ART);
    } else {
        paint::fill({x, y, s, s}, CELL_FILL);
        if (figure) {
            const float gx = x + s / 2.0f;
            const float gy = y + s + 4.0f * kk;
            paint::triangle({gx - 0.38f * s, gy}, {gx + 0.38f * s, gy}, {gx, gy + 22.0f * kk},
                            FIGURE_BODY);
            paint::line(gx - 0.4f * s, gy, gx + 0.4f * s, gy, 2.0f, FIGURE_LINE);
            paint::circle(gx, gy + 10.0f * kk, 4.0f * kk, FIGURE_LINE);
        }
    }
    // Edge and row icon come last, so they lie on top of either background.
    paint::outline({x, y, s, s}, 1.0f, CELL_EDGE);
    cell_icon(row, {x, y, s, s});
}

}  // namespace ui::chrome
