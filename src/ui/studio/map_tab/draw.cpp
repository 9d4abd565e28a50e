#include "ui/studio/map_tab/draw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/texture_factory.h"
#include "ui/map/ground/terrain_layer.h"

namespace ui::studio::map_tab {

namespace {

// The total order of 32-bit floats, as their bits ordered.
std::int32_t order_key(float f) {
    const auto bits = std::bit_cast<std::int32_t>(f);
    return bits < 0 ? static_cast<std::int32_t>(bits ^ 0x7FFFFFFF) : bits;
}

bool meets(const ::studio::geometry::CellRect& a, const ::studio::geometry::CellRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool inside(const ::studio::geometry::CellRect& w, std::int64_t x, std::int64_t y) {
    return x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
}

}  // namespace

void draw(Canvas&, const ::studio::map::MapView&, const pack::load::Package*,
          const std::optional<::studio::map::Selection>&, const ka::install::KaInstall*) {}

std::array<std::uint8_t, 3> overview_colour(std::uint8_t code) {
    // The map's own fallback colours of the terrain codes.
    const std::uint32_t c = ui::terrain::FALLBACK_COLOURS[std::min<std::uint8_t>(code, 15)];
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16)};
}

std::vector<DrawEntry> draw_list(const ka::kam::Scenario& s,
                                 const ::studio::geometry::CellRect& window, bool far, bool objects,
                                 bool buildings, bool armies) {
    std::vector<DrawEntry> out;
    if (objects && !(far && s.objects.size() >= 20000)) {
        for (std::size_t i = 0; i < s.objects.size(); ++i)
            if (inside(window, s.objects[i].x, s.objects[i].y))
                out.push_back(
                    {static_cast<float>(s.objects[i].y), 0, static_cast<std::uint32_t>(i)});
    }
    if (buildings) {
        for (std::size_t i = 0; i < s.buildings.size(); ++i) {
            const auto& b = s.buildings[i];
            const auto f = ::studio::geometry::Footprint::of(b.x, b.y, b.size_x, b.size_y);
            if (!meets(f.main, window) && !(f.extra && meets(*f.extra, window))) continue;
            const bool bridge = b.kind == 13 || b.kind == 14;
            out.push_back(
                {bridge ? static_cast<float>(b.y) - 1000.0f : static_cast<float>(b.y) + 0.01f, 1,
                 static_cast<std::uint32_t>(i)});
        }
    }
    if (armies) {
        for (std::size_t i = 0; i < s.armies.size(); ++i)
            if (inside(window, s.armies[i].x, s.armies[i].y))
                out.push_back(
                    {static_cast<float>(s.armies[i].y) + 0.02f, 2, static_cast<std::uint32_t>(i)});
    }
    const auto less = [](const DrawEntry& a, const DrawEntry& b) {
        return order_key(a.depth) < order_key(b.depth);
    };
    if (out.size() < 21) {
        for (std::size_t i = 1; i < out.size(); ++i)
            for (std::size_t j = i; j > 0 && less(out[j], out[j - 1]); --j)
                std::swap(out[j], out[j - 1]);
    } else {
        std::stable_sort(out.begin(), out.end(), less);
    }
    return out;
}

const std::vector<DrawEntry>& entries_for(Canvas& c, const ka::kam::Scenario& s,
                                          const DrawKey& key) {
    if (!(c.draw_cache.key == key)) {
        c.draw_cache.entries = draw_list(s, {key.left, key.top, key.right, key.bottom},
                                         key.far == 1, key.objects, key.buildings, key.armies);
        c.draw_cache.key = key;
    }
    return c.draw_cache.entries;
}

bool update_overview(canvas::Overview& o, std::span<const std::uint8_t> terrain, std::uint32_t w,
                     std::uint32_t h, std::uint64_t revision, gfx::TextureFactory& textures) {
    if (o.revision == revision && o.texture) return false;
    const std::uint32_t pw = std::min<std::uint32_t>(w, 65535);
    const std::uint32_t ph = std::min<std::uint32_t>(h, 65535);
    if (w == 0 || h == 0 || terrain.size() != std::uint64_t{pw} * ph) return false;
    bool uploaded = false;
    if (o.texture && o.width == pw && o.height == ph) {
        bool changed = false;
        const std::size_t n = std::min(o.codes.size(), terrain.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (o.codes[i] == terrain[i]) continue;
            o.codes[i] = terrain[i];
            const auto rgb = overview_colour(terrain[i]);
            std::memcpy(&o.pixels[i * 4], rgb.data(), 3);
            o.pixels[i * 4 + 3] = 255;
            changed = true;
        }
        if (changed) {
            textures.update_part(*o.texture, 0, 0, static_cast<std::int32_t>(pw),
                                 static_cast<std::int32_t>(ph), o.pixels);
            uploaded = true;
        }
    } else {
        o.width = static_cast<std::uint16_t>(pw);
        o.height = static_cast<std::uint16_t>(ph);
        o.codes.assign(terrain.begin(), terrain.end());
        o.pixels.resize(o.codes.size() * 4);
        for (std::size_t i = 0; i < o.codes.size(); ++i) {
            const auto rgb = overview_colour(o.codes[i]);
            std::memcpy(&o.pixels[i * 4], rgb.data(), 3);
            o.pixels[i * 4 + 3] = 255;
        }
        o.texture = textures.make(pw, ph, o.pixels, gfx::Filter::Nearest);
        uploaded = true;
    }
    o.revision = revision;
    return uploaded;
}

}  // namespace ui::studio::map_tab
