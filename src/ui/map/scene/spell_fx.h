// Spell effects on the map: the effect a cast starts (its layers from the
// spell table, else a stock picture), the frame each layer shows at an age,
// its drawing at the effect's anchor and the screen rectangle its layers of
// one slot cover, and the marks a cast is handed. A layer is a pure function
// of the effect's age.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/data/spells.h"
#include "runtime/local.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_state.h"
#include "ui/windows/spell_marks.h"

namespace ui::world_view {

struct Layer;

// Where the layers' frames come from: the art frames of a picture path.
using FramesOf = std::vector<gfx::Texture> (*)(std::string_view path);
std::vector<gfx::Texture> spell_frames(std::string_view path);
inline constinit local::Local<FramesOf> SPELL_FRAMES{[] { return FramesOf{&spell_frames}; }};

// The spell's layers: one per effect record with a picture name, in slot
// order, each keeping its record's slot. A name that is not one plain file
// name gives a layer without picture (logged once).
std::vector<FxLayer> fx_layers(const ka::data::SpellDef& spell);
// The names refused on this thread, each logged once.
inline constinit local::Local<std::set<std::string>> REFUSED_PICTURES{
    [] { return std::set<std::string>{}; }};

// The stock picture of a spell without layers: untargeted "Spells/S-Swirl.ugs",
// else by the spell's school.
std::string stock_picture(const ka::data::SpellDef& spell, bool targeted);

// Starts the spell's effect: its layers (their frames asked for now), else
// its stock picture flashed; at the army `target` when targeted, else at the
// hero. Appended to SPELL_FX.
void spell_effect(const ka::data::SpellDef& spell, bool targeted, std::uint32_t target);

// Turns the view to the army a spell was cast on: a glide appended to
// SPELL_FX.
void spell_glide(std::uint32_t army);

// A cast's marks on the map, as SPELL_FX entries: the glide to the hero or
// to the army, and the spell's effect.
class SpellMarks final : public spellbook::MapMarks {
  public:
    void own() override;
    void glide(std::uint32_t army) override;
    void effect(const ka::data::SpellDef& spell, bool targeted, std::uint32_t target) override;
};

// The frame a layer of `frames` frames shows at `elapsed` milliseconds; none
// outside its time or without frames.
std::optional<std::size_t> frame_index(const FxLayer& layer, double elapsed, std::size_t frames);

// The square a layer covers on the flat screen with its anchor at `anchor`
// (flat screen pixels) at `scale` screen pixels a texel.
gfx::Rect layer_square(const FxLayer& layer, gfx::Vec2 anchor, float scale);

// Draws the layers of `slot` at the anchor (map units) at the effect's age,
// additively, at SPRITE_VIS.
void draw_spell_layer(std::span<const FxLayer> layers, gfx::Vec2 anchor, double elapsed,
                      std::uint8_t slot, const Camera& camera);

// The flat screen rectangle covering the layers of `slot`; the anchor's
// point with no size when the slot has none.
gfx::Rect spell_picture(const SpellShown& effect, std::uint8_t slot, const Camera& camera);

namespace layers {
// The scene's spell layer of one slot.
void spell_layer(const Layer& layer, const SpellShown& spell, std::uint8_t slot);
}  // namespace layers

}  // namespace ui::world_view
