// What the options rows ask of the services around them (remote
// configuration, cloud saves, telemetry, the updater, the saves move, the
// minimap, the depth model, the performance test, the language list). The
// screen that shows the window hands them; every service answers on its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::main_menu {

struct OptionServices {
    virtual ~OptionServices() = default;

    // remote_config::cloud_allowed
    virtual bool cloud_allowed() = 0;
    // ui::cloud_view
    virtual bool cloud_on() = 0;
    virtual bool cloud_account() = 0;
    virtual void cloud_toggle() = 0;
    virtual std::string cloud_state_line() = 0;
    virtual std::optional<std::string> cloud_state_help() = 0;
    virtual std::string cloud_space_line() = 0;
    virtual void cloud_sync_now() = 0;
    virtual void cloud_open(std::uint8_t page) = 0;
    // ui::telemetry_view
    virtual bool telemetry_consent() = 0;
    virtual void telemetry_toggle() = 0;
    virtual void telemetry_open(std::uint8_t page) = 0;
    // Counts one pinned help (the analytics tracker), while telemetry runs.
    virtual void count_hint() = 0;
    // ui::update_view
    virtual std::string update_status() = 0;
    virtual void update_check() = 0;
    // ui::saves_move::open_from_settings
    virtual void saves_move_open() = 0;
    // ui::minimap: its corner (0 top right, 1 top left, 2 bottom left, 3
    // bottom right) and reset.
    virtual std::uint8_t minimap_corner();
    virtual void set_minimap_corner(std::uint8_t corner);
    virtual void minimap_reset();
    // ui::world_view::far_ground: the mode in effect (0 up, 1 horizon, 2
    // globe).
    virtual std::uint8_t far_ground() = 0;
    // The building depth cards: switched on, and the depth model unknown.
    virtual bool depth_wanted() = 0;
    // depth::fetch: 0 none, 1 downloading, 2 failed, 3 installed.
    virtual std::uint8_t depth_status() = 0;
    virtual std::uint32_t depth_percent() = 0;
    virtual void depth_start() = 0;
    // ui::bench::PHASE: opens the performance test's offer when closed.
    virtual void bench_open() = 0;
    // ui::language: the chosen language's name and the list at a button.
    virtual std::string language_label();
    virtual void language_open(gfx::Rect anchor, float scale);
    // A staged scene asks for the language list.
    virtual bool language_list_asked() = 0;
    // ui::game_import::settings_row
    virtual void import_row(gfx::Rect rect, bool in_game);
    // The system's opener given one path; false when it could not start.
    virtual bool open_path(const std::filesystem::path& path);
};

// The services handed to the window on this thread, while a `UseServices`
// holds them; asked for with none held, the program stops.
OptionServices& services();

// Holds `services` as this thread's for its lifetime (the one before it
// again after).
class UseServices {
  public:
    explicit UseServices(OptionServices& services);
    ~UseServices();
    UseServices(const UseServices&) = delete;
    UseServices& operator=(const UseServices&) = delete;

  private:
    OptionServices* before_;
};

}  // namespace ui::main_menu
