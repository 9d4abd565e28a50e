// One input through the replay file reader, and what its result promises.
// Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "rules/recording/file.h"

namespace replay_file_fuzz {

// Aborts rather than returning a failure, so that libFuzzer reports the input as a crash; unlike
// assert, it also works under NDEBUG.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "replay file fuzz: %s\n", what);
    std::abort();
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    namespace file = rules::recording::file;
    const auto read = file::read_bytes(std::span<const std::uint8_t>(data, size));
    if (!read) {
        require(!read.error().empty(), "an error has a text");
        return 0;
    }
    // Bytes may remain after the end, so it need not equal the size.
    require(read->end >= file::FILE_HEAD && read->end <= size, "the end lies inside the file");
    for (const auto& seg : read->segments) {
        // Positions count entries within one segment, so this restarts for each. Starting at 0
        // also forces the first position to be at least 1, which keeps the index at - 1 below from
        // wrapping.
        std::size_t last = 0;
        for (const auto& kf : seg.keyframes) {
            // With 3 entries, positions 1 and 3 pass, while 2 and 2, or 4, abort. This must run
            // before the indexing that follows.
            require(kf.at > last && kf.at <= seg.entries.size(), "keyframes follow their entries");
            require(std::holds_alternative<rules::recording::stream::StateHash>(
                        seg.entries[kf.at - 1].item),
                    "a keyframe follows its state hash");
            last = kf.at;
        }
        for (const auto& [index, start] : seg.battles) {
            // An index equal to the entry count passes: a battle may start after the last entry.
            require(index <= seg.entries.size(), "a battle starts inside its segment");
        }
    }
    return 0;
}

}  // namespace replay_file_fuzz
