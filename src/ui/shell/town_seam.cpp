/*
 * Connects the building window and village offers to the app's current game. Methods first check
 * that a game exists, then pass its state to the building view or the rules; those that may affect
 * the map also pass a short-lived adapter that forwards backdrop, event and spell calls to the
 * world map's seam.
 */
#include "ui/shell/town_seam.h"

#include <utility>

#include "gfx/camera.h"
#include "gfx/window.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "ui/shell/app/app.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/village.h"

namespace ui {

namespace {

// The world map behind the window, through the map's seam.
struct AppMap final : building_view::MapSide {
    // Holds only a reference to the app, so it must not outlive the call that made it.
    explicit AppMap(App& app) : app(app) {}
    std::optional<Screen> backdrop(bool lit) override {
        // Until the world map draws behind the window, a plain dark field.
        if (!app.seams.world_map->present() && gfx::window_open())
            gfx::clear_background(gfx::Color{0.05f, 0.05f, 0.06f, 1.0f});
        return app.seams.world_map->window_backdrop(app, lit);
    }
    std::optional<Screen> handle_events(std::vector<rules::game::Event> events) override {
        return app.seams.world_map->handle_events(app, std::move(events));
    }
    void spell_effect(std::uint32_t spell) override {
        app.seams.world_map->spell_effect(app, spell);
    }
    App& app;
};

}  // namespace

std::optional<Screen> TownSeam::building(App& app, screens::Building& screen) {
    // A building window can't run without a game, so the player is sent to the world map screen.
    if (!app.game) return Screen(screens::WorldMap{});
    AppMap map(app);
    return building_view::frame(
        building_view::Frame{*app.game, app.notice, app.dialogs, map, &app.assets}, screen.view);
}

std::vector<std::uint8_t> TownSeam::tabs_here(App& app) {
    // The rules' order is kept and each tab is narrowed to a byte; no game gives an empty list.
    std::vector<std::uint8_t> out;
    if (!app.game) return out;
    for (const rules::town::Tab t : rules::town::tabs_here(*app.game).view())
        out.push_back(static_cast<std::uint8_t>(t));
    return out;
}

std::optional<screens::Building> TownSeam::building_at(App& app, std::uint64_t location) {
    if (!app.game) return std::nullopt;
    // A location the view can't be made for gives no screen, the same answer as having no game.
    auto view = building_view::new_view(*app.game, location);
    if (!view) return std::nullopt;
    screens::Building screen;
    screen.view = std::move(*view);
    return screen;
}

std::optional<dialog::Dialog> TownSeam::offer_dialog(App& app) {
    if (!app.game) return std::nullopt;
    const auto offer = rules::economy::village_offer(*app.game);
    if (!offer) return std::nullopt;
    return building_view::offer_dialog(*app.game, *offer, false);
}

std::optional<Screen> TownSeam::answer_offer(App& app, bool accepted) {
    if (!app.game) return std::nullopt;
    AppMap map(app);
    return building_view::answer_offer(*app.game, accepted, app.dialogs, map);
}

}  // namespace ui
