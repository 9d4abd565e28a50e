// The ZIP reader under `archive::member`, over libarchive. Kept apart (and
// compiled on its own) because libarchive declares a global `archive` type,
// which the name of the `archive` namespace would clash with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zip_reader {

enum class Fault : std::uint8_t {
    Open,     // the file: the system's text
    Read,     // the archive's directory: the reader's text
    Missing,  // no member of that exact name
    Data,     // the member's data: the reader's text
};

struct Failure {
    Fault fault;
    std::string text;
};

// At most `most` bytes of the member named exactly `name`.
base::Result<std::vector<std::uint8_t>, Failure> read(const std::filesystem::path& zip,
                                                      std::string_view name, std::uint64_t most);

}  // namespace zip_reader
