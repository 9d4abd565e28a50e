// The options window's services that the screens above it fill: the saves
// move's offer, the updater's options row and menu line, the depth model's
// row; the load screen's cloud saves; and the display follower's questions
// of the environment.
#pragma once

#include "ui/display/display_follow.h"
#include "ui/games/new_game/bar.h"
#include "ui/games/saves/cloud.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_services.h"

namespace ui {

class ProgramOptions : public main_menu::OptionServices {
  public:
    void saves_move_open() override;
    void bench_open() override;
    bool language_list_asked() override;
    bool cloud_allowed() override;
    bool cloud_on() override;
    bool cloud_account() override;
    void cloud_toggle() override;
    std::string cloud_state_line() override;
    std::optional<std::string> cloud_state_help() override;
    std::string cloud_space_line() override;
    void cloud_sync_now() override;
    void cloud_open(std::uint8_t page) override;
    void count_hint() override;
    bool telemetry_consent() override;
    void telemetry_toggle() override;
    void telemetry_open(std::uint8_t page) override;
    std::string update_status() override;
    void update_check() override;
    std::uint8_t far_ground() override;
    bool depth_wanted() override;
    std::uint8_t depth_status() override;
    std::uint32_t depth_percent() override;
    void depth_start() override;
};

// The load screen's cloud: marks and jobs through the cloud store, the tab
// through the cloud view.
class ProgramCloud final : public saves::Cloud {
  public:
    bool allowed() override;
    bool tab_shown() override;
    std::optional<std::string> side_of(const std::filesystem::path& save) override;
    saves::CloudMark mark_of(std::string_view path) override;
    std::uint8_t worker_state() override;
    std::uint64_t listed() override;
    std::optional<saves::CloudTab> tab(std::uint64_t token) override;
    void submit(saves::CloudJob job) override;
};

// The main menu's questions of the program: the seasonal look, the busy
// label, the promotion, the updater's line, the server status, the staged
// mod list, the browser and the scenario list's pick.
class ProgramMenu final : public main_menu::Services {
  public:
    bool holiday_on() override;
    bool holiday_mod_running() override;
    bool holiday_cheap() override;
    bool snowfall() override;
    bool greeting_open() override;
    void greeting_window() override;
    std::optional<std::string> loader_label() override;
    void promotion(float row_y) override;
    void update_line() override;
    std::uint8_t server_mark() override;
    bool open_mod_list() override;
    void open_in_browser(std::string_view url) override;
    void reset_scenario_pick() override;
};

// The scenario list's choice bar: the staged mod list.
class ProgramBar final : public new_game::BarPort {
  public:
    bool open_mod_list() override;
};

// Sets the item cards' drawing to the program's.
void use_program_hooks();

// The display follower's neighbours in the program: a phone-layout trailer
// run's frame, the map's once-read environment switches (mist, light
// quality, live water, the living look), the staged snapshot size and the
// window-mode keeper.
class ProgramNeighbours final : public display::Neighbours {
  public:
    std::optional<display::FrameSize> phone_trailer() override;
    std::optional<mist::MistMode> mist_env() override;
    std::optional<lights::Quality> light_quality_env() override;
    bool water_env() override;
    bool living_env() override;
    bool staged() override;
    void keep_mode(double now, display::DisplayMode wanted) override;
};

}  // namespace ui
