// The program started for a studio test: the fixture install with the
// militiaman (unit 4) the example package's guards are, the language and the
// studio's package in the saved settings, the window opened at w × h and the
// task started and sized on the main menu.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../games/test_install.h"
#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "support/support.h"
#include "ui/display/display_mode.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace studio_start {

inline ::testing::AssertionResult start(town_program::ProgramWindow& window, ui::GfxHost& host,
                                        std::optional<ui::Task>& task,
                                        const std::filesystem::path& package,
                                        const std::string& lang, int w, int h) {
    auto install = test_install::with_tutorial();
    install.units.push_back("Ополченец");
    test_install::write(window.dir / "Kovendar", install);
    if (!window.open(w, h)) return ::testing::AssertionFailure() << "no window";
    testing_support::write_file(window.dir / "saves" / "settings.json",
                                R"({"language":")" + lang + "\"}");
    testing_support::write_file(window.dir / "saves" / "audio.json",
                                R"({"studio_package":")" + package.string() + "\"}");
    ui::text_probe::detail::FORCE_ON.slot() = true;
    task.emplace(host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
    task->startup();
    ui::display::state().nudges = 2;
    town_program::settle_size(*task, w, h);
    return ::testing::AssertionSuccess();
}

}  // namespace studio_start
