/*
 * Decides which music track should sound, without touching sound output itself. `update` takes the
 * mood and the time, compares the track `wanted` picks with the one noted in `playing`, and asks
 * for a start, for silence or for nothing. The outcome of a start is expected back through
 * `started`, `failed` or `retry_later`, which change what the next `update` picks. Time enters
 * only as `now`, so these calls must share one clock.
 */
#include "ui/audio/jukebox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::jukebox {

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr std::string_view ALL[] = {
    "BkgMenuMain", "BkgAuthors", "BkgTriumph", "BkgDefeat", "BkgMap1", "BkgMap2",    "BkgMap3",
    "BkgAuthors",  "BkgMap4",    "BkgMap5",    "BkgMap6",   "BkgMap7", "BkgBattle1", "BkgBattle2"};
}  // namespace

Jukebox Jukebox::make(const ka::sound::SoundTable& table) {
    Jukebox j;
    // Tracks missing from the table are left out here, so `wanted` gives nothing for them.
    // "BkgAuthors" is listed twice and may be stored twice; `failed` erases both copies.
    for (std::string_view name : ALL)
        if (table.background(name)) j.tracks.emplace_back(name);
    return j;
}

std::optional<std::pair<std::string, bool>> Jukebox::wanted(double now) const {
    using K = Mood::Kind;
    std::string_view name;
    bool looping = true;
    const bool once_done = ended;
    switch (mood.kind) {
        case K::Silence:
            return std::nullopt;
        case K::Menu:
            name = "BkgMenuMain";
            break;
        case K::Authors:
            name = "BkgAuthors";
            break;
        case K::Map:
            name = triumph ? std::string_view("BkgTriumph") : map_track;
            break;
        case K::Battle:
            name = triumph ? "BkgTriumph" : mood.first ? "BkgBattle1" : "BkgBattle2";
            break;
        case K::Triumph:
            name = "BkgTriumph";
            // With the triumph flag set the track loops and ignores `ended`; without it, it plays
            // once and then gives way to silence.
            looping = triumph;
            if (!triumph && once_done) return std::nullopt;
            break;
        case K::Defeat:
            name = "BkgDefeat";
            looping = false;
            if (once_done) return std::nullopt;
            break;
    }
    for (const Failure& f : failed_tracks)
        if (f.name == name && f.retry_at > now) return std::nullopt;
    if (std::find(tracks.begin(), tracks.end(), name) == tracks.end()) return std::nullopt;
    return std::pair{std::string(name), looping};
}

Request Jukebox::update(const Mood& m, double now) {
    using K = Mood::Kind;
    if (m.kind != mood.kind) {
        mood = m;
        ended = false;
        // Map, Triumph and Silence keep the flag, so a triumph carries over from its screen to the
        // map.
        if (m.kind == K::Menu || m.kind == K::Authors || m.kind == K::Battle || m.kind == K::Defeat)
            triumph = false;
    } else if (m.kind == K::Battle && m.first != mood.first) {
        mood = m;
        ended = false;
        triumph = false;
    }
    if (playing && now >= playing->until) {
        const Playing was = *playing;
        playing.reset();
        // A finished one-shot has already gone quiet, so no request is needed; `ended` stops the
        // next update from starting it again.
        if (was.one_shot) {
            ended = true;
            return {};
        }
        auto w = wanted(now);
        // A looping track repeats by being asked for again each time its duration runs out.
        if (w && w->first == was.name) {
            playing = Playing{was.name, INF, false};
            return {Request::Kind::Play, was.name};
        }
    }
    auto w = wanted(now);
    if (!w) {
        const bool was = playing.has_value();
        // Clearing `playing` makes Silence go out once, not on every update.
        playing.reset();
        return was ? Request{Request::Kind::Silence, {}} : Request{};
    }
    if (playing && playing->name == w->first) return {};
    playing = Playing{w->first, INF, !w->second};
    return {Request::Kind::Play, w->first};
}

void Jukebox::started(std::string_view name, double now, double duration) {
    std::erase_if(failed_tracks, [&](const Failure& f) { return f.name == name; });
    // Until this call `until` is infinite, so a track still being prepared can't run out.
    if (playing && playing->name == name) playing->until = now + duration;
}

void Jukebox::failed(std::string_view name) {
    std::erase(tracks, name);
    std::erase_if(failed_tracks, [&](const Failure& f) { return f.name == name; });
    if (playing && playing->name == name) playing.reset();
}

double Jukebox::retry_later(std::string_view name, double now) {
    if (playing && playing->name == name) playing.reset();
    auto it = std::find_if(failed_tracks.begin(), failed_tracks.end(),
                           [&](const Failure& f) { return f.name == name; });
    if (it == failed_tracks.end()) {
        failed_tracks.push_back(Failure{std::string(name), now, 0});
        it = failed_tracks.end() - 1;
    }
    if (it->count < std::numeric_limits<std::uint32_t>::max()) it->count += 1;
    const std::uint32_t k = std::min<std::uint32_t>(it->count, 16);
    // The wait doubles from 5 s: 5, 10, 20, 40, then 60, where the fifth failure's 80 is cut.
    // `started` drops the entry, so a later failure begins at 5 again.
    const double delay = std::min(5.0 * std::ldexp(1.0, static_cast<int>(k) - 1), 60.0);
    it->retry_at = now + delay;
    return delay;
}

}  // namespace ui::jukebox
