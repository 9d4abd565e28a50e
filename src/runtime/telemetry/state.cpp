/*
 * Loads and saves the telemetry record as a file and makes new install ids. The two record tables
 * serve both directions, so a key is named once for reading and writing. Apart from the per-thread
 * digest key nothing stays in memory between calls, so a caller's load, change and save must not
 * overlap with another's, or the later save drops the earlier change.
 */
#include "runtime/telemetry/state.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "base/regular_file.h"
#include "base/siphash.h"
#include "record/record.h"
#include "runtime/platform.h"

namespace telemetry::state {
namespace {

constexpr auto SLOT_OFFSET = record::table<SlotOffset>(
    "SlotOffset", record::key("slot", &SlotOffset::slot), record::key("secs", &SlotOffset::secs));

constexpr auto STATE =
    record::table<State>("State", record::key("install_id", &State::install_id),
                         record::key("consent", &State::consent).or_default(),
                         record::key("asked_version", &State::asked_version),
                         record::key("last_ping_day", &State::last_ping_day),
                         record::key("crash_ids", &State::crash_ids).or_default(),
                         record::key("battle_offset", &State::battle_offset),
                         record::key("links_out", &State::links_out).or_default());

constexpr const char* FILE_NAME = "state.json";

std::string hex_of(const std::array<std::uint8_t, 16>& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (const std::uint8_t b : bytes) {
        // The high half goes first, so 0x3f becomes "3f" and 16 bytes give 32 characters.
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 15]);
    }
    return out;
}

// The fallback's digest: SipHash-1-3 of the clock's nanoseconds as 128
// little-endian bits, under a per-thread random key whose first half grows
// by one for every digest.
std::uint64_t clock_digest() {
    // Seeded at a thread's first digest and shared with no other thread, so it needs no lock.
    thread_local base::SipKey key = [] {
        std::random_device random;
        auto word = [&] {
            // One call of random_device gives 32 bits, so two are joined into a 64-bit word.
            return (static_cast<std::uint64_t>(random()) << 32) |
                   static_cast<std::uint32_t>(random());
        };
        return base::SipKey{word(), word()};
    }();
    // Two digests taken in a row may read the same clock value; the changed key still sets them
    // apart.
    key.k0 += 1;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 counts as 0 instead of wrapping to a huge value.
    const auto nanos =
        since.count() < 0
            ? 0
            : static_cast<std::uint64_t>(
                  std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    // Only the low eight bytes are filled, lowest first: 0x0102 is stored as 02, 01 and then
    // zeros.
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nanos >> (8 * i));
    return base::sip_hash(key, bytes, 1, 3);
}

}  // namespace

void to_json(record::Writer& out, const SlotOffset& v) {
    SLOT_OFFSET.write(out, v);
}
bool from_json(record::Reader& in, SlotOffset& v) {
    return SLOT_OFFSET.read(in, v);
}
void to_json(record::Writer& out, const State& v) {
    STATE.write(out, v);
}
bool from_json(record::Reader& in, State& v) {
    return STATE.read(in, v);
}

std::optional<std::filesystem::path> telemetry_dir() {
    auto app = platform::app_dir();
    // Without a configuration folder there is no path, and note_panic, for one, then writes
    // nothing.
    if (!app) return std::nullopt;
    return *app / "telemetry";
}

State load(const std::filesystem::path& folder) {
    const auto text = base::read_regular(folder / FILE_NAME, base::RECORD_CAP);
    if (!text) return {};
    auto record = record::from_text<State>(*text);
    // A missing file and a broken one look the same to the caller, and the next save replaces a
    // broken file with whatever record it is given.
    return record ? std::move(*record) : State{};
}

std::string encode(const State& record) {
    return record::to_text(record, {.pretty = true});
}

base::WriteResult<> save(const std::filesystem::path& folder, const State& record) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists is no error here. A real failure returns before the write, with
    // the system's error number and the folder's path.
    if (error) {
        return base::err(base::WriteError{error.value(),
                                          "creating " + folder.string() + ": " + error.message()});
    }
    // Rewritten by every hub operation, some of them each frame: replaced
    // atomically but not flushed to disk (a record lost in a power cut reads
    // as the default one).
    return base::write_atomically(folder / FILE_NAME, encode(record),
                                  {.temp_name = "state.json.part", .sync = false});
}

std::string new_install_id() {
    return testing::install_id_from("/dev/urandom");
}

namespace testing {
std::string install_id_from(const std::filesystem::path& source) {
    std::array<std::uint8_t, 16> bytes{};
    std::ifstream in(source, std::ios::binary);
    // A source with fewer than 16 bytes counts as unreadable; the fallback below then overwrites
    // all 16, including the ones already read.
    if (in && in.read(reinterpret_cast<char*>(bytes.data()), 16) && in.gcount() == 16)
        return hex_of(bytes);
    // The first digest fills bytes 0 to 7 and the second 8 to 15, each lowest byte first.
    for (const int half : {0, 1}) {
        const std::uint64_t digest = clock_digest();
        for (int i = 0; i < 8; ++i) {
            bytes[static_cast<std::size_t>(half * 8 + i)] =
                static_cast<std::uint8_t>(digest >> (8 * i));
        }
    }
    return hex_of(bytes);
}
}  // namespace testing

}  // namespace telemetry::state
