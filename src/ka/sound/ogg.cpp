// Ogg Vorbis sounds, decoded from memory by libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "ka/sound.h"

namespace ka::sound {

namespace {

// 256 MiB of 16-bit samples, about 25 minutes of 44,100 Hz stereo.
constexpr std::uint64_t MAX_BYTES = 268'435'456;

// The callbacks share one Reader through the source pointer. `at` stays within 0 to bytes.size(),
// because read_cb advances only over bytes that exist and seek_cb refuses other targets, so the
// subtraction in read_cb cannot wrap.
struct Reader {
    Bytes bytes;
    std::uint64_t at = 0;
};

// Follows the fread contract: it counts whole items, not bytes. With 10 bytes left and a size of 4
// it copies 8 bytes, returns 2 and leaves the last 2 unread.
std::size_t read_cb(void* out, std::size_t size, std::size_t count, void* source) {
    auto& r = *static_cast<Reader*>(source);
    if (size == 0) return 0;
    const std::uint64_t left = r.bytes.size() - r.at;
    const std::uint64_t items = std::min<std::uint64_t>(count, left / size);
    if (items == 0) return 0;
    std::memcpy(out, r.bytes.data() + r.at, items * size);
    r.at += items * size;
    return items;
}

// A target outside the data returns -1 and leaves the position alone. The exact end is allowed,
// since vorbisfile seeks there and asks tell_cb for the length.
int seek_cb(void* source, ogg_int64_t offset, int whence) {
    auto& r = *static_cast<Reader*>(source);
    std::int64_t from = 0;
    if (whence == SEEK_CUR) from = static_cast<std::int64_t>(r.at);
    if (whence == SEEK_END) from = static_cast<std::int64_t>(r.bytes.size());
    const std::int64_t to = from + offset;
    if (to < 0 || static_cast<std::uint64_t>(to) > r.bytes.size()) return -1;
    r.at = static_cast<std::uint64_t>(to);
    return 0;
}

long tell_cb(void* source) {
    return static_cast<long>(static_cast<Reader*>(source)->at);
}

std::string describe(int code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_EFAULT:
            return "internal decoder fault";
        case OV_EIMPL:
            return "feature not implemented";
        case OV_EINVAL:
            return "invalid argument";
        case OV_ENOTVORBIS:
            return "not Vorbis data";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_ENOTAUDIO:
            return "not an audio packet";
        case OV_EBADPACKET:
            return "bad packet";
        case OV_EBADLINK:
            return "bad link in the stream";
        case OV_ENOSEEK:
            return "stream not seekable";
        case OV_HOLE:
            return "interruption in the data";
        default:
            return fmt::format("decoder error {}", code);
    }
}

}  // namespace

base::Result<Pcm, KaError> parse_ogg(Bytes bytes) {
    Reader reader{bytes};
    OggVorbis_File file;
    // There is no close callback because the bytes belong to the caller. The decoder keeps the
    // address of `reader`, so that object must outlive `file`.
    const ov_callbacks callbacks{read_cb, seek_cb, nullptr, tell_cb};
    if (const int code = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks); code != 0) {
        return base::err(bad("bad Ogg Vorbis: " + describe(code)));
    }
    // Declared only after a successful open, so the returns below it all release the decoder
    // state.
    struct Close {
        OggVorbis_File* f;
        ~Close() { ov_clear(f); }
    } close{&file};

    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr) return base::err(bad("bad Ogg Vorbis: " + describe(OV_EBADHEADER)));
    const auto rate = static_cast<std::uint32_t>(info->rate);
    const auto channels = static_cast<std::uint8_t>(info->channels);
    if (rate < 4000 || rate > 192000 || (channels != 1 && channels != 2)) {
        return base::err(bad(fmt::format("Ogg Vorbis at {} Hz with {} channels", rate, channels)));
    }

    Pcm out{{}, rate, channels, 16};
    char buffer[16384];
    for (;;) {
        int link = 0;
        // Asks for little-endian, 2-byte, signed samples, the layout Pcm holds. The result is a
        // byte count that may be less than the buffer, 0 at the end, or a negative code. A gap in
        // the data (OV_HOLE) also fails the whole sound.
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link);
        if (got == 0) break;
        if (got < 0) return base::err(bad("bad Ogg Vorbis: " + describe(static_cast<int>(got))));
        // Checked before the insert, so the output never grows past the limit; a sound of exactly
        // MAX_BYTES still passes.
        if (out.bytes.size() + static_cast<std::uint64_t>(got) > MAX_BYTES) {
            return base::err(bad("Ogg Vorbis longer than Morvek plays"));
        }
        out.bytes.insert(out.bytes.end(), reinterpret_cast<std::uint8_t*>(buffer),
                         reinterpret_cast<std::uint8_t*>(buffer) + got);
    }
    return out;
}

}  // namespace ka::sound
