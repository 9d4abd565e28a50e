// A save file's bytes as the body that travels to the cloud and back: one
// Zstandard frame at level 9, within hard limits both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace cloud::pack {

inline constexpr int LEVEL = 9;
inline constexpr std::size_t PACKED_MAX = 8388608;     // 8 MiB
inline constexpr std::size_t UNPACKED_MAX = 67108864;  // 64 MiB

using Bytes = std::vector<std::uint8_t>;

// The whole save compressed in one call into one frame; "zstd: …" when the
// compressor fails, "the save packs to N bytes, over the 8388608 limit"
// when the frame is longer than PACKED_MAX.
base::Result<Bytes, std::string> pack(std::span<const std::uint8_t> save);

// The save of a body of one or more frames in a row. The decoder produces at
// most UNPACKED_MAX + 1 bytes: "the unpacked save is over the limit" past
// UNPACKED_MAX, "zstd: …" for input that is not whole zstd frames.
base::Result<Bytes, std::string> unpack(std::span<const std::uint8_t> body);

}  // namespace cloud::pack
