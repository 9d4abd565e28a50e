// The game's only door to the sound hardware: one output at a time,
// numbered by generation so sounds of an earlier opening are inert, and a
// watcher thread that notices when the default output device changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "gfx/audio.h"

namespace ui::audio::output::imp {

// The sound facility: the platform's default device and its outputs.
class Facility {
  public:
    virtual ~Facility() = default;
    virtual base::Result<std::optional<std::string>, std::string> default_output_id() = 0;
    virtual base::Result<std::unique_ptr<gfx::audio::Output>, std::string> create() = 0;
};
// SDL's audio.
std::shared_ptr<Facility> sdl_facility();
// The facility `open` and the watcher use from now on (SDL's by default).
void set_facility(std::shared_ptr<Facility> facility);

template <class T>
struct Guarded {
    mutable std::mutex lock;
    T value{};
};

struct Live {
    std::unique_ptr<gfx::audio::Output> context;
    std::uint64_t generation = 0;
};

// Never destroyed: the watcher thread outlives the program's static values.
inline constinit std::atomic<std::uint64_t> NEXT_GENERATION{1};
extern Guarded<std::optional<Live>>& LIVE;
extern Guarded<std::optional<std::string>>& OPENED_ON;
extern Guarded<std::shared_ptr<const std::optional<std::string>>>& CURRENT;

// Deletes the sound from the live context when that is still its context.
class Guard {
  public:
    Guard(std::uint64_t generation, gfx::audio::SoundId id) : generation_(generation), id_(id) {}
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    std::uint64_t generation_;
    gfx::audio::SoundId id_;
};

struct SoundData {
    SoundData(std::uint64_t g, gfx::audio::SoundId i) : generation(g), id(i), guard(g, i) {}
    std::uint64_t generation;
    gfx::audio::SoundId id;
    Guard guard;
};
// A loaded sound, shared by its holders; never dropped while LIVE is held.
using Sound = std::shared_ptr<const SoundData>;

// (Re)opens the output on the current default device; true when open.
bool open();
std::optional<std::string> opened_on();
// The default device as the watcher saw it last (absent before its first
// look and while there is none).
std::optional<std::string> current();
std::optional<Sound> load(std::span<const std::uint8_t> wav);
void play_sound(const Sound& sound, float volume, bool looped);
void stop_sound(const Sound& sound);
void set_sound_volume(const Sound& sound, float volume);

base::Result<std::optional<std::string>, std::string> default_output_id();

// Runs `f` on the live generation's mixer, when one is live (tests).
template <class F>
void with_live_mixer(F&& f) {
    std::lock_guard guard(LIVE.lock);
    if (LIVE.value && LIVE.value->context) f(LIVE.value->context->mixer());
}

}  // namespace ui::audio::output::imp

namespace ui::audio::follow {

struct Follow {
    std::optional<std::string> on;
    std::optional<std::string> failing;
    double retry_at = 0;
    std::uint32_t failures = 0;

    // Whether the output should move to `current` at `now`.
    bool wants(const std::optional<std::string>& current, double now) const;
    void reopened(double now, const std::string& id, bool opened);
};

struct DeviceFollow {
    std::filesystem::path dir;
    Follow follow;
};

}  // namespace ui::audio::follow
