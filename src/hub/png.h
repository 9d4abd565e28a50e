// A minimal PNG writer: 8-bit RGBA pixels in stored (uncompressed) deflate
// blocks, for the mock hub's preview and the map-picture exporter.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace hub {

// The PNG file of a `width` by `height` picture (both at least 1) whose
// `pixels` are exactly width × 4 × height bytes of RGBA, rows from the top.
// Other sizes are the caller's fault and panic.
std::vector<std::uint8_t> png_rgba(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> pixels);

// Appends one chunk: the data's length (big-endian), the 4-byte `type`, the
// data, and the CRC-32 of type and data (big-endian).
void png_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data);

}  // namespace hub
