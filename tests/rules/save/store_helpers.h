// Fixtures of the save store tests: a save root in a temporary folder, small
// save files with chosen headers and times, and one demo game.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "record/record.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/listing.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "support/support.h"

namespace save_test {

namespace fs = std::filesystem;
namespace save = rules::save;

// The built-in demo game, built once.
inline const rules::game::Game& demo_game() {
    static const rules::game::Game game = [] {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        auto content =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        return rules::game::new_game(content, 0);
    }();
    return game;
}

inline save::SaveMeta meta(std::string name, std::uint64_t saved_at = 1000,
                           save::SaveKind kind = save::SaveKind::Manual,
                           std::string title = "Realm") {
    save::SaveMeta m;
    m.kind = kind;
    m.name = std::move(name);
    m.title = std::move(title);
    m.hero = "Knight";
    m.date = "0.01.00";
    m.saved_at = saved_at;
    return m;
}

// A save file of the header and an empty game, as packed bytes.
inline std::string small_body(const save::SaveMeta& m) {
    const std::string json = "{\"game\":{},\"meta\":" + record::to_text(record::to_value(m)) + "}";
    return *save::pack_with(json, save::SAVE_LEVEL);
}

inline void set_mtime(const fs::path& file, std::int64_t secs) {
    const auto at = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365) +
                    std::chrono::seconds(secs);
    fs::last_write_time(file, at);
}

// Writes a small save; with `secs` its modification time is set, relative to
// one fixed moment.
inline fs::path write_small(const fs::path& file, const save::SaveMeta& m,
                            std::optional<std::int64_t> secs = std::nullopt) {
    fs::create_directories(file.parent_path());
    testing_support::write_file(file, small_body(m));
    if (secs) set_mtime(file, *secs);
    return file;
}

// A save root in a fresh temporary folder, no install, nothing claimed.
class SaveRoot : public ::testing::Test {
  protected:
    SaveRoot() : env_("MORVEK_SAVE_DIR", dir_.path().string()) {
        save::clear_install();
        save::forget_claims();
        save::set_map_lister({});
    }
    ~SaveRoot() override {
        save::finish_pending_writes();
        save::clear_install();
        save::forget_claims();
        save::set_map_lister({});
    }
    const fs::path& root() const { return dir_.path(); }

  private:
    testing_support::TempDir dir_;
    testing_support::EnvVar env_;
};

}  // namespace save_test
