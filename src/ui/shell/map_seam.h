// The app shell's world map seam: the map view the app keeps and the map
// screen's frame over the app's game, message line and dialog queue.
#pragma once

#include <optional>

#include "ui/map/pan_world.h"
#include "ui/map/view/map_view.h"
#include "ui/shell/app/seams.h"

namespace ui {

class MapSeam : public seams::WorldMap {
  public:
    MapSeam() = default;
    MapSeam(const MapSeam&) = delete;
    MapSeam& operator=(const MapSeam&) = delete;
    // Takes back the per-thread state the map view leaves for the screens
    // below the shell: the summary's minimap picture, which reads the app's
    // art, and the last camera, which the backdrops look through. Both go
    // with the app that holds this seam.
    ~MapSeam() override;

    bool present() const override { return true; }
    std::optional<Screen> frame(App& app) override;
    std::optional<Screen> handle_events(App& app, std::vector<rules::game::Event> events) override;
    void open_around_hero(App& app) override;
    bool shows_due(App& app) override;
    bool holds_dialogs(App& app) override;
    void reset_transient(App& app) override;
    void reset_game(App& app) override;
    void left_map(App& app) override;
    void open_debug(App&) override { view_.debug_open = true; }
    void open_minimap(App&) override { view_.minimap_open = true; }
    void look_at(App& app, gfx::Vec2 at) override;
    float zoom(const App&) const override { return view_.zoom; }
    bool building_pending(const App& app) override;
    std::optional<screens::Building> take_building(App& app) override;
    void keep_building(App& app, screens::Building building) override;
    void drop_building(App& app) override;
    std::optional<Screen> window_backdrop(App& app, bool lit) override;
    void prebuild_minimap(App& app) override;
    std::optional<std::array<float, 4>> pan_path(App& app) override;
    void pan_look(App& app, float x, float y) override;
    void seed_minimap(const Placement& placement) override;
    std::optional<Placement> minimap_placement() override;

    world_view::MapView& view() { return view_; }
    // The pieces of the frame tests replace; the battle hook is the app's.
    world_view::FrameHooks hooks;

  private:
    world_view::MapView view_;
    // The view as the last frame left it, for the frame pacer's idle mark.
    std::optional<pan::ViewState> last_state_;
    bool summary_minimap_ = false;
};

}  // namespace ui
