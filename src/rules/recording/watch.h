// Watching a whole replay: a live game rebuilt from a segment start or a
// keyframe and stepped through the recorded entries with a time budget per
// frame, seeks by day or place through the nearest earlier checkpoint, the
// recorded battles offered to the screen, drift detection with healing, and
// the marks of the day strip.
//
// UI thread only. While armed the viewer holds the hook's read-only mode, its
// playback tables and the replay's language; every exit puts them back.
#pragma once

#include "base/result.h"
#include "rules/battle/battle.h"
#include "rules/hook/hook.h"
#include "rules/recording/file.h"
#include "rules/recording/header.h"
#include "rules/recording/play.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rules::content {
class Content;
}

namespace rules::recording::watch {

struct Place {
    std::size_t seg = 0;
    std::size_t index = 0;
    auto operator<=>(const Place&) const = default;
};
// "Place { seg: 0, index: 17 }".
std::string shown(const Place& place);

struct Drift {
    std::uint64_t day = 0;
    std::string version;
    Place at;
    std::string reason;
    bool operator==(const Drift&) const = default;
};
// Drift { day: 4, version: "1.7.1", at: Place { seg: 1, index: 230 }, reason: "..." }
std::string shown(const Drift& drift);

// --- Marks of the day strip ---

struct Checkpoint {
    bool operator==(const Checkpoint&) const = default;
};
struct BattleMark {
    std::vector<std::string> player;  // unit kind names, "?" for an unknown kind
    std::vector<std::string> enemy;
    battle::Team attacker = battle::Team::Player;
    bool operator==(const BattleMark&) const = default;
};
struct Taken {
    std::string name;
    bool operator==(const Taken&) const = default;
};
struct HeroFell {
    bool operator==(const HeroFell&) const = default;
};
struct Victory {
    bool operator==(const Victory&) const = default;
};
using MarkKind = std::variant<Checkpoint, BattleMark, Taken, HeroFell, Victory>;

struct Mark {
    MarkKind kind;
    std::uint64_t day = 0;
    Place at;
    bool operator==(const Mark&) const = default;
};

// A segment's battles as (start, end) entry indices: a start_battle action
// and the next start, resolve or retreat action after it (or the end).
using Span = std::pair<std::size_t, std::size_t>;
std::vector<Span> battle_spans(const std::vector<stream::Entry>& entries);
// start < at <= end for some span.
bool inside_battle(const std::vector<Span>& spans, std::size_t at);

enum class Status : std::uint8_t { Applied, Waiting, BattleReady, Ended };
enum class Pumped : std::uint8_t { Idle, BattleReady, Ended };

struct SeekDay {
    std::uint64_t day = 0;
};
struct SeekPlace {
    Place place;
};
using Seek = std::variant<SeekDay, SeekPlace>;

struct StartPoint {
    std::size_t seg = 0;
    std::size_t index = 0;
    file::Bytes snapshot;
};

using Content = std::shared_ptr<const content::Content>;
using MapBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The game day of a game: whole clock minutes per 1440.
std::uint64_t day_of(const game::Game& game);

class ReplayPlayer {
  public:
    static constexpr std::uint8_t NO_LANGUAGE = 3;

    static base::Result<ReplayPlayer, std::string> open(
        const std::filesystem::path& path, Content content,
        std::optional<std::filesystem::path> install, MapBytes map_bytes);
    ReplayPlayer(file::ReplayFile file, Content content,
                 std::optional<std::filesystem::path> install, MapBytes map_bytes);
    ReplayPlayer(ReplayPlayer&&) noexcept;
    ReplayPlayer& operator=(ReplayPlayer&&) noexcept;
    ~ReplayPlayer();

    base::Result<Pumped, Drift> pump(float budget, bool watch);
    base::Result<Status, Drift> step(float& budget, bool watch);
    void arm();
    void disarm();

    std::optional<Drift> begin_seek_day(std::uint64_t day);
    std::optional<Drift> begin_seek_place(std::size_t seg, std::size_t index);
    std::optional<StartPoint> checkpoint_before(std::size_t seg, std::size_t index) const;
    std::optional<StartPoint> checkpoint_before_day(std::uint64_t day) const;
    std::optional<Drift> start_at(std::size_t seg, std::size_t index, const file::Bytes& snapshot);
    base::Result<game::Game, std::string> restore(const file::Bytes& snapshot) const;
    base::Result<Status, Drift> heal_from(std::size_t seg, std::size_t index, std::string reason);
    Drift fail(std::size_t seg, std::string reason) const;

    std::vector<actions::BattleAct> take_battle_actions();
    std::optional<Drift> return_battle(const battle::Battle& battle,
                                       const std::vector<actions::BattleAct>& acts);

    std::uint64_t first_day() const;
    std::uint64_t last_day() const;

    std::optional<std::filesystem::path> install;
    Content content;
    MapBytes map_bytes;
    header::ReplayHeader head;
    std::vector<file::Segment> segments;
    std::vector<std::vector<Span>> spans;
    std::vector<Mark> marks;
    std::optional<play::Player> player;
    Place pos;
    Place last_applied;
    std::optional<Seek> seek;
    std::optional<Drift> drift;
    std::vector<Drift> notes;
    std::optional<battle::Battle> battle;
    std::vector<stream::Entry> pending;
    std::unique_ptr<hook::ReadOnly> read_only;  // held while armed
    std::uint8_t saved_language = NO_LANGUAGE;
    bool heal = false;

  private:
    // The playback tables of a segment, built once from its entries; every
    // install is a fresh copy.
    const hook::Playback& tables(std::size_t seg);
    void install_tables(std::size_t seg);
    std::uint64_t running_day() const;
    Drift drift_at(Place at, std::string reason) const;
    base::Result<Status, Drift> mismatch(std::string reason);
    std::optional<Drift> seek_from(std::optional<StartPoint> point, Place asked, const char* none);

    std::vector<std::optional<hook::Playback>> tables_;
};

// The marks of every restore point and recorded battle, sorted by place.
std::vector<Mark> marks_pass(const ReplayPlayer& viewer);

}  // namespace rules::recording::watch
