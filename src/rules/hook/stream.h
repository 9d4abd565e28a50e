// The recorded entries and their compact binary form.
//
// A stream is the version byte 0x01, the entry count and the entries, each a
// signed stretch delta, the ask counter, the input kind (0 action, 1 record)
// and its payload. Numbers are little-endian groups of 7 bits; signed numbers
// are zigzag-coded first.
#pragma once

#include "rules/battle/max_ai/max_code.h"
#include "rules/recording/actions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rules::battle {
struct PatchGlobals;
}

namespace rules::recording::stream {

// The game time of an entry: time stretches run and the ask counter.
struct Stamp {
    std::uint64_t stretch = 0;
    std::uint32_t ask = 0;
    auto operator<=>(const Stamp&) const = default;
};

// The battle rules' patch with each counter cut to 32 bits.
struct PatchWords {
    std::array<std::uint32_t, 2> side_blocks{0, 0};
    std::uint32_t hunger_counter = 0;
    std::uint32_t hunger_seen = 0;
    std::uint32_t screen_living = 0;
    bool operator==(const PatchWords&) const = default;
};
PatchWords patch_words(const battle::PatchGlobals& patch);
battle::PatchGlobals widen(const PatchWords& words);

struct Start {
    bool restored = false;
    std::uint32_t seed = 0;
    PatchWords patch;
    bool operator==(const Start&) const = default;
};
struct Music {
    std::uint8_t track = 0;
    bool operator==(const Music&) const = default;
};
struct Decision {
    std::uint32_t ordinal = 0;
    std::uint32_t index = 0;
    MaxCode code;
    bool operator==(const Decision&) const = default;
};
struct BattleMark {
    std::uint32_t ordinal = 0;
    PatchWords patch;
    bool operator==(const BattleMark&) const = default;
};
struct StateHash {
    std::uint64_t hash = 0;
    bool operator==(const StateHash&) const = default;
};
struct Action {
    actions::PlayerAction action;
    bool operator==(const Action&) const = default;
};

using Item = std::variant<Start, Music, Decision, BattleMark, StateHash, Action>;

struct Entry {
    Item item;
    Stamp stamp;
    bool operator==(const Entry&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

void put_u(Bytes& out, std::uint64_t value);
void put_i(Bytes& out, std::int64_t value);

template <class T>
using Read = actions::Read<T>;

// A read position over bytes; each read gives the value or an error text and
// moves past what it consumed.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    Read<std::uint64_t> u();
    Read<std::int64_t> i();
    Read<Bytes> bytes(std::uint64_t length);
    // A record field: an unsigned number of at most 8 or 32 bits.
    Read<std::uint8_t> u8();
    Read<std::uint32_t> u32();
    // One byte as it is; the end of the input is "the stream ends inside a number".
    Read<std::uint8_t> raw();

    std::size_t pos() const { return pos_; }
    bool at_end() const { return pos_ == bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The five patch values in stream order, with the given ordinal.
Read<BattleMark> get_patch(Reader& in, std::uint32_t ordinal);

Bytes encode(std::span<const Entry> entries);
Read<std::vector<Entry>> decode(std::span<const std::uint8_t> bytes);

}  // namespace rules::recording::stream
