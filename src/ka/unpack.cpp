/*
 * Recognises archives that hold the game or a patch for it and unpacks them into a folder.
 * Inspection lists the entries and lets plan decide the kind, the wrapping top folder and the
 * declared size, which travel on in Found. Unpacking opens a new reader, maps each name through
 * target with that same top folder, and streams the data through write_file, where one Counter
 * adds up the bytes against a limit. plan and target both split names with components, so an entry
 * whose name plan drops is not written either.
 */
#include "ka/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/fd.h"
#include "base/regular_file.h"
#include "ka/archive.h"
#include "ka/install/locate.h"
#include "ka/stored.h"
#include "ka/text.h"
#include "runtime/diag.h"

namespace ka::unpack {

namespace fs = std::filesystem;

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return ka::stored::same_name(a, b);
}

std::string shown(const Path& p) {
    return text::lossy_utf8(p.native());
}

IoError from_ec(const std::error_code& ec) {
    return {ec.value(), ec.message()};
}

using Fd = base::Fd;

archive::Format reader_format(ArchiveFormat f) {
    return f == ArchiveFormat::FmtZip ? archive::Format::Zip : archive::Format::SevenZip;
}

bool ends_with_separator(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

base::Result<std::vector<Entry>, std::string> list_entries(int fd, ArchiveFormat format) {
    auto reader = archive::Reader::open_fd(fd, reader_format(format), WRITE_BUFFER);
    if (!reader) return base::err(reader.error());
    std::vector<Entry> entries;
    for (;;) {
        auto member = reader->next();
        if (!member) return base::err(member.error());
        if (!*member) break;
        const archive::Member& m = **member;
        if (!m.name) continue;
        // A zip entry counts as a folder by its name alone, the same test as in unpack_zip, so the
        // two agree on which entries carry data.
        const bool dir = format == ArchiveFormat::FmtZip ? ends_with_separator(*m.name) : m.is_dir;
        entries.push_back({*m.name, m.size, dir});
    }
    return entries;
}

}  // namespace

// Looks only at what follows the last dot, so "Game.ZIP" is a zip and "game.7z.bak" is nothing. A
// file named just ".zip" counts too, which path.extension() would not give.
std::optional<ArchiveFormat> format_of(const Path& path) {
    const std::string name = path.filename().native();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    if (equal_ignoring_case(ext, "7z")) return ArchiveFormat::Fmt7z;
    if (equal_ignoring_case(ext, "zip")) return ArchiveFormat::FmtZip;
    return std::nullopt;
}

// The name decides first, and the descriptor is then not touched; only without a known ending are
// the first bytes read. The offset is put back to 0 after reading. A descriptor that cannot seek,
// such as a pipe, then gives none.
std::optional<ArchiveFormat> format_for(int fd, const Path& name) {
    if (const auto by_name = format_of(name)) return by_name;
    if (::lseek(fd, 0, SEEK_SET) < 0) return std::nullopt;
    std::uint8_t head[6];
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (::lseek(fd, 0, SEEK_SET) < 0) return std::nullopt;
    static constexpr std::uint8_t SEVEN_Z[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
    static constexpr std::uint8_t ZIP[4] = {0x50, 0x4B, 0x03, 0x04};
    if (got >= 6 && std::memcmp(head, SEVEN_Z, 6) == 0) return ArchiveFormat::Fmt7z;
    if (got >= 4 && std::memcmp(head, ZIP, 4) == 0) return ArchiveFormat::FmtZip;
    return std::nullopt;
}

// Gives none for a name that could point outside the target folder, and an empty list for a name
// with no real parts, such as "./". Both separators split: "a\b//c" gives a, b, c. "../x" and
// "C:\x" give none, the latter because a colon is refused in any part.
std::optional<std::vector<std::string>> components(std::string_view name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return std::nullopt;
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." || part.find(':') != std::string_view::npos) return std::nullopt;
        out.emplace_back(part);
    }
    return out;
}

// Drops unusable names, finds a top folder shared by all the rest, then tests the paths below it.
// With "Game/Rus_Units.ini" and "Game/Maps_Rus/a.map", and "Game" not itself an install path, top
// is "Game", the paths become "Rus_Units.ini" and "Maps_Rus/a.map", and the kind is WholeGame. One
// of these two marks alone is not enough; an install path then still makes it a Patch, and without
// one there is no plan.
std::optional<Plan> plan(const std::vector<Entry>& entries) {
    struct Kept {
        std::vector<std::string> parts;
        const Entry* entry;
    };
    std::vector<Kept> kept;
    for (const Entry& e : entries) {
        auto parts = components(e.name);
        if (parts && !parts->empty()) kept.push_back({std::move(*parts), &e});
    }
    std::string top;
    bool common = !kept.empty();
    for (const Kept& k : kept) {
        // A file lying at the root means that nothing wraps the archive. An entry for the folder
        // itself, such as "Game/", has one part too but does not count against it.
        if (k.parts.size() == 1 && !k.entry->is_dir) {
            common = false;
            break;
        }
        if (k.parts[0] != kept.front().parts[0]) {
            common = false;
            break;
        }
    }
    // A single top folder that is itself an install path must stay in the paths, or its files
    // would land one level too high.
    if (common && !install::is_install_path(kept.front().parts[0])) top = kept.front().parts[0];

    Plan out;
    out.top = top;
    bool maps_member = false, units = false, install_path = false;
    for (const Kept& k : kept) {
        const std::size_t skip = top.empty() ? 0 : 1;
        if (k.parts.size() <= skip) continue;
        std::string rel;
        for (std::size_t i = skip; i < k.parts.size(); ++i) {
            if (i > skip) rel += '/';
            rel += k.parts[i];
        }
        if (!k.entry->is_dir) out.size += k.entry->size;
        // The compared prefix has 9 characters with its slash, and a longer path is required, so
        // the bare folder "Maps_Rus" does not count.
        if (rel.size() > 9 && equal_ignoring_case(std::string_view(rel).substr(0, 9), "Maps_Rus/"))
            maps_member = true;
        if (equal_ignoring_case(rel, "Rus_Units.ini")) units = true;
        if (install::is_install_path(rel)) install_path = true;
    }
    if (maps_member && units)
        out.kind = FoundKind::WholeGame;
    else if (install_path)
        out.kind = FoundKind::Patch;
    else
        return std::nullopt;
    return out;
}

std::optional<Found> found_from(const std::vector<Entry>& entries, const Path& path) {
    const auto p = plan(entries);
    if (!p) return std::nullopt;
    return Found{path, path.has_filename() ? ka::stored::file_name(path) : std::string(), p->top,
                 p->size, p->kind};
}

namespace {

base::Result<std::optional<Found>, std::string> inspect_open(int fd, ArchiveFormat format,
                                                             const Path& path) {
    auto entries = list_entries(fd, format);
    if (!entries) return base::err(entries.error());
    return found_from(*entries, path);
}

}  // namespace

// Three outcomes: an error when the archive cannot be read, none when it holds neither game nor
// patch, and the find otherwise. The name alone gives the format here, while inspect_file also
// looks at the content.
base::Result<std::optional<Found>, std::string> inspect(const Path& path) {
    const auto format = format_of(path);
    if (!format) return base::err(std::string(NOT_ARCHIVE));
    // Never waits on a pipe; anything but a regular file is refused.
    struct stat st {};
    const auto file = base::open_regular(path, st);
    if (!file) return base::err(file.error().text());
    return inspect_open(file->fd, *format, path);
}

base::Result<std::optional<Found>, std::string> inspect_file(int fd, const Path& path) {
    const auto format = format_for(fd, path);
    if (!format) return base::err(std::string(NOT_ARCHIVE));
    // When the name gave the format, format_for left the offset where it was, so it is set to the
    // start here.
    if (::lseek(fd, 0, SEEK_SET) < 0) return base::err(std::string(std::strerror(errno)));
    return inspect_open(fd, *format, path);
}

std::vector<Found> find_archives(const std::vector<Path>& folders) {
    std::vector<Found> out;
    for (const Path& folder : folders) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) continue;
        std::vector<Path> paths;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::error_code kind_ec;
            if (!it->is_regular_file(kind_ec) || kind_ec) continue;
            if (format_of(it->path())) paths.push_back(it->path());
        }
        // Directory order is unspecified; sorting makes the result repeatable within each folder,
        // while the folders keep the caller's order.
        std::sort(paths.begin(), paths.end());
        for (const Path& p : paths) {
            auto found = inspect(p);
            if (!found)
                diag::log("unpack: " + shown(p) + ": " + found.error());
            else if (*found)
                out.push_back(std::move(**found));
        }
    }
    return out;
}

IoError IoError::from_errno(int code) {
    return {code, std::strerror(code)};
}

std::string UnpackError::text() const {
    if (kind == Kind::NoRoom) return "no room or no access to the folder " + shown(folder);
    return message;
}

base::Result<void, IoError> Counter::chunk(std::uint64_t n) {
    // One counter serves all archives of a run, so limit bounds their sum. The check comes before
    // the progress call, so an excess is never reported as progress.
    done += n;
    if (done > limit)
        return base::err(IoError::invalid("the archive unpacks to more than it declares"));
    if (progress) progress(done, total);
    return {};
}

// Maps an entry name to its path below the destination, or none for what is not to be written.
// With top "Game", "Game/Maps_Rus/a.map" gives "Maps_Rus/a.map", while "Game/" and "Other/x" give
// none.
std::optional<Path> target(std::string_view name, std::string_view top) {
    const auto parts = components(name);
    if (!parts) return std::nullopt;
    std::size_t first = 0;
    if (top.empty()) {
        if (parts->empty()) return std::nullopt;
    } else {
        if (parts->size() < 2 || (*parts)[0] != top) return std::nullopt;
        first = 1;
    }
    Path out;
    for (std::size_t i = first; i < parts->size(); ++i) out /= (*parts)[i];
    return out;
}

namespace {

base::Result<void, IoError> write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return base::err(IoError::from_errno(errno));
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return {};
}

// Writes through a small buffer; chunks at least as large as the buffer go
// straight to the file.
class Buffered {
  public:
    explicit Buffered(int fd) : fd_(fd) {}
    base::Result<void, IoError> write(const std::uint8_t* p, std::size_t n) {
        // Flushing first keeps the bytes in order and makes room. A chunk of exactly the buffer's
        // size that meets an empty buffer needs no flush and goes straight out below.
        if (used_ + n > WRITE_BUFFER) {
            if (auto r = flush(); !r) return r;
        }
        if (n >= WRITE_BUFFER) return write_all(fd_, p, n);
        std::memcpy(buffer_ + used_, p, n);
        used_ += n;
        return {};
    }
    base::Result<void, IoError> flush() {
        const std::size_t n = used_;
        // Reset before the write, so the buffer counts as empty even when the write fails. Nothing
        // is flushed on destruction: write_file must call this at the end.
        used_ = 0;
        return write_all(fd_, buffer_, n);
    }

  private:
    int fd_;
    std::size_t used_ = 0;
    std::uint8_t buffer_[WRITE_BUFFER];
};

}  // namespace

base::Result<void, IoError> write_file(const ReadData& read, const Path& path,
                                       std::uint64_t declared, const ChunkDone& on_chunk) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return base::err(from_ec(ec));
    }
    // O_TRUNC lets a later archive overwrite an earlier file, which is how a patch replaces game
    // files. O_NOFOLLOW refuses a link as the last part of the path; links among the parent
    // folders are followed.
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.fd < 0) return base::err(IoError::from_errno(errno));
    auto out = std::make_unique<Buffered>(file.fd);
    std::vector<std::uint8_t> buffer(READ_CHUNK);
    // One byte more than declared is allowed, so that an excess shows: with 10 declared, up to 11
    // are asked for; 10 bytes and then 0 end the entry, while 11 is an error. The allowance thus
    // stays above 0 until the count check fails, and a read of 0 means the end of the entry. The
    // largest value is kept as it is, since adding 1 would wrap to 0.
    std::uint64_t allowance = declared == UINT64_MAX ? declared : declared + 1;
    std::uint64_t count = 0;
    for (;;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(allowance, READ_CHUNK));
        auto got = read(buffer.data(), want);
        if (!got && got.error().code == EINTR) continue;
        if (!got) return base::err(got.error());
        if (*got == 0) return out->flush();
        allowance -= *got;
        count += *got;
        if (count > declared)
            return base::err(IoError::invalid("an entry holds more bytes than it declares"));
        if (auto w = out->write(buffer.data(), *got); !w) return w;
        if (auto c = on_chunk(*got); !c) return c;
    }
}

UnpackError write_error(const IoError& error, const Path& dest) {
    switch (error.code) {
        case EACCES:
        case EPERM:
        case ENOSPC:
        case EDQUOT:
            return UnpackError::no_room(dest);
        default:
            return UnpackError::failed(error.text);
    }
}

namespace {

base::Result<void, IoError> make_dirs(const Path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) return base::err(from_ec(ec));
    return {};
}

// The function refers to the reader and reads whichever member it stands on, so it must be used up
// before next() is called.
ReadData data_of(archive::Reader& reader) {
    return [&reader](std::uint8_t* into, std::size_t n) -> base::Result<std::size_t, IoError> {
        auto got = reader.read(into, n);
        if (!got) return base::err(IoError{reader.error_code(), got.error()});
        return *got;
    };
}

ChunkDone chunk_of(Counter& counter) {
    return [&counter](std::uint64_t n) { return counter.chunk(n); };
}

base::Result<void, UnpackError> unpack_zip(archive::Reader& reader, std::string_view top,
                                           const Path& dest, Counter& counter) {
    for (;;) {
        auto member = reader.next();
        if (!member) return base::err(UnpackError::failed(member.error()));
        if (!*member) return {};
        const archive::Member& m = **member;
        if (!m.name) continue;
        const auto to = target(*m.name, top);
        if (!to) continue;
        base::Result<void, IoError> r;
        if (ends_with_separator(*m.name))
            r = make_dirs(dest / *to);
        else
            r = write_file(data_of(reader), dest / *to, m.size, chunk_of(counter));
        if (!r) {
            UnpackError e = write_error(r.error(), dest);
            if (e.kind == UnpackError::Kind::Failed) e.message = *m.name + ": " + e.message;
            return base::err(std::move(e));
        }
    }
}

base::Result<void, UnpackError> unpack_members(archive::Reader& reader, ArchiveFormat format,
                                               std::string_view top, const Path& dest,
                                               Counter& counter) {
    if (format == ArchiveFormat::FmtZip) return unpack_zip(reader, top, dest, counter);
    auto r = unpack_stream(reader, top, dest, counter);
    if (r) return {};
    if (r.error().io) return base::err(write_error(*r.error().io, dest));
    return base::err(UnpackError::failed(r.error().reader));
}

// Only a Failed error shows its message; text() builds the NoRoom line from the folder. For a zip
// both prefixes add up, as in "a.zip: inner.txt: " and then the cause.
base::Result<void, UnpackError> prefixed(base::Result<void, UnpackError> r, std::string_view name) {
    if (!r && r.error().kind == UnpackError::Kind::Failed)
        r.error().message = std::string(name) + ": " + r.error().message;
    return r;
}

base::Result<void, UnpackError> unpack_open(int fd, ArchiveFormat format, const Found& found,
                                            const Path& dest, Counter& counter) {
    auto reader = archive::Reader::open_fd(fd, reader_format(format), WRITE_BUFFER);
    if (!reader) return base::err(UnpackError::failed(reader.error()));
    return unpack_members(*reader, format, found.top, dest, counter);
}

}  // namespace

base::Result<void, StreamError> unpack_stream(archive::Reader& reader, std::string_view top,
                                              const Path& dest, Counter& counter) {
    for (;;) {
        auto member = reader.next();
        if (!member) return base::err(StreamError{std::nullopt, member.error()});
        if (!*member) return {};
        const archive::Member& m = **member;
        const auto to = m.name ? target(*m.name, top) : std::nullopt;
        base::Result<void, IoError> r;
        if (!to) {
            if (auto s = reader.skip(); !s) r = base::err(IoError{reader.error_code(), s.error()});
        } else if (m.is_dir) {
            r = make_dirs(dest / *to);
        } else {
            r = write_file(data_of(reader), dest / *to, m.size, chunk_of(counter));
        }
        if (!r) return base::err(StreamError{r.error(), {}});
    }
}

base::Result<void, UnpackError> unpack_within(const std::vector<Found>& found, const Path& dest,
                                              const Progress& progress, std::uint64_t limit) {
    if (auto r = make_dirs(dest); !r) return base::err(write_error(r.error(), dest));
    Counter counter{progress, 0, limit, 0};
    // Totalled before unpacking starts, so that progress is measured against all archives from the
    // first chunk.
    for (const Found& f : found) counter.total += f.size;
    // Whole games go first and patches second, whatever order found has, because a later archive
    // overwrites the files of an earlier one. Within a kind the caller's order decides.
    for (const FoundKind kind : {FoundKind::WholeGame, FoundKind::Patch}) {
        for (const Found& f : found) {
            if (f.kind != kind) continue;
            const auto format = format_of(f.path);
            if (!format)
                return base::err(UnpackError::failed(f.name + ": " + std::string(NOT_ARCHIVE)));
            // A file swapped for a pipe since it was inspected is refused, not waited on.
            struct stat st {};
            const auto file = base::open_regular(f.path, st);
            if (!file) return base::err(UnpackError::failed(f.name + ": " + file.error().text()));
            if (auto r = prefixed(unpack_open(file->fd, *format, f, dest, counter), f.name); !r)
                return r;
        }
    }
    return {};
}

base::Result<void, UnpackError> unpack_file(int fd, const Found& found, const Path& dest,
                                            const Progress& progress) {
    if (auto r = make_dirs(dest); !r) return base::err(write_error(r.error(), dest));
    const auto format = format_for(fd, found.name);
    if (!format) return base::err(UnpackError::failed(std::string(NOT_ARCHIVE)));
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return base::err(UnpackError::failed(found.name + ": " + std::strerror(errno)));
    // The declared size from the plan is the total and, capped by MAX_UNPACKED, also the limit, so
    // found must come from inspecting this same archive.
    Counter counter{progress, 0, std::min(found.size, MAX_UNPACKED), found.size};
    return prefixed(unpack_open(fd, *format, found, dest, counter), found.name);
}

}  // namespace ka::unpack
