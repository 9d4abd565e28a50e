/*
 * Keeps decoded pictures on disk as checked, LZ4-packed entries, so that they can be loaded
 * without decoding their source again. source_key derives a key from a source file's name, length
 * and time; write encodes pictures under that key, and read returns them only if decode finds the
 * entry intact. Entries live in a folder named after the program version and format, and prune
 * removes what other versions left behind. The stores of a process share BUDGET, which holds the
 * folder's size below a cap.
 */
#include "ka/pic_cache.h"

#include <fmt/format.h>
#include <lz4.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/panic.h"
#include "base/regular_file.h"
#include "ka/stored.h"
#include "runtime/platform.h"

namespace ka::picture_cache {

namespace fs = std::filesystem;

// The total starts empty and is filled by the first store, which measures its folder. It is one
// number for whichever folder is passed, so stores sharing a Budget must use the same folder.
Budget BUDGET;

namespace {

constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;
constexpr std::uint8_t MAGIC[4] = {'M', 'V', 'P', 'C'};
// Bounds the memory set aside on the word of an entry's picture count; a longer list still grows
// as it is read.
constexpr std::size_t MAX_RESERVED = 4096;

// A variable that is set but empty gives an empty text, not none, and so still counts as set.
std::optional<std::string_view> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string_view(v);
}

// Numbers are stored lowest byte first by shifting, so the layout does not depend on the machine.
// get32 and get64 read the same order and do not check bounds; the caller must.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}
std::uint64_t get64(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
    return v;
}

// Whole nanoseconds since the Unix epoch as decimal; none before it.
std::optional<std::string> modified_ns(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (st.st_mtim.tv_sec < 0) return std::nullopt;
    // Seconds times 10^9 can exceed 64 bits, so the sum is made in 128 bits, which the standard
    // number-to-text functions do not take; hence the digits by hand.
    unsigned __int128 ns = static_cast<unsigned __int128>(st.st_mtim.tv_sec) * 1000000000U +
                           static_cast<unsigned __int128>(st.st_mtim.tv_nsec);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(ns % 10)));
        ns /= 10;
    } while (ns != 0);
    return digits;
}

std::uint64_t now_ns() {
    auto t = std::chrono::system_clock::now().time_since_epoch();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t).count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

// Adds up the files directly in the folder. Entries whose size cannot be read are skipped, a
// missing folder counts as 0, and the sum stops at the largest value instead of wrapping.
std::uint64_t folder_size(const Path& folder) {
    std::uint64_t sum = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code size_ec;
        std::uintmax_t n = fs::file_size(it->path(), size_ec);
        if (size_ec) continue;
        sum = n > std::numeric_limits<std::uint64_t>::max() - sum
                  ? std::numeric_limits<std::uint64_t>::max()
                  : sum + n;
    }
    return sum;
}

// Removes the entry; a link is removed itself, a real folder with its contents.
void remove_entry(const Path& path) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(path, ec);
    if (ec) return;
    if (fs::is_directory(st)) {
        // The paths are collected before anything is removed, so that the folder does not change
        // while it is being iterated.
        std::vector<Path> inside;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            inside.push_back(it->path());
        }
        for (const Path& p : inside) remove_entry(p);
    }
    fs::remove(path, ec);
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length; 0 marks a byte that cannot start a character, such as a
        // stray continuation byte.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses values written with more bytes than they need (C0 80 would decode to 0), values
        // above U+10FFFF, and surrogates.
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n;
    }
    return true;
}

}  // namespace

// Follows the FNV-1a pattern but takes eight bytes per step and only the last up to seven singly,
// so its values differ from the standard byte-wise hash. Keys and stored trailers both depend on
// it: a change here makes existing entries unreadable. The length is mixed in at the end.
std::uint64_t hash(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = FNV_OFFSET;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) h = (h ^ get64(bytes, i)) * FNV_PRIME;
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * FNV_PRIME;
    return h ^ static_cast<std::uint64_t>(bytes.size());
}

bool switched_off(std::optional<std::string_view> no_cache,
                  std::optional<std::string_view> snapshot, std::optional<std::string_view> drop) {
    // The first variable turns the cache off by being set at all. The second does so only while
    // the third is unset.
    return no_cache.has_value() || (snapshot.has_value() && !drop.has_value());
}

bool switched_off() {
    return switched_off(env("MORVEK_NO_PICTURE_CACHE"), env("MORVEK_SNAPSHOT"),
                        env("MORVEK_DROP_PICTURES"));
}

std::optional<Path> root_dir() {
    if (switched_off()) return std::nullopt;
    auto base = platform::cache_dir();
    if (!base) return std::nullopt;
    return *base / "pictures";
}

std::string version_folder_name() {
    return fmt::format("{}-f{}", VERSION, FORMAT);
}

std::optional<Path> cache_dir() {
    auto root = root_dir();
    if (!root) return std::nullopt;
    return *root / version_folder_name();
}

// Everything that could make an entry stale goes into the hashed text, so a changed source, format
// or version leads to a different key and the old entry is just not found.
std::uint64_t key_for(std::string_view name, std::uint64_t length, std::string_view modified) {
    std::string text =
        fmt::format("{}|{}|{}|format {}|{} {}", name, length, modified, FORMAT, PROGRAM, VERSION);
    return hash({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<std::uint64_t> source_key(const Path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::uintmax_t len = fs::file_size(path, ec);
        if (ec) return std::nullopt;
        auto modified = modified_ns(path);
        if (!modified) return std::nullopt;
        return key_for(path.string(), len, *modified);
    }
    // Without a plain file at the path, a converted copy stands in for it. The key then uses the
    // copy's logical name and length but the modification time of the copy's real file.
    auto copy = stored::Stored::at(path).converted();
    if (!copy) return std::nullopt;
    auto len = copy->logical_len();
    if (!len) return std::nullopt;
    auto modified = modified_ns(copy->path);
    if (!modified) return std::nullopt;
    Path name = copy->path;
    name.replace_filename(copy->logical_name());
    return key_for(name.string(), *len, *modified);
}

Path entry_path(const Path& folder, std::uint64_t key) {
    // Zero-padded to 16 digits, so that every name has the same length: key 255 gives
    // "00000000000000ff.mvpc".
    return folder / fmt::format("{:016x}.mvpc", key);
}

// Layout: 4 magic bytes, the format, the 8-byte key and the picture count, 20 bytes in all; then
// for each picture its width, height, packed length and LZ4 block; last an 8-byte hash. decode
// reads these by fixed offsets, so both must change together, along with FORMAT.
std::vector<std::uint8_t> encode(std::uint64_t key, std::span<const gfx::Image> pictures) {
    std::vector<std::uint8_t> out(MAGIC, MAGIC + 4);
    put32(out, FORMAT);
    put64(out, key);
    put32(out, static_cast<std::uint32_t>(pictures.size()));
    for (const gfx::Image& p : pictures) {
        put32(out, p.width);
        put32(out, p.height);
        if (p.rgba.empty()) {
            put32(out, 0);
            continue;
        }
        const std::size_t in = p.rgba.size();
        if (in > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
            base::panic("picture too large for the cache");
        // Taking at least LZ4's own bound means that the compression cannot run out of room, so
        // `n` is a real length.
        const std::size_t room = in + in / 10 + 20;
        std::vector<char> block(
            std::max<std::size_t>(room, LZ4_compressBound(static_cast<int>(in))));
        int n = LZ4_compress_default(reinterpret_cast<const char*>(p.rgba.data()), block.data(),
                                     static_cast<int>(in), static_cast<int>(block.size()));
        put32(out, static_cast<std::uint32_t>(n));
        out.insert(out.end(), block.begin(), block.begin() + n);
    }
    // The hash is computed before its own bytes are appended, so it covers everything in front of
    // it.
    put64(out, hash(out));
    return out;
}

std::optional<std::vector<gfx::Image>> decode(std::uint64_t key,
                                              std::span<const std::uint8_t> bytes) {
    // Must come first: the fixed offsets read below rely on this many bytes being there.
    if (bytes.size() < HEADER + TRAILER) return std::nullopt;
    if (!std::equal(MAGIC, MAGIC + 4, bytes.begin())) return std::nullopt;
    const std::size_t end = bytes.size() - TRAILER;
    // Checked before any field is used, so a cut or damaged entry is dropped as a whole.
    if (get64(bytes, end) != hash(bytes.first(end))) return std::nullopt;
    if (get32(bytes, 4) != FORMAT || get64(bytes, 8) != key) return std::nullopt;
    const std::uint32_t n = get32(bytes, 16);
    std::vector<gfx::Image> out;
    out.reserve(std::min<std::size_t>(n, MAX_RESERVED));
    std::uint64_t o = HEADER;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (o + 12 > end) return std::nullopt;
        const std::uint32_t width = get32(bytes, o);
        const std::uint32_t height = get32(bytes, o + 4);
        const std::uint64_t len = get32(bytes, o + 8);
        // `o` and `len` have 64 bits, so the sum cannot wrap for any 32-bit length read from the
        // entry.
        if (o + 12 + len > end) return std::nullopt;
        const std::uint64_t area = static_cast<std::uint64_t>(width) * height;
        // Keeps area * 4 within 64 bits.
        if (area > (std::uint64_t{1} << 62) - 1) return std::nullopt;
        const std::uint64_t v = area * 4;
        gfx::Image img;
        img.width = width;
        img.height = height;
        if (v > 0) {
            // LZ4 cannot expand data by more than about 255 times, so a size beyond that is
            // refused before memory is allocated. A block of 10 bytes may claim at most 2624.
            if (len * 256 + 64 < v) return std::nullopt;
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return std::nullopt;
            img.rgba.resize(v);
            int got = LZ4_decompress_safe(reinterpret_cast<const char*>(bytes.data() + o + 12),
                                          reinterpret_cast<char*>(img.rgba.data()),
                                          static_cast<int>(len), static_cast<int>(v));
            // The block must fill the picture exactly; a shorter result is refused just like a
            // failed one.
            if (got < 0 || static_cast<std::uint64_t>(got) != v) return std::nullopt;
        } else if (len != 0) {
            return std::nullopt;
        }
        out.push_back(std::move(img));
        o += 12 + len;
    }
    // Bytes left between the last picture and the hash mean that the count does not match the
    // content.
    if (o != end) return std::nullopt;
    return out;
}

std::optional<std::vector<gfx::Image>> read(const Path& folder, std::uint64_t key) {
    // No entry is stored past the folder's budget.
    const auto bytes = base::read_regular<std::vector<std::uint8_t>>(entry_path(folder, key), CAP);
    if (!bytes) return std::nullopt;
    return decode(key, *bytes);
}

// Reserves the entry's size in the budget under the lock, then writes outside it. Parallel stores
// thus cannot pass the cap together, and none waits for another's disk write. It returns false
// when the folder cannot be made, the cap would be passed or the write fails.
bool store(Budget& budget, const Path& folder, std::uint64_t key,
           std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    const std::uint64_t size = bytes.size();
    {
        std::lock_guard lock(budget.mutex);
        if (!budget.total) budget.total = folder_size(folder);
        const std::uint64_t now = *budget.total;
        const std::uint64_t next = size > std::numeric_limits<std::uint64_t>::max() - now
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : now + size;
        if (next > CAP) return false;
        budget.total = next;
    }
    // The temporary's name carries this process's id, which `prune_in`
    // reads; an entry is checked by its hash when read, so it is replaced
    // atomically without being flushed to disk.
    base::WriteOptions options;
    options.temp_name =
        fmt::format(".{:016x}.{}.{}.tmp", key, static_cast<long>(::getpid()), now_ns());
    options.sync = false;
    if (base::write_atomically(entry_path(folder, key), bytes, options)) return true;
    // Gives the reservation back after a failed write, stopping at 0.
    std::lock_guard lock(budget.mutex);
    if (budget.total) budget.total = *budget.total > size ? *budget.total - size : 0;
    return false;
}

void write(const Path& folder, std::uint64_t key, std::span<const gfx::Image> pictures) {
    auto bytes = encode(key, pictures);
    // The result is dropped on purpose: a picture that was not stored only has to be decoded
    // again.
    store(BUDGET, folder, key, bytes);
}

// Works in two steps: first everything in the root except the current version's real folder goes,
// then the temporaries of other processes inside that folder. Finished entries of the current
// version stay. A link bearing the current version's name is removed too, since links are not
// followed here.
void prune_in(const Path& root, std::uint64_t pid) {
    std::error_code ec;
    const std::string current = version_folder_name();
    std::vector<Path> doomed;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code st_ec;
        fs::file_status st = fs::symlink_status(it->path(), st_ec);
        if (st_ec) continue;
        if (fs::is_directory(st) && it->path().filename() == current) continue;
        doomed.push_back(it->path());
    }
    for (const Path& p : doomed) remove_entry(p);
    const Path version = root / current;
    const std::string own = std::to_string(pid);
    std::vector<Path> temps;
    for (fs::directory_iterator it(version, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!valid_utf8(name) || name.size() <= 3 || !name.ends_with(".tmp")) continue;
        // ".KEY.PID.TIME.tmp" split at "." gives "", KEY, PID, ...
        std::vector<std::string_view> fields;
        std::string_view rest = name;
        for (;;) {
            auto dot = rest.find('.');
            fields.push_back(rest.substr(0, dot));
            if (dot == std::string_view::npos) break;
            rest.remove_prefix(dot + 1);
        }
        // Temporaries with this process's id may still be in the middle of a store. In
        // ".00ab.41.99.tmp" the third field, "41", is the id; names with fewer fields have no
        // owner and are removed.
        if (fields.size() > 2 && fields[2] == own) continue;
        temps.push_back(it->path());
    }
    for (const Path& p : temps) fs::remove(p, ec);
}

void prune() {
    auto root = root_dir();
    // With the cache switched off there is no root, so nothing is deleted either.
    if (!root) return;
    prune_in(*root, static_cast<std::uint64_t>(::getpid()));
}

}  // namespace ka::picture_cache
