// The "AIpf" container around a map payload: a bzip2 stream, or a run of
// bzip2 chunks, optionally scrambled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/result.h"
#include "ka/error.h"

namespace ka::container {

// The most a decompressed payload may grow to, whatever size it declares.
inline constexpr std::uint64_t MIN_PAYLOAD_LIMIT = 256ull << 20;

struct Decoded {
    std::vector<std::uint8_t> payload;
    std::uint16_t flags = 0;  // header byte 6 | byte 7 << 8
    // Unpacking stopped where `Bound::enough` said so: the payload holds no
    // more than was wanted, and what follows was neither unpacked nor checked.
    bool cut = false;
    bool operator==(const Decoded&) const = default;
};

// How far a payload may grow while it is unpacked: at most `limit` bytes;
// once its first `head` bytes are out, `check` sees them and gives the limit
// of the whole payload (kept no higher than `limit`), or refuses it. A
// payload shorter than `head` is not checked. `enough`, when set, sees the
// payload as it grows (after the check) and stops the unpacking once it
// answers true.
struct Bound {
    std::uint64_t limit = MIN_PAYLOAD_LIMIT;
    std::size_t head = 0;
    base::Result<std::uint64_t, KaError> (*check)(std::span<const std::uint8_t> head) = nullptr;
    std::function<bool(std::span<const std::uint8_t> payload)> enough;
};

// The declared payload size only sizes the first allocation and, in the
// chunked form, the number of chunks; it never raises the limit.
base::Result<Decoded, KaError> decode(std::span<const std::uint8_t> file, const Bound& bound = {});

// Always the single-stream form, scrambled when the flags' high byte is 1.
// Refuses what `decode` could not give back: a payload of 4 GiB or more, or a
// scramble mode (high byte) other than 0 and 1.
base::Result<std::vector<std::uint8_t>, KaError> encode(std::uint16_t flags,
                                                        std::span<const std::uint8_t> payload);

// Exactly one bzip2 stream from the start of `bytes`; bytes after its end mark
// are ignored. Output beyond `limit` bytes fails.
base::Result<std::vector<std::uint8_t>, KaError> bunzip(std::span<const std::uint8_t> bytes,
                                                        std::uint64_t limit = MIN_PAYLOAD_LIMIT);

// The bytes decompressed on the calling thread so far, by every reader here
// together, refused output included.
std::uint64_t unpacked_on_this_thread();

}  // namespace ka::container
