// The hashing mode of the snapshot text being written on this thread. The
// game record's writers read it to leave out the keys that a state hash must
// not cover; whoever writes a hashed text sets it for just that long.
#pragma once

#include "local.h"

#include <cstdint>

namespace rules::recording::snapshot {

enum class Hashing : std::uint8_t {
    StateHash = 1,          // the text hashed by `state_hash`
    RecordedStateHash = 2,  // the text hashed by `recorded_state_hash`
    None = 3,               // not hashing: saves and full snapshot bodies
};

// This thread's mode; None except while a hashed text is being written.
inline constinit local::Local<Hashing> HASHING{[] { return Hashing::None; }};

// Sets this thread's mode for the scope's lifetime, then puts the old one back.
class HashingScope {
  public:
    explicit HashingScope(Hashing mode) : old_(HASHING.slot()) { HASHING.slot() = mode; }
    ~HashingScope() { HASHING.slot() = old_; }
    HashingScope(const HashingScope&) = delete;
    HashingScope& operator=(const HashingScope&) = delete;

  private:
    Hashing old_;
};

}  // namespace rules::recording::snapshot
