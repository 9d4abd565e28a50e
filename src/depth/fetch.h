// The depth model file: where it is looked for, when it counts as present,
// and its one-time download into the program's models folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "runtime/platform.h"

namespace depth::fetch {

inline constexpr std::string_view FILE_NAME = "depth-anything-v2-small-fp16-266.onnx";
inline constexpr std::string_view RELEASE_PATH =
    "/quillane/morvek-community/releases/download/depth-model-v1/"
    "depth-anything-v2-small-fp16-266.onnx";

// The published model file: the release host's address ("https://…", no
// trailing slash), the file's exact size and its SHA-256 in lower-case hex.
struct Release {
    std::string host;
    std::uint64_t size = 0;
    std::string sha256;
};

// The values built into the program (build settings). They stay empty until a
// model file is published; until then every download fails.
const Release& built_in();

// The user configuration folder, then "morvek", then "models".
std::optional<std::filesystem::path> models_dir(
    const platform::System& sys = platform::System::current());

// $MORVEK_DEPTH_MODEL when set (to anything) and naming a regular file; else,
// while it is unset, the default file when its size is exactly the release's.
std::optional<std::filesystem::path> model_file(const Release& release = built_in());

enum class Phase : std::uint8_t { Absent = 0, Downloading = 1, Failed = 2, Present = 3 };

struct Status {
    Phase phase = Phase::Absent;
    std::uint8_t percent = 0;  // while downloading, 0 … 99

    bool operator==(const Status&) const = default;
};

Status status(const Release& release = built_in());

// Starts the thread "depth-download" unless the model is present or a
// download runs. Returns at once.
void start(const Release& release = built_in());

// The body of "depth-download": fetches, checks and renames the file into
// place, then sets the phase (absent on success, failed with a log line).
void download(const Release& release);

// Steps of `download` up to the rename; the failure text on failure.
base::Result<void, std::string> fetch_model(const Release& release);

// min(bytes × 100 / size, 99); 0 while the size is unknown (0).
std::uint8_t percent_of(std::uint64_t bytes, std::uint64_t size);

// The file's size and SHA-256 against the expected ones.
base::Result<void, std::string> check(const std::filesystem::path& path, std::uint64_t size,
                                      std::string_view digest);

}  // namespace depth::fetch
