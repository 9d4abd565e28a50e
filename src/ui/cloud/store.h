// The game's side of cloud saves: the on/off switch, the jobs handed to the
// cloud worker (which the first one starts), the small questions the save
// screens ask about saves from the cloud, and `Store`, through which the
// sync engine reads and writes this device's saves, marks, settings, hub
// list and performance reports.
//
// Whatever the store keeps lives on disk or in a few process-wide cells: the
// jobs waiting for the worker and its handle (changed together under one
// lock), the start flag, the settings pulled from the cloud and the
// account's hub list.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cloud/sync.h"
#include "cloud/worker.h"
#include "wire/cloud.h"

namespace ui::cloud_store {

using Path = std::filesystem::path;
namespace wire = morvek_wire::cloud;

// "off" in the cloud folder: its existence switches sync off.
inline constexpr std::string_view OFF_FILE = "off";
inline constexpr std::string_view BENCH_FOLDER = "bench";
inline constexpr std::size_t BENCH_KEPT = 20;
// The name of a save whose kind is quick.
inline constexpr std::string_view QUICK_SAVE = "Quick save";
// A save's mark while there is none.
inline constexpr std::uint8_t NO_MARK = 3;

// A received save's side file: where it came from and its title there.
struct Side {
    std::string device;
    std::string title;
    bool operator==(const Side&) const = default;
};

// The side file's text: {"device":…,"title":…}.
std::string side_text(const Side& side);
// Either form of the side file (an object, or an array of at most the two
// values in order); none for anything else or text after the value.
std::optional<Side> parse_side(std::string_view text);

bool has_account();
// An account key is stored and "off" is absent.
bool on();
// Neither MORVEK_SNAPSHOT nor MORVEK_SCENE is set and the remote
// configuration allows the cloud.
bool active();
// Removes "off", then asks for a sync (an account) or a new account.
void turn_on();
void turn_off();

// Whether `submit` passes the job on: the cloud is active, and sync is on
// unless the job is how an account comes to this device.
bool accepted(const cloud::Job& job);
// Hands the job to the worker, starting it on the first accepted job.
void submit(cloud::Job job, bool by_player);

// Ends the worker, forgets the jobs still waiting for one, the pulled
// settings no game took, what a held pull parked and the pulled hub list, so that the next accepted
// job starts a new worker on the cloud folder of that moment. The program's worker runs until the
// process ends; a process that runs the program's start more than once (a test) stops it in
// between, while no other thread asks the worker.
void stop();

// The performance test runs or the saves move is busy, as the interface
// thread last said (each frame): the worker's pull then parks the settings
// and saves it receives instead of writing them.
void set_held(bool test_running, bool move_busy);
bool held();
// Once nothing holds them, writes the parked settings and saves and logs it;
// the interface thread calls it each frame.
void flush_parked();

// The jobs waiting for the worker with its handle, and the flag of the start
// thread (set once until a stop), with whether the start thread still runs.
struct Gate {
    cloud::Waiting waiting;
    std::atomic<bool> starting{false};
    std::mutex starter_lock;
    std::condition_variable starter_ended;
    bool starter_running = false;
};
// What starts the worker: given the gate, it launches the thread that fills
// the gate's cell; the error's text when the thread cannot start.
using Launch = std::function<std::optional<std::string>(Gate&)>;
// The hand-over of an accepted job: straight to the worker when it exists,
// else queued; the first queued job launches the starter, once per gate.
void submit_to(Gate& gate, cloud::Job job, bool by_player, const Launch& launch);

// The worker's `list_serial`; 0 without a worker.
std::uint64_t listed();
// (mark, cloud state byte) of a save; (3, 0) without a worker, or staged.
std::pair<std::uint8_t, std::uint8_t> mark_of(const std::string& path);
// The staged mark by the save's file name under MORVEK_SCENE_CLOUD=saves.
std::uint8_t staged_mark(const std::string& path);
// The worker's published state; none without a worker.
std::optional<cloud::Shared> snapshot();
// Waits for the worker's pending jobs at most `limit`; true without a worker.
bool finish(std::chrono::milliseconds limit);

Side side_of(const Path& save);
Path side_path(const Path& save);
std::optional<Path> cloud_dir();
std::optional<Path> bench_dir();

// Keeps a finished performance test's report for upload; silent on failure.
void bench_finished(const wire::BenchReport& report);

// The hub items the last pull brought from the account.
std::optional<wire::HubList> hub_offer();

// "cloud-" + 16 hexadecimal digits of the FNV-1a hash, with "-n" for n > 0,
// + ".mvsave".
std::string received_name(std::uint64_t hash, std::uint32_t n);

class Store final : public cloud::sync::Local {
  public:
    std::string device_id() override;
    std::string device() override;
    std::int64_t offset_secs() override;
    std::uint64_t saves_per_device() override;
    std::optional<std::vector<cloud::sync::LocalSave>> saves() override;
    // The bytes of a save inside the save folder as they go to the cloud: a
    // package save without its folder (rules::save::without_package_path).
    std::optional<cloud::sync::Bytes> read(const std::string& path) override;
    base::Result<std::string, std::string> store(const cloud::sync::LocalSave& save,
                                                 std::span<const std::uint8_t> bytes) override;
    wire::Marks marks() override;
    void set_marks(const wire::Marks& marks) override;
    wire::SyncedSettings settings() override;
    void set_settings(const wire::SyncedSettings& settings) override;
    wire::HubList hub() override;
    void set_hub_offer(const wire::HubList& list) override;
    std::vector<wire::BenchReport> bench_pending() override;
    void bench_sent(std::uint64_t at) override;
};

// Local time minus UTC at `now` (Unix seconds); 0 when it cannot be told.
std::int64_t offset_at(std::uint64_t now);
// Whether `path` lies inside `folder`, component by component, after both
// are made lexically normal; a path with ".." left in it never does.
bool inside(const Path& folder, const Path& path);

}  // namespace ui::cloud_store
