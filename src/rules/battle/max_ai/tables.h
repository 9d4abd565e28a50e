// Position keys and the shared tables of the search AI: value bounds and
// best moves of searched nodes, and values of played-out positions.
//
// The tables are split into 16 shards, each behind its own lock; each table
// of a shard keeps two generations of at most 8192 entries, so memory stays
// bounded without any clearing pass.
#pragma once

#include "rules/battle/battle.h"
#include "rules/battle/max_ai/moves.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace rules::battle::max_ai {

struct MaxKey {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    bool operator==(const MaxKey&) const = default;
    MaxKey operator^(const MaxKey& m) const { return {first ^ m.first, second ^ m.second}; }
};

struct MaxKeyHash {
    std::size_t operator()(const MaxKey& k) const { return static_cast<std::size_t>(k.first); }
};

// The two-lane 128-bit hash of a sequence of 64-bit words.
class KeyHash {
  public:
    std::uint64_t x = 0x243F6A8885A308D3ULL;
    std::uint64_t y = 0x13198A2E03707344ULL;
    std::uint64_t n = 0;

    void word(std::uint64_t m);
    void u8(std::uint64_t v) { word(v | (1ULL << 60)); }
    void flag(bool v) { u8(v ? 1 : 0); }
    void i32(std::int32_t v) { word(static_cast<std::uint32_t>(v) | (1ULL << 62)); }
    void bytes(const unsigned char* p, std::size_t len);
    void text(std::string_view s);
    MaxKey finish() const;
};

// The key of the position for a side, without any policy mask. It includes
// the calling thread's rule patch values.
MaxKey max_key(const Battle& battle, Team side);

inline constexpr std::int64_t INF = (std::int64_t{1} << 61) - 1;
inline constexpr std::size_t GEN_LIMIT = 8192;

// Two generations of a map; entries read from the old one move back.
template <typename V>
struct Gen {
    std::unordered_map<MaxKey, V, MaxKeyHash> current;
    std::unordered_map<MaxKey, V, MaxKeyHash> old;

    void insert(const MaxKey& key, V value) {
        if (current.size() > GEN_LIMIT - 1 && !current.contains(key)) {
            old = std::move(current);
            current = {};
        }
        current.insert_or_assign(key, std::move(value));
    }

    std::optional<V> get(const MaxKey& key) {
        if (auto it = current.find(key); it != current.end()) return it->second;
        auto it = old.find(key);
        if (it == old.end()) return std::nullopt;
        V value = std::move(it->second);
        old.erase(it);
        insert(key, value);
        return value;
    }
};

struct Bound {
    std::int64_t lower = -INF;
    std::int64_t upper = INF;
    std::uint8_t depth = 0;
    std::uint8_t ply = 0;
    std::uint8_t horizon = 2;  // 2: empty
    bool operator==(const Bound&) const = default;
};

struct TtEntry {
    std::array<Bound, 3> buckets{};
    std::optional<MaxMove> best;
    std::uint8_t best_depth = 0;

    // The first bucket that answers a node with these tags.
    const Bound* answer(std::uint8_t dtag, std::uint8_t ptag) const;
};

// What a node stores.
struct TtStore {
    std::int64_t lower = -INF;
    std::int64_t upper = INF;
    std::uint8_t dtag = 0;
    std::uint8_t ptag = 0;
    std::uint8_t horizon = 0;
    std::optional<MaxMove> best;
};

// Merges a store into an entry (the bucket rules).
void merge_store(TtEntry& entry, const TtStore& s);

class MaxTables {
  public:
    static constexpr std::size_t SHARDS = 16;

    std::optional<TtEntry> tt_get(const MaxKey& key);
    void tt_store(const MaxKey& key, const TtStore& s);
    std::optional<std::int64_t> rollout_get(const MaxKey& key);
    void rollout_add(const MaxKey& key, std::int64_t value);

  private:
    struct Shard {
        std::mutex lock;
        Gen<TtEntry> tt;
        Gen<std::int64_t> rollouts;
    };
    static std::size_t shard_of(const MaxKey& key) { return (key.second >> 56) & 15; }
    std::array<Shard, SHARDS> shards_;
};

}  // namespace rules::battle::max_ai
