// SHA-256 digests of files and bytes, as 64 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "base/result.h"

namespace update {

// The digest of the whole file, read in 64 KiB pieces; the system's error
// when the file cannot be opened or read.
base::Result<std::string, std::error_code> sha256_file(const std::filesystem::path& path);

std::string sha256_hex(std::span<const std::uint8_t> bytes);

}  // namespace update
