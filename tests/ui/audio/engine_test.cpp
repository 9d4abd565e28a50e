/*
 * Runs the audio engine one frame at a time against the fake facility and judges it by its log
 * text, by the number of sounds in the mixer and by the fields of its backend. A test queues cues
 * or picks a mood and then calls frame(), which takes the cues, moves the music and its fades,
 * follows the default device and writes changed settings. Time stands still unless a test changes
 * the fixture's clocks or the frame step. The cue queue, the inputs, the trailer slot and the
 * frame counter live outside the engine; the fixture resets the first three, and a test that sets
 * the frame counter puts it back to 0 itself.
 */
#include "ui/audio/engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ui/audio/audio_support.h"
#include "ui/core/clock.h"

namespace {

using namespace audio_test;
using ui::audio::Audio;
using ui::audio::Cue;
using ui::jukebox::Mood;
using K = Cue::Kind;

// A Mood made without a kind asks for no music, so frame(SILENCE) shows the effects alone.
const Mood SILENCE{};
const Mood MENU{Mood::Kind::Menu};
const Mood MAP{Mood::Kind::Map};

// The values at the edges matter here. A global event of 1 or 2 gives the key with the number one
// higher, while 0, 3 and 255 fall back to the first key. Item 9 has no name of its own and becomes
// Item-Item, and ButtonDown ignores its value.
TEST(SoundCue, Keys) {
    const std::vector<std::pair<Cue, std::string>> cases = {
        {{K::GlobalEvent, 0}, "Global-Event-1"},     {{K::GlobalEvent, 3}, "Global-Event-1"},
        {{K::GlobalEvent, 255}, "Global-Event-1"},   {{K::GlobalEvent, 1}, "Global-Event-2"},
        {{K::GlobalEvent, 2}, "Global-Event-3"},     {{K::Item, 9}, "Item-Item"},
        {{K::Item, 0}, "Item-BlowWeapon"},           {{K::Item, 3}, "Item-Armor"},
        {{K::ButtonDown, 7}, "InterfaceButtonDown"}, {{K::MenuSelect, 0}, "MainMenuSelect-1"},
        {{K::BattleSorcery, 0}, "Battle-Sorcery"},   {{K::Triumph, 0}, "BkgTriumph"},
    };
    for (const auto& [c, key] : cases) EXPECT_EQ(c.key(), key);
}

// Eight cues go in and five come out, in the order of their first arrival. The value is part of
// what makes two cues the same for GlobalEvent and Item, but not for ButtonDown, whose values 0, 1
// and 2 leave one cue.
TEST(SoundCue, TakingKeepsTheFirstOfEachSameCue) {
    // This test has no fixture to empty the queue for it.
    ui::audio::CUES.slot().clear();
    for (std::uint8_t v : {0, 1, 2}) ui::audio::cue(K::ButtonDown, v);
    ui::audio::cue(K::GlobalEvent, 1);
    ui::audio::cue(K::GlobalEvent, 2);
    ui::audio::cue(K::GlobalEvent, 1);
    ui::audio::cue(K::Item, 3);
    ui::audio::cue(K::Item, 4);
    const auto taken = ui::audio::take_cues();
    ASSERT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken[0].kind, K::ButtonDown);
    EXPECT_EQ(taken[1].value, 1);
    EXPECT_EQ(taken[2].value, 2);
    EXPECT_EQ(taken[3].value, 3);
    EXPECT_EQ(taken[4].value, 4);
    // Taking also empties the queue, so a cue cannot sound again in the next frame.
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
}

class AudioEngine : public AudioFixture {};

TEST_F(AudioEngine, LoadsTheInstallAndSoundsEachCueOnce) {
    std::optional<Audio> audio;
    const std::string load = logged([&] { audio = Audio::make(install()); });
    ASSERT_TRUE(audio->backend) << load;
    // A broken effect costs one log line and is left out of the count; the other effects still
    // load.
    EXPECT_EQ(count(load, "broken.wav: "), 1u) << load;
    EXPECT_EQ(count(load, "audio: 5 effects loaded in "), 1u) << load;
    // The count of 5 includes the missing and the corrupt track, because music files are not
    // opened until they are wanted.
    EXPECT_EQ(count(load, ", 5 music tracks, raw music at 22050 Hz"), 1u) << load;

    for (std::uint8_t v : {0, 1, 2}) ui::audio::cue(K::ButtonDown, v);
    ui::audio::cue(K::GlobalEvent, 1);
    ui::audio::cue(K::GlobalEvent, 2);
    ui::audio::cue(K::CardMove);
    const std::string log = logged([&] { audio->frame(SILENCE); });
    EXPECT_EQ(count(log, "audio: sfx InterfaceButtonDown (button.wav) at 0.8"), 1u) << log;
    EXPECT_EQ(count(log, "audio: sfx Global-Event-2 (ev2.wav) at 0.8"), 1u) << log;
    EXPECT_EQ(count(log, "audio: sfx Global-Event-3 (ev3.wav) at 0.8"), 1u) << log;
    EXPECT_EQ(count(log, "audio: sfx Card-Move has no sound"), 1u) << log;
    // Six cues give three sounds: the button cues collapse into one, and Card-Move has no entry in
    // the table.
    EXPECT_EQ(playing(), 3u);
}

TEST_F(AudioEngine, VolumeZeroStartsNothing) {
    Audio audio = Audio::make(install());
    for (int muted = 0; muted < 2; ++muted) {
        // The first pass has volume 0 without the mute switch, the second an audible volume with
        // the switch on. Either alone must keep the mixer empty, and both log the same word.
        audio.settings.sfx_volume = muted ? 0.8f : 0.0f;
        audio.settings.sfx_muted = muted == 1;
        ui::audio::cue(K::ButtonDown);
        const std::string log = logged([&] { audio.frame(SILENCE); });
        EXPECT_EQ(count(log, "audio: sfx InterfaceButtonDown muted"), 1u) << log;
        EXPECT_EQ(playing(), 0u);
    }
}

TEST_F(AudioEngine, TheReleaseCueWaitsForTheReleaseAndSoDoesTheSave) {
    Audio audio = Audio::make(install());
    auto& in = ui::audio::inputs::INPUTS.slot();
    in.left_down = true;
    // This slot holds a cue back while the mouse button is down. The volume changed on the next
    // line must wait in the same way, so a drag does not write the file on each frame.
    ui::audio::ON_RELEASE.slot() = Cue{K::ItemGold};
    audio.settings.music_volume = 0.3f;
    std::string log = logged([&] { audio.frame(SILENCE); });
    EXPECT_EQ(count(log, "Item-Gold"), 0u) << log;
    EXPECT_FALSE(fs::exists(settings_file()));
    // A simulated touch mode ignores the mouse button.
    in.fake_touch = true;
    log = logged([&] { audio.frame(SILENCE); });
    EXPECT_EQ(count(log, "audio: sfx Item-Gold (gold.wav) at 0.8"), 1u) << log;
    EXPECT_TRUE(fs::exists(settings_file()));
    // `saved` holds the settings as last written.
    EXPECT_EQ(audio.saved, audio.settings);
    // One more frame shows that the slot was emptied when its cue sounded.
    log = logged([&] { audio.frame(SILENCE); });
    EXPECT_EQ(count(log, "Item-Gold"), 0u) << log;
}

TEST_F(AudioEngine, NoAudioSwitch) {
    for (const char* value : {"0", ""}) {
        testing_support::EnvVar env("MORVEK_NO_AUDIO", value);
        EXPECT_TRUE(Audio::make(install()).backend) << value;
    }
    // With the switch set there is neither a backend nor a follower, so a later change of the
    // default device cannot bring the sound back.
    for (const char* value : {"1", "yes"}) {
        testing_support::EnvVar env("MORVEK_NO_AUDIO", value);
        std::optional<Audio> audio;
        const std::string log = logged([&] { audio = Audio::make(install()); });
        EXPECT_FALSE(audio->backend) << value;
        EXPECT_FALSE(audio->follow);
        EXPECT_EQ(count(log, "audio: silent (MORVEK_NO_AUDIO is set)"), 1u) << log;
        // Silent, the settings still work.
        audio->settings.sfx_volume = 0.5f;
        ui::audio::cue(K::PanelDown);
        const std::string frame = logged([&] { audio->frame(SILENCE); });
        // A silent engine still takes the cues and logs them by key, so they do not pile up in the
        // queue.
        EXPECT_EQ(count(frame, "audio (silent): InterfacePanelDown"), 1u) << frame;
        EXPECT_TRUE(fs::exists(settings_file()));
    }
}

TEST_F(AudioEngine, SilentReasons) {
    std::optional<Audio> audio;
    std::string log = logged([&] { audio = Audio::make(std::nullopt); });
    EXPECT_EQ(count(log, "audio: silent (no install)"), 1u) << log;
    // Without an install there are no sounds to move to another device, so nothing follows it.
    EXPECT_FALSE(audio->follow);
    log = logged([&] { audio->set_install(tmp_.path() / "nothing"); });
    EXPECT_EQ(count(log, "audio: silent (no sound table)"), 1u) << log;
    EXPECT_EQ(count(log, "; playing without sound"), 1u) << log;
    // An install folder was named, so the follower exists even though no sound table was found in
    // it.
    EXPECT_TRUE(audio->follow);
    set_device(std::nullopt);
    // This install is complete, which leaves the device as the only reason for silence.
    log = logged([&] { audio->set_install(install()); });
    EXPECT_EQ(count(log, "audio: silent (no sound device)"), 1u) << log;
    EXPECT_FALSE(audio->backend);
}

TEST_F(AudioEngine, TheSameInstallKeepsItsSounds) {
    Audio audio = Audio::make(install());
    ui::audio::cue(K::ButtonDown);
    audio.frame(SILENCE);
    // Sounds are stored under their key in lower case. Holding the handle lets the test see
    // whether the backend was rebuilt, since a rebuild would load a new one.
    const auto before = audio.backend->sounds.at("interfacebuttondown");
    // The same folder spelled another way must count as the same install. Otherwise the sounds
    // would be loaded again and the one now playing would be cut off.
    audio.set_install(install() / "." / "");
    audio.set_install(install());
    EXPECT_EQ(audio.backend->sounds.at("interfacebuttondown"), before);
    EXPECT_EQ(playing(), 1u);
    // Taking the install away drops the backend and stops the sound that was playing.
    audio.set_install(std::nullopt);
    EXPECT_FALSE(audio.backend);
    EXPECT_EQ(playing(), 0u);
}

TEST_F(AudioEngine, ShutdownStopsTheMusicAndWritesChangedSettings) {
    Audio audio = Audio::make(install());
    audio.frame(MENU);
    ASSERT_TRUE(audio.backend->current);
    // No frame runs after this change, so only shutdown() can have written it.
    audio.settings.music_volume = 7.0f;  // out of bounds: written clamped
    const std::string log = logged([&] { audio.shutdown(); });
    EXPECT_EQ(count(log, "audio: shut down"), 1u);
    // The backend outlives the shutdown; only its current track is let go.
    EXPECT_FALSE(audio.backend->current);
    EXPECT_EQ(playing(), 0u);
    EXPECT_EQ(ui::audio::Settings::load().music_volume, audio.settings.clamped().music_volume);
}

// A trailer recording over the fixture's install, its music switch as given.
void start_recording(const Audio& audio, const fs::path& folder, bool music) {
    ui::audio::inputs::TrailerRuntime rt;
    rt.table = audio.backend->table;
    rt.jukebox = ui::jukebox::Jukebox::make(rt.table);
    rt.folder = folder;
    rt.music = music;
    ui::audio::inputs::TRAILER.slot() = std::move(rt);
}

TEST_F(AudioEngine, ATrailerGetsTheSoundsAndNothingPlays) {
    Audio audio = Audio::make(install());
    start_recording(audio, install(), true);
    // The recording stamps its entries with this global counter, which is why the test sets it
    // back to 0 at the end.
    ui::clock::FRAMES = 41;
    // A changed setting would normally reach the file in this frame; the check below shows that a
    // recording holds it back.
    audio.settings.music_volume = 0.1f;
    ui::audio::cue(K::ButtonDown);
    ui::audio::cue(K::CardMove);  // no file in the sound table: not logged
    ui::audio::cue(K::Triumph);
    audio.frame(MENU);
    // This refers into the slot itself, so it also shows the entries that later frames add.
    const auto& got = *ui::audio::inputs::TRAILER.slot();
    using trailer::LoggedSound;
    EXPECT_EQ(got.log.entries,
              (std::vector<trailer::SoundEntry>{{41, {LoggedSound::Effect{"button.wav"}}},
                                                {41, {LoggedSound::Music{"menu.wav"}}}}));
    EXPECT_FALSE(got.jukebox.triumph);  // the Menu mood clears it
    // The track's own length sets its end: 3 * 44100 samples at 44100 Hz last 3 s, so it runs from
    // 100 until 103.
    EXPECT_NEAR(got.jukebox.playing->until, now_ + 3.0, 1e-6);
    EXPECT_EQ(playing(), 0u);
    EXPECT_FALSE(fs::exists(settings_file()));
    EXPECT_FALSE(audio.backend->current);

    // Later frames log at their own frame number.
    ui::clock::FRAMES = 42;
    ui::audio::cue(K::GlobalEvent, 1);
    audio.frame(MENU);
    // The second Menu frame adds only the effect, as the menu track is still running: two entries
    // and one more make three.
    ASSERT_EQ(got.log.entries.size(), 3u);
    EXPECT_EQ(got.log.entries[2], (trailer::SoundEntry{42, {LoggedSound::Effect{"ev2.wav"}}}));
    ui::clock::FRAMES = 0;
}

TEST_F(AudioEngine, ATrailerWithItsMusicOffLogsOnlyTheEffects) {
    Audio audio = Audio::make(install());
    start_recording(audio, install(), false);
    ui::clock::FRAMES = 7;
    ui::audio::cue(K::ButtonDown);
    audio.frame(MENU);
    // Even a change of mood leaves no music entry when the recording's music is off.
    audio.frame(MAP);
    using trailer::LoggedSound;
    EXPECT_EQ(ui::audio::inputs::TRAILER.slot()->log.entries,
              (std::vector<trailer::SoundEntry>{{7, {LoggedSound::Effect{"button.wav"}}}}));
    EXPECT_EQ(playing(), 0u);
    ui::clock::FRAMES = 0;
}

// --- music ------------------------------------------------------------------

TEST_F(AudioEngine, FadesBetweenTracks) {
    Audio audio = Audio::make(install());
    // The reference holds only while the backend is not rebuilt, so this test changes neither the
    // install nor the device.
    auto& b = *audio.backend;
    auto& in = ui::audio::inputs::INPUTS.slot();
    std::string log = logged([&] { audio.frame(MENU); });
    ASSERT_TRUE(b.current) << log;
    // The first track starts at full level at once.
    EXPECT_EQ(b.current->name, "BkgMenuMain");
    EXPECT_EQ(b.current->secs, 0.0f);
    EXPECT_FLOAT_EQ(b.current->volume, 0.6f);
    EXPECT_EQ(count(log, "audio: music BkgMenuMain (menu.wav, 3.0 s, decoded in "), 1u) << log;
    EXPECT_EQ(count(log, ") at 0.6, fading in over 0.0 s"), 1u) << log;

    // A later track fades in over 2 s; the step is capped at 0.1 s.
    in.frame_dt = 1.0f;
    log = logged([&] { audio.frame(MAP); });
    ASSERT_TRUE(b.current);
    EXPECT_EQ(b.current->name, "BkgMap2");
    EXPECT_EQ(b.current->secs, 2.0f);
    EXPECT_FLOAT_EQ(b.current->elapsed, 0.1f);
    // A step of 0.1 s in a fade of 2 s gives a level of 0.05, and 0.05 of the volume 0.6 is 0.03.
    EXPECT_FLOAT_EQ(b.current->volume, 0.6f * 0.05f);
    ASSERT_EQ(b.fading.size(), 1u);
    // The outgoing track falls in the same frame by the same share, from 1 to 0.95.
    EXPECT_FLOAT_EQ(b.fading[0].level(), 0.95f);

    // Asked for again, the fading track comes back from its level.
    log = logged([&] { audio.frame(MENU); });
    EXPECT_EQ(count(log, "audio: music BkgMenuMain fades back in over 2.0 s"), 1u) << log;
    EXPECT_EQ(b.current->name, "BkgMenuMain");
    // Starting from 0.95 instead of 0 avoids a jump in loudness.
    EXPECT_FLOAT_EQ(b.current->from, 0.95f);
    // The two tracks have changed places: the menu track left the fading list and the map track
    // joined it.
    ASSERT_EQ(b.fading.size(), 1u);
    EXPECT_EQ(b.fading[0].name, "BkgMap2");

    // A rotation's change fades over 4 s, the next one over 2 s again.
    b.jukebox.map_track = "BkgMap1";
    b.fade = 4.0f;
    audio.frame(MAP);
    EXPECT_EQ(b.current->name, "BkgMap1");
    // The longer time serves one change only. The next change, back to the menu, is at 2 s again.
    EXPECT_EQ(b.current->secs, 4.0f);
    audio.frame(MENU);
    EXPECT_EQ(b.current->secs, 2.0f);
    // Fades to 0 that are done end.
    for (int i = 0; i < 40; ++i) audio.frame(MENU);
    // Forty frames at the capped step of 0.1 s make 4 s, enough for each fade begun above. `now_`
    // has not moved, so the menu track has not reached its end in the meantime.
    EXPECT_TRUE(b.fading.empty());
    EXPECT_FLOAT_EQ(b.current->volume, 0.6f);
    EXPECT_EQ(playing(), 1u);

    // Silence fades out.
    log = logged([&] { audio.frame(SILENCE); });
    EXPECT_EQ(count(log, "audio: music fades out over 2.0 s"), 1u) << log;
    // The track stops being the current one at once, although it can still be heard fading.
    EXPECT_FALSE(b.current);
}

TEST_F(AudioEngine, MutedMusicStillStartsAndAdvances) {
    Audio audio = Audio::make(install());
    audio.settings.music_muted = true;
    audio.frame(MENU);
    // The first track starts without a fade, so it takes a second mood to start one whose elapsed
    // time can be watched.
    audio.frame(MAP);
    auto& b = *audio.backend;
    ASSERT_TRUE(b.current);
    EXPECT_EQ(b.current->volume, 0.0f);
    EXPECT_GT(b.current->elapsed, 0.0f);
    audio.settings.music_muted = false;
    audio.frame(MAP);
    // The fade went on while muted: two frames of 1/60 s in a fade of 2 s give about 0.017, which
    // at volume 0.6 is about 0.01.
    EXPECT_GT(b.current->volume, 0.0f);
}

TEST_F(AudioEngine, ALoopingTrackRestartsAtItsEnd) {
    Audio audio = Audio::make(install());
    audio.frame(MENU);
    auto& b = *audio.backend;
    const auto sound = b.current->sound;
    // Half a second past the end of the 3 s track.
    now_ += 3.5;
    const std::string log = logged([&] { audio.frame(MENU); });
    EXPECT_EQ(count(log, "audio: music BkgMenuMain again"), 1u) << log;
    // The same handle shows that the restart plays the sound already decoded and does not read the
    // file again.
    EXPECT_EQ(b.current->sound, sound);
    // The new start is the time of this frame, 103.5, not the moment at which the track ran out,
    // 103.
    EXPECT_EQ(b.current->started_at, now_);
    EXPECT_TRUE(b.fading.empty());
}

TEST_F(AudioEngine, MissingMusicIsRetriedAndCorruptMusicDropped) {
    Audio audio = Audio::make(install());
    auto& b = *audio.backend;
    const Mood battle{Mood::Kind::Battle, true};
    std::string log = logged([&] { audio.frame(battle); });
    EXPECT_EQ(count(log, "BkgBattle1=missing.wav: "), 1u) << log;
    EXPECT_EQ(count(log, " (will retry in 5 s)"), 1u) << log;
    // `now_` has not moved, so the wait of 5 s is still on: no new try and no new log line.
    log = logged([&] { audio.frame(battle); });
    EXPECT_EQ(log, "");
    // This lands exactly on the retry time, which must already count as due. The second failure
    // doubles the wait to 10 s.
    now_ += 5;
    log = logged([&] { audio.frame(battle); });
    EXPECT_EQ(count(log, " (will retry in 10 s)"), 1u) << log;

    log = logged([&] { audio.frame(Mood{Mood::Kind::Defeat}); });
    EXPECT_EQ(count(log, "BkgDefeat=corrupt.wav: "), 1u) << log;
    // A file that is there but cannot be decoded is taken off the track list, unlike the missing
    // one, which stays and is tried again.
    EXPECT_EQ(std::count(b.jukebox.tracks.begin(), b.jukebox.tracks.end(), "BkgDefeat"), 0);
}

TEST_F(AudioEngine, TheHolidayLookRestartsTheMenuMusic) {
    const fs::path holiday = tmp_.path() / "holiday.ogg";
    // The file exists but is no Ogg, so the engine has to log the failure and fall back to the
    // install's track.
    testing_support::write_file(holiday, "not ogg");
    testing_support::EnvVar env("MORVEK_HOLIDAY_MUSIC", holiday.string());
    Audio audio = Audio::make(install());
    audio.frame(MENU);
    auto& in = ui::audio::inputs::INPUTS.slot();
    in.holiday_on = true;
    in.holiday_mod_running = true;
    std::string log = logged([&] { audio.frame(MENU); });
    EXPECT_EQ(count(log, "holiday menu music " + holiday.string()), 1u) << log;
    EXPECT_EQ(count(log, "; the install's track"), 1u) << log;
    auto& b = *audio.backend;
    // Both marks are set although the install's track is the one that plays.
    EXPECT_TRUE(b.current->holiday);
    EXPECT_TRUE(b.current->holiday_file);
    // The menu track from before the change fades out, even though its replacement comes from the
    // same install.
    ASSERT_EQ(b.fading.size(), 1u);
    // Only the main menu has a holiday file; the other key asked for here gives none.
    EXPECT_EQ(ui::audio::holiday_menu_file("BkgAuthors"), std::nullopt);
    EXPECT_EQ(ui::audio::holiday_menu_file("BkgMenuMain"), holiday);
}

// --- device following ---------------------------------------------------------

TEST_F(AudioEngine, FollowsTheDefaultDeviceWithBackOff) {
    Audio audio = Audio::make(install());
    ASSERT_TRUE(audio.follow);
    EXPECT_EQ(audio.follow->follow.on, "dev-a");
    const auto old_sound = audio.backend->sounds.at("interfacebuttondown");
    // The same id changes nothing.
    audio.frame(SILENCE);
    // The one attempt is the open made by Audio::make().
    EXPECT_EQ(fake_->attempts, 1);

    fake_->refusing.insert("dev-b");
    set_device("dev-b");
    std::vector<double> tried;
    // The times lie around each retry. The failure at 0 waits 2 s, so 1 is too early and 2 is
    // tried; that failure waits 4 s, so 5.9 is too early and 6 is tried. After the third failure
    // the device is given up, and even 100 brings no new try.
    for (double t : {0.0, 1.0, 2.0, 3.0, 5.9, 6.0, 7.0, 20.0, 100.0}) {
        mono_ = t;
        const int before = fake_->attempts;
        const std::string log = logged([&] { audio.frame(SILENCE); });
        // A higher count of attempts is how the test sees that this frame tried to open the
        // device.
        if (fake_->attempts > before) {
            tried.push_back(t);
            EXPECT_EQ(
                count(log, "audio: the default output is now dev-b: silent; tried again later"), 1u)
                << log;
        }
    }
    EXPECT_EQ(tried, (std::vector<double>{0.0, 2.0, 6.0}));
    EXPECT_FALSE(audio.backend);

    // Back to the device the output was open on: nothing happens.
    set_device("dev-a");
    audio.frame(SILENCE);
    // One open at the start and three refused ones make four. A refused open leaves `on` at dev-a,
    // so going back there asks for no fifth.
    EXPECT_EQ(fake_->attempts, 4);

    // An id that has not failed yet is tried in the first frame that sees it.
    set_device("dev-c");
    const std::string log = logged([&] { audio.frame(SILENCE); });
    EXPECT_EQ(count(log, "audio: the default output is now dev-c: the sounds moved to it"), 1u)
        << log;
    ASSERT_TRUE(audio.backend);
    EXPECT_EQ(audio.follow->follow.on, "dev-c");
    // A handle from before the reopen is inert.
    imp::play_sound(old_sound, 1.0f, false);
    EXPECT_EQ(playing(), 0u);
}

TEST_F(AudioEngine, TwoOpensInARow) {
    ASSERT_TRUE(imp::open());
    // Each successful open starts a new generation, and a sound remembers the one it was loaded
    // in.
    const std::uint64_t first = imp::NEXT_GENERATION.load();
    auto sound = imp::load(tone(100).to_wav());
    ASSERT_TRUE(sound);
    ASSERT_TRUE(imp::open());
    EXPECT_EQ(imp::NEXT_GENERATION.load(), first + 1);
    // The second sound is a temporary that goes away at the end of this statement.
    EXPECT_EQ((*sound)->generation + 1, (*imp::load(tone(100).to_wav()))->generation);
    // Playing or changing a sound of an earlier generation must not touch the new mixer.
    imp::play_sound(*sound, 1.0f, false);
    imp::set_sound_volume(*sound, 0.5f);
    EXPECT_EQ(playing(), 0u);
    sound.reset();  // deletes nothing of the new context
    // Starting at 9 makes the check below fail if the mixer is never reached.
    std::size_t loaded = 9;
    imp::with_live_mixer([&](gfx::audio::Mixer& m) { loaded = m.loaded(); });
    EXPECT_EQ(loaded, 0u);  // the probe loaded above is gone with its handle
    EXPECT_EQ(imp::opened_on(), "dev-a");
    set_device(std::nullopt);
    // A failed open also closes what was open before: no device is named any more and nothing can
    // be loaded.
    EXPECT_FALSE(imp::open());
    EXPECT_EQ(imp::opened_on(), std::nullopt);
    EXPECT_FALSE(imp::load(tone(100).to_wav()));
}

// Tests the rule alone, with the time passed in. Each failure on the same device doubles the wait,
// from 2 s up to a limit of 32 s.
TEST(DeviceFollow, RetryRule) {
    ui::audio::follow::Follow f;
    f.on = "a";
    std::vector<double> retry;
    for (int i = 0; i < 7; ++i) {
        f.reopened(10.0, "b", false);
        retry.push_back(f.retry_at - 10.0);
    }
    EXPECT_EQ(retry, (std::vector<double>{2, 4, 8, 16, 32, 32, 32}));
    EXPECT_FALSE(f.wants(std::string("b"), 1000.0));  // more than three failures
    // The device the output is on needs no open, and no device at all gives nothing to open.
    EXPECT_FALSE(f.wants(std::string("a"), 0.0));
    EXPECT_FALSE(f.wants(std::nullopt, 0.0));
    // A different id is wanted at once, although the time 0 lies before the retry time left by the
    // failures of b.
    EXPECT_TRUE(f.wants(std::string("c"), 0.0));
    f.reopened(11.0, "c", false);
    // The count starts again for another device, so the failures of b are not held against c.
    EXPECT_EQ(f.failures, 1u);
    f.reopened(12.0, "c", true);
    EXPECT_EQ(f.on, "c");
    EXPECT_EQ(f.failing, std::nullopt);
}

}  // namespace

namespace {

TEST_F(AudioEngine, TheWatcherFollowsTheFacilitysDefaultDevice) {
    imp::open();  // the watcher runs from the first open on
    {
        std::lock_guard guard(fake_->lock);
        // Changes the facility alone, not the published id as set_device() does, so only the
        // watcher can carry it over.
        fake_->device = "dev-w";
    }
    // Waits in steps of 100 ms for at most 6 s and stops as soon as the id arrives.
    for (int i = 0; i < 60 && imp::current() != "dev-w"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(imp::current(), "dev-w");
}

TEST_F(AudioEngine, CloudValuesLandAndTheKeysAreAppliedAgain) {
    Audio audio = Audio::make(std::nullopt);
    auto& in = ui::audio::inputs::INPUTS.slot();
    std::vector<std::string> seen;
    in.apply_language = [&](const std::string& code) { seen.push_back("language " + code); };
    in.apply_synced_audio = [&](ui::audio::Settings& s, const std::string& key,
                                const std::string& value) {
        seen.push_back(key + " " + value);
        if (key == "music_volume") s.music_volume = 0.1f;
    };
    // The language goes to its own function and the other keys to the one for audio values, in the
    // order they were pulled.
    in.cloud_pulled = {{"language", "ru"}, {"music_volume", "0.1"}, {"keys", "x"}};
    EXPECT_TRUE(audio.take_cloud_pulled());
    EXPECT_EQ(seen, (std::vector<std::string>{"language ru", "music_volume 0.1", "keys x"}));
    // The list is emptied, so the same values are not applied a second time.
    EXPECT_TRUE(in.cloud_pulled.empty());
    // Taking the values changes only the settings in memory.
    EXPECT_FALSE(fs::exists(settings_file()));
    audio.frame(SILENCE);  // written by the next frame
    EXPECT_EQ(ui::audio::Settings::load().music_volume, 0.1f);
}

}  // namespace

namespace {

TEST_F(AudioEngine, TheHolidayHoverSoundAndItsFallback) {
    const fs::path bell = tmp_.path() / "bell.ogg";
    const fs::path wav = tmp_.path() / "bell.wav";
    write_bytes(wav, tone(4410).to_wav());
    // Needs the oggenc program on the machine that runs the tests. The paths stand in quotes so
    // that a space does not split them.
    const std::string command = "oggenc -Q -o '" + bell.string() + "' '" + wav.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "oggenc (package vorbis-tools) failed";
    auto& in = ui::audio::inputs::INPUTS.slot();
    in.holiday_on = true;
    in.holiday_mod_running = true;
    {
        testing_support::EnvVar env("MORVEK_HOLIDAY_HOVER", bell.string());
        Audio audio = Audio::make(install());
        ui::audio::cue(K::MenuSelect);
        const std::string log = logged([&] { audio.frame(SILENCE); });
        EXPECT_EQ(count(log, "audio: holiday bell at 0.8"), 1u) << log;
        // The bell takes the place of the usual select sound and is not added to it.
        EXPECT_EQ(count(log, "audio: sfx"), 0u) << log;
        EXPECT_TRUE(audio.backend->hover);
    }
    {
        const fs::path bad = tmp_.path() / "bad.ogg";
        testing_support::write_file(bad, "not ogg");
        testing_support::EnvVar env("MORVEK_HOLIDAY_HOVER", bad.string());
        Audio audio = Audio::make(install());
        for (int i = 0; i < 2; ++i) {
            ui::audio::cue(K::MenuSelect);
            const std::string log = logged([&] { audio.frame(SILENCE); });
            // The bad file is reported on the first pass only: `hover_tried` remembers the try,
            // and the install's sound is used both times.
            EXPECT_EQ(count(log, "holiday hover " + bad.string() + ": "), i == 0 ? 1u : 0u) << log;
            EXPECT_EQ(count(log, "audio: sfx MainMenuSelect-1 (select.wav) at 0.8"), 1u) << log;
        }
        EXPECT_TRUE(audio.backend->hover_tried);
    }
    in.holiday_on = false;
    // The bell file is good and the mod still counts as running, so the holiday switch alone
    // decides here.
    testing_support::EnvVar env("MORVEK_HOLIDAY_HOVER", bell.string());
    Audio audio = Audio::make(install());
    ui::audio::cue(K::MenuSelect);
    const std::string log = logged([&] { audio.frame(SILENCE); });
    EXPECT_EQ(count(log, "audio: sfx MainMenuSelect-1 (select.wav) at 0.8"), 1u) << log;
}

}  // namespace
