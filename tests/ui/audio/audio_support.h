// A fake sound facility, a fake clock and a small install for the engine.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ka/sound.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/audio/inputs.h"
#include "ui/audio/output.h"

namespace audio_test {

namespace fs = std::filesystem;
namespace imp = ui::audio::output::imp;

// A test steers what this reports and whether create() works through `device` and `refusing`
// alone. Both overrides take the lock, because a test may change `device` while the watcher thread
// asks for it.
class FakeFacility final : public imp::Facility {
  public:
    base::Result<std::optional<std::string>, std::string> default_output_id() override {
        std::lock_guard guard(lock);
        return device;
    }
    base::Result<std::unique_ptr<gfx::audio::Output>, std::string> create() override {
        std::lock_guard guard(lock);
        // Refused tries count too, so a test can tell a failed open from no open at all.
        attempts += 1;
        // With no device the check is skipped and an output is still given, so a run without a
        // device has to be found out through default_output_id().
        if (device && refusing.count(*device)) return base::err(std::string("refused"));
        return gfx::audio::null_output();
    }

    std::mutex lock;
    std::optional<std::string> device = std::string("dev-a");
    std::set<std::string> refusing;
    int attempts = 0;
};

// A 16-bit mono sine of `frames` at 44100 Hz.
inline ka::sound::Pcm tone(std::size_t frames, double freq = 440.0) {
    ka::sound::Pcm p{{}, 44100, 1, 16};
    for (std::size_t i = 0; i < frames; ++i) {
        // The amplitude of 9000 stays well inside the 16-bit range, so the cast cannot overflow.
        const auto v = static_cast<std::int16_t>(
            9000 * std::sin(2 * 3.14159265358979 * freq * static_cast<double>(i) / 44100.0));
        // Going through the unsigned type keeps the two's complement bits for the split below: -2
        // becomes 0xFFFE and is stored as FE, FF, low byte first.
        const auto u = static_cast<std::uint16_t>(v);
        p.bytes.push_back(static_cast<std::uint8_t>(u & 0xff));
        p.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return p;
}

inline void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The facility, a fake clock, a save root, the log switch and an install of
// a few effects and tracks.
class AudioFixture : public ::testing::Test {
  protected:
    AudioFixture()
        : save_("MORVEK_SAVE_DIR", (tmp_.path() / "saves").string()),
          log_("MORVEK_AUDIO_LOG", "1"),
          no_audio_("MORVEK_NO_AUDIO", std::nullopt),
          music_("MORVEK_HOLIDAY_MUSIC", std::nullopt),
          hover_("MORVEK_HOLIDAY_HOVER", std::nullopt),
          rate_("MORVEK_MUSIC_RATE", std::nullopt) {
        fake_ = std::make_shared<FakeFacility>();
        imp::set_facility(fake_);
        set_device("dev-a");
        // The engine reads both clocks through these lambdas, so a test moves time just by
        // changing `now_` or `mono_`.
        auto& in = ui::audio::inputs::INPUTS.slot();
        in = ui::audio::inputs::Inputs{};
        in.now = [this] { return now_; };
        in.monotonic = [this] { return mono_; };
        in.frame_dt = 1.0f / 60.0f;
        ui::audio::CUES.slot().clear();
        ui::audio::ON_RELEASE.slot().reset();
        ui::audio::inputs::TRAILER.slot().reset();
        ui::audio::inputs::LANDED = false;
        make_install();
    }
    ~AudioFixture() override {
        // The clock lambdas hold this fixture's address, so they must be gone before it is.
        ui::audio::inputs::INPUTS.slot() = ui::audio::inputs::Inputs{};
        ui::audio::inputs::TRAILER.slot().reset();
    }

    // Changes the facility's answer and also the id the watcher would publish, so the next frame
    // sees the new device without waiting for the watcher thread.
    void set_device(std::optional<std::string> id) {
        {
            std::lock_guard guard(fake_->lock);
            fake_->device = id;
        }
        // The facility's lock was released at the brace above, so the two locks are never held
        // together.
        std::lock_guard guard(imp::CURRENT.lock);
        imp::CURRENT.value = std::make_shared<const std::optional<std::string>>(id);
    }

    // Five effects can load, while `Broken` cannot. Of the five backgrounds, missing.wav is never
    // written and corrupt.wav cannot be decoded, which gives the two kinds of music failure.
    void make_install() {
        const fs::path s = install() / "Sounds";
        // The older game's files end their lines with CR LF.
        testing_support::write_file(install() / "_Sounds.ini",
                                    "[Backgrounds]\r\n"
                                    "BkgMenuMain=menu.wav\r\n"
                                    "BkgMap1=map1.wav\r\n"
                                    "BkgMap2=map2.wav\r\n"
                                    "BkgBattle1=missing.wav\r\n"
                                    "BkgDefeat=corrupt.wav\r\n"
                                    "[SFX-Effects]\r\n"
                                    "InterfaceButtonDown=button.wav\r\n"
                                    "Global-Event-2=ev2.wav\r\n"
                                    "Global-Event-3=ev3.wav\r\n"
                                    "Item-Gold=gold.wav\r\n"
                                    "MainMenuSelect-1=select.wav\r\n"
                                    "Broken=broken.wav\r\n");
        for (const char* name : {"button", "ev2", "ev3", "gold", "select"})
            write_bytes(s / (std::string(name) + ".wav"), tone(2205).to_wav());
        // Each track lasts exactly 3 seconds; tests of track ends and restarts count on that
        // length.
        for (const char* name : {"menu", "map1", "map2"})
            write_bytes(s / (std::string(name) + ".wav"), tone(44100 * 3).to_wav());
        write_bytes(s / "corrupt.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
        write_bytes(s / "broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    }

    fs::path install() const { return tmp_.path() / "game"; }
    fs::path settings_file() const { return tmp_.path() / "saves" / "audio.json"; }

    // Runs `f`, giving what it logged (the log's copy on standard error).
    template <class F>
    static std::string logged(F&& f) {
        // Googletest allows one capture of standard error at a time, so calls of this must not be
        // nested.
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // A result of 0 stands both for a mixer with nothing playing and for no live mixer to ask.
    static std::size_t playing() {
        std::size_t n = 0;
        imp::with_live_mixer([&](gfx::audio::Mixer& m) { n = m.playing(); });
        return n;
    }

    // Members are built in this order: `save_` uses the path of `tmp_`, so `tmp_` has to stay
    // first.
    testing_support::TempDir tmp_;
    testing_support::EnvVar save_, log_, no_audio_, music_, hover_, rate_;
    std::shared_ptr<FakeFacility> fake_;
    // Music lengths and retries of music files run on `now_`, retries of the device on `mono_`.
    double now_ = 100.0;
    double mono_ = 0.0;
};

}  // namespace audio_test
