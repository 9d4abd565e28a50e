// The one safe atomic file writer. A file the program keeps is replaced whole
// or not at all: a temporary is made in the file's folder (created afresh,
// never through a symbolic link), written whole, flushed to disk, renamed over
// the file, and the folder is flushed. Every name is used relative to the
// folder, opened once. A failure at any step removes the temporary, leaves the
// old file as it was and says which step failed and why.
//
// A link found at the file's own name is replaced by the new file (the link,
// never its target); a pipe, a device or a socket there is never replaced:
// the write is refused as "not a regular file" (EINVAL) and the entry left as
// it is. A link or stale file at a fixed temporary name is removed as an
// entry, never opened.
//
// A regular file it replaces keeps its mode, and its owner and group where
// the process may give them (as root, or as the owner for a group it is in),
// unless the caller asks for a mode of its own; until the rename the
// temporary is readable by its owner alone. A new file, and one that replaces
// a link, gets the default mode.
//
// A finished file made elsewhere (by a child process) is put at its name by
// the same rule through `put_in_place`. Where a rename over a regular file is
// refused (a folder the process may not write, another user's file in a
// sticky folder, a file mounted on its own) and the process may write that
// file, the content is written into it in place: the file is opened as it
// stands (no create, no truncation, no link), checked to be the one looked
// at, and its whole new size reserved before a byte changes, so a full disk,
// or a file system that cannot reserve room, leaves it as it was. A file on
// a copy-on-write file system (btrfs, bcachefs, ZFS) writes even its own
// blocks anew, which no reservation covers: it is written into only where the
// disk's free room holds its whole new size, unless it is marked to be
// written where it lies (chattr +C) and shares no block with another file
// (a reflinked copy, a snapshot).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/fd.h"
#include "base/result.h"

namespace base {

// Why a write failed: the errno of the failed step (0 for a name refused
// before any step) and a text naming the step, the name and the system's
// message, e.g. "creating the temporary /d/.a.json.1f2e3d4c5b6a7980.tmp: No
// space left on device". Internal (logged, passed up), not for the player.
struct WriteError {
    int code = 0;
    std::string text;
    // A write in place failed after the file at the name began to change:
    // it holds neither its old content nor the whole new one.
    bool changed = false;
};

template <class T = void>
using WriteResult = Result<T, WriteError>;

struct WriteOptions {
    // The temporary's name in the file's folder, for a caller whose stored
    // names or start-up clean-up know it (a plain name: no '/', not the
    // file's own name). Whatever is at that name already (a leftover, a link)
    // is removed as an entry and the exclusive create tried once more.
    // Empty: a fresh name ".<file name>.<16 random hex digits>.tmp", tried
    // again with new digits when taken.
    std::string temp_name;
    // The new file's permission bits (less the umask), whatever it replaces.
    // None: the replaced regular file's mode, owner and group, or 0644 (less
    // the umask) for a new file.
    std::optional<mode_t> mode;
    // Flushes the file and then its folder to disk. Off only for files whose
    // loss in a power cut costs nothing (files rewritten every frame, caches
    // that check their entries on reading): the replacement stays atomic for
    // readers, but a crash of the machine may lose it.
    bool sync = true;
    // An open folder to write in, used in place of opening the file's folder
    // by its path (it is duplicated, not taken); `file` then names the file
    // inside it, its folder part only for messages. For a caller that has
    // checked the folder it opened.
    int folder_fd = -1;
    // Where the temporary cannot be made or the rename is refused (EACCES,
    // EPERM, EBUSY) and a regular file stands at the name, the content is
    // written into that file in place (see the top of this file). Only
    // `write_atomically` and `commit` do so.
    bool write_into_when_refused = false;
};

// Writes `bytes` as the whole new content of `file`. When only the last step
// (flushing the folder) fails, the new content is already in place and the
// error says so.
WriteResult<> write_atomically(const std::filesystem::path& file, std::string_view bytes,
                               const WriteOptions& options = {});
WriteResult<> write_atomically(const std::filesystem::path& file,
                               std::span<const std::uint8_t> bytes,
                               const WriteOptions& options = {});

// The mode, owner and group of a regular file that a new one is to replace.
struct KeptMode {
    mode_t mode = 0;  // the permission bits with the set-id and sticky bits
    uid_t uid = 0;
    gid_t gid = 0;
};
KeptMode kept_mode(const struct stat& old);

// Gives the open file `fd` the kept mode, and the kept owner and group where
// the process may give them (as root, or as the owner for a group it is in).
// What the old owner or group was allowed is not handed to this process's
// own: without the owner no set-user-id bit, without the group no set-group-id
// bit and no more rights for the group than for others. For a file made
// elsewhere (by a child process) that is to be renamed over the one it
// replaces. 0, or the errno of the step that failed.
int give_kept_mode(int fd, const KeptMode& kept);

// Flushes the open file or folder `fd` to disk, again when interrupted: 0,
// or the errno (EINVAL from a file system that cannot flush a folder).
int sync_fd(int fd) noexcept;
// Writes all `size` bytes at `data` to `fd`, again when interrupted: 0, or
// the errno (EIO where a write takes nothing and says no more).
int write_all(int fd, const void* data, std::size_t size) noexcept;

// How `put_in_place` put a finished file at its name.
struct Placed {
    // Written into the file at the name, which keeps its inode, mode and
    // owner; false: renamed over the name (or to it, where nothing stood).
    bool written_into = false;
    // Written into: why the rename was refused, the system's message.
    std::string refused;
};

// Puts the finished regular file `finished`, on the file system of
// `target`, at `target`: a regular file there lends it its mode, owner and
// group (see `give_kept_mode`), it is flushed to disk and renamed over the
// name, and the folder is flushed. Where the rename is refused (EACCES, EPERM,
// EBUSY) over a regular file, it is written into that file in place, with
// SIGHUP, SIGINT, SIGQUIT and SIGTERM held until the file is whole and
// flushed (delivered after it as the process takes them). On failure
// `finished` stays where it is, and the file at `target` is as it was unless
// the error says it `changed`. The error text names the step without a path:
// "flushing the finished file: Input/output error", "Operation not
// permitted; writing into it: No space left on device".
WriteResult<Placed> put_in_place(const std::filesystem::path& finished,
                                 const std::filesystem::path& target);

// Moves the finished regular file `finished` beside `target` to the first
// free name "{stem}-{n}{extension}" from n = 2 (v.mp4 gives v-2.mp4), never
// over an entry, with a new file's mode (0644 less the umask) and the
// process's own owner, and flushes the folder. The path it took.
WriteResult<std::filesystem::path> put_beside(const std::filesystem::path& finished,
                                              const std::filesystem::path& target);

// The two-step form, for a writer that streams its content: `create` makes
// the temporary, the caller writes through `write` (or the descriptor), and
// `commit` puts it in place the way `write_atomically` does; `abandon`, a
// failed step, or the end of an uncommitted one removes the temporary.
class AtomicFile {
  public:
    static WriteResult<AtomicFile> create(const std::filesystem::path& file,
                                          const WriteOptions& options = {});

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // The temporary's descriptor (open for writing), -1 once committed or
    // abandoned. A caller writing through it reports its own errors.
    int fd() const { return fd_; }
    // The temporary's path, for reading it back before the commit.
    std::filesystem::path temp_path() const;
    // The file it replaces.
    std::filesystem::path target() const;

    // Writes all of `bytes` at the end of what is written so far.
    WriteResult<> write(std::string_view bytes);
    WriteResult<> write(std::span<const std::uint8_t> bytes);
    // Flushes the temporary to disk now (when syncing), so that `commit`
    // only renames and flushes the folder.
    WriteResult<> sync();
    // Renames the temporary over the target and flushes the folder; with
    // `write_into_when_refused`, a refused rename writes the content into
    // the target in place and removes the temporary.
    WriteResult<> commit();
    // Renames the temporary to `name` in the same folder only where nothing
    // is at that name (a plain name, as `temp_name`); false when something
    // is there, and the temporary stays for another name. The file named
    // gets the mode asked, or a new file's mode: never a replaced one's.
    WriteResult<bool> commit_new(std::string_view name);
    // Removes the temporary (only while it is still the one this made).
    void abandon();

  private:
    AtomicFile() = default;
    // The error of `step` on the temporary; the temporary is abandoned.
    WriteError failed(const char* step, int code);
    // Flushes and closes the temporary and checks it is still this one's.
    WriteResult<> finish_writing();
    // Flushes the folder after the rename and closes it.
    WriteResult<> sync_folder();
    // The entry at the temporary's name is still the file this made.
    bool still_ours() const;
    // Gives the temporary the replaced file's mode, owner and group (as far
    // as the process may, see `give_kept_mode`), before the rename over it.
    WriteResult<> take_old_mode();
    // Gives a temporary made for a replaced file a new file's mode, before
    // it is named afresh.
    WriteResult<> take_new_mode();
    // The closed temporary's content written into the target in place, the
    // rename over it refused with `refused`; the temporary is abandoned.
    WriteResult<> write_into_target(int refused);

    int dir_ = -1;
    int fd_ = -1;
    std::filesystem::path folder_;
    std::string name_;
    std::string temp_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool sync_ = true;
    bool synced_ = false;
    bool owns_temp_ = false;
    bool into_when_refused_ = false;
    std::optional<KeptMode> kept_;
};

// Opens a file written in place (a log, a record appended to) with `flags`
// (O_WRONLY or O_RDWR, maybe O_CREAT, O_EXCL, O_APPEND, O_TRUNC) and `mode`
// for a new one, never through a link at the name: a link gives ELOOP, and
// anything but a regular file (a folder, a pipe, a device) EINVAL without
// being truncated or blocking. The descriptor closes on exec; -1 with errno
// on failure. Only open, fstat, fcntl, ftruncate and close run, so a signal
// handler may call it.
int open_in_place(const char* path, int flags, mode_t mode) noexcept;

// Opens what a user named as an output, as a shell's redirection does: created
// or truncated, a link followed, a device or a pipe with a reader opened to be
// written into. A pipe with no reader fails at once (ENXIO), never waited on;
// once open, writes wait as for any reader. -1 with errno on failure.
int open_output(const char* path) noexcept;

// Opens for writing what a look (an lstat) saw at `end`, the entry at the end
// of the links `link_target` followed, where that is not a regular file (a
// pipe, a device; a folder or a socket fails as the system says): once, never
// through a link at `end`, a pipe with no reader failing at once (ENXIO),
// never waited on; once open, writes wait as for any reader. The descriptor
// must be the entry looked at (its device and inode) and not a regular file,
// else another entry took the name in between (a link put there included) and
// nothing is written. The error text: the system's, or `NOT_AS_LOOKED`.
Result<Fd, std::string> open_looked_at(const std::filesystem::path& end, const struct stat& looked);

// Why `open_looked_at` wrote nothing at a name that changed after the look.
inline constexpr std::string_view NOT_AS_LOOKED =
    "another entry took its place as it was opened; not written";

// Which links `link_target` follows.
enum class Links : std::uint8_t {
    // Only where the kernel's rule for links in shared folders
    // (fs.protected_symlinks) would follow them, whatever the machine sets: a
    // link in a sticky, world-writable folder only when it is this process's
    // (its effective user's) or the folder owner's. For a caller that writes
    // through them.
    Guarded,
    // Every one, for a caller that only compares where names lead.
    All,
};

// The entry a link at `path` leads to, through every link on the way (a
// dangling link's missing target included); `path` itself when no link stands
// there. The reason a link was not followed, for a message after the path:
// the system's text (ELOOP past as many links as the system follows), or
// `PLANTED_LINK`.
Result<std::filesystem::path, std::string> link_target(std::filesystem::path path,
                                                       Links links = Links::Guarded);

// Why `link_target` did not follow a link another user made in a shared folder.
inline constexpr std::string_view PLANTED_LINK =
    "a link another user made in a shared folder; not followed";

}  // namespace base
