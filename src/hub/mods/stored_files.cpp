/*
 * Makes manifest entries for a mod's files and later tests files against them. Both sides work on
 * logical bytes: a picture stored as a compressed copy is measured and hashed as if unpacked, so
 * an entry stays true when its file is compressed after the manifest was made. `manifest_files`
 * and `is_damaged` share `logical_sha256` for compressed files, and the digests are compared by
 * `matches_entry`.
 */
#include "hub/mods/stored_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "base/regular_file.h"
#include "base/text_case.h"
#include "hub/names.h"
#include "ka/files.h"
#include "net/http/sha256.h"
#include "record/record.h"

namespace hub::mods {
namespace {

namespace fs = std::filesystem;

constexpr auto MANIFEST_FILE = record::table<ManifestFile>(
    "ManifestFile", record::key("path", &ManifestFile::path),
    record::key("size", &ManifestFile::size), record::key("sha256", &ManifestFile::sha256));

}  // namespace

void to_json(record::Writer& out, const ManifestFile& v) {
    MANIFEST_FILE.write(out, v);
}
bool from_json(record::Reader& in, ManifestFile& v) {
    return MANIFEST_FILE.read(in, v);
}

bool matches_entry(std::string_view manifest_sha256, std::string_view computed) {
    if (manifest_sha256.size() != computed.size()) return false;
    for (std::size_t i = 0; i < computed.size(); ++i) {
        // Only the manifest's side is lower-cased, so the arguments cannot be swapped: "AB" in the
        // manifest matches a computed "ab", but a computed "AB" would match nothing.
        if (base::ascii::lower(manifest_sha256[i]) != computed[i]) return false;
    }
    return true;
}

base::Result<std::string, std::string> logical_sha256(const ka::stored::Stored& file) {
    // A compressed copy has to be unpacked in memory to get at its logical bytes, with the game
    // file cap as the bound; a plain file is hashed straight from its path.
    if (file.compressed) {
        auto bytes = file.read(ka::files::GAME_FILE_CAP);
        if (!bytes) return base::err(bytes.error().text);
        return update::sha256_hex(*bytes);
    }
    auto digest = update::sha256_file(file.path);
    if (!digest) return base::err(digest.error().message());
    return std::move(*digest);
}

bool is_damaged(const ManifestFile& entry, const fs::path& root) {
    const std::string_view path = entry.path;
    if (path.empty()) return true;
    // Each piece is checked before the path touches the disk. For "img/a.png" the pieces are "img"
    // (at 0, slash 3) and "a.png" (at 4, no slash); for the last one `slash - at` is huge and
    // `substr` cuts it to the end.
    for (std::size_t at = 0;;) {
        const auto slash = path.find('/', at);
        if (!hub::safe_name(path.substr(at, slash - at))) return true;
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    const auto last = path.rfind('/');
    const fs::path folder =
        last == std::string_view::npos ? root : root / fs::path(std::string(path.substr(0, last)));
    const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
    auto found = ka::stored::find(folder, name);
    if (!found) return true;
    if (!found->compressed) {
        // Measured and hashed as the one regular file opened here, without
        // waiting: a pipe, a folder or a device is damage.
        struct stat st {};
        if (auto fd = base::open_regular(found->path, st)) {
            // The size comes from the open descriptor and is compared first, so a file of the
            // wrong length is not hashed at all.
            if (static_cast<std::uint64_t>(st.st_size) != entry.size) return true;
            const auto digest =
                update::sha256_fd(fd->fd, static_cast<std::uint64_t>(st.st_size), entry.size);
            return !digest || !matches_entry(entry.sha256, *digest);
        } else if (fd.error() != base::ReadError{base::ReadError::Kind::System, ENOENT}) {
            return true;
        }
        // Compressed meanwhile: its copy is checked.
        found = found->converted();
        if (!found) return true;
    }
    const auto len = found->logical_len();
    if (!len || *len != entry.size) return true;
    const auto digest = logical_sha256(*found);
    if (!digest) return true;
    return !matches_entry(entry.sha256, *digest);
}

base::Result<std::vector<ManifestFile>, std::string> manifest_files(
    const std::vector<ModFile>& files) {
    std::vector<ManifestFile> out;
    out.reserve(files.size());
    for (const ModFile& f : files) {
        // The entry is named by the logical path but measured from the stored file, which is how
        // `is_damaged` looks it up again through `find`.
        const ka::stored::Stored stored{f.path, f.compressed};
        const auto len = stored.logical_len();
        if (!len) return base::err(f.logical + ": " + len.error().text);
        auto digest = logical_sha256(stored);
        if (!digest) return base::err(f.logical + ": " + digest.error());
        out.push_back({f.logical, *len, std::move(*digest)});
    }
    return out;
}

}  // namespace hub::mods
