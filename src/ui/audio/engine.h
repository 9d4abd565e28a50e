// The audio engine: the settings record and its writes, the loaded sounds of
// one install, the music and its fades, and the following of the default
// output device. All of it runs on the UI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ka/error.h"
#include "ka/sound.h"
#include "settings/settings.h"
#include "ui/audio/cue.h"
#include "ui/audio/jukebox.h"
#include "ui/audio/output.h"

namespace ui::audio {

// One music track that sounds.
struct Track {
    float from = 0;
    float to = 1;
    float secs = 0;
    float elapsed = 0;
    std::string name;
    double started_at = 0;
    double duration = 0;
    output::imp::Sound sound;
    float volume = 0;
    bool holiday = false;
    bool holiday_file = false;

    float level() const;
    // The same name, played now from the same file.
    bool same_source(std::string_view name) const;
};

// The sound set of one install.
struct Backend {
    std::filesystem::path dir;
    ka::sound::SoundTable table;
    std::vector<Track> fading;
    jukebox::Jukebox jukebox;
    std::optional<Track> current;
    std::map<std::string, output::imp::Sound> sounds;
    std::optional<output::imp::Sound> hover;
    std::uint32_t raw_rate = 0;
    float fade = 2.0f;
    bool played = false;
    bool hover_tried = false;
    bool holiday_logged = false;

    static std::optional<Backend> load_dir(const std::filesystem::path& dir);
    void retire();
    void stop_music();
    void fade_out(float secs);
    // The music half of a frame.
    void music_step(const jukebox::Mood& mood, const Settings& settings, bool log, float dt);
};

class Audio {
  public:
    Settings settings;
    Settings saved;
    std::optional<Backend> backend;
    std::optional<follow::DeviceFollow> follow;
    bool log = false;
    std::optional<double> last_now;  // the UI clock at the last frame

    static Audio make(const std::optional<std::filesystem::path>& install);
    void set_install(const std::optional<std::filesystem::path>& install);
    void frame(const jukebox::Mood& mood);
    // Applies the values the cloud pulled; true when they held the key
    // bindings, which the caller loads again from `settings.keys`.
    bool take_cloud_pulled();
    void save_now();
    void shutdown();

  private:
    std::optional<Backend> load_for(const std::optional<std::filesystem::path>& install);
    void play_effects(const std::vector<Cue>& cues);
    void trailer_frame(const std::vector<Cue>& cues, const jukebox::Mood& mood);
};

// The holiday replacement of the menu music, when it applies.
std::optional<std::filesystem::path> holiday_menu_file(std::string_view name);
// An Ogg Vorbis file from any path, read whole up to `cap` bytes; a pipe, a
// folder or a longer file is an Io error.
base::Result<ka::sound::Pcm, ka::KaError> read_ogg_pcm(const std::filesystem::path& path,
                                                       std::uint64_t cap);

}  // namespace ui::audio
