// Game snapshots: the whole state of a running game as one JSON text, the
// two fingerprints of a game's state, and rebuilding a game from a stored
// snapshot.
//
// A snapshot body is {"version":1,"game":…,"rules":…,"timing":…}: the saved
// game record, the state the save leaves out (`Rules`) and the frame timing
// of walking (`Timing`). The state form hashed by `state_hash` has no
// "timing", asks 0, the finished events appended to `held`, no music wait
// and idle offsets 0; the recorded form keeps the music wait and the idle
// offsets. While a hashed form is written, this thread's HASHING tells the
// game record's writer which keys to leave out.
#pragma once

#include "base/result.h"
#include "record/fwd.h"
#include "rules/battle/battle.h"
#include "rules/content/formation.h"
#include "rules/content/spell_records.h"
#include "rules/game/events.h"
#include "rules/game/rule_settings.h"
#include "rules/world/army.h"
#include "runtime/local.h"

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
namespace rules::game {
struct Game;
}

namespace rules::recording::snapshot {

enum class Hashing : std::uint8_t {
    StateHash = 1,          // the text hashed by `state_hash`
    RecordedStateHash = 2,  // the text hashed by `recorded_state_hash`
    None = 3,               // not hashing: saves and full snapshot bodies
};

// This thread's mode; None except while a hashed text is being written.
inline constinit local::Local<Hashing> HASHING{[] { return Hashing::None; }};

// Sets this thread's mode for the scope's lifetime, then puts the old one back.
class HashingScope {
  public:
    explicit HashingScope(Hashing mode) : old_(HASHING.slot()) { HASHING.slot() = mode; }
    ~HashingScope() { HASHING.slot() = old_; }
    HashingScope(const HashingScope&) = delete;
    HashingScope& operator=(const HashingScope&) = delete;

  private:
    Hashing old_;
};

// The body's format version.
inline constexpr std::uint32_t SNAPSHOT_VERSION = 1;

// The parts of an army that the saved world leaves out.
struct ArmyState {
    std::int32_t idle_offset = 0;
    std::uint32_t idle_restarts = 0;
    bool fallen = false;
    world::Walk walk;
    std::vector<std::uint8_t> path_weights;

    static ArmyState of(const world::Army& army);
    // Writes the record back into the army.
    void apply(world::Army& army) const;

    bool operator==(const ArmyState&) const = default;
};

// The gameplay options the game holds but does not save, in the written
// order improved_ai, max_ai, max_guard, keep_xp_on_promotion, keep_formation,
// allow_unit_benching, pursue, walk_pace.
using Settings = game::RuleSettings;
Settings settings_of(const game::Game& game);

using Stamped = std::pair<std::uint64_t, game::Event>;

// The state of a running game that its saved record leaves out; 22 keys.
struct Rules {
    std::uint32_t rng = 0;
    std::uint32_t event_rng = 0;
    std::optional<std::uint32_t> music_wait;
    std::uint64_t stretches = 0;
    std::uint32_t asks = 0;
    std::uint32_t wait_ticks = 0;
    std::optional<std::uint32_t> endless_wait;
    std::optional<magic::Reading> reading;
    std::vector<std::uint32_t> queued_casts;
    std::optional<std::uint32_t> step_base;
    std::optional<std::pair<std::int32_t, std::int32_t>> step_from;
    std::vector<std::uint64_t> battle_troops;
    std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>> click_buildings;
    std::optional<std::uint64_t> waiting_entry;
    std::optional<std::vector<formation::Slot>> formation_before_battle;
    std::pair<bool, bool> walk_flags{false, false};
    std::vector<Stamped> held;
    std::vector<game::Event> ai_events;
    std::vector<Stamped> finished_events;
    std::vector<ArmyState> armies;  // active, inactive, then respawning armies
    Settings settings;
    battle::PatchGlobals patch;  // this thread's battle patch record

    // Copied from the game and this thread's PATCH.
    static Rules of(const game::Game& game);

    bool operator==(const Rules&) const = default;
};

// The frame timing of walking on the map; 6 keys.
struct Timing {
    float step_elapsed = 0.0f;
    float since_step = 0.0f;
    float stretch_minutes = 0.0f;
    bool snap_due = false;
    bool snapped = false;
    std::optional<std::pair<std::pair<float, float>, std::pair<float, float>>> hero_glide;

    static Timing of(const game::Game& game);
    // Writes the record back into the game.
    void apply(game::Game& game) const;

    bool operator==(const Timing&) const = default;
};

void to_json(record::Writer& out, const ArmyState& v);
bool from_json(record::Reader& in, ArmyState& v);
void to_json(record::Writer& out, const Rules& v);
bool from_json(record::Reader& in, Rules& v);
void to_json(record::Writer& out, const Timing& v);
bool from_json(record::Reader& in, Timing& v);

enum class Form : std::uint8_t {
    Full,      // a snapshot body: with "timing", HASHING untouched
    State,     // hashed by state_hash
    Recorded,  // hashed by recorded_state_hash
};

// The JSON text of the game in that form, or the writer's error text.
base::Result<std::string, std::string> body_json(const game::Game& game, Form form);

// None when a snapshot may be taken, else why not.
std::optional<std::string> at_rest(const game::Game& game);

// The older game's install a map snapshot is rebuilt from.
struct Install {
    std::filesystem::path root;
    std::shared_ptr<const content::Content> content;
};

struct Snapshot {
    std::string body;        // the full form's JSON text
    std::uint64_t hash = 0;  // state_hash of the game it was taken from

    // Rebuilds a game from a packed body (one bzip2 stream of the full form,
    // as a checkpoint carries it). A map game takes its map file from the
    // install by exact name and hash, else from `map_bytes` when they match;
    // other games the standard world of `content`. On success this thread's
    // PATCH holds the snapshot's; on failure nothing outside has changed.
    static base::Result<game::Game, std::string> restore(
        std::string_view packed, std::shared_ptr<const content::Content> content,
        const std::optional<Install>& install,
        std::shared_ptr<const std::vector<std::uint8_t>> map_bytes);

    bool operator==(const Snapshot&) const = default;
};

// at_rest, then the full and the state form.
base::Result<Snapshot, std::string> capture(const game::Game& game);

// FNV-1a 64 of the state form; of the recorded form.
std::uint64_t state_hash(const game::Game& game);
std::uint64_t recorded_state_hash(const game::Game& game);
// FNV-1a 64 of the game record alone in the state form: what a save keeps
// of the state hash (a load rebuilds or draws the rules' fields afresh).
std::uint64_t saved_state_hash(const game::Game& game);

}  // namespace rules::recording::snapshot

namespace rules::game {
// The snapshot's `Settings` record.
void to_json(record::Writer& out, const RuleSettings& v);
bool from_json(record::Reader& in, RuleSettings& v);
}  // namespace rules::game
