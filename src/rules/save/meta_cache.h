// Save headers kept in memory by path and file stamp, a queue of files to
// read with the most urgent first, and the background readers that fill it.
#pragma once

#include "rules/save/format.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rules::save {

// A file's size and modification time; equal stamps mean an unchanged file.
struct FileStamp {
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified_ns;  // since 1970; none when the system gives none
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp; none when its metadata cannot be read.
std::optional<FileStamp> stamp_of(const std::filesystem::path& file);

std::optional<SaveMeta> cached_meta(const std::filesystem::path& file, const FileStamp& stamp);
void remember_meta(const std::filesystem::path& file, const FileStamp& stamp, const SaveMeta& meta);
// Remembers a file whose header did not read and logs it with its reason,
// once for the file as it is.
void remember_failed(const std::filesystem::path& file, const FileStamp& stamp,
                     const SaveError& error);
bool failed_meta(const std::filesystem::path& file, const FileStamp& stamp);

// Reads the header from the file, never through the cache.
SaveResult<SaveMeta> read_meta_uncached(const std::filesystem::path& file);
// The header through the cache: a hit for the file's present stamp, else read
// and remembered. Failures are not remembered.
SaveResult<SaveMeta> read_meta(const std::filesystem::path& file);

using StampedFile = std::pair<std::filesystem::path, FileStamp>;

// Queues the files neither cached nor failed at their stamps in front of the
// queue, in the given order, and wakes the readers ("save metas {i}").
void request_metas(std::span<const StampedFile> files);

struct ListedSave;
// request_metas of the rows' files.
void want_metas(std::span<const ListedSave> rows);

// Starts the one-shot "save list" thread: the manual saves of the games
// folder are queued, then the autosaves in front of them.
void warm_meta_cache();

// For tests: waits until the queue is empty and no reader is busy (after
// the last "save list" thread ended); holds the readers off the queue while
// paused; a copy of the queue, front first.
void wait_for_meta_readers();
void join_warm_up();
void pause_meta_readers(bool paused);
std::vector<StampedFile> queued_metas();

}  // namespace rules::save
