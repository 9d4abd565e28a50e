// The video encoder: its two command lines and the child process that takes
// raw RGBA frames on its standard input. The child is started from an
// argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui/core/trailer.h"

namespace ui::trailer {

// The encoder used for a picture size: names beginning "h264_nvenc" give way
// to "libx264" when a side is 4097 pixels or more (`fell_back` is then set).
struct EncoderChoice {
    std::string name;
    bool fell_back = false;
};
EncoderChoice choose_encoder(std::string_view configured, std::uint32_t width,
                             std::uint32_t height);
inline constexpr std::string_view FALLBACK_LINE =
    "encoder: libx264 (the NVENC H.264 encoder stops at 4096 pixels a side)";

// The frame rate on both sides of "-i": the fps, or "{fps}/{every}" in
// preview runs, where only every n-th frame reaches the encoder.
std::string rate_text(Mode mode, std::uint32_t fps, std::uint64_t every);

// Why the video `encoder` makes, in the pixel format the recording's command
// line gives it, cannot be read back from the container that the out path's
// `extension` names, where ffmpeg writes it all the same and ends well; none
// where it can (or where ffmpeg fails on its own).
std::optional<std::string> unreadable_in(std::string_view encoder, std::string_view extension);

// An output or input path as ffmpeg's file name: "file:" and the path, so a
// colon or a leading dash in it is part of the name.
std::string file_arg(const std::string& path);

// The recording's arguments after "ffmpeg".
std::vector<std::string> encode_args(std::string_view encoder, std::uint32_t width,
                                     std::uint32_t height, std::string_view rate,
                                     const std::string& out);
// The arguments that put the sound track beside the video.
std::vector<std::string> mux_args(const std::string& out, const std::string& wav,
                                  const std::string& muxed);

// A wait status as "exit code: N" or "signal: N".
std::string status_text(int status);
// Whether a wait status is a clean exit.
bool succeeded(int status);
// Whether a wait status tells of a signal: killed by one, or ffmpeg's exit
// code 255, which it gives after a signal it handled.
bool ended_by_signal(int status);

// The child's environment: the parent's, plus CUDA_DEVICE_ORDER=PCI_BUS_ID
// when CUDA_VISIBLE_DEVICES is set.
std::vector<std::string> child_environment(char** parent);

// The descriptor a child is given its output on, and the path by which it
// opens that descriptor's file (never a name of the file itself).
inline constexpr int OUTPUT_FD = 3;
inline constexpr const char* OUTPUT_PATH = "/proc/self/fd/3";

// An "ffmpeg" child found on the search path.
class Child {
  public:
    // Starts the program; `piped` gives it a pipe on its standard input,
    // else it reads nothing (/dev/null), never the terminal (standard output
    // and error are inherited). An open `output` is its descriptor
    // OUTPUT_FD, which OUTPUT_PATH names in the child.
    static base::Result<Child, std::string> spawn(std::string_view program,
                                                  const std::vector<std::string>& args, bool piped,
                                                  int output = -1);
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Writes every byte, over partial writes and interruptions; the error
    // text when the pipe fails (a dead encoder gives a broken pipe).
    base::Result<void, std::string> write(std::span<const std::uint8_t> bytes);
    // Closes the input and waits for the exit; the wait status.
    base::Result<int, std::string> finish();

  private:
    Child(pid_t pid, int input) : pid_(pid), input_(input) {}
    pid_t pid_ = -1;
    int input_ = -1;
};

}  // namespace ui::trailer
