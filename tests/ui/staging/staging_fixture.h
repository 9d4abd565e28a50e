// An app over a temporary install for the staging tests: the built-in tables
// and maps written by the project's own map writer ("Isles" with an army,
// "Tale" whose first map event shows a message, and "Isles" listed a second
// time from another file), a fresh save folder, and the staging slots reset.
#pragma once

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include <memory>
#include <string>

#include "ka/install.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/hook/hook.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/games/game_start.h"
#include "ui/games/new_game/state.h"
#include "ui/shell/app/app.h"
#include "ui/staging/overlay.h"
#include "ui/staging/staging.h"

namespace staging_test {

namespace fs = std::filesystem;

inline ka::kam::Scenario map_scenario(bool tale) {
    auto s = world_test::scenario(20, 20);
    s.header.clock_start = 1000;  // map events fire an hour after their last firing
    for (auto& block : s.header.classes) {
        block.start_x = 6;
        block.start_y = 6;
    }
    auto army = world_test::army(1, 12, 9);
    army.troops[0] = {8, 0, 2};
    army.troops[1] = {8, 0, 1};
    army.troops[2] = {8, 0, 1};
    army.faction = 0;
    army.rel[0] = -1;  // hostile to the hero
    s.armies = {army};
    s.buildings = {world_test::building(5, 9, 6)};  // a tavern
    if (tale) {
        ka::kam::Event e;
        e.kind = 1;
        e.title = "Start";
        e.message = "The road begins.";
        s.events = {e};
    }
    return s;
}

class StagingApp : public ::testing::Test {
  protected:
    void SetUp() override {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        rules::save::clear_install();
        rules::save::forget_claims();
        ui::new_game::reset_for_tests();
        ui::snapshot::FONTS_SCENE.slot() = false;
        auto builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        install.root = dir / "Kovendar";
        install.units = builtin->units();
        install.artefacts = builtin->items();
        install.spells = builtin->spells();
        install.options = builtin->globals();
        const auto add = [&](const std::string& name, const std::string& file, bool tale) {
            const auto s = std::make_shared<const ka::kam::Scenario>(map_scenario(tale));
            const auto bytes = s->to_payload();
            ASSERT_TRUE(bytes);
            const fs::path path = install.root / "Maps_Rus" / (file + ".KAm");
            testing_support::write_file(path, std::string(bytes->begin(), bytes->end()));
            install.maps.push_back(ka::install::MapEntry{name, path});
            ui::ScenarioEntry e;
            e.name = name;
            e.path = path;
            e.scenario = s;
            entries.push_back(std::move(e));
        };
        add("Isles", "Isles", false);
        add("Tale", "Tale", true);
        add("Isles", "Isles-copy", false);
        app = std::make_unique<ui::App>(ui::App::make({}, builtin));
        app->assets.art = ui::ka_art::KaArt::load(install);
        app->content = builtin;
        app->scenarios = entries;
    }
    void TearDown() override {
        // The hub folder's map check ends before the test's environment goes.
        for (int i = 0; i < 1000 && app && app->map_repair_rx; ++i) {
            app->poll_map_repair();
            if (app->map_repair_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        rules::save::finish_pending_writes();
        rules::save::clear_install();
        rules::save::forget_claims();
        ui::new_game::reset_for_tests();
        ui::snapshot::FONTS_SCENE.slot() = false;
    }

    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    testing_support::EnvVar scene{"MORVEK_SCENE", std::nullopt};
    testing_support::EnvVar replay{"MORVEK_REPLAY", std::nullopt};
    testing_support::EnvVar watch{"MORVEK_WATCH", std::nullopt};
    ka::install::KaInstall install;
    std::vector<ui::ScenarioEntry> entries;
    std::unique_ptr<ui::App> app;
};

}  // namespace staging_test
