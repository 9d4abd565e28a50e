/*
 * Compresses a save into a zstd frame and restores it, keeping both results within fixed sizes.
 * Packing knows its worst case beforehand and runs in one call; unpacking streams into a buffer
 * that grows, so a small body cannot force a huge allocation.
 */
#include "cloud/pack.h"

#include <zstd.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

namespace cloud::pack {
namespace {

struct FreeDctx {
    void operator()(ZSTD_DCtx* ctx) const { ZSTD_freeDCtx(ctx); }
};

std::string zstd_error(std::size_t code) {
    return std::string("zstd: ") + ZSTD_getErrorName(code);
}

}  // namespace

base::Result<Bytes, std::string> pack(std::span<const std::uint8_t> save) {
    // With the bound as capacity the compressor cannot run out of room, so PACKED_MAX is tested on
    // the real size.
    Bytes out(ZSTD_compressBound(save.size()));
    const std::size_t size = ZSTD_compress(out.data(), out.size(), save.data(), save.size(), LEVEL);
    if (ZSTD_isError(size)) return base::err(zstd_error(size));
    if (size > PACKED_MAX) {
        return base::err(
            fmt::format("the save packs to {} bytes, over the {} limit", size, PACKED_MAX));
    }
    out.resize(size);
    out.shrink_to_fit();
    return out;
}

base::Result<Bytes, std::string> unpack(std::span<const std::uint8_t> body) {
    // An empty body would skip the loop below and come back as a valid empty save.
    if (body.empty()) return base::err(std::string("zstd: no frame"));
    const std::unique_ptr<ZSTD_DCtx, FreeDctx> ctx(ZSTD_createDCtx());
    if (!ctx) return base::err(std::string("zstd: the decoder cannot be made"));

    // The output grows as it fills, never past one byte over the limit.
    constexpr std::size_t CAP = UNPACKED_MAX + 1;
    Bytes out(std::min(CAP, std::max<std::size_t>(ZSTD_DStreamOutSize(), body.size() * 4)));
    ZSTD_inBuffer in{body.data(), body.size(), 0};
    std::size_t made = 0;
    std::size_t left = 0;  // what the last call says is still to come of its frame
    // The decoder may still hold output after the input is used up, so a nonzero `left` keeps the
    // loop going.
    while (in.pos < in.size || left != 0) {
        if (made == out.size()) {
            // Stopping here leaves `made` at 67108865, which the check after the loop rejects; a
            // save of exactly 67108864 bytes passes.
            if (out.size() == CAP) break;
            out.resize(std::min(CAP, out.size() * 2));
        }
        ZSTD_outBuffer to{out.data(), out.size(), made};
        const std::size_t before_in = in.pos;
        left = ZSTD_decompressStream(ctx.get(), &to, &in);
        if (ZSTD_isError(left)) return base::err(zstd_error(left));
        // Must be computed before `made` is updated. Without this test a truncated body would loop
        // forever, with no input left and `left` never reaching 0.
        const bool moved = to.pos != made || in.pos != before_in;
        made = to.pos;
        // Input used up inside a frame, with no more output to give.
        if (left != 0 && in.pos == in.size && !moved && made < out.size()) {
            return base::err(std::string("zstd: the data ends inside a frame"));
        }
    }
    if (made > UNPACKED_MAX) return base::err(std::string("the unpacked save is over the limit"));
    out.resize(made);
    out.shrink_to_fit();
    return out;
}

}  // namespace cloud::pack
