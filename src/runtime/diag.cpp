/*
 * Owns the descriptors of the run's log and play log, and the switches for debugging and
 * profiling. init settles the log's path, opens the log and only then installs the crash reports
 * and writes the summary; log stamps text and writes it under LOG_LOCK. The play log opens beside
 * the log at its first event. Path, log and play log have a mutex apiece, and play takes PATH_LOCK
 * while holding PLAY_LOCK, so the two must not be nested the other way round. The switches are
 * relaxed atomics, two of them filled on first use.
 */
#include "diag.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "diag/format.h"
#include "diag/state.h"
#include "diag/switches.h"
#include "diag/text.h"
#include "platform.h"

extern char** environ;

namespace diag {

namespace fs = std::filesystem;

namespace detail {

// A copy of LOG.fd for the crash filter, which may not take LOG_LOCK; -1 means no log is open.
// Code that changes LOG.fd must store the new value here as well.
std::atomic<int> LOG_FD{-1};

namespace {
std::atomic<std::int64_t> START{0};
}  // namespace

std::int64_t now_nanos() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 0 marks an unset start, so a start can never be 0 itself.
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec + 1;
}

// The first caller fixes the start. When two threads race, the failed exchange loads the winner's
// value into t, so both return the same start.
std::int64_t start_nanos() {
    std::int64_t t = START.load();
    if (t != 0) return t;
    std::int64_t now = now_nanos();
    return START.compare_exchange_strong(t, now) ? now : t;
}

// Carries on after a partial write and retries one interrupted by a signal; on another error the
// rest is dropped silently. The crash filter calls this inside a signal handler, so it must stay
// free of locks and allocation.
void write_all(int fd, const char* bytes, std::size_t len) noexcept {
    while (len > 0) {
        ssize_t n = ::write(fd, bytes, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        len -= static_cast<std::size_t>(n);
    }
}

// A counter rather than a flag, so that sections can nest: panic_hook keeps to the short report
// until the outermost one has left.
void quiet_enter() {
    QUIET.slot() += 1;
}

void quiet_leave() {
    QUIET.slot() -= 1;
}

}  // namespace detail

namespace {

using detail::write_all;

struct LogFile {
    int fd = -1;
};

// `computed` tells "looked up, and there is none" from "not looked up yet"; `path` is empty in
// both cases.
struct PathCache {
    bool computed = false;
    std::optional<fs::path> path;
};

std::mutex PATH_LOCK;
PathCache PATH;
std::mutex LOG_LOCK;
LogFile LOG;
std::mutex PLAY_LOCK;
int PLAY_FD = -1;
std::atomic<bool> PLAY_ON{false};
std::atomic<bool> DEBUG{false};
std::atomic<bool> FORCED_PROFILE{false};
// The switches read once from MORVEK_PROFILE and the "profile" marker:
// -1 and 0 while unread.
std::atomic<int> PROFILE_ENV{-1};
// 0 can stand for unread because threshold_from refuses values below 2 and the fallback is 100.
std::atomic<std::uint64_t> SLOW_FRAME_MS{0};

double seconds(std::chrono::nanoseconds d) {
    auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
    return static_cast<double>(whole.count()) + static_cast<double>((d - whole).count()) / 1e9;
}

// Only the last component changes: with the log at /tmp/run.log, the play log is
// /tmp/morvek-play.log.
fs::path sibling(const fs::path& log, const char* name) {
    fs::path p = log;
    p.replace_filename(name);
    return p;
}

// Whether a regular file stands at `path` (a link there is not one).
bool regular_at(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the log may be kept at `path`: nothing stands there yet, or a
// regular file. A pipe, a device, a folder or a link named as the log is
// left as it is, and the log and the play log are then not kept at all.
bool log_place_free(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
    // ENOENT also covers a missing parent folder, which create_log_file makes later. Other errors,
    // such as a parent that may not be searched, count as not free.
    return errno == ENOENT;
}

void make_folders(const fs::path& folder) {
    fs::path so_far;
    // For /a/b the prefixes are /, /a and /a/b, and mkdir runs for the last two. An empty part
    // comes from a trailing slash.
    for (const fs::path& part : folder) {
        so_far /= part;
        if (part.empty() || part == "/") continue;
        ::mkdir(so_far.c_str(), 0700);  // an existing folder or a failure: go on
    }
}

std::optional<fs::path> profile_marker() {
    auto app = ::platform::app_dir();
    if (!app) return std::nullopt;
    return *app / "profile";
}

std::string system_text() {
    utsname u{};
    if (::uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

std::vector<std::string> arguments() {
    std::vector<std::string> args;
    auto text = base::read_text("/proc/self/cmdline", base::RECORD_CAP);
    if (!text) return args;
    std::size_t pos = 0;
    // A NUL ends each argument, so "a\0\0b\0" gives "a", "" and "b". The last NUL adds nothing,
    // since pos then equals the size.
    while (pos < text->size()) {
        std::size_t end = text->find('\0', pos);
        if (end == std::string::npos) end = text->size();
        args.push_back(text->substr(pos, end - pos));
        pos = end + 1;
    }
    return args;
}

std::vector<std::pair<std::string, std::string>> environment() {
    std::vector<std::pair<std::string, std::string>> out;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        // The first '=' splits the entry, so "A=b=c" gives the name "A" and the value "b=c".
        std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        out.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    return out;
}

std::optional<fs::path> current_folder() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    if (ec) return std::nullopt;
    return p;
}

std::optional<fs::path> program_file() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

// Takes ownership of fd and closes the descriptor held before; -1 leaves the run without a log
// file.
void store_log(int fd) {
    std::lock_guard lock(LOG_LOCK);
    if (LOG.fd >= 0) ::close(LOG.fd);
    LOG.fd = fd;
    detail::LOG_FD.store(fd);
}

}  // namespace

base::Result<int, std::error_code> create_log_file(const fs::path& path) {
    make_folders(path.parent_path());
    // O_TRUNC empties a file already standing here, so a caller that wants to keep it must rename
    // it first. The descriptor returned is the caller's to close.
    int fd = base::open_in_place(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (fd < 0) return base::err(std::error_code(errno, std::generic_category()));
    return fd;
}

std::chrono::nanoseconds since_start() {
    // The start is read before the clock: on the first call it is fixed here, and the reverse
    // order could give a negative time.
    std::int64_t start = detail::start_nanos();
    return std::chrono::nanoseconds(detail::now_nanos() - start);
}

std::optional<fs::path> log_path() {
    std::lock_guard lock(PATH_LOCK);
    if (!PATH.computed) {
        // Set before the lookup, so that finding no path is remembered too. init clears the cache
        // to have the place read again.
        PATH.computed = true;
        if (const char* env = std::getenv("MORVEK_LOG")) {
            if (*env) PATH.path = fs::path(env);
        } else if (auto app = ::platform::app_dir()) {
            PATH.path = *app / "morvek.log";
        }
    }
    return PATH.path;
}

void init() {
    (void)detail::start_nanos();
    // The log's place is read afresh and the play log starts anew: a second
    // start in one process (a test's run of the program) keeps its own files.
    {
        std::lock_guard lock(PATH_LOCK);
        PATH = PathCache{};
    }
    {
        std::lock_guard lock(PLAY_LOCK);
        if (PLAY_FD >= 0) ::close(PLAY_FD);
        PLAY_FD = -1;
    }
    PLAY_ON.store(true);
    auto path = log_path();
    int fd = -1;
    if (path && log_place_free(*path)) {
        if (regular_at(*path)) {
            std::error_code ec;
            // The rename replaces an older morvek.previous.log, so one earlier run is kept. It
            // must come before create_log_file, which truncates.
            fs::rename(*path, sibling(*path, "morvek.previous.log"), ec);
        }
        if (auto made = create_log_file(*path)) fd = *made;
    }
    // Comes before the crash reports are installed, so that a fault finds the descriptor in
    // LOG_FD. It runs with -1 too, which drops the log of an earlier init.
    store_log(fd);
    detail::install_crash_reports();
    summary(path);
    if (const char* test = std::getenv("MORVEK_CRASH_TEST")) detail::crash_test(test);
}

void reopen_log() {
    auto path = log_path();
    if (!path || !log_place_free(*path)) return;
    {
        std::lock_guard lock(LOG_LOCK);
        if (LOG.fd >= 0) return;
    }
    // The file is opened without LOG_LOCK held, so another thread may have stored a log by the
    // time the lock is taken again; the second check then closes this descriptor.
    auto made = create_log_file(*path);
    if (!made) return;
    {
        std::lock_guard lock(LOG_LOCK);
        if (LOG.fd >= 0) {  // opened meanwhile
            ::close(*made);
            return;
        }
        LOG.fd = *made;
        detail::LOG_FD.store(*made);
    }
    // Must stay outside the locked block: summary ends in log, which takes the non-recursive
    // LOG_LOCK itself.
    summary(path);
}

// The text is formatted before the lock is taken; the lock then keeps messages from different
// threads whole in both outputs. It locks and allocates, so signal handlers must not call it.
void log(std::string_view text) {
    std::string buf = format::log_lines(seconds(since_start()), text);
    if (buf.empty()) return;
    std::lock_guard lock(LOG_LOCK);
    if (LOG.fd >= 0) write_all(LOG.fd, buf);
    write_all(STDERR_FILENO, buf);
}

void step(std::string_view name) {
    log(std::string("-- ").append(name));
}

void play(std::string_view clock_label, std::string_view text) {
    if (!PLAY_ON.load()) return;
    std::lock_guard lock(PLAY_LOCK);
    // A failed opening leaves PLAY_FD at -1, so the next event tries again.
    if (PLAY_FD < 0) {
        auto path = log_path();
        if (!path || !log_place_free(*path)) return;
        make_folders(path->parent_path());
        fs::path play_path = sibling(*path, "morvek-play.log");
        if (regular_at(play_path)) {
            std::error_code ec;
            fs::rename(play_path, sibling(*path, "morvek-play.previous.log"), ec);
        }
        auto made = create_log_file(play_path);
        if (!made) return;
        PLAY_FD = *made;
    }
    write_all(PLAY_FD, format::play_lines(seconds(since_start()), clock_label, text));
}

void summary(const std::optional<fs::path>& path) {
    format::SummaryInputs in;
    in.system = system_text();
    in.log_path = path;
    in.program = program_file();
    in.working_folder = current_folder();
    in.arguments = arguments();
    in.environment = environment();
    // A single call gives all the summary's lines the same stamp and lets no other message in
    // between.
    log(format::summary_text(in));
}

bool debug_mode() {
    return DEBUG.load(std::memory_order_relaxed);
}

void set_debug(bool on) {
    DEBUG.store(on, std::memory_order_relaxed);
}

void set_forced_profile(bool on) {
    FORCED_PROFILE.store(on, std::memory_order_relaxed);
}

bool forced_profile() {
    return FORCED_PROFILE.load(std::memory_order_relaxed);
}

bool profiling() {
    int env = PROFILE_ENV.load(std::memory_order_relaxed);
    if (env < 0) {
        auto marker = profile_marker();
        std::error_code ec;
        // The variable's presence is enough, even with the value "0", and so is the marker's
        // existence, whatever it holds. The answer is cached, while debug mode and forced
        // profiling are read afresh on each call.
        env = std::getenv("MORVEK_PROFILE") || (marker && fs::exists(*marker, ec)) ? 1 : 0;
        PROFILE_ENV.store(env, std::memory_order_relaxed);
    }
    return debug_mode() || FORCED_PROFILE.load(std::memory_order_relaxed) || env == 1;
}

std::uint64_t slow_frame_ms() {
    std::uint64_t ms = SLOW_FRAME_MS.load(std::memory_order_relaxed);
    if (ms != 0) return ms;
    // A source without a usable number passes to the next: MORVEK_PROFILE=1 is refused as below 2,
    // so the marker file is tried, then 100.
    const unsigned __int128 read = []() -> unsigned __int128 {
        if (const char* env = std::getenv("MORVEK_PROFILE"))
            if (auto v = format::threshold_from(env)) return *v;
        if (auto marker = profile_marker())
            if (auto text = base::read_text(*marker, base::RECORD_CAP))
                if (auto v = format::threshold_from(*text)) return *v;
        return 100;
    }();
    // threshold_from parses into 128 bits, so a number past the 64-bit range is clamped here
    // rather than wrapped.
    ms = read > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(read);
    SLOW_FRAME_MS.store(ms, std::memory_order_relaxed);
    return ms;
}

namespace testing {

// Puts back the unread values, -1 and 0, so that the next profiling and slow_frame_ms calls look
// at the environment and the marker again.
void reset_switches() {
    DEBUG.store(false, std::memory_order_relaxed);
    FORCED_PROFILE.store(false, std::memory_order_relaxed);
    PROFILE_ENV.store(-1, std::memory_order_relaxed);
    SLOW_FRAME_MS.store(0, std::memory_order_relaxed);
}

}  // namespace testing

}  // namespace diag
