/*
 * Draws a building window's tab buttons and reports their clicks. tab_button picks a picture by
 * the button's state and the tab's kind, and draws a plain framed label when there is none. The
 * store tab has no numbered art: store_tab takes the picture of tab 2, and relabelled wipes its
 * word and paints the new label in the same ink, using the coverage that tab_label_coverage
 * renders from the bitmap font. That work is done once for each prefix and label and kept in
 * STORE_TABS, failures included.
 */
#include "ui/windows/town/tabs.h"

#include "ui/windows/town/building_view.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/window.h"
#include "ka/gfx.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::building_view {

namespace {

// The label box the older game's tab art paints its word into.
constexpr std::uint32_t BOX_X0 = 44;
// Both ends of the box are inclusive. The 129 in tab_label_coverage is its horizontal middle, (44
// + 214) / 2, so the two belong together.
constexpr std::uint32_t BOX_X1 = 213;
constexpr std::uint32_t BOX_Y0 = 29;
constexpr std::uint32_t BOX_Y1 = 71;

// Selection wins over hovering, which only adds a light fill and keeps the unselected line and
// text colours.
void fallback(std::string_view label, const gfx::Rect& r, bool selected, bool hovered) {
    gfx::Color line{0.45f, 0.28f, 0.14f, 1.0f};
    float outer = 2;
    if (selected) {
        paint::fill(r, gfx::Color{0.45f, 0.40f, 0.38f, 0.35f});
        line = gfx::Color{0.78f, 0.78f, 0.82f, 1.0f};
        outer = 4;
    } else if (hovered) {
        paint::fill(r, gfx::Color{1.0f, 0.95f, 0.8f, 0.25f});
    }
    paint::outline(gfx::Rect{r.x + 6, r.y + 6, r.w - 12, r.h - 12}, outer, line);
    gfx::Color inner = line;
    inner.a = 0.6f;
    paint::outline(gfx::Rect{r.x + 12, r.y + 12, r.w - 24, r.h - 24}, 1, inner);

    // The label starts at 0.36 of the tab's height and is fitted to the width less 28 pixels.
    const float size = widgets::fit_size(label, r.w - 28, std::round(0.36f * r.h));
    const gfx::TextSize m = widgets::measure(label, size);
    const float drawn = ka_font::native_size(ka_font::FACE.slot(), size);
    const float x = r.x + (r.w - m.width) / 2;
    const float y = r.y + (r.h + m.ascent) / 2;
    // The pale copy goes first and lies 1.5 pixels right of and below the real text, which then
    // covers it.
    widgets::text_exact(label, x + 1.5f, y - 1.5f, drawn, gfx::Color{1.0f, 0.95f, 0.85f, 0.5f});
    widgets::text_exact(
        label, x, y - 3, drawn,
        selected ? gfx::Color{0.75f, 0.18f, 0.12f, 1.0f} : gfx::Color{0.45f, 0.28f, 0.14f, 1.0f});
}

// A factory set in TAB_TEXTURES takes precedence over making the texture directly; both paths use
// linear filtering.
gfx::Texture make_texture(const ka::gfx::Image& image) {
    if (gfx::TextureFactory* f = TAB_TEXTURES.slot())
        return f->make(image.width, image.height, image.rgba, gfx::Filter::Linear);
    return gfx::Texture::make(image.width, image.height, image.rgba, gfx::Filter::Linear);
}

}  // namespace

// A held or selected tab looks pressed even under the pointer, so that test comes before hovering.
std::string_view tab_prefix(bool down, bool hovered, bool selected) {
    if (down || selected) return "TBd";
    if (hovered) return "TBo";
    return "TB-";
}

// The number goes into the picture's name in tab_button. Kinds without one, the store among them,
// give nothing.
std::optional<std::uint8_t> tab_art(BuildingTab kind) {
    switch (kind) {
        case BuildingTab::Hall:
            return 1;
        case BuildingTab::Barracks:
            return 2;
        case BuildingTab::Garrison:
            return 3;
        case BuildingTab::Market:
            return 4;
        case BuildingTab::Sanctuary:
            return 5;
        case BuildingTab::Exit:
            return 6;
        default:
            return std::nullopt;
    }
}

// Lays a colour (parts from 0 to 1) over an RGBA pixel whose colour is not premultiplied by its
// alpha. The old colour counts by its own alpha, so a pixel with alpha 0 takes the new colour
// unmixed; half-opaque black over opaque white gives 127.5, stored as 128, with alpha 255.
void over_pixel(std::uint8_t* px, float r, float g, float b, float a) {
    const float d = static_cast<float>(px[3]) / 255.0f;
    const float o = a + d * (1.0f - a);
    // Nothing is visible before or after, and the division by `o` below needs a value above 0.
    if (o <= 0.0f) return;
    const float c[3] = {r, g, b};
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
    };
    for (int i = 0; i < 3; ++i) {
        const float ch = static_cast<float>(px[i]) / 255.0f;
        px[i] = byte((ch * d * (1.0f - a) + c[i] * a) / o * 255.0f);
    }
    px[3] = byte(o * 255.0f);
}

// Renders the label as one value from 0 to 1 per pixel of a w by h picture, scaled so that
// capitals are 26 pixels high on a baseline at 62. Gives nothing when the font lacks a usable H or
// one of the label's characters, so a label is not painted with gaps.
std::optional<std::vector<float>> tab_label_coverage(const ka_font::BitmapFont& font,
                                                     std::string_view label, std::uint32_t w,
                                                     std::uint32_t h) {
    const auto hit = font.glyphs.find(U'H');
    if (hit == font.glyphs.end()) return std::nullopt;
    const ka_font::Glyph& hg = hit->second;
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t i = static_cast<std::size_t>(y) * font.sheet_width + x;
        // Reads past the end of the sheet count as blank instead of running out of the buffer.
        return i < font.coverage.size() ? font.coverage[i] : std::uint8_t{0};
    };
    // The first row of the H with a pixel of at least half coverage marks the top of the capitals,
    // since a cell may have empty rows above the letter.
    std::optional<std::uint32_t> cap_top;
    for (std::uint32_t row = 0; row < hg.h && !cap_top; ++row)
        for (std::uint32_t c = 0; c < hg.w; ++c)
            if (alpha(hg.x + c, hg.y + row) >= 128) {
                cap_top = row;
                break;
            }
    if (!cap_top) return std::nullopt;
    // The line's height is the cells' top to the baseline; a cap top at or
    // below it would give no scale.
    const float cap = font.baseline - static_cast<float>(*cap_top);
    if (!(cap > 0.0f)) return std::nullopt;
    // With a baseline of 40 and a cap top of 8, cap is 32 and u is 0.8125; y0 below is then 62 -
    // 32.5 = 29.5, and the capitals reach from 29.5 + 6.5 = 36 down to 62.
    const float u = 26.0f / cap;

    std::vector<const ka_font::Glyph*> cells;
    float sum = 0;
    for (std::size_t pos = 0; pos < label.size();) {
        // next_lossy moves `pos` on, which is why the loop has no step of its own.
        const char32_t ch = base::unicode::next_lossy(label, pos);
        const auto g = font.glyphs.find(ch);
        if (g == font.glyphs.end()) return std::nullopt;
        cells.push_back(&g->second);
        sum += static_cast<float>(g->second.w);
    }

    std::vector<float> cov(static_cast<std::size_t>(w) * h, 0.0f);
    // The cell widths serve as advances: widths adding up to 160 at u = 0.8125 take 130 pixels, so
    // the pen starts at 64 and the label is centred on 129.
    float pen = 129.0f - sum * u / 2.0f;
    const float y0 = 62.0f - font.baseline * u;
    for (const ka_font::Glyph* g : cells) {
        const auto read = [&](std::int64_t cx, std::int64_t cy) {
            return static_cast<float>(alpha(g->x + static_cast<std::uint32_t>(cx),
                                            g->y + static_cast<std::uint32_t>(cy))) /
                   255.0f;
        };
        // Has to be asked before `read`, whose casts to unsigned would turn a cell of -1 into a
        // huge one.
        const auto inside = [&](std::int64_t cx, std::int64_t cy) {
            return cx >= 0 && cy >= 0 && cx < static_cast<std::int64_t>(g->w) &&
                   cy < static_cast<std::int64_t>(g->h);
        };
        // The glyph's pixel range is cut to the picture, so a label wider than the picture loses
        // its ends but is not written outside `cov`.
        const std::int64_t xa =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(pen)));
        const std::int64_t xb = std::min<std::int64_t>(
            w, static_cast<std::int64_t>(std::ceil(pen + static_cast<float>(g->w) * u)));
        const std::int64_t ya =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(y0)));
        const std::int64_t yb = std::min<std::int64_t>(
            h, static_cast<std::int64_t>(std::ceil(y0 + static_cast<float>(g->h) * u)));
        for (std::int64_t y = ya; y < yb; ++y) {
            for (std::int64_t x = xa; x < xb; ++x) {
                float total = 0;
                // Averages 4 by 4 sample points per pixel, each mapped back into the glyph's
                // cells.
                for (int j = 0; j < 4; ++j) {
                    for (int i = 0; i < 4; ++i) {
                        const float sx = (static_cast<float>(i) + 0.5f) / 4.0f;
                        const float sy = (static_cast<float>(j) + 0.5f) / 4.0f;
                        const float fx = (static_cast<float>(x) + sx - pen) / u;
                        const float fy = (static_cast<float>(y) + sy - y0) / u;
                        const auto cx = static_cast<std::int64_t>(std::floor(fx));
                        const auto cy = static_cast<std::int64_t>(std::floor(fy));
                        if (!inside(cx, cy)) continue;
                        float a = read(cx, cy);
                        // A sample also takes 0.7 of its strongest direct neighbour when that is
                        // more than its own value, which thickens the strokes.
                        const std::int64_t nx[4] = {cx - 1, cx + 1, cx, cx};
                        const std::int64_t ny[4] = {cy, cy, cy - 1, cy + 1};
                        for (int n = 0; n < 4; ++n)
                            if (inside(nx[n], ny[n])) a = std::max(a, 0.7f * read(nx[n], ny[n]));
                        total += a;
                    }
                }
                // The gain of 1.6 makes a pixel solid once 10 of its 16 samples are full; 5 full
                // ones give 0.5.
                const float c = std::min(total / 16.0f * 1.6f, 1.0f);
                float& cell = cov[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
                // Where two glyphs touch the same pixel the larger value stays, so the overlap
                // does not grow darker.
                cell = std::max(cell, c);
            }
        }
        pen += static_cast<float>(g->w) * u;
    }

    // A separate buffer, so already softened values do not feed their neighbours. Each pixel keeps
    // half of itself and adds half the mean of its surroundings, counted over the pixels that
    // exist (4 in a corner). A lone full pixel ends at 0.5 + 0.5 / 9 = 0.56, still above the 0.5
    // that relabelled treats as part of a letter.
    std::vector<float> soft(cov.size());
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            float sum9 = 0;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::int64_t xx = static_cast<std::int64_t>(x) + dx;
                    const std::int64_t yy = static_cast<std::int64_t>(y) + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    sum9 += cov[static_cast<std::size_t>(yy) * w + static_cast<std::size_t>(xx)];
                    ++n;
                }
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            soft[i] = 0.5f * cov[i] + 0.5f * sum9 / static_cast<float>(n);
        }
    }
    return soft;
}

// Works on its own copy of the picture. The old word's colours must be sampled before the box is
// wiped, and the outline goes on before the ink so that the letters lie over it.
std::optional<ka::gfx::Image> relabelled(ka::gfx::Image base, std::string_view label,
                                         const ka_font::BitmapFont& font) {
    // A picture smaller than the label box (a mod's) would be read and
    // written outside its pixels.
    if (base.width <= BOX_X1 || base.height <= BOX_Y1) return std::nullopt;
    const std::uint32_t w = base.width;
    const std::uint32_t h = base.height;
    const auto px = [&](std::uint32_t x, std::uint32_t y) {
        return &base.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    };

    struct Sample {
        float r, g, b, a, chroma;
    };
    std::vector<Sample> ink;
    float outline_sum = 0;
    std::uint32_t outline_count = 0;
    for (std::uint32_t y = BOX_Y0; y <= BOX_Y1; ++y) {
        for (std::uint32_t x = BOX_X0; x <= BOX_X1; ++x) {
            const std::uint8_t* p = px(x, y);
            // Faint pixels are left out. Of the rest, those with a brightest channel below 40
            // count as the word's outline, the others as its ink.
            if (p[3] < 100) continue;
            const std::uint8_t hi = std::max({p[0], p[1], p[2]});
            const std::uint8_t lo = std::min({p[0], p[1], p[2]});
            if (hi < 40) {
                ++outline_count;
                outline_sum += static_cast<float>(p[3]) / 255.0f;
            } else {
                ink.push_back(Sample{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f,
                                     static_cast<float>(hi - lo) / 255.0f});
            }
        }
    }
    if (ink.empty()) return std::nullopt;
    // One clearly coloured pixel is enough to make the average ignore the dull ones: (200, 150,
    // 50) has a chroma of 150 / 255 = 0.59 and counts, a grey does not. Without such a pixel all
    // ink counts, the more colourful the more. The weights cannot add up to 0 either way, as `ink`
    // is not empty.
    const bool vivid =
        std::any_of(ink.begin(), ink.end(), [](const Sample& s) { return s.chroma >= 0.4f; });
    float wsum = 0, r = 0, g = 0, b = 0, a = 0;
    for (const Sample& s : ink) {
        float weight = 1.0f + 4.0f * s.chroma;
        if (vivid) weight = s.chroma >= 0.4f ? 1.0f : 0.0f;
        wsum += weight;
        r += s.r * weight;
        g += s.g * weight;
        b += s.b * weight;
        a += s.a * weight;
    }
    r /= wsum;
    g /= wsum;
    b /= wsum;
    a /= wsum;
    const bool outline = outline_count > 0;
    const float outline_alpha = outline ? outline_sum / static_cast<float>(outline_count) : 0.0f;

    const auto cov = tab_label_coverage(font, label, w, h);
    if (!cov) return std::nullopt;
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        return (*cov)[static_cast<std::size_t>(y) * w + x];
    };

    // Clearing the alpha is enough: over_pixel gives the leftover colour no weight.
    for (std::uint32_t y = BOX_Y0; y <= BOX_Y1; ++y)
        for (std::uint32_t x = BOX_X0; x <= BOX_X1; ++x) px(x, y)[3] = 0;

    if (outline && w > 2 && h > 2) {
        for (std::uint32_t y = 1; y + 1 < h; ++y) {
            for (std::uint32_t x = 1; x + 1 < w; ++x) {
                // The outline falls on pixels outside the letters that touch a letter pixel,
                // diagonals included. The loops skip the picture's border, so the neighbours
                // exist, and the unsigned cast of -1 wraps round to x - 1 as intended.
                if (at(x, y) >= 0.5f) continue;
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx)
                        edge = at(x + static_cast<std::uint32_t>(dx),
                                  y + static_cast<std::uint32_t>(dy)) >= 0.5f;
                if (edge) over_pixel(px(x, y), 0, 0, 0, outline_alpha);
            }
        }
    }
    // Covers the whole picture, not just the box, because a long label can reach beyond it.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (const float c = at(x, y); c > 0) over_pixel(px(x, y), r, g, b, c * a);
    return base;
}

// The cache is searched first, as the tab is drawn each frame and making its picture is slow work.
std::optional<gfx::Texture> store_tab(std::string_view prefix, std::string_view label) {
    auto& cache = STORE_TABS.slot();
    for (const StoreTab& e : cache)
        if (e.prefix == prefix && e.label == label) return e.texture;

    std::optional<gfx::Texture> made;
    if (auto base = chrome::image("Windows/" + std::string(prefix) + "2_RUS.lit")) {
        const auto picture = ka_font::with_face(ka_font::Face::Caption, [&] {
            return ka_font::with_sheet([&](const ka_font::BitmapFont& font) {
                return relabelled(std::move(*base), label, font);
            });
        });
        // Two layers can be empty: with_sheet's answer and the picture relabelled gives. Sides of
        // 65536 pixels or more are refused.
        if (picture && *picture && (*picture)->width < 65536 && (*picture)->height < 65536)
            made = make_texture(**picture);
    }
    // An empty result is stored too, so a failed picture is not tried again and tab_button goes on
    // drawing the plain tab.
    cache.push_back(StoreTab{std::string(prefix), std::string(label), made});
    return made;
}

// The click area is the full `rect` whichever way the tab is drawn.
bool tab_button(std::string_view label, BuildingTab kind, const gfx::Rect& rect, bool selected) {
    const widgets::ButtonFlags flags = widgets::button_state(rect, true);
    const std::string_view prefix = tab_prefix(flags.down, flags.hovered, selected);
    std::optional<gfx::Texture> picture;
    if (kind == BuildingTab::Store) {
        picture = store_tab(prefix, label);
    } else if (const auto art = tab_art(kind)) {
        picture = chrome::win(std::string(prefix) + std::to_string(*art) + "_RUS");
    }
    if (picture) {
        gfx::Rect dest = rect;
        // The tall layout keeps the picture's proportions and centres it, where the wide one
        // stretches it: 256 by 100 in a rectangle of 128 by 80 gets s = 0.5 and is drawn 128 by
        // 50, 15 pixels down.
        if (tall_layout()) {
            const float s = std::min(rect.w / static_cast<float>(picture->width()),
                                     rect.h / static_cast<float>(picture->height()));
            const float pw = static_cast<float>(picture->width()) * s;
            const float ph = static_cast<float>(picture->height()) * s;
            dest = gfx::Rect{rect.x + (rect.w - pw) / 2, rect.y + (rect.h - ph) / 2, pw, ph};
        }
        paint::image(*picture, dest, gfx::WHITE);
    } else {
        fallback(label, rect, selected, flags.hovered);
    }
    return flags.clicked;
}

}  // namespace ui::building_view
