// Which music track should play: from the screen's mood, the world map's
// rotating track, the triumph flag and the tracks that failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ka/sound.h"

namespace ui::jukebox {

// The music mood of the current screen.
struct Mood {
    enum class Kind : std::uint8_t { Silence, Menu, Authors, Map, Battle, Triumph, Defeat };
    Kind kind = Kind::Silence;
    bool first = false;  // Battle: the first battle track

    bool operator==(const Mood&) const = default;
};

// The world-map rotation, by index.
inline constexpr std::string_view MAP_TRACKS[8] = {"BkgMap1", "BkgMap2", "BkgMap3", "BkgAuthors",
                                                   "BkgMap4", "BkgMap5", "BkgMap6", "BkgMap7"};

struct Failure {
    std::string name;
    double retry_at = 0;
    std::uint32_t count = 0;
};

struct Playing {
    std::string name;
    double until = 0;  // +infinity until `started`
    bool one_shot = false;
};

// What `update` asks of the music.
struct Request {
    enum class Kind : std::uint8_t { NoChange, Play, Silence };
    Kind kind = Kind::NoChange;
    std::string name;

    bool operator==(const Request&) const = default;
};

struct Jukebox {
    std::vector<std::string> tracks;
    std::vector<Failure> failed_tracks;
    std::optional<Playing> playing;
    std::string map_track = "BkgMap2";
    bool ended = false;
    bool triumph = false;
    Mood mood;

    static Jukebox make(const ka::sound::SoundTable& table);

    Request update(const Mood& mood, double now);
    // The track and whether it loops.
    std::optional<std::pair<std::string, bool>> wanted(double now) const;
    void started(std::string_view name, double now, double duration);
    void failed(std::string_view name);
    // The delay in seconds before the track is wanted again.
    double retry_later(std::string_view name, double now);
};

}  // namespace ui::jukebox
