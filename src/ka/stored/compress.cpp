/*
 * Converts a tree of plain picture files into LZ4 copies and lets other threads ask how far it is
 * or wait for its end. compress_owned and compress_owned_in_background count the folder in
 * CONVERTING through a guard and pass it to convert_tree, which takes a TreeLock, counts the
 * pictures and hands each plain file to compress_file. The shared tables are keyed by key_text, so
 * two spellings of a folder meet only if that function gives them the same text. Each table's
 * mutex is held just for the table access, not during file work.
 */
#include "ka/stored/compress.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "base/text_case.h"
#include "base/thread.h"
#include "ka/text.h"
#include "runtime/diag.h"

namespace ka::stored {
namespace {

namespace fs = std::filesystem;

// A folder key as text: keys equal component by component give equal texts.
std::string key_text(const Path& folder) {
    // Normalising can leave a trailing slash, so "/g/a/" and "/g/a" would otherwise be two keys.
    // The loop stops at one character to keep the root "/" as it is.
    std::string s = folder_key(folder).lexically_normal().native();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Whether one key names the other folder or a folder inside it.
bool nested(const std::string& a, const std::string& b) {
    // The character after the shared prefix decides: "/g/a" holds "/g/a/b" but not "/g/ab", whose
    // next character is "b". An outer key ending in a slash, such as the root, already contains
    // the separator.
    const auto inside = [](const std::string& outer, const std::string& inner) {
        if (!inner.starts_with(outer)) return false;
        return inner.size() == outer.size() || outer.ends_with('/') || inner[outer.size()] == '/';
    };
    return inside(a, b) || inside(b, a);
}

// The process-wide state is never destroyed: a conversion thread may still
// be running while the process exits.
struct ConvertingState {
    std::mutex lock;
    std::condition_variable converted;
    // Running guards per folder key. An entry is erased when its count reaches 0, so the presence
    // of a key means that a conversion is counted.
    std::map<std::string, unsigned> count;
};
ConvertingState& CONVERTING() {
    static auto* state = new ConvertingState;
    return *state;
}

struct ProgressState {
    std::mutex lock;
    std::map<std::string, std::pair<unsigned, unsigned>> map;
};
ProgressState& PROGRESS() {
    static auto* state = new ProgressState;
    return *state;
}

// The trees being converted: a conversion waits until no running one holds
// its tree or a tree around or inside it, since both would write the same
// part files.
struct RunningState {
    std::mutex lock;
    std::condition_variable ended;
    std::multiset<std::string> keys;
};
RunningState& RUNNING() {
    static auto* state = new RunningState;
    return *state;
}

class TreeLock {
  public:
    // Blocks until no registered key is nested with this one, then registers its own under the
    // same lock, so two overlapping runs cannot both pass the test. The thread must not already
    // hold a TreeLock on an overlapping tree, since it would wait for itself.
    explicit TreeLock(std::string key) : key_(std::move(key)) {
        auto& r = RUNNING();
        std::unique_lock lock(r.lock);
        r.ended.wait(lock, [&] {
            for (const auto& k : r.keys) {
                if (nested(k, key_)) return false;
            }
            return true;
        });
        r.keys.insert(key_);
    }
    ~TreeLock() {
        auto& r = RUNNING();
        {
            const std::lock_guard lock(r.lock);
            r.keys.erase(r.keys.find(key_));
        }
        r.ended.notify_all();
    }
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

  private:
    std::string key_;
};

IoError errno_error() {
    return IoError::from(std::error_code(errno, std::generic_category()));
}

std::string shown_folder(const Path& p) {
    return text::lossy_utf8(p.native());
}

bool is_part_name(std::string_view name) {
    return base::ascii::lower(name).ends_with(".lz4.part");
}

IoResult<std::vector<std::uint8_t>> read_whole(const Path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return base::err(errno_error());
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const IoError e = errno_error();
            ::close(fd);
            return base::err(e);
        }
        if (got == 0) break;
        out.insert(out.end(), buffer, buffer + got);
    }
    ::close(fd);
    return out;
}

// A failed step of the atomic writer: the system's error, the step logged.
IoError write_error(const base::WriteError& e) {
    diag::log("stored: " + e.text);
    if (e.code == 0) return IoError::invalid(e.text);
    return IoError::from(std::error_code(e.code, std::generic_category()));
}

struct Entry {
    Path path;
    bool folder = false;
};

// The entries of a folder in listing order, links left out.
IoResult<std::vector<Entry>> entries_of(const Path& folder) {
    // The listing is taken in full before the caller acts on it, so the renames and removals of
    // convert_tree do not disturb a directory read in progress.
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return base::err(IoError::from(ec));
    std::vector<Entry> out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        // Tested before is_directory, which follows links: a link to a folder would otherwise lead
        // the walk out of the tree or round in a circle.
        const bool link = e.is_symlink(ec);
        if (ec) return base::err(IoError::from(ec));
        if (link) continue;
        const bool dir = e.is_directory(ec);
        if (ec) return base::err(IoError::from(ec));
        out.push_back({e.path(), dir});
    }
    // A failed increment turns the iterator into the end iterator, and the loop stops as if
    // finished; this test tells the two apart.
    if (ec) return base::err(IoError::from(ec));
    return out;
}

IoResult<unsigned> count_pictures(const Path& root) {
    unsigned total = 0;
    std::vector<Path> stack{root};
    while (!stack.empty()) {
        const Path folder = std::move(stack.back());
        stack.pop_back();
        auto entries = entries_of(folder);
        if (!entries) return base::err(std::move(entries.error()));
        for (Entry& e : *entries) {
            if (e.folder) {
                stack.push_back(std::move(e.path));
            } else if (is_compressible(file_name(e.path))) {
                ++total;
            }
        }
    }
    return total;
}

IoResult<std::uint64_t> size_of(const Path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec) return base::err(IoError::from(ec));
    return size;
}

IoResult<void> remove_file(const Path& p) {
    if (::unlink(p.c_str()) != 0) return base::err(errno_error());
    return {};
}

}  // namespace

// Raises the folder's count before returning, so is_converting is true for the caller as soon as
// it holds the guard. Guards for one folder add up, and the last to end removes the entry.
Converting Converting::enter(const Path& folder) {
    std::string key = key_text(folder);
    auto& c = CONVERTING();
    {
        const std::lock_guard lock(c.lock);
        ++c.count[key];
    }
    return Converting(Path(std::move(key)));
}

Converting::Converting(Converting&& other) noexcept : key_(std::move(other.key_)) {
    // A moved-from optional still holds a value, so without the reset both guards would lower the
    // count.
    other.key_.reset();
}

Converting::~Converting() {
    release();
}

void Converting::release() {
    if (!key_) return;
    const std::string key = key_->native();
    // Cleared first, so a second call, or the destructor after a call, returns at the top and the
    // count drops once per guard.
    key_.reset();
    auto& c = CONVERTING();
    {
        const std::lock_guard lock(c.lock);
        const auto at = c.count.find(key);
        if (at != c.count.end() && --at->second == 0) c.count.erase(at);
    }
    c.converted.notify_all();
}

Progress::~Progress() {
    auto& p = PROGRESS();
    const std::lock_guard lock(p.lock);
    p.map.erase(key_.native());
}

IoResult<ConvertStats> convert_tree(const Path& root) {
    // Declared first and so destroyed last: the Progress entry is erased while the tree is still
    // held, and cannot be the entry of the next run. The count below is also taken only once an
    // earlier overlapping run has ended.
    const TreeLock tree(key_text(root));
    auto total = count_pictures(root);
    if (!total) return base::err(std::move(total.error()));
    const std::string key = key_text(root);
    {
        auto& p = PROGRESS();
        const std::lock_guard lock(p.lock);
        p.map[key] = {0, *total};
    }
    const Progress progress{Path(key)};

    ConvertStats stats;
    unsigned done = 0;
    std::vector<Path> stack{root};
    while (!stack.empty()) {
        const Path folder = std::move(stack.back());
        stack.pop_back();
        auto entries = entries_of(folder);
        if (!entries) return base::err(std::move(entries.error()));
        std::vector<std::pair<std::string, Path>> copies;
        std::vector<Path> plain;
        for (Entry& e : *entries) {
            if (e.folder) {
                stack.push_back(std::move(e.path));
                continue;
            }
            const std::string name = file_name(e.path);
            if (is_part_name(name)) {
                if (auto removed = remove_file(e.path); !removed)
                    return base::err(std::move(removed.error()));
                ++stats.parts_removed;
            } else if (auto stem = strip_lz4(name); stem && is_compressible(*stem)) {
                copies.emplace_back(std::string(*stem), std::move(e.path));
            } else if (is_compressible(name)) {
                plain.push_back(std::move(e.path));
            }
        }
        for (const Path& file : plain) {
            const std::string name = file_name(file);
            // The plain file wins over a copy of the same name, which may stem from a run that
            // stopped between the rename and the removal. The match ignores case, so "A.UGS.lz4"
            // goes when "a.ugs" is found; otherwise two copies of one logical name would lie in
            // the folder.
            for (auto it = copies.begin(); it != copies.end(); ++it) {
                if (!same_name(it->first, name)) continue;
                if (auto removed = remove_file(it->second); !removed)
                    return base::err(std::move(removed.error()));
                ++stats.replaced;
                copies.erase(it);
                break;
            }
            // Measured now, since compress_file removes the plain file.
            auto plain_size = size_of(file);
            if (!plain_size) return base::err(std::move(plain_size.error()));
            auto copy = compress_file(file);
            if (!copy) return base::err(std::move(copy.error()));
            ++done;
            {
                const std::string now = key_text(root);
                auto& p = PROGRESS();
                const std::lock_guard lock(p.lock);
                if (auto at = p.map.find(now); at != p.map.end()) at->second.first = done;
            }
            auto stored_size = size_of(*copy);
            if (!stored_size) return base::err(std::move(stored_size.error()));
            stats.plain_bytes += *plain_size;
            stats.stored_bytes += *stored_size;
        }
    }
    stats.converted = done;
    return stats;
}

// Keeps a whole readable file on disk at each step: the copy is written, flushed, read back and
// compared while the plain file is untouched, then renamed, and only then is the plain file
// removed. If that last removal fails, both stay and a later convert_tree replaces the copy. The
// original, the bytes read back and the decoded bytes are in memory together.
IoResult<Path> compress_file(const Path& plain) {
    const std::string name = file_name(plain);
    if (name.empty()) return base::err(IoError::invalid("no file name"));
    if (!is_compressible(name))
        return base::err(
            IoError::invalid(name + ": only .ugs and .lit files are stored compressed"));
    auto content = read_whole(plain);
    if (!content) return base::err(std::move(content.error()));

    Path copy = plain;
    copy += ".lz4";
    // Written whole into "<name>.lz4.part" (the name the clean-up of
    // leftover parts knows; a stale one or a link there is removed, never
    // followed), flushed and read back before it is renamed into place. An
    // early return removes the part.
    base::WriteOptions options;
    options.temp_name = plain.filename().native() + ".lz4.part";
    auto part = base::AtomicFile::create(copy, options);
    if (!part) return base::err(write_error(part.error()));
    if (auto written = part->write(encode(*content)); !written)
        return base::err(write_error(written.error()));
    if (auto synced = part->sync(); !synced) return base::err(write_error(synced.error()));
    auto back = read_whole(part->temp_path());
    if (!back) return base::err(std::move(back.error()));
    auto decoded = decode(*back);
    if (!decoded || *decoded != *content)
        return base::err(
            IoError::invalid(name + ": the converted copy does not decode to the original"));
    // Lives until the function returns and so covers both the rename and the removal, the two
    // steps that a listing must not see half done.
    const detail::Swapping swapping;
    if (auto committed = part->commit(); !committed)
        return base::err(write_error(committed.error()));
    if (auto removed = remove_file(plain); !removed) return base::err(std::move(removed.error()));
    return copy;
}

void log_conversion(const Path& folder, const IoResult<ConvertStats>& result) {
    if (!result) {
        diag::log(fmt::format("stored: {}: the pictures are not compressed: {}",
                              shown_folder(folder), result.error().text));
        return;
    }
    const ConvertStats& s = *result;
    if (s == ConvertStats{}) return;
    diag::log(fmt::format(
        "stored: {}: {} pictures compressed ({} plain bytes to {} stored), {} replaced, {} "
        "leftover parts removed",
        shown_folder(folder), s.converted, s.plain_bytes, s.stored_bytes, s.replaced,
        s.parts_removed));
}

void compress_owned(const Path& folder, const std::optional<Path>& unpack_dir) {
    Converting guard = Converting::enter(folder);
    IoResult<ConvertStats> result = ConvertStats{};
    if (owned_in(folder, unpack_dir)) result = convert_tree(folder);
    log_conversion(folder, result);
}

void compress_owned_in_background(const Path& folder, const std::optional<Path>& unpack_dir) {
    if (!owned_in(folder, unpack_dir)) return;
    // Counted on the calling thread, before the new thread exists, so a wait_converted right after
    // the return cannot miss it. The guard is shared so that the catch branch can still release it
    // when no thread starts.
    auto guard = std::make_shared<Converting>(Converting::enter(folder));
    try {
        // Never joined: the game may end while the conversion runs, and every
        // state of the folder on the way is readable.
        std::thread([folder, guard] {
            pthread_setname_np(pthread_self(), "compress-owned");
            (void)base::run_root([&] {
                log_conversion(folder, convert_tree(folder));
                guard->release();
            });
            // A second release does nothing; this one counts when the body ended before reaching
            // its own, so that waiters are woken.
            guard->release();
        }).detach();
    } catch (const std::system_error& e) {
        diag::log(fmt::format("stored: the pictures are not compressed (no thread: {})", e.what()));
        guard->release();
    }
}

bool is_converting(const Path& folder) {
    const std::string key = key_text(folder);
    auto& c = CONVERTING();
    const std::lock_guard lock(c.lock);
    return c.count.contains(key);
}

// Matches the exact key only: a run on a parent or an inner folder is not waited for, unlike in
// TreeLock. The caller must not hold a guard for the folder itself, or the count never reaches 0.
bool wait_converted(const Path& folder) {
    const std::string key = key_text(folder);
    auto& c = CONVERTING();
    std::unique_lock lock(c.lock);
    if (!c.count.contains(key)) return false;
    c.converted.wait(lock, [&] { return !c.count.contains(key); });
    return true;
}

// Gives none while the pictures are still being counted, although is_converting may already be
// true then.
std::optional<std::pair<unsigned, unsigned>> conversion_progress(const Path& folder) {
    const std::string key = key_text(folder);
    auto& p = PROGRESS();
    const std::lock_guard lock(p.lock);
    if (auto at = p.map.find(key); at != p.map.end()) return at->second;
    return std::nullopt;
}

}  // namespace ka::stored
