/*
 * Connects the building window's own functions to the app's game, notice, dialogs and assets. Each
 * entry point that needs a game tests for it first, because the pointer may be null, and then
 * passes the dereferenced game on. Calls that can reach the world map get a short-lived adapter
 * that forwards to the app's calls.
 */
#include "ui/windows/town/screen.h"

#include <algorithm>
#include <utility>

#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "ui/core/game_slot.h"
#include "ui/display/window_layout.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/village.h"

namespace ui::building_view {

namespace {

// The world map behind the window, through the app.
struct AppMap final : MapSide {
    explicit AppMap(AppCalls& calls) : calls(calls) {}
    std::optional<Screen> backdrop(bool lit) override { return calls.town_backdrop(lit); }
    std::optional<Screen> handle_events(std::vector<rules::game::Event> events) override {
        return calls.handle_events(std::move(events));
    }
    void spell_effect(std::uint32_t spell) override { calls.spell_effect(spell); }
    // Not owned: the adapter is built on the stack for one call and must not outlive the app's
    // calls.
    AppCalls& calls;
};

// The tabs of the place where the hero stands.
std::vector<std::uint8_t> tabs_here(const AppContext& app) {
    std::vector<std::uint8_t> out;
    // An empty list makes building_class keep the tab it was given.
    if (!app.game) return out;
    for (const rules::town::Tab t : rules::town::tabs_here(*app.game).view())
        out.push_back(static_cast<std::uint8_t>(t));
    return out;
}

}  // namespace

std::uint8_t building_class(std::uint8_t tab, const std::vector<std::uint8_t>& tabs) {
    std::uint8_t chosen = tab;
    // With tabs {4, 5} and tab 1, the tab is not found, so 4 is chosen and the class is 3. The
    // emptiness test also guards tabs[0].
    if (!tabs.empty() && std::find(tabs.begin(), tabs.end(), tab) == tabs.end()) chosen = tabs[0];
    if (chosen == 1 || chosen == 2) return 2;
    if (chosen == 4) return 3;
    return 0;
}

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Building& screen) {
    // The class is settled before the drawing starts, since the whole callback runs inside the
    // layout chosen by it.
    const std::uint8_t cls =
        building_class(static_cast<std::uint8_t>(screen.view.tab), tabs_here(app));
    return window_layout::scaled(cls, [&]() -> std::optional<Screen> {
        if (!app.game) return Screen(screens::WorldMap{});
        AppMap map(app.calls);
        return building_view::frame(Frame{*app.game, app.notice, app.dialogs, map, &app.assets},
                                    screen.view);
    });
}

std::optional<screens::Building> building_at(AppContext& app, std::uint64_t location) {
    if (!app.game) return std::nullopt;
    auto view = new_view(*app.game, location);
    if (!view) return std::nullopt;
    screens::Building screen;
    screen.view = std::move(*view);
    return screen;
}

std::optional<dialog::Dialog> offer_dialog(AppContext& app) {
    if (!app.game) return std::nullopt;
    const auto offer = rules::economy::village_offer(*app.game);
    if (!offer) return std::nullopt;
    // Picks the three-argument overload, not this function again.
    return offer_dialog(*app.game, *offer, false);
}

std::optional<Screen> answer_offer(AppContext& app, bool accepted) {
    if (!app.game) return std::nullopt;
    AppMap map(app.calls);
    return answer_offer(*app.game, accepted, app.dialogs, map);
}

}  // namespace ui::building_view
