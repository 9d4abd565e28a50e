// The rules every wire message shares: each checks itself with `validate`
// before it is sent and after it arrives, and is neither sent nor used when
// that fails. Plus the reply that confirms a write.
#pragma once

#include <concepts>
#include <optional>
#include <string>

#include "base/result.h"
#include "record/fwd.h"
#include "wire/error.h"

namespace morvek_wire {

using error::WireError;

// Success, or the first rule a message breaks.
using Checked = base::Result<void, WireError>;

// A message that checks itself: its checks run in a fixed order and stop at
// the first failure.
template <class T>
concept Validate = requires(const T& message) {
    { message.validate() } -> std::same_as<Checked>;
};

// The reply to a write: a missing or null `id` is none, a missing `ok` false.
struct Ack {
    std::optional<std::string> id;
    bool ok = false;
    bool operator==(const Ack&) const = default;
};
void to_json(record::Writer& out, const Ack& v);
bool from_json(record::Reader& in, Ack& v);

}  // namespace morvek_wire
