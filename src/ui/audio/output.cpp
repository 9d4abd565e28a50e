/*
 * Keeps the one audio output of the process and plays sounds through its mixer, while a background
 * thread polls for the default device. Each successful `open` replaces the output and takes a new
 * generation number, which `load` stamps on its sounds. Calls on a sound from an earlier
 * generation do nothing, so sounds must be loaded again after a reopening. `Follow` holds no
 * device: it only judges from device ids and times whether to reopen.
 */
#include "ui/audio/output.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/thread.h"
#include "runtime/diag.h"

namespace ui::audio::output::imp {

// These are allocated and never freed, because the watcher thread and late sound releases may
// still lock them while static objects are being destroyed at exit.
Guarded<std::optional<Live>>& LIVE = *new Guarded<std::optional<Live>>;
Guarded<std::optional<std::string>>& OPENED_ON = *new Guarded<std::optional<std::string>>;
Guarded<std::shared_ptr<const std::optional<std::string>>>& CURRENT =
    *new Guarded<std::shared_ptr<const std::optional<std::string>>>;

namespace {

class Sdl final : public Facility {
  public:
    base::Result<std::optional<std::string>, std::string> default_output_id() override {
        return gfx::audio::default_output_id();
    }
    base::Result<std::unique_ptr<gfx::audio::Output>, std::string> create() override {
        return gfx::audio::open_device();
    }
};

Guarded<std::shared_ptr<Facility>>& FACILITY = *new Guarded<std::shared_ptr<Facility>>;
std::once_flag WATCHING;

// Returns a shared copy, so the slow device calls run outside the lock and the facility outlives a
// `set_facility` made meanwhile.
std::shared_ptr<Facility> facility() {
    std::lock_guard guard(FACILITY.lock);
    if (!FACILITY.value) FACILITY.value = sdl_facility();
    return FACILITY.value;
}

void watch() {
    for (;;) {
        auto id = default_output_id();
        if (id) {
            auto seen = std::make_shared<const std::optional<std::string>>(std::move(*id));
            std::lock_guard guard(CURRENT.lock);
            // The swap leaves the old value in `seen`, to be freed after the lock is released. A
            // failed query skips this and keeps the last known id.
            CURRENT.value.swap(seen);
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
}

void start_watcher() {
    std::call_once(WATCHING, [] {
        auto thread = base::try_spawn("default-output", watch);
        // The watcher lives until the process ends: its handle is never joined.
        if (thread) new base::Thread(std::move(*thread));
    });
}

}  // namespace

std::shared_ptr<Facility> sdl_facility() {
    return std::make_shared<Sdl>();
}

void set_facility(std::shared_ptr<Facility> f) {
    std::lock_guard guard(FACILITY.lock);
    FACILITY.value = std::move(f);
}

base::Result<std::optional<std::string>, std::string> default_output_id() {
    return facility()->default_output_id();
}

Guard::~Guard() {
    std::lock_guard guard(LIVE.lock);
    // An id means something only to the mixer that gave it, so after a reopening the new mixer
    // must not be asked to remove it.
    if (LIVE.value && LIVE.value->generation == generation_ && LIVE.value->context)
        LIVE.value->context->mixer().remove(id_);
}

bool open() {
    start_watcher();
    std::optional<std::string> id;
    // Asked before LIVE is locked, so a slow answer doesn't hold up playback calls.
    if (auto asked = default_output_id())
        id = std::move(*asked);
    else
        diag::log("audio: " + asked.error());
    auto f = facility();
    std::unique_ptr<gfx::audio::Output> old;
    std::lock_guard guard(LIVE.lock);
    if (LIVE.value) old = std::move(LIVE.value->context);
    LIVE.value.reset();
    old.reset();  // closes the previous output
    std::optional<std::unique_ptr<gfx::audio::Output>> context;
    // With no default device, or after a failed query, nothing is created; the previous output is
    // closed all the same.
    if (id) {
        auto made = f->create();
        if (made)
            context = std::move(*made);
        else
            diag::log("audio: " + made.error());
    }
    {
        std::lock_guard on(OPENED_ON.lock);
        // A device that refuses to open counts as none.
        OPENED_ON.value = context ? id : std::nullopt;
    }
    if (!context) return false;
    LIVE.value = Live{std::move(*context), NEXT_GENERATION.fetch_add(1)};
    return true;
}

std::optional<std::string> opened_on() {
    std::lock_guard guard(OPENED_ON.lock);
    return OPENED_ON.value;
}

std::optional<std::string> current() {
    // Empty both before the watcher's first answer and when there is no default device. The string
    // is copied after the lock is released, which is fine as the shared value is const.
    std::shared_ptr<const std::optional<std::string>> seen;
    {
        std::lock_guard guard(CURRENT.lock);
        seen = CURRENT.value;
    }
    return seen ? *seen : std::nullopt;
}

std::optional<Sound> load(std::span<const std::uint8_t> wav) {
    std::lock_guard guard(LIVE.lock);
    if (!LIVE.value || !LIVE.value->context) return std::nullopt;
    auto id = LIVE.value->context->mixer().load(wav);
    if (!id) return std::nullopt;
    const std::uint64_t generation = LIVE.value->generation;
    return std::make_shared<const SoundData>(generation, *id);
}

namespace {
template <class F>
void on_live(const Sound& sound, F&& f) {
    if (!sound) return;
    std::lock_guard guard(LIVE.lock);
    // The lock is held while `f` runs, so `open` can't close the output in the middle of a mixer
    // call.
    if (LIVE.value && LIVE.value->context && LIVE.value->generation == sound->generation)
        f(LIVE.value->context->mixer());
}
}  // namespace

void play_sound(const Sound& sound, float volume, bool looped) {
    on_live(sound, [&](gfx::audio::Mixer& m) { m.play(sound->id, volume, looped); });
}
void stop_sound(const Sound& sound) {
    on_live(sound, [&](gfx::audio::Mixer& m) { m.stop(sound->id); });
}
void set_sound_volume(const Sound& sound, float volume) {
    on_live(sound, [&](gfx::audio::Mixer& m) { m.set_volume(sound->id, volume); });
}

}  // namespace ui::audio::output::imp

namespace ui::audio::follow {

bool Follow::wants(const std::optional<std::string>& current, double now) const {
    if (!current) return false;
    if (current == on) return false;
    // A third failure in a row ends the attempts on this device; another id becoming the default
    // is still tried.
    if (current == failing && (failures > 2 || now < retry_at)) return false;
    return true;
}

void Follow::reopened(double now, const std::string& id, bool opened) {
    if (opened) {
        on = id;
        failing.reset();
        return;
    }
    const std::uint32_t n = failing == id ? failures + 1 : 1;
    failing = id;
    failures = n;
    // The wait is 2 s after the first failure and 4 s after the second (2 << 1). A failure on a
    // different id starts the count at 1 again.
    retry_at = now + static_cast<double>(2u << std::min<std::uint32_t>(n - 1, 4));
}

}  // namespace ui::audio::follow
