// The recording of a running game into a replay file: the hook's entries,
// the battle set-ups and snapshots handed to the file's writer thread at the
// right moments, the save's place in the file, and continuing the same file
// when a save is loaded.
//
// Everything here runs on the game's thread; only the writer runs elsewhere.
#pragma once

#include "base/result.h"
#include "rules/hook/hook.h"
#include "rules/hook/stream.h"
#include "rules/recording/file.h"
#include "rules/recording/header.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::recording::session {

inline constexpr std::uint64_t CHECKPOINT_DAYS = 10;
inline constexpr std::chrono::seconds CHECKPOINT_SECONDS{30};
inline constexpr std::uint64_t DAY_MINUTES = 1440;

// The two clocks a session reads: a monotonic one for the checkpoint rule and
// the wall clock (milliseconds since 1970, 0 before) for file names.
struct Clock {
    std::function<std::chrono::nanoseconds()> mono;
    std::function<std::uint64_t()> wall_ms;
    static Clock system();
};

// The save folder's "replays".
std::filesystem::path replays_dir(const std::filesystem::path& save_dir);
// "replay-{ms}.mvreplay".
std::string replay_name(std::uint64_t ms);
// Whole minutes of the game clock (0 when negative or NaN), per 1440.
std::uint64_t game_day(const game::Game& game);

struct Inner {
    file::Writer writer;
    std::string file;
    std::vector<stream::Entry> pending;
    std::chrono::nanoseconds snapped_at{0};
    std::uint64_t day = 0;
    std::uint64_t snapped_day = 0;
    Clock clock;

    // Hands `pending` to the writer as one entries record.
    void flush();
};

// The state behind the session lock; `broken` after a failure inside it.
struct Shared {
    std::mutex lock;
    std::optional<Inner> inner;
    bool broken = false;
};

// A shared handle to one session.
class Session {
  public:
    explicit Session(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    static base::Result<Session, std::string> start(const std::filesystem::path& dir,
                                                    const game::Game& game,
                                                    const header::ReplayHeader& head,
                                                    Clock clock = Clock::system());
    static base::Result<Session, std::string> fresh(const std::filesystem::path& dir,
                                                    const game::Game& game,
                                                    const header::ReplayHeader& head,
                                                    Clock clock = Clock::system());
    static base::Result<Session, std::string> resume(const std::filesystem::path& dir,
                                                     const file::ReplayRef& link,
                                                     const game::Game& game,
                                                     const header::ReplayHeader& head,
                                                     Clock clock = Clock::system());

    // Moves due work to the writer; once per frame.
    void pump(const game::Game& game);
    // Where the recording ends now, after everything queued is written.
    file::ReplayRef save_point();
    // As save_point, with a checkpoint of the game first when its day is past
    // the last snapshot's, so that the file's last restore point is today:
    // for watching a record while it is still being written.
    file::ReplayRef up_to_date(const game::Game& game);
    // Writes what is pending (and, with a game, a final checkpoint), waits
    // for the writer and takes the thread's recorder out of the hook.
    void close(game::Game* game);

    const std::shared_ptr<Shared>& shared() const { return shared_; }

  private:
    std::shared_ptr<Shared> shared_;
};

// The hook's recorder of a session.
class SessionRecorder : public hook::Recorder {
  public:
    explicit SessionRecorder(Session session) : session_(std::move(session)) {}
    void record(stream::Entry entry) override;

  private:
    Session session_;
};

}  // namespace rules::recording::session
