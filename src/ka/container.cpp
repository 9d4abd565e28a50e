/*
 * Unpacks map containers into a payload whose growth is bounded, and packs payloads back into the
 * single-stream form. `decode` reads the 12-byte header, undoes the scrambling where there is any,
 * and sends one stream or a run of chunks through `bunzip_into`. Output goes block by block into
 * one shared `Sink`, where `append` enforces the limit, runs the caller's check and notices when
 * the caller has enough. Because the chunks share that sink, limit and check apply to the joined
 * payload and not to each chunk. `bunzip` uses the same path with just a limit.
 */
#include "ka/container.h"

#include <bzlib.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "base/panic.h"

namespace ka::container {

namespace {

constexpr std::size_t HEADER = 12;
constexpr std::size_t READ_BUFFER = 8 * 1024;
// The declared size only sizes the allocations, and no more than a real map
// could need: maps pack to well over a sixty-fourth of their size. Before the
// payload's own check has set its limit, no more than MAX_RESERVE.
constexpr std::uint64_t MAX_RESERVE = 16u << 20;
constexpr std::uint64_t RESERVE_PER_BYTE = 64;

// Little-endian: bytes 0, 1, 0, 0 give 256. Each byte is widened before its shift so that the top
// one cannot run into the sign bit of an int. Callers make sure that four bytes exist at `at`.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

KaError bzip2_error(std::string message) {
    return KaError::Bzip2{std::move(message)};
}

std::string codec_text(int rc) {
    switch (rc) {
        case BZ_DATA_ERROR_MAGIC:
            return "not a bzip2 stream (bad stream magic)";
        case BZ_DATA_ERROR:
            return "corrupt stream (data integrity error)";
        case BZ_MEM_ERROR:
            return "out of memory";
        case BZ_CONFIG_ERROR:
            return "library misconfigured";
        default:
            return fmt::format("codec error {}", rc);
    }
}

// Hands the decoder at most UINT_MAX bytes at a time.
void feed(bz_stream& s, std::span<const std::uint8_t>& rest) {
    // New input is handed over only once the decoder has used up the last piece, since `next_in`
    // points straight into the caller's bytes. The const_cast is there because the library's field
    // is a plain char*; decompression just reads through it.
    if (s.avail_in != 0 || rest.empty()) return;
    const std::size_t n = std::min<std::size_t>(rest.size(), UINT_MAX);
    s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(rest.data()));
    s.avail_in = static_cast<unsigned>(n);
    rest = rest.subspan(n);
}

// A running total for the thread that is not reset between calls, so the cost of one call is the
// difference between two readings.
thread_local std::uint64_t unpacked = 0;

// The payload as it grows, with its limit and the check still to come.
struct Sink {
    std::vector<std::uint8_t>& out;
    std::uint64_t limit;
    const Bound& bound;
    std::uint64_t reserve = 0;  // what the declared size asks for, once checked
    bool checked = false;
    bool enough = false;  // the bound's `enough` said so: no more is unpacked
};

base::Result<void, KaError> too_large() {
    return base::err(bzip2_error("payload too large"));
}

base::Result<void, KaError> append(Sink& sink, const char* data, std::size_t n) {
    // Counted before the limit test, so a refused block still shows in the total.
    unpacked += n;
    // Testing `n` against the limit first keeps `limit - n` from wrapping below zero. Written this
    // way the sum of size and `n` is never formed.
    if (n > sink.limit || sink.out.size() > sink.limit - n) return too_large();
    sink.out.insert(sink.out.end(), data, data + n);
    if (!sink.checked && sink.bound.check && sink.out.size() >= sink.bound.head) {
        sink.checked = true;
        // The check sees exactly `head` bytes, although a block usually brings more. Its answer
        // can lower the limit but not raise it, and the bytes already stored are measured again:
        // if the first block brings 8,192 bytes and the check allows 5,000, the payload is refused
        // here. The larger reservation waits until this point, when the head has been accepted.
        auto limit = sink.bound.check(std::span(sink.out).first(sink.bound.head));
        if (!limit) return base::err(std::move(limit.error()));
        sink.limit = std::min(sink.limit, *limit);
        if (sink.out.size() > sink.limit) return too_large();
        sink.out.reserve(std::min(sink.reserve, sink.limit));
    }
    if (sink.bound.enough && sink.bound.enough(sink.out)) sink.enough = true;
    return {};
}

// Appends one stream decompressed from `bytes` to the sink.
base::Result<void, KaError> bunzip_into(Sink& sink, std::span<const std::uint8_t> bytes) {
    bz_stream s{};
    // After a successful start, each way out of this function has to call BZ2_bzDecompressEnd, or
    // the decoder's memory leaks.
    if (int rc = BZ2_bzDecompressInit(&s, 0, 0); rc != BZ_OK)
        return base::err(bzip2_error(codec_text(rc)));
    std::array<char, READ_BUFFER> buffer;
    std::span<const std::uint8_t> rest = bytes;
    for (;;) {
        feed(s, rest);
        s.next_out = buffer.data();
        s.avail_out = static_cast<unsigned>(buffer.size());
        const int rc = BZ2_bzDecompress(&s);
        const std::size_t produced = buffer.size() - s.avail_out;
        if (rc != BZ_OK && rc != BZ_STREAM_END) {
            BZ2_bzDecompressEnd(&s);
            return base::err(bzip2_error(codec_text(rc)));
        }
        if (auto r = append(sink, buffer.data(), produced); !r) {
            BZ2_bzDecompressEnd(&s);
            return r;
        }
        if (rc == BZ_STREAM_END || sink.enough) break;
        // With no input left, spare room in the buffer means the decoder is waiting for bytes that
        // will not come. A full buffer proves nothing, as more output may be pending, so the loop
        // goes round again.
        if (s.avail_in == 0 && rest.empty() && s.avail_out != 0) {
            BZ2_bzDecompressEnd(&s);
            return base::err(bzip2_error("stream ends before its end mark"));
        }
    }
    BZ2_bzDecompressEnd(&s);
    return {};
}

}  // namespace

base::Result<std::vector<std::uint8_t>, KaError> bunzip(std::span<const std::uint8_t> bytes,
                                                        std::uint64_t limit) {
    std::vector<std::uint8_t> out;
    const Bound bound{limit};
    Sink sink{out, limit, bound};
    if (auto r = bunzip_into(sink, bytes); !r) return base::err(std::move(r.error()));
    return out;
}

std::uint64_t unpacked_on_this_thread() {
    return unpacked;
}

base::Result<Decoded, KaError> decode(std::span<const std::uint8_t> file, const Bound& bound) {
    // Byte 1 is left out of the test because it selects the form: 'I' means one stream, another
    // value means chunks.
    const bool magic = file.size() >= 4 && file[0] == 'A' && file[2] == 'p' && file[3] == 'f';
    if (file.size() < HEADER) {
        if (file.size() < 4 || magic) {
            return base::err(KaError{KaError::Truncated{"container header", file.size()}});
        }
        return base::err(KaError{KaError::BadMagic{"AIpf container"}});
    }
    if (!magic) return base::err(KaError{KaError::BadMagic{"AIpf container"}});

    Decoded result;
    result.flags = static_cast<std::uint16_t>(file[6] | file[7] << 8);
    const std::uint32_t declared = u32_at(file, 8);
    // A 1,000-byte file that declares 4,000,000,000 bytes asks for 64,000 at most. A larger
    // payload still unpacks, as the vector grows when needed.
    const std::uint64_t wanted = std::min<std::uint64_t>(declared, RESERVE_PER_BYTE * file.size());
    Sink sink{result.payload, std::min(bound.limit, MIN_PAYLOAD_LIMIT), bound, wanted};
    result.payload.reserve(std::min({wanted, MAX_RESERVE, sink.limit}));

    if (file[1] == 'I') {
        const std::uint8_t mode = file[7];
        std::span<const std::uint8_t> body = file.subspan(HEADER);
        if (mode >= 2) {
            return base::err(bzip2_error(fmt::format("scramble mode {} cannot be read", mode)));
        }
        // Declared outside the branch because `body` may come to point into it and is read further
        // down.
        std::vector<std::uint8_t> plain;
        if (mode == 1) {
            plain.assign(body.begin(), body.end());
            // The key is the position plus one, cut to a byte: the first byte is xored with 1, the
            // 256th with 0, and then it repeats. Xor undoes itself, so `encode` applies the same
            // sequence.
            for (std::size_t i = 0; i < plain.size(); ++i) plain[i] ^= std::uint8_t(i + 1);
            body = plain;
        }
        if (auto r = bunzip_into(sink, body); !r) {
            return base::err(std::move(r.error()));
        }
        result.cut = sink.enough;
        return result;
    }

    if (file[6] >= 0x40) return base::err(bzip2_error("scrambled chunks cannot be read"));

    // Bytes 4 and 5 form a little-endian count of 1,024-byte units. With 64 and 0 a chunk holds
    // 65,536 bytes, so a declared size of 100,000 gives 100,000 / 65,536 + 1 = 2 chunks. A zero
    // size means one chunk and avoids dividing by zero.
    const std::uint64_t chunk = std::uint64_t(file[4]) << 10 | std::uint64_t(file[5]) << 18;
    const std::uint64_t chunks = chunk == 0 ? 1 : declared / chunk + 1;
    std::uint64_t p = HEADER;
    for (std::uint64_t i = 0; i < chunks; ++i) {
        // `p` never passes the end of the file, since a chunk's length is tested before `p` moves
        // over it; the subtractions therefore cannot wrap. A chunk count too large for the file
        // ends here as truncated.
        if (file.size() - p < 4) {
            return base::err(KaError{KaError::Truncated{"container chunk", p}});
        }
        const std::uint32_t len = u32_at(file, p);
        if (file.size() - p - 4 < len) {
            return base::err(KaError{KaError::Truncated{"container chunk", p + 4}});
        }
        if (auto r = bunzip_into(sink, file.subspan(p + 4, len)); !r) {
            return base::err(std::move(r.error()));
        }
        if (sink.enough) break;
        p += 4 + std::uint64_t(len);
    }
    result.cut = sink.enough;
    return result;
}

base::Result<std::vector<std::uint8_t>, KaError> encode(std::uint16_t flags,
                                                        std::span<const std::uint8_t> payload) {
    const std::uint8_t mode = flags >> 8;
    if (mode >= 2) {
        return base::err(
            KaError{KaError::BadValue{"container", "scramble mode", std::to_string(mode)}});
    }
    if (payload.size() > UINT32_MAX) {
        return base::err(KaError{
            KaError::BadValue{"container", "payload size", std::to_string(payload.size())}});
    }
    std::vector<std::uint8_t> out;
    out.reserve(payload.size() / 4 + HEADER);
    const auto size = static_cast<std::uint32_t>(payload.size());
    const std::uint8_t header[HEADER] = {'A',
                                         'I',
                                         'p',
                                         'f',
                                         0x0D,
                                         0x0A,
                                         std::uint8_t(flags),
                                         mode,
                                         std::uint8_t(size),
                                         std::uint8_t(size >> 8),
                                         std::uint8_t(size >> 16),
                                         std::uint8_t(size >> 24)};
    out.insert(out.end(), header, header + HEADER);

    bz_stream s{};
    if (BZ2_bzCompressInit(&s, 9, 0, 0) != BZ_OK) base::panic("bzip2 compressor did not start");
    s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(payload.data()));
    // The size test above guarantees that the whole payload fits this 32-bit field, so one
    // hand-over is enough.
    s.avail_in = size;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        s.next_out = buffer.data();
        s.avail_out = static_cast<unsigned>(buffer.size());
        const int rc = BZ2_bzCompress(&s, BZ_FINISH);
        out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - s.avail_out));
        // BZ_FINISH_OK means that output is still pending, so the call is repeated with an emptied
        // buffer until the end mark is written.
        if (rc == BZ_STREAM_END) break;
        if (rc != BZ_FINISH_OK) base::panic(fmt::format("bzip2 compressor failed ({})", rc));
    }
    BZ2_bzCompressEnd(&s);

    if (mode == 1) {
        // The header stays readable, because `decode` needs its mode byte before it can
        // unscramble; the key therefore counts from the first byte after it.
        for (std::size_t i = HEADER; i < out.size(); ++i) out[i] ^= std::uint8_t(i - HEADER + 1);
    }
    return out;
}

}  // namespace ka::container
