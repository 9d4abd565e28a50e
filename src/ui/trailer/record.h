// The recording side of a trailer run: the outputs opened at the first
// frame (the encoder child, the PNG frames folder, the digest file, the
// sound log), each frame handed to them, and the end sequence that closes
// the encoder, mixes and muxes the sound track and writes the summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ui/core/host.h"
#include "ui/core/trailer.h"
#include "ui/trailer/encoder.h"

namespace ui::trailer {

// A folder of the run's own beside a file (on its file system, open to this
// user only), removed with what is in it when the object goes.
struct PrivateFolder {
    std::filesystem::path path;

    // The error text.
    static base::Result<PrivateFolder, std::string> make(const std::filesystem::path& beside);
    explicit PrivateFolder(std::filesystem::path p) : path(std::move(p)) {}
    PrivateFolder(PrivateFolder&& o) noexcept;
    PrivateFolder& operator=(PrivateFolder&& o) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();
};

// The outputs of a recording. With an out path that is a file or nothing (or
// a link to one), the encoder writes into a private folder beside the file
// it is to replace, and only a finished video is put in its place.
struct Sinks {
    Sinks() = default;
    Sinks(Sinks&&) noexcept;
    Sinks& operator=(Sinks&&) noexcept;
    ~Sinks();

    std::FILE* hashes = nullptr;      // the open digest file
    bool hashes_failed = false;       // a digest line failed (warned once)
    std::uint64_t frames_failed = 0;  // PNG frames not written (the first warned)
    // Goes after the encoder (declared first): the encoder leaves first.
    std::optional<PrivateFolder> folder;
    std::optional<Child> encoder;
    std::vector<double> frame_times;  // wall seconds since opening, per frame
    std::optional<std::filesystem::path> frames;
    std::optional<std::filesystem::path> hashes_path;
    std::optional<std::filesystem::path> out;  // as the user named it
    // Where the encoder writes: in the private folder, or, for a device at
    // the out path, a link there to the encoder's descriptor of it.
    std::optional<std::filesystem::path> video;
    // The file the finished video replaces (a link at the out path followed);
    // none for a device.
    std::optional<std::filesystem::path> target;
    std::chrono::steady_clock::time_point started;
    // The PNG writer of the frames folder: the error text, or none.
    std::function<std::optional<std::string>(const Picture&, const std::filesystem::path&)>
        write_png;
};

// Opens the outputs of `config` (a shot run, not plan or fly); the error text.
// Two outputs that are one file (the digests and the video, either and a
// frame the run writes), or an output over a file the run reads (the shot
// script, its map or save, a file of the install, a font: base/inputs.h),
// are refused before anything is opened, as is a link at the out path that another user
// made in a shared folder (see base::link_target). Once a run writes outputs,
// a hang-up or SIGQUIT is a quit request. `program` is the encoder's program
// name ("ffmpeg").
base::Result<Sinks, std::string> open_sinks(const Config& config, std::string_view program);

// "frame_{n:06}.png".
std::string frame_name(std::uint64_t n);
// The digest line of a picture buffer: "{n} {sha256 hex}\n".
std::string digest_line(std::uint64_t n, const Picture& picture);

// Hands frame `n` to the outputs; false when the encoder stopped taking frames
// (warned, unless `quit_pending` tells that a quit request ended it).
bool write_frame(Sinks& sinks, std::uint64_t n, const Picture& picture,
                 const std::function<bool()>& quit_pending = {});

// Cuts or pads (opaque black) a top-row-first picture to width x height,
// keeping its top-left corner; false when it had that size already.
bool fit_frame(Picture& picture, std::uint32_t width, std::uint32_t height);

// How a recording ends: at its last frame (or where the shot ended early), or
// stopped by a quit request before it.
enum class End : std::uint8_t { Whole, Stopped };

// What became of a recording at its end.
enum class Outcome : std::uint8_t {
    Finished,  // went well: the finished video is at the out path (or none was asked)
    Failed,
    Stopped,  // a quit request ended the encoder or the sound's mux: nothing was put in place
};

// The end sequence over the recording's sinks: the encoder's exit, the digest
// file's close, then for a run that went well the sound track (with a shot,
// its recorded sounds and an out path), mixed and muxed in the private
// folder into the out path's container (its extension), and the finished
// video put in the out path's place, keeping the
// replaced file's mode and owner; and the summary. When the video cannot be
// renamed over the file it is written into the file in place, reserved whole
// first; where that fails, or the video's flush or mode before the rename, it
// is moved beside it under a free name, the warning saying whether the file
// is as it was. A stopped or failed run leaves the out path as it was.
// `program` is the encoder's program name; `quit_pending` tells whether a
// quit was requested, asked when the encoder or the mux fails: one a signal
// ended with a quit pending (the terminal's Ctrl+C or hang-up reaches them
// too) is logged, not warned, and makes a whole run Stopped; a failure of
// its own is warned, quit or not, and a failed mux leaves the silent video
// as the finished one. Failed when the run was stopped
// mid-shot, when the encoder could not be waited for or ended with a failure,
// when a digest line or a PNG frame could not be written, or when the video
// could not be put at the out path.
Outcome finish(Sinks sinks, const Config& config, std::string_view program, End end = End::Whole,
               const std::function<bool()>& quit_pending = {});

// The frame count of a shot: fps x duration, rounded half away from zero,
// saturated (negative gives 0).
std::uint64_t total_frames(std::uint32_t fps, double duration);

// The memory line of a plan run from the text of /proc/self/status (none:
// the file could not be read): "frame {n}: {VmRSS line}".
std::string memory_line(std::uint64_t n, const std::optional<std::string>& status);

}  // namespace ui::trailer
