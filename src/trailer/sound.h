// The sounds a trailer recording started, by frame, and their mix into one
// 48000 Hz 16-bit stereo WAV file image of the shot's length.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ka/sound.h"

namespace trailer {

// A started sound: an effect or a music track, by the older game's sound file name.
struct LoggedSound {
    struct Effect {
        std::string file;
        bool operator==(const Effect&) const = default;
    };
    struct Music {
        std::string file;
        bool operator==(const Music&) const = default;
    };
    std::variant<Effect, Music> value;
    bool operator==(const LoggedSound&) const = default;
};

struct SoundEntry {
    std::uint64_t frame = 0;  // the recorded frame in which the sound started
    LoggedSound sound;
    bool operator==(const SoundEntry&) const = default;
};

// The sounds in the order they started.
struct SoundLog {
    std::vector<SoundEntry> entries;

    void push(std::uint64_t frame, LoggedSound sound);
    // Each entry's start in seconds (its frame over max(fps, 1)), in log order.
    std::vector<std::pair<double, std::reference_wrapper<const LoggedSound>>> starts(
        std::uint32_t fps) const;

    bool operator==(const SoundLog&) const = default;
};

// One sound placed in the mix.
struct MixItem {
    std::optional<double> limit;  // the longest stretch of the sound to use, seconds
    std::reference_wrapper<const ka::sound::Pcm> sound;
    double start = 0;  // seconds from the start of the shot
    float gain = 1;
};

inline constexpr std::uint32_t MIX_RATE = 48000;

// The bytes of a whole WAV file: the items mixed over `duration` seconds.
std::vector<std::uint8_t> mix_wav(const std::vector<MixItem>& items, double duration);

}  // namespace trailer
