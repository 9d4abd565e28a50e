// The messages of the cloud-save API: the account, device links, saves and
// their list, the marks, hub list and settings kept in step across devices,
// and benchmark reports. Each is written with its keys in the members'
// order, compactly; readers need every key not marked optional, skip
// unknown keys and refuse a repeated key, a value of the wrong type and a
// negative or fractional number where an unsigned one belongs. Inside the
// ordered maps (`maps`, `values`, `settings`) a repeated key keeps its last
// value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"
#include "record/value.h"
#include "wire/analytics.h"
#include "wire/wire.h"

namespace morvek_wire::cloud {

// The server's routes. Fetching and deleting one save go to paths::save.
namespace api {

struct Route {
    std::string_view method;
    std::string_view path;
};

inline constexpr Route ACCOUNT_NEW{"POST", "/v1/account"};       // AccountNew -> AccountCreated
inline constexpr Route ACCOUNT_DELETE{"DELETE", "/v1/account"};  // -> Ack
inline constexpr Route LINK_ISSUE{"POST", "/v1/link"};           // -> LinkIssued
inline constexpr Route LINK_REDEEM{"POST", "/v1/link/redeem"};   // LinkRedeem -> LinkRedeemed
inline constexpr Route SAVES_LIST{"GET", "/v1/saves"};           // -> SaveList
inline constexpr Route SAVE_PUT{"PUT", "/v1/saves"};             // frame -> SavePut
inline constexpr std::string_view SAVE_FETCH = "GET";            // -> frame
inline constexpr std::string_view SAVE_DELETE = "DELETE";        // -> Ack
inline constexpr Route MARKS_GET{"GET", "/v1/marks"};            // -> Marks
inline constexpr Route MARKS_PUT{"PUT", "/v1/marks"};            // Marks -> Marks
inline constexpr Route HUB_GET{"GET", "/v1/hub"};                // -> HubList
inline constexpr Route HUB_PUT{"PUT", "/v1/hub"};                // HubList -> HubList
inline constexpr Route SETTINGS_GET{"GET", "/v1/settings"};      // -> SyncedSettings
inline constexpr Route SETTINGS_PUT{"PUT", "/v1/settings"};      // SyncedSettings -> same
inline constexpr Route BENCH{"POST", "/v1/bench"};               // BenchReport -> Ack

}  // namespace api

// The limits the messages check.
inline constexpr std::uint64_t SAVE_MAX = 8388608;  // bytes of a save's body
inline constexpr std::size_t SAVES_MAX = 10000;
inline constexpr std::size_t MAPS_MAX = 5000;
inline constexpr std::size_t MARK_BYTES_MAX = 4096;  // a mark's compact text
inline constexpr std::size_t HUB_ITEMS_MAX = 1000;
inline constexpr std::size_t SCENES_MAX = 32;
inline constexpr std::uint64_t FRAMES_MAX = 10000000;
inline constexpr float MS_MAX = 600000.0f;

// --- Account and device links ---

// The request that creates an account, with the device's own key if it has one.
struct AccountNew {
    std::uint32_t schema = 1;
    std::optional<std::string> key;  // left out when absent
    Checked validate() const;
    bool operator==(const AccountNew&) const = default;
};

// The key of the account the server holds.
struct AccountCreated {
    std::string key;
    Checked validate() const;
    bool operator==(const AccountCreated&) const = default;
};

struct LinkIssued {
    std::string code;  // "XXXX-XXXX"
    std::uint64_t expires_at = 0;
    Checked validate() const;
    bool operator==(const LinkIssued&) const = default;
};

// The code is sent as it was typed; it must read as a link code.
struct LinkRedeem {
    std::uint32_t schema = 1;
    std::string code;
    Checked validate() const;
    bool operator==(const LinkRedeem&) const = default;
};

// The account key the redeeming device is to use.
struct LinkRedeemed {
    std::string key;
    Checked validate() const;
    bool operator==(const LinkRedeemed&) const = default;
};

// --- Saves ---

enum class SaveKind : std::uint8_t { Manual, Quick, Session };
constexpr auto record_names(const SaveKind*) {
    return record::names("SaveKind", "manual", "quick", "session");
}

// One cloud save; the header of its frame. Every key is required when read.
struct SaveMeta {
    std::uint32_t schema = 1;
    std::string game;
    std::string map;
    SaveKind kind = SaveKind::Manual;
    std::string device_id;  // empty, or 32 hexadecimal digits
    std::string device;
    std::string name;
    std::uint64_t saved_at = 0;
    std::string morvek;
    std::uint64_t size = 0;  // bytes of the body
    std::string sha256;      // of the body
    std::string raw_sha256;  // of the save before packing; may be empty
    bool pinned = false;
    // In the order schema, game, map, device_id, device, name, saved_at,
    // morvek, size, sha256, raw_sha256.
    Checked validate() const;
    bool operator==(const SaveMeta&) const = default;
};

struct SaveEntry {
    std::string id;
    SaveMeta meta;
    bool operator==(const SaveEntry&) const = default;
};

struct SaveList {
    std::vector<SaveEntry> saves;
    std::uint64_t used_bytes = 0;
    std::uint64_t quota_bytes = 0;
    // The count first, then each entry's id before its meta.
    Checked validate() const;
    bool operator==(const SaveList&) const = default;
};

// The reply to an upload.
struct SavePut {
    std::string id;
    std::uint64_t used_bytes = 0;
    Checked validate() const;
    bool operator==(const SavePut&) const = default;
};

// --- Marks, hub list and settings ---

// The grade of a map's completion mark, in the order the merge compares.
// Written as "green", "fixes", "grey", "yellow" and "red" (as the key
// `level` of a MarkRecord only), and read tolerantly: every JSON value but
// "green", "fixes", "grey" and "red" reads as yellow.
enum class MarkLevel : std::uint8_t { Green, Fixes, Grey, Yellow, Red };

struct MarkRecord {
    MarkLevel level = MarkLevel::Yellow;
    std::string date;    // may be empty
    record::Value mark;  // the mark's own data, passed on as it is
    bool operator==(const MarkRecord&) const = default;
};

struct Marks {
    std::uint32_t schema = 1;
    std::uint64_t updated_at = 0;
    std::map<std::string, MarkRecord> maps;
    // schema, updated_at, the count; then by map key: the key, `date`, `mark`.
    Checked validate() const;
    bool operator==(const Marks&) const = default;
};

enum class HubKind : std::uint8_t { Map, Mod };
constexpr auto record_names(const HubKind*) {
    return record::names("HubKind", "map", "mod");
}

struct HubItem {
    std::string id;
    HubKind kind = HubKind::Map;
    std::string version;  // may be empty
    bool operator==(const HubItem&) const = default;
};

struct HubList {
    std::uint32_t schema = 1;
    std::uint64_t updated_at = 0;
    std::vector<HubItem> items;
    Checked validate() const;
    bool operator==(const HubList&) const = default;
};

struct SettingValue {
    std::string value;  // may be empty and hold control characters
    std::uint64_t changed_at = 0;
    bool operator==(const SettingValue&) const = default;
};

struct SyncedSettings {
    std::uint32_t schema = 1;
    std::map<std::string, SettingValue> values;
    Checked validate() const;
    bool operator==(const SyncedSettings&) const = default;
};

// --- Benchmark reports ---

// One measured cell of a performance test.
struct BenchScene {
    std::string name;
    float median_ms = 0.0f;
    float p99_ms = 0.0f;
    std::uint32_t frames = 0;
    bool operator==(const BenchScene&) const = default;
};

// A finished performance test with the device it ran on.
struct BenchReport {
    std::uint32_t schema = 1;
    std::string version;   // the program's version, under the key `morvek`
    std::uint64_t at = 0;  // seconds since 1970-01-01 00:00 UTC
    analytics::DeviceInfo device;
    std::map<std::string, std::string> settings;
    std::vector<BenchScene> scenes;
    // schema, morvek, at, device, settings, the count of scenes; then each
    // scene's name, median_ms, p99_ms and frames.
    Checked validate() const;
    bool operator==(const BenchReport&) const = default;
};

void to_json(record::Writer& out, const AccountNew& v);
bool from_json(record::Reader& in, AccountNew& v);
void to_json(record::Writer& out, const AccountCreated& v);
bool from_json(record::Reader& in, AccountCreated& v);
void to_json(record::Writer& out, const LinkIssued& v);
bool from_json(record::Reader& in, LinkIssued& v);
void to_json(record::Writer& out, const LinkRedeem& v);
bool from_json(record::Reader& in, LinkRedeem& v);
void to_json(record::Writer& out, const LinkRedeemed& v);
bool from_json(record::Reader& in, LinkRedeemed& v);
void to_json(record::Writer& out, const SaveMeta& v);
bool from_json(record::Reader& in, SaveMeta& v);
void to_json(record::Writer& out, const SaveEntry& v);
bool from_json(record::Reader& in, SaveEntry& v);
void to_json(record::Writer& out, const SaveList& v);
bool from_json(record::Reader& in, SaveList& v);
void to_json(record::Writer& out, const SavePut& v);
bool from_json(record::Reader& in, SavePut& v);
void to_json(record::Writer& out, const MarkRecord& v);
bool from_json(record::Reader& in, MarkRecord& v);
void to_json(record::Writer& out, const Marks& v);
bool from_json(record::Reader& in, Marks& v);
void to_json(record::Writer& out, const HubItem& v);
bool from_json(record::Reader& in, HubItem& v);
void to_json(record::Writer& out, const HubList& v);
bool from_json(record::Reader& in, HubList& v);
void to_json(record::Writer& out, const SettingValue& v);
bool from_json(record::Reader& in, SettingValue& v);
void to_json(record::Writer& out, const SyncedSettings& v);
bool from_json(record::Reader& in, SyncedSettings& v);
void to_json(record::Writer& out, const BenchScene& v);
bool from_json(record::Reader& in, BenchScene& v);
void to_json(record::Writer& out, const BenchReport& v);
bool from_json(record::Reader& in, BenchReport& v);

}  // namespace morvek_wire::cloud
