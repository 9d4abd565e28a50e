// SHA-256 digests of files and bytes, as 64 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "base/regular_file.h"
#include "base/result.h"

namespace update {

// The digest of the whole file, read in 64 KiB pieces. It is opened without
// waiting: anything but a regular file (a pipe, a folder, a device) gives
// "not a regular file" at once, and a file of more than `cap` bytes "the
// file is too long", before anything is read when its size says so and at
// the bound when it grows; the system's error when it cannot be opened or
// read.
base::Result<std::string, std::error_code> sha256_file(const std::filesystem::path& path,
                                                       std::uint64_t cap = base::NO_CAP);

// The same digest of a regular file already open at `fd`, read from where it
// stands to its end; `size` is its length as measured when it was opened.
base::Result<std::string, std::error_code> sha256_fd(int fd, std::uint64_t size,
                                                     std::uint64_t cap = base::NO_CAP);

std::string sha256_hex(std::span<const std::uint8_t> bytes);

// Whether `digest` has a digest's form: 64 hexadecimal digits, in any case.
inline bool is_sha256_hex(std::string_view digest) {
    if (digest.size() != 64) return false;
    for (const char c : digest) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace update
