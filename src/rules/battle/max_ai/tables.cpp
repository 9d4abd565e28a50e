/*
 * Turns a battle, seen from one side, into a 128-bit key and stores search results under such
 * keys. max_key feeds the battle's fields to a KeyHash in a fixed order, and finish mixes the two
 * running lanes into the key. MaxTables picks a shard from the key and holds that shard's lock for
 * the whole lookup or store, so threads can share the tables. Search bounds pass through
 * merge_store, which combines them with what the entry already holds, while rollout values go in
 * as they are.
 */
#include "rules/battle/max_ai/tables.h"

#include <bit>
#include <cstring>

namespace rules::battle::max_ai {

namespace {

// Both multipliers are odd, so multiplying by them modulo 2^64 can be undone and loses no bits.
constexpr std::uint64_t K1 = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t K2 = 0xC2B2AE3D27D4EB4FULL;

// A product carries only upwards, so the shifts bring the high bits back down before and after it.
std::uint64_t avalanche(std::uint64_t z) {
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDULL;
    return z ^ (z >> 33);
}

void opt_index(KeyHash& h, const std::optional<std::uint32_t>& v) {
    // An absent value is the single word 0 and a present one is 1 and then the value, so a present
    // 0 is not taken for none.
    if (!v) return h.word(0);
    h.word(1);
    h.word(*v);
}

void opt_index(KeyHash& h, const std::optional<std::size_t>& v) {
    if (!v) return h.word(0);
    h.word(1);
    h.word(*v);
}

void opt_i32(KeyHash& h, const std::optional<std::int32_t>& v) {
    if (!v) return h.word(0);
    h.word(1);
    h.i32(*v);
}

template <typename E>
void opt_enum(KeyHash& h, const std::optional<E>& v) {
    if (!v) return h.word(0);
    h.word(1);
    h.word(static_cast<std::uint64_t>(*v));
}

// An array of 32-bit numbers: its length, then its bytes.
template <std::size_t N>
void i32_array(KeyHash& h, const std::array<std::int32_t, N>& a) {
    h.word(N);
    unsigned char raw[N * 4];
    for (std::size_t i = 0; i < N; ++i) {
        // The bytes are taken out by shifts, lowest first, so the key does not depend on the
        // machine's byte order.
        const auto v = static_cast<std::uint32_t>(a[i]);
        for (std::size_t k = 0; k < 4; ++k)
            raw[i * 4 + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    h.bytes(raw, sizeof raw);
}

template <typename T>
void pair64(KeyHash& h, const std::array<T, 2>& a) {
    h.word(2);
    h.word(static_cast<std::uint64_t>(a[0]));
    h.word(static_cast<std::uint64_t>(a[1]));
}

void flags2(KeyHash& h, const std::array<bool, 2>& a) {
    h.word(2);
    h.flag(a[0]);
    h.flag(a[1]);
}

void stats(KeyHash& h, const units::Stats& s) {
    i32_array(h, s.values);
    opt_enum(h, s.magic);
    opt_enum(h, s.magic_direction);
    h.word(static_cast<std::uint64_t>(s.nature));
    // The count comes first so that the list cannot run into the fields after it. Order counts:
    // the same abilities listed differently give another key.
    h.word(s.abilities.size());
    for (const ka::data::Bonus& b : s.abilities) {
        h.word(static_cast<std::uint64_t>(b.kind()));
        // Only kind Other adds its token; abilities of another kind are told apart by the kind
        // alone.
        if (b.kind() == ka::data::Bonus::Other) h.text(b.token());
    }
    opt_i32(h, s.min_magic_power);
    opt_i32(h, s.mana_drain);
    h.i32(s.evasion);
}

void fighter(KeyHash& h, const Fighter& f) {
    h.i32(static_cast<std::int32_t>(f.def));
    h.word(static_cast<std::uint64_t>(f.team));
    h.i32(f.hp);
    h.word(f.row);
    h.u8(f.col);
    h.flag(f.hero);
    opt_index(h, f.source);
    h.u8(f.named);
    h.i32(f.level);
    h.i32(f.xp);
    stats(h, f.base);
    stats(h, f.stats);
    h.i32(f.power);
    h.i32(f.buff.attack);
    h.i32(f.buff.defence);
    h.i32(f.buff.initiative);
    h.i32(f.buff.actions);
    h.i32(f.drain);
    h.flag(f.blessed);
    h.flag(f.cursed);
    h.i32(f.actions_left);
    h.i32(f.turn_initiative);
    h.i32(f.regen);
    h.i32(f.bleed);
    h.flag(f.ready);
    h.flag(f.dying);
    h.i32(f.surrender);
    h.flag(f.fled);
    h.i32(f.strength);
    h.word(f.xp_role);
    h.i32(f.acts);
    h.i32(f.actions_used);
    h.i32(f.lost);
    h.i32(f.ai_power);
    h.word(f.ai_role);
}

}  // namespace

void KeyHash::word(std::uint64_t m) {
    // Each word enters both lanes, with its halves swapped for the second, so the lanes do not
    // follow each other. The result depends on the order of the words, so moving a field changes
    // the keys.
    const std::uint64_t t = (x ^ m) * K1;
    x = std::rotl(t ^ (t >> 31), 29);
    const std::uint64_t u = (y ^ std::rotl(m, 32)) * K2;
    y = std::rotl(u ^ (u >> 29), 31);
    ++n;
}

void KeyHash::bytes(const unsigned char* p, std::size_t len) {
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < 8; ++k) w |= std::uint64_t{p[i + k]} << (8 * k);
        word(w);
    }
    // At most 7 bytes are left here, which keeps the top byte free for their number. The bytes 1,
    // 2, 3 become 0x0300000000030201, unlike 1, 2, 3, 0, whose top byte is 4.
    if (i < len) {
        const std::size_t k = len - i;
        std::uint64_t w = 0;
        for (std::size_t j = 0; j < k; ++j) w |= std::uint64_t{p[i + j]} << (8 * j);
        word(w | (std::uint64_t{k} << 56));
    }
}

void KeyHash::text(std::string_view s) {
    bytes(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    u8(255);
}

MaxKey KeyHash::finish() const {
    // The word count is mixed in last. The state is only read, so finishing does not disturb the
    // hash.
    const std::uint64_t fx = x ^ (n * K2);
    const std::uint64_t fy = y + n * K1;
    return {avalanche(fx), avalanche(fy)};
}

MaxKey max_key(const Battle& b, Team side) {
    KeyHash h;
    h.word(static_cast<std::uint64_t>(side));

    // These values belong to the thread and not to the battle. Threads that share tables find each
    // other's results only while their patch values agree.
    const PatchGlobals patch = PATCH.with([](const PatchGlobals& p) { return p; });
    h.word(patch.hunger_counter);
    h.word(patch.hunger_seen);
    h.word(patch.screen_living);
    pair64(h, patch.side_blocks);

    h.u8(b.formation.cols);
    h.flag(b.formation.three_rows);
    h.i32(static_cast<std::int32_t>(b.round));
    h.word(b.search_mode ? 1 : 0);
    i32_array(h, b.defence);
    h.word(2);
    for (const auto& v : b.strength_defence) opt_i32(h, v);
    flags2(h, b.level_stats);
    flags2(h, b.hero_side);
    flags2(h, b.role_flag);
    h.word(2);
    for (const Cells& side_cells : b.cells) {
        h.word(3);
        for (const auto& row : side_cells) {
            h.word(6);
            for (bool c : row) h.u8(c ? 1 : 0);
        }
    }
    h.word(std::bit_cast<std::uint64_t>(b.mean_initiative[0]));
    h.word(std::bit_cast<std::uint64_t>(b.mean_initiative[1]));
    h.flag(b.arranging);
    // The first words tell how many follow: 4 gives 0, 3 gives 1 1, and another value such as 0
    // gives 1 2 0.
    if (b.end == 4) {
        h.word(0);
    } else if (b.end == 3) {
        h.word(1);
        h.word(1);
    } else {
        h.word(1);
        h.word(2);
        h.word(b.end);
    }
    h.i32(b.threshold);
    h.i32(b.next_cap);
    h.word(b.queue_side);
    h.word(b.queue_pos);
    opt_index(h, b.active);
    h.word(2);
    for (const SideStart& s : b.side_start) {
        h.word(static_cast<std::uint64_t>(s.strength));
        h.word(static_cast<std::uint64_t>(s.hp));
        h.word(static_cast<std::uint64_t>(s.count));
    }
    h.i32(b.foe_percent);
    h.flag(b.side_blocks_on);
    h.flag(b.screen_living_on);
    // With team 2 the row is left out, so battles that differ only there share a key. The other
    // splash fields count in either case.
    if (b.splash.team == 2) {
        h.word(0);
    } else {
        h.word(1);
        h.word(b.splash.team);
        h.word(b.splash.row);
    }
    h.i32(b.splash.target_col);
    h.i32(b.splash.actor_col);
    h.u8(b.splash.kind);
    h.u8(b.splash.repeats);
    h.flag(b.splash.left_done);
    h.flag(b.splash.right_done);
    h.word(2);
    for (const auto& heal_side : b.no_heal) {
        h.word(12);
        for (bool v : heal_side) h.flag(v);
    }
    h.u8(b.ai_level);
    i32_array(h, b.surrender_value);
    h.word(2);
    for (const SideRecords& r : b.records) i32_array(h, r.values);
    h.word(2);
    for (const SideRecords& r : b.records) h.word(r.count);
    h.flag(b.forecast_on);
    pair64(h, b.forecast);
    pair64(h, b.losses_turn);
    pair64(h, b.losses_peak);
    h.word(b.held_cells.size());
    for (const Cell& c : b.held_cells) {
        h.word(c.row);
        h.u8(c.col);
    }
    h.word(b.bench.size());
    // Of a benched fighter only the source enters the key; a difference in its hp, for example,
    // does not show.
    for (const Fighter& f : b.bench) opt_index(h, f.source);
    h.flag(b.god);

    h.word(b.fighters.size());
    // Fighters are hashed in list order, so the same fighters at other indices make another key.
    for (const Fighter& f : b.fighters) fighter(h, f);
    return h.finish();
}

// Finds the first usable bounds for this ply, or null. Horizon 2 marks an empty bucket. For dtag
// 5, a bucket of depth 5 answers, one of depth 3 answers only with horizon 0, and one of depth 6
// does not. The pointer leads into this entry and lasts no longer than it.
const Bound* TtEntry::answer(std::uint8_t dtag, std::uint8_t ptag) const {
    for (const Bound& bk : buckets) {
        if (bk.horizon == 2 || bk.ply != ptag) continue;
        if (bk.depth == dtag || (bk.depth < dtag && bk.horizon == 0)) return &bk;
    }
    return nullptr;
}

void merge_store(TtEntry& e, const TtStore& s) {
    // The best move has its own depth, apart from the buckets. A store without a move keeps the
    // old one, and an equal depth replaces it.
    if (s.best && s.dtag >= e.best_depth) {
        e.best = s.best;
        e.best_depth = s.dtag;
    }
    for (Bound& bk : e.buckets) {
        if (bk.horizon != 2 && bk.depth == s.dtag && bk.ply == s.ptag) {
            // Both results hold for the same depth and ply, so their ranges are intersected: 10 to
            // 50 with 20 to 80 leaves 20 to 50. A horizon of 1 from either one sticks, which keeps
            // the bucket from answering deeper requests.
            bk.lower = std::max(bk.lower, s.lower);
            bk.upper = std::min(bk.upper, s.upper);
            bk.horizon = static_cast<std::uint8_t>(bk.horizon | s.horizon);
            return;
        }
    }
    Bound* slot = nullptr;
    for (Bound& bk : e.buckets) {
        if (bk.horizon == 2) {
            slot = &bk;
            break;
        }
    }
    // With no empty bucket the shallowest gives way, the earliest among equals, even when the new
    // result is shallower still.
    if (!slot) {
        slot = &e.buckets[0];
        for (Bound& bk : e.buckets)
            if (bk.depth < slot->depth) slot = &bk;
    }
    *slot = Bound{s.lower, s.upper, s.dtag, s.ptag, s.horizon};
}

// Returns a copy, so the caller can read the entry after the lock is released.
std::optional<TtEntry> MaxTables::tt_get(const MaxKey& key) {
    Shard& s = shards_[shard_of(key)];
    std::lock_guard lock(s.lock);
    return s.tt.get(key);
}

void MaxTables::tt_store(const MaxKey& key, const TtStore& store) {
    Shard& s = shards_[shard_of(key)];
    std::lock_guard lock(s.lock);
    // Reading, merging and writing back happen under one lock; otherwise two threads storing the
    // same key could lose one of the results.
    TtEntry e = s.tt.get(key).value_or(TtEntry{});
    merge_store(e, store);
    s.tt.insert(key, std::move(e));
}

std::optional<std::int64_t> MaxTables::rollout_get(const MaxKey& key) {
    Shard& s = shards_[shard_of(key)];
    std::lock_guard lock(s.lock);
    return s.rollouts.get(key);
}

void MaxTables::rollout_add(const MaxKey& key, std::int64_t value) {
    Shard& s = shards_[shard_of(key)];
    std::lock_guard lock(s.lock);
    // Rollout values have their own map but share the shard's lock with the search entries.
    s.rollouts.insert(key, value);
}

}  // namespace rules::battle::max_ai
