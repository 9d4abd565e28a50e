// The building window's tab buttons: the older game's tab pictures, a Store
// tab made once from the barracks' art with its painted label replaced by
// the translated word, and a drawn button where no picture can be had.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/texture_factory.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/core/building_view.h"

namespace ka::gfx {
struct Image;
}
namespace ui::ka_font {
struct BitmapFont;
}

namespace ui::building_view {

// One made Store tab: none records a failed synthesis, not tried again.
struct StoreTab {
    std::string prefix;
    std::string label;
    std::optional<gfx::Texture> texture;
};
inline constinit local::Local<std::vector<StoreTab>> STORE_TABS{
    [] { return std::vector<StoreTab>{}; }};
// Where made tab textures come from; none: the window's own (tests record).
inline constinit local::Local<gfx::TextureFactory*> TAB_TEXTURES{
    [] { return static_cast<gfx::TextureFactory*>(nullptr); }};

// Draws one tab (kind 8: Exit); whether it was clicked.
bool tab_button(std::string_view label, BuildingTab kind, const gfx::Rect& rect, bool selected);

// The art state prefix: "TBd" pressed or selected, "TBo" hovered, else "TB-".
std::string_view tab_prefix(bool down, bool hovered, bool selected);
// The older game's tab art number of a kind; none for the store, tribute
// and ships.
std::optional<std::uint8_t> tab_art(BuildingTab kind);

// A label drawn into a w x h picture's box in a bitmap font, capitals 26
// pixels tall, centred on x 129 with the baseline at 62: coverage 0..1 a
// pixel, rows from the top. None when the font lacks "H" or a character of
// the label, or "H" has no ink above its baseline.
std::optional<std::vector<float>> tab_label_coverage(const ka_font::BitmapFont& font,
                                                     std::string_view label, std::uint32_t w,
                                                     std::uint32_t h);

// Composites a colour (0..1) at alpha a over an RGBA8 pixel.
void over_pixel(std::uint8_t* px, float r, float g, float b, float a);

// The Store picture made from `base` (the barracks' art of a state) with
// the label in the current face's bitmap font; none when it cannot be made
// (a picture smaller than the label box, no bright ink, a glyph missing).
std::optional<ka::gfx::Image> relabelled(ka::gfx::Image base, std::string_view label,
                                         const ka_font::BitmapFont& font);

// The made Store tab of the state and label, from the cache or made now.
std::optional<gfx::Texture> store_tab(std::string_view prefix, std::string_view label);

}  // namespace ui::building_view
