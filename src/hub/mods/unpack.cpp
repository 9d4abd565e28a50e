/*
 * Unpacks a mod's zip under limits on names, entries and bytes, and checks and tidies the files of
 * installed mods. An archive is read twice: a first pass only counts entries, so one with too many
 * writes nothing, and a second pass checks each member's name, makes its folders and copies its
 * data while a running total is held against the byte limit. The damage check goes by the manifest
 * where there is one and otherwise by whether the files can be read. The clean-up functions are
 * best effort and report no failure to the caller.
 */
#include "hub/mods/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/fd.h"
#include "hub/mods/layers.h"
#include "hub/mods/store.h"
#include "hub/names.h"
#include "ka/archive.h"
#include "ka/files.h"
#include "ka/stored/compress.h"
#include "runtime/diag.h"

namespace hub::mods {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t UNPACK_BLOCK = 64 * 1024;

using ArchiveFd = base::Fd;

std::string unpack_too_big(const fs::path& archive) {
    return archive.string() + ": unpacks to more than 2048 MiB";
}

// The archive opened as a zip reader over `fd`.
base::Result<ka::archive::Reader, std::string> open_zip_file(const fs::path& archive,
                                                             ArchiveFd& fd) {
    // The descriptor goes into the caller's `fd`, which is declared before the reader there, so
    // the reader is destroyed first and never outlives the descriptor it reads from.
    fd.fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd.fd < 0) return base::err(archive.string() + ": " + std::strerror(errno));
    auto reader = ka::archive::Reader::open_fd(fd.fd, ka::archive::Format::Zip, UNPACK_BLOCK);
    if (!reader) return base::err(archive.string() + ": not a zip (" + reader.error() + ")");
    return std::move(*reader);
}

// The number of entries, every header read without writing anything.
base::Result<std::size_t, std::string> count_entries(const fs::path& archive) {
    ArchiveFd fd(-1);
    auto reader = open_zip_file(archive, fd);
    if (!reader) return base::err(std::move(reader.error()));
    std::size_t count = 0;
    for (;;) {
        auto member = reader->next(false);
        if (!member) {
            // An error before the first entry is taken to mean that the file is no zip; after at
            // least one entry the archive was recognised, so the reader's own error is given.
            if (count == 0)
                return base::err(archive.string() + ": not a zip (" + member.error() + ")");
            return base::err(archive.string() + ": " + member.error());
        }
        if (!*member) return count;
        ++count;
        if (auto skipped = reader->skip(); !skipped) {
            return base::err(archive.string() + ": " + skipped.error());
        }
    }
}

// The "/"-pieces of a normalised member name when every one is safe.
std::optional<std::vector<std::string>> safe_pieces(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (;;) {
        const auto slash = name.find('/', at);
        // A piece without a following slash runs to the end of the name: "img/a.png" gives "img"
        // and then "a.png". One bad piece rejects the whole name, so no partly checked path comes
        // back.
        std::string piece = name.substr(at, slash == std::string::npos ? slash : slash - at);
        if (!safe_name(piece)) return std::nullopt;
        pieces.push_back(std::move(piece));
        if (slash == std::string::npos) return pieces;
        at = slash + 1;
    }
}

// Makes each folder of `pieces` (all but the last) below `root` where none
// is; a link or a file on the way fails rather than being followed.
base::Result<void, std::string> make_parents(const fs::path& root,
                                             const std::vector<std::string>& pieces) {
    fs::path at = root;
    // The last piece is the file's own name and is left to the caller. Writing the test as `i + 1
    // < size` also keeps an empty list from wrapping round.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        at /= pieces[i];
        struct stat st {};
        // `lstat` looks at the entry itself, so a link to a folder shows up as a link and fails
        // the folder test below; `stat` would follow it out of `root`.
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return base::err(std::string(std::strerror(errno)));
            // EEXIST is let through because something may have appeared since the first look; the
            // second `lstat` then finds out what it is.
            if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) {
                return base::err(std::string(std::strerror(errno)));
            }
            if (::lstat(at.c_str(), &st) != 0) return base::err(std::string(std::strerror(errno)));
        }
        if (!S_ISDIR(st.st_mode)) return base::err(std::string(std::strerror(ENOTDIR)));
    }
    return {};
}

bool readable_to_end(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<char, UNPACK_BLOCK> buffer{};
    while (in.read(buffer.data(), buffer.size())) {
    }
    // The loop ends on the first read that cannot fill the buffer, which is normal for the last
    // block. Only the end-of-file flag without the bad flag means that the whole file was read.
    return !in.bad() && in.eof();
}

std::optional<std::string> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out;
    std::array<char, UNPACK_BLOCK> buffer{};
    for (;;) {
        in.read(buffer.data(), buffer.size());
        // Appended before the stream is tested, as the last block is usually short: a file of
        // 100,000 bytes comes as 65,536 and then 34,464, and the second read already sets the
        // failure flags.
        out.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad() || !in.eof()) return std::nullopt;
    return out;
}

}  // namespace

base::Result<std::vector<std::string>, std::string> unpack_zip(const fs::path& archive,
                                                               const fs::path& target,
                                                               std::uint64_t limit) {
    auto count = count_entries(archive);
    if (!count) return base::err(std::move(count.error()));
    // Folder entries count too, although they are skipped below: 20,000 entries pass and 20,001
    // fail before the target folder is made.
    if (*count > MAX_ENTRIES) {
        return base::err(
            fmt::format("{}: {} entries, at most {}", archive.string(), *count, MAX_ENTRIES));
    }

    ArchiveFd fd(-1);
    auto reader = open_zip_file(archive, fd);
    if (!reader) return base::err(std::move(reader.error()));
    std::vector<std::string> written;
    std::uint64_t total = 0;
    std::vector<std::uint8_t> buffer(UNPACK_BLOCK);
    bool target_made = false;
    for (;;) {
        auto next = reader->next();
        if (!next) return base::err(archive.string() + ": " + next.error());
        if (!*next) return written;
        const ka::archive::Member& member = **next;
        if (!member.name) return base::err(archive.string() + ": a member's name cannot be read");
        std::string name = *member.name;
        // Tested before the backslashes are turned, so both spellings of a folder entry are
        // caught. Folders come into being only through the files in them, and an empty one is left
        // out.
        if (name.ends_with('/') || name.ends_with('\\') || member.is_dir) continue;
        std::replace(name.begin(), name.end(), '\\', '/');
        const auto pieces = safe_pieces(name);
        if (!pieces) return base::err(name + ": not a file name a mod may use");

        // What is left of the limit. The comparison keeps the unsigned subtraction from wrapping
        // to a huge budget.
        const std::uint64_t budget = total > limit ? 0 : limit - total;
        // The size stated for the member gives an early refusal before a file is created; the copy
        // loop below still counts the bytes that really arrive.
        if (member.size > budget) return base::err(unpack_too_big(archive));
        // Left until the first file is due, so an archive with only folder entries, or with a bad
        // first name, creates no target folder.
        if (!target_made) {
            std::error_code ec;
            fs::create_directories(target, ec);
            if (ec) return base::err(name + ": " + ec.message());
            target_made = true;
        }
        if (auto made = make_parents(target, *pieces); !made) {
            return base::err(name + ": " + made.error());
        }
        fs::path path = target;
        for (const auto& piece : *pieces) path /= piece;
        // Made afresh (never through a link) and renamed over whatever is
        // at the name, a file written before or a link put there.
        auto file = base::AtomicFile::create(path, {.sync = false});
        if (!file) return base::err(name + ": " + file.error().text);
        // One byte more than the budget lets an overrun be told from an exact fit. With a limit of
        // 100 and 90 written, the budget is 10 and up to 11 bytes are copied: 10 make a total of
        // 100 and pass, 11 make 101 and fail.
        const std::uint64_t allowed = budget + 1;
        std::uint64_t copied = 0;
        while (copied < allowed) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), allowed - copied));
            auto got = reader->read(buffer.data(), want);
            if (!got) return base::err(name + ": " + got.error());
            if (*got == 0) break;
            if (auto put = file->write(std::span<const std::uint8_t>(buffer.data(), *got)); !put) {
                return base::err(name + ": " + put.error().text);
            }
            copied += *got;
        }
        total += copied;
        // Has to come before `commit`, so that the member which breaks the limit is never renamed
        // to its final name.
        if (total > limit) return base::err(unpack_too_big(archive));
        if (auto done = file->commit(); !done) return base::err(name + ": " + done.error().text);
        written.push_back(std::move(name));
    }
}

base::Result<std::vector<std::string>, std::string> damaged_files(const fs::path& hub_dir,
                                                                  std::string_view id) {
    const fs::path root = mod_files_dir(hub_dir, id);
    std::vector<std::string> out;
    if (const auto manifest = read_manifest(hub_dir, id)) {
        for (const auto& entry : manifest->files) {
            if (is_damaged(entry, root)) out.push_back(entry.path);
        }
        return out;
    }
    // Without a manifest there is nothing to compare with, so this finds only files that are
    // present but unreadable: a compressed picture has to unpack within the cap, a plain file has
    // to read to its end.
    auto files = mod_files(root);
    if (!files) return base::err(std::move(files.error()));
    for (const auto& f : *files) {
        const bool sound =
            f.compressed
                ? ka::stored::Stored{f.path, true}.read(ka::files::GAME_FILE_CAP).has_value()
                : readable_to_end(f.path);
        if (!sound) out.push_back(f.logical);
    }
    return out;
}

bool same_bytes(const fs::path& a, const fs::path& b) {
    const auto first = read_whole(a);
    // A file that cannot be read makes the answer "different", even when neither can be read, so
    // true means that the bytes were really compared. Both are held in memory at once.
    if (!first) return false;
    const auto second = read_whole(b);
    return second && *first == *second;
}

void drop_all_kept_archives(const fs::path& hub_dir) {
    std::error_code ec;
    fs::directory_iterator it(hub_dir / "mods", ec);
    if (ec) return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        // A separate error code, so that a failed removal in one mod does not look like a failed
        // directory step and end the loop for the rest.
        std::error_code ignored;
        fs::remove_all(it->path() / "archives", ignored);
    }
}

void compress_pictures(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    const auto converted = ka::stored::convert_tree(folder);
    if (!converted) {
        diag::log(fmt::format("hub: {}: the pictures are not compressed: {}", folder.string(),
                              converted.error().text));
    }
}

void drop_game_folder(const fs::path& hub_dir, std::string_view id) {
    // Guards a recursive delete. An empty id, for one, would give "mods/game", which is the whole
    // folder of a mod whose id is "game".
    if (!safe_id(id)) return;
    std::error_code ignored;
    fs::remove_all(mod_dir(hub_dir, id) / "game", ignored);
    fs::remove_all(mod_dir(hub_dir, id) / "game.tmp", ignored);
}

}  // namespace hub::mods
