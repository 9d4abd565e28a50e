// The engine on SDL's own audio drivers, without a sound server: the dummy
// driver, and the disk driver (in a child run, since SDL picks its driver
// once a process).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ui/audio/audio_support.h"
#include "ui/audio/engine.h"

namespace {

using namespace audio_test;
using ui::audio::Audio;
using ui::audio::Cue;
using ui::jukebox::Mood;

class SdlAudio : public AudioFixture {
  protected:
    // SDL's facility, with the watcher's view of the default device in step.
    void use_sdl() {
        imp::set_facility(imp::sdl_facility());
        auto id = imp::default_output_id();
        ASSERT_TRUE(id) << id.error();
        std::lock_guard guard(imp::CURRENT.lock);
        imp::CURRENT.value = std::make_shared<const std::optional<std::string>>(*id);
    }

    // The fixture's install with a raw and an Ogg effect (made by oggenc).
    bool add_raw_and_ogg() {
        const fs::path s = install() / "Sounds";
        auto raw = tone(22050 / 4).bytes;
        write_bytes(s / "raw.raw", raw);
        write_bytes(s / "in.wav", tone(44100 / 2).to_wav());
        const std::string command =
            "oggenc -Q -o '" + (s / "ogg.ogg").string() + "' '" + (s / "in.wav").string() + "'";
        if (std::system(command.c_str()) != 0) return false;
        testing_support::write_file(install() / "_Sounds.ini",
                                    "[Backgrounds]\r\nBkgMenuMain=menu.wav\r\nBkgMap2=map2.wav\r\n"
                                    "[SFX-Effects]\r\nInterfaceButtonDown=button.wav\r\n"
                                    "InterfacePanelDown=raw.raw\r\nMainMenuPress=ogg.wav\r\n"
                                    "Global-Event-1=ev2.wav\r\nItem-Gold=gold.wav\r\n");
        return true;
    }
};

TEST_F(SdlAudio, TheDummyDriverPlaysEveryCueAndAMusicChange) {
    if (std::getenv("MORVEK_AUDIO_DISK_CHILD")) GTEST_SKIP() << "the disk run";
    testing_support::EnvVar driver("SDL_AUDIODRIVER", "dummy");
    use_sdl();
    ASSERT_TRUE(add_raw_and_ogg()) << "oggenc (package vorbis-tools) failed";
    std::optional<Audio> audio;
    std::string log = logged([&] { audio = Audio::make(install()); });
    ASSERT_TRUE(audio->backend) << log;
    EXPECT_EQ(count(log, "audio: 5 effects loaded in "), 1u) << log;
    for (int k = 0; k <= static_cast<int>(Cue::Kind::Triumph); ++k)
        ui::audio::cue(static_cast<Cue::Kind>(k), 1);
    log += logged([&] { audio->frame(Mood{Mood::Kind::Menu}); });
    log += logged([&] { audio->frame(Mood{Mood::Kind::Map}); });
    EXPECT_EQ(count(log, "audio: sfx InterfacePanelDown (raw.raw) at 0.8"), 1u) << log;
    EXPECT_EQ(count(log, "audio: sfx MainMenuPress (ogg.wav) at 0.8"), 1u) << log;
    EXPECT_EQ(count(log, "audio: music BkgMap2 (map2.wav"), 1u) << log;
    EXPECT_EQ(count(log, "cannot"), 0u) << log;
    EXPECT_EQ(count(log, "silent"), 0u) << log;
    audio->shutdown();
}

// The child run: the engine plays one effect into SDL's disk file.
TEST_F(SdlAudio, DiskChild) {
    if (!std::getenv("MORVEK_AUDIO_DISK_CHILD")) GTEST_SKIP() << "run by the disk test";
    use_sdl();
    Audio audio = Audio::make(install());
    ASSERT_TRUE(audio.backend);
    audio.settings.sfx_volume = 1.0f;
    ui::audio::cue(Cue::Kind::ButtonDown);
    audio.frame(Mood{});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio.shutdown();
    audio.backend.reset();
    imp::set_facility(std::make_shared<FakeFacility>());
    imp::open();  // closes the disk device, flushing its file
}

TEST_F(SdlAudio, TheDiskDriverWritesThePlayedSound) {
    if (std::getenv("MORVEK_AUDIO_DISK_CHILD")) GTEST_SKIP() << "the disk run";
    const fs::path out = tmp_.path() / "disk.raw";
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("MORVEK_AUDIO_DISK_CHILD", "1", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        execl(self, self, "--gtest_filter=SdlAudio.DiskChild", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::exists(out));
    const std::string bytes = testing_support::read_file(out);
    ASSERT_GE(bytes.size(), 4u * 2205);
    // The effect is a 9000-step sine at volume 1: some written sample is loud.
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(loudest, 8000);
    EXPECT_LE(loudest, 9100);
}

}  // namespace
