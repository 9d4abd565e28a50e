// Fixtures of the load and snapshot tests: the demo content and game, a
// fixed map-event seed, and a temporary install whose Maps_Rus holds a map
// written by the project's map writer, with a game started on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ka/kam.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/hook/stream.h"
#include "rules/save/format.h"
#include "rules/save/load.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"

namespace load_test {

namespace fs = std::filesystem;
namespace save = rules::save;
using rules::game::Game;
using Bytes = std::vector<std::uint8_t>;

inline std::shared_ptr<const rules::content::Content> demo_content() {
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return content;
}

// A fresh hook whose next game starts draw the given map-event seeds.
inline void fixed_seeds(std::vector<std::uint32_t> seeds) {
    using namespace rules::recording;
    hook::HOOK.slot() = hook::Hook{};
    hook::Playback p;
    for (const auto s : seeds)
        p.starts.emplace_back(s, stream::patch_words(rules::battle::PATCH.slot()));
    hook::HOOK.slot().playback = std::move(p);
}

inline Game demo_game() {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    return rules::game::new_game(demo_content(), 0);
}

// A 20 × 20 map with three armies.
inline ka::kam::Scenario small_map() {
    auto s = world_test::scenario(20, 20);
    for (auto& block : s.header.classes) {
        block.start_x = 6;
        block.start_y = 6;
    }
    s.armies = {world_test::army(1, 2, 2), world_test::army(2, 15, 3), world_test::army(3, 4, 16)};
    return s;
}

inline Bytes bytes_of(const ka::kam::Scenario& s) {
    auto payload = s.to_payload();
    EXPECT_TRUE(payload);
    return payload ? Bytes(payload->begin(), payload->end()) : Bytes{};
}

inline void write_bytes(const fs::path& file, const Bytes& bytes) {
    testing_support::write_file(file, std::string(bytes.begin(), bytes.end()));
}

// An install holding Maps_Rus/Isles.KAm and a game started on that map.
class MapInstall : public testing::Test {
  protected:
    MapInstall() {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        map = bytes_of(small_map());
        write_bytes(file(), map);
        game = rules::game::from_scenario(demo_content(), small_map(), 0).value();
        rules::game::set_map(game, save::MapRef{"Isles", save::fnv1a(map)},
                             std::make_shared<const Bytes>(map));
    }

    fs::path file() const { return dir / "Maps_Rus/Isles.KAm"; }
    save::LoadInstall install() const { return save::LoadInstall{dir.path(), demo_content(), {}}; }
    // The same map with one more terrain byte changed: another hash.
    Bytes changed() const {
        auto s = small_map();
        s.terrain[0] = 3;
        return bytes_of(s);
    }

    testing_support::TempDir dir;
    Bytes map;
    Game game;
};

}  // namespace load_test
