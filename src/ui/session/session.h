// The play-session keeper: while a game runs it keeps a recent copy of it in
// the games folder's "auto/session.mvsave", with the marker "session.live"
// beside it until the session ends in order, so that a game cut off by a
// crash can be continued at the next start.
//
// The UI thread fingerprints the game at most every 2 s and parks the save
// JSON in LATEST when it changed (or every 30 s); a detached writer thread
// writes the parked snapshot when asked to flush. Lock order: WRITE_LOCK
// first, then LATEST or WRITTEN; LATEST and WRITTEN are never held together
// and no lock is held while a job is sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/channel.h"
#include "rules/save/format.h"

namespace rules::game {
struct Game;
}

namespace ui::session {

// Eight words of a game that change when it is played: the clock's minutes,
// the hero's x and y, gold, mana, the place (location + 1, 0 for none), the
// squad hash and the squad's size.
struct Fingerprint {
    std::array<std::uint64_t, 8> words{};
    bool operator==(const Fingerprint&) const = default;
};
Fingerprint fingerprint_of(const rules::game::Game& game);

// SipHash-1-3 under the zero key of the little-endian length and the bytes
// of the JSON from its first `,"game":` (the start without one) up to its
// last `,"meta":` (the end without one after that), so that the metadata's
// time stamps do not count whether it stands before or after the game.
std::uint64_t content_hash(std::string_view json);

struct Snapshot {
    rules::save::SaveMeta meta;
    std::filesystem::path dir;  // the games folder when it was taken
    std::string json;
    std::uint64_t hash = 0;

    static Snapshot make(rules::save::SaveMeta meta, std::filesystem::path dir, std::string json);
};

// What the UI thread asks of the writer.
struct Flush {};
struct End {
    std::filesystem::path games;  // whose marker goes
};
struct Wait {
    std::promise<void> reply;  // dropped unsent when the writer is gone
};
using Job = std::variant<Flush, End, Wait>;

// A value behind its own mutex.
template <class T>
struct Guarded {
    std::mutex lock;
    T value{};
};

// Process-wide and never destroyed: the detached writer may still use them
// while the process exits.
inline Guarded<std::optional<Snapshot>>& LATEST = *new Guarded<std::optional<Snapshot>>;
inline Guarded<std::optional<std::uint64_t>>& WRITTEN = *new Guarded<std::optional<std::uint64_t>>;
inline std::mutex& WRITE_LOCK = *new std::mutex;

namespace writer {
// The sending end of the job channel; the first call starts the writer. A
// writer that cannot start is logged once and its channel is closed, so
// every job is dropped.
std::shared_ptr<base::Channel<Job>> sender();
// False when the job was dropped (the writer is gone).
bool send(Job job);
// Tests: closes the channel (the writer ends once it has drained it) and
// forgets it; `start` replaces the thread starter of the next writer: it
// runs the writer's loop on a thread of its own, or answers false.
using Starter = bool (*)(std::function<void()> loop);
void restart(Starter start = nullptr);
}  // namespace writer

// The writer's flush step: the cloud push, then the parked snapshot written
// unless it is the one written last. Writer thread only.
void flush_now();

// Tests: blocks until the writer has handled every job sent before.
void wait_for_writer();

class Keeper {
  public:
    std::optional<Fingerprint> fingerprint;
    std::optional<std::size_t> subscriber;  // the window-event queue drained
    double last_flush = -std::numeric_limits<double>::infinity();
    double last_check = -std::numeric_limits<double>::infinity();
    double last_snapshot = -std::numeric_limits<double>::infinity();
    bool live = false;

    // Once a frame: `game` the running game or null, `playing` whether the
    // player is playing the world map now, `now` the UI clock.
    void tick(const rules::game::Game* game, bool playing, double now);
    // A snapshot now and a flush, right before a battle is built.
    void save_now(const rules::game::Game& game);
    // Forgets the snapshot and the written mark and has the marker deleted.
    void end_session();
    // end_session, then waits until the writer handled every earlier job.
    void end();

  private:
    void flush_step(double now);
};

}  // namespace ui::session
