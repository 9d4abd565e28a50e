/*
 * Builds zip archives as byte vectors and damages them in place. zip_folder shells out to the
 * system's `zip`, while stored_zip writes the records itself through put16 and put32, filling the
 * entries and the central directory side by side and joining them at the end. declare_size and
 * break_crc both work through each_header, which finds an entry's headers by signature and hands
 * over the offset of the crc field. Numbers are little-endian throughout.
 */
#include "pack/zip_support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/support.h"

namespace pack_test {

namespace {

std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        // Without the cast a char above 0x7F could be negative, and its sign extension would flip
        // the upper 24 bits.
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    // Low half first: 0x04034b50 goes out as 50 4b 03 04.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::uint32_t get16(const Bytes& b, std::size_t at) {
    return b.at(at) | (std::uint32_t(b.at(at + 1)) << 8);
}

std::uint32_t get32(const Bytes& b, std::size_t at) {
    return get16(b, at) | (get16(b, at + 2) << 16);
}

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Calls `patch(offset of the header's crc field)` for the local header and
// the central directory record of `name`.
template <class Patch>
void each_header(Bytes& zip, const std::string& name, Patch patch) {
    int found = 0;
    // 46 bytes is the longer of the two fixed parts, so the fixed fields read below are in range.
    // A local header has its central record after it, so the bound passes over none.
    for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
        const std::uint32_t sig = get32(zip, i);
        std::size_t crc_at = 0, name_at = 0, name_len = 0;
        if (sig == 0x04034b50u) {
            crc_at = i + 14;
            name_len = get16(zip, i + 26);
            name_at = i + 30;
        } else if (sig == 0x02014b50u) {
            crc_at = i + 16;
            name_len = get16(zip, i + 28);
            name_at = i + 46;
        } else {
            continue;
        }
        // The range is tested before memcmp, as a signature met by chance in file data can give
        // any length.
        if (name_at + name_len > zip.size() || name_len != name.size() ||
            std::memcmp(zip.data() + name_at, name.data(), name_len) != 0)
            continue;
        patch(crc_at);
        ++found;
    }
    // A name that is absent, or stored twice (four headers), ends here, after the headers found
    // were patched.
    if (found != 2) throw std::runtime_error("no two headers of " + name);
}

}  // namespace

void write_tree(const std::filesystem::path& root,
                const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [rel, bytes] : files) {
        const auto path = root / rel;
        std::filesystem::create_directories(path.parent_path());
        testing_support::write_file(path, bytes);
    }
}

Bytes zip_folder(const std::filesystem::path& src, const std::filesystem::path& out) {
    // `zip` adds to an archive that exists, so an old one would leave its entries in the new.
    std::filesystem::remove(out);
    // The `cd` makes the stored names relative to `src`; `out` is resolved after it, so it has to
    // be absolute.
    const std::string command = "cd '" + src.string() +
                                "' && find . -mindepth 1 | LC_ALL=C sort | zip -q -X -@ '" +
                                out.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("zip failed: " + command);
    const std::string bytes = testing_support::read_file(out);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes stored_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    Bytes out, central;
    for (const auto& [name, data] : entries) {
        // Taken before the local header is written, for the central record to point to: after a
        // first entry "a" of 3 bytes the next offset is 30 + 1 + 3 = 34.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(data);
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto name_len = static_cast<std::uint32_t>(name.size());
        put32(out, 0x04034b50u);
        put16(out, 20);      // version needed
        put16(out, 0x0800);  // names in UTF-8
        put16(out, 0);       // stored
        put16(out, 0);       // time
        put16(out, 0x21);    // date: 1980-01-01
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, name_len);
        put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        put32(central, 0x02014b50u);
        put16(central, 0x0314);  // made on Unix
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, name_len);
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0100644u << 16);
        put32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }
    // Read before the directory is appended, since the end record gives where it starts.
    const auto central_at = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_at);
    put16(out, 0);
    return out;
}

void declare_size(Bytes& zip, const std::string& name, std::uint32_t size) {
    // +8 steps over the crc and the compressed size, four bytes each, in both kinds of header.
    each_header(zip, name, [&](std::size_t crc_at) { set32(zip, crc_at + 8, size); });
}

void break_crc(Bytes& zip, const std::string& name) {
    // Inverting cannot yield the old value; a second call restores it.
    each_header(zip, name, [&](std::size_t crc_at) { set32(zip, crc_at, ~get32(zip, crc_at)); });
}

}  // namespace pack_test
