/*
 * Reads and writes files below a package's `.editor` folder by walking down to them one open
 * folder at a time. A path is split and checked by `parts_of`, the package folder is resolved by
 * `canonical`, and `walk` goes down through `step`, each folder opened relative to the one before.
 * `read` then opens the file from the last folder, while `stage` prepares a temporary there that a
 * later commit puts in place. The writers return an error text; `read` and `real_folder` reduce
 * every failure to none or false.
 */
#include "studio/guarded.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/fd.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "pack/files/files.h"
#include "runtime/diag/text.h"

namespace studio::guarded {

namespace fs = std::filesystem;

namespace {

// File names may hold any bytes, so invalid UTF-8 is replaced before a path goes into a message.
std::string display(const fs::path& p) {
    return base::unicode::replace_invalid(p.string());
}

using Fd = base::Fd;

// Compares whole path components, so "/p/.editor2" is not inside "/p/.editor" as a plain prefix
// test would say. A path is inside itself. The file system is not consulted, so both paths must
// already be resolved.
bool inside(const fs::path& outer, const fs::path& inner) {
    auto a = outer.begin(), b = inner.begin();
    for (; a != outer.end(); ++a, ++b)
        if (b == inner.end() || *a != *b) return false;
    return true;
}

std::string link_error(const fs::path& p) {
    return display(p) + " is a link: nothing is written or read through it";
}

// One step down from the open folder `parent` to its entry `name` (shown
// as `shown`), which must be a real folder: its descriptor, none when it is
// missing and not to be made, or the error.
Result<std::optional<Fd>> step(int parent, const std::string& name, const fs::path& shown,
                               bool create) {
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return base::err("cannot read " + display(shown) + ": " + std::strerror(errno));
        if (!create) return std::optional<Fd>();
        // EEXIST means someone else made the entry after the look above; the open below then
        // decides whether it is a real folder.
        if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
            return base::err("cannot make " + display(shown) + ": " + std::strerror(errno));
    } else if (S_ISLNK(st.st_mode)) {
        return base::err(link_error(shown));
    } else if (!S_ISDIR(st.st_mode)) {
        return base::err(display(shown) + " is not a folder");
    }
    // Opened without following a link, so the entry looked at above cannot
    // have been swapped for one on the way.
    Fd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) {
        // Reached when the entry became a link or something else after it was looked at, so it
        // gets the same messages as above.
        if (errno == ELOOP) return base::err(link_error(shown));
        if (errno == ENOTDIR) return base::err(display(shown) + " is not a folder");
        return base::err("cannot read " + display(shown) + ": " + std::strerror(errno));
    }
    // Asks the open descriptor and not the name, so the answer is about the very folder that is
    // handed on.
    if (::fstat(fd.fd, &st) != 0)
        return base::err("cannot read " + display(shown) + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return base::err(display(shown) + " is not a folder");
    return std::optional<Fd>(std::move(fd));
}

// Files are reached through `fd`; `shown` serves messages, so they name the path the caller gave
// and not the resolved one.
struct Walked {
    Fd fd;
    fs::path shown;  // the folder reached, under the package folder as given
};

// From the resolved package folder down through `.editor` and the folders
// of `parts` (all of them, or all but the last): the last folder's
// descriptor, none when one is missing and `create` is off.
Result<std::optional<Walked>> walk(const fs::path& root, const fs::path& canon_root,
                                   const std::vector<std::string>& parts, std::size_t count,
                                   bool create) {
    // Links are not refused for this one open, since `canon_root` is already resolved and the rule
    // starts at `.editor`.
    Fd top(::open(canon_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.fd < 0) return base::err("cannot read " + display(root) + ": " + std::strerror(errno));
    fs::path shown = root / ".editor";
    auto next = step(top.fd, ".editor", shown, create);
    if (!next) return base::err(next.error());
    if (!*next) return std::optional<Walked>();
    Fd fd = std::move(**next);
    for (std::size_t i = 0; i < count; ++i) {
        shown /= parts[i];
        auto below = step(fd.fd, parts[i], shown, create);
        if (!below) return base::err(below.error());
        if (!*below) return std::optional<Walked>();
        // The parent's descriptor is needed until the child is open, so it is replaced only after
        // `step` has succeeded.
        fd = std::move(**below);
    }
    return std::optional<Walked>(Walked{std::move(fd), std::move(shown)});
}

// Asks Linux where an open descriptor really lies through its link under /proc. Where /proc cannot
// be read there is no answer, and both callers then refuse to go on.
std::optional<fs::path> path_of_fd(int fd) {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    return p;
}

}  // namespace

// On success there is at least one part, which `read` and `stage` rely on when they take `back()`
// and `size() - 1`. "a/b.txt" gives "a" and "b.txt".
Result<std::vector<std::string>> parts_of(std::string_view path) {
    const auto refused = [&]() {
        return base::err(::diag::text::quoted(path) + " is not a path under .editor/");
    };
    if (path.empty() || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos)
        return refused();
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // An empty part covers a leading, a doubled and a trailing slash, so absolute paths are
        // refused too. Refusing ".." keeps the walk from climbing out of `.editor`.
        if (part.empty() || part == "." || part == "..") return refused();
        parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// A missing folder without `create` is false, while a link or another kind of entry is an error,
// so the caller can tell absent from refused.
Result<bool> real_dir(const fs::path& folder, bool create) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return base::err("cannot read " + display(folder) + ": " + std::strerror(errno));
        if (!create) return false;
        if (::mkdir(folder.c_str(), 0755) != 0)
            return base::err("cannot make " + display(folder) + ": " + std::strerror(errno));
        return true;
    }
    if (S_ISLNK(st.st_mode)) return base::err(link_error(folder));
    if (!S_ISDIR(st.st_mode)) return base::err(display(folder) + " is not a folder");
    return true;
}

// The package folder must exist, but `.editor` need not: it is joined on afterwards without being
// resolved, so a link there stays visible to `step`.
Result<std::pair<fs::path, fs::path>> canonical(const fs::path& root) {
    std::error_code ec;
    fs::path canon = fs::canonical(root, ec);
    if (ec) return base::err("cannot read " + display(root) + ": " + ec.message());
    fs::path editor = canon / ".editor";
    return std::pair{std::move(canon), std::move(editor)};
}

bool real_folder(const fs::path& root, std::string_view path) {
    const auto parts = parts_of(path);
    if (!parts) return false;
    const auto canon = guarded::canonical(root);
    if (!canon) return false;
    // The full count is walked, as here the last part is a folder too.
    const auto walked = walk(root, canon->first, *parts, parts->size(), false);
    return walked && walked->has_value();
}

std::optional<std::vector<std::uint8_t>> read(const fs::path& root, std::string_view path) {
    const auto parts = parts_of(path);
    if (!parts) return std::nullopt;
    const auto canon = guarded::canonical(root);
    if (!canon) return std::nullopt;
    // All parts but the last are folders; the last is the file opened below.
    const auto walked = walk(root, canon->first, *parts, parts->size() - 1, false);
    if (!walked || !*walked) return std::nullopt;
    // Without O_NONBLOCK, opening a pipe would wait for a writer before its type could be checked.
    const Fd file(::openat((*walked)->fd.fd, parts->back().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Compares where the open file really lies with the resolved `.editor`, which catches a folder
    // moved elsewhere during the walk.
    const auto where = path_of_fd(file.fd);
    if (!where || !inside(canon->second, *where)) return std::nullopt;
    // Within a package file's bound, told by its size before it is read.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > pack::files::MAX_FILE) return std::nullopt;
    // The limit is passed along with the size, because the file may grow after `fstat`.
    auto bytes = base::read_capped<std::vector<std::uint8_t>>(file.fd, size, pack::files::MAX_FILE);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

namespace {

// A file's new content written and flushed to its temporary, not yet in
// place; dropped unplaced, the temporary goes.
struct Staged {
    // Owns the temporary until it is committed, so the lifetime of `Staged` decides whether it
    // stays.
    base::AtomicFile file;
    // Kept because a commit can fail long after `stage` has returned, and the message must still
    // name the target.
    std::string cannot;  // "cannot write {target}: "
};

// A code of 0 means the failure came with its own text and not from a system call.
std::string write_error(const std::string& cannot, const base::WriteError& e) {
    return cannot + (e.code != 0 ? std::strerror(e.code) : e.text);
}

// Does all of a write except putting the file in place, so the target still has its old content on
// return. Folders made on the way are not removed when a later step fails.
Result<Staged> stage(const fs::path& root, std::string_view path,
                     std::span<const std::uint8_t> bytes) {
    const auto parts = parts_of(path);
    if (!parts) return base::err(parts.error());
    const auto canon = guarded::canonical(root);
    if (!canon) return base::err(canon.error());
    auto walked = walk(root, canon->first, *parts, parts->size() - 1, true);
    if (!walked) return base::err(walked.error());
    // Made above when missing; a folder removed meanwhile is a read failure.
    if (!*walked)
        return base::err("cannot read " + display(root / ".editor") + ": " + std::strerror(ENOENT));
    const Walked& folder = **walked;
    const auto where = path_of_fd(folder.fd.fd);
    if (!where)
        return base::err("cannot read " + display(folder.shown) + ": " + std::strerror(errno));
    if (!inside(canon->second, *where))
        return base::err(display(folder.shown) + " is outside the package's .editor folder");

    const std::string& name = parts->back();
    const fs::path target = folder.shown / name;
    struct stat st {};
    // The entry is looked at without following it, so a link is refused as a link. ENOENT is the
    // normal case of a new file.
    if (::fstatat(folder.fd.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return base::err("cannot read " + display(target) + ": " + std::strerror(errno));
    } else if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) {
        return base::err(display(target) + " is not a regular file: nothing is written over it");
    }
    std::string cannot = "cannot write " + display(target) + ": ";
    // "a.txt" written by process 42 goes through ".a.txt.42.tmp", so two processes saving the same
    // file do not share a temporary.
    const std::string temp = "." + name + "." + std::to_string(::getpid()) + ".tmp";
    // Whatever holds the temporary's name is left alone.
    if (::fstatat(folder.fd.fd, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return base::err(cannot + std::strerror(EEXIST));
    // Only ENOENT shows the name to be free; after another error it is unknown, so the write
    // stops.
    if (errno != ENOENT) return base::err(cannot + std::strerror(errno));
    base::WriteOptions options;
    options.temp_name = temp;
    options.folder_fd = folder.fd.fd;
    auto file = base::AtomicFile::create(target, options);
    if (!file) return base::err(write_error(cannot, file.error()));
    if (auto r = file->write(bytes); !r) return base::err(write_error(cannot, r.error()));
    // Flushed before any commit, so the content reaches the disk ahead of the name that will point
    // to it.
    if (auto r = file->sync(); !r) return base::err(write_error(cannot, r.error()));
    return Staged{std::move(*file), std::move(cannot)};
}

}  // namespace

// When the commit fails, `staged` goes out of scope and takes the temporary with it.
Result<> write(const fs::path& root, std::string_view path, std::span<const std::uint8_t> bytes) {
    auto staged = stage(root, path, bytes);
    if (!staged) return base::err(staged.error());
    if (auto r = staged->file.commit(); !r)
        return base::err(write_error(staged->cannot, r.error()));
    return {};
}

// Two passes, so the failures most likely to occur, such as a refused path or a full disk, come up
// before any target changes. A path listed twice fails in the first pass, as its temporary's name
// is already in use. An empty list succeeds, and `failed` is left untouched on success.
Result<> write_all(const fs::path& root, std::span<const File> files, std::size_t* failed) {
    std::vector<Staged> staged;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto s = stage(root, files[i].path, files[i].bytes);
        // The temporaries staged so far go with `staged`.
        if (!s) {
            if (failed) *failed = i;
            return base::err(s.error());
        }
        staged.push_back(std::move(*s));
    }
    // Files committed before a failure keep their new content. If the second of three fails, the
    // first is new, the other two are old and `failed` is 1.
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (auto r = staged[i].file.commit(); !r) {
            if (failed) *failed = i;
            return base::err(write_error(staged[i].cannot, r.error()));
        }
    return {};
}

}  // namespace studio::guarded
