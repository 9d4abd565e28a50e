/*
 * Runs the background sender, from opening the queue to the last answer of the server. `start`
 * publishes the hub and detaches a thread that loops in worker::run; each turn calls worker::step,
 * which picks one item, posts it and then removes or reschedules it, and the outcome sets how long
 * the loop sleeps. `stop` and the thread meet in one SenderRun, whose lock guards both flags. The
 * queue has its own lock, released while a request is under way.
 */
#include "telemetry/worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/thread.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "net/server_status/status.h"
#include "record/record.h"
#include "runtime/diag.h"
#include "runtime/telemetry/native.h"
#include "wire/frame.h"
#include "wire/wire.h"

namespace telemetry {
namespace {

// Used up by the first start that opens the queue, even one given no folder, so a later start
// cannot change KA_DIR.
std::once_flag KA_DIR_ONCE;
std::optional<std::filesystem::path> KA_DIR;

// The detached sender's run: `stop` asks it to end and waits until it has.
// Never destroyed, since the sender may still wait on it as the process ends.
struct SenderRun {
    std::mutex lock;
    // Signals both ways: it cuts the sender's sleep short when `stopping` is set, and wakes `stop`
    // when `running` falls.
    std::condition_variable changed;
    bool running = false;
    bool stopping = false;
};

SenderRun& sender_run() {
    static SenderRun* const run = new SenderRun;
    return *run;
}

void set_running(bool running) {
    SenderRun& r = sender_run();
    std::lock_guard lock(r.lock);
    r.running = running;
    if (!running) r.changed.notify_all();
}

// The live inputs, with sleeps that a stop cuts short.
worker::Env sender_env() {
    worker::Env env = worker::live_env();
    env.sleep_second = [] {
        SenderRun& r = sender_run();
        std::unique_lock lock(r.lock);
        // The predicate is tested before sleeping too, so a stop requested during a request is not
        // slept through.
        r.changed.wait_for(lock, std::chrono::seconds(1), [&] { return r.stopping; });
    };
    env.keep_going = [] {
        SenderRun& r = sender_run();
        std::lock_guard lock(r.lock);
        return !r.stopping;
    };
    return env;
}

}  // namespace

std::optional<std::filesystem::path> ka_dir() {
    return KA_DIR;
}

void arm_capture(const std::filesystem::path& record) {
    (void)native::arm(record.string());
}

void start(std::optional<std::string> ka) {
    if (!active()) return;
    const auto folder = state::telemetry_dir();
    if (!folder) return;
    auto opened = Hub::open(*folder, QUEUE_CAP);
    if (!opened) {
        diag::log("telemetry: the queue is not opened: " + opened.error());
        return;
    }
    std::call_once(KA_DIR_ONCE, [&] {
        if (ka) KA_DIR = std::filesystem::path(*ka);
    });
    if (!publish(std::move(*opened))) return;
    arm_capture(*folder / "crash-pending.json");
    // Set before the thread exists: otherwise a stop right after start would see no sender and
    // take the hub away while the thread begins to use it.
    set_running(true);
    auto sender = base::try_spawn("telemetry", [] {
        // Declared first and so destroyed last: `running` falls on each way out of the thread,
        // after its other locals are gone.
        struct Ended {
            ~Ended() { set_running(false); }
        } ended;
        Hub* published = hub();
        if (!published) return;
        transport::Live live;
        worker::run(*published, live, sender_env());
    });
    if (!sender) {
        diag::log("telemetry: the sender does not start: " + sender.error());
        set_running(false);
        return;
    }
    sender->detach();
}

// Without a running sender the wait ends at once. A request under way is not cut short, so this
// can last until the post returns.
void stop() {
    {
        SenderRun& r = sender_run();
        std::unique_lock lock(r.lock);
        r.stopping = true;
        r.changed.notify_all();
        r.changed.wait(lock, [&] { return !r.running; });
        // Cleared again, or the sender of a later start would end before its first step.
        r.stopping = false;
    }
    // Only now is the sender done with the hub it was given by reference.
    unpublish();
}

}  // namespace telemetry

namespace telemetry::worker {
namespace {

using queue::Class;
using queue::Meta;

constexpr std::uint32_t POST_TIMEOUT_SECS = 30;

}  // namespace

std::uint64_t retry_wait(Hub& hub, std::uint32_t tries) {
    // The cap keeps the shift small: tries 0 gives 60 s, tries 8 and above 15360 s.
    const std::uint64_t base = 60ULL << std::min<std::uint32_t>(tries, 8);
    const std::uint64_t h = fnv1a64(hub.install_id());
    const std::uint64_t z = mix(h ^ mix(tries) ^ 0x5245545259000000ULL);
    // Adds 0 to half of the base to three quarters of it. For tries 0 that is 45 + 0..30, so 45 to
    // 75 s. The spread comes from the install id and the tries, so installs that fail together do
    // not all return together.
    return base - base / 4 + z % (base / 2 + 1);
}

Outcome step(Hub& hub, transport::Transport& transport, const std::vector<std::string>& bases,
             std::uint64_t now) {
    const Consent consent = hub.consent();
    std::unique_lock lock(hub.queue_lock());
    // A copy, since it is read again below after the lock is released.
    const auto crash_ids = hub.crash_ids();
    const Meta* chosen = nullptr;
    std::optional<std::uint64_t> soonest;
    for (const auto& item : hub.queue().items()) {
        const Meta& meta = item.meta;
        // Items held back by consent, or by a crash report whose id has not come back yet, do not
        // count towards `soonest`. A queue of nothing else gives NothingToSend.
        if (meta.klass != Class::Always && consent != Consent::Yes) continue;
        if (meta.after && !crash_ids.contains(*meta.after)) continue;
        if (meta.not_before <= now) {
            chosen = &meta;
            break;
        }
        const std::uint64_t wait = meta.not_before - now;
        soonest = soonest ? std::min(*soonest, wait) : wait;
    }
    if (!chosen) {
        if (!soonest) return outcome::NothingToSend{};
        return outcome::Wait{*soonest};
    }
    // Copied because `chosen` points into the queue, which may change once the lock is released.
    // From here on the item is known by its seq.
    const Meta meta = *chosen;
    auto body = hub.queue().body(meta.seq);
    if (!body) {
        diag::log("telemetry: item " + std::to_string(meta.seq) +
                  " is unreadable, dropped: " + body.error());
        hub.queue().remove(meta.seq);
        return outcome::GoOn{};
    }
    lock.unlock();

    // The first base whose host is not paused, asked with the item's whole
    // address: the pause record knows a host by the address's form.
    const auto base = std::find_if(bases.begin(), bases.end(), [&](const std::string& b) {
        return !mirror::paused(b + meta.path);
    });
    // The item stays as it is, with no try counted.
    if (base == bases.end()) return outcome::NoServer{};
    const std::string address = *base + meta.path;

    queue::Bytes sent;
    if (meta.header) {
        record::Value header = *meta.header;
        // The item follows a crash report, whose id from the server is known only now, so it is
        // written into the header at sending time.
        if (header.as_object() && meta.after) {
            const auto id = crash_ids.find(*meta.after);
            header.set("crash_id", id == crash_ids.end() ? std::string() : id->second);
        }
        auto framed = morvek_wire::frame::encode(header, *body);
        if (!framed) {
            diag::log("telemetry: item " + std::to_string(meta.seq) +
                      " does not frame, dropped: " + morvek_wire::error::text(framed.error()));
            std::lock_guard again(hub.queue_lock());
            hub.queue().remove(meta.seq);
            return outcome::GoOn{};
        }
        sent = std::move(*framed);
    } else {
        sent = std::move(*body);
    }

    auto reply = transport.post(address, sent, POST_TIMEOUT_SECS);
    server_status::note(!reply || reply->status >= 500);

    std::lock_guard again(hub.queue_lock());
    // Counted from the `now` the step began with: at 1000 with a wait of 60 the item is due at
    // 1060, however long the request took.
    auto retry = [&](std::uint64_t wait) -> Outcome {
        (void)hub.queue().reschedule(meta.seq, meta.tries + 1, now + wait);
        return outcome::Wait{wait};
    };
    if (!reply) {
        mirror::note_failure(address, reply.error(), std::nullopt);
        return retry(retry_wait(hub, meta.tries));
    }
    const std::uint16_t status = reply->status;
    if (status >= 200 && status <= 299) {
        mirror::answered(address);
        if (meta.token) {
            const std::string_view text(reinterpret_cast<const char*>(reply->body.data()),
                                        reply->body.size());
            // The remembered id is what makes items waiting on this token eligible in a later
            // step. A body that does not parse does not keep the item queued.
            if (auto ack = record::from_text<morvek_wire::Ack>(text); ack && ack->id) {
                hub.remember_crash_id(*meta.token, *ack->id);
            }
        }
        hub.queue().remove(meta.seq);
        return outcome::GoOn{};
    }
    if (status == 408 || status == 429 || status >= 500) {
        if (status == 429 || status == 503) mirror::throttled(address, reply->retry_after);
        diag::log("telemetry: " + address + ": HTTP " + std::to_string(status) + ", retried later");
        std::uint64_t wait = retry_wait(hub, meta.tries);
        // The longer wait wins: with 50 s of its own, a Retry-After of 20 leaves 50 and one of 600
        // gives 600.
        if (reply->retry_after && *reply->retry_after > wait) wait = *reply->retry_after;
        return retry(wait);
    }
    // Statuses such as 400 or 404 get no second try.
    diag::log("telemetry: " + address + ": HTTP " + std::to_string(status) +
              " refused the item, dropped");
    hub.queue().remove(meta.seq);
    return outcome::GoOn{};
}

Env live_env() {
    Env env;
    env.allowed = [] { return remote_config::telemetry_allowed(); };
    env.bases = [] { return remote_config::api(); };
    env.clock = [] { return now_secs(); };
    env.sleep_second = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    env.keep_going = [] { return true; };
    return env;
}

void run(Hub& hub, transport::Transport& transport, const Env& env) {
    // n one-second sleeps, ended early by the wake flag.
    auto wait = [&](std::uint64_t secs) {
        // Checks for a stop and for the wake flag before each second, so either is noticed within
        // about one sleep.
        for (std::uint64_t i = 0; i < secs && env.keep_going(); ++i) {
            if (hub.take_wake()) return;
            env.sleep_second();
        }
    };
    while (env.keep_going()) {
        if (!env.allowed()) {
            wait(60);
            continue;
        }
        // Addresses and clock are read afresh for each step. GoOn has no branch below, so the next
        // item follows without a pause.
        const Outcome outcome = step(hub, transport, env.bases(), env.clock());
        if (std::holds_alternative<outcome::NothingToSend>(outcome)) {
            wait(300);
        } else if (const auto* w = std::get_if<outcome::Wait>(&outcome)) {
            // A longer wait is cut into looks at the queue at most 300 s apart; the item's
            // not_before still holds it back. After a failed post this wait delays the other items
            // as well.
            wait(std::clamp<std::uint64_t>(w->secs, 1, 300));
        } else if (std::holds_alternative<outcome::NoServer>(outcome)) {
            wait(30);
        }
    }
}

}  // namespace telemetry::worker
