// The binary frame: one JSON header and a raw body in one request or reply.
//
//     offset 0      4 bytes  the header's length n, unsigned little-endian, at most 65536
//     offset 4      n bytes  the header, compact JSON
//     offset 4 + n  the rest the body, possibly empty
//
// The header says what the body is (a save's SaveMeta carries its size and
// digest); the frame itself has no checks of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "wire/cloud.h"
#include "wire/wire.h"

namespace morvek_wire::frame {

inline constexpr std::size_t HEADER_MAX = 65536;

using Bytes = std::vector<std::uint8_t>;

// The frame of a header and a body: the header is written first, then the
// frame is made at its exact size. A header over 65536 bytes is refused.
base::Result<Bytes, WireError> encode(const cloud::SaveMeta& header,
                                      std::span<const std::uint8_t> body);
// Any JSON value as the header (a telemetry item's object).
base::Result<Bytes, WireError> encode(const record::Value& header,
                                      std::span<const std::uint8_t> body);

struct Decoded {
    cloud::SaveMeta header;              // read, not validated
    std::span<const std::uint8_t> body;  // inside the decoded bytes
};

// The header read as a SaveMeta (white space may surround it inside its n
// bytes) and the body as a view of the frame's bytes, which must outlive it.
base::Result<Decoded, WireError> decode(std::span<const std::uint8_t> frame);

}  // namespace morvek_wire::frame
