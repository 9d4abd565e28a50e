// A player's folders in a temporary folder: the save root, the configuration
// folder (with the cloud folder in it) and the hub folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rules/save/store_helpers.h"
#include "support/support.h"
#include "ui/cloud/store.h"

namespace cloud_store_test {

namespace fs = std::filesystem;
namespace save = rules::save;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

inline const std::string KEY(64, 'c');

class Folders : public ::testing::Test {
  protected:
    Folders() {
        save::clear_install();
        save::forget_claims();
        save::set_map_lister({});
    }
    ~Folders() override {
        // The worker, its jobs and the hub list a test handed the store go too.
        ui::cloud_store::stop();
        save::finish_pending_writes();
        save::clear_install();
        save::forget_claims();
    }
    fs::path saves() const { return dir_ / "saves"; }
    fs::path manual() const { return saves() / "manual"; }
    fs::path cloud() const { return dir_ / "config" / "morvek" / "cloud"; }
    fs::path hub() const { return dir_ / "hub"; }

    TempDir dir_;
    EnvVar saves_env_{"MORVEK_SAVE_DIR", (dir_ / "saves").string()};
    EnvVar config_env_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    EnvVar hub_env_{"MORVEK_HUB_DIR", (dir_ / "hub").string()};
};

}  // namespace cloud_store_test
