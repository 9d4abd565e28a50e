#include "ui/trailer/record.h"

#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/inputs.h"
#include "base/utf8.h"
#include "gfx/window.h"
#include "ka/sound.h"
#include "net/http/sha256.h"
#include "runtime/diag.h"
#include "trailer/sound.h"
#include "ui/audio/inputs.h"
#include "ui/draw/png.h"
#include "ui/trailer/log.h"

namespace ui::trailer {

namespace fs = std::filesystem;

Sinks::Sinks(Sinks&& o) noexcept
    : hashes(std::exchange(o.hashes, nullptr)),
      hashes_failed(o.hashes_failed),
      frames_failed(o.frames_failed),
      folder(std::move(o.folder)),
      encoder(std::move(o.encoder)),
      frame_times(std::move(o.frame_times)),
      frames(std::move(o.frames)),
      hashes_path(std::move(o.hashes_path)),
      out(std::move(o.out)),
      video(std::move(o.video)),
      target(std::move(o.target)),
      started(o.started),
      write_png(std::move(o.write_png)) {}

Sinks& Sinks::operator=(Sinks&& o) noexcept {
    if (this != &o) {
        if (hashes) std::fclose(hashes);
        hashes = std::exchange(o.hashes, nullptr);
        hashes_failed = o.hashes_failed;
        frames_failed = o.frames_failed;
        // The encoder leaves before its folder goes.
        encoder = std::move(o.encoder);
        folder = std::move(o.folder);
        frame_times = std::move(o.frame_times);
        frames = std::move(o.frames);
        hashes_path = std::move(o.hashes_path);
        out = std::move(o.out);
        video = std::move(o.video);
        target = std::move(o.target);
        started = o.started;
        write_png = std::move(o.write_png);
    }
    return *this;
}

Sinks::~Sinks() {
    if (hashes) std::fclose(hashes);
}

base::Result<PrivateFolder, std::string> PrivateFolder::make(const fs::path& beside) {
    const fs::path parent = beside.parent_path().empty() ? fs::path(".") : beside.parent_path();
    std::string pattern = (parent / ".morvek-sound-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return base::err(pattern + ": " + std::strerror(errno));
    return PrivateFolder{fs::path(pattern)};
}

PrivateFolder::PrivateFolder(PrivateFolder&& o) noexcept : path(std::exchange(o.path, {})) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& o) noexcept {
    if (this != &o) {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
        path = std::exchange(o.path, {});
    }
    return *this;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::optional<std::string> make_folder(const fs::path& folder) {
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return folder.string() + ": " + ec.message();
    return std::nullopt;
}

// Where the kernel will meet `path` once it is made: an absolute path with
// every link on the way followed (one to a folder not yet made too, as the
// folder will be made where it leads), `.` and `..` resolved, and a trailing
// `/` or `/.` naming the folder before it. None past as many links as the
// system follows in one path.
std::optional<fs::path> made_at(const fs::path& path) {
    constexpr int MOST_LINKS = 40;
    std::error_code ec;
    const fs::path whole = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    std::deque<fs::path> left(whole.begin(), whole.end());
    fs::path at = "/";
    int links = 0;
    while (!left.empty()) {
        const fs::path part = std::move(left.front());
        left.pop_front();
        const std::string& name = part.native();
        if (name.empty() || name == "." || name == "/") continue;
        if (name == "..") {
            at = at.parent_path();
            continue;
        }
        fs::path next = at / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            at = std::move(next);
            continue;
        }
        if (++links > MOST_LINKS) return std::nullopt;
        const fs::path to = fs::read_symlink(next, ec);
        if (ec) return std::nullopt;
        // The link's own parts stand in its place, from its folder or the root.
        left.insert(left.begin(), to.begin(), to.end());
        if (to.is_absolute()) at = "/";
    }
    return at;
}

// Whether the two files a user named are one: the same file where both are
// there (links followed), else the same place once made (`D/fr/..` is `D`
// once `D/fr` is made).
bool same_file(const fs::path& a, const fs::path& b) {
    struct stat as {};
    struct stat bs {};
    if (::stat(a.c_str(), &as) == 0 && ::stat(b.c_str(), &bs) == 0)
        return as.st_dev == bs.st_dev && as.st_ino == bs.st_ino;
    const auto a_full = made_at(a);
    const auto b_full = made_at(b);
    return a_full && b_full && *a_full == *b_full;
}

// Whether `name` is the name of one of the frames a run of `total` frames
// writes.
bool a_frame_name(const std::string& name, std::uint64_t total) {
    constexpr std::string_view HEAD = "frame_";
    constexpr std::string_view TAIL = ".png";
    if (!name.starts_with(HEAD) || !name.ends_with(TAIL)) return false;
    const std::string_view digits =
        std::string_view(name).substr(HEAD.size(), name.size() - HEAD.size() - TAIL.size());
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc{} && end == digits.data() + digits.size() && n <= total &&
           frame_name(n) == name;
}

// Whether `file` (links followed) is one of the frames a run of `total`
// frames writes into `folder`.
bool a_frame_of(const fs::path& file, const fs::path& folder, std::uint64_t total) {
    auto target = base::link_target(file, base::Links::All);
    if (!target || !a_frame_name(target->filename().string(), total)) return false;
    return same_file(target->parent_path().empty() ? fs::path(".") : target->parent_path(), folder);
}

// Which two files the user named are one, as "--a and --b", if any: an
// output would write over another, or over the shot script being played.
std::optional<std::string> shared_output(const Config& config) {
    const std::uint64_t total =
        config.shot ? total_frames(config.shot->fps, config.shot->duration) : 0;
    if (config.out && config.hashes && same_file(*config.out, *config.hashes))
        return "--hashes and --out";
    if (config.frames && config.out && a_frame_of(*config.out, *config.frames, total))
        return "--out and --frames";
    if (config.frames && config.hashes && a_frame_of(*config.hashes, *config.frames, total))
        return "--hashes and --frames";
    if (config.shot_path) {
        const fs::path script = *config.shot_path;
        if (config.out && same_file(*config.out, script)) return "--out and --trailer";
        if (config.hashes && same_file(*config.hashes, script)) return "--hashes and --trailer";
        if (config.frames && a_frame_of(script, *config.frames, total))
            return "--frames and --trailer";
    }
    return std::nullopt;
}

// Which output the user named over a file this run reads (its map or save,
// a file of the install, a font, any file read so far), as "--{option} names
// {path}, which this run reads", if any.
std::optional<std::string> output_over_input(const Config& config) {
    const auto said = [](std::string_view option, const std::string& path) {
        return fmt::format("{} names {}, which this run reads", option, path);
    };
    if (config.hashes && base::inputs::holds(*config.hashes))
        return said("--hashes", *config.hashes);
    if (config.out && base::inputs::holds(*config.out)) return said("--out", *config.out);
    if (config.frames) {
        const std::uint64_t total =
            config.shot ? total_frames(config.shot->fps, config.shot->duration) : 0;
        std::error_code ec;
        for (fs::directory_iterator it(*config.frames, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (a_frame_name(name, total) && base::inputs::holds(it->path()))
                return said("--frames", (fs::path(*config.frames) / name).string());
        }
    }
    return std::nullopt;
}

// Why the outputs cannot be opened as named: two of them are one file, or
// one is a file the run reads.
std::optional<std::string> refused_outputs(const Config& config) {
    if (auto shared = shared_output(config)) return *shared + " name the same file";
    return output_over_input(config);
}

// The digest file created or truncated, never waited on.
std::FILE* open_hashes(const std::string& path) {
    const int fd = base::open_output(path.c_str());
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int code = errno;
        ::close(fd);
        errno = code;
    }
    return file;
}

}  // namespace

base::Result<Sinks, std::string> open_sinks(const Config& config, std::string_view program) {
    if (!config.shot) return base::err(std::string("no shot"));
    const ::trailer::Shot& shot = *config.shot;
    if (auto refused = refused_outputs(config)) return base::err(std::move(*refused));
    Sinks sinks;
    sinks.write_png = [](const Picture& p, const fs::path& path) { return ui::write_png(p, path); };
    // A reader that leaves a pipe (the encoder, a digest file's reader) makes
    // the write fail, never ends the program.
    ::signal(SIGPIPE, SIG_IGN);
    // A closed terminal stops a run that writes files as a SIGTERM does: its
    // children ended and waited for, its digests whole, nothing of its own left.
    if (config.out || config.frames || config.hashes) gfx::quit_on_hangup();
    if (config.out) {
        const fs::path out = *config.out;
        const EncoderChoice choice = choose_encoder(config.encoder, config.width, config.height);
        if (auto why = unreadable_in(choice.name, out.extension().native()))
            return base::err(out.string() + ": " + *why);
        auto target = base::link_target(out);
        if (!target) return base::err(out.string() + ": " + target.error());
        // A pipe or a socket would hold the encoder, and the run, for good.
        struct stat st {};
        const bool there = ::lstat(target->c_str(), &st) == 0;
        if (there && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
            return base::err(out.string() + ": not a regular file");
        if (there && S_ISDIR(st.st_mode))
            return base::err(out.string() + ": " + std::strerror(EISDIR));
        if (auto e = make_folder(target->parent_path())) return base::err(std::move(*e));
        // A device takes the video as it comes, the one looked at, opened
        // here once: the encoder writes to that descriptor through a link of
        // the run's own to it, named with the extension by which the encoder
        // picks the container. A file is replaced only by a finished one,
        // made in a folder of the run's own beside it (its extension kept).
        base::Fd device;
        if (there && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
            auto opened = base::open_looked_at(*target, st);
            if (!opened) return base::err(out.string() + ": " + opened.error());
            device = std::move(*opened);
            std::error_code ec;
            fs::path temp = fs::temp_directory_path(ec);
            if (ec) temp = "/tmp";
            auto folder = PrivateFolder::make(temp / "video");
            if (!folder) return base::err(std::move(folder.error()));
            sinks.video = folder->path / ("video" + out.extension().string());
            sinks.folder.emplace(std::move(*folder));
            fs::create_symlink(OUTPUT_PATH, *sinks.video, ec);
            if (ec) return base::err(sinks.video->string() + ": " + ec.message());
        } else {
            auto folder = PrivateFolder::make(*target);
            if (!folder) return base::err(std::move(folder.error()));
            sinks.video = folder->path / ("video" + out.extension().string());
            sinks.folder.emplace(std::move(*folder));
            sinks.target = std::move(*target);
        }
        const std::string rate = rate_text(config.mode, shot.fps, config.every);
        if (choice.fell_back) log(FALLBACK_LINE);
        auto child = Child::spawn(
            program,
            encode_args(choice.name, config.width, config.height, rate, sinks.video->string()),
            true, device.fd);
        if (!child) return base::err("cannot start ffmpeg: " + child.error());
        sinks.encoder.emplace(std::move(*child));
        sinks.out = out;
    }
    if (config.frames) {
        if (auto e = make_folder(*config.frames)) return base::err(std::move(*e));
        sinks.frames = fs::path(*config.frames);
    }
    // Once the folders are made, a link that led nowhere may lead to the
    // video's file, a frame's or a file the run reads.
    if (auto refused = refused_outputs(config)) return base::err(std::move(*refused));
    if (config.hashes) {
        sinks.hashes = open_hashes(*config.hashes);
        if (!sinks.hashes) return base::err(*config.hashes + ": " + std::strerror(errno));
        sinks.hashes_path = fs::path(*config.hashes);
    }
    sinks.started = std::chrono::steady_clock::now();
    log(fmt::format("render: {}x{} at {} fps, encoder {}", config.width, config.height, shot.fps,
                    config.encoder));
    return sinks;
}

std::string frame_name(std::uint64_t n) {
    return fmt::format("frame_{:06}.png", n);
}

std::string digest_line(std::uint64_t n, const Picture& picture) {
    return std::to_string(n) + " " + update::sha256_hex(picture.pixels) + "\n";
}

bool write_frame(Sinks& sinks, std::uint64_t n, const Picture& picture,
                 const std::function<bool()>& quit_pending) {
    if (sinks.frames && sinks.write_png) {
        const fs::path path = *sinks.frames / frame_name(n);
        if (auto error = sinks.write_png(picture, path)) {
            if (sinks.frames_failed++ == 0) warn(path.string() + ": " + *error);
        }
    }
    if (sinks.encoder) {
        // The read-back is top row first, as the encoder wants it: whole
        // rows straight from the buffer.
        const std::size_t row = std::size_t{picture.width} * 4;
        const std::size_t rows = row ? picture.pixels.size() / row : 0;
        std::span<const std::uint8_t> bytes(picture.pixels.data(), rows * row);
        if (!sinks.encoder->write(bytes)) {
            const std::string line =
                fmt::format("the encoder stopped taking frames at frame {}; the render ends", n);
            if (quit_pending && quit_pending())
                diag::log("trailer: " + line + ", a quit requested");
            else
                warn(line);
            return false;
        }
    }
    if (sinks.hashes && !sinks.hashes_failed) {
        const std::string line = digest_line(n, picture);
        if (std::fwrite(line.data(), 1, line.size(), sinks.hashes) != line.size()) {
            sinks.hashes_failed = true;
            warn(sinks.hashes_path->string() + ": " + std::strerror(errno));
        }
    }
    sinks.frame_times.push_back(seconds_since(sinks.started));
    return true;
}

bool fit_frame(Picture& picture, std::uint32_t width, std::uint32_t height) {
    const std::size_t have_row = std::size_t{picture.width} * 4;
    const std::size_t rows = have_row ? picture.pixels.size() / have_row : 0;
    if (picture.width == width && picture.height == height && rows == height) return false;
    const std::size_t row = std::size_t{width} * 4;
    std::vector<std::uint8_t> pixels(row * height, 0);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    const std::size_t copy = std::min(row, have_row);
    for (std::size_t y = 0; y < std::min<std::size_t>(rows, height); ++y)
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * have_row), copy,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
    picture = {width, height, std::move(pixels)};
    return true;
}

namespace {

// `bytes` as a new file at `path`, where nothing stands. The error text.
std::optional<std::string> write_new(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // A WAV lost in a power cut costs nothing: it is made again by a new run.
    auto file = base::AtomicFile::create(path, {.sync = false});
    if (!file) return std::move(file.error().text);
    if (auto written = file->write(bytes); !written) return std::move(written.error().text);
    auto committed = file->commit_new(path.filename().native());
    if (!committed) return std::move(committed.error().text);
    if (!*committed) return path.string() + ": " + std::strerror(EEXIST);
    return std::nullopt;
}

// Whether a quit ended a child that failed with `status`: a quit is pending
// and a signal ended the child (the terminal's Ctrl+C or hang-up reaches the
// whole process group). A failure of its own is no stop, quit or not.
bool quit_ended(int status, const std::function<bool()>& quit_pending) {
    return ended_by_signal(status) && quit_pending && quit_pending();
}

// What the sound step gave: the muxed video and the line logged once it is
// in place; none when it failed (warned), and the silent video is the
// finished one. `stopped`: a quit request ended the mux.
struct Muxed {
    std::optional<fs::path> video;
    std::string line;
    bool stopped = false;
};

// The recorded sounds mixed into a WAV and muxed with the silent video, both
// in the private folder, into the container the out path's extension names;
// each failure is warned and stops the sound work there, except a mux that a
// quit ended.
Muxed mux_sound(const Config& config, const Sinks& sinks, std::string_view program,
                const std::function<bool()>& quit_pending) {
    auto& slot = audio::inputs::TRAILER.slot();
    if (!slot) return {};
    audio::inputs::TrailerRuntime rec = std::move(*slot);
    slot.reset();
    const fs::path& out = *sinks.out;
    // A device took the video: there is nothing to read back or replace.
    if (!sinks.target || !sinks.folder) {
        warn(out.string() + ": not a regular file, so no sound is muxed into it");
        return {};
    }
    const ::trailer::Shot& shot = *config.shot;
    const auto starts = rec.log.starts(shot.fps);
    std::vector<double> music_starts;
    for (const auto& [start, sound] : starts)
        if (std::holds_alternative<::trailer::LoggedSound::Music>(sound.get().value))
            music_starts.push_back(start);
    std::map<std::string, std::optional<ka::sound::Pcm>> sounds;
    std::vector<::trailer::MixItem> items;
    std::size_t tracks = 0;
    const std::uint32_t raw_rate = ka::sound::raw_rate_from_env();
    for (const auto& [start, logged] : starts) {
        const bool music =
            std::holds_alternative<::trailer::LoggedSound::Music>(logged.get().value);
        const std::string& name =
            music ? std::get<::trailer::LoggedSound::Music>(logged.get().value).file
                  : std::get<::trailer::LoggedSound::Effect>(logged.get().value).file;
        auto it = sounds.find(name);
        if (it == sounds.end()) {
            auto pcm = ka::sound::read_sound(rec.folder, name, raw_rate);
            if (!pcm) warn(fmt::format("sound {}: {}", name, pcm.error().message()));
            it = sounds.emplace(name, pcm ? std::optional(std::move(*pcm)) : std::nullopt).first;
        }
        if (!it->second) continue;
        ::trailer::MixItem item{std::nullopt, std::cref(*it->second), start, music ? 0.6f : 0.9f};
        if (music) {
            double limit = shot.duration - start;
            for (double next : music_starts)
                if (next > start + 1e-9) {
                    limit = std::min(limit, next - start);
                    break;
                }
            item.limit = limit;
            ++tracks;
        }
        items.push_back(item);
    }
    const std::vector<std::uint8_t> wav = ::trailer::mix_wav(items, shot.duration);
    const fs::path wav_path = sinks.folder->path / "mix.wav";
    if (auto e = write_new(wav_path, wav)) {
        warn("the sound track: " + *e);
        return {};
    }
    const fs::path muxed = sinks.folder->path / ("muxed" + out.extension().string());
    auto child = Child::spawn(
        program, mux_args(sinks.video->string(), wav_path.string(), muxed.string()), false);
    if (!child) {
        warn("cannot start ffmpeg for the sound: " + child.error());
        return {};
    }
    auto status = child->finish();
    if (!status) {
        warn("ffmpeg: " + status.error());
        return {};
    }
    if (!succeeded(*status)) {
        if (quit_ended(*status, quit_pending)) {
            diag::log("trailer: ffmpeg muxing the sound ended with " + status_text(*status) +
                      ", a quit requested");
            return {.stopped = true};
        }
        warn("ffmpeg muxing the sound ended with " + status_text(*status));
        return {};
    }
    return {muxed,
            fmt::format("sound: {} events, {} music tracks, muxed into {}", rec.log.entries.size(),
                        tracks, out.string()),
            false};
}

// Puts the finished video at `target` (the file `out` names) by the rule
// for finished files (base::put_in_place): renamed over it, or written into
// it where the rename is refused. Where it cannot be put there it is moved
// beside it under a free name; the warning gives that name and whether the
// user's file is as it was, and the answer is false.
bool put_in_place(const fs::path& video, const fs::path& target, const fs::path& out) {
    auto placed = base::put_in_place(video, target);
    if (placed) {
        if (placed->written_into)
            diag::log("trailer: " + out.string() + ": " + placed->refused +
                      "; the video was written into it");
        return true;
    }
    const base::WriteError& failed = placed.error();
    const std::string why = out.string() + ": " + failed.text + "; " + out.string() +
                            (failed.changed ? " now holds a cut file" : " is as it was");
    auto aside = base::put_beside(video, target);
    if (!aside) {
        warn(why + "; " + aside.error().text);
        return false;
    }
    warn(why + "; the finished video is at " + aside->string());
    return false;
}

}  // namespace

Outcome finish(Sinks sinks, const Config& config, std::string_view program, End end,
               const std::function<bool()>& quit_pending) {
    bool encoded = true;
    bool stopped = false;
    if (sinks.encoder) {
        auto status = sinks.encoder->finish();
        sinks.encoder.reset();
        if (!status) {
            warn("ffmpeg: " + status.error());
            encoded = false;
        } else if (!succeeded(*status)) {
            encoded = false;
            if (quit_ended(*status, quit_pending)) {
                diag::log("trailer: ffmpeg ended with " + status_text(*status) +
                          ", a quit requested");
                stopped = true;
            } else {
                warn("ffmpeg ended with " + status_text(*status));
            }
        }
    }
    if (sinks.hashes) {
        const bool closed = std::fclose(std::exchange(sinks.hashes, nullptr)) == 0;
        if (!closed && !sinks.hashes_failed) {
            sinks.hashes_failed = true;
            warn(sinks.hashes_path->string() + ": " + std::strerror(errno));
        }
        if (!sinks.hashes_failed)
            diag::log("trailer: hashes written to " + sinks.hashes_path->string());
    }
    // A digest line or a frame that failed fails the run, which went on to
    // its end; a failed run replaces nothing.
    const bool whole =
        end == End::Whole && encoded && !sinks.hashes_failed && sinks.frames_failed == 0;
    bool placed = true;
    if (whole && config.shot && sinks.out) {
        const Muxed muxed = mux_sound(config, sinks, program, quit_pending);
        stopped = muxed.stopped;
        if (sinks.target && !stopped) {
            placed =
                put_in_place(muxed.video ? *muxed.video : *sinks.video, *sinks.target, *sinks.out);
            if (placed && muxed.video) log(muxed.line);
        }
    }
    // The sound recording ends with the run, used or not; the private folder
    // goes with what is left in it.
    audio::inputs::TRAILER.slot().reset();
    sinks.folder.reset();
    if (!sinks.frame_times.empty()) {
        const double seconds = seconds_since(sinks.started);
        const auto count = sinks.frame_times.size();
        log(fmt::format("render: {} frames in {:.1f} s, {:.1f} ms a frame", count, seconds,
                        seconds * 1000.0 / static_cast<double>(count)));
    }
    if (sinks.frames_failed > 0)
        warn(fmt::format("{} frames were not written to {}", sinks.frames_failed,
                         sinks.frames->string()));
    if (stopped && end == End::Whole) return Outcome::Stopped;
    return whole && placed ? Outcome::Finished : Outcome::Failed;
}

std::uint64_t total_frames(std::uint32_t fps, double duration) {
    const double v = std::round(static_cast<double>(fps) * duration);
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

std::string memory_line(std::uint64_t n, const std::optional<std::string>& status) {
    std::string line = "frame " + std::to_string(n) + ": ";
    if (!status) return line;
    std::string_view text = *status;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view l = text.substr(0, end);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.size() > 4 && l.starts_with("VmRSS")) {
            line += base::unicode::trim(l);
            return line;
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return line;
}

}  // namespace ui::trailer
