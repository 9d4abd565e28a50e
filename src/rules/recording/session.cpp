/*
 * Collects a running game's entries in memory and hands them, with snapshots and battle starts, to
 * a replay file's writer. The installed recorder appends entries under the session lock; `pump`
 * sends them on when the day changes and before a checkpoint, and saving and closing also flush.
 * Copies of a `Session` share one state. An operation cut short leaves that state broken, after
 * which `pump` and the save points panic, new entries are dropped, and `close` only removes the
 * recorder.
 */
#include "rules/recording/session.h"

#include "base/panic.h"
#include "record/record.h"
#include "rules/ai/ai.h"
#include "rules/day/step.h"
#include "rules/game/game.h"
#include "rules/hook/hook.h"
#include "rules/recording/snapshot.h"
#include "rules/save/format.h"

#include <system_error>

namespace rules::recording::session {

namespace {

// How many later milliseconds a new file's name may move to when its name
// is already taken.
constexpr int NAME_TRIES = 1000;

// The stamp and day are read from `game` now, so it must be unchanged since `snap` was taken from
// it.
file::State state_job(std::uint8_t kind, const snapshot::Snapshot& snap, const game::Game& game,
                      std::uint64_t day) {
    return file::State{kind, snap.body, stream::Stamp{game.stretches, game.asks}, day, snap.hash};
}

// Sets the state broken unless the operation reaches its end.
class BreakGuard {
  public:
    explicit BreakGuard(Shared& s) : s_(s) {}
    // A guard is declared after the lock and so destroyed before it: the flag is set while the
    // lock is still held. An exception or an early return without `done` counts as a failure.
    ~BreakGuard() {
        if (!done_) s_.broken = true;
    }
    void done() { done_ = true; }
    BreakGuard(const BreakGuard&) = delete;
    BreakGuard& operator=(const BreakGuard&) = delete;

  private:
    Shared& s_;
    bool done_ = false;
};

// The checkpoint flag is set again only while someone records.
void want_checkpoint_again() {
    // `pump` clears the flag before it knows whether a snapshot can be taken; this puts it back so
    // that the next frame tries again.
    hook::Hook& h = hook::HOOK.slot();
    if (h.recorder && h.read_only_depth == 0) h.checkpoint_wanted = true;
}

Session begin(file::Writer writer, std::string name, const game::Game& game,
              const snapshot::Snapshot& first, Clock clock) {
    const auto now = clock.mono();
    const auto day = game_day(game);
    // The opening snapshot is sent before the recorder is installed, so no entry of this session
    // can come ahead of it in the file.
    writer.send(state_job(file::SEGMENT, first, game, day));
    auto shared = std::make_shared<Shared>();
    shared->inner.emplace(
        Inner{std::move(writer), std::move(name), {}, now, day, day, std::move(clock)});
    // The recorder holds its own handle, which keeps the shared state alive while it is installed,
    // even if the caller drops the returned session.
    Session session(shared);
    hook::install_recorder(std::make_unique<SessionRecorder>(session));
    return session;
}

// A new file beside the others, named for the wall clock; a name already
// taken moves on to the next millisecond.
base::Result<Session, std::string> open_fresh(const std::filesystem::path& dir,
                                              const game::Game& game,
                                              const header::ReplayHeader& head,
                                              const snapshot::Snapshot& first, Clock clock) {
    std::uint64_t ms = clock.wall_ms();
    // With "replay-5000.mvreplay" taken, the next try is "replay-5001.mvreplay", for at most
    // `NAME_TRIES` names.
    for (int i = 0;; ++i, ++ms) {
        const std::string name = replay_name(ms);
        const auto path = dir / name;
        std::error_code ec;
        const bool taken = std::filesystem::exists(path, ec);
        if (!taken) {
            auto writer = file::Writer::open(path, head, std::nullopt, std::nullopt);
            if (writer) return begin(std::move(*writer), name, game, first, std::move(clock));
            // If opening failed and no file stands there, the cause is not a taken name, and the
            // error goes back at once. If one stands there now, the name is treated as taken since
            // the check above, and the loop moves on.
            if (!std::filesystem::exists(path, ec) || i + 1 >= NAME_TRIES) {
                return base::err(std::move(writer.error()));
            }
        } else if (i + 1 >= NAME_TRIES) {
            return base::err(std::make_error_code(std::errc::file_exists).message());
        }
    }
}

}  // namespace

Clock Clock::system() {
    return Clock{
        [] { return std::chrono::steady_clock::now().time_since_epoch(); },
        [] {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            // A clock before 1970 gives a negative count, which would wrap to a huge number as
            // unsigned.
            return ms > 0 ? static_cast<std::uint64_t>(ms) : std::uint64_t{0};
        },
    };
}

std::filesystem::path replays_dir(const std::filesystem::path& save_dir) {
    return save_dir / "replays";
}

std::string replay_name(std::uint64_t ms) {
    return "replay-" + std::to_string(ms) + ".mvreplay";
}

std::uint64_t game_day(const game::Game& game) {
    // Minute 1439 is still day 0, and minute 3000 is day 2.
    return clock::whole_minutes(game.clock.minutes) / DAY_MINUTES;
}

void Inner::flush() {
    if (pending.empty()) return;
    // The caller holds the session lock. The explicit `clear` matters because a moved-from vector
    // is only promised to be valid, not empty.
    std::vector<stream::Entry> list = std::move(pending);
    pending.clear();
    writer.send(file::Record{file::ENTRIES, stream::encode(list)});
}

base::Result<Session, std::string> Session::start(const std::filesystem::path& dir,
                                                  const game::Game& game,
                                                  const header::ReplayHeader& head, Clock clock) {
    return fresh(dir, game, head, std::move(clock));
}

// The first snapshot is taken before any file is made or cut: a game that
// is not at rest leaves everything as it was.
base::Result<Session, std::string> Session::fresh(const std::filesystem::path& dir,
                                                  const game::Game& game,
                                                  const header::ReplayHeader& head, Clock clock) {
    auto first = snapshot::capture(game);
    if (!first) return base::err(std::move(first.error()));
    return open_fresh(dir, game, head, *first, std::move(clock));
}

base::Result<Session, std::string> Session::resume(const std::filesystem::path& dir,
                                                   const file::ReplayRef& link,
                                                   const game::Game& game,
                                                   const header::ReplayHeader& head, Clock clock) {
    auto first = snapshot::capture(game);
    if (!first) return base::err(std::move(first.error()));
    if (save::replay_name_ok(link.file)) {
        // The position and tag are those `save_point` stored with the save. When the file cannot
        // be continued from there, its error is dropped and a new file is begun instead.
        auto writer = file::Writer::open(dir / link.file, head, link.pos, link.tag);
        if (writer) return begin(std::move(*writer), link.file, game, *first, std::move(clock));
    }
    return open_fresh(dir, game, head, *first, std::move(clock));
}

void Session::pump(const game::Game& game) {
    std::lock_guard lock(shared_->lock);
    if (shared_->broken || !shared_->inner) base::panic("the session lock");
    BreakGuard guard(*shared_);
    Inner& in = *shared_->inner;

    const auto day = game_day(game);
    // Any difference counts, so a clock set back to an earlier day also flushes.
    if (day != in.day) {
        in.flush();
        in.day = day;
    }
    hook::Hook& h = hook::HOOK.slot();
    std::vector<battle_start::BattleStart> starts = std::move(h.battle_starts);
    h.battle_starts.clear();
    for (const auto& s : starts) in.writer.battle(s);

    const auto now = in.clock.mono();
    // Rounded down to whole seconds: 29.9 s counts as 29 and is not yet enough. The time rule
    // needs both limits, so after a snapshot on day 5 it waits for day 15 and for 30 seconds.
    const auto since = std::chrono::floor<std::chrono::seconds>(now - in.snapped_at);
    bool due = day >= in.snapped_day + CHECKPOINT_DAYS && since >= CHECKPOINT_SECONDS;
    if (!due) {
        due = h.checkpoint_wanted;
        h.checkpoint_wanted = false;
    }
    if (due) {
        // The request is put back even when the time rule raised it, so the next pump tries again
        // without waiting for the rule.
        if (game.snap_due) {
            want_checkpoint_again();
        } else if (auto snap = snapshot::capture(game); !snap) {
            want_checkpoint_again();
        } else {
            // The entries that led up to this state must stand before its checkpoint in the file.
            in.flush();
            in.writer.send(state_job(file::CHECKPOINT, *snap, game, day));
            in.snapped_day = day;
            in.snapped_at = now;
        }
    }
    guard.done();
}

file::ReplayRef Session::save_point() {
    std::lock_guard lock(shared_->lock);
    if (shared_->broken || !shared_->inner) base::panic("the session lock");
    BreakGuard guard(*shared_);
    Inner& in = *shared_->inner;
    in.flush();
    // The flush must come first, since `sync` gives the position after what was queued. The tag is
    // then looked up in the file at that position, and stays unset if none is found.
    file::ReplayRef out{in.file, in.writer.sync(), std::nullopt};
    if (auto tag = file::tag_in(in.writer.path(), out.pos)) out.tag = *tag;
    guard.done();
    return out;
}

file::ReplayRef Session::up_to_date(const game::Game& game) {
    {
        // The block ends the lock before `save_point` takes it again; a `std::mutex` locked twice
        // by one thread would hang.
        std::lock_guard lock(shared_->lock);
        if (shared_->broken || !shared_->inner) base::panic("the session lock");
        BreakGuard guard(*shared_);
        Inner& in = *shared_->inner;
        const auto day = game_day(game);
        // A game whose armies have not caught up with its clock is not at
        // rest; its next checkpoint comes as the pump makes it.
        if (day > in.snapped_day && !game.snap_due) {
            // A failed capture is no error here: the save point is still made, only without a
            // newer checkpoint.
            if (auto snap = snapshot::capture(game)) {
                in.flush();
                in.writer.send(state_job(file::CHECKPOINT, *snap, game, day));
                in.snapped_day = day;
                in.snapped_at = in.clock.mono();
            }
        }
        guard.done();
    }
    return save_point();
}

void Session::close(game::Game* game) {
    // The pause is run out before the lock is taken: the rules may record
    // while it runs, and the recorder takes the lock.
    bool broken;
    {
        std::lock_guard lock(shared_->lock);
        broken = shared_->broken || !shared_->inner;
    }
    if (!broken && game) {
        // An unfinished pause would make the final `capture` refuse the game.
        game::finish_pause(*game);
        if (game->snap_due) ai::armies_snap(*game);
    }
    {
        std::lock_guard lock(shared_->lock);
        // Checked again because the lock was free while the pause ran out.
        if (!shared_->broken && shared_->inner) {
            BreakGuard guard(*shared_);
            Inner& in = *shared_->inner;
            in.flush();
            if (game) {
                if (auto snap = snapshot::capture(*game)) {
                    in.writer.send(state_job(file::CHECKPOINT, *snap, *game, game_day(*game)));
                }
            }
            in.writer.sync();
            guard.done();
        }
    }
    // Reached for a broken session too, so its recorder does not stay in the hook.
    hook::install_recorder(nullptr);
}

void SessionRecorder::record(stream::Entry entry) {
    Shared& s = *session_.shared();
    std::lock_guard lock(s.lock);
    // The rules call this in mid-play, so a broken session drops the entry instead of panicking.
    if (s.broken || !s.inner) return;
    s.inner->pending.push_back(std::move(entry));
}

}  // namespace rules::recording::session
