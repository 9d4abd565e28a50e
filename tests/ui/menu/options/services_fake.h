// The options' services as a build without the services around them answers:
// no cloud, telemetry off, no update news, no depth model, the far ground
// `far`, the language list never asked for.
#pragma once

#include "ui/menu/options/options_services.h"

namespace options_test {

struct QuietServices : ui::main_menu::OptionServices {
    std::uint8_t far = 0;
    bool cloud_allowed() override { return false; }
    bool cloud_on() override { return false; }
    bool cloud_account() override { return false; }
    void cloud_toggle() override {}
    std::string cloud_state_line() override { return {}; }
    std::optional<std::string> cloud_state_help() override { return std::nullopt; }
    std::string cloud_space_line() override { return {}; }
    void cloud_sync_now() override {}
    void cloud_open(std::uint8_t) override {}
    bool telemetry_consent() override { return false; }
    void telemetry_toggle() override {}
    void telemetry_open(std::uint8_t) override {}
    void count_hint() override {}
    std::string update_status() override { return {}; }
    void update_check() override {}
    void saves_move_open() override {}
    std::uint8_t far_ground() override { return far; }
    bool depth_wanted() override { return false; }
    std::uint8_t depth_status() override { return 0; }
    std::uint32_t depth_percent() override { return 0; }
    void depth_start() override {}
    void bench_open() override {}
    bool language_list_asked() override { return false; }
};

}  // namespace options_test
