/*
 * Samples keyed tracks at a time t. The camera, target and hour samplers gather the keys that
 * matter, let one shared search find the stretch around t, and blend its two ends with an ease;
 * before the first key and after the last the end value holds. The battle pace merges its header
 * with the timed keys, sorts them and blends linearly with a scan of its own. A track without keys
 * gives no value.
 */
#include "trailer/sample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace trailer {

namespace {

// Where `t` falls among keys in increasing time order: before the first,
// after the last, or in stretch i with the fraction s.
struct Place {
    enum class Kind { First, Last, Between } kind;
    std::size_t i = 0;
    float s = 0;
};

template <class Time>
Place place(std::size_t count, Time time_of, double t) {
    // Needs at least one key, so callers return early on an empty track. Written as a negation,
    // the test also sends a NaN time to the first key.
    if (!(t > time_of(0))) return {Place::Kind::First};
    if (t >= time_of(count - 1)) return {Place::Kind::Last};
    std::size_t lo = 0, hi = count - 1;  // time(lo) < t < time(hi)... narrowed by halves
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // Equal times move lo up, so the loop keeps time(lo) <= t < time(hi) and the division
        // below never meets a zero span. With keys at 0, 2 and 5 and t = 3, lo ends at 1 and s is
        // 1/3.
        if (time_of(mid) <= t)
            lo = mid;
        else
            hi = mid;
    }
    const double a = time_of(lo), b = time_of(lo + 1);
    const float s = std::clamp(static_cast<float>((t - a) / (b - a)), 0.0f, 1.0f);
    return {Place::Kind::Between, lo, s};
}

struct SlotKey {
    double time;
    float value;
    Ease ease;
};

// The total order of doubles, as integers.
std::int64_t total_key(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    // Flipping all bits but the sign makes larger negative magnitudes sort lower; -0.0 becomes -1,
    // just below 0.0 at 0.
    return bits < 0 ? bits ^ std::int64_t{0x7fffffffffffffff} : bits;
}

}  // namespace

float ease(Ease curve, float s) {
    switch (curve) {
        case Ease::Linear:
            return s;
        case Ease::In:
            return s * s * s;
        case Ease::Out: {
            const float r = 1.0f - s;
            return 1.0f - r * r * r;
        }
        case Ease::InOut:
            break;
    }
    // The two halves meet at s = 0.5, where both give 0.5; s = 0.25 gives 0.0625.
    if (s < 0.5f) return 4.0f * s * s * s;
    const float r = 2.0f - 2.0f * s;
    return 1.0f - r * r * r / 2.0f;
}

CameraValues sample_values(const std::vector<Keyframe>& keys, double t) {
    CameraValues out;
    std::vector<SlotKey> slot_keys;
    for (std::size_t index = 0; index < 16; ++index) {
        // Each slot is a track of its own: a keyframe that leaves zoom unset does not interrupt
        // the zoom between its neighbours.
        slot_keys.clear();
        for (const Keyframe& k : keys)
            if (const auto& v = slot_at(k.values, index)) slot_keys.push_back({k.time, *v, k.ease});
        if (slot_keys.empty()) continue;
        const Place p = place(
            slot_keys.size(), [&](std::size_t i) { return slot_keys[i].time; }, t);
        float v;
        if (p.kind == Place::Kind::First) {
            v = slot_keys.front().value;
        } else if (p.kind == Place::Kind::Last) {
            v = slot_keys.back().value;
        } else {
            const SlotKey& a = slot_keys[p.i];
            const SlotKey& b = slot_keys[p.i + 1];
            // The ease belongs to the key being arrived at, not the one being left.
            const float e = ease(b.ease, p.s);
            float d = b.value - a.value;
            if (index == slot_index("yaw")) {
                // Turns the short way round: from 350 to 10, d goes from -340 to 20, so the result
                // may pass 360 on the way.
                d = std::fmod(d, 360.0f);
                if (d < 0) d += 360.0f;
                if (d > 180.0f) d -= 360.0f;
            }
            v = a.value + e * d;
        }
        slot_at(out, index) = v;
    }
    return out;
}

std::optional<TargetSample> sample_target(const std::vector<Keyframe>& keys, double t) {
    std::vector<const Keyframe*> with;
    for (const Keyframe& k : keys)
        if (k.target) with.push_back(&k);
    if (with.empty()) return std::nullopt;
    const Place p = place(
        with.size(), [&](std::size_t i) { return with[i]->time; }, t);
    if (p.kind == Place::Kind::First)
        return TargetSample{*with.front()->target, *with.front()->target, 0};
    if (p.kind == Place::Kind::Last)
        return TargetSample{*with.back()->target, *with.back()->target, 0};
    const Keyframe& a = *with[p.i];
    const Keyframe& b = *with[p.i + 1];
    // The two targets may be of different kinds, so they are returned with the mix and not blended
    // here.
    return TargetSample{*a.target, *b.target, ease(b.ease, p.s)};
}

std::optional<double> sample_hour(const std::vector<HourKey>& keys, double t) {
    if (keys.empty()) return std::nullopt;
    const Place p = place(
        keys.size(), [&](std::size_t i) { return keys[i].time; }, t);
    if (p.kind == Place::Kind::First) return keys.front().hour;
    if (p.kind == Place::Kind::Last) return keys.back().hour;
    // Timed hours always use this curve: a quarter of the way from 6 to 22 gives 7.
    const double e = ease(Ease::InOut, p.s);
    return keys[p.i].hour + (keys[p.i + 1].hour - keys[p.i].hour) * e;
}

std::optional<float> pace_at(const std::vector<std::pair<double, float>>& keys, double t) {
    if (keys.empty()) return std::nullopt;
    if (!(t > keys.front().first)) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    std::size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].first <= t) ++i;
    const auto& [ta, pa] = keys[i];
    const auto& [tb, pb] = keys[i + 1];
    return pa + (pb - pa) * static_cast<float>((t - ta) / (tb - ta));
}

std::optional<float> Shot::battle_pace(double t) const {
    std::vector<std::pair<double, float>> keys;
    if (speed_header) {
        const bool shadowed =
            std::any_of(speed_keys.begin(), speed_keys.end(),
                        [&](const PaceKey& k) { return k.time == speed_header->time; });
        // A timed key at the header's own time replaces it, so the two never form a stretch of
        // zero length.
        if (!shadowed) keys.emplace_back(speed_header->time, speed_header->pace);
    }
    for (const PaceKey& k : speed_keys) keys.emplace_back(k.time, k.pace);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return total_key(a.first) < total_key(b.first);
    });
    return pace_at(keys, t);
}

}  // namespace trailer
