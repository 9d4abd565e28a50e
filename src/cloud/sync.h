// The sync engine: the four runs against the own server (push, pull,
// refresh, download), the sorting of per-save failures, and the interface
// through which the runs reach the game's saves and records.
//
// Every run lists the server's saves and reads, packs and hashes every local
// save again: nothing is kept between calls, and none of them touches the
// worker's published state. All of them run on the cloud worker thread, one
// at a time; the engine holds no lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "cloud/api.h"
#include "cloud/select.h"
#include "net/cloud_http/http.h"
#include "wire/cloud.h"

namespace cloud::sync {

using Bytes = std::vector<std::uint8_t>;

// The program version that uploads carry and server saves are compared with.
inline constexpr std::string_view VERSION = http::VERSION;

// One local save as the game side describes it.
struct LocalSave {
    std::string path;  // the key by which the engine and the screens name it
    std::string game;  // the active mod's id, or "ka"
    std::string map;
    std::string name;
    std::string device;  // where a downloaded save came from; empty for saves made here
    std::uint64_t saved_at = 0;
    bool pinned = false;
    morvek_wire::cloud::SaveKind kind = morvek_wire::cloud::SaveKind::Manual;
    bool operator==(const LocalSave&) const = default;
};

// A local save made ready to send.
struct Held {
    LocalSave save;
    Bytes body;              // the file packed by cloud::pack::pack
    std::string raw_sha256;  // of the file's own bytes
    std::string sha256;      // of the body
};

// What push, pull and refresh return.
struct Report {
    std::vector<std::string> errors;  // a line per save operation that failed without stopping
    std::vector<morvek_wire::cloud::SaveEntry> offers;   // other devices' saves to download
    std::vector<morvek_wire::cloud::SaveEntry> too_new;  // any device's, by a newer program
    std::map<std::string, select::SaveState> marks;      // by local path; push only
    std::uint64_t uploaded = 0;
    std::uint64_t deleted = 0;
    std::uint64_t used_bytes = 0;  // as last known
    bool full = false;             // a chosen save found no room and was not uploaded
    bool operator==(const Report&) const = default;
};

// Push's sets for this device's own server saves.
struct Rows {
    std::vector<select::Spare> spares;                  // may be deleted to make room
    std::vector<morvek_wire::cloud::SaveEntry> doomed;  // to delete
    std::unordered_set<std::string> kept;               // raw digests that stay on the server
};

// The game's side of a sync, called on the worker thread only.
class Local {
  public:
    virtual ~Local() = default;
    // This device's id; empty when none can be read or made.
    virtual std::string device_id() = 0;
    // The label written into uploaded saves as `device`.
    virtual std::string device() = 0;
    // Local time minus UTC in seconds; 0 when the system cannot tell.
    virtual std::int64_t offset_secs() = 0;
    // How many saves one device may keep on the server.
    virtual std::uint64_t saves_per_device() = 0;
    // Every local save that may go to the cloud; none when they could not be
    // listed (no save folder known, or a listing that failed), which is not
    // the same as an empty list.
    virtual std::optional<std::vector<LocalSave>> saves() = 0;
    // The save file's bytes; none when the path is not a readable save file.
    virtual std::optional<Bytes> read(const std::string& path) = 0;
    // Writes a downloaded save (given with an empty path) under a name of
    // its own choosing; the new file's path, or a message.
    virtual base::Result<std::string, std::string> store(const LocalSave& save,
                                                         std::span<const std::uint8_t> bytes) = 0;
    virtual morvek_wire::cloud::Marks marks() = 0;
    virtual void set_marks(const morvek_wire::cloud::Marks& marks) = 0;
    virtual morvek_wire::cloud::SyncedSettings settings() = 0;
    virtual void set_settings(const morvek_wire::cloud::SyncedSettings& settings) = 0;
    // The installed hub items; `updated_at` 0 when there is no installed list.
    virtual morvek_wire::cloud::HubList hub() = 0;
    virtual void set_hub_offer(const morvek_wire::cloud::HubList& list) = 0;
    // Benchmark reports waiting for upload, in order.
    virtual std::vector<morvek_wire::cloud::BenchReport> bench_pending() = 0;
    virtual void bench_sent(std::uint64_t at) = 0;
};

// The local saves that read and pack, in listing order. `whole` is false
// when the saves could not be listed or some were left out: a push then
// deletes nothing of this device.
struct Holding {
    std::vector<Held> held;
    bool whole = false;
};
Holding hold(Local& local);

// The engine's own refusals and the texts they travel with.
inline constexpr std::string_view NO_ID = "this device has no id";
inline constexpr std::string_view NEWER_SAVE = "a newer Morvek's save: update Morvek first";
inline constexpr std::string_view OWN_SAVE = "this device's own save";
inline constexpr std::string_view RAW_DIFFERS = "the save's content differs from its raw hash";

// Makes the server hold the saves this device chose, deleting its own server
// saves that are gone, duplicated or displaced, then sends the marks,
// settings, hub list and pending benchmark reports (all four skipped when
// the cloud was full).
api::Reply<Report> push(api::Api& api, Local& local);
// Refresh, then the server's marks and settings merged into the local ones
// (marks dated `now`, Unix seconds) and a server hub list with items offered.
api::Reply<Report> pull(api::Api& api, Local& local, std::uint64_t now);
// The server's list as offers; no error lines or marks.
api::Reply<Report> refresh(api::Api& api, Local& local);
// Fetches one save of another device and stores it; the local path, which is
// an existing save's when one has the same content.
api::Reply<std::string> download(api::Api& api, Local& local, std::string_view id);

// A per-save failure: Conflict, NotFound, Refused and BadAnswer become an
// error line and count as handled (none); the others are handed back.
std::optional<api::CloudError> one_save(std::vector<std::string>& errors, api::CloudError error);

// "Продолжить (device, hh:mm)": the title of a session save from another
// device, at its local time of day.
std::string session_title(std::string_view device, std::uint64_t saved_at,
                          std::int64_t offset_secs);

}  // namespace cloud::sync
