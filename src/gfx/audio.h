// The sound facility: a mixer of loaded sounds, heard through one SDL audio
// device at 44.1 kHz stereo, or rendered into a buffer by the null output.
//
// The mixing side (`Mixer::render`, called from SDL's audio thread) never
// allocates, logs or waits: it holds the voice lock only to copy the playing
// voices out and their positions back.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace gfx::audio {

inline constexpr std::uint32_t RATE = 44100;
inline constexpr std::uint32_t CHANNELS = 2;
// Sounds that can play at once; a play beyond that is dropped.
inline constexpr std::size_t MAX_VOICES = 64;

using SoundId = std::uint32_t;

class Mixer {
  public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Loads a RIFF WAVE file of 8- or 16-bit PCM, mono or stereo; none when
    // the bytes are no such file.
    std::optional<SoundId> load(std::span<const std::uint8_t> wav);
    // Starts the sound from its beginning (again, when it plays).
    void play(SoundId id, float volume, bool looped);
    void stop(SoundId id);
    void set_volume(SoundId id, float volume);
    // Stops and forgets the sound.
    void remove(SoundId id);

    // Mixes `frames` interleaved stereo frames of every playing voice into
    // `out`, clipped. Never allocates or waits beyond the voice lock.
    void render(std::int16_t* out, std::size_t frames) noexcept;

    std::size_t playing() const;
    std::size_t loaded() const;

  private:
    struct Clip {
        std::vector<float> samples;  // interleaved stereo
        std::size_t frames = 0;
    };
    struct Voice {
        SoundId id = 0;
        const Clip* clip = nullptr;
        std::size_t pos = 0;
        float volume = 0;
        bool looped = false;
        std::uint64_t serial = 0;  // changes whenever the slot is reassigned
    };

    void collect_locked();

    mutable std::mutex lock_;
    std::map<SoundId, std::unique_ptr<Clip>> clips_;
    // Clips removed while a render may still read them, with the render
    // count at their removal.
    std::vector<std::pair<std::uint64_t, std::unique_ptr<Clip>>> retired_;
    std::array<Voice, MAX_VOICES> voices_{};
    std::array<Voice, MAX_VOICES> mixing_{};  // the render's own copy
    std::array<float, 2 * 1024> scratch_{};
    SoundId next_id_ = 1;
    std::uint64_t next_serial_ = 1;
    std::uint64_t renders_started_ = 0;
    std::atomic<std::uint64_t> renders_done_{0};
};

// An open output: a mixer and, for a device, the device playing it.
class Output {
  public:
    virtual ~Output() = default;
    Mixer& mixer() { return mixer_; }

  private:
    Mixer mixer_;
};

// An output heard nowhere; tests render its mixer by hand.
std::unique_ptr<Output> null_output();

// Opens SDL's default output device (starting SDL's audio once); the error is
// SDL's reason.
base::Result<std::unique_ptr<Output>, std::string> open_device();

// The id given to a driver's default device when the driver cannot name it.
inline constexpr std::string_view UNNAMED_DEFAULT = "default";

// The name of SDL's default output device; UNNAMED_DEFAULT when the driver
// cannot name one; none when the driver has no output device. The error is
// the reason SDL's audio could not start.
base::Result<std::optional<std::string>, std::string> default_output_id();

}  // namespace gfx::audio
