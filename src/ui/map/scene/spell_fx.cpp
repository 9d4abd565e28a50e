/*
 * Turns a spell's data into map effects and draws them. spell_effect queues either the spell's own
 * picture layers or, when it has none, a flash with a stock picture; spell_glide queues a glide
 * for an army. When an effect is shown, draw_spell_layer goes through the layers of one slot,
 * picks each one's frame from the elapsed time and draws it additively. spell_picture measures the
 * same squares, so both must keep using layer_square.
 */
#include "ui/map/scene/spell_fx.h"

#include <fmt/format.h>
#include <algorithm>
#include <set>

#include "base/utf8.h"
#include "runtime/diag.h"
#include "runtime/diag/text.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/icons.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/map_caches.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/world_items.h"

namespace ui::world_view {

namespace {

std::string picture_path(std::string_view name) {
    if (!chrome::plain_name(name)) {
        // The insert succeeds only the first time, so a refused name is logged once however often
        // the spell is cast.
        if (REFUSED_PICTURES.slot().insert(std::string(name)).second)
            diag::log(fmt::format("spell picture {} refused: not a plain file name",
                                  diag::text::quoted(name)));
        // The empty path makes frames_of return no frames, so the layer stays in the list but
        // draws nothing.
        return {};
    }
    return fmt::format("Spells/{}.ugs", name);
}

std::vector<gfx::Texture> frames_of(const std::string& path) {
    if (path.empty()) return {};
    // The loader is a slot that may hold null; the spell then has no frames instead of a crash.
    const FramesOf frames = SPELL_FRAMES.slot();
    return frames != nullptr ? frames(path) : std::vector<gfx::Texture>{};
}

float scale_of(const Camera& camera) {
    // The factor is 1/32, so at 32 pixels a tile one picture unit is one pixel.
    return camera.tile_px * 0.03125f;
}

}  // namespace

std::vector<gfx::Texture> spell_frames(std::string_view path) {
    return art_frames(path).value_or(std::vector<gfx::Texture>{});
}

std::vector<FxLayer> fx_layers(const ka::data::SpellDef& spell) {
    std::vector<FxLayer> out;
    for (std::size_t i = 0; i < spell.effects.size(); ++i) {
        const std::optional<ka::data::SpellEffect>& record = spell.effects[i];
        if (!record) continue;
        const std::string_view name = base::unicode::trim(record->name);
        if (name.empty()) continue;
        const auto& v = record->values;
        FxLayer layer;
        layer.picture = picture_path(name);
        layer.delay = static_cast<double>(std::max(0, v[6]));
        // At least 1, because frame_index divides by the duration.
        layer.duration = static_cast<double>(std::max(1, v[3]));
        for (std::size_t c = 0; c < 3; ++c)
            layer.tint[c] = static_cast<float>(std::clamp(v[c], 0, 255)) / 255.0f;
        layer.tint[3] = 1.0f;
        layer.height = static_cast<float>(v[4]);
        layer.size = static_cast<float>(std::max(1, v[5])) / 1000.0f;
        // Counts from 1 by position in the spell's list, skipped records included: if the second
        // record is blank, the third still gets slot 3.
        layer.slot = static_cast<std::uint8_t>(i + 1);
        out.push_back(std::move(layer));
    }
    return out;
}

std::string stock_picture(const ka::data::SpellDef& spell, bool targeted) {
    // An untargeted spell gets the swirl whatever its school; the school matters only for targeted
    // ones.
    if (!targeted) return "Spells/S-Swirl.ugs";
    if (spell.school == ka::data::MagicSchool::Life) return "Spells/S-Light-Front.ugs";
    if (spell.school == ka::data::MagicSchool::Death) return "Spells/S-Fog.ugs";
    return "Spells/S-Fire.ugs";
}

void spell_effect(const ka::data::SpellDef& spell, bool targeted, std::uint32_t target) {
    // The target number is dropped for an untargeted spell, so callers may pass any value then.
    const FxTarget at = targeted ? FxTarget{target} : std::nullopt;
    std::vector<FxLayer> layers = fx_layers(spell);
    SpellFx effect;
    if (!layers.empty()) {
        // Asks for the frames and discards them, so the loader has met each picture before the
        // effect is first drawn.
        for (const FxLayer& layer : layers) (void)frames_of(layer.picture);
        effect = fx::Layers{std::nullopt, std::move(layers), at};
    } else {
        effect = fx::Flash{std::nullopt, at, stock_picture(spell, targeted)};
    }
    SPELL_FX.slot().borrow()->push_back(std::move(effect));
}

void spell_glide(std::uint32_t army) {
    fx::Glide glide;
    glide.target = army;
    SPELL_FX.slot().borrow()->emplace_back(std::move(glide));
}

void SpellMarks::own() {
    // Queued with its target left at the default, unlike spell_glide, which names an army.
    SPELL_FX.slot().borrow()->emplace_back(fx::Glide{});
}
void SpellMarks::glide(std::uint32_t army) {
    spell_glide(army);
}
void SpellMarks::effect(const ka::data::SpellDef& spell, bool targeted, std::uint32_t target) {
    spell_effect(spell, targeted, target);
}

std::optional<std::size_t> frame_index(const FxLayer& layer, double elapsed, std::size_t frames) {
    const auto t = sat<std::int64_t>(elapsed);
    const auto delay = sat<std::int64_t>(layer.delay);
    const auto duration = std::max<std::int64_t>(sat<std::int64_t>(layer.duration), 1);
    // Both ends of the span count: with delay 100 and duration 980 the layer shows from 100 to
    // 1080. No frames also gives none, which keeps frames - 1 below from wrapping.
    if (t < delay || t - delay > duration || frames == 0) return std::nullopt;
    // Splits the duration into steps 0 to 49. With delay 100 and duration 980, elapsed 590 gives
    // 490 * 49 / 980 = 24.
    const std::int64_t step = (t - delay) * 49 / duration;
    const auto last = static_cast<std::int64_t>(frames - 1);
    // A picture with fewer frames holds its last one: step 24 of a 10-frame picture shows frame 9.
    return static_cast<std::size_t>(std::min({step, last, std::int64_t{49}}));
}

gfx::Rect layer_square(const FxLayer& layer, gfx::Vec2 anchor, float scale) {
    const float k = layer.size * scale;
    // The square is centred on the anchor across and stands on it at height 0; a positive height
    // moves it down. With k 1 and anchor (100, 200) it spans x 36 to 164 and y 72 to 200.
    return {anchor.x - 64.0f * k, anchor.y + (layer.height - 128.0f) * k, 128.0f * k, 128.0f * k};
}

void draw_spell_layer(std::span<const FxLayer> layers, gfx::Vec2 anchor, double elapsed,
                      std::uint8_t slot, const Camera& camera) {
    const float s = scale_of(camera);
    const gfx::Vec2 p = flat_point(camera, anchor);
    for (const FxLayer& layer : layers) {
        if (layer.slot != slot) continue;
        const std::vector<gfx::Texture> frames = frames_of(layer.picture);
        const std::optional<std::size_t> index = frame_index(layer, elapsed, frames.size());
        // Skips a layer that has not begun, has run out or has no frames, so the index used below
        // is in range.
        if (!index) continue;
        const gfx::Rect square = layer_square(layer, p, s);
        // The sprite visibility scales alpha only, so a fading effect keeps its colour.
        const gfx::Color tint{layer.tint[0], layer.tint[1], layer.tint[2],
                              layer.tint[3] * SPRITE_VIS.slot()};
        chrome::additive([&] {
            gfx::DrawTextureParams params;
            params.dest_size = gfx::Vec2{square.w, square.h};
            gfx::draw_texture_ex(frames[*index], square.x, square.y, tint, params);
        });
    }
}

gfx::Rect spell_picture(const SpellShown& effect, std::uint8_t slot, const Camera& camera) {
    const float s = scale_of(camera);
    const gfx::Vec2 p = flat_point(camera, effect.at);
    std::optional<gfx::Rect> box;
    // Joins the squares of the slot's layers whatever their delay, so the box does not change as
    // layers start and end.
    for (const FxLayer& layer : effect.layers) {
        if (layer.slot != slot) continue;
        const gfx::Rect r = layer_square(layer, p, s);
        if (!box) {
            box = r;
            continue;
        }
        const float x0 = std::min(box->x, r.x);
        const float y0 = std::min(box->y, r.y);
        const float x1 = std::max(box->x + box->w, r.x + r.w);
        const float y1 = std::max(box->y + box->h, r.y + r.h);
        box = gfx::Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // A slot without layers gives a box of no size at the anchor's flat point.
    return box.value_or(gfx::Rect{p.x, p.y, 0.0f, 0.0f});
}

namespace layers {

void spell_layer(const Layer& layer, const SpellShown& spell, std::uint8_t slot) {
    draw_spell_layer(spell.layers, spell.at, spell.age_ms, slot, layer.camera);
}

}  // namespace layers

}  // namespace ui::world_view
