#include "base/atomic_file.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "base/regular_file.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// The longest name a folder entry can have, in bytes.
constexpr std::size_t NAME_MAX_BYTES = 255;
// ".", ".", 16 hexadecimal digits and ".tmp" around the file's name.
constexpr std::size_t UNIQUE_EXTRA = 22;
// Fresh names tried before a taken one counts as a failure.
constexpr int UNIQUE_TRIES = 8;

constexpr int CREATE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A new file's permission bits, less the umask.
constexpr mode_t NEW_FILE_MODE = 0644;
// A temporary that is to take a replaced file's mode, until the rename.
constexpr mode_t OWNER_ONLY = 0600;

std::string system_text(int code) {
    return std::strerror(code);
}

WriteError error_at(const char* step, const std::string& what, int code) {
    return WriteError{code, std::string(step) + " " + what + ": " + system_text(code)};
}

// A name of one folder entry: not empty, not "." or "..", no '/' or NUL.
bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= NAME_MAX_BYTES &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::uint64_t random_word() {
    std::uint64_t word = 0;
    if (::getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word)) {
        return word;
    }
    // No random bytes yet (early boot): the process, the time and a count.
    static std::atomic<std::uint64_t> count{0};
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(::getpid()) << 40) ^ now ^
           (count.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B97F4A7C15ULL;
}

std::string hex16(std::uint64_t v) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = DIGITS[v & 0xF];
    return out;
}

// ".<name>.<random>.tmp", the name cut (at a character's start) to fit.
std::string unique_name(std::string_view name) {
    std::size_t room = NAME_MAX_BYTES - UNIQUE_EXTRA;
    if (name.size() > room) {
        while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
        name = name.substr(0, room);
    }
    std::string out = ".";
    out += name;
    out += '.';
    out += hex16(random_word());
    out += ".tmp";
    return out;
}

// Whether the entry at `name` in the folder is a pipe, a device or a socket:
// never replaced by a file. A link there is an entry of its own, not followed.
bool special_at(int dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ||
           S_ISSOCK(st.st_mode);
}

WriteError not_regular(const fs::path& file) {
    return WriteError{EINVAL, "replacing " + file.string() + ": not a regular file"};
}

// The process's umask, read without setting it (umask() changes it for every
// thread at once); 077 when the system does not tell.
mode_t current_umask() {
    constexpr std::string_view FIELD = "\nUmask:";
    const auto status = read_text("/proc/self/status", std::uint64_t{1} << 16);
    const std::size_t at = status ? status->find(FIELD) : std::string::npos;
    if (at == std::string::npos) return 077;
    mode_t mask = 0;
    std::size_t i = at + FIELD.size();
    while (i < status->size() && ((*status)[i] == ' ' || (*status)[i] == '\t')) ++i;
    const std::size_t digits = i;
    for (; i < status->size() && (*status)[i] >= '0' && (*status)[i] <= '7'; ++i)
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>((*status)[i] - '0'));
    return i > digits ? (mask & 0777) : 077;
}

// A rename or a create that the folder or the file refuses: the file may
// still be written in place.
bool refused(int code) {
    return code == EACCES || code == EPERM || code == EBUSY;
}

// What a write in place puts into the file: `size` bytes of the open file
// `fd` from its start, or `bytes`.
struct Content {
    int fd = -1;
    std::uint64_t size = 0;
    std::string_view bytes;
};

// The signals that ask the process to quit.
constexpr int QUITS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
// Which of them came while noted in place of their default action.
volatile std::sig_atomic_t quit_came[std::size(QUITS)] = {};

void note_quit(int sig) {
    for (std::size_t i = 0; i < std::size(QUITS); ++i)
        if (QUITS[i] == sig) quit_came[i] = 1;
}

// SIGHUP, SIGINT, SIGQUIT and SIGTERM held while the object lives (one at a
// time): blocked in this thread, and one at its default action, which any
// other thread would take at once (ending the process), noted instead. At
// the end the dispositions and the mask before are restored, so a signal
// that came meanwhile is delivered as the process takes it, a noted one
// raised again.
class QuitsHeld {
  public:
    QuitsHeld() {
        sigset_t quits;
        sigemptyset(&quits);
        for (const int sig : QUITS) sigaddset(&quits, sig);
        ::pthread_sigmask(SIG_BLOCK, &quits, &before_);
        for (std::size_t i = 0; i < std::size(QUITS); ++i) {
            struct sigaction now {};
            if (::sigaction(QUITS[i], nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
                now.sa_handler != SIG_DFL)
                continue;
            quit_came[i] = 0;
            struct sigaction note {};
            note.sa_handler = note_quit;
            note.sa_flags = SA_RESTART;
            sigfillset(&note.sa_mask);
            noted_[i] = ::sigaction(QUITS[i], &note, nullptr) == 0;
        }
    }
    ~QuitsHeld() {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        for (std::size_t i = 0; i < std::size(QUITS); ++i)
            if (noted_[i]) ::sigaction(QUITS[i], &fallback, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        for (std::size_t i = 0; i < std::size(QUITS); ++i)
            if (noted_[i] && quit_came[i]) ::raise(QUITS[i]);
    }
    QuitsHeld(const QuitsHeld&) = delete;
    QuitsHeld& operator=(const QuitsHeld&) = delete;

  private:
    sigset_t before_{};
    bool noted_[std::size(QUITS)] = {};
};

// The magic numbers of the file systems that write a changed block of a
// file into new room, its old block freed only after (copy on write).
constexpr std::uint32_t BTRFS_MAGIC = 0x9123683E;
constexpr std::uint32_t BCACHEFS_MAGIC = 0xCA451A4E;
constexpr std::uint32_t ZFS_MAGIC = 0x2FC12FC1;

// Whether a block of the open file `fd` is shared with another file or a
// snapshot (a reflinked copy): true when the system does not tell.
bool shares_blocks(int fd) {
    constexpr std::size_t BATCH = 64;
    // Whole words, for the map's alignment.
    std::vector<std::uint64_t> buffer(
        (sizeof(struct fiemap) + BATCH * sizeof(struct fiemap_extent)) / sizeof(std::uint64_t) + 1);
    auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
    std::uint64_t at = 0;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = at;
        map->fm_length = FIEMAP_MAX_OFFSET - at;
        map->fm_extent_count = BATCH;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) return true;
        if (map->fm_mapped_extents == 0) return false;
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent& extent = map->fm_extents[i];
            if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) return true;
            if ((extent.fe_flags & FIEMAP_EXTENT_LAST) != 0) return false;
        }
        const struct fiemap_extent& last = map->fm_extents[map->fm_mapped_extents - 1];
        if (last.fe_logical + last.fe_length <= at) return true;
        at = last.fe_logical + last.fe_length;
    }
}

// Whether writing over the blocks the open file `fd` has takes new room:
// a file on a copy-on-write file system, unless it is marked to be written
// where it lies and shares none of its blocks (a shared block is written
// anew all the same). True when the system does not tell.
bool copy_on_write(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    const auto type = static_cast<std::uint32_t>(fs.f_type);
    if (type != BTRFS_MAGIC && type != BCACHEFS_MAGIC && type != ZFS_MAGIC) return false;
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_NOCOW_FL) == 0 ||
           shares_blocks(fd);
}

// Room for `size` bytes of `fd` from its start, its size kept: 0, or the
// errno (ENOSPC where the disk lacks it, EOPNOTSUPP from a file system that
// cannot reserve room). A copy-on-write file reserves nothing over the
// blocks it has, which its new content is written beside: the disk's free
// room must hold the whole size. Such a file system counts what was just
// written (the finished file beside) as used only once it is flushed whole.
int reserve(int fd, std::uint64_t size) {
    if (copy_on_write(fd)) {
        if (::syncfs(fd) != 0) return errno;
        struct statvfs room {};
        if (::fstatvfs(fd, &room) != 0) return errno;
        const std::uint64_t block = room.f_frsize > 0 ? room.f_frsize : room.f_bsize;
        if (block == 0 || room.f_bavail < size / block + (size % block != 0)) return ENOSPC;
    }
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Copies `content` to `fd` from its start: 0, or the errno (EIO where the
// file read from ends early).
int copy_content(int fd, const Content& content) {
    if (content.fd < 0) return write_all(fd, content.bytes.data(), content.bytes.size());
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t at = 0;
    while (at < content.size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), content.size - at));
        const ssize_t got = ::pread(content.fd, buffer.data(), want, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;
        if (const int code = write_all(fd, buffer.data(), static_cast<std::size_t>(got)); code != 0)
            return code;
        at += static_cast<std::uint64_t>(got);
    }
    return 0;
}

// Writes `content` into the regular file `name` (in the folder `dir`, or a
// path with AT_FDCWD) in place: opened as it stands (never created,
// truncated or through a link), checked to be the file `seen` describes, its
// whole new size reserved, then written, cut to size and flushed, the quit
// signals held throughout. The error text is the system's message alone;
// `changed` once a byte may have changed.
WriteResult<> write_into(int dir, const char* name, const struct stat& seen,
                         const Content& content) {
    const QuitsHeld held;
    const int fd = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return err(WriteError{errno, system_text(errno)});
    const std::uint64_t size = content.fd >= 0 ? content.size : content.bytes.size();
    WriteError e;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        e.code = errno;
    } else if (!S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        e = {EBUSY, "another entry took its name", false};
    } else if (size > 0) {
        e.code = reserve(fd, size);
    }
    if (e.code == 0) {
        e.changed = true;
        e.code = copy_content(fd, content);
        if (e.code == 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) e.code = errno;
        // EINVAL: a file system that cannot flush.
        if (e.code == 0 && (e.code = sync_fd(fd)) == EINVAL) e.code = 0;
    }
    // Linux closes the descriptor even when close reports EINTR.
    if (::close(fd) != 0 && e.code == 0 && errno != EINTR) e.code = errno;
    if (e.code == 0) return {};
    if (e.text.empty()) e.text = system_text(e.code);
    return err(std::move(e));
}

// Flushes the folder holding `file`, whose entry has changed; a failure
// changes nothing that is not already done.
void sync_folder_of(const fs::path& file) {
    const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)sync_fd(dir);
        ::close(dir);
    }
}

// A regular file opened to read, never through a link: the descriptor and
// its status, or the errno.
Result<std::pair<int, struct stat>, int> open_finished(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return err(errno);
    struct stat st {};
    const int code = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (code == 0) return std::pair{fd, st};
    ::close(fd);
    return err(code);
}

// `target`'s name with "-{n}" before its extension: v.mp4 gives v-2.mp4.
fs::path numbered(const fs::path& target, int n) {
    return target.parent_path() /
           (target.stem().string() + "-" + std::to_string(n) + target.extension().string());
}

}  // namespace

int sync_fd(int fd) noexcept {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int write_all(int fd, const void* data, std::size_t size) noexcept {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

WriteResult<AtomicFile> AtomicFile::create(const fs::path& file, const WriteOptions& options) {
    AtomicFile out;
    out.name_ = file.filename().native();
    if (!plain_name(out.name_)) {
        return err(WriteError{EINVAL, "writing " + file.string() + ": no file name"});
    }
    const std::string& fixed = options.temp_name;
    if (!fixed.empty() && (!plain_name(fixed) || fixed == out.name_)) {
        return err(WriteError{EINVAL, "writing " + file.string() + ": the temporary name \"" +
                                          fixed + "\" is not another plain name in its folder"});
    }
    out.folder_ = file.parent_path();
    out.sync_ = options.sync;
    out.into_when_refused_ = options.write_into_when_refused;
    const fs::path folder = out.folder_.empty() ? fs::path(".") : out.folder_;
    out.dir_ = options.folder_fd >= 0 ? ::fcntl(options.folder_fd, F_DUPFD_CLOEXEC, 0)
                                      : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.dir_ < 0) return err(error_at("opening the folder", folder.string(), errno));
    // Refused before anything is written; looked at again before the rename.
    if (special_at(out.dir_, out.name_)) return err(not_regular(file));
    mode_t mode = options.mode.value_or(NEW_FILE_MODE);
    if (!options.mode) {
        // A link at the name is replaced itself: its target's mode is not
        // the new file's.
        struct stat old {};
        if (::fstatat(out.dir_, out.name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(old.st_mode)) {
            out.kept_ = kept_mode(old);
            mode = OWNER_ONLY;
        }
    }

    if (!fixed.empty()) {
        out.temp_ = fixed;
        out.fd_ = ::openat(out.dir_, fixed.c_str(), CREATE_FLAGS, mode);
        if (out.fd_ < 0 && errno == EEXIST) {
            // A leftover or a planted entry: the entry itself goes (a link is
            // removed, never followed), then one more exclusive create.
            if (::unlinkat(out.dir_, fixed.c_str(), 0) != 0 && errno != ENOENT) {
                return err(
                    error_at("removing the stale temporary", out.temp_path().string(), errno));
            }
            out.fd_ = ::openat(out.dir_, fixed.c_str(), CREATE_FLAGS, mode);
        }
    } else {
        for (int i = 0; i < UNIQUE_TRIES; ++i) {
            out.temp_ = unique_name(out.name_);
            out.fd_ = ::openat(out.dir_, out.temp_.c_str(), CREATE_FLAGS, mode);
            if (out.fd_ >= 0 || errno != EEXIST) break;
        }
    }
    if (out.fd_ < 0) {
        return err(error_at("creating the temporary", out.temp_path().string(), errno));
    }
    struct stat st {};
    if (::fstat(out.fd_, &st) != 0) {
        const WriteError e = error_at("reading the temporary", out.temp_path().string(), errno);
        (void)::unlinkat(out.dir_, out.temp_.c_str(), 0);
        return err(e);
    }
    out.dev_ = st.st_dev;
    out.ino_ = st.st_ino;
    out.owns_temp_ = true;
    return out;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : dir_(std::exchange(other.dir_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temp_(std::move(other.temp_)),
      dev_(other.dev_),
      ino_(other.ino_),
      sync_(other.sync_),
      synced_(other.synced_),
      owns_temp_(std::exchange(other.owns_temp_, false)),
      into_when_refused_(other.into_when_refused_),
      kept_(other.kept_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        abandon();
        dir_ = std::exchange(other.dir_, -1);
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::move(other.folder_);
        name_ = std::move(other.name_);
        temp_ = std::move(other.temp_);
        dev_ = other.dev_;
        ino_ = other.ino_;
        sync_ = other.sync_;
        synced_ = other.synced_;
        owns_temp_ = std::exchange(other.owns_temp_, false);
        into_when_refused_ = other.into_when_refused_;
        kept_ = other.kept_;
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    abandon();
}

fs::path AtomicFile::temp_path() const {
    return folder_ / temp_;
}

fs::path AtomicFile::target() const {
    return folder_ / name_;
}

WriteError AtomicFile::failed(const char* step, int code) {
    WriteError e = error_at(step, temp_path().string(), code);
    abandon();
    return e;
}

WriteResult<> AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0) return err(WriteError{EBADF, "writing " + temp_path().string() + ": not open"});
    if (const int code = write_all(fd_, bytes.data(), bytes.size()); code != 0)
        return err(failed("writing the temporary", code));
    return {};
}

WriteResult<> AtomicFile::write(std::span<const std::uint8_t> bytes) {
    return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

WriteResult<> AtomicFile::sync() {
    if (fd_ < 0) return err(WriteError{EBADF, "flushing " + temp_path().string() + ": not open"});
    if (!sync_ || synced_) return {};
    if (const int code = sync_fd(fd_); code != 0) {
        return err(failed("flushing the temporary", code));
    }
    synced_ = true;
    return {};
}

WriteResult<> AtomicFile::finish_writing() {
    if (!owns_temp_) {
        return err(WriteError{EBADF, "committing " + target().string() + ": no temporary"});
    }
    if (fd_ >= 0) {
        if (auto synced = sync(); !synced) return synced;
        // Linux closes the descriptor even when close reports EINTR.
        const int closed = ::close(fd_);
        const int code = errno;
        fd_ = -1;
        if (closed != 0 && code != EINTR) return err(failed("closing the temporary", code));
    }
    if (!still_ours()) {
        // Not this writer's file any more: it is left to whoever made it.
        owns_temp_ = false;
        const std::string path = temp_path().string();
        abandon();
        return err(WriteError{EBUSY, "renaming the temporary " + path +
                                         ": another entry took its name; nothing was replaced"});
    }
    return {};
}

WriteResult<> AtomicFile::sync_folder() {
    int code = 0;
    if (sync_) code = sync_fd(dir_);
    const fs::path folder = folder_.empty() ? fs::path(".") : folder_;
    ::close(dir_);
    dir_ = -1;
    // EINVAL: a file system that cannot flush folders.
    if (code != 0 && code != EINVAL) {
        return err(WriteError{code, "syncing the folder " + folder.string() + " (" +
                                        target().string() +
                                        " is already replaced): " + system_text(code)});
    }
    return {};
}

KeptMode kept_mode(const struct stat& old) {
    return KeptMode{static_cast<mode_t>(old.st_mode & 07777), old.st_uid, old.st_gid};
}

int give_kept_mode(int fd, const KeptMode& kept) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    bool owner = st.st_uid == kept.uid;
    bool group = st.st_gid == kept.gid;
    if (!owner || !group) {
        if (::fchown(fd, kept.uid, kept.gid) == 0) {
            owner = group = true;
        } else if (!group && ::fchown(fd, static_cast<uid_t>(-1), kept.gid) == 0) {
            group = true;
        }
    }
    mode_t mode = kept.mode;
    if (!owner) mode &= ~static_cast<mode_t>(S_ISUID);
    if (!group) {
        mode &= ~static_cast<mode_t>(S_ISGID) &
                ~static_cast<mode_t>(S_IRWXG & ~((mode & S_IRWXO) << 3));
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

WriteResult<> AtomicFile::take_old_mode() {
    if (!kept_ || fd_ < 0) return {};
    if (const int code = give_kept_mode(fd_, *kept_); code != 0)
        return err(failed("setting the mode of the temporary", code));
    return {};
}

WriteResult<> AtomicFile::take_new_mode() {
    if (!kept_ || fd_ < 0) return {};
    if (::fchmod(fd_, NEW_FILE_MODE & ~current_umask()) != 0) {
        return err(failed("setting the mode of the temporary", errno));
    }
    return {};
}

WriteResult<> AtomicFile::commit() {
    if (auto moded = take_old_mode(); !moded) return moded;
    if (auto finished = finish_writing(); !finished) return finished;
    if (special_at(dir_, name_)) {
        WriteError e = not_regular(target());
        abandon();
        return err(std::move(e));
    }
    if (::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) {
        const int code = errno;
        if (into_when_refused_ && refused(code)) return write_into_target(code);
        WriteError e{code, "renaming the temporary " + temp_path().string() + " over " +
                               target().string() + ": " + system_text(code)};
        abandon();
        return err(std::move(e));
    }
    owns_temp_ = false;
    return sync_folder();
}

WriteResult<> AtomicFile::write_into_target(int refused_by) {
    const std::string why = "renaming the temporary " + temp_path().string() + " over " +
                            target().string() + ": " + system_text(refused_by);
    struct stat old {};
    if (::fstatat(dir_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)) {
        abandon();
        return err(WriteError{refused_by, why});
    }
    const int from = ::openat(dir_, temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (from < 0 || ::fstat(from, &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) {
        const int code = from < 0 ? errno : EBUSY;
        if (from >= 0) ::close(from);
        abandon();
        return err(WriteError{code, why + "; the temporary cannot be read back"});
    }
    auto written = write_into(dir_, name_.c_str(), old,
                              Content{from, static_cast<std::uint64_t>(st.st_size), {}});
    ::close(from);
    abandon();
    if (written) return {};
    WriteError& e = written.error();
    e.text = why + "; writing into it: " + e.text;
    return written;
}

WriteResult<bool> AtomicFile::commit_new(std::string_view name) {
    if (!plain_name(name) || name == temp_) {
        const WriteError e{EINVAL, "committing " + temp_path().string() + ": \"" +
                                       std::string(name) + "\" is not another plain name"};
        abandon();
        return err(e);
    }
    if (auto moded = take_new_mode(); !moded) return err(std::move(moded.error()));
    if (auto finished = finish_writing(); !finished) return err(std::move(finished.error()));
    const std::string wanted(name);
    int code = 0;
    if (::renameat2(dir_, temp_.c_str(), dir_, wanted.c_str(), RENAME_NOREPLACE) != 0) {
        code = errno;
        if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
            // A file system without RENAME_NOREPLACE: a link to a taken name
            // fails the same way.
            code = ::linkat(dir_, temp_.c_str(), dir_, wanted.c_str(), 0) == 0 ? 0 : errno;
            if (code == 0) (void)::unlinkat(dir_, temp_.c_str(), 0);
        }
    }
    if (code == EEXIST) return false;
    if (code != 0) {
        WriteError e{code, "renaming the temporary " + temp_path().string() + " to " +
                               (folder_ / wanted).string() + ": " + system_text(code)};
        abandon();
        return err(std::move(e));
    }
    owns_temp_ = false;
    name_ = wanted;
    if (auto synced = sync_folder(); !synced) return err(std::move(synced.error()));
    return true;
}

bool AtomicFile::still_ours() const {
    struct stat st {};
    return dir_ >= 0 && ::fstatat(dir_, temp_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == dev_ && st.st_ino == ino_;
}

void AtomicFile::abandon() {
    if (owns_temp_ && still_ours()) (void)::unlinkat(dir_, temp_.c_str(), 0);
    owns_temp_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (dir_ >= 0) ::close(dir_);
    dir_ = -1;
}

WriteResult<> write_atomically(const fs::path& file, std::string_view bytes,
                               const WriteOptions& options) {
    auto out = AtomicFile::create(file, options);
    if (!out && options.write_into_when_refused && refused(out.error().code)) {
        const bool in_folder = options.folder_fd >= 0;
        const std::string name = in_folder ? file.filename().string() : file.string();
        const int dir = in_folder ? options.folder_fd : AT_FDCWD;
        struct stat old {};
        if (::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
            auto written = write_into(dir, name.c_str(), old, Content{-1, 0, bytes});
            if (!written)
                written.error().text = out.error().text + "; writing into " + file.string() + ": " +
                                       written.error().text;
            return written;
        }
    }
    if (!out) return err(std::move(out.error()));
    if (auto written = out->write(bytes); !written) return written;
    return out->commit();
}

WriteResult<> write_atomically(const fs::path& file, std::span<const std::uint8_t> bytes,
                               const WriteOptions& options) {
    return write_atomically(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), options);
}

WriteResult<Placed> put_in_place(const fs::path& finished, const fs::path& target) {
    auto opened = open_finished(finished);
    if (!opened)
        return err(WriteError{opened.error(),
                              "opening the finished file: " + system_text(opened.error())});
    const auto [fd, st] = *opened;
    struct stat old {};
    const bool file_there = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    WriteError e;
    if (file_there && (e.code = give_kept_mode(fd, kept_mode(old))) != 0) {
        e.text = "setting the finished file's mode: " + system_text(e.code);
    } else if ((e.code = sync_fd(fd)) != 0 && e.code != EINVAL) {
        e.text = "flushing the finished file: " + system_text(e.code);
    } else if (::rename(finished.c_str(), target.c_str()) == 0) {
        ::close(fd);
        sync_folder_of(target);
        return Placed{};
    } else {
        e.code = errno;
        e.text = system_text(e.code);
        if (file_there && refused(e.code)) {
            auto written = write_into(AT_FDCWD, target.c_str(), old,
                                      Content{fd, static_cast<std::uint64_t>(st.st_size), {}});
            if (written) {
                ::close(fd);
                return Placed{true, e.text};
            }
            e = {written.error().code, e.text + "; writing into it: " + written.error().text,
                 written.error().changed};
        }
    }
    ::close(fd);
    return err(std::move(e));
}

WriteResult<fs::path> put_beside(const fs::path& finished, const fs::path& target) {
    auto opened = open_finished(finished);
    if (!opened)
        return err(WriteError{opened.error(),
                              "opening the finished file: " + system_text(opened.error())});
    const auto [fd, st] = *opened;
    // A replaced file's mode or owner it took is not a new file's.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        (void)::fchown(fd, ::geteuid(), ::getegid());
    const int moded = ::fchmod(fd, NEW_FILE_MODE & ~current_umask()) == 0 ? 0 : errno;
    ::close(fd);
    if (moded != 0)
        return err(WriteError{moded, "setting the finished file's mode: " + system_text(moded)});
    for (int n = 2;; ++n) {
        const fs::path name = numbered(target, n);
        int code = 0;
        if (::renameat2(AT_FDCWD, finished.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) !=
            0) {
            code = errno;
            if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
                // A file system without RENAME_NOREPLACE: a link to a taken
                // name fails the same way.
                code = ::link(finished.c_str(), name.c_str()) == 0 ? 0 : errno;
                if (code == 0) (void)::unlink(finished.c_str());
            }
        }
        if (code == 0) {
            sync_folder_of(name);
            return name;
        }
        if (code != EEXIST) return err(WriteError{code, name.string() + ": " + system_text(code)});
    }
}

int open_in_place(const char* path, int flags, mode_t mode) noexcept {
    const bool truncate = (flags & O_TRUNC) != 0;
    const int fd = ::open(path, (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st {};
    int failure = 0;
    if (::fstat(fd, &st) != 0) {
        failure = errno;
    } else if (!S_ISREG(st.st_mode)) {
        failure = EINVAL;
    } else if (::fcntl(fd, F_SETFL, (flags & O_APPEND)) != 0) {
        failure = errno;
    } else if (truncate && ::ftruncate(fd, 0) != 0) {
        failure = errno;
    }
    if (failure == 0) return fd;
    ::close(fd);
    errno = failure;
    return -1;
}

int open_output(const char* path) noexcept {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
}

Result<Fd, std::string> open_looked_at(const fs::path& end, const struct stat& looked) {
    Fd fd(::open(end.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) {
        // The look saw no link there: one now was put in its place.
        if (errno == ELOOP) return err(std::string(NOT_AS_LOOKED));
        return err(system_text(errno));
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return err(system_text(errno));
    if (st.st_dev != looked.st_dev || st.st_ino != looked.st_ino || S_ISREG(st.st_mode))
        return err(std::string(NOT_AS_LOOKED));
    const int flags = ::fcntl(fd.fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return err(system_text(errno));
    return fd;
}

namespace {

// Whether the kernel's rule for links in shared folders lets this process
// follow the link `link` found at `path`: one in a sticky, world-writable
// folder only when its owner is the process's effective user or the folder's
// owner. The folder is looked at through any links to it, as the kernel
// meets it.
bool may_follow(const fs::path& path, const struct stat& link) {
    if (link.st_uid == ::geteuid()) return true;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return st.st_uid == link.st_uid;
}

}  // namespace

Result<fs::path, std::string> link_target(fs::path path, Links links) {
    // As many links as the system follows in one path.
    constexpr int MOST_LINKS = 40;
    for (int followed = 0;; ++followed) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (followed == MOST_LINKS) return err(system_text(ELOOP));
        if (links == Links::Guarded && !may_follow(path, st)) return err(std::string(PLANTED_LINK));
        std::error_code ec;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return err(system_text(ec.value()));
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
}

}  // namespace base
