/*
 * Finds an army's index by its uid through a hash table kept per thread, and saves and loads the
 * list. A lookup compares the list's stamp with the table's, rebuilds the table when they differ,
 * and checks a hit against the army itself before trusting it. One table serves all lists on a
 * thread, so asking two lists with different stamps in turn rebuilds it each time.
 */
#include "rules/world/army_list.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "record/record.h"
#include "runtime/local.h"

namespace rules::world {

namespace {

// Relaxed order is enough: stamps only have to differ, and fetch_add gives each caller its own
// number.
std::atomic<std::uint64_t> NEXT_STAMP{1};

// The uid lookup of the list with `stamp`: an open-addressed table of
// (uid, index of its first army), at most half full.
struct UidIndex {
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t uid = 0;
        std::uint32_t index = EMPTY;
    };
    std::uint64_t stamp = 0;  // no list has stamp 0
    std::vector<Slot> slots;
    std::uint32_t shift = 32;

    std::size_t home(std::uint32_t uid) const {
        // Multiplies and keeps the top bits: with 16 slots the shift is 60, leaving 0 to 15.
        return static_cast<std::size_t>((std::uint64_t{uid} * 0x9E3779B97F4A7C15u) >> shift);
    }
    // Needs a built table. The loop ends because at least half the slots are empty; an absent uid
    // returns EMPTY.
    std::uint32_t find(std::uint32_t uid) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = home(uid);; at = (at + 1) & mask) {
            const Slot& s = slots[at];
            if (s.index == EMPTY || s.uid == uid) return s.index;
        }
    }
};

constinit local::Local<UidIndex> UID_INDEX{[] { return UidIndex{}; }};

void build(UidIndex& index, const ArmyList& list) {
    index.stamp = list.stamp();
    // A power of two lets the mask wrap the probe. For 9 armies, 18 rounds up to 32 slots and the
    // shift is 59.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * list.size()));
    index.shift = static_cast<std::uint32_t>(64 - std::countr_zero(size));
    index.slots.assign(size, UidIndex::Slot{});
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::uint32_t uid = list[i].uid;
        std::size_t at = index.home(uid);
        while (index.slots[at].index != UidIndex::EMPTY && index.slots[at].uid != uid) {
            at = (at + 1) & mask;
        }
        // A repeated uid keeps its first army.
        if (index.slots[at].index == UidIndex::EMPTY) {
            index.slots[at] = {uid, static_cast<std::uint32_t>(i)};
        }
    }
}

std::optional<std::size_t> scan(const ArmyList& list, std::uint32_t uid) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].uid == uid) return i;
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t fresh_army_stamp() {
    return NEXT_STAMP.fetch_add(1, std::memory_order_relaxed);
}

std::optional<std::size_t> ArmyList::index_of(std::uint32_t uid) const {
    // The slot's address holds until the thread ends.
    thread_local UidIndex* mine = nullptr;
    if (!mine) mine = &UID_INDEX.slot();
    UidIndex& index = *mine;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass rebuilds even under an equal stamp, as a uid may have changed in place.
        if (index.stamp != stamp_ || pass == 1) build(index, *this);
        const std::uint32_t i = index.find(uid);
        if (i == UidIndex::EMPTY) break;
        if (i < items_.size() && items_[i].uid == uid) return i;
        // Changed in place under the same stamp: look again once rebuilt.
    }
    // A miss in the table also ends here, so asking for an unknown uid costs a walk over the whole
    // list.
    return scan(*this, uid);
}

void to_json(record::Writer& out, const ArmyList& v) {
    record::detail::write_any(out, v.items());
}

bool from_json(record::Reader& in, ArmyList& v) {
    ArmyList::Items armies;
    if (!record::detail::read_any(in, armies)) return false;
    // Assigning the vector takes a fresh stamp, so no table built earlier matches. A failed read
    // returns before this and leaves `v` as it was.
    v = std::move(armies);
    return true;
}

}  // namespace rules::world
