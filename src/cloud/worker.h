// The cloud worker: one background thread, "morvek-cloud", that runs the
// cloud jobs one at a time through the API client and the sync engine, and
// publishes what came of them; and the handle through which the UI thread
// queues jobs and reads a copy of that state without waiting.
//
// Connection failures are retried by themselves, later each time; any other
// failure pauses the automatic sync jobs until the player asks again. The
// state's mutex is held only to copy or replace fields, never during a
// request or an engine call. The account key appears in no log line.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/thread.h"
#include "cloud/api.h"
#include "cloud/select.h"
#include "cloud/sync.h"
#include "net/cloud_http/http.h"
#include "wire/cloud.h"

namespace cloud {

using Path = std::filesystem::path;
using Monotonic = std::chrono::steady_clock::time_point;

// A cloud job. The retried kinds are CreateAccount, Sync, Pull, Push and
// Refresh; a paused cloud skips the four sync kinds unless the player asks.
struct Job {
    enum class Kind : std::uint8_t {
        CreateAccount,
        Link,
        Redeem,  // `text`: the link code
        DeleteAccount,
        Sync,  // pull, then push
        Pull,
        Push,
        Refresh,
        Download,  // `text`: the server save id; then a refresh
    };
    Kind kind = Kind::Sync;
    std::string text;

    Job() = default;
    Job(Kind k) : kind(k) {}  // NOLINT: a kind without payload is a job
    static Job redeem(std::string code) { return {Kind::Redeem, std::move(code)}; }
    static Job download(std::string id) { return {Kind::Download, std::move(id)}; }
    bool operator==(const Job&) const = default;

  private:
    Job(Kind k, std::string t) : kind(k), text(std::move(t)) {}
};

// "Sync", "Download" …
std::string_view name_of(Job::Kind kind);
// The job as the log shows it: a Download with its save id, a Redeem without
// its code.
std::string shown(const Job& job);
bool is_retried(Job::Kind kind);
bool is_sync(Job::Kind kind);

enum class CloudState : std::uint8_t {
    NoAccount = 0,
    Ready = 1,
    Syncing = 2,  // a job runs
    NoConnection = 3,
    CloudFull = 4,
    SyncFailed = 5,
};

// The state the worker publishes; the screens read copies.
struct Shared {
    std::optional<std::uint64_t> synced_at;  // Unix seconds of the last sync report
    std::vector<morvek_wire::cloud::SaveEntry> offers;
    std::vector<morvek_wire::cloud::SaveEntry> too_new;
    std::vector<std::string> errors;  // of the last sync report
    std::optional<morvek_wire::cloud::LinkIssued> link;
    std::optional<std::string> downloading;  // the save id of the Download that runs
    std::optional<std::pair<std::string, std::string>> downloaded;  // id and local path
    std::optional<std::string> download_failed;                     // a save id
    std::optional<api::CloudError> last_error;                      // cleared by a success
    std::map<std::string, select::SaveState> marks;                 // of the last sync report
    std::uint64_t used_bytes = 0;
    std::uint64_t list_serial = 0;  // one more for every list a Refresh or Download shows
    bool has_account = false;
    bool refreshing = false;
    bool paused = false;
    CloudState state = CloudState::NoAccount;
    bool operator==(const Shared&) const = default;
};

// Shared behind its mutex.
struct Published {
    std::mutex mutex;
    Shared shared;
};

// What the worker takes from the system; tests give their own. The
// functions are called from the UI thread (log) and the worker thread.
struct Sources {
    std::function<Monotonic()> monotonic;
    std::function<std::uint64_t()> unix_secs;  // 0 before 1970
    std::function<std::uint64_t()> random;     // eight bytes of the system's random source
    std::function<void(std::string_view)> log;
};
Sources system_sources();

inline constexpr std::uint32_t REQUEST_SECONDS = 30;
inline constexpr std::chrono::seconds IDLE_WAIT{86400};
inline constexpr std::uint64_t BACKOFF_FIRST = 60;
inline constexpr std::uint64_t BACKOFF_MAX = 21600;
inline constexpr std::chrono::milliseconds FINISH_POLL{20};

// The thread body's record.
class Worker {
  public:
    Worker(std::string base, Path folder, std::optional<std::string> key,
           std::unique_ptr<sync::Local> local, std::shared_ptr<http::Net> net,
           std::shared_ptr<Published> published,
           std::shared_ptr<std::atomic<std::uint64_t>> pending, Sources sources);

    // The thread's loop; returns when the channel is closed.
    void run(base::Channel<Job>& jobs);
    // One pass of the loop: a due retry, else one job from the channel
    // within the wait. False once the channel is closed.
    bool pass(base::Channel<Job>& jobs);

    // A client with the key; none without one.
    std::optional<api::Api> api() const;
    // Writes the key as the account key file and holds it.
    api::Reply<void> keep_key(const std::string& key);
    // Publishes a report's lists as the newest list.
    void show_list(const sync::Report& report);

    const std::optional<std::pair<Monotonic, Job>>& retry() const { return retry_; }
    std::uint64_t backoff() const { return backoff_; }

  private:
    // Runs one job and publishes its outcome.
    void run_job(Job job, bool from_channel);
    api::Reply<void> work(const Job& job);
    void publish(const sync::Report& report);
    void failed(Job job, const api::CloudError& error);

    std::optional<std::pair<Monotonic, Job>> retry_;
    std::string base_;
    Path folder_;
    std::optional<std::string> key_;
    std::unique_ptr<sync::Local> local_;
    std::shared_ptr<http::Net> net_;
    std::shared_ptr<Published> published_;
    std::shared_ptr<std::atomic<std::uint64_t>> pending_;
    std::uint64_t backoff_ = 0;
    Sources sources_;
};

// The UI thread's handle on the worker. Destroying it closes the channel and
// waits for the worker to finish the jobs already sent; the process keeps
// its handle to the end.
class Cloud {
  public:
    // Reads the account key from the cloud folder, builds the state and the
    // worker and starts "morvek-cloud". When the thread does not start, the
    // handle is still given and drops the jobs sent to it.
    static Cloud start(std::unique_ptr<sync::Local> local, std::shared_ptr<http::Net> net,
                       std::string base, Path folder, Sources sources = system_sources());

    Cloud(Cloud&&) noexcept = default;
    Cloud& operator=(Cloud&&) noexcept = default;
    ~Cloud();

    // Queues a job; a sync job while paused is dropped with a log line.
    void request(Job job);
    // Clears the pause, then queues the job.
    void request_by_player(Job job);
    Shared snapshot() const;
    // The save's mark (3 when it has none) and the state.
    std::pair<std::uint8_t, CloudState> mark_of(const std::string& path) const;
    // Waits until no job is pending, looking every 20 ms; false when the
    // limit passed first.
    bool finish(std::chrono::milliseconds limit) const;

  private:
    Cloud() = default;
    void send(Job job);

    std::shared_ptr<base::Channel<Job>> jobs_;
    std::shared_ptr<Published> published_;
    std::shared_ptr<std::atomic<std::uint64_t>> pending_;
    std::function<void(std::string_view)> log_;
    base::Thread thread_;
};

// The handle's process-wide place: set once, under the lock of the waiting
// jobs, and read at any time without it.
class CloudCell {
  public:
    CloudCell() = default;
    CloudCell(const CloudCell&) = delete;
    CloudCell& operator=(const CloudCell&) = delete;
    Cloud* get() const { return cloud_.load(std::memory_order_acquire); }
    // False, dropping the handle, when the cell was set already.
    bool set(std::unique_ptr<Cloud> cloud);
    // Takes the handle back, leaving the cell empty; only while no other
    // thread reads the cell.
    std::unique_ptr<Cloud> take() { return std::unique_ptr<Cloud>(cloud_.exchange(nullptr)); }
    ~CloudCell() { delete cloud_.load(); }

  private:
    std::atomic<Cloud*> cloud_{nullptr};
};

// The jobs submitted before the worker exists, in order, and the cell the
// handle goes into; both change together under `mutex`.
struct Waiting {
    std::mutex mutex;
    std::vector<Job> jobs;
    CloudCell cell;
};

// The starter thread's body: the cloud folder and the first API address
// (without either it ends, leaving the jobs waiting), the platform network
// with 30 seconds a request, the worker started, then under the lock the
// handle set into the cell and the waiting jobs handed to it in order.
void start_worker(Waiting& waiting, std::unique_ptr<sync::Local> local, std::optional<Path> folder,
                  std::span<const std::string> api_bases, Sources sources = system_sources());

}  // namespace cloud
