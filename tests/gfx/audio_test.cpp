/*
 * Drives a Mixer taken from null_output() by calling render directly, so its output can be
 * compared sample by sample with computed values. Sounds are made in memory: sine gives mono
 * samples, wav16 wraps samples in a WAVE header, and load turns those bytes into the id that play,
 * set_volume, stop and remove take. render fills interleaved stereo frames, and expected repeats
 * the scaling and clamping for one sample. The last test moves render to a second thread while the
 * main thread loads and removes sounds.
 */
#include "gfx/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using gfx::audio::Mixer;

// A RIFF WAVE file of 16-bit samples.
std::vector<std::uint8_t> wav16(const std::vector<std::int16_t>& samples, std::uint16_t channels,
                                std::uint32_t rate = 44100) {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        // RIFF numbers are little-endian, so the low byte goes first: 44100, which is 0xAC44,
        // becomes 44 AC 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own eight bytes, so it is 36 bytes of remaining header plus the
    // samples: 100 mono samples give 236.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

std::vector<std::int16_t> sine(std::size_t frames) {
    std::vector<std::int16_t> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<std::int16_t>(std::lrint(
            20000.0 * std::sin(2 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 44100.0)));
    return s;
}

std::vector<std::int16_t> render(Mixer& m, std::size_t frames) {
    // The filler is nonzero, so a sample that render fails to write shows up where silence is
    // expected.
    std::vector<std::int16_t> out(frames * 2, 77);
    m.render(out.data(), frames);
    return out;
}

std::int16_t expected(std::int16_t in, float volume) {
    // Dividing by 32768 but scaling back by 32767 keeps both ends in range: 30000 at volume 0.5
    // becomes about 0.45776, then 15000.
    const float x = std::clamp(static_cast<float>(in) / 32768.0f * volume, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lrint(x * 32767.0f));
}

TEST(AudioMixer, MixesASineAtHalfVolume) {
    auto output = gfx::audio::null_output();
    Mixer& m = output->mixer();
    const auto s = sine(3000);
    auto id = m.load(wav16(s, 1));
    ASSERT_TRUE(id);
    m.play(*id, 0.5f, false);
    // Longer than the mixer's block, and past the sound's end.
    const auto out = render(m, 4000);
    for (std::size_t f = 0; f < 3000; ++f) {
        ASSERT_EQ(out[f * 2], expected(s[f], 0.5f)) << f;
        ASSERT_EQ(out[f * 2 + 1], expected(s[f], 0.5f)) << f;
    }
    for (std::size_t i = 6000; i < 8000; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(m.playing(), 0u);
}

TEST(AudioMixer, LoopsClipsAndControls) {
    auto output = gfx::audio::null_output();
    Mixer& m = output->mixer();
    const std::vector<std::int16_t> loud = {30000, -30000, 30000, -30000};  // two stereo frames
    auto a = m.load(wav16(loud, 2));
    auto b = m.load(wav16(loud, 2));
    ASSERT_TRUE(a && b);
    m.play(*a, 1.0f, true);
    m.play(*b, 1.0f, true);
    auto out = render(m, 5);
    // Two voices at 30000 sum to about 1.83 and clamp to full scale. Five frames from a two-frame
    // clip also need the loop to wrap twice.
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, -32767, 32767, -32767, 32767, -32767, 32767,
                                              -32767, 32767, -32767}));
    m.stop(*b);
    m.set_volume(*a, 0.0f);
    out = render(m, 2);
    EXPECT_EQ(out, (std::vector<std::int16_t>(4, 0)));
    // Volume zero silences a voice without ending it, so the first sound still counts as playing.
    EXPECT_EQ(m.playing(), 1u);
    m.remove(*a);
    EXPECT_EQ(m.playing(), 0u);
    EXPECT_EQ(m.loaded(), 1u);
    m.play(*a, 1.0f, false);  // a removed sound does nothing
    EXPECT_EQ(m.playing(), 0u);
    EXPECT_FALSE(m.load(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
}

TEST(AudioMixer, PlayingAgainRestartsTheVoice) {
    auto output = gfx::audio::null_output();
    Mixer& m = output->mixer();
    const auto s = sine(100);
    auto id = m.load(wav16(s, 1));
    m.play(*id, 1.0f, false);
    render(m, 60);
    m.play(*id, 1.0f, false);
    const auto out = render(m, 1);
    // Without the restart this would be sample 60, which is far from zero, while sample 0 is zero.
    EXPECT_EQ(out[0], expected(s[0], 1.0f));
    EXPECT_EQ(m.playing(), 1u);
}

}  // namespace

namespace {

// The mixing thread renders while the UI thread plays, changes and removes
// sounds: no sound's samples are read after its removal, no lock is lost.
TEST(AudioMixer, RendersWhileSoundsComeAndGo) {
    auto output = gfx::audio::null_output();
    Mixer& m = output->mixer();
    std::atomic<bool> stop{false};
    std::thread mixing([&] {
        std::vector<std::int16_t> out(512 * 2);
        while (!stop.load()) m.render(out.data(), 512);
    });
    const auto s = sine(2000);
    for (int round = 0; round < 300; ++round) {
        auto id = m.load(wav16(s, 1));
        ASSERT_TRUE(id);
        // Even rounds loop and odd ones play once; every third is stopped first, so remove meets
        // both stopped and possibly active voices.
        m.play(*id, 0.5f, round % 2 == 0);
        m.set_volume(*id, 0.25f);
        if (round % 3 == 0) m.stop(*id);
        m.remove(*id);
    }
    stop = true;
    mixing.join();
    EXPECT_EQ(m.playing(), 0u);
    EXPECT_EQ(m.loaded(), 0u);
}

}  // namespace
