// The round badges of the spells a unit is under, along the lower edge of
// its card, and the hint panel of the badge under the pointer, drawn once
// at the frame's end over everything else. Badge pictures are composed from
// the spell's picture layers and the install's frame pictures, once per
// spell, and kept as textures for the run. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/data/spells.h"
#include "ka/gfx.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"
#include "ui/kit/chrome/icons.h"

namespace ui::spell_badges {

// A badge under the pointer this frame.
struct Hint {
    ka::data::SpellDef spell;
    std::uint64_t left = 0;  // game minutes the spell still lasts
    std::int32_t life_lost = 0;
};

// The frame pictures every badge is composed with.
struct BadgeArt {
    ka::gfx::Image icon_mask;
    ka::gfx::Image icon_alpha;
    ka::gfx::Image frame;
    ka::gfx::Image frame_alpha;
    ka::gfx::Image small_mask;
    ka::gfx::Image small_border;
    ka::gfx::Image small_alpha;
};

inline constexpr std::uint32_t SMALL = 22;
inline constexpr std::uint32_t LARGE = 100;

using Pair = std::pair<gfx::Texture, gfx::Texture>;  // small, large
// Per spell id; none for a spell that could not be composed (never tried
// again).
inline constinit local::Local<sharp::Cell<std::unordered_map<std::uint32_t, std::optional<Pair>>>>
    PICTURES{[] { return sharp::Cell<std::unordered_map<std::uint32_t, std::optional<Pair>>>{}; }};
inline constinit local::Local<
    sharp::Cell<std::unordered_map<std::uint32_t, std::optional<gfx::Texture>>>>
    PICTURES_LIT{[] {
        return sharp::Cell<std::unordered_map<std::uint32_t, std::optional<gfx::Texture>>>{};
    }};
// The hint to draw at the frame's end; a later badge replaces it.
inline constinit local::Local<sharp::Cell<std::optional<Hint>>> PENDING{
    [] { return sharp::Cell<std::optional<Hint>>{}; }};
// Compositions tried from the install (tests count them).
inline constinit local::Local<std::uint64_t> COMPOSED{[] { return std::uint64_t{0}; }};

// A kept badge: until, spell id, the spell.
struct Badge {
    std::uint64_t until = 0;
    std::uint32_t id = 0;
    const ka::data::SpellDef* spell = nullptr;
};
// Slots holding a live spell the content knows and that costs mana, in slot
// order, at most four.
std::vector<Badge> badge_list(const std::array<std::optional<rules::units::SpellSlot>, 4>& slots,
                              std::uint64_t now, const rules::content::Content& content);
// Badge i's square (x, y, side S) on a card; the hover square is S + scale.
gfx::Rect badge_square(gfx::Rect card, std::size_t i);

// The unit's badges on its card; a hovered one becomes PENDING.
void draw(gfx::Rect card, const std::array<std::optional<rules::units::SpellSlot>, 4>& slots,
          std::int32_t drain, std::uint64_t now, const rules::content::Content& content);
// Takes PENDING and draws its panel.
void flush();
// Where the panel of W x H stands for the anchor on a screen sw x sh, at
// scale s, before popup placement.
gfx::Rect panel_place(gfx::Vec2 anchor, float w, float h, float s, float sw, float sh);

// The shown words of an older game's text key; "?" for an unknown key.
std::string label(std::string_view key);

std::optional<Pair> pictures(const ka::data::SpellDef& spell);
std::optional<std::pair<ka::gfx::Image, ka::gfx::Image>> compose_from_install(
    const ka::data::SpellDef& spell);
// The small (22 x 22) and large (100 x 100) pictures.
std::pair<ka::gfx::Image, ka::gfx::Image> compose(const std::vector<ka::gfx::Image>& layers,
                                                  const BadgeArt& art);
// Red, green and blue x 1400 / 1024, capped.
void brighten(ka::gfx::Image& image);
// Each colour less the matching integer, within 0..255.
void darken(ka::gfx::Image& image, const std::array<std::int32_t, 3>& colour);

// The large picture stretched to the rectangle (white); false, drawing
// nothing, without pictures.
bool draw_large(const ka::data::SpellDef& spell, gfx::Rect rect);
bool draw_picture_lit(const ka::data::SpellDef& spell, gfx::Rect rect);

// A spell's icon on the screens: the composed badge (`draw_large`), else
// the chrome's layered or lettered icon.
void spell_icon(const ka::data::SpellDef& spell, gfx::Rect rect);

}  // namespace ui::spell_badges
