// The telemetry record "state.json": the install id, the consent answer, the
// last ping day, the crash ids, the battle-upload offset and the links
// already reported. No copy lives in memory: every use reads the file,
// changes the record and writes it back (under the telemetry hub's lock).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/atomic_file.h"
#include "record/fwd.h"
#include "record/names.h"

namespace telemetry::state {

enum class Consent : std::uint8_t { Unknown, Yes, No };
constexpr auto record_names(const Consent*) {
    return record::names("Consent", "unknown", "yes", "no");
}

// The delay chosen for the battle uploads of one hour slot.
struct SlotOffset {
    std::int64_t slot = 0;  // seconds since the epoch of the slot's start / 3600
    std::int64_t secs = 0;  // 0 to 900
    bool operator==(const SlotOffset&) const = default;
};

struct State {
    std::optional<std::string> install_id;
    Consent consent = Consent::Unknown;
    std::optional<std::string> asked_version;
    std::optional<std::uint64_t> last_ping_day;
    std::map<std::string, std::string> crash_ids;  // token -> server id
    std::optional<SlotOffset> battle_offset;
    std::set<std::string> links_out;
    bool operator==(const State&) const = default;
};

void to_json(record::Writer& out, const SlotOffset& v);
bool from_json(record::Reader& in, SlotOffset& v);
void to_json(record::Writer& out, const State& v);
bool from_json(record::Reader& in, State& v);

// "telemetry" in the program's configuration folder; not created here.
std::optional<std::filesystem::path> telemetry_dir();

// The record of "state.json" in `folder`; anything wrong with the file (it
// is missing, not JSON, one value of the wrong type or a key given twice)
// gives the default record.
State load(const std::filesystem::path& folder);

// Creates the folder and replaces "state.json" (through "state.json.part"):
// indented, keys in the record's order, no final line feed.
base::WriteResult<> save(const std::filesystem::path& folder, const State& record);

// The record's file bytes as `save` writes them.
std::string encode(const State& record);

// 32 lower-case hexadecimal digits from /dev/urandom, or from two SipHash-1-3
// digests of the clock when it cannot be read.
std::string new_install_id();

namespace testing {
// As new_install_id, with the random bytes read from `source`.
std::string install_id_from(const std::filesystem::path& source);
}  // namespace testing

}  // namespace telemetry::state
