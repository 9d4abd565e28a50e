/*
 * Plays queued spell effects strictly one after another. play_spell_fx drains the shared SPELL_FX
 * slot into view.spell_fx and lets step advance the front effect, which is popped once step
 * reports it done. An effect is stamped with its start only when it reaches the front, and
 * shown_spell and draw_spell_flash yield nothing before that stamp. Targets are army uids looked
 * up again on each call, because an army may vanish while its effect waits; an empty target means
 * the hero.
 */
#include "ui/map/view/spell_play.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/map/view/map_view.h"

namespace ui::world_view {

namespace {

// The glide's view move below which it is not worth it (weighted pixels).
constexpr float GLIDE_LEAST = 300.0f;
constexpr double GLIDE_SECONDS = 0.9;
constexpr double FLASH_SECONDS = 0.8;

const rules::world::Army* army_of(const rules::game::Game& game, std::uint32_t uid) {
    for (const rules::world::Army& army : game.world.armies) {
        if (army.uid == uid) return &army;
    }
    return nullptr;
}

gfx::Vec2 hero_at(const rules::game::Game& game) {
    return {game.pos.first, game.pos.second};
}

// Where the glide goes: the army's position or the hero's; none when the
// army is gone.
std::optional<gfx::Vec2> glide_target(const rules::game::Game& game, const FxTarget& target) {
    if (!target) return hero_at(game);
    const rules::world::Army* army = army_of(game, *target);
    if (army == nullptr) return std::nullopt;
    return gfx::Vec2{army->pos.first, army->pos.second};
}

// Where an effect is shown: the army's shown point or the hero's; none when
// the army is gone.
std::optional<gfx::Vec2> shown_at(const rules::game::Game& game, const FxTarget& target) {
    if (!target) {
        const auto [x, y] = rules::game::hero_shown_point(game);
        return gfx::Vec2{x, y};
    }
    const rules::world::Army* army = army_of(game, *target);
    if (army == nullptr) return std::nullopt;
    const auto [x, y] = rules::game::army_display_pos(game, *army);
    return gfx::Vec2{x, y};
}

// Delays and durations are in milliseconds, as step compares the result with seconds times 1000.
// Layers of 0 + 500 and 300 + 400 end at 700; an empty list ends at 0, so such an effect is done
// on its first step.
double last_end(const fx::Layers& layers) {
    double end = 0.0;
    for (const FxLayer& layer : layers.layers) end = std::max(end, layer.delay + layer.duration);
    return end;
}

// Moves the front effect on; true when it is done.
bool step(MapView& view, const rules::game::Game& game, double now, SpellFx& front) {
    if (auto* glide = std::get_if<fx::Glide>(&front)) {
        const std::optional<gfx::Vec2> to = glide_target(game, glide->target);
        // With its army gone the glide ends at once and leaves the view where it stands.
        if (!to) return true;
        if (!glide->started) {
            // Starts from wherever an earlier glide or show left the view, so the picture does not
            // jump.
            const gfx::Vec2 from = view.view_override.value_or(hero_at(game));
            const float f = game.world.map.grid == rules::map::Grid::Square ? rules::map::SQUARE_ROW
                                                                            : rules::map::HEX_ROW;
            const float a = std::abs((from.x - to->x) * 32.0f);
            const float b = std::abs((from.y - to->y) / f * 22.0f);
            // A cheap estimate of the diagonal: the longer side plus half the shorter. Eight tiles
            // across alone give 256, which is too short to glide; with b = 100 added the estimate
            // is 306 and the glide runs.
            const float m = std::max(a, b) + 0.5f * std::min(a, b);
            if (m <= GLIDE_LEAST) return true;
            glide->started = fx::GlideStart{now, from};
            return false;
        }
        const double t = std::clamp((now - glide->started->at) / GLIDE_SECONDS, 0.0, 1.0);
        // Half a cosine wave, slow at both ends: a quarter of the way through the time, e is about
        // 0.146.
        const auto e = static_cast<float>((1.0 - std::cos(std::numbers::pi * t)) / 2.0);
        const gfx::Vec2 from = glide->started->from;
        view.view_override =
            gfx::Vec2{from.x + e * (to->x - from.x), from.y + e * (to->y - from.y)};
        if (t < 1.0) return false;
        // A glide to the hero hands the view back to normal following. A glide to an army keeps
        // the override, so the view stays on the army for the effects that come next.
        if (!glide->target) view.view_override.reset();
        return true;
    }
    if (auto* flash = std::get_if<fx::Flash>(&front)) {
        if (!flash->started) flash->started = now;
        return now - *flash->started >= FLASH_SECONDS;
    }
    // std::get throws on any other alternative, so a new kind of effect needs its own branch above
    // this line.
    auto& layers = std::get<fx::Layers>(front);
    if (!layers.started) layers.started = now;
    // The target is not checked here: if its army vanishes, the effect still takes its full time
    // in the queue while shown_spell returns nothing.
    return (now - *layers.started) * 1000.0 >= last_end(layers);
}

}  // namespace

void play_spell_fx(MapView& view, const rules::game::Game& game, double now, bool shows_play) {
    // Returning before the drain leaves new effects in the slot and the front one unstamped, so
    // none of them loses time behind a show.
    if (shows_play) return;
    {
        auto fresh = SPELL_FX.slot().borrow();
        for (SpellFx& effect : *fresh) view.spell_fx.push_back(std::move(effect));
        fresh->clear();
    }
    if (view.spell_fx.empty()) return;
    // At most one effect is popped in a frame; the next gets its start on the following call.
    if (step(view, game, now, view.spell_fx.front())) view.spell_fx.pop_front();
}

std::optional<SpellShown> shown_spell(const MapView& view, const rules::game::Game& game,
                                      double now) {
    if (view.spell_fx.empty()) return std::nullopt;
    const auto* layers = std::get_if<fx::Layers>(&view.spell_fx.front());
    if (layers == nullptr || !layers->started) return std::nullopt;
    const std::optional<gfx::Vec2> at = shown_at(game, layers->target);
    if (!at) return std::nullopt;
    SpellShown shown;
    shown.layers = layers->layers;
    shown.at = *at;
    shown.cell = rules::map::Grid::tile_at(game.world.map.grid, at->x, at->y);
    shown.age_ms = (now - *layers->started) * 1000.0;
    return shown;
}

void draw_spell_flash(const MapView& view, const rules::game::Game& game, const Camera& camera,
                      double now) {
    if (view.spell_fx.empty()) return;
    const auto* flash = std::get_if<fx::Flash>(&view.spell_fx.front());
    if (flash == nullptr || !flash->started) return;
    std::optional<gfx::Vec2> at;
    if (flash->target) {
        if (const rules::world::Army* army = army_of(game, *flash->target))
            at = gfx::Vec2{army->pos.first, army->pos.second};
    } else {
        const auto [x, y] = rules::game::hero_shown_point(game);
        at = gfx::Vec2{x, y};
    }
    if (!at) return;
    const gfx::Vec2 p = camera.screen_at(*at);
    // Runs from 0 at the stamp towards 1, when step pops the flash: 0.2 s in gives 0.25.
    const auto progress = static_cast<float>((now - *flash->started) / FLASH_SECONDS);
    chrome::effect(flash->name, p.x, p.y, 3.0f * camera.tile_px, progress, gfx::WHITE);
}

}  // namespace ui::world_view
