/*
 * Keeps textures in the chrome record under string keys, and draws surfaces, three-slices and
 * tiles with a matching note in the paint log. Both caches look in the record, let go of it while
 * the maker runs, then borrow it again to store the result. The draw functions write their note
 * first and draw only while painting is on, so the log does not depend on whether anything reaches
 * the screen.
 */
#include "ui/kit/chrome/pieces.h"

#include <string>
#include <utility>

#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"

namespace ui::chrome {

std::optional<gfx::Texture> cached_art(std::string_view key,
                                       const std::function<std::optional<gfx::Texture>()>& make) {
    follow_window();
    {
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        const auto it = (*chrome)->art.find(key);
        // An entry can exist with slot 0 still unfilled, so finding the key is not enough for a
        // hit.
        if (it != (*chrome)->art.end() && it->second[0]) return *it->second[0];
    }
    // Made outside the borrow: making reads pictures through the record.
    std::optional<gfx::Texture> made = make();
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return made;
    auto it = (*chrome)->art.find(key);
    // An existing entry is reused and not replaced, because its other slots may hold textures that
    // must survive.
    if (it == (*chrome)->art.end()) it = (*chrome)->art.emplace(std::string(key), ArtSlots{}).first;
    it->second[0] = made;
    return made;
}

std::optional<std::vector<gfx::Texture>> cached_frames(
    std::string_view key, const std::function<std::optional<std::vector<gfx::Texture>>()>& make) {
    follow_window();
    {
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        const auto it = (*chrome)->sheets.find(key);
        // Here the key alone decides: a stored absent list is returned as it is, and make does not
        // run again.
        if (it != (*chrome)->sheets.end()) return it->second;
    }
    std::optional<std::vector<gfx::Texture>> made = make();
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return made;
    (*chrome)->sheets.insert_or_assign(std::string(key), made);
    return made;
}

std::optional<gfx::Texture> linear_texture(const ka::gfx::Image& picture) {
    if (picture.width > 65535 || picture.height > 65535) return std::nullopt;
    return gfx::Texture::make(picture.width, picture.height, picture.rgba, gfx::Filter::Linear);
}

void surface(const gfx::Rect& rect, SurfaceKind kind, float alpha) {
    // The note has no field for a surface kind, so the kind travels as the texture id and the
    // alpha in the colour.
    paint::note({.kind = paint::Kind::Surface,
                 .rect = rect,
                 .color = {1.0f, 1.0f, 1.0f, alpha},
                 .texture = static_cast<gfx::TextureId>(kind)});
    if (paint::drawing()) surface_alpha(rect, kind, alpha);
}

void slice(const gfx::Texture& texture, const gfx::Rect& rect, float cap, gfx::Color colour) {
    // The cap width is logged as the thickness, so two slices that differ only in their caps leave
    // different notes; tiled() does the same with its scale.
    paint::note({.kind = paint::Kind::ThreeSlice,
                 .rect = rect,
                 .color = colour,
                 .thickness = cap,
                 .texture = texture.id()});
    if (paint::drawing()) three_slice(texture, rect, cap, colour);
}

void tiled(const gfx::Texture& texture, const gfx::Rect& rect, float scale, gfx::Color colour) {
    paint::note({.kind = paint::Kind::Tile,
                 .rect = rect,
                 .color = colour,
                 .thickness = scale,
                 .texture = texture.id()});
    if (paint::drawing()) tile(texture, rect, scale, colour);
}

}  // namespace ui::chrome
