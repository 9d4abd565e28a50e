// The one build of the older game the program knows file by file (the
// community archive "Kovendar Ages Hearth Update (Unstable).zip"): its
// manifest, the check of a game folder against it, which missing files the
// game cannot do without, and the repair of files from the archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/stored.h"
#include "record/fwd.h"

namespace ka::integrity {

using Path = std::filesystem::path;

struct ArchiveInfo {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
    // The one folder inside the archive that holds the game.
    std::string top;
    bool operator==(const ArchiveInfo&) const = default;
};

struct FileEntry {
    // Relative to the game folder, "/"-separated, in the archive's letter case.
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
    bool operator==(const FileEntry&) const = default;
};

struct Manifest {
    ArchiveInfo archive;
    std::vector<FileEntry> files;
    bool operator==(const Manifest&) const = default;
};

void to_json(record::Writer& out, const ArchiveInfo& v);
bool from_json(record::Reader& in, ArchiveInfo& v);
void to_json(record::Writer& out, const FileEntry& v);
bool from_json(record::Reader& in, FileEntry& v);
void to_json(record::Writer& out, const Manifest& v);
bool from_json(record::Reader& in, Manifest& v);

struct Report {
    // Absent, or their length cannot be read; in manifest order.
    std::vector<std::string> missing;
    // Present with another length (or digest, when digests are compared).
    std::vector<std::string> differing;
    bool is_build = false;
    bool operator==(const Report&) const = default;
};

// The manifest from its JSON text, checked; the error is the text to log.
base::Result<Manifest, std::string> parse(std::string_view text);
// The manifest built into the program.
base::Result<Manifest, std::string> builtin();
// The built-in manifest's text.
std::string_view builtin_text();

// Not empty, no leading "/", no "\", and no empty, "." or ".." piece.
bool safe_rel(std::string_view path);

// The file of a manifest path in a game folder, found in any ASCII letter
// case; a picture may lie as its compressed copy.
std::optional<stored::Stored> stored_file(const Path& folder, std::string_view path);

// The folder against the manifest: lengths, and digests too when asked.
Report check(const Path& folder, const Manifest& manifest, bool digests);
// The missing files of a length check (none when the folder is not the build).
std::vector<std::string> missing_files(const Path& folder, const Manifest& manifest);
// Whether the game reads the file (icons, help, extras, the executable and
// its libraries, and the editor's settings are not needed).
bool needed_to_play(std::string_view path);

// Restores the listed files from the zip archive, each verified before it
// replaces anything; gives the number restored.
base::Result<std::size_t, std::string> repair(const Path& folder, const Manifest& manifest,
                                              const std::vector<std::string>& paths,
                                              const Path& archive);

}  // namespace ka::integrity

namespace ka::install {

// The needed files the folder lacks, when it is the manifest's build and
// lacks any; the other findings are logged.
std::optional<std::vector<std::string>> check_game_files(const std::filesystem::path& folder,
                                                         const integrity::Manifest& manifest);
// `check_game_files` with the built-in manifest; nothing (after a log line)
// when that does not parse.
std::optional<std::vector<std::string>> guard_game_files(const std::filesystem::path& folder);

}  // namespace ka::install
