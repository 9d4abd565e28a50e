/*
 * Watches a folder tree through inotify and reports what changed as paths relative to its root.
 * Watch::start() opens a Reader, which keeps a kernel watch per folder, and hands it to a thread
 * that waits, drains the events and sends notes through a channel; changed() empties that channel
 * into a sorted list. Once started, only the thread uses the Reader, so its tables need no lock.
 * Lost events travel as an error note and come out as an empty string.
 */
#include "ui/studio/watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/channel.h"
#include "base/thread.h"
#include "base/utf8.h"

namespace ui::studio::watch {

namespace fs = std::filesystem;

namespace {

// IN_ONLYDIR makes a path that is no longer a folder fail with ENOTDIR, which add_tree() takes as
// gone; IN_DONT_FOLLOW keeps a symbolic link from bringing in a folder from elsewhere.
constexpr std::uint32_t MASK = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                               IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                               IN_ONLYDIR | IN_DONT_FOLLOW;
// On the root's folder: the root's name made or moved in.
constexpr std::uint32_t PARENT_MASK = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

std::string display(const fs::path& p) {
    return base::unicode::replace_invalid(p.string());
}

}  // namespace

base::Result<Reader, std::string> Reader::open(const fs::path& root) {
    Reader r;
    // Non-blocking because drain() reads until EAGAIN; otherwise the thread would hang in read(),
    // where it cannot notice the stop signal.
    r.fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (r.fd_ < 0) return base::err(std::string("cannot watch: ") + std::strerror(errno));
    std::string error;
    // The null list means that what the tree holds at the start is not reported as a change. One
    // refused folder fails the whole open.
    if (!r.add_tree(root, nullptr, &error)) return base::err(std::move(error));
    r.root_ = root;
    // Without it (its folder cannot be watched) a root made again is not.
    if (root.has_relative_path())
        r.parent_ = ::inotify_add_watch(r.fd_, root.parent_path().c_str(), PARENT_MASK);
    return r;
}

Reader::Reader(Reader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      paths_(std::move(other.paths_)),
      root_(std::move(other.root_)),
      parent_(std::exchange(other.parent_, -1)) {}

Reader& Reader::operator=(Reader&& other) noexcept {
    if (this != &other) {
        // Closing the descriptor ends its kernel watches. The numbers in paths_ have meaning only
        // for the descriptor that gave them, so both are replaced together.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        paths_ = std::move(other.paths_);
        root_ = std::move(other.root_);
        parent_ = std::exchange(other.parent_, -1);
    }
    return *this;
}

Reader::~Reader() {
    if (fd_ >= 0) ::close(fd_);
}

// Recursive. After a refusal the sibling folders are still tried, so false means that some part is
// unwatched, and *error holds the latest refusal.
bool Reader::add_tree(const fs::path& folder, std::vector<fs::path>* found, std::string* error) {
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), MASK);
    if (wd < 0) {
        // A folder gone or replaced meanwhile is no loss; a full watch table
        // (ENOSPC) or any other refusal is.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        *error = "cannot watch " + display(folder) + ": " + std::strerror(errno);
        return false;
    }
    // The watch is added before the folder is listed: a file made in between is then seen at least
    // once, where the other order could miss it. Seen twice, it is merged in package_paths().
    paths_[wd] = folder;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return true;
    bool ok = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        if (found) found->push_back(p);
        std::error_code sec;
        // Does not follow links, so a link back to a parent folder cannot make the walk endless.
        const fs::file_status st = fs::symlink_status(p, sec);
        if (!sec && fs::is_directory(st) && !add_tree(p, found, error)) ok = false;
    }
    return ok;
}

// `folder` must not refer into paths_: its entry is erased midway, while later rounds still
// compare with it. The slash in the prefix keeps /p/map from taking /p/maps along.
void Reader::forget_tree(const fs::path& folder) {
    const std::string prefix = folder.string() + "/";
    for (auto it = paths_.begin(); it != paths_.end();) {
        const std::string p = it->second.string();
        if (it->second == folder || p.starts_with(prefix)) {
            ::inotify_rm_watch(fd_, it->first);
            it = paths_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<Notification> Reader::drain() {
    std::vector<Notification> out;
    alignas(struct inotify_event) char buf[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) out.push_back({true, {}});
            break;
        }
        if (n == 0) break;
        Notification note;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
            // The length counts the name's padding too, so this lands exactly on the next event.
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
            // An overflow event carries no valid watch number, so it must be tested before the
            // lookups, which would drop it as unknown.
            if (e->mask & IN_Q_OVERFLOW) {
                out.push_back({true, {}});
                continue;
            }
            if (parent_ >= 0 && e->wd == parent_) {
                if (e->mask & IN_IGNORED) {
                    parent_ = -1;
                } else if ((e->mask & IN_ISDIR) && e->len > 0 && root_.filename() == e->name) {
                    // The root made again: what it holds already is found.
                    std::string error;
                    if (!add_tree(root_, &note.paths, &error)) out.push_back({true, {}});
                }
                continue;
            }
            // Events of a forgotten folder may still be queued, such as the IN_IGNORED that
            // inotify_rm_watch() itself causes; their number is no longer in the table.
            const auto dir = paths_.find(e->wd);
            if (dir == paths_.end()) continue;
            if (e->mask & IN_IGNORED) {
                paths_.erase(dir);
                continue;
            }
            if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && dir->second == root_) {
                // Whatever is below the root now is unknown until a folder
                // of its name comes back.
                forget_tree(root_);
                out.push_back({true, {}});
                continue;
            }
            // An event without a name concerns the watched folder itself.
            const fs::path path = e->len > 0 ? dir->second / e->name : dir->second;
            note.paths.push_back(path);
            if (!(e->mask & IN_ISDIR)) continue;
            if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
                // What was made in the folder before its watch was added is
                // reported as found.
                std::string error;
                if (!add_tree(path, &note.paths, &error)) out.push_back({true, {}});
            } else if (e->mask & IN_MOVED_FROM) {
                // A moved folder keeps its kernel watch and would go on reporting under its old
                // path. If it moved within the tree, the IN_MOVED_TO that follows adds it under
                // the new one.
                forget_tree(path);
            }
        }
        if (!note.paths.empty()) out.push_back(std::move(note));
    }
    return out;
}

// Compares whole path components: with root /a/pkg, /a/pkg/maps/x gives "maps/x", while /a/pkg2/x
// and the root itself give nothing. The root must not end in a slash, since its empty last
// component would match no file.
std::vector<std::string> package_paths(const fs::path& root,
                                       const std::vector<Notification>& notes) {
    std::vector<std::string> out;
    for (const Notification& note : notes) {
        if (note.error) {
            out.emplace_back();
            continue;
        }
        for (const fs::path& p : note.paths) {
            auto r = root.begin();
            auto q = p.begin();
            for (; r != root.end() && q != p.end() && *r == *q; ++r, ++q) {
            }
            if (r != root.end()) continue;
            std::string rel;
            for (; q != p.end(); ++q) {
                if (q->empty()) continue;
                if (!rel.empty()) rel += '/';
                rel += base::unicode::replace_invalid(q->string());
            }
            if (!rel.empty()) out.push_back(std::move(rel));
        }
    }
    // Sorting puts the empty string of an error first, and several errors shrink to one.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

struct Watch::Inner {
    fs::path root;
    std::shared_ptr<base::Channel<Notification>> events = base::make_channel<Notification>();
    int stop = -1;  // an eventfd the reading thread also waits on
    base::Thread thread;

    // The eventfd is closed only after the join, as the thread polls it until then. This also
    // serves a start() that failed halfway, where stop may be -1 and no thread runs.
    ~Inner() {
        if (stop >= 0) {
            const std::uint64_t one = 1;
            (void)!::write(stop, &one, sizeof one);
        }
        if (thread.joinable()) (void)thread.join();
        events->close();
        if (stop >= 0) ::close(stop);
    }
};

Watch::Watch(std::unique_ptr<Inner> inner) : inner_(std::move(inner)) {}
// A moved-from Watch has no Inner, so root() and changed() must not be called on it.
Watch::Watch(Watch&&) noexcept = default;
Watch& Watch::operator=(Watch&&) noexcept = default;
Watch::~Watch() = default;

const fs::path& Watch::root() const {
    return inner_->root;
}

base::Result<Watch, std::string> Watch::start(const fs::path& folder) {
    auto inner = std::make_unique<Inner>();
    std::error_code ec;
    inner->root = fs::canonical(folder, ec);
    if (ec) return base::err("cannot read " + display(folder) + ": " + ec.message());
    auto reader = Reader::open(inner->root);
    if (!reader) return base::err(reader.error());
    inner->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (inner->stop < 0) return base::err(std::string("cannot watch: ") + std::strerror(errno));
    auto shared = std::make_shared<Reader>(std::move(*reader));
    const int stop = inner->stop;
    // The thread gets copies of the descriptor number and the channel pointer, not the Inner, so
    // moving the Watch does not disturb it.
    auto events = inner->events;
    auto thread = base::try_spawn("studio-watch", [shared, stop, events] {
        while (true) {
            pollfd fds[2] = {{shared->fd(), POLLIN, 0}, {stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                events->send({true, {}});
                return;
            }
            // Stop is tested first, so events still queued are dropped. The counter is not read
            // back, so the signal cannot be lost.
            if (fds[1].revents != 0) return;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                events->send({true, {}});
                return;
            }
            for (Notification& n : shared->drain())
                if (!events->send(std::move(n))) return;
        }
    });
    if (!thread) return base::err("cannot watch: " + thread.error());
    inner->thread = std::move(*thread);
    return Watch(std::move(inner));
}

// Takes only what has arrived so far; a file written five times since the last call appears once.
std::vector<std::string> Watch::changed() {
    std::vector<Notification> notes;
    while (auto n = inner_->events->try_recv()) notes.push_back(std::move(*n));
    return package_paths(inner_->root, notes);
}

}  // namespace ui::studio::watch
