// Replay files: "MVRP", the format version 1, then records back to back, each
// a kind byte, a 32-bit payload length and the payload (all little-endian).
//
// Kinds: 1 head (the header's JSON), 2 checkpoint and 3 segment start (a
// 28-byte head of stretch, ask, day and state hash, then the snapshot's JSON
// as one bzip2 stream), 4 entries (one encoded entry list), 5 battle (one
// battle start's JSON). A segment is one line of play: a kind-3 record and
// everything after it up to the next one.
//
// The writer appends records from its own thread with one write call each, so
// a crash leaves every earlier record whole and at most the last cut short.
#pragma once

#include "base/channel.h"
#include "base/result.h"
#include "base/thread.h"
#include "rules/game/replay_ref.h"
#include "rules/hook/battle_start.h"
#include "rules/hook/stream.h"
#include "rules/recording/header.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rules::recording::file {

using stream::Bytes;
using stream::Entry;
using stream::Stamp;

inline constexpr std::string_view MAGIC = "MVRP";
inline constexpr std::uint32_t VERSION = 1;
inline constexpr std::size_t FILE_HEAD = 8;    // magic and version
inline constexpr std::size_t RECORD_HEAD = 5;  // kind and payload length
inline constexpr std::size_t STATE_HEAD = 28;  // stretch, ask, day, hash
inline constexpr int STATE_LEVEL = 2;          // bzip2 level of snapshots
inline constexpr std::size_t TAG_SPAN = 64;    // bytes hashed by tag_in
// The most `read` takes. A replay holds a packed snapshot at each segment
// start and checkpoint (one per ten game days and thirty seconds of play, and
// one after a battle) with the entries between: a long game on a large map
// comes to tens of megabytes. 1 GiB is far above that, so only a damaged file
// or what is no replay reaches it, and the file and its parsed copy still fit
// in memory.
inline constexpr std::uint64_t READ_CAP = std::uint64_t{1} << 30;

enum Kind : std::uint8_t {
    HEAD = 1,
    CHECKPOINT = 2,
    SEGMENT = 3,
    ENTRIES = 4,
    BATTLE = 5,
};

struct Keyframe {
    Bytes snapshot;  // compressed, without the 28-byte head
    Stamp stamp;
    std::uint64_t day = 0;
    std::uint64_t hash = 0;
    std::size_t at = 0;  // just past the state-hash entry put in for it
    bool operator==(const Keyframe&) const = default;
};

struct Segment {
    Bytes snapshot;  // compressed, without the 28-byte head
    Stamp stamp;
    std::uint64_t day = 0;
    std::uint64_t hash = 0;
    std::vector<Entry> entries;  // with one state-hash entry per checkpoint
    // The battle starts before the entry at its index.
    std::vector<std::pair<std::size_t, battle_start::BattleStart>> battles;
    std::vector<Keyframe> keyframes;
    bool operator==(const Segment&) const = default;
};

struct ReplayFile {
    header::ReplayHeader head;  // the last head record read
    std::vector<Segment> segments;
    std::uint64_t end = 0;  // just past the last complete record read
};

// The jobs of a writer's queue.
struct Record {
    std::uint8_t kind = 0;
    Bytes payload;
};
struct State {
    std::uint8_t kind = SEGMENT;  // CHECKPOINT or SEGMENT
    std::string json;             // compressed on the writer thread
    Stamp stamp;
    std::uint64_t day = 0;
    std::uint64_t hash = 0;
};
struct Sync {};
using Job = std::variant<Record, State, Sync>;

// The writing end of one replay file.
class Writer {
  public:
    // A new file when `resume` is none: created (never over an existing
    // file) with the file head and one head record.
    // Otherwise the existing file, checked to hold whole records up to
    // `resume` (and, with a tag, the same bytes before it), cut to that
    // length and continued there; its head is kept.
    static base::Result<Writer, std::string> open(const std::filesystem::path& path,
                                                  const header::ReplayHeader& head,
                                                  std::optional<std::uint64_t> resume,
                                                  std::optional<std::uint64_t> tag);

    Writer(Writer&&) noexcept = default;
    Writer& operator=(Writer&&) noexcept;
    // Drains the queue, forces the file to disk, closes it and joins.
    ~Writer();

    void send(Job job);
    // Queues a battle start as a kind-5 record.
    void battle(const battle_start::BattleStart& start);
    // Waits for every earlier job; the position after them, or 0 when the
    // writer thread is gone. Nothing is forced to disk.
    std::uint64_t sync();

    const std::filesystem::path& path() const { return path_; }

  private:
    Writer() = default;
    void finish();

    std::shared_ptr<base::Channel<Job>> jobs_;
    std::shared_ptr<base::Channel<std::uint64_t>> replies_;
    std::filesystem::path path_;
    base::Thread thread_;
};

// The record's bytes: kind, length and payload.
Bytes record_bytes(std::uint8_t kind, std::span<const std::uint8_t> payload);
// The 28-byte head of a snapshot record.
Bytes state_head(Stamp stamp, std::uint64_t day, std::uint64_t hash);

// Parses a whole file's bytes.
base::Result<ReplayFile, std::string> read_bytes(std::span<const std::uint8_t> bytes);
// Reads and parses a whole file, up to READ_CAP, without waiting: a pipe, a
// folder or a device is "not a regular file" and a longer file "the file is
// too long".
base::Result<ReplayFile, std::string> read(const std::filesystem::path& path);

// FNV-1a 64 of the (up to 64) bytes before `pos` of an open file.
base::Result<std::uint64_t, std::string> tag_in(int fd, std::uint64_t pos);
base::Result<std::uint64_t, std::string> tag_in(const std::filesystem::path& path,
                                                std::uint64_t pos);

// A one-battle excerpt: the file head, the head record, the battle record and
// one entries record; no segment.
base::Result<Bytes, std::string> cut_bytes(const header::ReplayHeader& head,
                                           const battle_start::BattleStart& start,
                                           std::span<const Entry> entries);

}  // namespace rules::recording::file
