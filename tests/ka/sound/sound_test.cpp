/*
 * Checks the sound code from file bytes to samples: WAV and Ogg Vorbis parsing, the choice of a
 * decoder by name, the sound table, the search for a file in the install, and the PCM steps that
 * write WAV and change the rate. Most input is built in memory, where fmt and wav assemble a RIFF
 * file chunk by chunk and tone makes a sine. describe turns a result into one text, good or
 * failed, so one table of cases can hold both kinds. The Ogg tests run the oggenc program, which
 * must be installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ka/ini.h"
#include "ka/sound.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::sound::Pcm;
using Bytes = std::vector<std::uint8_t>;
using testing_support::EnvVar;
using testing_support::TempDir;

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

struct Chunk {
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> size;  // the declared size, when not the body's
};

// A RIFF WAVE file of these chunks, each padded to an even length.
Bytes wav(const std::vector<Chunk>& chunks) {
    // The RIFF size stays 0, so parse_wav has to go by the chunks and the file's real length and
    // not by this field.
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.id.begin(), c.id.end());
        put32(out, c.size.value_or(static_cast<std::uint32_t>(c.body.size())));
        out.insert(out.end(), c.body.begin(), c.body.end());
        // A chunk with a declared size of its own gets no pad byte, so the file ends right after
        // its body and the cut made there can be counted exactly.
        if (c.body.size() % 2 == 1 && !c.size) out.push_back(0);
    }
    return out;
}

// Builds the 16-byte body of a plain format chunk: tag, channels, rate, bytes per second, bytes
// per frame, bits. For 11025 Hz, 2 channels and 8 bits the two derived values are 22050 and 2. At
// a rate of 0xFFFFFFFF the product wraps, which unsigned arithmetic allows.
Chunk fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    put16(b, bits);
    return {"fmt ", b, std::nullopt};
}

Bytes samples16(const std::vector<int>& values) {
    Bytes out;
    for (int v : values) put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    return out;
}

std::vector<int> values16(const Pcm& p) {
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < p.bytes.size(); i += 2) {
        // The narrowing to int16_t brings the sign back: bytes 00 80 give 0x8000, which becomes
        // -32768.
        out.push_back(static_cast<std::int16_t>(p.bytes[i] | (p.bytes[i + 1] << 8)));
    }
    return out;
}

std::string describe(const base::Result<Pcm, ka::KaError>& r) {
    if (!r) return r.error().message();
    return "Pcm(" + std::to_string(r->bytes.size()) + " bytes, " + std::to_string(r->rate) + ", " +
           std::to_string(r->channels) + ", " + std::to_string(r->bits) + ")";
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// --- WAV --------------------------------------------------------------------

TEST(SoundWav, ChunkWalk) {
    const Bytes stereo8 = {1, 2, 3, 4, 5, 6};
    // In both overlong cases 7 bytes are left and a frame is 2 channels of 2 bytes, so 4 bytes
    // survive. A format chunk under 16 bytes is passed over, so the 15-byte one leaves the data
    // with no format. The tag is judged before the bits: tag 3 at 32 bits is reported as not plain
    // PCM. Rates 4000 and 384000 are the ends still taken. The junk size 0xFFFFFFF8 plus its
    // 8-byte header is 2 to the power 32, which would wrap to 0 and stall a 32-bit walk.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {wav({fmt(1, 2, 11025, 8), {"data", stereo8, {}}}), "Pcm(6 bytes, 11025, 2, 8)"},
        {wav({{"LIST", {1, 2, 3}, {}}, fmt(1, 1, 8000, 16), {"data", {1, 2, 3, 4}, {}}}),
         "Pcm(4 bytes, 8000, 1, 16)"},
        // The data runs past the file's end: cut there and to whole frames.
        {wav({fmt(1, 2, 22050, 16), {"data", {1, 2, 3, 4, 5, 6, 7}, 1000}}),
         "Pcm(4 bytes, 22050, 2, 16)"},
        {wav({fmt(1, 2, 22050, 16), {"data", {1, 2, 3, 4, 5, 6, 7}, 0xFFFFFFFF}}),
         "Pcm(4 bytes, 22050, 2, 16)"},
        // A later format replaces the first; a short one is skipped.
        {wav({fmt(1, 2, 22050, 16),
              fmt(1, 1, 11025, 8),
              {"fmt ", {1, 0, 1, 0}, {}},
              {"data", {9, 9, 9}, {}}}),
         "Pcm(3 bytes, 11025, 1, 8)"},
        {wav({{"data", {1, 2}, {}}, fmt(1, 1, 8000, 16)}), "sound: WAV data before its format"},
        {wav({{"fmt ", Bytes(15, 1), {}}, {"data", {1, 2}, {}}}),
         "sound: WAV data before its format"},
        {wav({fmt(1, 1, 8000, 24), {"data", {1, 2, 3}, {}}}), "sound: unsupported WAV format"},
        {wav({fmt(3, 1, 8000, 32), {"data", {1, 2, 3, 4}, {}}}), "sound: WAV is not plain PCM"},
        {wav({fmt(0xFFFE, 2, 44100, 16)}), "sound: WAV is not plain PCM"},
        {wav({fmt(1, 3, 8000, 16)}), "sound: unsupported WAV format"},
        {wav({fmt(1, 1, 0, 16)}), "sound: unsupported WAV format"},
        // Rates a resampler would turn into gigabytes, or that no sound has.
        {wav({fmt(1, 1, 1, 16), {"data", {1, 2, 3, 4}, {}}}), "sound: unsupported WAV format"},
        {wav({fmt(1, 2, 3999, 8), {"data", {1, 2}, {}}}), "sound: unsupported WAV format"},
        {wav({fmt(1, 2, 4000, 8), {"data", {1, 2}, {}}}), "Pcm(2 bytes, 4000, 2, 8)"},
        {wav({fmt(1, 1, 384000, 16), {"data", {1, 2}, {}}}), "Pcm(2 bytes, 384000, 1, 16)"},
        {wav({fmt(1, 1, 384001, 16), {"data", {1, 2}, {}}}), "sound: unsupported WAV format"},
        {wav({fmt(1, 1, 10000000, 16), {"data", {1, 2}, {}}}), "sound: unsupported WAV format"},
        {wav({fmt(1, 1, 0xFFFFFFFF, 16), {"data", {1, 2}, {}}}), "sound: unsupported WAV format"},
        {wav({fmt(1, 1, 8000, 16)}), "sound: WAV has no data"},
        {wav({fmt(1, 1, 8000, 16), {"junk", {}, 0xFFFFFFF8}}), "sound: WAV has no data"},
        {wav({}), "sound: WAV has no data"},
        {Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "not a WAV file (bad magic bytes)"},
        {Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "not a WAV file (bad magic bytes)"},
    };
    for (const auto& [file, text] : cases)
        EXPECT_EQ(describe(ka::sound::parse_wav(file)), text) << text;
    // describe shows only the length, so this compares the samples themselves.
    EXPECT_EQ(ka::sound::parse_wav(wav({fmt(1, 2, 11025, 8), {"data", stereo8, {}}}))->bytes,
              stereo8);
}

TEST(SoundDecode, ByExtension) {
    const Bytes riff = wav({fmt(1, 1, 8000, 8), {"data", {7}, {}}});
    const Bytes odd = {1, 2, 3, 4, 5};
    // Only .raw and .ogg, in any letter case, pick a decoder of their own; the other names, also
    // the one with no extension, are parsed as WAV. Raw bytes have no header, so they take the
    // caller's rate, and 5 bytes are cut to two 16-bit samples.
    const std::vector<std::tuple<std::string, Bytes, std::string>> cases = {
        {"music.raw", odd, "Pcm(4 bytes, 16000, 1, 16)"},
        {"MUSIC.RAW", odd, "Pcm(4 bytes, 16000, 1, 16)"},
        {"empty.raw", {}, "Pcm(0 bytes, 16000, 1, 16)"},
        {"a.wav", riff, "Pcm(1 bytes, 8000, 1, 8)"},
        {"a.wave", riff, "Pcm(1 bytes, 8000, 1, 8)"},
        {"noext", riff, "Pcm(1 bytes, 8000, 1, 8)"},
        {"a.rawx", odd, "not a WAV file (bad magic bytes)"},
        {"a.OgG", riff, "sound: bad Ogg Vorbis: "},
    };
    for (const auto& [name, bytes, text] : cases) {
        const std::string got = describe(ka::sound::decode(name, bytes, 16000));
        EXPECT_EQ(got.substr(0, text.size()), text) << name;
    }
}

TEST(SoundDecode, RawRateFromTheEnvironment) {
    // Spaces and tabs around the number and one plus sign are allowed, and 4000 to 192000 are
    // accepted with both ends. The other values, including a number too big for 32 bits, fall back
    // to 22050 with no error.
    const std::vector<std::pair<std::optional<std::string>, std::uint32_t>> cases = {
        {std::nullopt, 22050}, {" 44100 \t", 44100}, {"+16000", 16000},      {"4000", 4000},
        {"192000", 192000},    {"3999", 22050},      {"192001", 22050},      {"-8000", 22050},
        {"44.1k", 22050},      {"", 22050},          {"99999999999", 22050}, {"++8000", 22050},
    };
    for (const auto& [value, rate] : cases) {
        EnvVar env("MORVEK_MUSIC_RATE", value);
        EXPECT_EQ(ka::sound::raw_rate_from_env(), rate) << value.value_or("(unset)");
    }
}

// --- The sound table --------------------------------------------------------

TEST(SoundTable, FromIni) {
    // The rules differ by level. A repeated section replaces the earlier one whole, which is why
    // BkgMenuMain is gone, whereas a repeated key keeps both lines and lookup takes the first, so
    // effects has 4 entries and strike.wav wins. An empty value drops its key. Section names must
    // match in case.
    const auto ini = ka::ini::Ini::parse(
        "[Backgrounds]\nBkgMenuMain=old.wav\n[SFX-Effects]\nSpell-Good=good.wav\nОгонь=fire.wav\n"
        "Battle-Strike=strike.wav\nBattle-Strike=second.wav\n[Backgrounds]\nBkgMap1=map1.raw\n"
        "BkgMap3=\nBkgTriumph=triumph.ogg\n[backgrounds]\nBkgLower=lower.wav\n");
    const auto table = ka::sound::SoundTable::from_ini(ini);
    using E = ka::sound::SoundEntry;
    EXPECT_EQ(table.backgrounds,
              (std::vector<E>{{"BkgMap1", "map1.raw"}, {"BkgTriumph", "triumph.ogg"}}));
    EXPECT_EQ(table.effects.size(), 4u);
    EXPECT_EQ(table.background("bkgmap1"), "map1.raw");
    EXPECT_EQ(table.background("BkgMap3"), std::nullopt);
    EXPECT_EQ(table.background("BkgMenuMain"), std::nullopt);
    EXPECT_EQ(table.background("BkgLower"), std::nullopt);
    EXPECT_EQ(table.effect("spell-good"), "good.wav");
    EXPECT_EQ(table.effect("BATTLE-STRIKE"), "strike.wav");
    EXPECT_EQ(table.effect("Огонь"), "fire.wav");
    // Lookup folds case for ASCII letters only, so the Cyrillic capital matters.
    EXPECT_EQ(table.effect("огонь"), std::nullopt);

    const auto none = ka::sound::SoundTable::from_ini(ka::ini::Ini::parse("[Other]\nA=b\n"));
    EXPECT_TRUE(none.backgrounds.empty());
    EXPECT_TRUE(none.effects.empty());
}

TEST(SoundTable, ReadFromTheInstall) {
    TempDir dir;
    EXPECT_FALSE(ka::sound::read_table(dir.path()));
    // Windows-1251 text, found in any letter case.
    testing_support::write_file(dir / "_SOUNDS.INI", "[SFX-Effects]\r\n\xcf\xf0\xe8=hello.wav\r\n");
    const auto table = ka::sound::read_table(dir.path());
    ASSERT_TRUE(table) << table.error();
    // The bytes CF F0 E8 come back as UTF-8, so lookups work with ordinary source strings.
    EXPECT_EQ(table->effect("При"), "hello.wav");
}

// --- Finding one sound --------------------------------------------------------

// A WAV file of `frames` 16-bit samples of a sine at `rate` with `channels`.
Pcm tone(std::uint32_t rate, std::uint16_t channels, std::size_t frames) {
    Pcm p{{}, rate, channels, 16};
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            put16(p.bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                               8000 * std::sin(static_cast<double>(i) * 0.05 * (c + 1)))));
        }
    }
    return p;
}

// The Ogg Vorbis file that oggenc makes of the sound.
Bytes ogg_of(const Pcm& pcm, const TempDir& dir) {
    // Each call overwrites in.wav and out.ogg in dir, so the bytes are read back before returning.
    // An empty result stands for a failed run.
    const fs::path in = dir / "in.wav";
    const fs::path out = dir / "out.ogg";
    write_bytes(in, pcm.to_wav());
    const std::string command = "oggenc -Q -o '" + out.string() + "' '" + in.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    const std::string text = testing_support::read_file(out);
    return Bytes(text.begin(), text.end());
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected.
std::uint32_t ogg_crc(const Bytes& page) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        // Bits go in from the top, highest first, starting from 0 and with no final inversion, so
        // the common reflected CRC-32 would give other values.
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int i = 0; i < 8; ++i) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The file with its identification header's sample rate replaced.
Bytes with_rate(Bytes ogg, std::uint32_t rate) {
    // Byte 26 of a page counts the entries of the segment table that starts at byte 27, and their
    // sum is the body length. One segment of 30 bytes puts the body at 28 and the page end at 58.
    const std::size_t segments = ogg[26];
    std::size_t body = 27 + segments;
    std::size_t length = body;
    for (std::size_t i = 0; i < segments; ++i) length += ogg[27 + i];
    // In the packet, 7 bytes of type and name, 4 of version and 1 of channels come before the
    // rate, hence offset 12.
    for (int i = 0; i < 4; ++i) ogg[body + 12 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    // The checksum is defined over the page with its own field zeroed. Without a right value the
    // page would be rejected before its rate is looked at.
    for (int i = 0; i < 4; ++i) ogg[22 + i] = 0;
    const std::uint32_t crc =
        ogg_crc(Bytes(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(length)));
    for (int i = 0; i < 4; ++i) ogg[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return ogg;
}

TEST(SoundOgg, DecodesOggencOutput) {
    TempDir dir;
    const Bytes mono = ogg_of(tone(8000, 1, 800), dir);
    ASSERT_FALSE(mono.empty()) << "oggenc (package vorbis-tools) failed";
    const auto pcm = ka::sound::parse_ogg(mono);
    ASSERT_TRUE(pcm) << pcm.error();
    EXPECT_EQ(pcm->rate, 8000u);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->bits, 16);
    EXPECT_EQ(pcm->bytes.size(), 1600u);

    const auto stereo = ka::sound::parse_ogg(ogg_of(tone(22050, 2, 500), dir));
    ASSERT_TRUE(stereo) << stereo.error();
    EXPECT_EQ(describe(stereo), "Pcm(2000 bytes, 22050, 2, 16)");

    const auto silent = ka::sound::parse_ogg(ogg_of(tone(11025, 2, 0), dir));
    EXPECT_EQ(describe(silent), "Pcm(0 bytes, 11025, 2, 16)");

    EXPECT_EQ(describe(ka::sound::parse_ogg(ogg_of(tone(44100, 6, 100), dir))),
              "sound: Ogg Vorbis at 44100 Hz with 6 channels");

    // Only the rate in the header changes, so the limits 4000 and 192000 can be tried without
    // encoding at such rates. The accepted one keeps its 1600 bytes because the number of samples
    // is the same.
    EXPECT_EQ(describe(ka::sound::parse_ogg(with_rate(mono, 2000))),
              "sound: Ogg Vorbis at 2000 Hz with 1 channels");
    EXPECT_EQ(describe(ka::sound::parse_ogg(with_rate(mono, 192001))),
              "sound: Ogg Vorbis at 192001 Hz with 1 channels");
    EXPECT_EQ(describe(ka::sound::parse_ogg(with_rate(mono, 4000))).substr(0, 20),
              "Pcm(1600 bytes, 4000");

    const Bytes riff = tone(8000, 1, 10).to_wav();
    const std::string bad = describe(ka::sound::parse_ogg(riff));
    EXPECT_EQ(bad.rfind("sound: bad Ogg Vorbis: ", 0), 0u) << bad;
    EXPECT_EQ(describe(ka::sound::parse_ogg({})).rfind("sound: bad Ogg Vorbis: ", 0), 0u);
    Bytes cut = mono;
    cut.resize(cut.size() / 2);
    const auto truncated = ka::sound::parse_ogg(cut);
    // Half a file may be refused or give the part that could be decoded; both are accepted, but
    // not the full length.
    if (truncated) {
        EXPECT_LT(truncated->bytes.size(), 1600u);
    }
}

TEST(SoundRead, OggFirstThenTheNamedFile) {
    TempDir dir;
    const Bytes raw = {1, 2, 3, 4, 5, 6, 7};
    write_bytes(dir / "SOUNDS" / "Music1.RAW", raw);
    EXPECT_EQ(describe(ka::sound::read_sound(dir.path(), "music1.raw", 16000)),
              "Pcm(6 bytes, 16000, 1, 16)");

    // A same-stem Ogg file wins, also when it is corrupt.
    TempDir enc;
    write_bytes(dir / "SOUNDS" / "music1.ogg", ogg_of(tone(8000, 1, 400), enc));
    EXPECT_EQ(describe(ka::sound::read_sound(dir.path(), "music1.raw", 16000)),
              "Pcm(800 bytes, 8000, 1, 16)");
    write_bytes(dir / "SOUNDS" / "music1.ogg", raw);
    EXPECT_EQ(describe(ka::sound::read_sound(dir.path(), "music1.raw", 16000))
                  .rfind("sound: bad Ogg Vorbis: ", 0),
              0u);

    // Only the stem names the Ogg candidate; the second try keeps the folder.
    const Bytes boom = wav({fmt(1, 1, 11025, 8), {"data", {1, 2, 3}, {}}});
    write_bytes(dir / "SOUNDS" / "FX" / "Boom.wav", boom);
    EXPECT_EQ(describe(ka::sound::read_sound(dir.path(), "Fx/boom.wav", 16000)),
              "Pcm(3 bytes, 11025, 1, 8)");
    // boom.ogg lies directly in SOUNDS and not in FX, and is still found for Fx/boom.wav: 100
    // frames give the 200 bytes.
    write_bytes(dir / "SOUNDS" / "boom.ogg", ogg_of(tone(8000, 1, 100), enc));
    EXPECT_EQ(describe(ka::sound::read_sound(dir.path(), "Fx/boom.wav", 16000)),
              "Pcm(200 bytes, 8000, 1, 16)");

    EXPECT_FALSE(ka::sound::read_sound(dir.path(), "missing.wav", 16000));
}

TEST(SoundRead, TableValuesStayInsideTheInstall) {
    TempDir dir;
    const Bytes boom = wav({fmt(1, 1, 11025, 8), {"data", {1, 2, 3}, {}}});
    write_bytes(dir / "secret.wav", boom);
    write_bytes(dir / "game" / "Sounds" / "keep.wav", boom);
    const fs::path install = dir / "game";
    EXPECT_TRUE(ka::sound::read_sound(install, "keep.wav", 16000));
    // The two relative paths lead to the file from Sounds and from the install folder. The
    // absolute one matters because joining an fs::path with an absolute path discards the left
    // side.
    for (const std::string& value : std::vector<std::string>{"../../secret.wav", "../secret.wav",
                                                             (dir / "secret.wav").string()}) {
        EXPECT_FALSE(ka::sound::read_sound(install, value, 16000)) << value;
    }
}

// --- PCM ------------------------------------------------------------------

TEST(SoundPcm, DurationAndWav) {
    const Pcm odd{{10, 20, 30}, 8000, 1, 8};
    // 3 bytes of data get one pad byte, which counts in the RIFF size, 36 + 3 + 1 = 40, but not in
    // the data size of 3. 0x1F40 is 8000.
    const Bytes expect = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                          'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                          0x40, 0x1F, 0,   0,   0x40, 0x1F, 0, 0, 1,   0,   8,   0,
                          'd',  'a',  't', 'a', 3,    0,    0, 0, 10,  20,  30,  0};
    EXPECT_EQ(odd.to_wav(), expect);
    EXPECT_EQ(ka::sound::parse_wav(odd.to_wav()), odd);

    // A trailing partial frame is left out.
    const Pcm stereo{{1, 2, 3, 4, 5, 6}, 44100, 2, 16};
    // 6 bytes hold one whole 4-byte frame, so the file is 44 + 4 = 48 bytes. Bytes per second are
    // 44100 * 4 = 176400, which needs three bytes.
    const Bytes w = stereo.to_wav();
    ASSERT_EQ(w.size(), 48u);
    EXPECT_EQ(w[4], 40);
    EXPECT_EQ(w[28] | (w[29] << 8) | (w[30] << 16), 176400);
    EXPECT_EQ(w[32], 4);
    EXPECT_EQ(w[40], 4);
    EXPECT_EQ(stereo.duration(), 1.0 / 44100);

    // Zero fields count as 1, so nothing is divided by 0: 10 bytes are 5 frames at 1 Hz, then 10
    // frames of 1 byte.
    EXPECT_EQ((Pcm{Bytes(10), 0, 1, 16}).duration(), 5.0);
    EXPECT_EQ((Pcm{Bytes(10), 0, 0, 0}).duration(), 10.0);
}

struct Shape {
    std::uint32_t src;
    std::uint32_t dst;
    std::uint16_t channels;
    std::uint16_t bits;
    std::size_t bytes;
    std::size_t out_bytes;
};

// Output frames are whole input frames times dst over src, rounded down, at 2 bytes per channel.
// So 960 mono bytes are 480 frames, 480 * 44100 / 48000 = 441, and 882 bytes. The 24-bit row has 3
// frames, which double to 6 and take 12 bytes. With 0 channels and 8 bits a frame is 1 byte and is
// written as one channel: 9 frames, 18 out, 36 bytes. A zero rate on either side gives no samples.
TEST(SoundPcm, ResampledShapes) {
    const std::vector<Shape> cases = {
        {22050, 44100, 2, 16, 400, 800},
        {48000, 44100, 1, 16, 960, 882},
        {44100, 44100, 2, 8, 10, 20},
        {0, 44100, 1, 16, 100, 0},
        {22050, 44100, 1, 16, 0, 0},
        {22050, 44100, 2, 16, 3, 0},  // less than one frame
        {44100, 22050, 1, 16, 2, 0},  // frames × dst < src
        {22050, 0, 1, 16, 100, 0},
        // Frames of fewer than 2 bytes per channel are never read as 16 bits.
        {22050, 44100, 1, 0, 9, 0},
        {22050, 44100, 2, 4, 9, 0},
        {22050, 44100, 1, 12, 9, 0},
        {22050, 44100, 0, 16, 9, 0},
        {22050, 44100, 0, 8, 9, 36},
        {22050, 44100, 1, 24, 9, 12},
    };
    for (const Shape& c : cases) {
        const Pcm in{Bytes(c.bytes, 0x40), c.src, c.channels, c.bits};
        const Pcm out = in.resampled(c.dst);
        EXPECT_EQ(out.rate, c.dst);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.bits, 16);
        EXPECT_EQ(out.bytes.size(), c.out_bytes)
            << c.src << "→" << c.dst << " bits " << c.bits << " ch " << c.channels;
    }
}

// 8-bit samples are unsigned around 128 and are scaled by 256, so 255 gives 127 * 256 = 32512 and
// 0 gives -32768.
TEST(SoundPcm, ResampledValues) {
    // A constant stays constant: the weights of every phase sum to 1.
    for (const auto& [src, dst] : {std::pair{22050u, 44100u}, {48000u, 44100u}, {44100u, 11025u}}) {
        const Pcm flat{samples16(std::vector<int>(300, 8000)), src, 1, 16};
        for (int v : values16(flat.resampled(dst))) ASSERT_NEAR(v, 8000, 1) << src << "→" << dst;
    }

    // Equal rates copy within rounding.
    std::mt19937 rng(5);
    std::vector<int> noise(200);
    // The range -30000 to 29999 stays clear of clipping, and the fixed seed repeats the same noise
    // on each run.
    for (int& v : noise) v = static_cast<int>(rng() % 60000) - 30000;
    const std::vector<int> copy = values16(Pcm{samples16(noise), 32000, 2, 16}.resampled(32000));
    ASSERT_EQ(copy.size(), noise.size());
    for (std::size_t i = 0; i < copy.size(); ++i) ASSERT_NEAR(copy[i], noise[i], 1) << i;

    // 8-bit in, 16-bit out.
    EXPECT_EQ(values16(Pcm{{128, 255, 0}, 8000, 1, 8}.resampled(8000)),
              (std::vector<int>{0, 32512, -32768}));

    // Doubling: odd outputs take the Lanczos weights at 0.5 of an impulse.
    std::vector<int> impulse(21, 0);
    impulse[10] = 16384;
    const std::vector<int> up = values16(Pcm{samples16(impulse), 22050, 1, 16}.resampled(44100));
    ASSERT_EQ(up.size(), 42u);
    // The Lanczos kernel of width 4, sinc(x) times sinc(x / 4). It divides by x squared, which is
    // not 0 here because x is always a whole number less a half.
    auto lanczos = [](double x) {
        const double px = 3.141592653589793 * x;
        return 4 * std::sin(px) * std::sin(px / 4) / (px * px);
    };
    double sum = 0;
    for (int j = -3; j <= 4; ++j) sum += lanczos(j - 0.5);
    for (int m = 0; m < 21; ++m) {
        // Output 2m + 1 lies at input m + 0.5 and draws on inputs m - 3 to m + 4, so the impulse
        // at 10 is tap 10 - m and reaches m from 6 to 13. Output 2m falls on an input frame, which
        // alone has weight.
        const int j = 10 - m;
        const double w = j >= -3 && j <= 4 ? lanczos(j - 0.5) / sum : 0.0;
        EXPECT_NEAR(up[2 * m + 1], 16384 * w, 1) << m;
        EXPECT_NEAR(up[2 * m], m == 10 ? 16384 : 0, 1) << m;
    }

    // 48,000 to 44,100: the kernel is widened (hw 5), so positions past
    // 0.646 reach 5 input frames ahead.
    const std::vector<int> down =
        values16(Pcm{samples16(std::vector<int>(100, 0)), 48000, 1, 16}.resampled(44100));
    ASSERT_EQ(down.size(), 91u);
    std::vector<int> spike(100, 0);
    spike[50] = 20000;
    const std::vector<int> narrow = values16(Pcm{samples16(spike), 48000, 1, 16}.resampled(44100));
    bool reached = false;
    for (std::uint64_t k = 0; k < narrow.size(); ++k) {
        // Whole-number arithmetic finds the input position exactly. Output 42 lies at 45.714, base
        // 45 with fraction 0.714, so the spike at 50 is 4.286 away and inside the widened reach of
        // about 4.354. A kernel left at width 4 would give 0 there.
        const std::uint64_t base = k * 48000 / 44100;
        const double frac = static_cast<double>(k * 48000 % 44100) / 44100;
        if (base + 5 == 50 && frac > 0.7) {
            EXPECT_NE(narrow[k], 0) << k;
            reached = true;
        }
        if (base + 6 <= 50 || base >= 55) {
            EXPECT_EQ(narrow[k], 0) << k;
        }
    }
    // Without this the loop could pass with the non-zero check not run at all.
    EXPECT_TRUE(reached);

    // Clipping: the ringing of a full-scale step is clamped, never wrapped.
    std::vector<int> step(40, -32768);
    for (int i = 20; i < 40; ++i) step[i] = 32767;
    const std::vector<int> clipped = values16(Pcm{samples16(step), 22050, 1, 16}.resampled(44100));
    EXPECT_EQ(*std::max_element(clipped.begin(), clipped.end()), 32767);
    EXPECT_EQ(*std::min_element(clipped.begin(), clipped.end()), -32768);
    // Overshoot beside the step passes the 16-bit range; if it wrapped, 32768 would turn into
    // -32768 and fail the sign checks. Outputs 38 and 39, right at the step, are left out.
    for (std::size_t i = 0; i < 38; ++i) EXPECT_LT(clipped[i], 0) << i;
    for (std::size_t i = 40; i < 80; ++i) EXPECT_GT(clipped[i], 0) << i;
}

}  // namespace
