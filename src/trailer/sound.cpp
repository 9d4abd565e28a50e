/*
 * Keeps a log of started sounds and renders placed sounds into a WAV image held in memory. The log
 * turns frame numbers into seconds, while the mixer turns seconds into frames at MIX_RATE, so a
 * sound's start passes between them as time. Mixing adds the items into one 32-bit stereo
 * accumulator; the sum is cut to 16 bits only at the end and written low byte first behind a
 * 44-byte header.
 */
#include "trailer/sound.h"

#include <algorithm>
#include <cstring>

#include "base/num.h"

namespace trailer {

namespace {

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Seconds as a whole count of mix frames, halves away from zero; below 0 is 0.
std::uint64_t mix_frames(double seconds) {
    return base::sat_cast<std::uint64_t>(base::round_half_away(seconds * MIX_RATE));
}

}  // namespace

void SoundLog::push(std::uint64_t frame, LoggedSound sound) {
    entries.push_back({frame, std::move(sound)});
}

// The references point into `entries`, so a later push can leave them dangling when the vector
// grows. Use the result before logging more.
std::vector<std::pair<double, std::reference_wrapper<const LoggedSound>>> SoundLog::starts(
    std::uint32_t fps) const {
    const double rate = std::max<std::uint32_t>(fps, 1);
    std::vector<std::pair<double, std::reference_wrapper<const LoggedSound>>> out;
    out.reserve(entries.size());
    for (const SoundEntry& e : entries)
        out.emplace_back(static_cast<double>(e.frame) / rate, std::cref(e.sound));
    return out;
}

std::vector<std::uint8_t> mix_wav(const std::vector<MixItem>& items, double duration) {
    const std::uint64_t frames = mix_frames(std::max(duration, 0.0));
    std::vector<std::int32_t> acc(2 * frames, 0);
    for (const MixItem& item : items) {
        const ka::sound::Pcm pcm = item.sound.get().resampled(MIX_RATE);
        const std::uint64_t channels = pcm.channels == 0 ? 1 : pcm.channels;
        const std::uint64_t size = pcm.bits <= 8 ? 1 : pcm.bits / 8;
        // Counts whole frames only: a trailing partial frame is dropped, so the reads below stay
        // inside the bytes.
        std::uint64_t n = pcm.bytes.size() / (size * channels);
        const std::uint64_t first = mix_frames(std::max(item.start, 0.0));
        if (item.limit) n = std::min(n, mix_frames(*item.limit));
        // Must come before the subtraction below, which is unsigned and would wrap for a start
        // past the end.
        if (first >= frames) continue;
        n = std::min(n, frames - first);
        // A sample as signed 16 bits: wider samples by their top two bytes.
        auto sample = [&](std::uint64_t at) -> float {
            const std::uint8_t* p = pcm.bytes.data() + at;
            // 8-bit samples are unsigned with silence at 128, and 128 * 256 - 32768 = 0.
            if (size == 1) return static_cast<float>(static_cast<int>(p[0]) * 256 - 32768);
            const auto v = static_cast<std::int16_t>(p[size - 2] | (p[size - 1] << 8));
            return static_cast<float>(v);
        };
        for (std::uint64_t k = 0; k < n; ++k) {
            const std::uint64_t at = k * size * channels;
            const float left = sample(at);
            const float right = channels >= 2 ? sample(at + size) : left;
            std::int32_t* out = acc.data() + 2 * (first + k);
            out[0] = base::saturating_add(out[0], base::sat_cast<std::int32_t>(left * item.gain));
            out[1] = base::saturating_add(out[1], base::sat_cast<std::int32_t>(right * item.gain));
        }
    }

    std::vector<std::uint8_t> wav(44 + 4 * frames);
    std::uint8_t* h = wav.data();
    const auto data = static_cast<std::uint32_t>(4 * frames);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36. Half a second is 24000 frames,
    // so data is 96000 and this field 96036.
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, MIX_RATE);
    put32(h + 28, MIX_RATE * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    std::uint8_t* p = h + 44;
    for (std::int32_t v : acc) {
        put16(p,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768, 32767))));
        p += 2;
    }
    return wav;
}

}  // namespace trailer
