/*
 * Finds, lists, reads and converts files that may lie on disk plain or as an LZ4 frame with ".lz4"
 * added, while callers use the logical name without that ending. Lookups search a folder and then
 * its chain of overlay bases, and yield a Stored whose path and flag tell the reading methods
 * whether to decode. Within one folder a plain file beats its compressed copy. Frames must state
 * their content size, which gives the length without decoding and is checked when decoding.
 * Listings watch two process-wide counters, so code that swaps files must hold a Swapping for the
 * whole swap.
 */
#include "ka/stored.h"

#include <fcntl.h>
#include <lz4frame.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "base/panic.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "ka/install/lookup.h"
#include "ka/text.h"
#include "runtime/platform.h"

namespace ka::stored {
namespace {

namespace fs = std::filesystem;

// A chain of overlays longer than this is a loop.
constexpr int MAX_OVERLAY_HOPS = 32;
// Decoding never reserves more than this up front, whatever the header says.
constexpr std::uint64_t MAX_RESERVE = 64ull << 20;
constexpr std::uint32_t FRAME_MAGIC = 0x184D2204;

// The length test comes first because the subtraction would wrap for a name shorter than the tail.
bool ends_with_ignoring_case(std::string_view name, std::string_view tail) {
    return name.size() >= tail.size() && same_name(name.substr(name.size() - tail.size()), tail);
}

std::string shown(const Path& p) {
    return text::lossy_utf8(p.native());
}

// Builds the value byte by byte, so neither alignment nor host byte order matters. The caller must
// supply 4 readable bytes.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t* p) {
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

// The content size of a frame whose first bytes are `head`: none unless the
// header is an LZ4 frame header with the content-size bit.
std::optional<std::uint64_t> content_size(std::span<const std::uint8_t> head) {
    if (head.size() < 5 || le32(head.data()) != FRAME_MAGIC) return std::nullopt;
    const std::uint8_t flg = head[4];
    // The top two flag bits must hold version 1, and bit 3 says that a content size is present.
    // That size fills bytes 6 to 13, hence the need for 14 bytes.
    if ((flg >> 6) != 1 || head.size() < 14 || (flg & 0x08) == 0) return std::nullopt;
    return le64(head.data() + 6);
}

IoError no_content_size() {
    return IoError::invalid("no content size in the frame header");
}

// A failed status query counts as "not a regular file", so callers see no error from here.
bool is_regular(const Path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool entry_exists(const Path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

IoError read_error(const base::ReadError& e) {
    if (e.kind == base::ReadError::Kind::System)
        return IoError::from(std::error_code(e.code, std::generic_category()));
    return {IoError::Kind::Other, e.text()};
}

IoResult<std::vector<std::uint8_t>> read_all(const Path& path, std::uint64_t cap) {
    auto bytes = base::read_regular<std::vector<std::uint8_t>>(path, cap);
    if (!bytes) return base::err(read_error(bytes.error()));
    return std::move(*bytes);
}

// XXH32 with seed 0 of fewer than 16 bytes (a frame descriptor).
std::uint32_t xxh32_short(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint32_t P1 = 2654435761u, P2 = 2246822519u, P3 = 3266489917u, P4 = 668265263u,
                            P5 = 374761393u;
    const auto rotl = [](std::uint32_t v, int r) { return (v << r) | (v >> (32 - r)); };
    std::uint32_t h = P5 + static_cast<std::uint32_t>(n);
    std::size_t i = 0;
    // Whole 4-byte words are mixed first, then the bytes left over: a 10-byte descriptor takes two
    // words and two single bytes. The four-lane stage for inputs of 16 bytes or more is absent,
    // which is why `n` must stay below that.
    for (; i + 4 <= n; i += 4) h = rotl(h + le32(p + i) * P3, 17) * P4;
    for (; i < n; ++i) h = rotl(h + p[i] * P5, 11) * P1;
    h ^= h >> 15;
    h *= P2;
    h ^= h >> 13;
    h *= P3;
    h ^= h >> 16;
    return h;
}

// The frame of no bytes with its content size written: the encoder takes a
// content size of 0 for "unknown" and leaves the field out.
std::vector<std::uint8_t> empty_frame() {
    std::vector<std::uint8_t> out = {0x04, 0x22, 0x4D, 0x18, 0x6C, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
    // The header checksum is the second-lowest byte of the hash. It covers the 10 descriptor bytes
    // after the magic number, so it must be computed before anything else is appended.
    out.push_back(static_cast<std::uint8_t>(xxh32_short(out.data() + 4, 10) >> 8));
    // The end mark and the checksum of no content.
    for (const std::uint8_t b : {0, 0, 0, 0, 0x05, 0x5D, 0xCC, 0x02}) out.push_back(b);
    return out;
}

KaError not_found_at(const Path& p) {
    return KaError::Io{shown(p),
                       std::make_error_code(std::errc::no_such_file_or_directory).message()};
}

}  // namespace

// Only a missing path becomes NotFound, and that kind alone sends read and logical_len on to the
// compressed copy. Other failures, such as denied access, are reported as they are.
IoError IoError::from(std::error_code ec) {
    const bool missing = ec == std::errc::no_such_file_or_directory;
    return {missing ? Kind::NotFound : Kind::Other, ec.message()};
}

// The minimum of 5 asks for at least one character before the extension, so a file named just
// ".ugs" does not qualify.
bool is_compressible(std::string_view name) {
    return name.size() >= 5 &&
           (ends_with_ignoring_case(name, ".ugs") || ends_with_ignoring_case(name, ".lit"));
}

// The result is a view into `name`, so the caller's string must outlive it.
std::optional<std::string_view> strip_lz4(std::string_view name) {
    if (!ends_with_ignoring_case(name, ".lz4")) return std::nullopt;
    return name.substr(0, name.size() - 4);
}

std::string file_name(const Path& path) {
    return text::lossy_utf8(path.filename().native());
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

// Decides from the name alone, without touching the disk.
Stored Stored::at(const Path& path) {
    return {path, strip_lz4(file_name(path)).has_value()};
}

// A compressed "a.ugs.lz4" gives "a.ugs". With the flag unset, the name is returned whole, even if
// it ends in ".lz4".
std::string Stored::logical_name() const {
    std::string name = file_name(path);
    if (compressed) {
        if (auto stem = strip_lz4(name)) return std::string(*stem);
    }
    return name;
}

// Looks for the ".lz4" file beside a plain one. A record that is already compressed gives none, so
// the calls that read and logical_len make on the copy go only one level deep.
std::optional<Stored> Stored::converted() const {
    if (compressed || !is_compressible(logical_name())) return std::nullopt;
    Path copy = path;
    copy += ".lz4";
    if (!is_regular(copy)) return std::nullopt;
    return Stored{std::move(copy), true};
}

// For a compressed file this reads at most 14 bytes and returns the size the header claims; only
// decode checks that claim against the content.
IoResult<std::uint64_t> Stored::logical_len() const {
    if (compressed) {
        struct stat st {};
        auto fd = base::open_regular(path, st);
        if (!fd) return base::err(read_error(fd.error()));
        std::uint8_t head[14];
        std::size_t have = 0;
        // One read may return fewer bytes than asked or be interrupted by a signal, so it repeats
        // until the header is full or the file ends. content_size then judges a short header.
        while (have < sizeof head) {
            const ssize_t got = ::read(fd->fd, head + have, sizeof head - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0)
                return base::err(IoError::from(std::error_code(errno, std::generic_category())));
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
        }
        if (auto size = content_size({head, have})) return *size;
        return base::err(IoError::invalid(shown(path) + ": no content size in the frame header"));
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec) return size;
    const IoError first = IoError::from(ec);
    if (first.not_found()) {
        // The plain file may have given way to its compressed copy since this record was made, so
        // the copy is asked before the path is reported missing.
        if (auto copy = converted()) return copy->logical_len();
    }
    return base::err(first);
}

// `cap` limits the bytes taken from disk and, separately, the decoded size. If the plain file is
// missing, its compressed copy is read under the same limit.
IoResult<std::vector<std::uint8_t>> Stored::read(std::uint64_t cap) const {
    auto bytes = read_all(path, cap);
    if (!bytes) {
        if (bytes.error().not_found()) {
            if (auto copy = converted()) return copy->read(cap);
        }
        return bytes;
    }
    if (!compressed) return bytes;
    auto logical = decode(*bytes, cap);
    if (!logical)
        return base::err(IoError{logical.error().kind, shown(path) + ": " + logical.error().text});
    return logical;
}

// Tries the exact spelling first, which avoids a scan and lets an exact match win over names
// differing only in case. Otherwise the first matching entry in directory order is taken, and that
// order is unspecified.
std::optional<Path> named(const Path& folder, std::string_view name, bool regular_only) {
    const auto passes = [&](const Path& p) {
        return regular_only ? is_regular(p) : entry_exists(p);
    };
    const Path joined = folder / Path(std::string(name));
    if (passes(joined)) return joined;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    // When increment fails it sets the iterator to the end, so an error midway ends the scan as if
    // nothing more were there.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const Path& entry = it->path();
        if (same_name(file_name(entry), name) && passes(entry)) return entry;
    }
    return std::nullopt;
}

// Searches the folder itself and up to 32 overlay bases. A compressed copy in a nearer folder wins
// over a plain file in a farther one, because both forms are tried before moving on.
std::optional<Stored> find(const Path& folder, std::string_view logical) {
    Path at = folder;
    for (int hop = 0; hop <= MAX_OVERLAY_HOPS; ++hop) {
        // The plain name may be a folder too, but the compressed copy must be a regular file.
        if (auto plain = named(at, logical, false)) return Stored{std::move(*plain), false};
        if (is_compressible(logical)) {
            if (auto copy = named(at, std::string(logical) + ".lz4", true))
                return Stored{std::move(*copy), true};
        }
        auto base = install::overlay_fallback(at);
        if (!base) break;
        at = std::move(*base);
    }
    return std::nullopt;
}

// Splits on '/' and drops empty parts, so "a//b/c.ugs" resolves the folder "a/b" and then looks
// for "c.ugs" in it. Only the last part goes through find and can therefore match a compressed
// copy.
base::Result<Stored, KaError> find_path(const Path& root, std::string_view relative) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto slash = relative.find('/');
        const std::string_view piece = relative.substr(0, slash);
        if (!piece.empty()) parts.push_back(piece);
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    if (parts.empty()) return base::err(not_found_at(root));
    Path folder = root;
    if (parts.size() > 1) {
        std::string lead(parts.front());
        for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
            lead += '/';
            lead += parts[i];
        }
        auto resolved = install::find_path(root, lead);
        if (!resolved) return base::err(std::move(resolved.error()));
        folder = std::move(*resolved);
    }
    const std::string_view last = parts.back();
    const Path wanted = folder / Path(std::string(last));
    // ".." would step out of the resolved folder, and a zero byte would end the name early in
    // system calls, so both count as not found.
    if (last == ".." || last.find('\0') != std::string_view::npos)
        return base::err(not_found_at(wanted));
    if (auto found = find(folder, last)) return std::move(*found);
    return base::err(not_found_at(wanted));
}

base::Result<Stored, KaError> find_file(const Path& root, std::string_view relative) {
    return find_path(root, relative);
}

namespace {
// Swaps begun and ended in this process.
std::atomic<std::uint64_t> SWAPS_BEGUN{0};
std::atomic<std::uint64_t> SWAPS_ENDED{0};

Listing list_once(const Path& folder);
}  // namespace

namespace detail {
// The constructor and destructor mark the two ends of a swap. A listing that sees more begun than
// ended knows that one is in progress.
Swapping::Swapping() {
    SWAPS_BEGUN.fetch_add(1, std::memory_order_seq_cst);
}
Swapping::~Swapping() {
    SWAPS_ENDED.fetch_add(1, std::memory_order_seq_cst);
}
}  // namespace detail

Listing list_here(const Path& folder) {
    // A read that no swap overlapped is whole; under a long conversion the
    // last read is taken after a bounded number of tries.
    Listing out;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::uint64_t ended = SWAPS_ENDED.load(std::memory_order_seq_cst);
        const std::uint64_t begun = SWAPS_BEGUN.load(std::memory_order_seq_cst);
        out = list_once(folder);
        // Equal counts mean that the swaps begun so far had ended before the read, and an
        // unchanged begun count means that none started during it. With 5 begun and 4 ended, the
        // folder is read again, up to 64 times in all.
        if (begun == ended && SWAPS_BEGUN.load(std::memory_order_seq_cst) == begun) break;
        std::this_thread::yield();
    }
    return out;
}

namespace {
// Reads the folder once and keeps one entry per logical name, ignoring ASCII case. A folder that
// cannot be opened gives an empty listing.
Listing list_once(const Path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return {};
    // Keyed by the ASCII-lowercased logical name.
    std::map<std::string, std::pair<std::string, Stored>> kept;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const Path& entry = it->path();
        Stored chosen;
        if (is_regular(entry)) {
            chosen = Stored{entry, false};
        } else if (auto copy = Stored::at(entry).converted()) {
            chosen = Stored{copy->path, false};
        } else {
            continue;
        }
        const std::string name = file_name(chosen.path);
        // These names do not end in ".lz4", so without this test they would be listed as plain
        // files.
        if (base::ascii::lower(name).ends_with(".lz4.part")) continue;
        std::string logical;
        if (auto stem = strip_lz4(name)) {
            // A compressed file whose inner name is not a convertible type is left out altogether:
            // "notes.txt.lz4" does not appear, even under its full name.
            if (!is_compressible(*stem)) continue;
            logical = std::string(*stem);
            chosen.compressed = true;
        } else {
            logical = name;
        }
        std::string key = base::ascii::lower(logical);
        auto at = kept.find(key);
        if (at == kept.end()) {
            kept.emplace(std::move(key), std::pair{std::move(logical), std::move(chosen)});
        } else if (at->second.second.compressed && !chosen.compressed) {
            at->second = {std::move(logical), std::move(chosen)};
        }
    }
    Listing out;
    out.reserve(kept.size());
    for (auto& [key, entry] : kept) out.push_back(std::move(entry));
    // The map is ordered by lowercased key; this puts the entries in byte order of the real names,
    // so "B" comes before "a".
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

}  // namespace

// Merges the folder with its overlay bases, where a name in a nearer folder hides the same name,
// in any ASCII case, farther on. It visits as many folders as find does.
Listing list(const Path& folder) {
    Listing out = list_here(folder);
    Path at = folder;
    for (int hop = 0; hop < MAX_OVERLAY_HOPS; ++hop) {
        auto base = install::overlay_fallback(at);
        if (!base) break;
        // Rebuilt at each hop so that names added from one base also hide those in the next.
        std::set<std::string> present;
        for (const auto& [name, stored] : out) present.insert(base::ascii::lower(name));
        for (auto& entry : list_here(*base)) {
            if (!present.contains(base::ascii::lower(entry.first))) out.push_back(std::move(entry));
        }
        at = std::move(*base);
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// Checks the frame's block layout before decoding, then requires the output to match the stated
// content size exactly. Bytes after the frame are an error, so one buffer holds one frame.
IoResult<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> bytes, std::uint64_t cap) {
    const auto claimed = content_size(bytes);
    if (!claimed) return base::err(no_content_size());
    const std::uint64_t c = *claimed;
    // Refused on the claim alone, before anything is allocated.
    if (c > cap) return base::err(read_error(base::ReadError{base::ReadError::Kind::TooLong}));
    const std::uint8_t flg = bytes[4];
    const std::uint64_t length = bytes.size();
    // The header is 4 magic bytes, 2 descriptor bytes, 8 of content size and 1 checksum, 15 in
    // all, or 19 with a dictionary ID.
    std::uint64_t p = (flg & 0x01) ? 19 : 15;
    bool well_formed = false;
    std::uint64_t blocks = 0;
    while (p + 4 <= length) {
        const std::uint32_t w = le32(bytes.data() + p);
        ++blocks;
        if (w == 0) {
            // The end mark, plus a content checksum if flagged, must finish exactly at the last
            // byte. For empty_frame, p = 15 and 15 + 4 + 4 = 23, its full length.
            well_formed = p + 4 + ((flg & 0x04) ? 4 : 0) == length;
            break;
        }
        // The top bit of the size word marks an uncompressed block and is masked off to get the
        // length; a block checksum adds 4 bytes. `p` has 64 bits, so a huge length cannot wrap and
        // is caught by the next test.
        p += 4 + (w & 0x7FFFFFFFu) + ((flg & 0x10) ? 4 : 0);
        if (p > length) break;
    }
    if (!well_formed)
        return base::err(IoError::invalid("the frame is truncated or has bytes after its end"));

    LZ4F_dctx* ctx = nullptr;
    if (LZ4F_isError(LZ4F_createDecompressionContext(&ctx, LZ4F_VERSION)))
        return base::err(IoError{IoError::Kind::Other, "cannot start the LZ4 decoder"});
    std::vector<std::uint8_t> out;
    // No block decodes to more than the header's block maximum size.
    const unsigned bd = (bytes[5] >> 4) & 7;
    // Code 4 gives 64 KiB and code 7 gives 4 MiB.
    const std::uint64_t block_max = bd >= 4 ? std::uint64_t(1) << (8 + 2 * bd) : (4u << 20);
    // The smallest of the three bounds sets the first buffer, so a tiny frame that claims a huge
    // size does not get a huge allocation. `blocks` includes the end mark, which only makes the
    // bound looser.
    out.resize(static_cast<std::size_t>(std::min({c, MAX_RESERVE, blocks * block_max})));
    std::size_t done = 0;
    std::size_t pos = 0;
    std::optional<IoError> failure;
    while (true) {
        if (done == out.size()) {
            // One byte past the content size tells a frame that holds more.
            if (done > c) {
                failure = IoError::invalid(
                    fmt::format("the frame holds more than its content size, {} bytes", c));
                break;
            }
            // Doubles the buffer, from at least 64 KiB, but never beyond c + 1. With c = 100 a
            // full buffer grows to 101, and if the decoder fills that last byte the frame is
            // refused.
            out.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max<std::size_t>(out.size() * 2, 65536), c + 1)));
        }
        std::size_t dst = out.size() - done;
        std::size_t src = bytes.size() - pos;
        // `dst` and `src` go in as the space and input available and come back as the bytes
        // written and consumed. A result of 0 means that the frame is complete.
        const std::size_t hint =
            LZ4F_decompress(ctx, out.data() + done, &dst, bytes.data() + pos, &src, nullptr);
        if (LZ4F_isError(hint)) {
            failure = IoError::invalid(LZ4F_getErrorName(hint));
            break;
        }
        done += dst;
        pos += src;
        if (hint == 0) break;
        // With no progress and no input left, further calls would loop forever.
        if (src == 0 && dst == 0 && pos == bytes.size()) {
            failure = IoError::invalid("the frame is truncated or has bytes after its end");
            break;
        }
    }
    // The loop records a failure and breaks instead of returning, so this one call frees the
    // context on those paths too.
    LZ4F_freeDecompressionContext(ctx);
    if (failure) return base::err(std::move(*failure));
    out.resize(done);
    // Catches a frame that ends early, and also one that finishes on the spare byte before the
    // check in the loop sees it.
    if (done != c)
        return base::err(
            IoError::invalid(fmt::format("decoded {} bytes, the frame says {}", done, c)));
    return out;
}

// Produces one frame that decode accepts, with its content size and a content checksum. An encoder
// failure panics instead of returning an error.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return empty_frame();
    LZ4F_preferences_t prefs;
    std::memset(&prefs, 0, sizeof prefs);
    const std::size_t n = bytes.size();
    // Picks a block size that holds the input whole where it can: 65,536 bytes use 64 KiB blocks,
    // while 300,000 go straight to 4 MiB.
    prefs.frameInfo.blockSizeID =
        n <= 65536 ? LZ4F_max64KB : (n <= 262144 ? LZ4F_max256KB : LZ4F_max4MB);
    prefs.frameInfo.blockMode = LZ4F_blockIndependent;
    prefs.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
    prefs.frameInfo.blockChecksumFlag = LZ4F_noBlockChecksum;
    prefs.frameInfo.frameType = LZ4F_frame;
    // logical_len and decode both refuse a frame without this field.
    prefs.frameInfo.contentSize = n;
    prefs.frameInfo.dictID = 0;
    prefs.compressionLevel = 0;

    LZ4F_cctx* ctx = nullptr;
    if (LZ4F_isError(LZ4F_createCompressionContext(&ctx, LZ4F_VERSION)))
        base::panic("cannot start the LZ4 encoder");
    // Sized for the worst case of header, blocks and ending, since the three calls below write
    // into it without growing it.
    std::vector<std::uint8_t> out(LZ4F_HEADER_SIZE_MAX + LZ4F_compressBound(n, &prefs));
    std::size_t at = 0;
    // LZ4F results are either a byte count or an error code in the same type, so the result is
    // tested before it moves `at` forward.
    const auto step = [&](std::size_t r) {
        if (LZ4F_isError(r)) {
            LZ4F_freeCompressionContext(ctx);
            base::panic(std::string("LZ4 encoder: ") + LZ4F_getErrorName(r));
        }
        at += r;
    };
    step(LZ4F_compressBegin(ctx, out.data(), out.size(), &prefs));
    step(LZ4F_compressUpdate(ctx, out.data() + at, out.size() - at, bytes.data(), n, nullptr));
    step(LZ4F_compressEnd(ctx, out.data() + at, out.size() - at, nullptr));
    LZ4F_freeCompressionContext(ctx);
    // Cuts the worst-case buffer down to the bytes written.
    out.resize(at);
    return out;
}

// Canonical paths resolve links and dots, so two spellings of one folder match. If either path
// cannot be resolved, for example because it does not exist, the paths are compared as given.
bool same_dir(const Path& a, const Path& b) {
    std::error_code ea;
    std::error_code eb;
    const Path ca = fs::canonical(a, ea);
    const Path cb = fs::canonical(b, eb);
    if (!ea && !eb) return platform::same_path(ca, cb);
    return platform::same_path(a, b);
}

// Different routes to one existing folder give the same key. A folder that cannot be resolved
// keeps the path it came with, so its key may change once it exists.
Path folder_key(const Path& folder) {
    std::error_code ec;
    Path key = fs::canonical(folder, ec);
    if (ec) return folder;
    return key;
}

// Needs both conditions: the folder is the configured unpack folder, and it holds the marker as a
// regular file. Without an unpack folder the answer is false.
bool owned_in(const Path& folder, const std::optional<Path>& unpack_dir) {
    if (!unpack_dir || !same_dir(folder, *unpack_dir)) return false;
    return is_regular(folder / Path(std::string(OWNED_MARKER)));
}

}  // namespace ka::stored
