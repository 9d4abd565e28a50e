/*
 * Jobs come from the UI thread through a channel, and one background thread turns each into
 * requests and engine calls. A job's errors all end in one place, which either schedules a retry,
 * shows the cloud as full, or pauses automatic syncing. Three things link the threads: the
 * channel, the state behind its mutex, and an atomic count of jobs not yet finished. The key, the
 * retry slot and the back-off belong to the worker thread alone and need no lock. Jobs submitted
 * before the worker exists wait in a list, which the starter hands over in order.
 */
#include "cloud/worker.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "cloud/account.h"
#include "runtime/diag.h"

namespace cloud {
namespace {

using api::CloudError;
using api::Reply;

// A remainder by 41 is 0 to 40; added to 80 it makes both ends of the range reachable.
constexpr std::uint64_t SPREAD = 41;  // the delay is 80 % to 120 % of the back-off

// Loops because getrandom may return fewer bytes than asked or be interrupted by a signal. Bytes
// that could not be filled stay zero.
std::uint64_t random_u64() {
    std::uint64_t n = 0;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&n);
    std::size_t done = 0;
    while (done < sizeof n) {
        const ssize_t got = ::getrandom(bytes + done, sizeof n - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the delay is then the back-off's lowest
        done += static_cast<std::size_t>(got);
    }
    return n;
}

// These two errors are the ones that lead to a retry; failed() treats every other one as final for
// the job.
bool is_connection(const CloudError& e) {
    return std::holds_alternative<api::Offline>(e) || std::holds_alternative<api::Busy>(e);
}

// A monotonic time `seconds` after `now`, or the clock's end when it cannot
// be represented.
Monotonic after(Monotonic now, std::uint64_t seconds) {
    // Compares against the room left instead of adding first, since the addition itself could
    // overflow the clock. With 100 seconds of room, 99 is added and 100 already gives the clock's
    // end.
    const auto room = std::chrono::duration_cast<std::chrono::seconds>(Monotonic::max() - now);
    if (seconds >= static_cast<std::uint64_t>(room.count())) return Monotonic::max();
    return now + std::chrono::seconds(seconds);
}

}  // namespace

std::string_view name_of(Job::Kind kind) {
    switch (kind) {
        case Job::Kind::CreateAccount:
            return "CreateAccount";
        case Job::Kind::Link:
            return "Link";
        case Job::Kind::Redeem:
            return "Redeem";
        case Job::Kind::DeleteAccount:
            return "DeleteAccount";
        case Job::Kind::Sync:
            return "Sync";
        case Job::Kind::Pull:
            return "Pull";
        case Job::Kind::Push:
            return "Push";
        case Job::Kind::Refresh:
            return "Refresh";
        case Job::Kind::Download:
            return "Download";
    }
    return "?";
}

std::string shown(const Job& job) {
    std::string out(name_of(job.kind));
    if (job.kind == Job::Kind::Download) out += " " + job.text;
    return out;
}

bool is_sync(Job::Kind kind) {
    return kind == Job::Kind::Sync || kind == Job::Kind::Pull || kind == Job::Kind::Push ||
           kind == Job::Kind::Refresh;
}

// The other kinds fail once and are not repeated by themselves; the player has to ask for them
// again.
bool is_retried(Job::Kind kind) {
    return kind == Job::Kind::CreateAccount || is_sync(kind);
}

Sources system_sources() {
    Sources s;
    s.monotonic = [] { return std::chrono::steady_clock::now(); };
    s.unix_secs = [] {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
        // A clock set before 1970 gives a negative count, which the unsigned cast would turn into
        // a huge time.
        return secs > 0 ? static_cast<std::uint64_t>(secs) : std::uint64_t{0};
    };
    s.random = random_u64;
    s.log = [](std::string_view text) { diag::log(text); };
    return s;
}

// --- Worker ---

Worker::Worker(std::string base, Path folder, std::optional<std::string> key,
               std::unique_ptr<sync::Local> local, std::shared_ptr<http::Net> net,
               std::shared_ptr<Published> published,
               std::shared_ptr<std::atomic<std::uint64_t>> pending, Sources sources)
    : base_(std::move(base)),
      folder_(std::move(folder)),
      key_(std::move(key)),
      local_(std::move(local)),
      net_(std::move(net)),
      published_(std::move(published)),
      pending_(std::move(pending)),
      sources_(std::move(sources)) {}

void Worker::run(base::Channel<Job>& jobs) {
    while (pass(jobs)) {
    }
}

// A due retry goes before the channel. Until it is due, the wait for a job is cut to the time
// left, so new jobs still run in between. A retry not yet due when the channel closes is dropped
// with the loop.
bool Worker::pass(base::Channel<Job>& jobs) {
    Monotonic::duration wait = IDLE_WAIT;
    if (retry_) {
        const Monotonic now = sources_.monotonic();
        if (retry_->first <= now) {
            // The slot is emptied before the job runs, because a new failure fills it again from
            // within run_job; a reset afterwards would erase that next retry.
            Job job = std::move(retry_->second);
            retry_.reset();
            run_job(std::move(job), false);
            return true;
        }
        wait = retry_->first == Monotonic::max() ? Monotonic::duration::max() : retry_->first - now;
    }
    auto job = jobs.recv_for(wait);
    // A timeout keeps the loop going, so that the next pass finds the retry that has come due; any
    // other reason ends the thread.
    if (!job) return job.error() == base::NoValue::TimedOut;
    run_job(std::move(*job), true);
    return true;
}

// The client is built anew on each call and so carries the key held at that moment.
std::optional<api::Api> Worker::api() const {
    if (!key_) return std::nullopt;
    return api::Api(net_, base_, *key_);
}

// The file is written first: when that fails, the held key and the published flag stay as they
// were, and memory never runs ahead of the disk.
Reply<void> Worker::keep_key(const std::string& key) {
    if (auto written = account::write_key_file(folder_, account::KEY_FILE, key); !written) {
        return base::err(api::Refused{"the key file: " + written.error().text});
    }
    key_ = key;
    std::lock_guard lock(published_->mutex);
    published_->shared.has_account = true;
    return {};
}

// Marks, error lines and the sync time are left alone, since a refresh report brings no marks or
// error lines and does not count as a sync.
void Worker::show_list(const sync::Report& report) {
    std::lock_guard lock(published_->mutex);
    Shared& s = published_->shared;
    s.offers = report.offers;
    s.too_new = report.too_new;
    s.used_bytes = report.used_bytes;
    ++s.list_serial;
}

// Replaces the marks as a whole, including those a Download added. Only push fills a report's
// marks, so after a Pull job the map is empty.
void Worker::publish(const sync::Report& report) {
    const std::uint64_t now = sources_.unix_secs();
    std::lock_guard lock(published_->mutex);
    Shared& s = published_->shared;
    s.marks = report.marks;
    s.offers = report.offers;
    s.too_new = report.too_new;
    s.used_bytes = report.used_bytes;
    s.errors = report.errors;
    s.synced_at = now;
}

// Does the job's requests and returns its error for run_job to handle. The mutex is taken only
// after an answer is in, so the UI thread never waits on the network.
Reply<void> Worker::work(const Job& job) {
    using Kind = Job::Kind;
    // A key stored in the folder since (a restored recovery phrase) is the
    // account from now on; an unreadable file keeps the held one.
    if (auto stored = account::load_key(folder_); stored && stored != key_) {
        key_ = std::move(stored);
        std::lock_guard lock(published_->mutex);
        published_->shared.has_account = true;
    }
    // Must follow the key check above, or the job would still run with the replaced key.
    auto client = api();
    switch (job.kind) {
        case Kind::CreateAccount: {
            // With a key already held there is nothing to create; a repeated or retried job ends
            // here as a success.
            if (key_) return {};
            // The pending key is forgotten only after the account key is on disk, so a failure at
            // any step before leaves it for the next attempt.
            auto pending = account::pending_key(folder_);
            if (!pending) return base::err(api::Refused{std::move(pending.error())});
            api::Api bare(net_, base_, std::nullopt);
            auto key = bare.create_account(*pending);
            if (!key) return base::err(std::move(key.error()));
            if (auto kept = keep_key(*key); !kept) return kept;
            (void)account::forget_pending(folder_);
            return {};
        }
        case Kind::Link: {
            if (!client) return base::err(api::Unauthorized{});
            auto issued = client->link_issue();
            if (!issued) return base::err(std::move(issued.error()));
            std::lock_guard lock(published_->mutex);
            published_->shared.link = std::move(*issued);
            return {};
        }
        case Kind::Redeem: {
            // Redeeming needs no account, and a key already held is replaced by the one received.
            api::Api bare(net_, base_, std::nullopt);
            auto key = bare.link_redeem(job.text);
            if (!key) return base::err(std::move(key.error()));
            return keep_key(*key);
        }
        case Kind::DeleteAccount: {
            if (!client) return base::err(api::Unauthorized{});
            // The server goes first: if it fails, the key is still held and the deletion can be
            // asked for again.
            if (auto gone = client->delete_account(); !gone) return gone;
            (void)account::forget_key(folder_);
            key_.reset();
            std::lock_guard lock(published_->mutex);
            Shared& s = published_->shared;
            s.has_account = false;
            s.marks.clear();
            s.too_new.clear();
            return {};
        }
        case Kind::Sync:
        case Kind::Pull:
        case Kind::Push: {
            // Having no account is not a failure here; an error would pause the cloud, while this
            // success lets run_job show NoAccount.
            if (!client) return {};
            // A Sync whose pull fails ends before the push. When the pull succeeds its report is
            // dropped, and only the push's is published.
            if (job.kind != Kind::Push) {
                auto pulled = sync::pull(*client, *local_, sources_.unix_secs());
                if (!pulled) return base::err(std::move(pulled.error()));
                if (job.kind == Kind::Pull) {
                    publish(*pulled);
                    if (pulled->full) return base::err(api::Full{});
                    return {};
                }
            }
            auto pushed = sync::push(*client, *local_);
            if (!pushed) return base::err(std::move(pushed.error()));
            // Published before the check for a full cloud, so the screens get the new lists and
            // marks even though the job then counts as failed.
            publish(*pushed);
            if (pushed->full) return base::err(api::Full{});
            return {};
        }
        case Kind::Refresh: {
            if (!client) return {};
            auto report = sync::refresh(*client, *local_);
            if (!report) return base::err(std::move(report.error()));
            show_list(*report);
            return {};
        }
        case Kind::Download: {
            if (!client) return base::err(api::Unauthorized{});
            auto path = sync::download(*client, *local_, job.text);
            if (!path) return base::err(std::move(path.error()));
            {
                // The save came from the cloud: it is there until the next
                // sync says otherwise.
                std::lock_guard lock(published_->mutex);
                // The mark comes first because the next line moves the path away.
                published_->shared.marks[*path] = select::SaveState::InCloud;
                published_->shared.downloaded.emplace(job.text, std::move(*path));
            }
            auto report = sync::refresh(*client, *local_);
            if (!report) return base::err(std::move(report.error()));
            show_list(*report);
            return {};
        }
    }
    return {};
}

// Sorts the error three ways: a connection failure may be retried, a full cloud is only shown, and
// anything else pauses the automatic sync jobs.
void Worker::failed(Job job, const CloudError& error) {
    sources_.log("cloud: " + shown(job) + " failed: " + api::display(error));
    const bool connection = is_connection(error);
    {
        std::lock_guard lock(published_->mutex);
        Shared& s = published_->shared;
        if (job.kind == Job::Kind::Download) s.download_failed = job.text;
        if (connection) {
            s.state = CloudState::NoConnection;
        } else if (std::holds_alternative<api::Full>(error)) {
            s.state = CloudState::CloudFull;
        } else {
            // A later success does not lift the pause; only request_by_player does.
            s.paused = true;
            s.state = CloudState::SyncFailed;
        }
        s.last_error = error;
    }
    if (!connection || !is_retried(job.kind)) return;

    // Doubles with each failure in a row: 60, 120, 240 and so on to 15360 seconds, then stays at
    // 21600, because 30720 would pass the limit.
    backoff_ = backoff_ == 0 ? BACKOFF_FIRST : std::min(backoff_ * 2, BACKOFF_MAX);
    const std::uint64_t n = sources_.random();
    // Multiplied before dividing to keep the integer arithmetic exact enough: a back-off of 60
    // gives 48 seconds for a remainder of 0 and 72 for one of 40.
    std::uint64_t delay = std::max<std::uint64_t>(backoff_ * (80 + n % SPREAD) / 100, 1);
    // The server's own waiting time is a lower bound: with 300 asked for and 60 drawn, the retry
    // waits 300.
    if (const auto* busy = std::get_if<api::Busy>(&error)) delay = std::max(delay, busy->seconds);
    // There is one retry slot, so a job failing now takes the place of one still waiting.
    retry_.emplace(after(sources_.monotonic(), delay), std::move(job));
}

// Publishes the running state, does the work, then publishes the outcome. The lock is released
// between these steps, because work() and failed() take the same non-recursive mutex themselves.
void Worker::run_job(Job job, bool from_channel) {
    {
        std::lock_guard lock(published_->mutex);
        Shared& s = published_->shared;
        s.state = CloudState::Syncing;
        s.refreshing = job.kind == Job::Kind::Refresh;
        s.downloading.reset();
        if (job.kind == Job::Kind::Download) s.downloading = job.text;
    }
    auto outcome = work(job);
    if (outcome) {
        std::lock_guard lock(published_->mutex);
        Shared& s = published_->shared;
        // Reads the flag after the work, since the job may just have gained or deleted the
        // account.
        s.state = s.has_account ? CloudState::Ready : CloudState::NoAccount;
        s.last_error.reset();
        if (job.kind == Job::Kind::Download) s.download_failed.reset();
        // Any success starts the back-off over at its first step, but a retry already waiting
        // stays scheduled.
        backoff_ = 0;
    } else {
        failed(std::move(job), outcome.error());
    }
    {
        std::lock_guard lock(published_->mutex);
        published_->shared.refreshing = false;
        published_->shared.downloading.reset();
    }
    // Comes last, so whoever sees the count at zero also finds the outcome published. A retry is
    // not counted again: its job was taken off the count when the first attempt ended.
    if (from_channel) pending_->fetch_sub(1);
}

// --- Cloud ---

Cloud Cloud::start(std::unique_ptr<sync::Local> local, std::shared_ptr<http::Net> net,
                   std::string base, Path folder, Sources sources) {
    Cloud cloud;
    cloud.jobs_ = base::make_channel<Job>();
    cloud.published_ = std::make_shared<Published>();
    cloud.pending_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Copied here because the sources are moved into the worker below.
    cloud.log_ = sources.log;

    auto key = account::load_key(folder);
    cloud.published_->shared.has_account = key.has_value();
    cloud.published_->shared.state = key ? CloudState::Ready : CloudState::NoAccount;
    auto worker = std::make_shared<Worker>(std::move(base), std::move(folder), std::move(key),
                                           std::move(local), std::move(net), cloud.published_,
                                           cloud.pending_, std::move(sources));
    auto started = base::try_spawn("morvek-cloud", [worker, jobs = cloud.jobs_] {
        // However the loop ends, later jobs are refused rather than kept.
        struct Closer {
            base::Channel<Job>& jobs;
            ~Closer() { jobs.close(); }
        } closer{*jobs};
        worker->run(*jobs);
    });
    if (started) {
        cloud.thread_ = std::move(*started);
    } else {
        // With the channel closed, send() is refused and takes its count back, so finish() does
        // not wait for jobs nobody will run.
        cloud.jobs_->close();
    }
    return cloud;
}

// A moved-from handle has no channel and no thread, hence both checks. Closing must precede the
// join: an idle worker otherwise sleeps for up to a day.
Cloud::~Cloud() {
    if (jobs_) jobs_->close();
    if (thread_.joinable()) (void)thread_.join();
}

void Cloud::send(Job job) {
    // Counted before sending, because the worker could finish the job first and take the unsigned
    // count below zero.
    pending_->fetch_add(1);
    if (!jobs_->send(std::move(job))) pending_->fetch_sub(1);
}

void Cloud::request(Job job) {
    // The pause holds back only the sync kinds; a Link or Download goes through regardless.
    if (is_sync(job.kind)) {
        bool paused = false;
        {
            std::lock_guard lock(published_->mutex);
            paused = published_->shared.paused;
        }
        if (paused) {
            log_("cloud: " + std::string(name_of(job.kind)) +
                 " skipped: paused after a failed sync");
            return;
        }
    }
    send(std::move(job));
}

void Cloud::request_by_player(Job job) {
    {
        std::lock_guard lock(published_->mutex);
        published_->shared.paused = false;
    }
    send(std::move(job));
}

Shared Cloud::snapshot() const {
    std::lock_guard lock(published_->mutex);
    return published_->shared;
}

// Both values are read under one lock, so the mark and the state belong to the same moment.
std::pair<std::uint8_t, CloudState> Cloud::mark_of(const std::string& path) const {
    std::lock_guard lock(published_->mutex);
    const Shared& s = published_->shared;
    const auto at = s.marks.find(path);
    const std::uint8_t mark = at == s.marks.end() ? 3 : static_cast<std::uint8_t>(at->second);
    return {mark, s.state};
}

// Looks at least once, even with a limit of zero. A job waiting for its retry does not count as
// pending.
bool Cloud::finish(std::chrono::milliseconds limit) const {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    while (true) {
        if (pending_->load() == 0) return true;
        const auto now = Clock::now();
        if (now >= end) return false;
        // The last sleep is shortened to the time left: a limit of 50 ms is looked at after about
        // 0, 20, 40 and 50 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(FINISH_POLL, end - now));
    }
}

// --- The starter ---

bool CloudCell::set(std::unique_ptr<Cloud> cloud) {
    // The check and the store are two separate steps, so callers must hold the lock of the waiting
    // jobs. The release store pairs with the acquire load in get(), which lets readers without the
    // lock see a fully built handle.
    if (cloud_.load(std::memory_order_acquire) != nullptr) return false;
    cloud_.store(cloud.release(), std::memory_order_release);
    return true;
}

void start_worker(Waiting& waiting, std::unique_ptr<sync::Local> local, std::optional<Path> folder,
                  std::span<const std::string> api_bases, Sources sources) {
    if (!folder || api_bases.empty()) return;
    auto net = http::platform_net(REQUEST_SECONDS);
    // Built before taking the lock, so that reading the key file and starting the thread hold up
    // nobody who is submitting a job.
    auto cloud = std::make_unique<Cloud>(Cloud::start(
        std::move(local), std::move(net), api_bases.front(), *folder, std::move(sources)));
    std::lock_guard lock(waiting.mutex);
    waiting.cell.set(std::move(cloud));
    // Read back from the cell because the pointer was moved into it; if the cell was set already,
    // the jobs go to the handle it holds.
    Cloud* handle = waiting.cell.get();
    for (Job& job : waiting.jobs) handle->request(std::move(job));
    waiting.jobs.clear();
}

}  // namespace cloud
