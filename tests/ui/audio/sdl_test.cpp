// The engine on SDL's own audio drivers, without a sound server: the dummy
// driver and the disk driver, each in a child run of its own, since SDL
// starts its audio and picks the driver once a process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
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

// Runs this program's test `name` in a child with the driver and the extra
// variable set; its exit status.
int child_run(const char* name, const char* driver, const char* variable, const char* value) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The child runs its one test whatever shard of a split run this is.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        unsetenv("GTEST_SHARD_STATUS_FILE");
        setenv("MORVEK_AUDIO_CHILD", name, 1);
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (variable) setenv(variable, value, 1);
        const std::string filter = std::string("--gtest_filter=SdlAudio.") + name;
        execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether this run is the child run of `name`.
bool child_of(const char* name) {
    const char* child = std::getenv("MORVEK_AUDIO_CHILD");
    return child && std::string_view(child) == name;
}

TEST_F(SdlAudio, TheDummyDriverPlaysEveryCueAndAMusicChange) {
    if (std::getenv("MORVEK_AUDIO_CHILD")) GTEST_SKIP() << "a child run";
    EXPECT_EQ(child_run("DummyChild", "dummy", nullptr, nullptr), 0);
}

// The child run: every cue and a music change on the dummy driver.
TEST_F(SdlAudio, DummyChild) {
    if (!child_of("DummyChild")) GTEST_SKIP() << "run by the dummy driver's test";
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
    if (!child_of("DiskChild")) GTEST_SKIP() << "run by the disk test";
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
    if (std::getenv("MORVEK_AUDIO_CHILD")) GTEST_SKIP() << "a child run";
    const fs::path out = tmp_.path() / "disk.raw";
    ASSERT_EQ(child_run("DiskChild", "disk", "SDL_DISKAUDIOFILE", out.c_str()), 0);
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
