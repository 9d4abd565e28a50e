// Small square pictures placed beside text: a spell's icon (layered spell
// pictures, else its first letter on brown paper), a unit trait's icon, a
// formation row's icon and the empty slot of an army grid, each drawn from
// the install's art or from shapes without it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/data/spells.h"
#include "ka/gfx.h"
#include "runtime/local.h"

namespace ui::chrome {

using Rgb = std::array<std::int32_t, 3>;

struct SpellLayer {
    std::string name;  // a picture of Graphics/Spells/, without ".lit"
    Rgb colour{};      // subtracted from the picture
    bool operator==(const SpellLayer&) const = default;
};

// One plain file name: no folder separator, no parent or current folder, no
// NUL, nothing that reads as a drive.
bool plain_name(std::string_view name);

// The icon slots that name a picture, names beginning with "_" first
// (otherwise in slot order).
std::vector<SpellLayer> spell_layers(const ka::data::SpellDef& spell);
// The cache key of a layer: "Spells/<name>.lit#r,g,b".
std::string spell_layer_key(const SpellLayer& layer);
// A layer's pixels: the colour subtracted, then alpha from brightness.
void spell_layer_pixels(ka::gfx::Image& image, const Rgb& colour);
// The layer's texture (cached; absent cached too). A name that is not one
// plain file name inside the spells folder is never looked up.
std::optional<gfx::Texture> spell_layer(const SpellLayer& layer);

// The spell's layered pictures, else its first letter on brown paper, in a
// silver frame (the screens draw `spell_badges::spell_icon`, which puts the
// composed badge first).
void spell_icon(const ka::data::SpellDef& spell, gfx::Rect rect);
void trait_icon(std::string_view name, float x, float y, float size);
// Row 0 front, 1 back, 2 reserve.
void cell_icon(std::uint8_t row, gfx::Rect rect);
void empty_cell(float x, float y, float size, std::uint8_t row, bool figure);

}  // namespace ui::chrome
