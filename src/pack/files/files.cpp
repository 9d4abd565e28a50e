/*
 * Loads a package from a folder or a zip archive into memory as a map from package path to bytes.
 * Files::load picks the source; from_dir walks the tree through collect and read_entry, and
 * from_zip reads the headers first and the data in a second pass. A Budget travels along and
 * limits the file count, the size of one file and the total. Problems with a single entry go into
 * the report and loading continues, while a broken limit or a failed read ends the load with a
 * LoadError.
 */
#include "pack/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/archive.h"
#include "runtime/diag/text.h"

namespace pack::files {

namespace {

constexpr std::uint64_t MIB = 1ull << 20;
// Matched by exact bytes against the first path component, for folders on disk and for archive
// entries alike.
constexpr std::array<std::string_view, 3> SKIPPED = {".git", ".editor", ".claude"};

constexpr std::string_view NOT_REGULAR = "not a regular file is not read";
constexpr std::string_view LINK_OUT = "a symbolic link out of the package folder is not read";
constexpr std::string_view UNSAFE =
    "unsafe path in the archive: absolute paths, `..` and backslashes are not allowed";
constexpr std::string_view UNSAFE_HINT =
    "pack the package's folder as it is, without a parent folder entry";

// Copies the text at once, because a later strerror call may overwrite the buffer it points to.
std::string system_error(int code) {
    return std::strerror(code);
}

std::string more_files(std::string_view path) {
    return "the package has more than " + std::to_string(MAX_FILES) + " files (at " +
           std::string(path) + ")";
}

std::string larger_package(std::string_view path) {
    return "the package is larger than " + std::to_string(MAX_TOTAL / MIB) + " MiB (at " +
           std::string(path) + ")";
}

std::string larger_file(std::string_view path) {
    return std::string(path) + " is larger than " + std::to_string(MAX_FILE / MIB) + " MiB";
}

// For files that pass the check of their declared size and then deliver more bytes than MAX_FILE.
std::string larger_than_declared(std::string_view path) {
    return larger_file(path) + " (more than its declared size)";
}

// The load ended over the file at package path `file` ("" for none).
auto ended(std::string message, std::string file = {}) {
    return base::err(LoadError{std::move(message), std::move(file)});
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    // The length test comes first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return base::ascii::lower(x) == base::ascii::lower(y);
           });
}

bool ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `path` lies at or below `root`, comparing whole components.
bool lies_under(const std::filesystem::path& root, const std::filesystem::path& path) {
    // With root /a/pk, the path /a/pk/x passes and /a/pk2/x fails, which a plain string prefix
    // test would let through. Both paths must already be resolved, as ".." is not interpreted
    // here.
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

// Reads one file of a folder package under `rel`. `link` is the resolved
// target's identity when the entry is a symbolic link.
base::Result<void, LoadError> read_entry(const std::filesystem::path& path, const std::string& rel,
                                         const struct stat* link, Files& files, Budget& budget) {
    struct stat st {};
    // O_NOFOLLOW keeps the open from following a last component that has become a symbolic link
    // since the caller looked at it. For links the caller passes the resolved target, which is not
    // itself a link.
    auto fd = base::open_regular(path, st, O_NOFOLLOW);
    if (!fd && fd.error().kind == base::ReadError::Kind::NotRegular) {
        refuse(files.report, rel, NOT_REGULAR);
        return {};
    }
    if (!fd)
        return ended("cannot read " + path.string() + ": " + system_error(fd.error().code), rel);
    // Device and inode number together identify a file, whatever its name.
    if (link && (link->st_dev != st.st_dev || link->st_ino != st.st_ino)) {
        // The target changed between resolving the link and opening it.
        refuse(files.report, rel, LINK_OUT);
        return {};
    }
    // The size comes from the opened file, so it describes the same file that is read below.
    const auto declared = static_cast<std::uint64_t>(st.st_size);
    if (auto r = budget.admit(rel, declared); !r) return ended(std::move(r.error()), rel);
    auto bytes = base::read_capped<Bytes>(fd->fd, declared, MAX_FILE);
    if (!bytes && bytes.error().kind == base::ReadError::Kind::TooLong)
        return ended(larger_than_declared(rel), rel);
    if (!bytes) return ended("cannot read " + rel + ": " + system_error(bytes.error().code), rel);
    // admit has already added the declared size; this swaps it for the real one. With a total of
    // 100, 40 declared and 60 read, the new total is 120. The comparison keeps the unsigned
    // subtraction from wrapping.
    budget.total = (budget.total > declared ? budget.total - declared : 0) + bytes->size();
    // Checked again because the file may have grown after its size was taken.
    if (budget.total > MAX_TOTAL) return ended(larger_package(rel), rel);
    files.insert(rel, std::move(*bytes));
    return {};
}

// Does no bounds check: the caller makes sure that `at` and the byte after it exist.
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (std::uint32_t(b[at + 1]) << 8);
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}

// The entry names as the central directory stores them, decoded as the
// archive reader decodes them; none when the directory cannot be walked
// (a Zip64 archive, a damaged one). The archive reader turns a backslash
// in a name into "/", so a name's own bytes are taken from here.
std::optional<std::vector<std::string>> stored_names(std::span<const std::uint8_t> zip) {
    // The end record of a zip is 22 bytes long without its comment, and the comment can take up to
    // 0xFFFF more. The search therefore starts 22 bytes before the end and goes back at most that
    // far. For an archive of 100 bytes it tries offsets 78 down to 0.
    constexpr std::size_t EOCD = 22;
    if (zip.size() < EOCD) return std::nullopt;
    std::size_t end = zip.size() - EOCD;
    const std::size_t lowest = zip.size() > EOCD + 0xFFFF ? zip.size() - EOCD - 0xFFFF : 0;
    while (le32(zip, end) != 0x06054b50u) {
        if (end == lowest) return std::nullopt;
        --end;
    }
    // The end record holds the entry count at offset 10 and the start of the central directory at
    // offset 16. Both reads stay inside the data because `end` leaves room for 22 bytes.
    const std::uint32_t count = le16(zip, end + 10);
    std::size_t at = le32(zip, end + 16);
    // These all-ones values say that the real numbers are in Zip64 records, which are not read
    // here.
    if (count == 0xFFFF || at == 0xFFFFFFFFu) return std::nullopt;
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The fixed 46 bytes must be present before the lengths inside them are read.
        if (at + 46 > zip.size() || le32(zip, at) != 0x02014b50u) return std::nullopt;
        const std::size_t name_len = le16(zip, at + 28);
        // Name, extra field and comment follow the fixed part. A name of 8 bytes with neither of
        // the others makes a record of 54 bytes, and the next one starts right after it.
        const std::size_t record = 46 + name_len + le16(zip, at + 30) + le16(zip, at + 32);
        if (at + record > zip.size()) return std::nullopt;
        names.push_back(ka::archive::decode_name(
            std::string_view(reinterpret_cast<const char*>(zip.data() + at + 46), name_len)));
        at += record;
    }
    return names;
}

}  // namespace

// Tests the count, then the file size, then the total, and changes nothing when one fails. A value
// equal to its limit is still accepted.
base::Result<void, std::string> Budget::admit(std::string_view path, std::uint64_t size) {
    if (count >= MAX_FILES) return base::err(more_files(path));
    if (size > MAX_FILE) return base::err(larger_file(path));
    // An unsigned sum that wraps comes out smaller than `total`; it is replaced by the largest
    // value so that the next test refuses it.
    const std::uint64_t sum = total + size < total ? UINT64_MAX : total + size;
    if (sum > MAX_TOTAL) return base::err(larger_package(path));
    ++count;
    total = sum;
    return {};
}

// Judges the spelling of Windows paths alone, without touching the disk; no value means the path
// may be used. The longer prefixes must be tested before the bare double backslash, or \\?\C:\pk
// would count as a share instead of a local drive.
std::optional<std::string_view> refused_path(std::string_view p) {
    constexpr std::string_view SHARE = "a network share", DEVICE = "a device path";
    if (p.size() > 3 && p.starts_with("\\??\\"))
        return p.size() >= 8 && ascii_iequal(p.substr(4, 4), "UNC\\") ? SHARE : DEVICE;
    if (p.size() > 3 && p.starts_with("\\\\?\\")) {
        if (p.size() >= 7 && ascii_letter(p[4]) && p.substr(5, 2) == ":\\") return std::nullopt;
        if (p.size() >= 8 && ascii_iequal(p.substr(4, 4), "UNC\\")) return SHARE;
        return DEVICE;
    }
    if (p.size() > 3 && p.starts_with("\\\\.\\")) return DEVICE;
    if (p.size() > 3 && p.starts_with("\\\\")) return SHARE;
    // Covers the short forms, a double backslash alone or with one more character, which the
    // length tests above leave out.
    if ((p.size() == 2 || p.size() == 3) && p.starts_with("\\\\")) return SHARE;
    return std::nullopt;
}

// Returns the path in its normal form: "a//./b.toml" becomes "a/b.toml". Names with "..", a colon,
// a backslash or a leading slash give no value, and so does "./", which has nothing left after
// cleaning.
std::optional<std::string> safe_path(std::string_view name) {
    if (name.empty() || name.find('\\') != std::string_view::npos || name.front() == '/')
        return std::nullopt;
    std::string out;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash yields one last empty part, which is
    // skipped. After the final part `start` is one past the size and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." || part.find(':') != std::string_view::npos) return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

bool is_skipped_top(std::string_view path) {
    const std::size_t slash = path.find('/');
    // A plain file called .git at the top is kept, as in collect, which skips directories only.
    if (slash == std::string_view::npos) return false;
    const std::string_view top = path.substr(0, slash);
    return std::find(SKIPPED.begin(), SKIPPED.end(), top) != SKIPPED.end();
}

void refuse(diag::Report& report, std::string_view file, std::string_view message) {
    report.push(diag::Severity::Error, file, std::nullopt, message);
}

void Files::insert(std::string path, Bytes bytes) {
    // A later entry with the same path replaces the earlier one; in an archive "a/b" and "a//b"
    // end up as the same key.
    entries.insert_or_assign(std::move(path), std::move(bytes));
}

// Adds or replaces one file in a loaded package under the same limits as loading. All checks run
// before the insert, so a failure leaves the files as they were.
base::Result<void, std::string> Files::overlay(std::string_view path, Bytes bytes) {
    const auto safe = safe_path(path);
    // The path must already be in normal form: "a/./b" is refused instead of being stored as
    // "a/b".
    if (!safe || *safe != path)
        return base::err("not a package path: " + ::diag::text::quoted(path));
    if (bytes.size() > MAX_FILE) return base::err(larger_file(path));
    const auto old = entries.find(std::string(path));
    // Replacing a file does not raise the count, so it stays possible in a full package.
    if (old == entries.end() && entries.size() >= MAX_FILES) return base::err(more_files(path));
    std::uint64_t total = 0;
    for (const auto& [p, b] : entries) total += b.size();
    // The old version does not count towards the limit: with 50 bytes in total, replacing 10 by 15
    // is judged as 55.
    if (old != entries.end()) total -= old->second.size();
    if (total + bytes.size() > MAX_TOTAL) return base::err(larger_package(path));
    insert(std::string(path), std::move(bytes));
    return {};
}

// Walks depth first with one budget for the whole tree. `root` must be canonical, because link
// targets are compared with it, and `prefix` is either empty or ends with a slash.
base::Result<void, LoadError> collect(const std::filesystem::path& root,
                                      const std::filesystem::path& dir, std::string_view prefix,
                                      std::uint32_t depth, Files& files, Budget& budget) {
    if (depth > MAX_DEPTH)
        return ended("the package's folders nest deeper than " + std::to_string(MAX_DEPTH) +
                     " levels (at " + std::string(prefix) + ")");
    // The listing is complete and the directory closed before any recursion, so open directories
    // do not pile up with the depth.
    std::vector<std::string> names;
    {
        DIR* d = ::opendir(dir.c_str());
        if (!d) return ended("cannot read " + dir.string() + ": " + system_error(errno));
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(d);
    }
    // readdir promises no order; sorting makes the order of the report, and the file at which a
    // limit is hit, repeatable.
    std::sort(names.begin(), names.end());  // byte order
    for (const std::string& name : names) {
        const std::filesystem::path path = dir / name;
        struct stat lst {};
        // lstat describes the link itself, where stat would hide it behind its target.
        if (::lstat(path.c_str(), &lst) != 0) continue;  // gone since the listing
        const bool is_link = S_ISLNK(lst.st_mode);
        const bool is_dir = S_ISDIR(lst.st_mode);
        if (depth == 0 && is_dir &&
            std::find(SKIPPED.begin(), SKIPPED.end(), name) != SKIPPED.end())
            continue;
        if (!base::unicode::is_valid(name)) {
            files.report.push(
                diag::Severity::Error, std::string(prefix) + base::unicode::replace_invalid(name),
                std::nullopt, "file name is not UTF-8", "rename it with ASCII or UTF-8 characters");
            continue;
        }
        const std::string rel = std::string(prefix) + name;
        if (is_link) {
            std::error_code ec;
            // Resolves the whole chain of links, so the final target decides whether the entry
            // stays within the package.
            const std::filesystem::path target = std::filesystem::canonical(path, ec);
            struct stat tst {};
            if (ec || !lies_under(root, target) || ::stat(target.c_str(), &tst) != 0) {
                refuse(files.report, rel, LINK_OUT);
                continue;
            }
            // A link goes to read_entry whatever its target is and never back into collect, so a
            // link to a parent folder cannot cause endless recursion.
            if (auto r = read_entry(target, rel, &tst, files, budget); !r) return r;
            continue;
        }
        if (is_dir) {
            if (auto r = collect(root, path, rel + "/", depth + 1, files, budget); !r) return r;
            continue;
        }
        if (!S_ISREG(lst.st_mode)) {
            // A FIFO, socket or device is never opened.
            refuse(files.report, rel, NOT_REGULAR);
            continue;
        }
        if (auto r = read_entry(path, rel, nullptr, files, budget); !r) return r;
    }
    return {};
}

base::Result<Files, LoadError> Files::from_dir(const std::filesystem::path& root) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(root, ec);
    if (ec) return ended("cannot read " + root.string() + ": " + ec.message());
    Files files;
    Budget budget;
    if (auto r = collect(canonical, canonical, "", 0, files, budget); !r)
        return base::err(std::move(r.error()));
    return files;
}

// The two passes are matched by position: heads[i] belongs to the i-th member of the second
// reader.
base::Result<Files, LoadError> Files::from_zip(std::span<const std::uint8_t> bytes) {
    namespace ar = ka::archive;
    struct Head {
        std::string name;
        std::uint64_t size = 0;
        bool folder = false;
    };
    const auto folder = [](const ar::Member& m, const std::string& name) {
        return m.is_dir || name.ends_with('/') || name.ends_with('\\');
    };
    const auto entry_error = [](std::size_t i, const std::string& e) {
        return "cannot read entry " + std::to_string(i) + ": " + e;
    };

    // The headers first: the count and the declared sizes are judged before
    // any data is inflated.
    std::vector<Head> heads;
    {
        auto reader = ar::Reader::open_memory(bytes, ar::Format::Zip);
        if (!reader) return ended("not a zip archive: " + reader.error());
        for (std::size_t i = 0;; ++i) {
            auto m = reader->next();
            if (!m) return ended(entry_error(i, m.error()));
            if (!*m) break;
            // Folder entries count here too, unlike in the budget, which skips them.
            if (heads.size() >= MAX_ENTRIES)
                return ended("the package has more than " + std::to_string(MAX_ENTRIES) +
                             " entries");
            std::string name = (*m)->name.value_or("");
            const bool is_folder = folder(**m, name);
            heads.push_back(Head{std::move(name), (*m)->size, is_folder});
        }
    }
    // The stored names stand for the reader's when they are the same entries
    // in the same order.
    if (const auto stored = stored_names(bytes); stored && stored->size() == heads.size()) {
        bool same = true;
        for (std::size_t i = 0; i < heads.size() && same; ++i) {
            std::string slashed = (*stored)[i];
            // Repeats the reader's change of backslashes for the comparison. A stored "a\b.toml"
            // matches the reader's "a/b.toml", and its own spelling is then kept, which safe_path
            // refuses later.
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            same = slashed == heads[i].name;
        }
        if (same)
            for (std::size_t i = 0; i < heads.size(); ++i) {
                heads[i].name = std::move((*stored)[i]);
                // The flag was computed from the reader's spelling, so it is updated for a stored
                // name that ends in a backslash.
                heads[i].folder = heads[i].folder || heads[i].name.ends_with('\\');
            }
    }
    {
        // A budget just for the declared sizes; the second pass starts a new one, or each file
        // would count twice.
        Budget declared;
        for (const Head& h : heads) {
            if (h.folder) continue;
            const auto path = safe_path(base::unicode::replace_invalid(h.name));
            if (path && is_skipped_top(*path)) continue;
            if (auto r = declared.admit(h.name, h.size); !r)
                return ended(std::move(r.error()), path.value_or(""));
        }
    }

    Files files;
    Budget budget;
    auto reader = ar::Reader::open_memory(bytes, ar::Format::Zip);
    if (!reader) return ended("not a zip archive: " + reader.error());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        // Advances before any entry is skipped, which keeps the reader in step with `i`.
        auto m = reader->next();
        if (!m) return ended(entry_error(i, m.error()));
        if (!*m) return ended(entry_error(i, "the archive ended early"));
        const std::string& name = heads[i].name;
        if (heads[i].folder) continue;
        const auto path = safe_path(name);
        if (!path) {
            files.report.push(diag::Severity::Error, name, std::nullopt, UNSAFE,
                              std::string(UNSAFE_HINT));
            continue;
        }
        if (is_skipped_top(*path)) continue;
        const std::uint64_t size = (*m)->size;
        if (auto r = budget.admit(*path, size); !r) return ended(std::move(r.error()), *path);
        // One byte more than declared lets a correct entry finish without growing: for 10 bytes
        // the buffer has 11, and the next read returns 0.
        Bytes data(static_cast<std::size_t>(std::min(size, MAX_FILE) + 1));
        std::size_t got = 0;
        for (;;) {
            // A full buffer means more data than declared. It doubles up to MAX_FILE + 1 bytes,
            // and filling that last byte proves the entry too large.
            if (got == data.size()) {
                if (data.size() > MAX_FILE) break;
                data.resize(static_cast<std::size_t>(
                    std::min<std::uint64_t>(data.size() * 2, MAX_FILE + 1)));
            }
            auto n = reader->read(data.data() + got, data.size() - got);
            if (!n) return ended("cannot read " + *path + ": " + n.error(), *path);
            if (*n == 0) break;
            got += *n;
        }
        if (got > MAX_FILE) return ended(larger_than_declared(*path), *path);
        data.resize(got);
        budget.total = (budget.total > size ? budget.total - size : 0) + got;
        if (budget.total > MAX_TOTAL) return ended(larger_package(*path), *path);
        files.insert(*path, std::move(data));
    }
    return files;
}

// The spelling of the path is judged before the first stat, so a share or device path is turned
// away without being opened. The kind of file decides the loader; the file extension is not looked
// at.
base::Result<Files, LoadError> Files::load(const std::filesystem::path& path) {
    const std::string shown = path.string();
    if (const auto reason = refused_path(base::unicode::replace_invalid(shown)))
        return ended(shown + " is " + std::string(*reason) +
                     ": a package is read from this computer only");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ended("no such package folder or file: " + shown);
    if (S_ISDIR(st.st_mode)) return from_dir(path);
    const std::string not_package = shown + " is not a package folder or a .mvpack file";
    if (!S_ISREG(st.st_mode)) return ended(not_package);
    const std::string too_large =
        shown + " is larger than " + std::to_string(MAX_ARCHIVE / MIB) + " MiB";
    // An early answer from the first stat. The file can change before it is opened, so its kind
    // and size are taken again below and the read itself is capped.
    if (static_cast<std::uint64_t>(st.st_size) > MAX_ARCHIVE) return ended(too_large);
    // Links are followed here: a link to a package archive is read.
    struct stat open {};
    auto fd = base::open_regular(path, open);
    if (!fd && fd.error().kind == base::ReadError::Kind::NotRegular) return ended(not_package);
    if (!fd) return ended("cannot read " + shown + ": " + system_error(fd.error().code));
    auto bytes =
        base::read_capped<Bytes>(fd->fd, static_cast<std::uint64_t>(open.st_size), MAX_ARCHIVE);
    if (!bytes && bytes.error().kind == base::ReadError::Kind::TooLong) return ended(too_large);
    if (!bytes) return ended("cannot read " + shown + ": " + system_error(bytes.error().code));
    return from_zip(*bytes);
}

}  // namespace pack::files
