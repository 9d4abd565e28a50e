/*
 * Packs a JSON header and a raw body into one length-prefixed buffer and takes such a buffer apart
 * again. Both encode overloads share one template, but decode reads the header as a SaveMeta, so a
 * frame built from another JSON value decodes only if that value also reads as one.
 */
#include "wire/frame.h"

#include <string>
#include <string_view>

#include "record/record.h"

namespace morvek_wire::frame {

namespace {

template <class H>
base::Result<Bytes, WireError> encode_with(const H& header, std::span<const std::uint8_t> body) {
    std::string text;
    text.reserve(128);
    record::append_text(text, header);
    const std::size_t n = text.size();
    // Refused before the prefix is written, so n fits its four bytes and passes the same limit in
    // decode.
    if (n > HEADER_MAX) return base::err(error::TooLong{"frame header", n, HEADER_MAX});
    Bytes out;
    out.reserve(4 + n + body.size());
    for (int shift = 0; shift < 32; shift += 8) {
        // Lowest byte first, the cast keeping eight bits: n = 300 is written as 44, 1, 0, 0.
        out.push_back(static_cast<std::uint8_t>(n >> shift));
    }
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

base::Result<Bytes, WireError> encode(const cloud::SaveMeta& header,
                                      std::span<const std::uint8_t> body) {
    return encode_with(header, body);
}

base::Result<Bytes, WireError> encode(const record::Value& header,
                                      std::span<const std::uint8_t> body) {
    return encode_with(header, body);
}

base::Result<Decoded, WireError> decode(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4) return base::err(error::Frame{"shorter than its length prefix"});
    // Each byte is widened before its shift; as an int, a top byte of 128 or more would reach the
    // sign bit.
    const std::size_t n = std::size_t{frame[0]} | std::size_t{frame[1]} << 8 |
                          std::size_t{frame[2]} << 16 | std::size_t{frame[3]} << 24;
    if (n > HEADER_MAX) return base::err(error::Frame{"header longer than the limit"});
    // Cannot wrap, as the size is at least 4 here. A 10-byte frame has room for n up to 6, and n =
    // 6 leaves an empty body.
    if (frame.size() - 4 < n) return base::err(error::Frame{"header cut short"});
    const std::string_view text(reinterpret_cast<const char*>(frame.data() + 4), n);
    auto header = record::from_text<cloud::SaveMeta>(text);
    if (!header) return base::err(error::Json{record::message(header.error())});
    return Decoded{std::move(*header), frame.subspan(4 + n)};
}

}  // namespace morvek_wire::frame
