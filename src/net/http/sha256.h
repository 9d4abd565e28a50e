// SHA-256 digests of files and bytes, as 64 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace update {

// The digest of the whole file, read in 64 KiB pieces; the system's error
// when the file cannot be opened or read.
base::Result<std::string, std::error_code> sha256_file(const std::filesystem::path& path);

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
