// What the options rows ask of the services around them (remote
// configuration, cloud saves, telemetry, the updater, the saves move, the
// minimap, the depth model, the performance test, the language list). The
// defaults stand for services not in this build: the Cloud tab is hidden,
// their buttons do nothing and their texts are plain.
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
    virtual bool cloud_allowed() { return false; }
    // ui::cloud_view
    virtual bool cloud_on() { return false; }
    virtual bool cloud_account() { return false; }
    virtual void cloud_toggle() {}
    virtual std::string cloud_state_line() { return {}; }
    virtual std::optional<std::string> cloud_state_help() { return std::nullopt; }
    virtual std::string cloud_space_line() { return {}; }
    virtual void cloud_sync_now() {}
    virtual void cloud_open(std::uint8_t /*page*/) {}
    // ui::telemetry_view
    virtual bool telemetry_consent() { return false; }
    virtual void telemetry_toggle() {}
    virtual void telemetry_open(std::uint8_t /*page*/) {}
    // Counts one pinned help (the analytics tracker), while telemetry runs.
    virtual void count_hint() {}
    // ui::update_view
    virtual std::string update_status() { return {}; }
    virtual void update_check() {}
    // ui::saves_move::open_from_settings
    virtual void saves_move_open() {}
    // ui::minimap: its corner (0 top right, 1 top left, 2 bottom left, 3
    // bottom right) and reset.
    virtual std::uint8_t minimap_corner();
    virtual void set_minimap_corner(std::uint8_t corner);
    virtual void minimap_reset();
    // ui::world_view::far_ground: the mode in effect (0 up, 1 horizon, 2
    // globe); none: the stored one.
    virtual std::optional<std::uint8_t> far_ground() { return std::nullopt; }
    // The building depth cards: switched on, and the depth model unknown.
    virtual bool depth_wanted() { return false; }
    // depth::fetch: 0 none, 1 downloading, 2 failed, 3 installed.
    virtual std::uint8_t depth_status() { return 0; }
    virtual std::uint32_t depth_percent() { return 0; }
    virtual void depth_start() {}
    // ui::bench::PHASE: opens the performance test's offer when closed.
    virtual void bench_open() {}
    // ui::language: the chosen language's name and the list at a button.
    virtual std::string language_label();
    virtual void language_open(gfx::Rect anchor, float scale);
    // A staged scene asks for the language list.
    virtual bool language_list_asked() { return false; }
    // ui::game_import::settings_row
    virtual void import_row(gfx::Rect rect, bool in_game);
    // The system's opener given one path; false when it could not start.
    virtual bool open_path(const std::filesystem::path& path);
};

// This thread's services; the defaults until the app hands its own.
OptionServices& services();
// Replaces this thread's services (none: the defaults again).
void set_services(OptionServices* services);

}  // namespace ui::main_menu
