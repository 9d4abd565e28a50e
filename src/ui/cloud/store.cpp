/*
 * Connects the cloud worker to the files on this machine: saves, marks, installed hub items and
 * test reports. submit filters a job through accepted, and submit_to hands it to the worker, or
 * queues it and starts the worker from a separate thread with a Store to read and write through.
 * While set_held marks a performance test or a saves move, pulled settings and saves are parked in
 * memory, and flush_parked writes them after the hold. stop waits for a starting worker, ends it
 * and clears the queue, the parked data and the hub offer.
 */
#include "ui/cloud/store.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/thread.h"
#include "cloud/account.h"
#include "hub/installed.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "record/record.h"
#include "record/value.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/listing.h"
#include "rules/world/marks.h"
#include "runtime/diag.h"
#include "telemetry/hub.h"
#include "ui/cloud/synced.h"

namespace ui::cloud_store {
namespace {

namespace fs = std::filesystem;
using cloud::Job;
using cloud::sync::LocalSave;

// One gate serves the whole process; C++ makes the first use of a local static thread-safe.
Gate& gate() {
    static Gate g;
    return g;
}

// Written by Store::set_hub_offer and read by hub_offer, which may be on different threads; both
// copy the list under the mutex.
struct HubOffer {
    std::mutex mutex;
    std::optional<wire::HubList> list;
};

HubOffer& offer() {
    static HubOffer o;
    return o;
}

bool env_set(const char* name) {
    return std::getenv(name) != nullptr;
}

// None when there is no path or its time cannot be read. A time before 1970 becomes 0, since a
// negative number cast to unsigned would be huge.
std::optional<std::uint64_t> mtime_secs(const std::optional<Path>& file) {
    if (!file) return std::nullopt;
    std::error_code ec;
    const auto t = fs::last_write_time(*file, ec);
    if (ec) return std::nullopt;
    const auto since = std::chrono::file_clock::to_sys(t).time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

std::string map_key(const rules::save::ScenarioRef& scenario) {
    if (const auto* map = std::get_if<rules::save::MapRef>(&scenario)) {
        return rules::save::map_slot_key_of_file(map->file);
    }
    if (const auto* pack = std::get_if<rules::save::PackRef>(&scenario)) {
        // Map "m" of pack "p" is passed on as "p/m", so the pack is part of what the key is made
        // from.
        return rules::save::map_slot_key_of_file(pack->id + "/" + pack->map);
    }
    return "demo";
}

LocalSave entry(const Path& path, const rules::save::SaveMeta& meta, wire::SaveKind kind,
                bool pinned, const std::string& game) {
    const Side side = side_of(path);
    LocalSave s;
    s.path = path.string();
    s.game = game;
    s.map = map_key(meta.scenario);
    // The save's own name wins; the title from the side file only fills in for an empty one.
    s.name = meta.name.empty() ? side.title : meta.name;
    s.device = side.device;
    s.saved_at = meta.saved_at;
    s.pinned = pinned;
    s.kind = kind;
    return s;
}

// The active mod's id, or "ka" without one. saves() puts the same value on all the entries of one
// listing.
std::string active_game() {
    if (const auto hub = hub::local_dir()) {
        if (auto id = hub::mods::active_mod(*hub)) return *id;
    }
    return "ka";
}

// The time is the whole name: 1200 gives "1200.json". bench_sent finds the file from the time
// alone, so the name and the report's own time must agree.
Path bench_file(const Path& folder, std::uint64_t at) {
    return folder / (std::to_string(at) + ".json");
}

// What a held pull received: settings, and saves with their side files.
struct ParkedFile {
    Path file;
    std::string bytes;
    std::string tmp;  // the temporary file's name
};
// Settings are merged into one set. Files keep their order of arrival, and flush_parked writes
// them in that order, a save before its side file.
struct Parked {
    std::mutex mutex;
    std::optional<wire::SyncedSettings> settings;
    std::vector<ParkedFile> files;
};
Parked& parked() {
    static Parked p;
    return p;
}
std::atomic<bool> TEST_RUNNING{false};
std::atomic<bool> MOVE_BUSY{false};

bool parked_file(const Path& file) {
    Parked& p = parked();
    std::lock_guard lock(p.mutex);
    return std::any_of(p.files.begin(), p.files.end(),
                       [&](const ParkedFile& f) { return f.file == file; });
}

// A name counts as used by a parked file too, although nothing is on disk yet. symlink_status does
// not follow links, so a link with a lost target still occupies its name.
bool taken(const Path& file) {
    std::error_code ec;
    (void)fs::symlink_status(file, ec);
    return !ec || parked_file(file);
}

std::string hold_reason() {
    // Meant for use while held() is true; when both reasons apply, the test is the one named.
    return TEST_RUNNING.load() ? "the performance test runs" : "the saves move runs";
}

void starter_running(Gate& g, bool running) {
    // The flag changes under the lock that stop waits with, so the wake-up cannot fall between
    // stop's check and its sleep.
    std::lock_guard lock(g.starter_lock);
    g.starter_running = running;
    if (!running) g.starter_ended.notify_all();
}

std::optional<std::string> spawn_starter(Gate& g) {
    // Set before the thread exists, so a stop that comes right after already waits for it.
    starter_running(g, true);
    auto started = base::try_spawn("morvek-cloud-start", [&g] {
        // The destructor clears the flag however the body returns, so stop is not left waiting.
        struct Ended {
            Gate& g;
            ~Ended() { starter_running(g, false); }
        } ended{g};
        const auto bases = remote_config::api();
        cloud::start_worker(g.waiting, std::make_unique<Store>(), cloud_dir(), bases);
    });
    if (!started) {
        // The thread never ran, so no Ended clears the flag.
        starter_running(g, false);
        return started.error();
    }
    // Nothing joins this thread; stop relies on the flag instead. The gate is captured by
    // reference and must outlive it.
    started->detach();
    return std::nullopt;
}

}  // namespace

std::string side_text(const Side& side) {
    return "{\"device\":" + record::to_text(side.device) +
           ",\"title\":" + record::to_text(side.title) + "}";
}

std::optional<Side> parse_side(std::string_view text) {
    // Takes the object that side_text writes, and also an array of at most two strings, device
    // then title: ["A","B"] gives device A and title B. A value of another type or a third element
    // refuses the whole text.
    const auto tree = record::parse(text);
    if (!tree) return std::nullopt;
    Side side;
    const auto text_of = [](const record::Value* v, std::string& out) {
        // A missing key is no error and leaves the field at its default.
        if (v == nullptr) return true;
        const std::string* s = v->as_string();
        if (s == nullptr) return false;
        out = *s;
        return true;
    };
    if (tree->as_object()) {
        if (!text_of(tree->find("device"), side.device)) return std::nullopt;
        if (!text_of(tree->find("title"), side.title)) return std::nullopt;
        return side;
    }
    const auto* array = tree->as_array();
    if (array == nullptr || array->size() > 2) return std::nullopt;
    if (!array->empty() && !text_of(&(*array)[0], side.device)) return std::nullopt;
    if (array->size() == 2 && !text_of(&(*array)[1], side.title)) return std::nullopt;
    return side;
}

std::optional<Path> cloud_dir() {
    return cloud::account::cloud_dir();
}

std::optional<Path> bench_dir() {
    auto dir = cloud_dir();
    if (!dir) return std::nullopt;
    return *dir / BENCH_FOLDER;
}

bool has_account() {
    const auto dir = cloud_dir();
    return dir && cloud::account::load_key(*dir).has_value();
}

bool on() {
    if (!has_account()) return false;
    // The switch is the presence of OFF_FILE; its content is not read. has_account has already
    // shown that cloud_dir() has a value.
    return !taken(*cloud_dir() / OFF_FILE);
}

bool active() {
    if (env_set("MORVEK_SNAPSHOT") || env_set("MORVEK_SCENE")) return false;
    return remote_config::cloud_allowed();
}

void turn_on() {
    if (const auto dir = cloud_dir()) {
        std::error_code ec;
        // The marker must go before submit, because accepted asks on(), which refuses a Sync while
        // the file is there.
        fs::remove(*dir / OFF_FILE, ec);
    }
    submit(has_account() ? Job(Job::Kind::Sync) : Job(Job::Kind::CreateAccount), true);
}

void turn_off() {
    const auto dir = cloud_dir();
    if (!dir) return;
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return;
    (void)base::write_atomically(*dir / OFF_FILE, std::string_view("off\n"));
}

bool accepted(const Job& job) {
    if (!active()) return false;
    // These three jobs pass without on(), because there may be no account yet; the others need one
    // that is switched on.
    switch (job.kind) {
        case Job::Kind::CreateAccount:
        case Job::Kind::Link:
        case Job::Kind::Redeem:
            return true;
        default:
            return on();
    }
}

void submit(Job job, bool by_player) {
    if (!accepted(job)) return;
    submit_to(gate(), std::move(job), by_player, spawn_starter);
}

void submit_to(Gate& g, Job job, bool by_player, const Launch& launch) {
    {
        // One lock covers both the look at the cell and the push. Otherwise a worker could arrive
        // between the two and the job would land in a queue meant for the time before it.
        std::unique_lock lock(g.waiting.mutex);
        if (cloud::Cloud* cloud = g.waiting.cell.get()) {
            if (by_player) {
                cloud->request_by_player(std::move(job));
            } else {
                cloud->request(std::move(job));
            }
            return;
        }
        g.waiting.jobs.push_back(std::move(job));
    }
    // Only the call that changes the flag from false to true launches; jobs that come while the
    // worker is starting just join the queue.
    if (g.starting.exchange(true)) return;
    if (auto refused = launch(g)) diag::log("cloud: the worker does not start: " + *refused);
}

void stop() {
    Gate& g = gate();
    {
        std::unique_lock lock(g.starter_lock);
        // The starter must finish first, or it could put a worker into the cell after the cell was
        // emptied below.
        g.starter_ended.wait(lock, [&] { return !g.starter_running; });
    }
    std::unique_ptr<cloud::Cloud> worker;
    {
        // The worker is taken out under the lock but destroyed after it, since its end waits for
        // jobs and would block submit_to meanwhile. Clearing starting lets a later submit launch a
        // new worker.
        std::lock_guard lock(g.waiting.mutex);
        worker = g.waiting.cell.take();
        g.waiting.jobs.clear();
        g.starting.store(false);
    }
    // The handle's end closes the channel and waits for the jobs sent.
    worker.reset();
    (void)take_pulled();
    {
        std::lock_guard held_lock(parked().mutex);
        parked().settings.reset();
        parked().files.clear();
    }
    std::lock_guard lock(offer().mutex);
    offer().list.reset();
}

void set_held(bool test_running, bool move_busy) {
    TEST_RUNNING.store(test_running);
    MOVE_BUSY.store(move_busy);
}

bool held() {
    return TEST_RUNNING.load() || MOVE_BUSY.load();
}

bool park_settings(const wire::SyncedSettings& settings) {
    // False leaves the settings to the caller; true means that they are kept here for
    // flush_parked.
    if (!held()) return false;
    diag::log("cloud: the pulled settings wait, " + hold_reason());
    Parked& p = parked();
    std::lock_guard lock(p.mutex);
    if (!p.settings) p.settings = wire::SyncedSettings{};
    // A later pull replaces equal keys and keeps the others: a=1, b=2 followed by b=3 leaves a=1,
    // b=3.
    for (const auto& [key, value] : settings.values) p.settings->values[key] = value;
    return true;
}

std::optional<wire::SyncedSettings> parked_settings() {
    Parked& p = parked();
    std::lock_guard lock(p.mutex);
    return p.settings;
}

void flush_parked() {
    if (held()) return;
    std::optional<wire::SyncedSettings> settings;
    std::vector<ParkedFile> files;
    {
        Parked& p = parked();
        std::lock_guard lock(p.mutex);
        if (!p.settings && p.files.empty()) return;
        // The contents are moved out under the lock and written after its release, so slow disk
        // work does not hold up other users of the parked data.
        settings = std::exchange(p.settings, std::nullopt);
        files = std::exchange(p.files, {});
    }
    if (settings) write_settings(*settings);
    std::size_t failed = 0;
    for (const ParkedFile& f : files) {
        // A failed file is logged and counted, and the loop goes on with the rest.
        if (auto error = rules::save::store_file(f.file, f.bytes, f.tmp)) {
            diag::log("cloud: " + f.file.string() + ": " + *error);
            ++failed;
        }
    }
    diag::log(fmt::format("cloud: wrote what the held pull received: {}{} files ({} failed)",
                          settings ? "the settings and " : "", files.size(), failed));
}

std::uint64_t listed() {
    const auto shared = snapshot();
    return shared ? shared->list_serial : 0;
}

std::optional<cloud::Shared> snapshot() {
    const cloud::Cloud* cloud = gate().waiting.cell.get();
    if (cloud == nullptr) return std::nullopt;
    return cloud->snapshot();
}

bool finish(std::chrono::milliseconds limit) {
    const cloud::Cloud* cloud = gate().waiting.cell.get();
    // Without a worker there is nothing to wait for, so the answer is true at once.
    return cloud == nullptr || cloud->finish(limit);
}

std::uint8_t staged_mark(const std::string& path) {
    // The mark comes from the start of the file name alone: "wait-1.mvsave" gives Waiting.
    const std::string name = Path(path).filename().string();
    if (name.size() < 4) return NO_MARK;
    if (name.starts_with("cloud"))
        return static_cast<std::uint8_t>(cloud::select::SaveState::InCloud);
    if (name.starts_with("wait"))
        return static_cast<std::uint8_t>(cloud::select::SaveState::Waiting);
    if (name.starts_with("local")) {
        return static_cast<std::uint8_t>(cloud::select::SaveState::LocalOnly);
    }
    return NO_MARK;
}

std::pair<std::uint8_t, std::uint8_t> mark_of(const std::string& path) {
    // A staged picture of the saves gets its marks from file names and a fixed Syncing state, so
    // it needs no worker.
    if (env_set("MORVEK_SNAPSHOT")) {
        const char* scene = std::getenv("MORVEK_SCENE_CLOUD");
        if (scene != nullptr && std::string_view(scene) == "saves") {
            return {staged_mark(path), static_cast<std::uint8_t>(cloud::CloudState::Syncing)};
        }
    }
    const cloud::Cloud* cloud = gate().waiting.cell.get();
    if (cloud == nullptr) return {NO_MARK, 0};
    const auto [mark, state] = cloud->mark_of(path);
    return {mark, static_cast<std::uint8_t>(state)};
}

Path side_path(const Path& save) {
    Path side = save;
    // Added after the full name, not in place of the extension: "a.mvsave" gives "a.mvsave.cloud".
    side += ".cloud";
    return side;
}

Side side_of(const Path& save) {
    const auto text = base::read_text(side_path(save), base::RECORD_CAP);
    // A side file that is missing, unreadable or malformed gives a default Side, so callers need
    // no error path.
    if (!text) return {};
    return parse_side(*text).value_or(Side{});
}

std::optional<wire::HubList> hub_offer() {
    HubOffer& o = offer();
    std::lock_guard lock(o.mutex);
    return o.list;
}

std::string received_name(std::uint64_t hash, std::uint32_t n) {
    // The hash is padded to 16 hex digits: 0x2a gives "cloud-000000000000002a.mvsave", and with n
    // = 1 "cloud-000000000000002a-1.mvsave".
    return n == 0 ? fmt::format("cloud-{:016x}.mvsave", hash)
                  : fmt::format("cloud-{:016x}-{}.mvsave", hash, n);
}

void bench_finished(const wire::BenchReport& report) {
    const auto dir = bench_dir();
    if (!dir) return;
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return;
    // The copy's time moves on by a second until its name is free: if 1200.json exists, the report
    // is kept as 1201 both in the name and inside, so bench_sent can still find it.
    wire::BenchReport kept = report;
    while (taken(bench_file(*dir, kept.at))) kept.at += 1;
    (void)base::write_atomically(bench_file(*dir, kept.at), record::to_text(kept));
    std::vector<Path> files;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    // Removes from the front of the sorted names until BENCH_KEPT are left; with three files too
    // many the first three go. Adding on the left avoids the unsigned underflow that size() -
    // BENCH_KEPT would have with few files.
    for (std::size_t i = 0; i + BENCH_KEPT < files.size(); ++i) fs::remove(files[i], ec);
}

std::int64_t offset_at(std::uint64_t now) {
    const auto t = static_cast<std::time_t>(now);
    std::tm local{};
    // The offset belongs to the given moment, so summer time is included; one hour east of UTC
    // gives 3600. A time that cannot be converted gives 0.
    if (localtime_r(&t, &local) == nullptr) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff);
}

bool inside(const Path& folder, const Path& path) {
    // Works on the text of the paths and compares whole components: "/g/saves" contains
    // "/g/saves/a.mvsave", but not "/g/saves2/a.mvsave" and not itself.
    const Path base = folder.lexically_normal();
    const Path file = path.lexically_normal();
    for (const Path& part : file) {
        if (part == "..") return false;
    }
    auto b = base.begin();
    auto f = file.begin();
    for (; b != base.end(); ++b, ++f) {
        if (b->empty()) continue;  // the trailing "" of a folder written with "/"
        if (f == file.end() || *b != *f) return false;
    }
    return f != file.end();
}

// --- Store ---------------------------------------------------------------------------

std::string Store::device_id() {
    const auto dir = cloud_dir();
    if (!dir) return {};
    auto id = cloud::account::device_id(*dir);
    return id ? *id : std::string();
}

std::string Store::device() {
    return "ПК";
}

std::int64_t Store::offset_secs() {
    return offset_at(telemetry::now_secs());
}

std::uint64_t Store::saves_per_device() {
    return remote_config::cloud_saves_per_device();
}

std::optional<std::vector<LocalSave>> Store::saves() {
    const auto games = rules::save::games_dir();
    // None says that the saves could not be looked up, while an empty vector says that there are
    // none.
    if (!games) return std::nullopt;
    const std::string game = active_game();
    std::vector<LocalSave> out;
    for (const rules::save::SaveEntry& e :
         rules::save::list(*games, rules::save::SaveKind::Manual)) {
        // A quick save is listed among the manual ones, and only its name tells it apart.
        const auto kind =
            e.meta.name == QUICK_SAVE ? wire::SaveKind::Quick : wire::SaveKind::Manual;
        out.push_back(entry(e.path, e.meta, kind, e.pinned, game));
    }
    const Path session = rules::save::session_path(*games);
    std::error_code ec;
    // The session save is not part of the manual list. It is added when its metadata can be read,
    // and it goes out unpinned.
    if (fs::is_regular_file(session, ec)) {
        if (auto meta = rules::save::read_meta(session)) {
            out.push_back(entry(session, *meta, wire::SaveKind::Session, false, game));
        }
    }
    return out;
}

std::optional<cloud::sync::Bytes> Store::read(const std::string& path) {
    const Path file(path);
    // The path arrives as plain text, so only .mvsave files below the games folder are read.
    if (file.extension() != ".mvsave") return std::nullopt;
    const auto games = rules::save::games_dir();
    if (!games || !inside(*games, file)) return std::nullopt;
    auto text = rules::save::read_save(file);
    if (!text) return std::nullopt;
    // The cloud copy names no folder of this machine: the package goes by its id.
    const std::string body = rules::save::without_package_path(*text);
    return cloud::sync::Bytes(body.begin(), body.end());
}

base::Result<std::string, std::string> Store::store(const LocalSave& save,
                                                    std::span<const std::uint8_t> bytes) {
    const auto folder = rules::save::manual_dir();
    if (!folder) return base::err(std::string("no save folder"));
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec) return base::err(ec.message());
    const std::string_view body(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The name is made from the content, so equal bytes start from the same name and the loop
    // finds the first free number. taken sees parked files too, which keeps two equal saves apart
    // during one hold.
    const std::uint64_t hash = rules::save::fnv1a(body);
    std::uint32_t n = 0;
    while (taken(*folder / received_name(hash, n))) ++n;
    const std::string name = received_name(hash, n);
    const Path file = *folder / name;
    const std::string stem = name.substr(0, name.size() - std::string_view(".mvsave").size());
    const Path side = side_path(file);
    if (held()) {
        diag::log("cloud: received save " + name + " waits, " + hold_reason());
        Parked& p = parked();
        // Both files are parked under one lock, so a flush cannot take the save without its side
        // file. The path returned here exists on disk only after flush_parked.
        std::lock_guard lock(p.mutex);
        p.files.push_back({file, std::string(body), stem + ".tmp"});
        p.files.push_back(
            {side, side_text({save.device, save.name}), side.filename().string() + ".tmp"});
        return file.string();
    }
    if (auto failed = rules::save::store_file(file, body, stem + ".tmp")) {
        return base::err(std::move(*failed));
    }
    // The side file keeps the sender's device and the save's name, which entry reads back for
    // later listings.
    if (auto failed = rules::save::store_file(side, side_text({save.device, save.name}),
                                              side.filename().string() + ".tmp")) {
        return base::err(std::move(*failed));
    }
    return file.string();
}

wire::Marks Store::marks() {
    const auto lock = rules::marks::lock_file();
    const rules::marks::Records records = rules::marks::Records::load();
    wire::Marks out;
    out.updated_at = mtime_secs(rules::marks::Records::path()).value_or(0);
    for (const auto& [key, rec] : records.maps()) {
        wire::MarkRecord m;
        m.level = static_cast<wire::MarkLevel>(rec.mark.level);
        m.date = rec.date;
        // The level and date are sent beside the full mark, but set_marks rebuilds a record from
        // the mark and the date alone.
        m.mark = record::to_value(rec.mark);
        out.maps.emplace(key, std::move(m));
    }
    return out;
}

void Store::set_marks(const wire::Marks& marks) {
    // The lock object lives to the end of the function, so loading, changing and saving happen as
    // one step.
    const auto lock = rules::marks::lock_file();
    rules::marks::Records records = rules::marks::Records::load();
    for (const auto& [key, rec] : marks.maps) {
        auto mark = record::from_value<rules::marks::RunMark>(rec.mark);
        // A mark that does not convert is skipped and the others still go in. Maps that the list
        // does not name stay as loaded.
        if (!mark) continue;
        records.put_key(key, {std::move(*mark), rec.date});
    }
    records.save();
}

wire::HubList Store::hub() {
    wire::HubList out;
    const auto dir = hub::local_dir();
    if (!dir) return out;
    for (const auto& [id, item] : hub::read_installed(*dir).entries) {
        out.items.push_back({id,
                             item.kind == hub::Kind::Mod ? wire::HubKind::Mod : wire::HubKind::Map,
                             item.version});
    }
    out.updated_at = mtime_secs(*dir / "installed.json").value_or(0);
    return out;
}

void Store::set_hub_offer(const wire::HubList& list) {
    HubOffer& o = offer();
    std::lock_guard lock(o.mutex);
    o.list = list;
}

std::vector<wire::BenchReport> Store::bench_pending() {
    std::vector<wire::BenchReport> out;
    const auto dir = bench_dir();
    if (!dir) return out;
    std::error_code ec;
    std::vector<Path> files;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
        files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting by name first, and then stably by time, gives
    // reports with equal times a fixed order.
    std::sort(files.begin(), files.end());
    for (const Path& file : files) {
        const auto text = base::read_text(file, base::RECORD_CAP);
        if (!text) continue;
        if (auto report = record::from_text<wire::BenchReport>(*text))
            out.push_back(std::move(*report));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    return out;
}

void Store::bench_sent(std::uint64_t at) {
    const auto dir = bench_dir();
    if (!dir) return;
    std::error_code ec;
    // The time must be the one bench_pending returned, since bench_finished may have moved it on.
    // A file that is already gone is no error.
    fs::remove(bench_file(*dir, at), ec);
}

}  // namespace ui::cloud_store
