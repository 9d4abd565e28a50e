// Background compression of the program's own game copy: every plain ".ugs"
// and ".lit" file becomes a verified LZ4 copy beside it before the plain file
// goes, so that readers of the folder always find a whole file. Conversions
// are counted per folder, so that loading can wait for them, and their
// progress is kept for the start-up line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "ka/stored.h"
#include "runtime/platform.h"

namespace ka::stored {

// The process-wide state lives in compress.cpp: CONVERTING (running
// conversions per folder key, with the condition variable CONVERTED) and
// PROGRESS ((files done, files total) per folder key while `convert_tree`
// works on it), each behind its own lock; the two are never held together.

// One running conversion of a folder, counted until the guard ends.
class Converting {
  public:
    static Converting enter(const Path& folder);
    Converting(Converting&& other) noexcept;
    Converting& operator=(Converting&&) = delete;
    Converting(const Converting&) = delete;
    ~Converting();
    // Ends the guard now (the destructor then does nothing).
    void release();

  private:
    explicit Converting(Path key) : key_(std::move(key)) {}
    std::optional<Path> key_;
};

// Removes the folder's PROGRESS entry when it ends.
class Progress {
  public:
    explicit Progress(Path key) : key_(std::move(key)) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress();

  private:
    Path key_;
};

struct ConvertStats {
    std::uint64_t converted = 0;
    std::uint64_t replaced = 0;
    std::uint64_t parts_removed = 0;
    std::uint64_t plain_bytes = 0;
    std::uint64_t stored_bytes = 0;
    bool operator==(const ConvertStats&) const = default;
};

// Compresses every plain picture file of the tree (links not followed),
// removing part files and stale copies left by an interrupted run. Two
// conversions of one tree (or of nested trees) run one after the other.
IoResult<ConvertStats> convert_tree(const Path& root);
// Writes the verified copy of one plain ".ugs"/".lit" file, then removes the
// plain file; gives the copy's path.
IoResult<Path> compress_file(const Path& plain);
// At most one diagnostics line about a conversion.
void log_conversion(const Path& folder, const IoResult<ConvertStats>& result);
// Converts the folder on the calling thread when it is the program's own copy.
void compress_owned(const Path& folder,
                    const std::optional<Path>& unpack_dir = platform::unpack_dir());
// Starts the thread "compress-owned" converting the folder when it is the
// program's own copy; the folder counts as converting from the return on.
void compress_owned_in_background(const Path& folder,
                                  const std::optional<Path>& unpack_dir = platform::unpack_dir());

bool is_converting(const Path& folder);
// Blocks until no conversion of the folder runs; true when it had to wait.
bool wait_converted(const Path& folder);
std::optional<std::pair<unsigned, unsigned>> conversion_progress(const Path& folder);

}  // namespace ka::stored
