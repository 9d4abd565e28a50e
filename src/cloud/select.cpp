/*
 * Decides which local saves to upload and which server saves to give up, without any I/O. Both
 * choices sort pointers to the caller's items and then walk them greedily, keeping running totals
 * whose subtractions cannot wrap.
 */
#include "cloud/select.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace cloud::select {
namespace {

std::uint64_t less_by(std::uint64_t value, std::uint64_t taken) {
    return value > taken ? value - taken : 0;
}

// Counts need a strict "less than" because one more save is about to be added. Testing `size`
// against the quota first keeps the last subtraction from wrapping.
bool fits(const Limits& l, std::uint64_t size) {
    return l.own_saves < l.per_device && l.all_saves < l.max_saves && size <= l.quota_bytes &&
           l.used_bytes <= l.quota_bytes - size;
}

}  // namespace

std::vector<std::string> choose(std::span<const Candidate> candidates, std::uint64_t count,
                                std::uint64_t bytes) {
    using morvek_wire::cloud::SaveKind;
    std::vector<const Candidate*> order;
    order.reserve(candidates.size());
    for (const Candidate& c : candidates) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Candidate* a, const Candidate* b) {
        if (a->pinned != b->pinned) return a->pinned;
        const bool a_session = a->kind == SaveKind::Session;
        const bool b_session = b->kind == SaveKind::Session;
        if (a_session != b_session) return a_session;
        if (a->saved_at != b->saved_at) return a->saved_at > b->saved_at;
        return a->path < b->path;
    });

    std::vector<std::string> chosen;
    std::set<std::string_view> contents;
    std::uint64_t total = 0;
    for (const Candidate* c : order) {
        if (chosen.size() >= count) break;
        // Of several files with the same content, the first in sort order stands for all of them.
        if (contents.contains(c->raw_sha256)) continue;
        // `total` never exceeds `bytes`, so the difference cannot wrap. With 100 bytes and sizes
        // 60, 50, 30, the 60 is taken, 50 exceeds the remaining 40, and 30 still fits.
        if (c->size > bytes - total) continue;
        total += c->size;
        contents.insert(c->raw_sha256);
        chosen.push_back(c->path);
    }
    return chosen;
}

std::optional<std::vector<Spare>> make_room(std::span<const Spare> spares, Limits limits,
                                            std::uint64_t size) {
    std::vector<const Spare*> order;
    order.reserve(spares.size());
    for (const Spare& s : spares) order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const Spare* a, const Spare* b) {
        if (a->saved_at != b->saved_at) return a->saved_at < b->saved_at;
        return a->id < b->id;
    });

    std::vector<Spare> taken;
    for (const Spare* s : order) {
        if (fits(limits, size)) return taken;
        taken.push_back(*s);
        // `limits` is a by-value copy, so it can follow the deletions without touching the
        // caller's figures.
        limits.used_bytes = less_by(limits.used_bytes, s->size);
        limits.own_saves = less_by(limits.own_saves, 1);
        limits.all_saves = less_by(limits.all_saves, 1);
    }
    // The loop tests only before each taking, so the state after the last spare, or with no
    // spares, is tested here.
    if (fits(limits, size)) return taken;
    return std::nullopt;
}

}  // namespace cloud::select
