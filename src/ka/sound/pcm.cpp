// The PCM record: its length, its WAV file and its resampled copy.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "base/num.h"
#include "ka/sound.h"

namespace ka::sound {

namespace {

// Writes the low byte first whatever the host's byte order, as WAV files need.
void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One input frame's share in an output frame: `offset` counts frames from the base input frame and
// may be negative.
struct Tap {
    std::int64_t offset;
    float weight;
};

constexpr double PI = 3.141592653589793;

// The kept, normalised Lanczos (a = 4) taps of one fractional position.
std::vector<Tap> phase_taps(double frac, double g, std::int64_t hw) {
    std::vector<Tap> taps;
    std::vector<double> weights;
    // With hw = 4 and no downsampling this tries offsets -3 to 4, which covers the kernel's width
    // of four on both sides for a fraction from 0 up to 1.
    for (std::int64_t j = 1 - hw; j <= hw; ++j) {
        const double x = (static_cast<double>(j) - frac) * g;
        double w;
        // The formula below would divide zero by zero here; its limit is 1.
        if (std::abs(x) < 1e-9) {
            w = 1.0;
        } else if (std::abs(x) < 4.0) {
            const double px = PI * x;
            w = 4.0 * std::sin(px) * std::sin(px / 4.0) / (px * px);
        } else {
            continue;
        }
        if (w == 0.0) continue;
        taps.push_back({j, 0.0f});
        weights.push_back(w);
    }
    // Dividing by the sum makes the weights add up to 1, so a constant signal keeps its level.
    double sum = 0.0;
    for (double w : weights) sum += w;
    for (std::size_t i = 0; i < taps.size(); ++i)
        taps[i].weight = static_cast<float>(weights[i] / sum);
    return taps;
}

}  // namespace

std::uint64_t Pcm::frame_size() const {
    // 16-bit stereo gives 4. A size of 0 becomes 1 so that frame_count can divide by it.
    const std::uint64_t size = static_cast<std::uint64_t>(bits / 8) * channels;
    return size == 0 ? 1 : size;
}

std::uint64_t Pcm::frame_count() const {
    return bytes.size() / frame_size();
}

double Pcm::duration() const {
    return static_cast<double>(frame_count()) / static_cast<double>(rate == 0 ? 1 : rate);
}

// Writes a 44-byte header, the whole frames and a pad byte if needed. Three 8-bit mono frames give
// data 3, pad 1, a RIFF size of 40 and a file of 48 bytes.
std::vector<std::uint8_t> Pcm::to_wav() const {
    const auto align = static_cast<std::uint16_t>((bits / 8) * channels);
    const auto data = static_cast<std::uint32_t>(frame_count() * align);
    // RIFF chunks start on even offsets. The pad counts in the RIFF size but not in the data size.
    const std::uint32_t pad = data % 2;
    std::vector<std::uint8_t> out;
    out.reserve(44 + static_cast<std::uint64_t>(data) + 1);
    out.resize(44);
    std::uint8_t* h = out.data();
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, data + pad + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, channels);
    put32(h + 24, rate);
    put32(h + 28, static_cast<std::uint32_t>(align) * rate);
    put16(h + 32, align);
    put16(h + 34, bits);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    out.insert(out.end(), bytes.begin(), bytes.begin() + data);
    if (pad) out.push_back(0);
    return out;
}

// Returns a 16-bit copy at the rate `dst`, found by weighting nearby input frames with phase_taps.
// Input it cannot convert gives a Pcm with no bytes.
Pcm Pcm::resampled(std::uint32_t dst) const {
    Pcm out{{}, dst, channels, 16};
    const std::uint32_t src = rate;
    const std::uint64_t frames = frame_count();
    const std::uint64_t ch = std::max<std::uint64_t>(channels, 1);
    // Samples other than 8-bit are read as 16 bits at twice their index: a
    // frame of fewer than 2 bytes per channel would read past the bytes.
    const bool short_frames = bits != 8 && (bits < 16 || channels == 0);
    if (src == 0 || dst == 0 || frames == 0 || short_frames) return out;
    // The 128-bit product cannot overflow, and the division rounds down: 100 frames from 44,100 to
    // 22,050 Hz become 50.
    const auto out_frames =
        static_cast<std::uint64_t>(static_cast<unsigned __int128>(frames) * dst / src);
    if (out_frames == 0) return out;

    // Going down in rate stretches the kernel, which filters out what the lower rate cannot hold.
    // 44,100 to 22,050 Hz gives g = 0.5 and hw = 8; going up keeps g = 1 and hw = 4.
    const double g = std::min(static_cast<double>(dst) / static_cast<double>(src), 1.0);
    const std::int64_t hw = base::sat_cast<std::int64_t>(std::ceil(4.0 / g));
    // Output frames fall on only dst / d distinct fractions. From 44,100 to 48,000 Hz, d is 300
    // and there are 160 phases.
    const std::uint64_t d = std::gcd(src, dst);
    const std::uint64_t phases = dst / d;
    // Built on first use: only the phases that output frames reach.
    std::vector<std::vector<Tap>> table(phases);
    std::vector<bool> built(phases, false);

    const std::uint64_t count = ch * frames;
    std::vector<float> samples(count);
    if (bits == 8) {
        for (std::uint64_t i = 0; i < count; ++i) {
            // 8-bit samples are unsigned around 128, so 0 becomes -1.0 and 128 becomes 0.
            samples[i] = static_cast<float>(static_cast<int>(bytes[i]) - 128) * 0.0078125f;
        }
    } else {
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto v = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            samples[i] = static_cast<float>(v) / 32768.0f;
        }
    }

    out.bytes.resize(ch * out_frames * 2);
    std::uint8_t* put = out.bytes.data();
    const auto last = static_cast<std::int64_t>(frames - 1);
    // The input position is held as base_frame + rem / dst in integers, so no rounding error
    // builds up. From 22,050 to 44,100 Hz the base frames run 0, 0, 1, 1 and the phases 0, 1, 0,
    // 1.
    const std::uint64_t step = src / dst;
    const std::uint64_t step_rem = src % dst;
    std::uint64_t base_frame = 0;
    std::uint64_t rem = 0;
    for (std::uint64_t k = 0; k < out_frames; ++k) {
        const std::uint64_t phase = rem / d;
        if (!built[phase]) {
            table[phase] =
                phase_taps(static_cast<double>(phase * d) / static_cast<double>(dst), g, hw);
            built[phase] = true;
        }
        const std::vector<Tap>& taps = table[phase];
        const auto b = static_cast<std::int64_t>(base_frame);
        // Taps are in rising offset order, so the first and last bound the rest. When both lie in
        // the input, the loop can skip the clamp.
        const bool inside =
            !taps.empty() && b + taps.front().offset >= 0 && b + taps.back().offset <= last;
        for (std::uint64_t c = 0; c < ch; ++c) {
            float sum = 0.0f;
            if (inside) {
                const float* at = samples.data() + c;
                for (const Tap& t : taps)
                    sum += t.weight * at[static_cast<std::uint64_t>(b + t.offset) * ch];
            } else {
                for (const Tap& t : taps) {
                    // Past either end the first or last frame is repeated.
                    const std::int64_t f = std::clamp<std::int64_t>(b + t.offset, 0, last);
                    sum += t.weight * samples[static_cast<std::uint64_t>(f) * ch + c];
                }
            }
            // The kernel can overshoot full scale, and a float outside the 16-bit range must not
            // reach the cast.
            const float v = std::clamp(std::round(sum * 32768.0f), -32768.0f, 32767.0f);
            put16(put, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
            put += 2;
        }
        base_frame += step;
        rem += step_rem;
        // Both terms of the sum were below dst, so one subtraction is enough to bring `rem` back
        // under it.
        if (rem >= dst) {
            rem -= dst;
            ++base_frame;
        }
    }
    return out;
}

}  // namespace ka::sound
