/*
 * Downloads one file as several byte ranges at once and joins them into the destination.
 * `fetch_sized` probes for the size and answers `OneStream` when splitting does not apply;
 * otherwise `run` starts a thread per piece, samples progress every 100 ms and may start a second
 * request, the hedge, to race the last piece left. Each piece's state sits in its `Life` under the
 * piece's lock, and no code here holds two piece locks at once. Requests are cut short through the
 * atomics `stop`, `stop_primary` and `whole`, and all threads are joined before the segment files
 * are put together.
 */
#include "net/parts/fetch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/thread.h"
#include "net/mirror/pauses.h"
#include "runtime/diag.h"

namespace parts {
namespace {

namespace fs = std::filesystem;
using Segments = std::vector<std::pair<fs::path, std::uint64_t>>;

constexpr std::chrono::milliseconds ROUND{100};
// Failed requests and busy replies are counted apart: a 429 or 503 uses up one of WAITS, never one
// of TRIES.
constexpr std::uint32_t TRIES = 3;
constexpr std::uint32_t WAITS = 3;
constexpr std::uint64_t LONGEST_WAIT = 60;  // seconds

std::uint64_t size_of(const fs::path& path) {
    // An error, such as a file that was never created, counts as 0 bytes, so callers treat it as
    // an empty segment.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// `+=` on a path appends to the name without a separator: `a.bin` with `.probe` gives
// `a.bin.probe` in the same folder.
fs::path beside(const fs::path& destination, std::string_view suffix) {
    fs::path out = destination;
    out += std::string(suffix);
    return out;
}

std::uint64_t total_of(const Segments& segments) {
    std::uint64_t total = 0;
    for (const auto& [file, length] : segments) total += length;
    return total;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string errno_text(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// One piece's state, under its piece's lock.
struct Life {
    // `from` is a position in the whole file; `received` counts from it. The pair tells the hedge
    // where the primary has got to.
    struct Request {
        fs::path file;
        std::uint64_t from = 0;
        std::uint64_t received = 0;
    };
    // Moves only from Never to Running to Ended, which is what limits a piece to one hedge.
    enum class Hedge : std::uint8_t { Never, Running, Ended };

    // Each entry counts the first `length` bytes of its file, and the file may hold more.
    Segments kept;                   // contiguous from the piece's start
    std::vector<fs::path> created;   // every file made for the piece
    std::optional<Request> current;  // the primary's request
    Hedge hedge = Hedge::Never;
    std::uint64_t hedge_from = 0;
    std::uint64_t hedge_received = 0;
    std::optional<Instant> started;
    std::optional<Instant> finished;
    bool done = false;  // once done, `kept` is the final list

    // The caller holds the piece's lock. The list is taken by value, so passing `life.kept` itself
    // is fine.
    void win(Segments final_list, Instant now) {
        kept = std::move(final_list);
        done = true;
        current.reset();
        finished = now;
    }
};

struct Piece {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // inclusive
    std::mutex lock;
    Life life;
    // Atomic and outside `life`, because the cancel callbacks read them without the piece's lock.
    std::atomic<bool> stop_primary{false};  // the hedge completed the piece
    std::atomic<bool> whole{false};         // the primary's requests completed it

    std::uint64_t length() const { return end - start + 1; }
};

struct Ctx {
    Ctx(RangeNet& transport, std::string from, fs::path to, bool floor_set, std::uint64_t floor)
        : net(transport),
          address(std::move(from)),
          destination(std::move(to)),
          floored(floor_set),
          piece_floor(floor) {}

    RangeNet& net;
    std::string address;
    fs::path destination;
    bool floored = false;
    std::uint64_t piece_floor = 1;
    std::array<Piece, PIECES> pieces;
    std::mutex failure_lock;
    std::optional<std::string> failure;
    std::atomic<bool> stop{false};
    std::atomic<std::int32_t> live{0};

    // Keeps the first failure and stops every piece; later ones are dropped.
    void fail(std::string error) {
        {
            std::lock_guard guard(failure_lock);
            if (!failure) failure = std::move(error);
        }
        // Set after the error is stored: a piece that ends because of the stop reports an error
        // too, and that one must not be first.
        stop.store(true);
    }
    std::optional<std::string> first_failure() {
        std::lock_guard guard(failure_lock);
        return failure;
    }
};

// The file size T, none for one stream, or an error.
base::Result<std::optional<std::uint64_t>, std::string> probe(RangeNet& net,
                                                              std::string_view address,
                                                              const fs::path& destination,
                                                              const update::Cancel& cancel) {
    const fs::path file = beside(destination, ".probe");
    const update::Progress nothing = [](std::uint64_t) {};
    // A busy server with a Retry-After gets three waits, so the fourth 429 or 503 is an error, as
    // is one without a Retry-After. A failed request or any other reply means one stream instead,
    // unless the caller cancelled.
    for (std::uint32_t attempt = 0;; ++attempt) {
        // Asks for byte 0 alone; the total in the reply, not the body, is what counts, so the file
        // goes at once.
        auto reply = net.range(address, 0, 0, file, false, 0, nothing, cancel);
        remove_quietly(file);
        if (!reply) {
            if (cancel()) return base::err(std::move(reply.error()));
            diag::log(fmt::format("download: no range probe, one stream: {}", reply.error()));
            return std::optional<std::uint64_t>();
        }
        if (reply->status == 206 && reply->total) {
            mirror::answered(address);
            return reply->total;
        }
        if (reply->status == 429 || reply->status == 503) {
            mirror::note_failure(address, fmt::format("HTTP {}", reply->status),
                                 reply->retry_after);
            if (reply->retry_after && attempt < 3 && !cancel()) {
                const auto wait = std::chrono::seconds(std::min(*reply->retry_after, LONGEST_WAIT));
                if (net.wait(wait, cancel)) return base::err(std::string("cancelled"));
                continue;
            }
            return base::err(
                fmt::format("the server answered HTTP {} to the range probe", reply->status));
        }
        return std::optional<std::uint64_t>();
    }
}

// Clears the primary's request; while the piece is not done, keeps what of
// its file is useful, and a piece whose kept bytes reach its end is done.
void end_request(Ctx& ctx, std::uint32_t k, const fs::path& file) {
    Piece& piece = ctx.pieces[k];
    const std::uint64_t size = size_of(file);
    bool useless = false;
    {
        std::lock_guard guard(piece.lock);
        Life& life = piece.life;
        life.current.reset();
        // A hedge that won may have put this file in the final list, so it is left in place here;
        // `run` removes it later.
        if (life.done) return;
        // Capped at what the piece still lacks. With a length of 1000 and 600 kept, a file of 300
        // bytes adds 300 and the next request starts at 900, while one of 500 adds 400 and
        // completes the piece.
        const std::uint64_t useful = std::min(piece.length() - total_of(life.kept), size);
        if (useful > 0) {
            life.kept.emplace_back(file, useful);
        } else {
            useless = true;
        }
        if (piece.start + total_of(life.kept) == piece.end + 1) {
            life.win(life.kept, ctx.net.now());
            piece.whole.store(true);
        }
    }
    if (useless) remove_quietly(file);
}

// The work of piece k: requests in turn, each after the kept bytes.
base::Result<void, std::string> primary(Ctx& ctx, std::uint32_t k) {
    Piece& piece = ctx.pieces[k];
    {
        std::lock_guard guard(piece.lock);
        if (!piece.life.started) piece.life.started = ctx.net.now();
    }
    const update::Cancel cancel = [&] { return ctx.stop.load() || piece.stop_primary.load(); };
    std::uint32_t tries = 0;
    std::uint32_t waits = 0;
    // Each round asks for what is missing after the kept bytes: a piece from 1000 to 1999 with 300
    // kept asks for 1300 to 1999, 700 bytes. A new file per request leaves the kept ones
    // untouched.
    while (!ctx.stop.load()) {
        fs::path file;
        std::uint64_t from = 0;
        {
            std::lock_guard guard(piece.lock);
            Life& life = piece.life;
            if (life.done) return {};
            from = piece.start + total_of(life.kept);
            file = new_file(ctx.destination, k, "try");
            life.created.push_back(file);
            life.current = Life::Request{file, from, 0};
        }
        const std::uint64_t need = piece.end - from + 1;
        const update::Progress progress = [&](std::uint64_t received) {
            std::lock_guard guard(piece.lock);
            // A hedge that wins clears `current` while this request may still run; its late
            // reports must not be counted.
            if (piece.life.current && piece.life.current->file == file) {
                piece.life.current->received = received;
            }
        };
        auto reply = ctx.net.range(ctx.address, from, piece.end, file, ctx.floored, ctx.piece_floor,
                                   progress, cancel);
        std::string error;
        if (!reply) {
            error = std::move(reply.error());
        } else if (reply->status == 206) {
            const std::uint64_t size = size_of(file);
            // Only the exact size is a success; a short 206 is a failed try whose bytes
            // `end_request` keeps.
            if (size == need) {
                mirror::answered(ctx.address);
                std::lock_guard guard(piece.lock);
                Life& life = piece.life;
                if (!life.done) {
                    Segments list = life.kept;
                    list.emplace_back(file, need);
                    life.win(std::move(list), ctx.net.now());
                    piece.whole.store(true);
                }
                return {};
            }
            error = fmt::format("piece {} came back with {} bytes, not {}", k, size, need);
        } else if (reply->status == 429 || reply->status == 503) {
            mirror::note_failure(ctx.address, fmt::format("HTTP {}", reply->status),
                                 reply->retry_after);
            end_request(ctx, k, file);
            const std::string busy =
                fmt::format("the server answered HTTP {} to a range request", reply->status);
            // Without the server's own waiting time, or after three waits, the piece fails and
            // with it the download.
            if (!reply->retry_after || waits == WAITS) return base::err(busy);
            diag::log(fmt::format("download piece {}: the server is busy, waiting {} s", k,
                                  *reply->retry_after));
            ctx.net.wait(std::chrono::seconds(std::min(*reply->retry_after, LONGEST_WAIT)), cancel);
            ++waits;
            continue;
        } else {
            error = fmt::format("the server answered HTTP {} to a range request", reply->status);
        }

        end_request(ctx, k, file);
        if (ctx.stop.load()) return base::err(std::move(error));
        const auto done = [&] {
            std::lock_guard guard(piece.lock);
            return piece.life.done;
        };
        if (done()) return {};
        ++tries;
        diag::log(fmt::format("download piece {}, try {} of {}: {}", k, tries, TRIES, error));
        if (tries < TRIES) continue;
        // The last try failed: a running hedge may still complete the piece.
        for (;;) {
            {
                // `hedge_run` sets Ended and, if it wins, `done` under one hold of this lock, so a
                // hedge seen as Ended has already had its chance to complete the piece.
                std::lock_guard guard(piece.lock);
                if (piece.life.done || piece.life.hedge != Life::Hedge::Running) break;
            }
            if (ctx.stop.load()) break;
            ctx.net.sleep(ROUND);
        }
        if (done()) return {};
        return base::err(std::move(error));
    }
    return base::err(std::string("stopped"));
}

// Only the last unfinished piece is hedged, once, when it stalls or falls far
// behind the finished pieces' mean rate (0 while no piece is done).
bool hedge_due(Ctx& ctx, std::uint32_t k, Instant now, Instant last_change, std::uint64_t bytes,
               double mean_rate, const Hedging& hedging) {
    Instant started;
    {
        Piece& piece = ctx.pieces[k];
        std::lock_guard guard(piece.lock);
        const Life& life = piece.life;
        if (life.done || life.hedge != Life::Hedge::Never || !life.started) return false;
        started = *life.started;
    }
    for (std::uint32_t j = 0; j < PIECES; ++j) {
        if (j == k) continue;
        std::lock_guard guard(ctx.pieces[j].lock);
        // One unfinished piece elsewhere is enough to refuse, so at most one hedge is started per
        // download.
        if (!ctx.pieces[j].life.done) return false;
    }
    const auto quiet = now - last_change;
    const double elapsed = std::max(seconds(now - started), 0.001);
    // A stall counts at once, whatever the age and even with no mean rate.
    if (quiet >= hedging.stall) return true;
    // With a mean of 1000 bytes/s and, say, a `slow_factor` of 4 the limit is 250: 1000 bytes
    // after 5 s is a rate of 200 and due, once `min_age` has passed.
    return mean_rate > 0 && elapsed >= seconds(hedging.min_age) &&
           static_cast<double>(bytes) / elapsed < mean_rate / hedging.slow_factor;
}

// Returns where the hedge begins and its file. It starts at the first byte the primary has not
// reported: in a piece from 1000 on, 300 kept and 200 received by the running request give 1500.
std::optional<std::pair<std::uint64_t, fs::path>> start_hedge(Ctx& ctx, std::uint32_t k) {
    Piece& piece = ctx.pieces[k];
    std::lock_guard guard(piece.lock);
    Life& life = piece.life;
    // Checked again, since the lock was released after `hedge_due` and the piece may be done by
    // now.
    if (life.done || life.hedge != Life::Hedge::Never) return std::nullopt;
    const std::uint64_t from = life.current ? life.current->from + life.current->received
                                            : piece.start + total_of(life.kept);
    // Nothing is left to ask for, and `need` in `hedge_run` counts on at least one byte.
    if (from > piece.end) return std::nullopt;
    fs::path file = new_file(ctx.destination, k, "hedge");
    life.created.push_back(file);
    life.hedge = Life::Hedge::Running;
    life.hedge_from = from;
    life.hedge_received = 0;
    return std::pair{from, std::move(file)};
}

// The rest of piece k from `from`; when it comes whole first and the bytes
// before it can be taken from the primary's, it completes the piece.
void hedge_run(Ctx& ctx, std::uint32_t k, std::uint64_t from, const fs::path& file) {
    Piece& piece = ctx.pieces[k];
    const std::uint64_t need = piece.end - from + 1;
    const update::Progress progress = [&](std::uint64_t received) {
        std::lock_guard guard(piece.lock);
        piece.life.hedge_received = received;
    };
    const update::Cancel cancel = [&] { return ctx.stop.load() || piece.whole.load(); };
    const auto reply = ctx.net.range(ctx.address, from, piece.end, file, ctx.floored,
                                     ctx.piece_floor, progress, cancel);
    const std::uint64_t size = size_of(file);
    bool joined = false;
    {
        std::lock_guard guard(piece.lock);
        Life& life = piece.life;
        life.hedge = Life::Hedge::Ended;
        if (!reply || reply->status != 206 || life.done || size != need) return;
        // Rebuilds the bytes before the hedge: with the piece at 1000, the hedge from 1500 and 300
        // kept, the list is 300 kept bytes, 200 from the primary's current file, then the hedge's
        // own. Lengths are cut at `from`, so nothing overlaps when the primary has kept more
        // since.
        std::uint64_t position = piece.start;
        Segments taken;
        for (const auto& [kept_file, length] : life.kept) {
            if (position >= from) break;
            const std::uint64_t take = std::min(length, from - position);
            taken.emplace_back(kept_file, take);
            position += take;
        }
        // The bytes must follow on directly and be in the file already, so its size decides, not
        // the reported progress. The primary may still be writing to this file, but only its first
        // bytes are used.
        if (position < from && life.current && life.current->from == position &&
            size_of(life.current->file) >= from - position) {
            taken.emplace_back(life.current->file, from - position);
            position = from;
        }
        if (position == from) {
            taken.emplace_back(file, need);
            life.win(std::move(taken), ctx.net.now());
            // Set together with `done` under the lock, so a primary cut short by it finds the
            // piece done and returns without an error.
            piece.stop_primary.store(true);
            joined = true;
        }
    }
    if (joined) {
        diag::log(fmt::format("download piece {}: the hedge from byte {} finished first", k, from));
    } else {
        diag::log(fmt::format(
            "download piece {}: the hedge cannot join the primary's bytes; dropped", k));
    }
}

// Starts `body` on a thread of its own that lowers the live count when it
// ends; a failure of the body, or of the start, stops the download.
void start_worker(Ctx& ctx, std::vector<std::thread>& threads, std::function<void()> body) {
    // Raised here and not in the thread, so that `run` cannot see 0 while a thread is still
    // starting.
    ctx.live.fetch_add(1);
    try {
        threads.emplace_back([&ctx, body = std::move(body)] {
            if (auto ran = base::run_root(body); !ran) ctx.fail(std::move(ran.error()));
            ctx.live.fetch_sub(1);
        });
    } catch (const std::system_error& e) {
        // Recorded rather than thrown on: destroying a `std::thread` that was not joined ends the
        // process, and `run` still has to join those already started.
        ctx.fail(fmt::format("a piece does not start: {}", e.code().message()));
        ctx.live.fetch_sub(1);
    }
}

// The destination from the final lists of the pieces, in order.
base::Result<void, std::string> join(Ctx& ctx, std::uint64_t size) {
    const fs::path& destination = ctx.destination;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(destination.c_str(), "wb"),
                                                        &std::fclose);
    if (!out) return base::err(fmt::format("{}: {}", destination.string(), errno_text(errno)));
    std::vector<char> buffer(1 << 20);
    std::uint64_t copied = 0;
    for (Piece& piece : ctx.pieces) {
        Segments list;
        {
            std::lock_guard guard(piece.lock);
            list = piece.life.kept;
        }
        for (const auto& [file, length] : list) {
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                               &std::fclose);
            if (!in) return base::err(fmt::format("{}: {}", file.string(), errno_text(errno)));
            std::uint64_t left = length;
            while (left > 0) {
                // Reads no more than the listed length, since a file may hold bytes past it that
                // another segment supplies.
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
                const std::size_t got = std::fread(buffer.data(), 1, want, in.get());
                if (got == 0) {
                    if (std::ferror(in.get())) {
                        return base::err(fmt::format("{}: {}", file.string(), errno_text(EIO)));
                    }
                    break;  // shorter than its length: the count below tells
                }
                if (std::fwrite(buffer.data(), 1, got, out.get()) != got) {
                    return base::err(
                        fmt::format("{}: {}", destination.string(), errno_text(errno)));
                }
                left -= got;
                copied += got;
            }
        }
    }
    // Flushed by hand because the result of the deleter's `fclose` is dropped; a write error in
    // the last buffered bytes would go unseen.
    if (std::fflush(out.get()) != 0) {
        return base::err(fmt::format("{}: {}", destination.string(), errno_text(errno)));
    }
    if (copied != size)
        return base::err(fmt::format("the pieces hold {} bytes, not {}", copied, size));
    return {};
}

// The coordinator: starts the pieces, samples them every round, hedges the
// slow tail, and joins the threads before it judges the outcome.
base::Result<Sized, std::string> run(Ctx& ctx, std::uint64_t size, const update::Progress& progress,
                                     const update::Cancel& cancel, const Hedging& hedging) {
    // The last piece takes the remainder: if PIECES were 4, a size of 10 would give n = 2 and the
    // pieces 0-1, 2-3, 4-5 and 6-9.
    const std::uint64_t n = size / PIECES;
    for (std::uint32_t k = 0; k < PIECES; ++k) {
        ctx.pieces[k].start = k * n;
        ctx.pieces[k].end = k + 1 < PIECES ? (k + 1) * n - 1 : size - 1;
    }
    // What the sampling saw of a piece. `change` is when its count last grew, from which
    // `hedge_due` measures a stall.
    struct Track {
        std::uint64_t best = 0;
        std::uint64_t last = 0;
        Instant change;
    };
    std::array<Track, PIECES> tracks;
    // Set to the present, so a piece that never receives a byte counts as quiet from the start of
    // the download.
    for (auto& track : tracks) track.change = ctx.net.now();

    std::vector<std::thread> threads;
    threads.reserve(PIECES + 1);
    for (std::uint32_t k = 0; k < PIECES; ++k) {
        start_worker(ctx, threads, [&ctx, k] {
            if (auto done = primary(ctx, k); !done) ctx.fail(std::move(done.error()));
        });
    }

    // The loop ends only when no thread is live, so a cancel passes through `stop` and takes
    // effect once the running requests return.
    do {
        if (cancel()) ctx.stop.store(true);
        const Instant now = ctx.net.now();
        std::uint64_t sum = 0;
        for (std::uint32_t k = 0; k < PIECES; ++k) {
            Piece& piece = ctx.pieces[k];
            std::uint64_t bytes = 0;
            {
                std::lock_guard guard(piece.lock);
                const Life& life = piece.life;
                bytes = total_of(life.kept) + (life.current ? life.current->received : 0);
                if (life.hedge == Life::Hedge::Running) {
                    // The hedge's end point counts as the piece's progress while it is ahead of
                    // the primary: from 1500 with 100 received, in a piece at 1000, gives 600.
                    bytes = std::max(bytes, life.hedge_from + life.hedge_received - piece.start);
                }
            }
            Track& track = tracks[k];
            if (bytes > track.last) {
                track.last = bytes;
                track.change = now;
            }
            // A discarded request can lower the byte count; the best value keeps the reported sum
            // from going back.
            track.best = std::max(track.best, bytes);
            sum += track.best;
        }
        progress(sum);

        if (!ctx.stop.load()) {
            double rates = 0;
            std::uint32_t finished = 0;
            for (Piece& piece : ctx.pieces) {
                std::lock_guard guard(piece.lock);
                const Life& life = piece.life;
                if (!life.done || !life.started || !life.finished) continue;
                rates += static_cast<double>(piece.length()) /
                         std::max(seconds(*life.finished - *life.started), 0.001);
                ++finished;
            }
            const double mean = finished > 0 ? rates / finished : 0.0;  // 0: none done
            for (std::uint32_t k = 0; k < PIECES; ++k) {
                if (!hedge_due(ctx, k, now, tracks[k].change, tracks[k].last, mean, hedging)) {
                    continue;
                }
                auto hedge = start_hedge(ctx, k);
                if (!hedge) continue;
                diag::log(fmt::format("download piece {}: a slow tail, hedged from byte {}", k,
                                      hedge->first));
                start_worker(ctx, threads, [&ctx, k, hedge = std::move(*hedge)] {
                    hedge_run(ctx, k, hedge.first, hedge.second);
                });
            }
        }
        ctx.net.sleep(ROUND);
    } while (ctx.live.load() > 0);
    for (auto& thread : threads) thread.join();

    base::Result<Sized, std::string> outcome = Sized::Complete;
    // Tested before the failure, because a cancel makes the pieces end with errors of their own,
    // which would hide it.
    if (cancel()) {
        outcome = base::err(std::string("cancelled"));
    } else if (auto failure = ctx.first_failure()) {
        outcome = base::err(std::move(*failure));
    } else if (std::any_of(ctx.pieces.begin(), ctx.pieces.end(), [](Piece& piece) {
                   std::lock_guard guard(piece.lock);
                   return !piece.life.done;
               })) {
        outcome = base::err(std::string("a piece is not whole"));
    } else if (auto joined = join(ctx, size); !joined) {
        outcome = base::err(std::move(joined.error()));
    }
    // Done on every outcome, and only after `join` has read the files. No lock is needed now that
    // the threads have ended.
    for (Piece& piece : ctx.pieces) {
        for (const auto& file : piece.life.created) remove_quietly(file);
    }
    if (outcome) {
        progress(size);
        diag::log(
            fmt::format("download: {} bytes in {} pieces from {}", size, PIECES, ctx.address));
    }
    return outcome;
}

}  // namespace

fs::path new_file(const fs::path& destination, std::uint32_t piece, std::string_view kind) {
    // One counter for the process, so no two requests share a file: piece 3 of `a.bin` gives names
    // like `a.bin.piece3.try7`. Segments kept from earlier tries would otherwise be overwritten.
    static std::atomic<std::uint64_t> SEQ{0};
    return beside(destination, fmt::format(".piece{}.{}{}", piece, kind, SEQ.fetch_add(1)));
}

base::Result<Sized, std::string> fetch_sized(RangeNet& net, std::string_view address,
                                             const fs::path& destination, std::uint64_t size_limit,
                                             std::optional<std::uint64_t> expected, bool floored,
                                             std::uint64_t speed_floor,
                                             const update::Progress& progress,
                                             const update::Cancel& cancel, const Hedging& hedging) {
    // An expected size outside the range settles the matter without a probe. Otherwise the probed
    // size is what `run` uses, even if it differs from `expected`.
    if (expected && (*expected <= SMALL || *expected > size_limit)) return Sized::OneStream;
    auto probed = probe(net, address, destination, cancel);
    if (!probed) return base::err(std::move(probed.error()));
    if (!*probed) return Sized::OneStream;
    const std::uint64_t size = **probed;
    if (size <= SMALL || size > size_limit) return Sized::OneStream;

    // The speed floor for the whole file is divided among the pieces, as they run side by side; a
    // floor below PIECES becomes 1, not 0.
    Ctx ctx(net, std::string(address), destination, floored,
            std::max<std::uint64_t>(speed_floor / PIECES, 1));
    return run(ctx, size, progress, cancel, hedging);
}

}  // namespace parts
