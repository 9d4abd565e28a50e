// Every file of one package read into memory before anything is parsed: a
// package folder, or a zip archive (".mvpack") read from its bytes, within
// fixed limits. Paths that could reach outside the package, links out of
// it, files that are not regular and names that are not UTF-8 are refused
// one by one as diagnostics; a limit that is passed, or a read that fails,
// ends the load with one English text, and the file it refused, and nothing
// partial.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "pack/diag/diag.h"

namespace pack::files {

inline constexpr std::uint32_t MAX_FILES = 4096;
inline constexpr std::uint64_t MAX_FILE = 32ull << 20;
inline constexpr std::uint64_t MAX_TOTAL = 64ull << 20;
inline constexpr std::uint64_t MAX_ARCHIVE = 64ull << 20;
inline constexpr std::uint32_t MAX_ENTRIES = 4096;
inline constexpr std::uint32_t MAX_DEPTH = 32;

using Bytes = std::vector<std::uint8_t>;

// Why a load ended: the English text, and the package path of the file it
// refused; empty when it refused no one file (a folder, the package itself,
// an archive's unnamed entry).
struct LoadError {
    std::string message;
    std::string file;
    bool operator==(const LoadError&) const = default;
};

struct Files {
    diag::Report report;  // the entries refused while loading
    // package path -> the file's bytes, in byte order of the path
    std::map<std::string, Bytes> entries;

    // A package folder or archive at `path`.
    static base::Result<Files, LoadError> load(const std::filesystem::path& path);
    static base::Result<Files, LoadError> from_dir(const std::filesystem::path& root);
    static base::Result<Files, LoadError> from_zip(std::span<const std::uint8_t> bytes);

    // Puts or replaces one file, within the package's limits.
    base::Result<void, std::string> overlay(std::string_view path, Bytes bytes);
    // Puts or replaces one file as it is.
    void insert(std::string path, Bytes bytes);

    bool operator==(const Files&) const = default;
};

// The files and bytes admitted so far in one load pass.
struct Budget {
    std::uint64_t count = 0;
    std::uint64_t total = 0;
    base::Result<void, std::string> admit(std::string_view path, std::uint64_t size);
};

// "a network share" or "a device path" for a path that must not be read.
std::optional<std::string_view> refused_path(std::string_view path);

// The normalised package path of an archive entry name or a studio path
// ("./units//a.toml" is "units/a.toml"), or none when it is unsafe.
std::optional<std::string> safe_path(std::string_view name);

// Whether a normalised path lies in a top folder that is never read
// (".git", ".editor", ".claude").
bool is_skipped_top(std::string_view path);

// Appends a refusal: an error with the file and message only.
void refuse(diag::Report& report, std::string_view file, std::string_view message);

// The folder walk below `root`: lists `dir`, whose package path is
// `prefix`, at `depth` levels below the package folder.
base::Result<void, LoadError> collect(const std::filesystem::path& root,
                                      const std::filesystem::path& dir, std::string_view prefix,
                                      std::uint32_t depth, Files& files, Budget& budget);

}  // namespace pack::files
