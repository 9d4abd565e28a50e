/*
 * Decodes WAV bytes into float stereo clips and mixes the playing ones into 16-bit output for an
 * SDL audio device. Control calls such as play() and remove() change the clips and voices under
 * one lock; render(), run from the device callback, copies the voices under that lock, mixes
 * without it, then takes it again to write positions back. Since a mix may still be reading a clip
 * that has just been removed, such clips are retired and freed only once the renders started by
 * then have finished. SDL audio is started once, on the first request for a device or for the
 * default output's name.
 */
#include "gfx/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx::audio {

namespace {

// Little-endian read: 44 AC 00 00 gives 44100. There is no bounds check, so the caller must know
// that four bytes exist at this offset.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The data is a view into the caller's bytes, not a copy, and must not outlive them; load()
// converts the samples before it returns.
struct Wav {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::span<const std::uint8_t> data;
};

// Walks the RIFF chunks, skipping unknown ones, and accepts "fmt " and "data" in either order.
// Returns nothing unless both were found and describe mono or stereo PCM of 8 or 16 bits with a
// nonzero rate.
std::optional<Wav> parse(std::span<const std::uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Wav wav;
    bool fmt = false;
    bool data = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = u32(b, at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more than is left is cut to the remaining bytes, so a truncated file
        // still yields the samples it has.
        const std::size_t len = std::min<std::size_t>(size, b.size() - body);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && len >= 16) {
            // Format tag 1 is uncompressed PCM; any other encoding is refused.
            if (u16(b, body) != 1) return std::nullopt;
            wav.channels = u16(b, body + 2);
            wav.rate = u32(b, body + 4);
            wav.bits = u16(b, body + 14);
            fmt = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            wav.data = b.subspan(body, len);
            data = true;
        }
        // Chunks are padded to an even length: after a body of 5 bytes the next header starts 6
        // bytes on.
        at = body + len + (len & 1);
    }
    if (!fmt || !data || wav.rate == 0 || (wav.channels != 1 && wav.channels != 2) ||
        (wav.bits != 8 && wav.bits != 16))
        return std::nullopt;
    return wav;
}

// The index counts single samples, not frames or bytes. 8-bit samples are unsigned around 128 and
// 16-bit ones signed, so 0 and -32768 respectively both become -1.
float sample(const Wav& w, std::size_t index) {
    if (w.bits == 8) return (static_cast<float>(w.data[index]) - 128.0f) / 128.0f;
    const auto v = static_cast<std::int16_t>(u16(w.data, index * 2));
    return static_cast<float>(v) / 32768.0f;
}

}  // namespace

std::optional<SoundId> Mixer::load(std::span<const std::uint8_t> bytes) {
    auto wav = parse(bytes);
    if (!wav) return std::nullopt;
    // The integer divisions drop an incomplete last frame: 11 bytes of 16-bit stereo make 2
    // frames.
    const std::size_t in_frames = wav->data.size() / (wav->bits / 8u) / wav->channels;
    auto clip = std::make_unique<Clip>();
    // Linear steps to the mixing rate; the engine hands over 44.1 kHz already.
    const double step = static_cast<double>(wav->rate) / RATE;
    const std::size_t frames =
        wav->rate == RATE ? in_frames
                          : static_cast<std::size_t>(static_cast<double>(in_frames) / step);
    clip->frames = frames;
    clip->samples.resize(frames * CHANNELS);
    for (std::size_t f = 0; f < frames; ++f) {
        // Takes the source frame at or before the wanted time, without blending. At half the
        // mixing rate the step is 0.5, so 100 frames become 200 and output frame 5 reads source
        // frame 2. Empty data gives no output frames, so in_frames - 1 is never computed from 0.
        const std::size_t src =
            wav->rate == RATE
                ? f
                : std::min(in_frames - 1, static_cast<std::size_t>(static_cast<double>(f) * step));
        const std::size_t base = src * wav->channels;
        const float left = sample(*wav, base);
        const float right = wav->channels == 2 ? sample(*wav, base + 1) : left;
        clip->samples[f * 2] = left;
        clip->samples[f * 2 + 1] = right;
    }
    // Decoding is finished by now, so the lock is held only to register the clip and does not
    // stall the audio callback for the whole conversion.
    std::lock_guard guard(lock_);
    collect_locked();
    const SoundId id = next_id_++;
    clips_.emplace(id, std::move(clip));
    return id;
}

// A sound has at most one voice: playing it again restarts it from the first frame with the new
// volume and looping. Otherwise it takes the first free voice, and when all are busy the request
// is dropped.
void Mixer::play(SoundId id, float volume, bool looped) {
    std::lock_guard guard(lock_);
    collect_locked();
    auto it = clips_.find(id);
    // An empty clip must not get a voice, as render() reads a frame before it compares the
    // position with the length.
    if (it == clips_.end() || it->second->frames == 0) return;
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (v.clip && v.id == id) slot = &v;
    if (!slot)
        for (Voice& v : voices_)
            if (!v.clip && !slot) slot = &v;
    if (!slot) return;
    *slot = Voice{id, it->second.get(), 0, volume, looped, next_serial_++};
}

// A render already under way works on its own copy, so the sound can still be heard in the buffer
// being filled.
void Mixer::stop(SoundId id) {
    std::lock_guard guard(lock_);
    for (Voice& v : voices_)
        if (v.clip && v.id == id) v = Voice{};
}

// Affects only a voice that is playing now; the value is not kept for a later play().
void Mixer::set_volume(SoundId id, float volume) {
    std::lock_guard guard(lock_);
    for (Voice& v : voices_)
        if (v.clip && v.id == id) v.volume = volume;
}

void Mixer::remove(SoundId id) {
    std::lock_guard guard(lock_);
    for (Voice& v : voices_)
        if (v.clip && v.id == id) v = Voice{};
    auto it = clips_.find(id);
    if (it == clips_.end()) return;
    // A running render may still hold a pointer to this clip. The clip is tagged with the number
    // of renders started: if render 7 is running, it stays until 7 is done; if none is, the
    // collect below frees it at once. Later renders cannot see it, because its voice was cleared
    // under the same lock.
    retired_.emplace_back(renders_started_, std::move(it->second));
    clips_.erase(it);
    collect_locked();
}

// Call with lock_ held. It runs from load(), play() and remove() but not from render(), so clip
// memory is not freed in the audio callback.
void Mixer::collect_locked() {
    const std::uint64_t done = renders_done_.load(std::memory_order_acquire);
    std::erase_if(retired_, [done](const auto& r) { return r.first <= done; });
}

// A sound that has run out still counts until render() writes its end back.
std::size_t Mixer::playing() const {
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

std::size_t Mixer::loaded() const {
    std::lock_guard guard(lock_);
    return clips_.size();
}

void Mixer::render(std::int16_t* out, std::size_t frames) noexcept {
    std::uint64_t number = 0;
    {
        std::lock_guard guard(lock_);
        // Counted under the same lock as the copy of the voices, so remove() sees either both or
        // neither.
        number = ++renders_started_;
        mixing_ = voices_;
    }
    const std::size_t block = scratch_.size() / CHANNELS;
    // Works in pieces the size of the scratch buffer, the last one possibly shorter. With blocks
    // of 512 frames, a request for 1200 is mixed as 512, 512 and 176.
    for (std::size_t done = 0; done < frames; done += block) {
        const std::size_t n = std::min(block, frames - done);
        std::fill_n(scratch_.begin(), n * CHANNELS, 0.0f);
        for (Voice& v : mixing_) {
            if (!v.clip) continue;
            const float* s = v.clip->samples.data();
            float* acc = scratch_.data();
            for (std::size_t f = 0; f < n && v.clip; ++f) {
                acc[f * 2] += s[v.pos * 2] * v.volume;
                acc[f * 2 + 1] += s[v.pos * 2 + 1] * v.volume;
                // Keeps the position below the clip's length for the next read. A loop wraps in
                // the middle of a block without a gap; a finished sound loses its clip, which ends
                // the inner loop.
                if (++v.pos >= v.clip->frames) {
                    if (v.looped)
                        v.pos = 0;
                    else
                        v.clip = nullptr;
                }
            }
        }
        std::int16_t* o = out + done * CHANNELS;
        for (std::size_t i = 0; i < n * CHANNELS; ++i) {
            // Loud voices can add up beyond full scale, so the sum is clamped before conversion:
            // 1.5 becomes 32767 instead of overflowing 16 bits.
            const float x = std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f;
            o[i] = static_cast<std::int16_t>(std::lrint(x));
        }
    }
    {
        std::lock_guard guard(lock_);
        for (std::size_t i = 0; i < MAX_VOICES; ++i) {
            Voice& v = voices_[i];
            // Skips a voice that was stopped or started anew during the mix; a restart has a new
            // serial and keeps its position of 0. Only the position is copied back, so a volume
            // set meanwhile survives.
            if (!v.clip || v.serial != mixing_[i].serial) continue;
            v.pos = mixing_[i].pos;
            if (!mixing_[i].clip) v = Voice{};
        }
        // Published last, when this render no longer touches any clip, since the number lets
        // collect_locked() free them.
        renders_done_.store(number, std::memory_order_release);
    }
}

std::unique_ptr<Output> null_output() {
    return std::make_unique<Output>();
}

namespace {

std::once_flag SDL_AUDIO_ONCE;
// Never destroyed: a thread asking for the default device may outlive statics.
std::optional<std::string>& SDL_AUDIO_ERROR = *new std::optional<std::string>;

// The first call decides for the whole process: a failure is remembered and returned to later
// callers without another attempt.
const std::optional<std::string>& start_sdl_audio() {
    std::call_once(SDL_AUDIO_ONCE, [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) SDL_AUDIO_ERROR = std::string(SDL_GetError());
    });
    return SDL_AUDIO_ERROR;
}

class Device final : public Output {
  public:
    // Closing here stops the callback before the base class, which provides the mixer, is
    // destroyed.
    ~Device() override {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
    }
    // SDL gives the length in bytes, while render() wants frames: 4096 bytes of 16-bit stereo are
    // 1024 frames.
    static void callback(void* self, Uint8* stream, int len) {
        auto* d = static_cast<Device*>(self);
        d->mixer().render(reinterpret_cast<std::int16_t*>(stream),
                          static_cast<std::size_t>(len) / (CHANNELS * sizeof(std::int16_t)));
    }
    SDL_AudioDeviceID id_ = 0;
};

}  // namespace

base::Result<std::unique_ptr<Output>, std::string> open_device() {
    if (const auto& error = start_sdl_audio()) return base::err(*error);
    auto device = std::make_unique<Device>();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(RATE);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(CHANNELS);
    want.samples = 1024;
    want.callback = &Device::callback;
    // The Device lives on the heap, so this pointer stays valid when its unique_ptr is moved to
    // the caller.
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // With no changes allowed (the final 0), SDL converts to the requested format itself, so the
    // callback can rely on it and the obtained spec is not read.
    device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id_ == 0) return base::err(std::string(SDL_GetError()));
    // SDL opens devices paused; the callback starts only here, after the id has been stored.
    SDL_PauseAudioDevice(device->id_, 0);
    return std::unique_ptr<Output>(std::move(device));
}

// Distinguishes three outcomes: an error when SDL audio could not start, an empty optional when
// there is no output device, and otherwise a name or UNNAMED_DEFAULT.
base::Result<std::optional<std::string>, std::string> default_output_id() {
    if (const auto& error = start_sdl_audio()) return base::err(*error);
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
        std::string id(name);
        // SDL allocated the name for the caller, so it is released once copied.
        SDL_free(name);
        return std::optional<std::string>(std::move(id));
    }
    // A driver that lists devices but names no default: none when it lists
    // none; one that cannot list them (the dummy and disk drivers) has its
    // own unnamed default.
    const int count = SDL_GetNumAudioDevices(0);
    // The driver name is tested for null first, because a string_view must not be built from a
    // null pointer. A negative count, meaning SDL cannot tell, matches neither branch and ends at
    // the unnamed default.
    if (count == 0 && SDL_GetCurrentAudioDriver() &&
        std::string_view(SDL_GetCurrentAudioDriver()) != "dummy" &&
        std::string_view(SDL_GetCurrentAudioDriver()) != "disk")
        return std::optional<std::string>();
    if (count > 0)
        if (const char* first = SDL_GetAudioDeviceName(0, 0))
            return std::optional<std::string>(std::string(first));
    return std::optional<std::string>(std::string(UNNAMED_DEFAULT));
}

}  // namespace gfx::audio
