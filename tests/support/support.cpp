#include "support/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace testing_support {

namespace {

// The folders the support makes for a test process, each removed when the
// process that made it ends: at the end of its tests (a test's fork then ends
// with _exit, which runs no static destructor) or as it exits. A process
// forked from it (a death test's child, a test's own child) leaves them to
// the process that made them. A folder's name holds its maker's process id
// and pid namespace, "morvek-{kind}-{pid}-{namespace}-XXXXXX": what a process
// that ended otherwise (killed, or a death test's child ending with _exit)
// left beside them goes when a later process ends. A test's own folder
// (TempDir), removed by its owner, is made here too, its maker named beside
// it.
class ProcessDirs {
  public:
    ProcessDirs() {
        struct stat ns {};
        if (::stat("/proc/self/ns/pid", &ns) == 0) namespace_ = ns.st_ino;
        testing::UnitTest::GetInstance()->listeners().Append(new AtTheEnd(*this));
    }
    ~ProcessDirs() { remove(); }
    ProcessDirs(const ProcessDirs&) = delete;
    ProcessDirs& operator=(const ProcessDirs&) = delete;

    // A fresh folder "morvek-{kind}-…" under the temporary folder, empty when
    // none could be made.
    std::filesystem::path make(std::string_view kind) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / named(kind, "XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) return {};
        const std::lock_guard lock(mutex_);
        made_.push_back({tmpl, getpid()});
        return tmpl;
    }

    // Removes this process's folders, then those beside them of processes
    // that ended: at the end of the tests, and again as the process exits
    // (for a folder made again meanwhile).
    void remove() {
        const std::lock_guard lock(mutex_);
        std::vector<std::filesystem::path> beside;
        for (const Made& m : made_) {
            if (m.owner != getpid()) continue;
            if (const auto named = parse(m.dir.filename().string())) gone(m.dir, named->kind);
            if (std::find(beside.begin(), beside.end(), m.dir.parent_path()) == beside.end())
                beside.push_back(m.dir.parent_path());
        }
        for (const auto& dir : beside) sweep(dir);
    }

    // A test's own folder "morvek-test-XXXXXX" under the temporary folder (a
    // name of a fixed length, as tests draw it), empty when none could be
    // made; `release` removes it. Its maker is named by an empty folder
    // beside it, "morvek-owner-{pid}-{namespace}-XXXXXX" with the same six
    // letters, by which the sweep takes it whole once the maker has ended.
    std::filesystem::path make_test_dir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return {};
        const std::filesystem::path dir = tmpl;
        const std::filesystem::path owner = dir.parent_path() / named(OWNER, letters(dir));
        if (::mkdir(owner.c_str(), 0700) != 0) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            return {};
        }
        const std::lock_guard lock(mutex_);
        owners_[dir.string()] = owner;
        return dir;
    }

    // Removes a folder `make_test_dir` made, then its maker's name. Where a
    // thread of the test still writes into it and the folder stays, the name
    // stays too, so that a later process sweeps both once this one ends.
    void release(const std::filesystem::path& dir) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        if (std::filesystem::symlink_status(dir, ec).type() !=
            std::filesystem::file_type::not_found)
            return;
        const std::lock_guard lock(mutex_);
        const auto it = owners_.find(dir.string());
        if (it != owners_.end()) {
            ::rmdir(it->second.c_str());
            owners_.erase(it);
        }
    }

  private:
    std::string named(std::string_view kind, std::string_view letters) const {
        return "morvek-" + std::string(kind) + "-" + std::to_string(getpid()) + "-" +
               std::to_string(namespace_) + "-" + std::string(letters);
    }
    static std::string letters(const std::filesystem::path& dir) {
        const std::string name = dir.filename().string();
        return name.substr(name.size() - 6);
    }

    struct Made {
        std::filesystem::path dir;
        pid_t owner;
    };

    class AtTheEnd : public testing::EmptyTestEventListener {
      public:
        explicit AtTheEnd(ProcessDirs& dirs) : dirs_(dirs) {}
        void OnTestProgramEnd(const testing::UnitTest&) override { dirs_.remove(); }

      private:
        ProcessDirs& dirs_;
    };

    // The kinds of folder made; the kept folder stays once anything is put
    // in it, an owner stands for a test's own folder.
    static constexpr std::array<std::string_view, 4> KINDS = {"config", "fonts", "kept", "owner"};
    static constexpr std::string_view KEPT = "kept";
    static constexpr std::string_view OWNER = "owner";

    struct Named {
        std::string_view kind;
        long long pid;
        unsigned long long ns;
    };
    // What a folder's name tells, when `make` named it.
    static std::optional<Named> parse(const std::string& name) {
        for (const std::string_view kind : KINDS) {
            const std::string prefix = "morvek-" + std::string(kind) + "-";
            if (!name.starts_with(prefix)) continue;
            Named n{kind, 0, 0};
            int end = 0;
            if (std::sscanf(name.c_str() + prefix.size(), "%lld-%llu-%n", &n.pid, &n.ns, &end) !=
                    2 ||
                end == 0 || name.size() != prefix.size() + std::size_t(end) + 6 || n.pid <= 0)
                return std::nullopt;
            return n;
        }
        return std::nullopt;
    }

    static void gone(const std::filesystem::path& dir, std::string_view kind) {
        if (kind == KEPT) {
            ::rmdir(dir.c_str());  // only when empty
            return;
        }
        if (kind == OWNER) {
            const std::filesystem::path test = dir.parent_path() / ("morvek-test-" + letters(dir));
            struct stat st {};
            if (::lstat(test.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                st.st_uid == ::geteuid()) {
                std::error_code ec;
                std::filesystem::remove_all(test, ec);
            }
            ::rmdir(dir.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The folders in `tmp` named as `make` names them, this user's, made by a
    // process of this pid namespace that no longer runs.
    void sweep(const std::filesystem::path& tmp) const {
        if (namespace_ == 0) return;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(tmp, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const auto named = parse(it->path().filename().string());
            struct stat st {};
            if (!named || named->ns != namespace_ || named->pid == getpid() ||
                ::kill(pid_t(named->pid), 0) == 0 || errno != ESRCH ||
                ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                st.st_uid != ::geteuid())
                continue;
            gone(it->path(), named->kind);
        }
    }

    std::mutex mutex_;
    std::vector<Made> made_;
    std::map<std::string, std::filesystem::path> owners_;  // a test's folder: its maker's name
    unsigned long long namespace_ = 0;
};

ProcessDirs& process_dirs() {
    static ProcessDirs dirs;
    return dirs;
}

// Every test process keeps its settings and saves in a folder of its own, so
// that no test reads what another (or the user) left in the real one.
struct OwnConfigHome {
    OwnConfigHome() {
        if (std::getenv("XDG_CONFIG_HOME") != nullptr) return;
        const std::filesystem::path dir = process_dirs().make("config");
        if (!dir.empty()) setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
};

const OwnConfigHome OWN_CONFIG_HOME;

// Every test process, and every program it starts, sees only the fonts
// scripts/setup installs, whatever else the machine has: a font configuration
// of its own replaces the system's (and any inherited one).
struct OwnFontSet {
    OwnFontSet() {
        const std::filesystem::path dir = process_dirs().make("fonts");
        if (dir.empty()) return;
        write_file(dir / "fonts.conf", font_config({}));
        setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    }
};

const OwnFontSet OWN_FONT_SET;

// No test process, nor any program it starts, reaches a host off this
// machine: curl sends every request for another host to a closed loopback
// port through a proxy setting, and reaches loopback directly.
struct LoopbackOnly {
    LoopbackOnly() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            setenv(name, "http://127.0.0.1:9", 1);
        }
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            setenv(name, "127.0.0.1,localhost,::1", 1);
        }
    }
};

const LoopbackOnly LOOPBACK_ONLY;

// Telemetry off in every test process and the programs it starts, so that
// its first-start question does not stand over the screens a test drives;
// the telemetry tests switch it on where they look at it.
struct TelemetryOff {
    TelemetryOff() { setenv("MORVEK_TELEMETRY", "off", 0); }
};

const TelemetryOff TELEMETRY_OFF;

// No test process opens a sound device, as on a machine without one: SDL's
// ALSA backend watches for devices on a thread that reads the environment,
// which the tests change as they run (a crash in getenv). A test that plays
// sound names its driver for its own child.
struct NoSoundDevice {
    NoSoundDevice() { setenv("SDL_AUDIODRIVER", "none", 0); }
};

const NoSoundDevice NO_SOUND_DEVICE;

}  // namespace

TempDir::TempDir() : path_(process_dirs().make_test_dir()) {
    if (path_.empty()) throw std::runtime_error("mkdtemp failed");
}

TempDir::~TempDir() {
    process_dirs().release(path_);
}

FakeOpener::FakeOpener() {
    const std::filesystem::path script = dir_.path() / "xdg-open";
    const std::filesystem::path log = dir_.path() / "calls";
    // One line a start in one write: the argument count, then each argument,
    // separated by tabs.
    write_file(script,
               "#!/bin/sh\nline=\"$#\"\nfor a in \"$@\"; do line=\"$line\t$a\"; done\n"
               "printf '%s\\n' \"$line\" >> '" +
                   log.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    path_.emplace("PATH", dir_.path().string() + (old ? ":" + std::string(old) : std::string()));
}

std::vector<std::vector<std::string>> FakeOpener::calls(std::size_t at_least) const {
    const std::filesystem::path log = dir_.path() / "calls";
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < 200; ++i) {
        out.clear();
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> words;
            std::size_t from = 0;
            for (;;) {
                const std::size_t tab = line.find('\t', from);
                words.push_back(line.substr(from, tab - from));
                if (tab == std::string::npos) break;
                from = tab + 1;
            }
            out.push_back(std::move(words));
        }
        if (out.size() >= at_least && (at_least > 0 || i >= 20)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
}

EnvVar::EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

EnvVar::~EnvVar() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::filesystem::path kept_dir() {
    static const std::filesystem::path kept = [] {
        std::filesystem::path dir = process_dirs().make("kept");
        if (dir.empty()) throw std::runtime_error("mkdtemp failed");
        return dir;
    }();
    return kept;
}

std::string font_config(const std::vector<std::filesystem::path>& more) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    std::vector<std::filesystem::path> dirs = {"/usr/share/fonts/truetype/paratype",
                                               "/usr/share/fonts/truetype/noto",
                                               "/usr/share/fonts/truetype/dejavu"};
    dirs.insert(dirs.end(), more.begin(), more.end());
    for (const auto& d : dirs) text += "  <dir>" + d.string() + "</dir>\n";
    // The system's caches are read; folders they lack are scanned.
    text += "  <cachedir>/var/cache/fontconfig</cachedir>\n</fontconfig>\n";
    return text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string make_char_device(const std::filesystem::path& path, unsigned major, unsigned minor) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(major, minor)) != 0)
        return "no device node can be made here: " + std::string(std::strerror(errno));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return "the device node cannot be opened: " + std::string(std::strerror(errno));
    ::close(fd);
    return "";
}

std::string make_socket(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr.sun_path) return "the socket's path is too long";
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "no socket: " + std::string(std::strerror(errno));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    const int code = errno;
    ::close(fd);
    return bound ? "" : "the socket cannot be bound: " + std::string(std::strerror(code));
}

pid_t start_leaving_reader(const std::filesystem::path& fifo, std::size_t bytes) {
    const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    const std::string count = std::to_string(bytes);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (::dup2(fd, 0) < 0 || ::dup2(null, 1) < 0) ::_exit(126);
        ::execlp("head", "head", "-c", count.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fd);
    return pid;
}

std::uint64_t bytes_read() {
    std::ifstream in("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (in >> key >> value) {
        if (key == "rchar:") return value;
    }
    ADD_FAILURE() << "/proc/self/io gives no rchar";
    return 0;
}

std::filesystem::path data_dir() {
    return MORVEK_TEST_DATA;
}

std::filesystem::path source_dir() {
    return MORVEK_SOURCE_DIR;
}

std::filesystem::path data_path(const std::string& relative) {
    return data_dir() / relative;
}

void replay_seeds(const std::string& relative_dir,
                  int (*run_one)(const std::uint8_t* data, std::size_t size)) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(data_path(relative_dir))) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty());
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const std::string bytes = read_file(seed);
        EXPECT_EQ(run_one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

}  // namespace testing_support
