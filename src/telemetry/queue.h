// The on-disk send queue: every telemetry item is a file "<20-digit
// seq>.item" in the queue folder, its Meta as one line of compact JSON, a
// line feed, then the body as given. The queue keeps its total size under a
// cap by dropping the oldest items. It has no lock of its own: the telemetry
// hub guards it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "record/fwd.h"
#include "record/names.h"
#include "record/value.h"

namespace telemetry::queue {

// Whether an item may be sent without the player's consent.
enum class Class : std::uint8_t { Always, Consent };
constexpr auto record_names(const Class*) {
    return record::names("Class", "always", "consent");
}

struct Meta {
    std::uint64_t seq = 0;
    std::string path;  // the server path, "/v1/events"
    Class klass = Class::Always;
    // Present: the body is sent inside the binary frame with this header.
    std::optional<record::Value> header;
    // The name under which the server's id for this item is remembered.
    std::optional<std::string> token;
    // The token of an earlier item whose id goes into the header as "crash_id".
    std::optional<std::string> after;
    std::uint32_t tries = 0;
    std::uint64_t not_before = 0;  // seconds since the epoch
    bool operator==(const Meta&) const = default;
};
void to_json(record::Writer& out, const Meta& v);
bool from_json(record::Reader& in, Meta& v);

struct TooBig {
    std::uint64_t len = 0;
    std::uint64_t cap = 0;
    bool operator==(const TooBig&) const = default;
};
struct Io {
    std::string text;
    bool operator==(const Io&) const = default;
};
using PushError = std::variant<TooBig, Io>;
// "TooBig { len: 6, cap: 5 }", "Io(\"...\")".
std::string describe(const PushError& error);

struct Item {
    Meta meta;
    std::uint64_t size = 0;  // of the item's file
};

using Bytes = std::vector<std::uint8_t>;

// The file name of item `seq`: "00000000000000000042.item".
std::string file_name(std::uint64_t seq);

class Queue {
  public:
    // Creates the folder and lists its ".item" files, oldest first; files
    // without a readable header line are deleted.
    static base::Result<Queue, std::string> open(const std::filesystem::path& folder,
                                                 std::uint64_t cap);

    // Queues the item under the next number; past the cap the oldest items go.
    base::Result<std::uint64_t, PushError> push(Meta meta, std::span<const std::uint8_t> body);
    // Every byte after the file's first line feed.
    base::Result<Bytes, std::string> body(std::uint64_t seq) const;
    // Drops a listed item; an unknown number does nothing.
    void remove(std::uint64_t seq);
    // Rewrites a listed item's tries and not-before; an unknown number succeeds.
    base::Result<void, std::string> reschedule(std::uint64_t seq, std::uint32_t tries,
                                               std::uint64_t not_before);
    void purge_consent();
    void purge_all();

    const std::deque<Item>& items() const { return items_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::uint64_t cap() const { return cap_; }
    std::uint64_t next_seq() const { return next_; }

  private:
    Queue(std::filesystem::path folder, std::uint64_t cap)
        : folder_(std::move(folder)), cap_(cap) {}
    base::Result<void, std::string> write_item(const Meta& meta, std::span<const std::uint8_t> body,
                                               std::uint64_t& written) const;

    std::filesystem::path folder_;
    std::uint64_t cap_ = 0;
    std::deque<Item> items_;
    std::uint64_t next_ = 1;
};

}  // namespace telemetry::queue
