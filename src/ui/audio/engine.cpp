/*
 * Plays the cues and the background music, once per frame. `frame` first follows a changed output
 * device, then adds the release cue, drains the queue, saves changed settings and hands over to
 * the backend, which plays effects before it steps the music. The backend holds the loaded sounds,
 * the current track and the tracks fading out; it is absent when there is no install, device or
 * sound table, and the cues are then drained unheard. When a trailer is being recorded, cues and
 * music are logged by frame number instead of played.
 */
#include "ui/audio/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "base/panic.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "hub/holiday.h"
#include "ka/text.h"
#include "runtime/diag.h"
#include "ui/audio/inputs.h"
#include "ui/core/clock.h"

namespace ui::audio {

namespace fs = std::filesystem;
using output::imp::Sound;

namespace {

using Steady = std::chrono::steady_clock;

std::int64_t ms_since(Steady::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    // Copied at once, since the pointer from getenv can be invalidated by a later change to the
    // environment.
    return std::string(v);
}

// Set, not empty and not "0".
bool env_on(const char* name) {
    auto v = env(name);
    return v && !v->empty() && *v != "0";
}

inputs::Inputs& in() {
    return inputs::INPUTS.slot();
}

bool holiday_now() {
    return in().holiday_on && in().holiday_mod_running;
}

// Resampled, made WAV and loaded; none when the output takes no sound.
std::optional<Sound> load_pcm(const ka::sound::Pcm& pcm) {
    // 16-bit sound at the mixing rate comes out of the resampler unchanged.
    const bool at_rate =
        pcm.rate == gfx::audio::RATE && pcm.bits == 16 && (pcm.channels == 1 || pcm.channels == 2);
    const std::vector<std::uint8_t> wav =
        at_rate ? pcm.to_wav() : pcm.resampled(gfx::audio::RATE).to_wav();
    // A loader exception becomes none here, so callers can skip one bad sound and carry on.
    return diag::quiet([&]() -> std::optional<Sound> {
        try {
            return output::imp::load(wav);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

// Equal by components: "." pieces and trailing separators do not count.
bool same_path(const fs::path& a, const fs::path& b) {
    // "/a/./b/" equals "/a/b", but ".." is not resolved and links are not followed, so "/a/c/../b"
    // counts as different.
    auto parts = [](const fs::path& p) {
        std::vector<fs::path> out;
        for (const fs::path& c : p)
            if (c != "." && !c.empty()) out.push_back(c);
        return out;
    };
    return parts(a) == parts(b);
}

float music_volume(const Settings& s) {
    // Muting only sets the volume to zero: tracks go on playing and fading, and are heard in
    // mid-course when unmuted.
    return s.music_muted ? 0.0f : s.music_volume;
}

}  // namespace

// The file that replaces the main menu's music during the holiday. A non-empty environment value
// wins over the hub's file even when it names no regular file; the answer is then none, not the
// hub's file.
std::optional<fs::path> holiday_menu_file(std::string_view name) {
    if (!holiday_now()) return std::nullopt;
    std::optional<fs::path> candidate;
    if (auto v = env("MORVEK_HOLIDAY_MUSIC"); v && !v->empty())
        candidate = fs::path(*v);
    else
        candidate = in().hub_holiday_music;
    if (!candidate) return std::nullopt;
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing.
    if (!fs::is_regular_file(*candidate, ec)) return std::nullopt;
    if (name != "BkgMenuMain") return std::nullopt;
    return candidate;
}

// A failed read is reported as an Io error carrying the path; a file that was read but does not
// parse keeps the parser's own error.
base::Result<ka::sound::Pcm, ka::KaError> read_ogg_pcm(const fs::path& path, std::uint64_t cap) {
    auto bytes = base::read_regular<std::vector<std::uint8_t>>(path, cap);
    if (!bytes) {
        return base::err(ka::KaError{
            ka::KaError::Io{ka::text::lossy_utf8(path.native()), bytes.error().text()}});
    }
    return ka::sound::parse_ogg(*bytes);
}

// --- tracks -----------------------------------------------------------------

float Track::level() const {
    // Also covers a fade of zero length, which would otherwise divide by zero. Fading from 1 to 0
    // over 2 s gives 0.75 after 0.5 s.
    if (elapsed >= secs) return to;
    return from + (to - from) * elapsed / secs;
}

// Compares with the holiday state of this moment, not only the name: the same track name counts as
// another source once the holiday starts or ends, or its file appears or goes.
bool Track::same_source(std::string_view n) const {
    return name == n && holiday == holiday_now() &&
           holiday_file == holiday_menu_file(n).has_value();
}

// --- the backend ------------------------------------------------------------

std::optional<Backend> Backend::load_dir(const fs::path& dir) {
    const auto start = Steady::now();
    auto table = ka::sound::read_table(dir);
    if (!table) {
        diag::log(fmt::format("_Sounds.ini: {}; playing without sound", table.error().message()));
        return std::nullopt;
    }
    Backend b;
    b.dir = dir;
    b.table = std::move(*table);
    b.raw_rate = ka::sound::raw_rate_from_env();
    for (const ka::sound::SoundEntry& e : b.table.effects) {
        auto pcm = ka::sound::read_sound(dir, e.file, b.raw_rate);
        if (!pcm) {
            diag::log(fmt::format("{}={}: {}", e.name, e.file, pcm.error().message()));
            continue;
        }
        auto sound = load_pcm(*pcm);
        if (!sound) {
            diag::log(fmt::format("{}: cannot be played", e.file));
            continue;
        }
        // Keys are lower case, and `play_effects` lowers its key in the same way. A later entry of
        // the same name replaces the earlier one.
        b.sounds.insert_or_assign(base::ascii::lower(e.name), std::move(*sound));
    }
    b.jukebox = jukebox::Jukebox::make(b.table);
    diag::log(fmt::format(
        "audio: {} effects loaded in {} ms from {}, {} music tracks, raw music at {} Hz",
        b.sounds.size(), ms_since(start), ka::text::lossy_utf8(dir.native()),
        b.table.backgrounds.size(), b.raw_rate));
    return b;
}

// To be called before a backend is dropped, as `set_install` and `frame` do, so that nothing it
// started goes on sounding.
void Backend::retire() {
    stop_music();
    for (const auto& [key, sound] : sounds) output::imp::stop_sound(sound);
}

void Backend::stop_music() {
    if (current) output::imp::stop_sound(current->sound);
    current.reset();
    for (const Track& t : fading) output::imp::stop_sound(t.sound);
    fading.clear();
}

// Moves the current track to the fading list; `music_step` carries the fade on and stops the sound
// at its end. Does nothing when no track is current.
void Backend::fade_out(float secs) {
    if (!current) return;
    Track t = std::move(*current);
    current.reset();
    // Read before the other fields change, because `level` depends on all of them. A track only
    // half faded in starts its way down from 0.5, without a jump.
    t.from = t.level();
    t.to = 0;
    // Zero, negative and NaN lengths all become 0; such a track is at level 0 at once and leaves
    // the list in the same step.
    t.secs = secs > 0 ? secs : 0;
    t.elapsed = 0;
    fading.push_back(std::move(t));
}

// Asks the jukebox what should play, carries that out, then advances all fades by `dt`. The
// jukebox is told how each Play request ended (started, failed or to be retried), since it does
// the timing and choosing.
void Backend::music_step(const jukebox::Mood& mood, const Settings& settings, bool log, float dt) {
    using Kind = jukebox::Request::Kind;
    const float vol = music_volume(settings);
    jukebox::Request request = jukebox.update(mood, in().now());
    // Read and cleared on every step, so one landing is acted on at most once, even if the menu
    // track is not playing.
    const bool landed = inputs::LANDED.exchange(false);
    if (request.kind == Kind::NoChange && current && current->name == "BkgMenuMain") {
        // With no request from the jukebox, the menu track is still replaced when the holiday
        // state has changed since it started, or when the holiday file has just landed and the
        // track began without one.
        if (current->holiday != holiday_now() ||
            (landed && holiday_menu_file("BkgMenuMain") && !current->holiday_file))
            request = {Kind::Play, "BkgMenuMain"};
    }
    if (request.kind == Kind::Play) {
        const std::string& name = request.name;
        const double now = in().now();
        // The jukebox wants the track that is already current: it starts from the beginning at its
        // present volume, with no fade and no decoding.
        if (current && current->same_source(name)) {
            output::imp::stop_sound(current->sound);
            output::imp::play_sound(current->sound, current->volume, false);
            current->started_at = now;
            jukebox.started(name, now, current->duration);
            if (log) diag::log(fmt::format("audio: music {} again", name));
        } else {
            const float length = fade;
            // A special fade length serves for one change only; the next falls back to 2 s.
            fade = 2.0f;
            fade_out(length);
            // A track still on its way out is taken back instead of being decoded again. The
            // former current track has just joined this list, but it cannot match: `same_source`
            // was false for it above.
            auto back = std::find_if(fading.begin(), fading.end(),
                                     [&](const Track& t) { return t.same_source(name); });
            if (back != fading.end()) {
                Track t = std::move(*back);
                fading.erase(back);
                // As in `fade_out`, the level is taken before the fields are overwritten, so the
                // track rises from where it had sunk to.
                t.from = t.level();
                t.to = 1;
                t.secs = length > 0 ? length : 0;
                t.elapsed = 0;
                current = std::move(t);
                // The sound never stopped while fading, so its original start time still tells the
                // jukebox when it will end.
                jukebox.started(name, current->started_at, current->duration);
                if (log)
                    diag::log(
                        fmt::format("audio: music {} fades back in over {:.1f} s", name, length));
            } else {
                const std::string file = table.background(name).value_or("");
                const auto start = Steady::now();
                const bool holiday = holiday_now();
                const auto holiday_path = holiday_menu_file(name);
                std::optional<base::Result<ka::sound::Pcm, ka::KaError>> decoded;
                if (holiday_path) {
                    auto h = read_ogg_pcm(*holiday_path, hub::HOLIDAY_MUSIC_CAP);
                    if (h)
                        decoded = std::move(h);
                    else if (!holiday_logged) {
                        holiday_logged = true;
                        diag::log(fmt::format("holiday menu music {}: {}; the install's track",
                                              ka::text::lossy_utf8(holiday_path->native()),
                                              h.error().message()));
                    }
                }
                if (!decoded) decoded = ka::sound::read_sound(dir, file, raw_rate);
                if (*decoded) {
                    const double duration = (*decoded)->duration();
                    auto sound = load_pcm(**decoded);
                    if (sound) {
                        Track t;
                        // Taken anew, because decoding may have used up noticeable time since
                        // `now` was read.
                        t.started_at = in().now();
                        // The first track of a backend begins at full level; later ones rise from
                        // 0 over the fade length.
                        t.from = played ? 0.0f : 1.0f;
                        t.secs = played && length > 0 ? length : 0.0f;
                        t.to = 1;
                        t.elapsed = 0;
                        t.name = name;
                        t.duration = duration;
                        t.sound = std::move(*sound);
                        t.volume = vol * t.level();
                        t.holiday = holiday;
                        // Records that a holiday file was found, not that it decoded. With the
                        // install's track standing in for a bad file, `same_source` still matches,
                        // so a repeat does not decode the bad file again.
                        t.holiday_file = holiday_path.has_value();
                        output::imp::play_sound(t.sound, t.volume, false);
                        played = true;
                        // Copied out because `t` is moved from two lines below, while the jukebox
                        // call and the log still need the values.
                        const double started_at = t.started_at;
                        const float shown_secs = t.secs;
                        current = std::move(t);
                        jukebox.started(name, started_at, duration);
                        if (log)
                            diag::log(fmt::format(
                                "audio: music {} ({}, {:.1f} s, decoded in {} ms) at {:.1f}, "
                                "fading in over {:.1f} s",
                                name, file, duration, ms_since(start), vol, shown_secs));
                    } else {
                        diag::log(fmt::format("{}={}: cannot be played", name, file));
                        jukebox.failed(name);
                    }
                } else if (decoded->error().kind() == ka::KaError::Kind::Io) {
                    const double delay = jukebox.retry_later(name, now);
                    diag::log(fmt::format("{}={}: {} (will retry in {} s)", name, file,
                                          decoded->error().message(),
                                          static_cast<std::int64_t>(delay)));
                } else {
                    diag::log(fmt::format("{}={}: {}", name, file, decoded->error().message()));
                    jukebox.failed(name);
                }
            }
        }
    } else if (request.kind == Kind::Silence) {
        const float length = fade;
        fade = 2.0f;
        fade_out(length);
        if (log) diag::log(fmt::format("audio: music fades out over {:.1f} s", length));
    }
    // Fades.
    const float step = std::isnan(dt) ? 0.0f : std::clamp(dt, 0.0f, 0.1f);
    auto advance = [&](Track& t) {
        const float sum = t.elapsed + step;
        // Held at the fade's length; a NaN sum ends the fade instead of leaving it stuck.
        t.elapsed = std::isnan(sum) ? t.secs : std::min(sum, t.secs);
        const float v = t.level() * vol;
        // The output is told only of a change, which also covers a volume setting moved while no
        // fade is running.
        if (v != t.volume || std::isnan(v) || std::isnan(t.volume)) {
            output::imp::set_sound_volume(t.sound, v);
            t.volume = v;
        }
    };
    if (current) advance(*current);
    for (Track& t : fading) advance(t);
    // The sound is stopped inside the predicate, before its track is erased, since the handle goes
    // with the track.
    std::erase_if(fading, [](const Track& t) {
        const bool done = t.elapsed >= t.secs && t.to <= 0;
        if (done) output::imp::stop_sound(t.sound);
        return done;
    });
}

// --- the engine -------------------------------------------------------------

Audio Audio::make(const std::optional<fs::path>& install) {
    Audio a;
    a.settings = Settings::load();
    a.saved = a.settings;
    // Set before `load_for`, which reads it to decide whether to log why there is no sound.
    a.log = env_on("MORVEK_AUDIO_LOG");
    a.backend = a.load_for(install);
    return a;
}

std::optional<Backend> Audio::load_for(const std::optional<fs::path>& install) {
    follow.reset();
    std::string reason;
    std::optional<Backend> out;
    if (env_on("MORVEK_NO_AUDIO")) {
        reason = "MORVEK_NO_AUDIO is set";
    } else if (!install) {
        reason = "no install";
    } else {
        const bool opened = output::imp::open();
        // Set even when the output did not open, so `frame` can try again when the device changes.
        // Without an install, or with audio switched off, it stays empty and no device is
        // followed.
        follow = follow::DeviceFollow{*install, follow::Follow{output::imp::opened_on(), {}, 0, 0}};
        if (opened) {
            out = Backend::load_dir(*install);
            if (!out) reason = "no sound table";
        } else {
            reason = "no sound device";
        }
    }
    // A missing device is always logged, the other reasons only when logging is on.
    if (!reason.empty() && (log || reason == "no sound device"))
        diag::log(fmt::format("audio: silent ({})", reason));
    return out;
}

void Audio::set_install(const std::optional<fs::path>& install) {
    if (!install && !backend) return;
    // The same folder keeps the loaded sounds and the running music. Without a backend the load is
    // tried again, even for a folder that gave none before.
    if (install && backend && same_path(*install, backend->dir)) return;
    if (backend) backend->retire();
    backend.reset();
    backend = load_for(install);
}

void Audio::frame(const jukebox::Mood& mood) {
    inputs::Inputs& inp = in();
    // Device following.
    if (follow) {
        const auto seen = output::imp::current();
        const double now = inp.monotonic();
        if (follow->follow.wants(seen, now)) {
            // The old backend is silenced and dropped before the output is reopened. The new one
            // is read from disk again, so its jukebox, fades and holiday bell start afresh.
            if (backend) backend->retire();
            backend.reset();
            if (output::imp::open()) backend = Backend::load_dir(follow->dir);
            follow->follow.reopened(now, *seen, backend.has_value());
            diag::log(
                fmt::format("audio: the default output is now {}: {}", *seen,
                            backend ? "the sounds moved to it" : "silent; tried again later"));
        }
    }
    // The release cue.
    bool held = false;
    // The mouse button counts only while touch is not being imitated; a held touch counts either
    // way. When `input_held` is set, neither is looked at and the press counts as over.
    if (!inp.input_held) held = (!inp.fake_touch && inp.left_down) || inp.touch_held;
    if (!held) {
        if (auto& release = ON_RELEASE.slot()) {
            // Queued before the list is taken, so the release sounds in this very frame.
            CUES.slot().push_back(*release);
            release.reset();
        }
    }
    // Drained even when there is no backend, so cues cannot pile up and burst out once sound
    // returns.
    const std::vector<Cue> cues = take_cues();
    // The frame length for the fades.
    const double now = inp.now();
    float dt = 0;
    // A given frame length wins over the clock; the first frame without one has length 0.
    if (inp.frame_dt)
        dt = *inp.frame_dt;
    else if (last_now)
        dt = static_cast<float>(now - *last_now);
    last_now = now;
    if (inputs::TRAILER.slot()) {
        trailer_frame(cues, mood);
        return;
    }
    // Saving waits until the press ends, so dragging a slider does not write the settings on each
    // frame.
    if (!held && settings != saved) {
        settings = settings.clamped();
        Settings::save(settings);
        saved = settings;
    }
    if (!backend) {
        if (log)
            for (const Cue& c : cues) diag::log(fmt::format("audio (silent): {}", c.key()));
        return;
    }
    // Effects go first: a Triumph cue sets a jukebox flag there, and the music step's update then
    // runs with it in the same frame.
    play_effects(cues);
    backend->music_step(mood, settings, log, dt);
}

// Needs a backend; `frame` returns earlier without one.
void Audio::play_effects(const std::vector<Cue>& cues) {
    Backend& b = *backend;
    for (const Cue& c : cues) {
        if (c.kind == Cue::Kind::Triumph) {
            // Triumph is music, not an effect, so it goes to the jukebox and never reaches the
            // sound table.
            b.jukebox.triumph = true;
            continue;
        }
        const std::string key = c.key();
        const float volume = settings.sfx_muted ? 0.0f : settings.sfx_volume;
        if (c.kind == Cue::Kind::MenuSelect && holiday_now()) {
            // The holiday bell is loaded at the first menu hover that needs it. Only a file that
            // exists but fails sets `hover_tried`; while there is no file, it is looked for again
            // at each hover.
            if (!b.hover && !b.hover_tried) {
                std::optional<fs::path> path;
                if (auto v = env("MORVEK_HOLIDAY_HOVER"); v && !v->empty())
                    path = fs::path(*v);
                else
                    path = in().hub_holiday_hover;
                std::error_code ec;
                if (path && fs::is_regular_file(*path, ec)) {
                    std::string error;
                    auto pcm = read_ogg_pcm(*path, hub::HOLIDAY_FILE_CAP);
                    if (pcm) {
                        if (auto s = load_pcm(*pcm))
                            b.hover = std::move(*s);
                        else
                            error = "cannot be played";
                    } else {
                        error = pcm.error().message();
                    }
                    if (!b.hover) {
                        b.hover_tried = true;
                        diag::log(fmt::format("holiday hover {}: {}; the normal sound",
                                              ka::text::lossy_utf8(path->native()), error));
                    }
                }
            }
            // Without a bell, control falls through to the normal menu sound below.
            if (b.hover) {
                if (volume > 0) {
                    output::imp::stop_sound(*b.hover);
                    output::imp::play_sound(*b.hover, volume, false);
                }
                if (log) diag::log(fmt::format("audio: holiday bell at {:.1f}", volume));
                continue;
            }
        }
        auto it = b.sounds.find(base::ascii::lower(key));
        if (it == b.sounds.end()) {
            if (log) diag::log(fmt::format("audio: sfx {} has no sound", key));
        } else if (volume > 0) {
            // Stopped first, so a quick repeat starts the effect over.
            output::imp::stop_sound(it->second);
            output::imp::play_sound(it->second, volume, false);
            if (log)
                diag::log(fmt::format("audio: sfx {} ({}) at {:.1f}", key,
                                      b.table.effect(key).value_or("?"), volume));
        } else if (log) {
            diag::log(fmt::format("audio: sfx {} muted", key));
        }
    }
}

// Stands in for playing while a trailer is recorded: effects and music go into the log under the
// frame number. Needs `TRAILER` to be set, which `frame` has checked.
void Audio::trailer_frame(const std::vector<Cue>& cues, const jukebox::Mood& mood) {
    inputs::TrailerRuntime& rt = *inputs::TRAILER.slot();
    const std::uint64_t frame = ui::clock::FRAMES.load();
    for (const Cue& c : cues) {
        if (c.kind == Cue::Kind::Triumph) {
            rt.jukebox.triumph = true;
            continue;
        }
        if (auto file = rt.table.effect(c.key()))
            rt.log.push(frame, {::trailer::LoggedSound::Effect{*file}});
    }
    if (!rt.music) return;
    const double now = in().now();
    auto request = rt.jukebox.update(mood, now);
    if (request.kind != jukebox::Request::Kind::Play) return;
    const std::string file = rt.table.background(request.name).value_or("");
    double duration = 0;
    // Decoded only for its length, which the jukebox needs to time the next track; a file that
    // cannot be read counts as 0 s long.
    if (auto pcm = ka::sound::read_sound(rt.folder, file, ka::sound::raw_rate_from_env()))
        duration = pcm->duration();
    rt.jukebox.started(request.name, now, duration);
    rt.log.push(frame, {::trailer::LoggedSound::Music{file}});
}

// Applies the settings pulled from the cloud and tells the caller whether a "keys" entry was among
// them. The language goes to its own handler and does not touch the audio settings.
bool Audio::take_cloud_pulled() {
    auto pulled = std::move(in().cloud_pulled);
    // A moved-from container may hold anything, so it is cleared to keep entries from being
    // applied twice.
    in().cloud_pulled.clear();
    bool keys = false;
    for (const auto& [key, value] : pulled) {
        if (key == "language") {
            in().apply_language(value);
            continue;
        }
        in().apply_synced_audio(settings, key, value);
        if (key == "keys") keys = true;
    }
    return keys;
}

// Writes at once, without waiting for a press to end as `frame` does; does nothing when the
// settings are unchanged.
void Audio::save_now() {
    if (settings == saved) return;
    settings = settings.clamped();
    Settings::save(settings);
    saved = settings;
}

void Audio::shutdown() {
    if (backend) backend->stop_music();
    // Catches a change that `frame` was still holding back because a press had not ended.
    if (settings != saved) {
        Settings::save(settings.clamped());
        saved = settings;
    }
    if (log) diag::log("audio: shut down");
}

}  // namespace ui::audio
