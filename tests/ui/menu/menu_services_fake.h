// The main menu's services as a test sets them: nothing seasonal, no busy
// label, promotion or updater line, the server undecided and no staged mod
// list until told; the browser's addresses and the pick's resets are noted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/menu/main_menu.h"

namespace menu_test {

struct FakeMenu : ui::main_menu::Services {
    bool holiday_on() override { return holiday; }
    bool holiday_mod_running() override { return mod_running; }
    bool holiday_cheap() override { return cheap; }
    bool snowfall() override { return snow; }
    bool greeting_open() override { return greeting; }
    void greeting_window() override { ++greetings; }
    std::optional<std::string> loader_label() override { return loader; }
    void promotion(float) override {}
    void update_line() override {
        if (line) line();
    }
    std::uint8_t server_mark() override { return mark; }
    bool open_mod_list() override { return std::exchange(mod_list, false); }
    void open_in_browser(std::string_view url) override { opened.emplace_back(url); }
    void reset_scenario_pick() override { ++resets; }

    bool holiday = false;
    bool mod_running = false;
    bool cheap = false;
    bool snow = false;
    bool greeting = false;
    int greetings = 0;
    std::optional<std::string> loader;
    std::function<void()> line;
    std::uint8_t mark = 0;
    bool mod_list = false;
    std::vector<std::string> opened;
    int resets = 0;
};

}  // namespace menu_test
