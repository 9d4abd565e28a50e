// The older game's sounds: the PCM record every decoded sound travels in,
// its resampler and WAV writer, the Ogg Vorbis and WAV decoders, and the
// install's sound table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/error.h"
#include "ka/ini.h"

namespace ka::sound {

using Bytes = std::span<const std::uint8_t>;

// Interleaved frames: unsigned 8-bit samples (silence 128) when `bits` is 8,
// signed 16-bit little-endian otherwise.
struct Pcm {
    std::vector<std::uint8_t> bytes;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;

    // (bits / 8) × channels, or 1 where that is 0.
    std::uint64_t frame_size() const;
    std::uint64_t frame_count() const;

    // Whole frames over the rate (a rate of 0 counts as 1), in seconds.
    double duration() const;

    // A complete RIFF/WAVE file of the whole frames.
    std::vector<std::uint8_t> to_wav() const;

    // A 16-bit copy at `rate`, through a normalised polyphase Lanczos filter.
    Pcm resampled(std::uint32_t rate) const;

    bool operator==(const Pcm&) const = default;
};

// The sound case of `KaError`, shown as "sound: " + message.
KaError bad(std::string message);

// A whole Ogg Vorbis file in memory, decoded to 16 bits.
base::Result<Pcm, KaError> parse_ogg(Bytes bytes);

// A RIFF WAVE file of 8- or 16-bit integer PCM, mono or stereo, at 4,000 to
// 384,000 Hz.
base::Result<Pcm, KaError> parse_wav(Bytes bytes);

// By the extension of `file`: ogg, raw (16-bit mono at `raw_rate`), else WAV.
base::Result<Pcm, KaError> decode(std::string_view file, Bytes bytes, std::uint32_t raw_rate);

// MORVEK_MUSIC_RATE when it holds 4000 to 192000, else 22050.
std::uint32_t raw_rate_from_env();

struct SoundEntry {
    std::string name;
    std::string file;  // relative to the install's Sounds folder
    bool operator==(const SoundEntry&) const = default;
};

struct SoundTable {
    std::vector<SoundEntry> backgrounds;  // section "Backgrounds": music
    std::vector<SoundEntry> effects;      // section "SFX-Effects"

    static SoundTable from_ini(const ini::Ini& ini);

    // The file of the first entry of that name, ignoring ASCII letter case.
    std::optional<std::string> background(std::string_view name) const;
    std::optional<std::string> effect(std::string_view name) const;

    bool operator==(const SoundTable&) const = default;
};

// The install's "_Sounds.ini".
base::Result<SoundTable, KaError> read_table(const std::filesystem::path& install);

// The sound a table names: a same-stem ".ogg" in Sounds first, else the file.
base::Result<Pcm, KaError> read_sound(const std::filesystem::path& install, std::string_view file,
                                      std::uint32_t raw_rate);

}  // namespace ka::sound
