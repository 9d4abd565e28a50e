// The mixer's 10 ms block with 32 voices (goal: at most 1 % of the block's
// 10 ms on one core), loading an install of 50 effects, and decoding a
// 3-minute Ogg track on the UI thread; each beside a yardstick.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/audio.h"
#include "hub/holiday.h"
#include "ka/sound.h"
#include "ui/audio/engine.h"
#include "ui/audio/output.h"

namespace {

namespace fs = std::filesystem;
namespace imp = ui::audio::output::imp;

// Counted in frames. The output is stereo, so the buffers below hold BLOCK * 2 samples.
constexpr std::size_t BLOCK = gfx::audio::RATE / 100;  // 10 ms

// Makes a 16-bit mono sine whose peak of 8000 is about a quarter of full scale. Each frame is two
// bytes, low byte first.
ka::sound::Pcm tone(std::size_t frames, std::uint32_t rate, double freq) {
    ka::sound::Pcm p{{}, rate, 1, 16};
    p.bytes.reserve(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // The detour over int16_t gives a negative sample its two's complement bits before it is
        // split: -2 becomes 0xFFFE, written as FE FF.
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(
            8000 * std::sin(6.2831853 * freq * static_cast<double>(i) / rate)));
        p.bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
        p.bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return p;
}

void put(const fs::path& path, const std::string& bytes) {
    // Callers may name a file in a folder that does not exist yet, such as Sounds in the install
    // below.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
void put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    put(path, std::string(bytes.begin(), bytes.end()));
}
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder, removed at the end.
struct TempDir {
    fs::path dir;
    TempDir() {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the X characters.
        char name[] = "/tmp/morvek-bench-XXXXXX";
        dir = mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(dir); }
    const fs::path& path() const { return dir; }
};

// Yardstick: summing 32 float blocks of the same size, no volume or clipping.
void BM_SumBlocks32(benchmark::State& state) {
    std::vector<std::vector<float>> in(32, std::vector<float>(BLOCK * 2, 0.25f));
    std::vector<float> out(BLOCK * 2);
    for (auto _ : state) {
        // Cleared on each pass, as the mixer has to begin each block afresh; otherwise the sums
        // would grow from pass to pass.
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& v : in)
            for (std::size_t i = 0; i < out.size(); ++i) out[i] += v[i];
        // Makes the compiler treat the buffer as used, so that it cannot drop the summing as dead
        // work.
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SumBlocks32);

void BM_MixerBlock32Voices(benchmark::State& state) {
    auto output = gfx::audio::null_output();
    gfx::audio::Mixer& m = output->mixer();
    for (int i = 0; i < 32; ++i) {
        // Each voice gets its own second of sound at its own pitch, from 200 to 510 Hz, so the 32
        // voices do not read the same samples. Loading happens before the timed loop.
        auto id = m.load(tone(44100, 44100, 200.0 + 10 * i).to_wav());
        m.play(*id, 0.5f, true);
    }
    std::vector<std::int16_t> out(BLOCK * 2);
    for (auto _ : state) {
        m.render(out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is 0.01 * passes / time, and kInvert turns it over into time per block divided by
    // 10 ms. A block that takes 50 µs shows as 0.005, half a percent; the goal of 1 % is 0.01.
    state.counters["fraction_of_10ms"] = benchmark::Counter(
        1e-2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerBlock32Voices);

// Stands in for the sound system with a fixed device id and an output from null_output(), so the
// engine can be opened and measured without sound hardware.
class NullFacility final : public imp::Facility {
  public:
    base::Result<std::optional<std::string>, std::string> default_output_id() override {
        return std::optional<std::string>("bench");
    }
    base::Result<std::unique_ptr<gfx::audio::Output>, std::string> create() override {
        return gfx::audio::null_output();
    }
};

struct Install {
    TempDir tmp;
    // Built from tmp, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    fs::path dir = tmp.path() / "game";
    Install() {
        std::string ini = "[SFX-Effects]\r\n";
        for (int i = 0; i < 50; ++i) {
            const std::string file = "fx" + std::to_string(i) + ".wav";
            ini += "Fx" + std::to_string(i) + "=" + file + "\r\n";
            // 11025 frames at 22050 Hz are half a second of sound. The name must match the one
            // written into the ini, or the effect would not be found.
            put(dir / "Sounds" / file, tone(22050 / 2, 22050, 300.0 + i).to_wav());
        }
        put(dir / "_Sounds.ini", ini);
    }
};

// Yardstick: reading and decoding the 50 files without resampling or loading.
void BM_Read50Effects(benchmark::State& state) {
    // Written before the loop starts, so creating the 50 files is not part of the measured time.
    Install install;
    for (auto _ : state)
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(
                ka::sound::read_sound(install.dir, "fx" + std::to_string(i) + ".wav", 22050));
}
BENCHMARK(BM_Read50Effects)->Unit(benchmark::kMillisecond);

void BM_Load50Effects(benchmark::State& state) {
    Install install;
    // Set before open(), so that the null facility is the one in place when the engine opens.
    imp::set_facility(std::make_shared<NullFacility>());
    imp::open();
    // The load's log line goes nowhere meanwhile.
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::size_t loaded = 0;
    for (auto _ : state) {
        auto b = ui::audio::Backend::load_dir(install.dir);
        // Read inside the loop because the backend is gone at the end of each pass. A failed load
        // counts as 0, and the value checked afterwards is that of the last pass.
        loaded = b ? b->sounds.size() : 0;
    }
    // Put back before the check below, so that anything reported from there on is visible again.
    dup2(saved, 2);
    close(null);
    close(saved);
    if (loaded != 50) state.SkipWithError("not loaded");
}
BENCHMARK(BM_Load50Effects)->Unit(benchmark::kMillisecond);

// Writes a 3-minute stereo WAV and has the oggenc program turn it into an Ogg file in the same
// temporary folder. The benchmarks must look at ok before they use the file.
struct Track {
    TempDir tmp;
    fs::path ogg = tmp.path() / "track.ogg";
    bool ok = false;
    Track() {
        const fs::path wav = tmp.path() / "track.wav";
        ka::sound::Pcm stereo = tone(44100 * 180, 44100, 220.0);
        ka::sound::Pcm two{{}, 44100, 2, 16};
        two.bytes.reserve(stereo.bytes.size() * 2);
        // Takes one 16-bit sample at a time and writes it for the left and the right channel: the
        // bytes A B become A B A B. The bound i + 1 keeps both bytes of a sample in range.
        for (std::size_t i = 0; i + 1 < stereo.bytes.size(); i += 2)
            for (int c = 0; c < 2; ++c)
                two.bytes.insert(two.bytes.end(), {stereo.bytes[i], stereo.bytes[i + 1]});
        put(wav, two.to_wav());
        const std::string command = "oggenc -Q -o '" + ogg.string() + "' '" + wav.string() + "'";
        // A result other than 0, for example when oggenc is not installed, makes the benchmarks
        // skip instead of measuring a missing file.
        ok = std::system(command.c_str()) == 0;
    }
};

// Yardstick: reading the file's bytes.
void BM_ReadOgg3Min(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the number
    // of passes; the track is encoded only on the first call. Each benchmark that needs a track
    // has one of its own.
    static Track track;
    if (!track.ok) return state.SkipWithError("oggenc failed");
    for (auto _ : state) benchmark::DoNotOptimize(read(track.ogg));
}
BENCHMARK(BM_ReadOgg3Min)->Unit(benchmark::kMillisecond);

// The start hitch of a music track: decoding on the UI thread.
void BM_DecodeOgg3Min(benchmark::State& state) {
    static Track track;
    if (!track.ok) return state.SkipWithError("oggenc failed");
    for (auto _ : state) {
        auto pcm = ui::audio::read_ogg_pcm(track.ogg, hub::HOLIDAY_MUSIC_CAP);
        // Checked on each pass, before pcm is used: a failed decode ends the benchmark with an
        // error and not with a misleadingly short time.
        if (!pcm) return state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pcm->bytes.data());
    }
}
BENCHMARK(BM_DecodeOgg3Min)->Unit(benchmark::kMillisecond);

// The whole start of a 3-minute track: decoding, made WAV and loaded.
void BM_StartOgg3Min(benchmark::State& state) {
    static Track track;
    if (!track.ok) return state.SkipWithError("oggenc failed");
    // The sound goes to the null output, so the time covers the work of starting a track and no
    // device.
    imp::set_facility(std::make_shared<NullFacility>());
    imp::open();
    for (auto _ : state) {
        auto pcm = ui::audio::read_ogg_pcm(track.ogg, hub::HOLIDAY_MUSIC_CAP);
        if (!pcm) return state.SkipWithError("decode failed");
        // Making the WAV is timed on purpose, as it is one of the steps between the file and a
        // loaded sound.
        benchmark::DoNotOptimize(imp::load(pcm->to_wav()));
    }
}
BENCHMARK(BM_StartOgg3Min)->Unit(benchmark::kMillisecond);

// Resampling the same track from 22050 Hz, as the older game's raw music is.
void BM_Resample3MinFrom22050(benchmark::State& state) {
    // One channel of 3,969,000 frames, made once outside the loop. Doubling the rate gives about
    // twice as many.
    const ka::sound::Pcm pcm = tone(22050 * 180, 22050, 220.0);
    // The resampled sound is a temporary that lives until the end of this statement, so the
    // pointer is valid while DoNotOptimize uses it.
    for (auto _ : state) benchmark::DoNotOptimize(pcm.resampled(44100).bytes.data());
}
BENCHMARK(BM_Resample3MinFrom22050)->Unit(benchmark::kMillisecond);

}  // namespace
