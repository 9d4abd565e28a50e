/*
 * Puts a game or a patch from an archive into a destination folder. An archive is first inspected
 * and sized into a `Found`; both import entries then wrap their unpacking in a step and share one
 * staged path. That path unpacks into a ".new" sibling, after which a patch is moved over the
 * destination file by file and a whole game is checked and swapped in by renames, with ".old"
 * holding the previous folder. The sibling names are the only state between runs: `recover` finds
 * an interrupted swap by them, so it has to run before the next import.
 */
#include "ka/game_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "ka/install/locate.h"
#include "ka/stored.h"
#include "ka/stored/compress.h"
#include "ka/text.h"
#include "runtime/diag.h"

namespace ka::game_import {

namespace fs = std::filesystem;

namespace {

std::string shown(const Path& p) {
    return text::lossy_utf8(p.native());
}

// A path that does not exist is no error to `remove_all`, so this can run before and after an
// import alike; a failure is dropped.
void remove_quietly(const Path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

bool is_dir(const Path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Looks at the entry itself and not at a link's target, so a dangling link counts as present. A
// failed look counts as absent.
bool present(const Path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The default argument is evaluated at the call, so `errno` must still be that of the failed
// system call there.
std::string errno_text(int code = errno) {
    return std::error_code(code, std::generic_category()).message();
}

// A failure is only logged and the import goes on.
void write_marker(const Path& staging) {
    const Path marker = staging / std::string(stored::OWNED_MARKER);
    if (auto written = base::write_atomically(marker, stored::OWNED_MARKER_TEXT); !written)
        diag::log("game import: the owned marker is not written: " + written.error().text);
}

// A file already at `to` is replaced, and missing folders above it are created first, since
// neither the rename nor the copy makes them.
base::Result<void, std::string> move_file(const Path& from, const Path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return base::err(ec.message());
    fs::rename(from, to, ec);
    if (!ec) return {};
    // Another volume or a locked file: copy, then remove the source.
    ec.clear();
    // Without `overwrite_existing` the copy would fail on each file that the patch is meant to
    // replace.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return base::err(ec.message());
    fs::remove(from, ec);
    if (ec) return base::err(ec.message());
    return {};
}

// The list is complete before the first move, so no folder changes while it is being iterated. The
// first failed move ends the patch with its reason.
base::Result<Done, Error> apply_patch(const Path& staging, const Path& dest) {
    std::vector<Path> files;
    if (auto r = collect_files(staging, staging, files); !r)
        return base::err(Error::of(Error::Kind::ApplyFailed, r.error().message()));
    for (const Path& f : files)
        if (auto r = move_file(staging / f, dest / f); !r)
            return base::err(Error::of(Error::Kind::ApplyFailed, r.error()));
    return Done::patched(files.size());
}

}  // namespace

// "/games/ka" with "new" gives "/games/ka.new". The suffix is appended, not put in place of an
// extension: "ka.1" becomes "ka.1.new". Sharing the parent is what normally keeps the renames in
// `swap_in` on one volume.
Path sibling(const Path& folder, std::string_view suffix) {
    Path last = folder.filename();
    Path parent = folder.parent_path();
    if (last.empty() && folder.has_relative_path()) {
        // A trailing separator: the last component is the one before it.
        last = parent.filename();
        // "/games/ka/" has an empty last component and the parent "/games/ka", so one more step up
        // is needed; otherwise the sibling would land inside the folder.
        parent = parent.parent_path();
    }
    std::string name = last.native();
    name += '.';
    name += suffix;
    return parent / name;
}

// Tells three outcomes apart: an error means the archive could not be read, an empty optional that
// it was read but holds no game, and a value is still held to the size limits. An archive file of
// exactly 2 GiB passes, one byte more is refused.
base::Result<Found, Error> classify(const base::Result<std::optional<Found>, std::string>& outcome,
                                    std::uint64_t file_size, std::string_view name) {
    if (!outcome) return base::err(Error::of(Error::Kind::Unreadable, outcome.error()));
    if (!*outcome) return base::err(Error::of(Error::Kind::NotGame, std::string(name)));
    Found found = **outcome;
    // The caller's name replaces the one from the inspection, so later errors show what the caller
    // calls the archive.
    found.name = std::string(name);
    if (file_size > MAX_ARCHIVE_FILE || found.size > MAX_UNPACKED)
        return base::err(Error::of(Error::Kind::ArchiveTooBig, std::string(name)));
    return found;
}

base::Result<Found, Error> examine(const Path& path, std::string_view name) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return base::err(Error::of(Error::Kind::Unreadable, errno_text()));
    // A pipe, a device or a folder is refused before it is opened, so that
    // nothing waits on it; the inspection opens it without waiting too.
    if (!S_ISREG(st.st_mode))
        return base::err(Error::of(Error::Kind::Unreadable,
                                   base::ReadError{base::ReadError::Kind::NotRegular}.text()));
    return classify(unpack::inspect(path), static_cast<std::uint64_t>(st.st_size), name);
}

// The descriptor stays the caller's and is not closed here. The format test comes first, so that a
// file of no known format is reported as `NotArchive` and not as unreadable.
base::Result<Found, Error> examine_file(int fd, std::string_view name) {
    if (!unpack::format_for(fd, Path(name))) return base::err(Error::of(Error::Kind::NotArchive));
    struct stat st {};
    if (::fstat(fd, &st) != 0) return base::err(Error::of(Error::Kind::Unreadable, errno_text()));
    return classify(unpack::inspect_file(fd, Path(name)), static_cast<std::uint64_t>(st.st_size),
                    name);
}

std::optional<std::uint64_t> free_space(const Path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    // Widened before the multiplication, so the product is formed in 64 bits: 1,000 blocks of
    // 4,096 bytes give 4,096,000.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

base::Result<Done, Error> import(const Found& found, const Path& dest,
                                 const unpack::Progress& progress,
                                 const std::optional<Path>& unpack_dir) {
    // The step holds `found` by reference, which is enough because `stage_and_apply` runs it
    // before returning.
    const UnpackStep step = [&](const Path& staging, const unpack::Progress& p) {
        return unpack::unpack_within({found}, staging, p, std::min(found.size, MAX_UNPACKED));
    };
    return stage_and_apply(found, dest, step, progress, unpack_dir);
}

base::Result<Done, Error> import_file(int fd, const Found& found, const Path& dest,
                                      const unpack::Progress& progress,
                                      const std::optional<Path>& unpack_dir) {
    // `fd` has to stay open until this call returns, as the step reads from it.
    const UnpackStep step = [&](const Path& staging, const unpack::Progress& p) {
        return unpack::unpack_file(fd, found, staging, p);
    };
    return stage_and_apply(found, dest, step, progress, unpack_dir);
}

// Refusals that need no disk work come first, then staging, then the change to `dest`. Up to the
// apply step a failure leaves `dest` untouched.
base::Result<Done, Error> stage_and_apply(const Found& found, const Path& dest,
                                          const UnpackStep& step, const unpack::Progress& progress,
                                          const std::optional<Path>& unpack_dir,
                                          const FreeSpace& free) {
    // Tested again although `classify` does so, because a `Found` can reach this function without
    // passing through it.
    if (found.size > MAX_UNPACKED)
        return base::err(Error::of(Error::Kind::ArchiveTooBig, found.name));
    // Without this test `move_file` would create the folder and leave a patch there with no game
    // under it.
    if (found.kind == unpack::FoundKind::Patch && !is_dir(dest))
        return base::err(Error::of(Error::Kind::PatchWithoutGame));
    const Path staging = sibling(dest, "new");
    // Files left by an interrupted import would otherwise mix with the new ones and be applied
    // with them.
    remove_quietly(staging);

    // The lambda gives every early return one way out, through the removal of the staging folder
    // below.
    const auto result = [&]() -> base::Result<Done, Error> {
        // Fail at once when the staging volume cannot hold the unpacked game.
        Path volume = staging.parent_path();
        // A relative `dest` such as "game" gives the staging name "game.new" with an empty parent,
        // which means the current folder.
        if (volume.empty()) volume = ".";
        // Unknown free space does not stop the import, nor does an empty `free`. Room equal to the
        // declared size is enough.
        if (const auto room = free ? free(volume) : std::nullopt; room && *room < found.size)
            return base::err(Error{Error::Kind::Unpack, {}, unpack::UnpackError::no_room(staging)});
        if (auto r = step(staging, progress); !r)
            return base::err(Error{Error::Kind::Unpack, {}, r.error()});
        if (found.kind == unpack::FoundKind::Patch) return apply_patch(staging, dest);
        // Written before the swap, so the marker arrives with the folder in the same rename. A
        // patch has returned by now and writes none.
        if (unpack_dir && stored::same_dir(dest, *unpack_dir)) write_marker(staging);
        return import_folder(staging, dest);
    }();
    remove_quietly(staging);
    // Runs for a game and a patch alike, only after success, and does not alter the result.
    if (result) stored::compress_owned(dest, unpack_dir);
    return result;
}

// The staged files are checked while `dest` is still untouched, so an archive without a proper
// install costs only the staging folder.
base::Result<Done, Error> import_folder(const Path& staging, const Path& dest) {
    if (!install::is_install(staging)) return base::err(Error::of(Error::Kind::NotAnInstall));
    if (auto r = swap_in(dest, staging); !r)
        return base::err(Error::of(Error::Kind::ApplyFailed, r.error().message()));
    return Done::installed();
}

// Sets `dest` aside, renames the staging folder into its place, then deletes the old one. Between
// the two renames `dest` does not exist; that is the gap `recover` closes.
base::Result<void, std::error_code> swap_in(const Path& dest, const Path& staging) {
    const Path old = sibling(dest, "old");
    std::error_code ec;
    if (present(old)) {
        // A folder cannot be renamed onto one that has entries, so a leftover ".old" must go
        // first. It is deleted for good, which is why `recover` must have had its chance before.
        fs::remove_all(old, ec);
        if (ec) return base::err(ec);
    }
    const bool had = present(dest);
    if (had) {
        fs::rename(dest, old, ec);
        if (ec) return base::err(ec);
    }
    fs::rename(staging, dest, ec);
    if (ec) {
        if (had) {
            std::error_code back;
            // The caller gets the error of the failed swap, not that of this way back. Should this
            // fail too, ".old" remains for `recover`.
            fs::rename(old, dest, back);
        }
        return base::err(ec);
    }
    if (had) {
        fs::remove_all(old, ec);
        // The new install is already in place, so a leftover costs only disk space and is no
        // failure.
        if (ec)
            diag::log("game import: the old install " + shown(old) +
                      " is not removed: " + ec.message());
    }
    return {};
}

base::Result<void, std::error_code> collect_files(const Path& root, const Path& folder,
                                                  std::vector<Path>& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return base::err(ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return base::err(ec);
        // The status of the entry itself: a link to a folder is listed as a file and not entered,
        // which also keeps link loops out.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return base::err(ec);
        if (fs::is_directory(st)) {
            if (auto r = collect_files(root, it->path(), out); !r) return r;
            continue;
        }
        const Path& p = it->path();
        // Strips the root by components: root "/g/ka.new" and "/g/ka.new/data/a.ini" give
        // "data/a.ini".
        auto mismatch = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
        if (mismatch.first != root.end()) continue;
        Path rel;
        for (auto i = mismatch.second; i != p.end(); ++i) rel /= *i;
        out.push_back(std::move(rel));
    }
    // A failed `increment` turns the iterator into the end one, so the loop stops before its own
    // test; without this check a partial list would pass as complete.
    if (ec) return base::err(ec);
    return {};
}

// A folder that is present wins, whatever ".old" holds. Only the state between the two renames of
// `swap_in` is undone.
void recover(const Path& folder) {
    if (present(folder)) return;
    const Path old = sibling(folder, "old");
    if (!is_dir(old)) return;
    std::error_code ec;
    fs::rename(old, folder, ec);
    if (ec) diag::log("game import: " + shown(old) + " is not put back: " + ec.message());
}

std::optional<Path> target(const std::optional<Path>& install,
                           const std::optional<Path>& unpack_dir) {
    if (!unpack_dir) return std::nullopt;
    if (!install) return unpack_dir;
    std::error_code e1, e2;
    const Path a = fs::canonical(*install, e1);
    const Path b = fs::canonical(*unpack_dir, e2);
    // Resolved paths see through links and differing spellings. If either cannot be resolved, for
    // instance because the folder does not exist yet, the paths are compared as written.
    const bool same = !e1 && !e2 ? a == b : *install == *unpack_dir;
    return same ? unpack_dir : std::nullopt;
}

bool repair_allowed(const std::optional<Path>& install, const std::optional<Path>& unpack_dir) {
    // `target` also gives a folder when no install is set, so `install` is tested before it is
    // dereferenced.
    return target(install, unpack_dir) && install && stored::owned_in(*install, unpack_dir);
}

}  // namespace ka::game_import
