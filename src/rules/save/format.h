// The save file: one bzip2 stream of compact JSON {"game", "map", "meta"}
// whose keys are sorted at every depth, its header record, the error of every
// save operation, and the path from a game to the file and back to the text.
#pragma once

#include "base/result.h"
#include "record/fwd.h"
#include "record/names.h"
#include "rules/game/events.h"
#include "rules/game/map_refs.h"
#include "rules/game/replay_ref.h"
#include "rules/game/scenario_ref.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules::world {
struct World;
}
namespace rules::game {
struct Game;
}

namespace rules::save {

// The format version written; versions 1 to it are read.
inline constexpr std::uint32_t FORMAT_VERSION = 12;
// The bzip2 level of every save.
inline constexpr int SAVE_LEVEL = 6;
// The most JSON one save may unpack to; more is a damaged save.
inline constexpr std::size_t MAX_UNPACKED = std::size_t{512} << 20;

enum class SaveKind : std::uint8_t { Manual, Auto };
constexpr auto record_names(const SaveKind*) {
    return record::names("SaveKind", "Manual", "Auto");
}

// The mod a game is played with.
struct SaveMod {
    std::string id;
    std::string version;
    bool operator==(const SaveMod&) const = default;
};
void to_json(record::Writer& out, const SaveMod& v);
bool from_json(record::Reader& in, SaveMod& v);

// The header a save list shows without building the game.
struct SaveMeta {
    std::uint32_t version = FORMAT_VERSION;
    SaveKind kind = SaveKind::Manual;
    std::string name;
    ScenarioRef scenario = Demo{};
    std::string title;
    std::string hero;
    std::string date;
    std::uint64_t saved_at = 0;  // seconds since 1970
    bool cheats = false;
    std::optional<SaveMod> mod;
    std::optional<std::string> battle_foe;
    std::optional<recording::file::ReplayRef> replay;
    bool operator==(const SaveMeta&) const = default;
};
// Optional keys are left out when empty; "replay" reads through replay_place.
void to_json(record::Writer& out, const SaveMeta& v);
bool from_json(record::Reader& in, SaveMeta& v);

struct SaveError {
    enum class Kind : std::uint8_t {
        Io,
        Damaged,
        Version,
        NoScenario,
        NeedsInstall,
        NeedsPackage,
        MapMissing,
        MapChanged,
        DoesNotFit,
        NeedsMod,
        TooMany,
        Pinned,
        PackageChanged,
    };
    Kind kind = Kind::Io;
    // Io: the system's text; Damaged, DoesNotFit: the reason; NeedsPackage,
    // PackageChanged (the package of that id and version open with another
    // content or without the map): "id version"; MapMissing, MapChanged: the map file name;
    // NeedsMod: the save's name.
    std::string text;
    std::uint32_t version = 0;        // Version
    map_refs::Unknown unknown;        // NeedsMod
    std::optional<SaveMod> save_mod;  // NeedsMod

    static SaveError io(std::string e) { return {Kind::Io, std::move(e)}; }
    static SaveError damaged(std::string e) { return {Kind::Damaged, std::move(e)}; }
    static SaveError of(Kind k) { return {k, {}}; }

    bool operator==(const SaveError&) const = default;
};

// The translated message in this thread's interface language.
std::string message(const SaveError& e);

template <class T>
using SaveResult = base::Result<T, SaveError>;

// FNV-1a 64 as published.
std::uint64_t fnv1a(std::string_view bytes);
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes);

// Standard base64 with "=" padding. The decoder takes only whole groups of
// the alphabet, "=" only at the end of the last group, and zero unused bits.
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

// The replay-file name form: "replay-", one or more ASCII digits, ".mvreplay".
bool replay_name_ok(std::string_view name);

// The mod of the current game, process-wide.
std::optional<SaveMod> played_mod();
void set_played_mod(std::optional<SaveMod> mod);

// A map file's reference under its listed name, with the file's bytes read
// once under the map bound (ka::kam::read_map_file: a pipe is refused without
// waiting); the reader's own reason when it cannot be read.
base::Result<std::pair<ScenarioRef, std::vector<std::uint8_t>>, std::string> of_map(
    const std::filesystem::path& file, std::string_view name);

// The game's campaign, else its map file's name, else none.
std::optional<std::string> campaign_of(const game::Game& game);

// The identifier a battle autosave keeps of its foe: "" without one,
// "army:{uid}", "army:index:{i}", "building:{id}" or "location:{i}".
std::string foe_id(const world::World& world, const std::optional<game::Foe>& foe);

// The header of a game about to be saved; NoScenario without an origin.
SaveResult<SaveMeta> meta_of(const game::Game& game, SaveKind kind, std::string_view name);
// The uncompressed JSON of a save.
SaveResult<std::string> encode_json(const SaveMeta& meta, const game::Game& game);
// One bzip2 stream of the bytes at level 1 to 9.
SaveResult<std::string> pack_with(std::string_view bytes, int level);
// encode_json, then pack_with at SAVE_LEVEL.
SaveResult<std::string> encode(const SaveMeta& meta, const game::Game& game);
// Writes a finished body through "X.tmp" beside the target (the atomic
// writer: flushed to disk, renamed over it, the folder synced) and feeds the
// header cache.
SaveResult<std::filesystem::path> put_bytes(const std::filesystem::path& target,
                                            const SaveMeta& meta, std::string_view body);
// A manual save of the game under the name.
SaveResult<std::filesystem::path> put(const std::filesystem::path& target, std::string_view name,
                                      const game::Game& game);
// The JSON text of a file's bytes; Damaged for a bad stream or past `cap`.
SaveResult<std::string> unpack(std::string_view bytes, std::size_t cap = MAX_UNPACKED);

// The save's bytes without the folder of its package (`PackRef::path`, in
// the header and in the game): emptied and packed again. Bytes that name no
// folder, or do not unpack, come back unchanged, so the result is the same
// on every call.
std::string without_package_path(std::string_view bytes);

// The "meta" member of a save's JSON text; "game" and "map" are skipped
// unbuilt. Damaged with the reader's message.
SaveResult<SaveMeta> read_meta_json(std::string_view json);

}  // namespace rules::save
