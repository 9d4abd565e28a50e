/*
 * Compares a game folder with a manifest of paths, lengths and SHA-256 digests, and restores files
 * from a zip archive. A check first decides whether the folder is the manifest's build at all;
 * only then do its lists of missing and differing files mean anything. The start-up guard runs
 * that check mostly by length and passes on just the missing files that the game needs. Repair
 * works on manifest paths, one archive pass for each, and puts a file in place only once its
 * length and digest agree with the manifest.
 */
#include "ka/integrity.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <memory>
#include <system_error>

#include "base/atomic_file.h"
#include "base/fd.h"
#include "base/text_case.h"
#include "ka/files.h"
#include "ka/install/lookup.h"
#include "ka/text.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "runtime/diag.h"

namespace ka::integrity {
namespace {

namespace fs = std::filesystem;

// These tables serve both reading and writing, so a key changed here changes the manifest format
// in both directions.
constexpr auto ARCHIVE_INFO = record::table<ArchiveInfo>(
    "ArchiveInfo", record::key("name", &ArchiveInfo::name), record::key("size", &ArchiveInfo::size),
    record::key("sha256", &ArchiveInfo::sha256), record::key("top", &ArchiveInfo::top));
constexpr auto FILE_ENTRY = record::table<FileEntry>(
    "FileEntry", record::key("path", &FileEntry::path), record::key("size", &FileEntry::size),
    record::key("sha256", &FileEntry::sha256));
constexpr auto MANIFEST = record::table<Manifest>(
    "Manifest", record::key("archive", &Manifest::archive), record::key("files", &Manifest::files));

constexpr std::string_view EXECUTABLE = "KovendarAges.exe";

std::string shown(const Path& p) {
    return text::lossy_utf8(p.native());
}

std::string errno_text() {
    return std::error_code(errno, std::generic_category()).message();
}

// The existing spelling of a relative path below `root`, piece by piece in
// any ASCII letter case; pieces that do not exist yet keep their own spelling.
Path existing_spelling(const Path& root, std::string_view relative) {
    Path at = root;
    // Turns false at the first piece not found; nothing can exist below a missing folder, so later
    // pieces are appended without a lookup. With only "MAPS" present, "Maps/New/a.txt" becomes
    // "MAPS/New/a.txt" below the root.
    bool exists = true;
    while (true) {
        const auto slash = relative.find('/');
        const std::string_view piece = relative.substr(0, slash);
        if (exists) {
            // find_here does not follow the mod overlay, so a path meant for writing stays inside
            // the given folder.
            if (auto found = install::find_here(at, piece)) {
                at = std::move(*found);
            } else {
                exists = false;
                at /= Path(std::string(piece));
            }
        } else {
            at /= Path(std::string(piece));
        }
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return at;
}

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

std::string archive_message(archive* a) {
    // libarchive gives null when it has recorded no error text.
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

// A zip reader over `fd` from its start.
base::Result<Archive, std::string> open_zip(int fd) {
    // Readers over one descriptor share its file offset, which an earlier reader has moved, so
    // each starts with a seek. Freeing the reader does not close the descriptor; that stays with
    // the caller.
    if (::lseek(fd, 0, SEEK_SET) < 0) return base::err(errno_text());
    Archive a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_fd(a.get(), fd, 65536) != ARCHIVE_OK)
        return base::err(archive_message(a.get()));
    return a;
}

using Fd = base::Fd;

}  // namespace

void to_json(record::Writer& out, const ArchiveInfo& v) {
    ARCHIVE_INFO.write(out, v);
}
bool from_json(record::Reader& in, ArchiveInfo& v) {
    return ARCHIVE_INFO.read(in, v);
}
void to_json(record::Writer& out, const FileEntry& v) {
    FILE_ENTRY.write(out, v);
}
bool from_json(record::Reader& in, FileEntry& v) {
    return FILE_ENTRY.read(in, v);
}
void to_json(record::Writer& out, const Manifest& v) {
    MANIFEST.write(out, v);
}
bool from_json(record::Reader& in, Manifest& v) {
    return MANIFEST.read(in, v);
}

base::Result<Manifest, std::string> parse(std::string_view text) {
    auto read = record::from_text<Manifest>(text);
    if (!read)
        return base::err("the game manifest is unreadable: " + record::message(read.error()));
    Manifest& m = *read;
    if (m.files.empty()) return base::err(std::string("the game manifest lists no files"));
    const std::string& top = m.archive.top;
    // The name is later joined with "/" and a file's path to form a member name, so it must be a
    // single folder name.
    if (top.empty() || top.find('/') != std::string::npos || top.find('\\') != std::string::npos)
        return base::err(std::string("the game manifest's archive folder is not a name"));
    for (const FileEntry& f : m.files) {
        // One bad entry refuses the whole manifest, so the entries of a parsed one can be joined
        // to a folder without leading out of it by "..".
        if (!safe_rel(f.path)) return base::err("the game manifest has an unsafe path: " + f.path);
        if (!update::is_sha256_hex(f.sha256))
            return base::err("the game manifest has a bad SHA-256 for " + f.path);
    }
    return std::move(m);
}

base::Result<Manifest, std::string> builtin() {
    return parse(builtin_text());
}

bool safe_rel(std::string_view path) {
    // A backslash is refused anywhere, since it separates folders on some systems and would hide
    // pieces from the split below.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view piece = path.substr(0, slash);
        // "a//b" and "a/" both yield an empty piece and fail, as does "a/../b"; "a/..b" passes,
        // because only a whole piece of two dots is refused.
        if (piece.empty() || piece == "." || piece == "..") return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

std::optional<stored::Stored> stored_file(const Path& folder, std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last piece decides which lookup is used, so the folder names above it play no part.
    if (stored::is_compressible(last)) {
        auto found = stored::find_path(folder, path);
        if (!found) return std::nullopt;
        std::error_code ec;
        if (fs::is_regular_file(found->path, ec)) return std::move(*found);
        return found->converted();
    }
    // Other files are looked up in any letter case too, since the game's
    // own data names them so on a file system that ignores case.
    auto found = install::find_path(folder, path);
    // find_path follows the overlay, so a file that a mod folder lacks but its base install has
    // counts as present.
    if (!found) return std::nullopt;
    std::error_code ec;
    // A folder or other special file bearing the right name counts as absent.
    if (!fs::is_regular_file(*found, ec)) return std::nullopt;
    return stored::Stored{std::move(*found), false};
}

Report check(const Path& folder, const Manifest& manifest, bool digests) {
    Report report;
    // Two independent signs can identify the build: the executable's digest, or enough files of
    // the right length. The digest is taken even when the caller asked for lengths only.
    bool exe_passed = false;
    for (const FileEntry& f : manifest.files) {
        if (f.path != EXECUTABLE) continue;
        if (auto exe = install::find_here(folder, EXECUTABLE)) {
            // Bounded as the install reads the executable: a pipe, a folder
            // or a longer file fails the test at once.
            const auto digest = update::sha256_file(*exe, files::PROGRAM_CAP);
            // An executable that cannot be read, or is over the cap, leaves this false, and the
            // decision falls to the file count.
            exe_passed = digest && *digest == f.sha256;
        }
        break;
    }
    std::size_t matching = 0;
    for (const FileEntry& f : manifest.files) {
        const auto file = stored_file(folder, f.path);
        const auto len = file ? file->logical_len() : stored::IoResult<std::uint64_t>();
        if (!file || !len) {
            report.missing.push_back(f.path);
            continue;
        }
        // The length is compared before any hashing, so a file of the wrong size is listed once
        // and never read for its digest.
        if (*len != f.size) {
            report.differing.push_back(f.path);
            continue;
        }
        // Counted on length alone: a file whose digest later proves different still speaks for the
        // build.
        ++matching;
        if (!digests) continue;
        std::optional<std::string> digest;
        // The manifest describes the original bytes, so a compressed copy is hashed from what
        // read() gives, not from the file on disk.
        if (file->compressed) {
            if (auto bytes = file->read(files::GAME_FILE_CAP)) digest = update::sha256_hex(*bytes);
        } else if (auto d = update::sha256_file(file->path)) {
            digest = std::move(*d);
        }
        // A digest that could not be taken adds nothing to the list; only a computed and different
        // one does.
        if (digest && *digest != f.sha256) report.differing.push_back(f.path);
    }
    // More than half must match: of 10 files, 5 give 10 > 10 and fail, while 6 give 12 > 10 and
    // pass. A matching executable is enough alone, so an install that has lost most of its files
    // is still recognised and its losses reported.
    report.is_build = exe_passed || matching * 2 > manifest.files.size();
    if (!report.is_build) {
        // For some other build the lists would name nearly everything, so they are emptied and
        // callers see no findings.
        report.missing.clear();
        report.differing.clear();
    }
    return report;
}

std::vector<std::string> missing_files(const Path& folder, const Manifest& manifest) {
    return check(folder, manifest, false).missing;
}

bool needed_to_play(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Tested before the folders, so an icon is optional wherever it lies.
    if (base::unicode::lower(last).ends_with(".ico")) return false;
    const auto first_slash = path.find('/');
    if (first_slash != std::string_view::npos) {
        const std::string_view top = path.substr(0, first_slash);
        // The folder name is Cyrillic, which ASCII lowering would leave unchanged; both sides are
        // lowered so that the literal's capital does not matter.
        if (base::unicode::lower(top) == base::unicode::lower("Дополнительные файлы")) return false;
        if (base::ascii::lower(top) == "help") return false;
        // The tests below apply only to files lying directly in the game folder: "x.dll" is
        // optional there, but "Data/x.dll" counts as needed.
        return true;
    }
    const std::string name = base::unicode::lower(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        const std::string_view ext = std::string_view(name).substr(dot + 1);
        if (ext == "exe" || ext == "dll" || ext == "ico") return false;
    }
    for (const std::string_view n : {"license.txt", "kamapedit.ini", "rus_mapedit.ini",
                                     "ddrawcompat.ini", "kamapedit_rus.ini"}) {
        // The name was lowered above, so entries of this list must be written in lower case to
        // match.
        if (name == n) return false;
    }
    return true;
}

base::Result<std::size_t, std::string> repair(const Path& folder, const Manifest& manifest,
                                              const std::vector<std::string>& paths,
                                              const Path& archive_path) {
    // With nothing to restore the archive is not even opened, so it need not exist.
    if (paths.empty()) return 0;
    Fd file{::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return base::err(shown(archive_path) + ": " + errno_text());
    // A trial opening that reports an unreadable archive before any folder is created or file
    // replaced. This reader is freed when the if statement ends.
    if (auto probe = open_zip(file.fd); !probe)
        return base::err("the archive cannot be read: " + probe.error());

    std::size_t restored = 0;
    // The first failure ends the whole repair with an error; files restored before it keep their
    // new contents, and the count is not returned.
    for (const std::string& path : paths) {
        const FileEntry* entry = nullptr;
        for (const FileEntry& f : manifest.files) {
            if (f.path == path) {
                entry = &f;
                break;
            }
        }
        if (!entry) return base::err(path + " is not in the game manifest");
        // Checked again because a Manifest can be filled without parse, and this path is about to
        // become a place to write.
        if (!safe_rel(path)) return base::err(path + " is not a safe path");

        // The reader only moves forward through the archive, so each path gets a new one; the
        // requested paths may then come in any order.
        auto zip = open_zip(file.fd);
        if (!zip) return base::err(path + ": " + zip.error());
        const std::string member = manifest.archive.top + "/" + path;
        bool found = false;
        archive_entry* header = nullptr;
        while (true) {
            const int r = archive_read_next_header(zip->get(), &header);
            if (r == ARCHIVE_EOF) break;
            // A warning still leaves a usable header, so the walk goes on; other results than
            // success and end of archive stop the repair.
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
                return base::err(path + ": " + archive_message(zip->get()));
            const char* name = archive_entry_pathname_utf8(header);
            // The UTF-8 form is null when the stored name cannot be converted; the name as
            // libarchive holds it is tried instead.
            if (!name) name = archive_entry_pathname(header);
            // Compared byte for byte, unlike the lookup on disk, so manifest paths must keep the
            // archive's letter case.
            if (name && member == name) {
                found = true;
                break;
            }
        }
        if (!found) return base::err(path + ": specified file not found in archive");
        if (archive_entry_is_encrypted(header))
            return base::err(path + ": the member is encrypted");

        // Takes the spelling already on disk, so on a case-sensitive file system "Data.res"
        // replaces an existing "DATA.RES" instead of landing beside it.
        const Path dest = existing_spelling(folder, path);
        const Path parent = dest.parent_path();
        std::error_code ec;
        // Folders that already exist are no error here, so only a real failure to create one stops
        // the repair.
        fs::create_directories(parent, ec);
        if (ec) return base::err(shown(parent) + ": " + ec.message());

        // Streamed into "<name>.morvek-part" beside the file (a leftover or a
        // link there removed, never followed), checked, then renamed over it;
        // any failure removes the temporary. The log has the failed step.
        const auto failed = [&](const base::WriteError& e) {
            diag::log("integrity: " + e.text);
            return base::err(shown(dest) + ": " +
                             (e.code != 0
                                  ? std::error_code(e.code, std::generic_category()).message()
                                  : e.text));
        };
        base::WriteOptions options;
        options.temp_name = dest.filename().native() + ".morvek-part";
        auto out = base::AtomicFile::create(dest, options);
        if (!out) return failed(out.error());

        // At most one byte more than expected, so that a longer member shows.
        const std::uint64_t limit = entry->size + 1;
        // For an expected size of 10 the limit is 11: a longer member stops at 11 bytes and fails
        // the length test below, without being unpacked to its end.
        std::uint64_t copied = 0;
        std::vector<char> buffer(65536);
        while (copied < limit) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - copied));
            const la_ssize_t got = archive_read_data(zip->get(), buffer.data(), want);
            if (got < 0) return base::err(path + ": " + archive_message(zip->get()));
            // End of the member. A short one leaves the count below the expected size, which the
            // same test refuses.
            if (got == 0) break;
            const auto put =
                out->write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            if (!put) return failed(put.error());
            copied += static_cast<std::uint64_t>(got);
        }
        // Must come before the rename, so that the final name does not take over data still
        // waiting to be written.
        if (auto synced = out->sync(); !synced) return failed(synced.error());

        // Hashed from the temporary file rather than from the buffers, so the digest covers what
        // was really written.
        const auto digest = update::sha256_file(out->temp_path());
        if (copied != entry->size || !digest || *digest != entry->sha256) {
            out->abandon();
            return base::err("the archive's copy of " + path + " is not the expected file");
        }
        // Only here does the destination change; until this step an existing file keeps its old
        // contents.
        if (auto committed = out->commit(); !committed) return failed(committed.error());
        ++restored;
    }
    return restored;
}

}  // namespace ka::integrity

namespace ka::install {

std::optional<std::vector<std::string>> check_game_files(const std::filesystem::path& folder,
                                                         const integrity::Manifest& manifest) {
    // Without digests, start-up does not have to read every game file in full; just the executable
    // is hashed.
    const integrity::Report report = integrity::check(folder, manifest, false);
    if (!report.is_build) {
        diag::log("install: " + text::lossy_utf8(folder.native()) +
                  " is not the Hearth Update build: its files are not checked");
        // None stands both for "not this build" and for "nothing needed is missing"; the loader
        // goes on in either case.
        return std::nullopt;
    }
    // A file of another length is only logged, so a modified one does not stop the game from
    // loading.
    for (const std::string& path : report.differing)
        diag::log("install: " + path + " differs from the community archive (kept)");
    std::vector<std::string> needed;
    for (const std::string& path : report.missing) {
        if (integrity::needed_to_play(path)) {
            needed.push_back(path);
        } else {
            diag::log("install: " + path +
                      " is missing, and Morvek does not read it (not required)");
        }
    }
    // The loader takes any value as a failure, even an empty list, so an empty result has to
    // become none.
    if (needed.empty()) return std::nullopt;
    return needed;
}

std::optional<std::vector<std::string>> guard_game_files(const std::filesystem::path& folder) {
    auto manifest = integrity::builtin();
    if (!manifest) {
        diag::log("install: " + manifest.error());
        // A manifest that cannot be used switches the check off rather than blocking the load.
        return std::nullopt;
    }
    return check_game_files(folder, *manifest);
}

}  // namespace ka::install
