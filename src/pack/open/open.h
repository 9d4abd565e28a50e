// Opening a package for play: load its files, fingerprint them, parse,
// check, compile one map and its story. All or nothing: one English text on
// any failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ka/data/items.h"
#include "ka/data/units.h"
#include "ka/kam.h"
#include "pack/files/files.h"
#include "pack/load/package.h"
#include "rules/game/scenario_ref.h"
#include "rules/save/load.h"

namespace ka::install {
struct KaInstall;
}
namespace pack::check {
class Glyphs;
}
namespace pack::compile {
struct Compiled;
}
namespace rules::game {
struct Game;
}
namespace rules::triggers {
struct Story;
}

namespace pack::open {

struct Opened {
    std::string id;
    std::string version;
    std::filesystem::path path;  // the folder or archive opened
    std::string map;
    // Shared, read-only: every game started from this package and the save
    // layer's copy borrow them.
    std::shared_ptr<const ka::kam::Scenario> scenario;
    std::vector<ka::data::UnitDef> units;
    std::vector<ka::data::ArtefactDef> items;
    std::vector<std::pair<std::uint32_t, std::size_t>> extra;  // (unit id, picture frame)
    std::shared_ptr<const rules::triggers::Story> story;
    std::uint64_t hash = 0;

    // The reference a save of this package's game keeps.
    rules::save::ScenarioRef origin() const;
    // Makes `game`, built from `scenario`, this package's game: its origin,
    // a copy of the story, and the story's game-start events queued.
    void start(rules::game::Game& game) const;
    // What the save layer loads a save of this package against.
    rules::save::OpenedPack for_load() const;
};

template <class T>
using Opening = base::Result<T, std::string>;

// The package at `path`, map `map` (none: the first map id in byte order).
Opening<Opened> open(const std::filesystem::path& path, const std::optional<std::string>& map,
                     std::string_view lang, const ka::install::KaInstall& install,
                     const check::Glyphs* glyphs = nullptr);

// The last step of `open`: the story of the compiled map, and the result.
Opening<Opened> build(const load::Package& package, std::uint64_t hash,
                      const std::filesystem::path& path, std::string_view map,
                      compile::Compiled compiled, std::string_view lang);

// FNV-1a 64 over every path, a zero byte, its bytes and a zero byte, in path
// order.
std::uint64_t package_hash(const files::Files& files);

// "ru" when this thread's interface language is Russian, else "en".
std::string_view lang();

}  // namespace pack::open
