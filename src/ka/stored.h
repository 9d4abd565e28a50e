// The stored game folder: the one way to the older game's files for the
// picture readers, the window chrome, the file check and the mod store.
//
// Names are matched ignoring ASCII letter case; in the program's own copy of
// the game the large pictures (".ugs", ".lit") lie as LZ4 frames named with
// ".lz4" added, which callers never see: they ask for the logical name and
// get the logical bytes. A folder of a mod overlay falls back to the base
// game for the files it lacks. Nothing is cached and no lock is held, so the
// background compression may change a folder while it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ka/error.h"

namespace ka::stored {

using Path = std::filesystem::path;

// An I/O failure: its kind and its text.
struct IoError {
    enum class Kind : std::uint8_t { NotFound, InvalidData, Other };
    Kind kind = Kind::Other;
    std::string text;

    static IoError from(std::error_code ec);
    static IoError invalid(std::string text) { return {Kind::InvalidData, std::move(text)}; }
    bool not_found() const { return kind == Kind::NotFound; }
    bool operator==(const IoError&) const = default;
};

template <class T>
using IoResult = base::Result<T, IoError>;

// The marker file of the program's own game copy.
inline constexpr std::string_view OWNED_MARKER = ".morvek-owned";
inline constexpr std::string_view OWNED_MARKER_TEXT =
    "Morvek's game folder: written by Morvek when it unpacks or downloads the game.\n";

// At least 5 bytes ending in ".ugs" or ".lit", in any ASCII letter case.
bool is_compressible(std::string_view name);
// The name without a last ".lz4" (any case); none without that ending.
std::optional<std::string_view> strip_lz4(std::string_view name);

// The path's file name as text (undecodable bytes as U+FFFD).
std::string file_name(const Path& path);
// Equal length and equal bytes after folding A-Z to a-z.
bool same_name(std::string_view a, std::string_view b);

// One game file as it lies on disk: the plain file or its compressed copy.
struct Stored {
    Path path;
    bool compressed = false;

    // A handle whose `compressed` flag says whether the file name ends in
    // ".lz4".
    static Stored at(const Path& path);

    std::string logical_name() const;
    // The compressed copy beside a plain compressible file, when it is a
    // regular file.
    std::optional<Stored> converted() const;
    // From the copy's frame header, or the plain file's size; a plain file
    // converted meanwhile is measured as its copy.
    IoResult<std::uint64_t> logical_len() const;
    // The logical bytes, at most `cap` of them on disk and decoded (a pipe or
    // a device is refused without waiting); a plain file converted meanwhile
    // is read as its copy.
    IoResult<std::vector<std::uint8_t>> read(std::uint64_t cap) const;

    bool operator==(const Stored&) const = default;
};

// `name` inside `folder`: the exact spelling first, else the first listed
// entry equal to it ignoring ASCII case. With `regular_only` only a regular
// file counts, else any entry (links followed).
std::optional<Path> named(const Path& folder, std::string_view name, bool regular_only);

// The plain file, else the compressed copy of a compressible name, else the
// same name in the overlay's base folder.
std::optional<Stored> find(const Path& folder, std::string_view logical);

// `relative` split at "/" (empty parts dropped): its folders resolved with
// the install lookup, its last part with `find`. A last part that is ".."
// or holds a NUL byte is not found.
base::Result<Stored, KaError> find_path(const Path& root, std::string_view relative);
// The same lookup, for the window chrome.
base::Result<Stored, KaError> find_file(const Path& root, std::string_view relative);

using Listing = std::vector<std::pair<std::string, Stored>>;
// The game files of `folder` by logical name, sorted by bytes; a plain file
// wins over its copy, part files and non-picture copies are left out.
Listing list_here(const Path& folder);

namespace detail {
// Marks a plain file being swapped for its copy (the copy renamed into place,
// then the plain file removed), so that a folder listing racing it reads the
// folder again: a directory read that overlaps both steps can see neither name.
class Swapping {
  public:
    Swapping();
    ~Swapping();
    Swapping(const Swapping&) = delete;
    Swapping& operator=(const Swapping&) = delete;
};
}  // namespace detail
// `list_here` with the overlay's base files that the folder lacks.
Listing list(const Path& folder);

// The logical bytes of a compressed copy. The whole frame is checked
// before anything is decompressed; a content size over `cap` is refused.
IoResult<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> bytes,
                                           std::uint64_t cap = std::uint64_t(-1));
// `bytes` as one LZ4 frame with the stored folder's settings.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> bytes);

// Both paths name the same folder (by their canonical forms when both
// have one, else as written).
bool same_dir(const Path& a, const Path& b);
// The key under which conversions of a folder are tracked.
Path folder_key(const Path& folder);
// The folder is the unpack folder and holds the marker as a regular file.
bool owned_in(const Path& folder, const std::optional<Path>& unpack_dir);

}  // namespace ka::stored
