/*
 * The sound tests build small 16-bit sounds in memory, pass them to mix_wav as items of limit,
 * sound, start and gain, and compare the returned bytes with a WAV put together here from header()
 * and the expected frames. Limits and starts are in seconds. Because whole byte vectors are
 * compared, a change in rounding, clamping or header layout shows up at once; the resampling test
 * alone allows a small tolerance. The last test covers SoundLog, which keeps frame numbers and
 * turns them into seconds when starts() is given a rate.
 */
#include "trailer/sound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 48000 Hz 16-bit sound of these frames, each `channels` samples.
ka::sound::Pcm pcm(std::uint16_t channels, const std::vector<std::int16_t>& samples) {
    // Samples are stored low byte first, with the channels of a frame side by side. The cast to
    // unsigned before the shift gives the plain high byte of a negative sample: -200 is 0xFF38 and
    // becomes 38 FF.
    ka::sound::Pcm p;
    p.rate = trailer::MIX_RATE;
    p.channels = channels;
    p.bits = 16;
    for (std::int16_t s : samples) {
        p.bytes.push_back(static_cast<std::uint8_t>(s));
        p.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return p;
}

ka::sound::Pcm constant(std::int16_t value, std::size_t frames) {
    return pcm(1, std::vector<std::int16_t>(frames, value));
}

// The header of a mix of `frames` frames.
Bytes header(std::uint32_t frames) {
    // A frame takes 4 bytes, two sides of 16 bits. The RIFF size leaves out the first 8 bytes of
    // the file, so it is 44 - 8 = 36 plus the data: 3 frames give data 12 and riff 48.
    const std::uint32_t data = 4 * frames, riff = 36 + data;
    // The sizes at offsets 4 and 40 stay zero here and are filled in, low byte first, by the loop
    // below.
    Bytes h = {'R',  'I',  'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
               ' ',  16,   0,   0,   0,  1, 0,   2,   0,   0x80, 0xBB, 0,   0,   0x00, 0xEE,
               0x02, 0x00, 4,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        h[40 + i] = static_cast<std::uint8_t>(data >> (8 * i));
    }
    return h;
}

// The header followed by these (left, right) frames.
Bytes wav(const std::vector<std::pair<std::int16_t, std::int16_t>>& frames) {
    Bytes out = header(static_cast<std::uint32_t>(frames.size()));
    for (auto [l, r] : frames)
        for (std::int16_t v : {l, r}) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        }
    return out;
}

// The left and right samples of frame `k` of a mix.
std::pair<std::int16_t, std::int16_t> frame(const Bytes& mix, std::size_t k) {
    // Copying 4 bytes avoids a misaligned read and takes the samples in the host's byte order,
    // which must be little-endian to match the file. There is no bounds check, so callers first
    // assert the size of the mix.
    std::int16_t lr[2];
    std::memcpy(lr, mix.data() + 44 + 4 * k, 4);
    return {lr[0], lr[1]};
}

constexpr double F = 1.0 / trailer::MIX_RATE;  // one mix frame, in seconds

TEST(TrailerMix, NoTimeIsAHeaderAlone) {
    // Written out in full, so the empty mix is checked without relying on header(). A length of
    // 0.4 frames rounds to none, and a negative length counts as none.
    const Bytes golden = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W',  'A',  'V',
                          'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,    1,    0,
                          2,   0,   0x80, 0xBB, 0,   0,   0x00, 0xEE, 0x02, 0x00, 4,
                          0,   16,  0,    'd',  'a', 't', 'a',  0,    0,    0,    0};
    const auto sound = constant(1000, 10);
    for (double d : {0.0, -1.0, 0.4 * F})
        EXPECT_EQ(trailer::mix_wav({{std::nullopt, sound, 0, 0.9f}}, d), golden) << d;
    EXPECT_EQ(trailer::mix_wav({}, 0), golden);
}

TEST(TrailerMix, SamplesAreScaledCutTowardZeroAndClampedWhenWritten) {
    // With a gain of 0.9, -1001 becomes -900.9 and is written as -900, and 1 becomes 0.9 and is
    // written as 0; rounding to nearest would give -901 and 1. A mono sample goes to both sides.
    const auto mono = pcm(1, {1000, -1001, 32767, -32768, 1});
    EXPECT_EQ(trailer::mix_wav({{std::nullopt, mono, 0, 0.9f}}, 5 * F),
              wav({{900, 900}, {-900, -900}, {29490, 29490}, {-29491, -29491}, {0, 0}}));
    // Two full-scale sounds overlap past the 16-bit range and are written at its ends.
    const auto high = constant(32767, 2), low = constant(-32768, 2);
    // Here 29490 + 29490 = 58980 is above 32767, and the low pair sums to about -58982, below
    // -32768.
    EXPECT_EQ(trailer::mix_wav({{std::nullopt, high, 0, 0.9f},
                                {std::nullopt, high, 0, 0.9f},
                                {std::nullopt, low, 2 * F, 0.9f},
                                {std::nullopt, low, 2 * F, 0.9f}},
                               4 * F),
              wav({{32767, 32767}, {32767, 32767}, {-32768, -32768}, {-32768, -32768}}));
    // A huge gain saturates each product and the sum instead of wrapping.
    EXPECT_EQ(
        trailer::mix_wav({{std::nullopt, high, 0, 1e30f}, {std::nullopt, high, 0, 1e30f}}, 1 * F),
        wav({{32767, 32767}}));
}

TEST(TrailerMix, StereoSoundsKeepTheirSides) {
    // The second item starts at frame 1, so that frame adds up to 300 + 10 and -400 + 20. From
    // three channels the first two are used: 30 and 60 appear nowhere in the mix.
    const auto stereo = pcm(2, {100, -200, 300, -400});
    const auto three = pcm(3, {10, 20, 30, 40, 50, 60});
    EXPECT_EQ(
        trailer::mix_wav({{std::nullopt, stereo, 0, 1.0f}, {std::nullopt, three, F, 1.0f}}, 3 * F),
        wav({{100, -200}, {310, -380}, {40, 50}}));
}

TEST(TrailerMix, ItemsArePlacedCutAndLimited) {
    const auto four = pcm(1, {1000, 2000, 3000, 4000});
    struct Case {
        const char* name;
        std::optional<double> limit;
        double start;
        std::vector<std::pair<std::int16_t, std::int16_t>> want;
    };
    // The sound has four frames and the mix three, so even the first row loses the 4000. A start
    // of -5 seconds still plays the first sample instead of skipping five seconds of sound. A
    // start of 1e30 seconds lies beyond any 64-bit frame number and must still give silence.
    const Case cases[] = {
        {"from the start", std::nullopt, 0, {{1000, 1000}, {2000, 2000}, {3000, 3000}}},
        {"running past the end is cut", std::nullopt, 1 * F, {{0, 0}, {1000, 1000}, {2000, 2000}}},
        {"a negative start begins at frame 0",
         std::nullopt,
         -5,
         {{1000, 1000}, {2000, 2000}, {3000, 3000}}},
        {"starting at the end adds nothing", std::nullopt, 3 * F, {{0, 0}, {0, 0}, {0, 0}}},
        {"starting after it neither", std::nullopt, 1e30, {{0, 0}, {0, 0}, {0, 0}}},
        {"a limit of two frames", 2 * F, 0, {{1000, 1000}, {2000, 2000}, {0, 0}}},
        {"a negative limit uses nothing", -1.0, 0, {{0, 0}, {0, 0}, {0, 0}}},
        {"a limit past the sound", 10.0, 0, {{1000, 1000}, {2000, 2000}, {3000, 3000}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trailer::mix_wav({{c.limit, four, c.start, 1.0f}}, 3 * F), wav(c.want)) << c.name;
    // The length rounds half away from zero: 2.5 frames make 3.
    ASSERT_EQ(2.5 * F * trailer::MIX_RATE, 2.5);
    EXPECT_EQ(trailer::mix_wav({}, 2.5 * F).size(), 44u + 12u);
}

TEST(TrailerMix, AHalfSecondLimitUses24000Frames) {
    // Half a second is 0.5 * 48000 = 24000 frames, so the last 6000 of the 30000 are dropped:
    // frame 23999 still sounds and frame 24000 is silent.
    const auto sound = constant(1000, 30000);
    const Bytes mix = trailer::mix_wav({{0.5, sound, 0, 0.9f}}, 1.0);
    ASSERT_EQ(mix.size(), 44u + 4u * 48000u);
    EXPECT_EQ(Bytes(mix.begin(), mix.begin() + 44), header(48000));
    EXPECT_EQ(frame(mix, 0), (std::pair<std::int16_t, std::int16_t>{900, 900}));
    EXPECT_EQ(frame(mix, 23999), (std::pair<std::int16_t, std::int16_t>{900, 900}));
    EXPECT_EQ(frame(mix, 24000), (std::pair<std::int16_t, std::int16_t>{0, 0}));
}

TEST(TrailerMix, OtherRatesAreResampledFirst) {
    // One second at 24000 Hz fills one second of the mix, not its first half.
    ka::sound::Pcm slow = constant(1000, 24000);
    // Changes the rate that pcm() set, leaving the samples alone. Without resampling they would
    // run out at mix frame 24000, and frame 40000, checked below, would be silent.
    slow.rate = 24000;
    const Bytes mix = trailer::mix_wav({{std::nullopt, slow, 0, 1.0f}}, 1.0);
    ASSERT_EQ(mix.size(), 44u + 4u * 48000u);
    EXPECT_NEAR(frame(mix, 40000).first, 1000, 2);
    EXPECT_NEAR(frame(mix, 40000).second, 1000, 2);
}

TEST(TrailerSoundLog, StartsAreFramesOverTheRate) {
    trailer::SoundLog log;
    log.push(0, {trailer::LoggedSound::Effect{"a.wav"}});
    log.push(30, {trailer::LoggedSound::Music{"m.ogg"}});
    log.push(61, {trailer::LoggedSound::Effect{"b.wav"}});
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[1], (trailer::SoundEntry{30, {trailer::LoggedSound::Music{"m.ogg"}}}));
    const auto starts = log.starts(60);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].first, 0.0);
    EXPECT_EQ(starts[1].first, 0.5);
    EXPECT_EQ(starts[2].first, 61.0 / 60.0);
    // The addresses are equal because starts() refers to the log's own sounds instead of copying
    // them, so its result must not outlive the log.
    EXPECT_EQ(&starts[1].second.get(), &log.entries[1].sound);
    // A rate of 0 counts as 1.
    EXPECT_EQ(log.starts(0)[2].first, 61.0);
}

}  // namespace
