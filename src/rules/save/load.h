// Loading a save: reading the file, decoding its layers with the fixes for
// older saves, and rebuilding the running game around the saved record from
// the scenario it names. A failed load keeps nothing.
#pragma once

#include "ka/install/maps.h"
#include "rules/game/game.h"
#include "rules/save/format.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules::content {
class Content;
}
namespace ka::kam {
struct Scenario;
}
namespace rules::triggers {
struct Story;
}

namespace rules::save {

// The opened package a save of a package game is loaded against: the
// fields the load compares with the save's scenario reference and takes.
struct OpenedPack {
    std::string id;
    std::string version;
    std::string map;  // the package map's id
    std::uint64_t content_hash = 0;
    std::shared_ptr<const ka::kam::Scenario> scenario;  // the compiled map
    std::shared_ptr<const rules::triggers::Story> story;
    // What its games play with: the install's content with the package's
    // units and items; none, the install's.
    std::shared_ptr<const content::Content> content;
};

// What a load has of the older game's install, when one is known.
struct LoadInstall {
    std::filesystem::path dir;
    std::shared_ptr<const content::Content> content;  // built from the install
    // The opened package, if any; only a save of it loads with its content.
    std::optional<OpenedPack> pack;
};

// Waits for background saves, reads the file (Io), decodes and restores it.
// Without an install a map game plays on `base`, its map taken from `listed`
// (the map files the game lists, the hub's) or from its embedded copy.
SaveResult<game::Game> load(const std::filesystem::path& path,
                            std::shared_ptr<const content::Content> base,
                            const std::optional<LoadInstall>& install,
                            const std::vector<ka::install::MapEntry>& listed = {});

// The header and the saved record of a file's bytes: the version gate, the
// keep_xp probe, the run mark regraded and the map copy (strict base64) put
// into the game's map bytes.
SaveResult<std::pair<SaveMeta, game::Game>> decode(std::string_view bytes);

// The running game of a decoded save: the scenario rebuilt and matched, the
// load-time draws, the content, the world AI and the chronicle set up. A map
// game without an install as `load` says: one whose map is not found, or
// that names units or items `base` lacks, needs the install.
SaveResult<game::Game> restore(const SaveMeta& meta, game::Game game,
                               std::shared_ptr<const content::Content> base,
                               const std::optional<LoadInstall>& install,
                               const std::vector<ka::install::MapEntry>& listed = {});

// A save of the demo from before its locations had their own ids (all 0):
// gives the saved locations the ids of `fresh`, the demo built anew, and each
// chronicle battle against a garrison of id 0 the id of the location nearest
// the battle's cell. Any other game is left alone.
void renumber_old_demo(game::Game& game, const world::World& fresh);

// Moves the spell effects of saves of format 6 and older into spell slots,
// and the armies' named flags onto their first troops.
void migrate_spells(game::Game& game);

}  // namespace rules::save
