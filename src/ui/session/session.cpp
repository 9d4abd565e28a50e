/*
 * Keeps a recent copy of the running game while leaving the disk work to another thread.
 * `Keeper::tick` and `save_now` build the JSON and park it; the writer copies it out and writes
 * it. The hash of the parked snapshot is compared with that of the last one written, and equal
 * hashes mean there is nothing to write. Jobs are handled in the order they were sent, which `end`
 * relies on when it waits.
 */
#include "ui/session/session.h"

#include <bit>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "base/overload.h"
#include "base/siphash.h"
#include "base/thread.h"
#include "gfx/window.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "ui/cloud/store.h"
#include "ui/core/clock.h"

namespace ui::session {

namespace {

constexpr double CHECK_EVERY = 2.0;
// An unchanged fingerprint holds back a new snapshot only this long, because the fingerprint
// covers just part of the game and can miss a change.
constexpr double REFRESH_EVERY = 30.0;
constexpr double FLUSH_EVERY = 30.0;

// Keeps the sign, so -1 becomes 2^64 - 1 and the unsigned sums below wrap without overflow.
std::uint64_t sign_extended(std::int32_t v) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

// The map-event engine ended the game in defeat.
bool defeated(const rules::game::Game& game) {
    if (!game.script) return false;
    const auto& ended = (*game.script)->saved.ended;
    return ended && std::holds_alternative<rules::events::Defeat>(*ended);
}

// A lost game is never snapshotted, so the copy parked before the loss stays the latest one.
bool lost(const rules::game::Game& game) {
    return rules::magic::army_fallen(game) || defeated(game);
}

// The writer's job loop: handles each job in order until the channel closes.
void run_writer(const std::shared_ptr<base::Channel<Job>>& jobs) {
    // A closed channel still hands out the jobs it holds; `recv` comes back empty after the last,
    // which ends the thread.
    while (std::optional<Job> job = jobs->recv()) {
        std::visit(base::Overload{
                       [](Flush&) { flush_now(); },
                       [](End& end) {
                           // The lock keeps the marker from being removed in the middle of a
                           // snapshot write.
                           std::lock_guard write(WRITE_LOCK);
                           std::error_code ignored;
                           std::filesystem::remove(rules::save::session_marker(end.games), ignored);
                       },
                       [](Wait& wait) { wait.reply.set_value(); },
                   },
                   *job);
    }
}

bool start_thread(std::function<void()> loop) {
    try {
        std::thread([loop = std::move(loop)] { (void)base::run_root(loop); }).detach();
    } catch (const std::system_error&) {
        // The `std::thread` constructor throws when the system refuses a thread; the caller gets
        // false instead.
        return false;
    }
    return true;
}

// `lock` guards the other fields. `jobs` is null until the first `sender` call and again after
// `restart`.
struct WriterState {
    std::mutex lock;
    std::shared_ptr<base::Channel<Job>> jobs;
    writer::Starter start = start_thread;
    bool refusal_logged = false;
};

WriterState& writer_state() {
    static WriterState& state = *new WriterState;
    return state;
}

// Holds the parked snapshot's hash when it differs from the one written last.
std::optional<std::uint64_t> unwritten_hash() {
    std::optional<std::uint64_t> hash;
    {
        std::lock_guard latest(LATEST.lock);
        if (!LATEST.value) return std::nullopt;
        hash = LATEST.value->hash;
    }
    std::lock_guard written(WRITTEN.lock);
    // After a start or an ended session nothing counts as written, so a parked snapshot then
    // always differs.
    if (WRITTEN.value == hash) return std::nullopt;
    return hash;
}

}  // namespace

Fingerprint fingerprint_of(const rules::game::Game& game) {
    Fingerprint f;
    f.words[0] = std::bit_cast<std::uint64_t>(game.clock.minutes);
    f.words[1] = std::bit_cast<std::uint32_t>(game.pos.first);
    f.words[2] = std::bit_cast<std::uint32_t>(game.pos.second);
    f.words[3] = sign_extended(game.gold);
    f.words[4] = sign_extended(game.mana);
    // The shift by one keeps place 0 (stored as 1) apart from no place (stored as 0).
    f.words[5] = game.location ? *game.location + 1 : 0;
    std::uint64_t h = 0;
    for (const auto& u : game.squad) {
        // Order counts: units worth 37 and 18 give 37 * 31 + 18 = 1165, swapped 595. Different
        // squads can still collide, as 7 hp less and 1 xp more cancel out.
        h = h * 31 + sign_extended(u.hp) + 7 * sign_extended(u.xp) + 13 * sign_extended(u.level);
    }
    f.words[6] = h;
    f.words[7] = game.squad.size();
    return f;
}

std::uint64_t content_hash(std::string_view json) {
    static constexpr std::string_view KEY = ",\"game\":";
    static constexpr std::string_view META = ",\"meta\":";
    std::size_t from = 0;
    if (json.size() >= KEY.size()) {
        const std::size_t at = json.find(KEY);
        if (at != std::string_view::npos) from = at;
    }
    // The save layer writes the metadata (with its save time) as the last
    // member, after the game: it never counts either.
    std::size_t to = json.size();
    // In `{"v":1,"game":{},"meta":{}}` the hash covers bytes 6 to 15, `,"game":{}`. Metadata
    // before the game is already cut off by `from`; taking its position as the end would make the
    // length below wrap around.
    if (const std::size_t at = json.rfind(META); at != std::string_view::npos && at >= from)
        to = at;
    const std::string_view tail = json.substr(from, to - from);
    std::string bytes(8, '\0');
    std::uint64_t n = tail.size();
    // Shifts give the same bytes on every machine: a length of 300 starts with 0x2c, 0x01, then
    // zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    bytes.append(tail);
    return base::sip_hash(base::SipKey{}, bytes, 1, 3);
}

Snapshot Snapshot::make(rules::save::SaveMeta meta, std::filesystem::path dir, std::string json) {
    Snapshot s{std::move(meta), std::move(dir), std::move(json), 0};
    // Hashes the member, because the `json` argument has been moved from.
    s.hash = content_hash(s.json);
    return s;
}

namespace writer {

std::shared_ptr<base::Channel<Job>> sender() {
    WriterState& state = writer_state();
    // Held over the check and the start, so two callers cannot start two writers.
    std::lock_guard lock(state.lock);
    if (!state.jobs) {
        state.jobs = base::make_channel<Job>();
        if (!state.start([jobs = state.jobs] { run_writer(jobs); })) {
            if (!state.refusal_logged) {
                diag::log("session: the writer thread cannot start; the session is not kept");
                state.refusal_logged = true;
            }
            // The closed channel stays stored, so later calls get it back and do not try another
            // start until `restart`.
            state.jobs->close();
        }
    }
    return state.jobs;
}

bool send(Job job) {
    // The state lock is already released here, and the returned pointer keeps the channel alive
    // during the send.
    return sender()->send(std::move(job));
}

void restart(Starter start) {
    WriterState& state = writer_state();
    std::lock_guard lock(state.lock);
    if (state.jobs) state.jobs->close();
    state.jobs.reset();
    state.start = start ? start : start_thread;
    state.refusal_logged = false;
}

}  // namespace writer

void flush_now() {
    // Stands before the early returns, so every flush asks for the push, even with no snapshot to
    // write.
    cloud_store::submit(cloud::Job::Kind::Push, false);
    std::lock_guard write(WRITE_LOCK);
    std::optional<Snapshot> copy;
    {
        std::lock_guard latest(LATEST.lock);
        if (!LATEST.value) return;
        // Copied so that `LATEST` is free during the slow write and the UI thread can park a newer
        // snapshot.
        copy = *LATEST.value;
    }
    {
        std::lock_guard written(WRITTEN.lock);
        if (WRITTEN.value == copy->hash) return;
    }
    auto wrote = rules::save::write_session(copy->dir, copy->meta, copy->json);
    if (wrote) {
        std::lock_guard written(WRITTEN.lock);
        // Marks the copy's hash, as `LATEST` may have moved on. A failed write leaves the mark
        // alone, so a later flush tries again.
        WRITTEN.value = copy->hash;
    } else {
        diag::log("session: " + rules::save::message(wrote.error()));
    }
}

void wait_for_writer() {
    std::promise<void> reply;
    std::future<void> done = reply.get_future();
    if (!writer::send(Wait{std::move(reply)})) return;
    try {
        // If the job is dropped unhandled, its promise breaks and `get` throws, which ends the
        // wait.
        done.get();
    } catch (const std::future_error&) {
    }
}

void Keeper::tick(const rules::game::Game* game, bool playing, double now) {
    // 1: the window events since the last tick.
    if (!subscriber) subscriber = static_cast<std::size_t>(gfx::WindowEventConsumer::Session);
    bool minimised = false;
    // Drained before any return, so an old minimise cannot set off a flush in a later frame.
    for (gfx::WindowEvent e : gfx::take_window_events(gfx::WindowEventConsumer::Session)) {
        minimised = minimised || e == gfx::WindowEvent::Minimized;
    }
    // 2: no game ends the session.
    if (!game) {
        // `live` makes this happen once instead of on every frame without a game.
        if (live) end_session();
        return;
    }
    // 3: off the map only a minimise flushes.
    if (!playing) {
        if (minimised) flush_step(now);
        return;
    }
    // 4-5: the snapshot check.
    const bool walking = !game->path.empty() || rules::game::step_playing(*game);
    // Starting from minus infinity, the first check is due at once. After a check at 10.0, 11.5 is
    // too early and 12.0 is due. Walking leaves `last_check` alone, so a due check runs on the
    // first still frame.
    if (!walking && !(now - last_check < CHECK_EVERY)) {
        last_check = now;
        if (!lost(*game)) {
            const Fingerprint f = fingerprint_of(*game);
            if (!(fingerprint && *fingerprint == f && now - last_snapshot < REFRESH_EVERY)) {
                auto made = rules::save::session_json(*game);
                const auto games = made ? rules::save::games_dir() : std::nullopt;
                if (made && games) {
                    // Set only once a snapshot can be parked; after a failure the next check tries
                    // again.
                    fingerprint = f;
                    last_snapshot = now;
                    live = true;
                    Snapshot s =
                        Snapshot::make(std::move(made->first), *games, std::move(made->second));
                    std::lock_guard latest(LATEST.lock);
                    LATEST.value = std::move(s);
                }
            }
        }
    }
    // 6-7: the flush step every 30 s, or at once on a minimise.
    if (!minimised && now - last_flush < FLUSH_EVERY) return;
    flush_step(now);
}

void Keeper::flush_step(double now) {
    // Restarts the interval even when there is nothing to write.
    last_flush = now;
    if (!unwritten_hash()) return;
    live = true;
    (void)writer::send(Flush{});
}

void Keeper::save_now(const rules::game::Game& game) {
    if (lost(game)) return;
    auto made = rules::save::session_json(game);
    if (!made) return;
    const auto games = rules::save::games_dir();
    if (!games) return;
    const double now = clock::now();
    // All three times are set so that `tick` does not repeat this work right away; `now` must be
    // on the same clock as the one passed to `tick`.
    last_flush = now;
    last_check = now;
    last_snapshot = now;
    fingerprint = fingerprint_of(game);
    {
        Snapshot s = Snapshot::make(std::move(made->first), *games, std::move(made->second));
        std::lock_guard latest(LATEST.lock);
        LATEST.value = std::move(s);
    }
    live = true;
    (void)writer::send(Flush{});
}

void Keeper::end_session() {
    live = false;
    // Otherwise a next game with the same fingerprint could go without a snapshot for a while.
    fingerprint.reset();
    {
        // Waits out a running flush, which could otherwise set the written mark again after it is
        // cleared here.
        std::lock_guard write(WRITE_LOCK);
        {
            std::lock_guard latest(LATEST.lock);
            LATEST.value.reset();
        }
        std::lock_guard written(WRITTEN.lock);
        WRITTEN.value.reset();
    }
    const auto games = rules::save::games_dir();
    if (!games) return;
    (void)writer::send(End{*games});
}

void Keeper::end() {
    end_session();
    // The wait is queued behind the `End` job, so the marker's removal has been tried by the time
    // this returns, if the writer runs.
    wait_for_writer();
}

}  // namespace ui::session
