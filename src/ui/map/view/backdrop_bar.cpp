/*
 * Draws the map backdrop first and the game bar on top, and turns a press on the bar into a result
 * for the caller. The bar drawings all go through draw_bar_over, which picks a scale, lends it to
 * the global display values through ScaleFor while the bar is drawn, and covers the bar
 * afterwards. What becomes of the press depends on the caller: the settings ask only about
 * Options, the battle and the lit backdrop drop it, and a shell window maps it to a screen.
 */
#include "ui/map/view/backdrop_bar.h"

#include <algorithm>
#include <functional>

#include "rules/game/game.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/map/camera/camera.h"
#include "ui/text/font_slots.h"

namespace ui::world_view {

namespace {

using game_bar::BarButton;
using game_bar::Caller;

// Sets the window scale and the display scale for one bar draw and puts
// both back, also when the draw unwinds.
class ScaleFor {
  public:
    // The old values are saved before either store. An empty argument leaves its scale alone, and
    // a negative window scale is stored as 0.
    ScaleFor(std::optional<float> window_k, std::optional<float> scale)
        : window_k_(display::WINDOW_K.load()), scale_(display::SCALE.load()) {
        if (window_k) display::WINDOW_K.store(std::max(*window_k, 0.0f));
        if (scale) display::SCALE.store(*scale);
    }
    // Both values are written back, even one that was not set here, so a change made to either
    // during the draw is undone too.
    ~ScaleFor() {
        display::WINDOW_K.store(window_k_);
        display::SCALE.store(scale_);
    }
    ScaleFor(const ScaleFor&) = delete;
    ScaleFor& operator=(const ScaleFor&) = delete;

  private:
    float window_k_;
    float scale_;
};

bool small_display() {
    return display::DP.load() > 0.0f;
}
bool portrait() {
    return frame_state::screen_h() > frame_state::screen_w();
}

// The fit scale when it is below the display scale.
std::optional<float> lowered_scale() {
    // The result can only shrink the bar: a fit scale equal to or above the display scale gives
    // none, and ScaleFor then keeps the current one.
    const float fit = chrome::fit_k();
    if (fit < display::SCALE.load()) return fit;
    return std::nullopt;
}

}  // namespace

BarButton draw_bar_over(BarScale rule, const std::function<BarButton()>& draw) {
    // Without a frame input (a frame the pan layer was not told of) the
    // cover would clip the whole screen, so it is left off.
    const BarButton pressed = pan::unpanned([&] {
        // The two rules part only on a display that is not small: Backdrop then takes the bar's
        // own scale and Window the lowered one. On a small display both take the lowered scale in
        // portrait and the bar's own in landscape.
        const bool bar_scale = rule == BarScale::Backdrop ? !(small_display() && portrait())
                                                          : small_display() && !portrait();
        if (bar_scale) {
            // The guard needs a name: a temporary would restore the scales before draw runs.
            const ScaleFor scale(chrome::bar_k(), std::nullopt);
            return draw();
        }
        const ScaleFor scale(std::nullopt, lowered_scale());
        return draw();
    });
    const pan::FrameInput& frame = pan::FRAME.slot();
    if (frame.w > 0.0f && frame.h > 0.0f) pan::cover_bar();
    return pressed;
}

namespace {

BarButton bar_of(const rules::game::Game& game, Caller caller, std::optional<std::uint8_t> lit) {
    // The second field is true only while the game has neither wait ticks left nor an endless
    // wait.
    const game_bar::CallerState state{widgets::BLOCKED.slot(),
                                      game.wait_ticks == 0 && !game.endless_wait, false, lit};
    return game_bar::draw_bar(
               game, [&](std::uint8_t i) { return game_bar::caller_look(caller, state, i); }, false)
        .first;
}

}  // namespace

BarButton backdrop_bar(const rules::game::Game& game, Caller caller,
                       std::optional<std::uint8_t> lit) {
    return draw_bar_over(BarScale::Backdrop, [&] { return bar_of(game, caller, lit); });
}

bool settings_backdrop(const rules::game::Game& game, const ka_art::KaArt* art,
                       const assets::Assets* units) {
    draw_map_backdrop(game, art, units);
    // A press on another button is dropped here and reads as false.
    return backdrop_bar(game, Caller::SettingsBackdrop, std::nullopt) == BarButton::Options;
}

void backdrop_lit(const rules::game::Game& game, const ka_art::KaArt* art, std::uint8_t lit,
                  const assets::Assets* units) {
    draw_map_backdrop(game, art, units);
    (void)backdrop_bar(game, Caller::LitBackdrop, lit);
}

void battle_bar(const rules::game::Game& game) {
    (void)backdrop_bar(game, Caller::Battle, std::nullopt);
}

void battle_backdrop(const rules::game::Game& game, const ka_art::KaArt* art, BackdropCache& cache,
                     const assets::Assets* units) {
    battle_backdrop_map(game, art, cache, units);
    battle_bar(game);
}

void BattleBehind::draw(const rules::game::Game& game, const ka_art::KaArt* art,
                        render_cache::Cached& cache, const assets::Assets* units) {
    battle_backdrop(game, art, cache, units);
}

bool BattleBehind::tilted() const {
    return tilt_view();
}

std::optional<Screen> window_press(BarButton pressed, BarButton own) {
    if (pressed == BarButton::None || static_cast<std::uint8_t>(pressed) > 7) return std::nullopt;
    // This test comes before the switch so that a window's own button closes it: Options pressed
    // with Options as `own` leads to the world map, not to Settings again.
    if (pressed == own) return Screen(screens::WorldMap{});
    switch (pressed) {
        case BarButton::Exit:
            return Screen(screens::MainMenu{});
        case BarButton::Options:
            return Screen(screens::Settings{});
        case BarButton::Save:
            return Screen(screens::Save{});
        case BarButton::Load:
            return Screen(screens::Load{true});
        case BarButton::Hero:
            return Screen(screens::Hero{});
        case BarButton::Army:
            return Screen(screens::Army{});
        case BarButton::Magic:
            return Screen(screens::SpellBook{});
        // Map shares the world map return below; None has already returned above.
        case BarButton::Map:
        case BarButton::None:
            break;
    }
    return Screen(screens::WorldMap{});
}

std::optional<Screen> window_backdrop_at_scale(const rules::game::Game& game,
                                               const ka_art::KaArt* art, BarButton own,
                                               const assets::Assets* units) {
    draw_map_backdrop(game, art, units);
    // The window's own button is passed as the lit one, and the same button later decides whether
    // the press closes the window.
    const auto own_index = static_cast<std::uint8_t>(own);
    const BarButton pressed = draw_bar_over(
        BarScale::Window, [&] { return bar_of(game, Caller::WindowBackdrop, own_index); });
    return window_press(pressed, own);
}

}  // namespace ui::world_view
