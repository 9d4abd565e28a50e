/*
 * Runs an HTTP exchange as a curl process and collects the reply from two places: standard output
 * holds the body and then the status, and a dump file holds the reply headers. The key, when there
 * is one, goes in through another file. Both files are HeaderFile objects in a private folder,
 * deleted when send returns. Files that outlive a killed process are recognised by the process id
 * in their name and swept later.
 */
#include "net/cloud_http/http.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "net/decimal.h"
#include "net/http/process.h"
#include "runtime/platform.h"

namespace cloud::http {
namespace {

constexpr std::uint64_t RETRY_AFTER_CAP = 86'400;

// Numbers the files of this process, so two made at the same clock reading still get different
// names.
std::atomic<std::uint64_t>& next_header_file() {
    static std::atomic<std::uint64_t> NEXT{0};
    return NEXT;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

std::error_code system_error(int code) {
    return {code, std::generic_category()};
}

// The folder, made when missing (its parents too), as the user's own with
// mode 0700; a link, another owner's folder or anything else is refused.
base::Result<void, std::error_code> make_private_folder(const std::filesystem::path& folder) {
    // Makes each leading path in turn: for /a/b/c that is /a, /a/b, then /a/b/c. EEXIST passes
    // here whatever the existing thing is, because the open below judges the last one. The root
    // and the empty part after a trailing slash need no mkdir.
    std::filesystem::path so_far;
    for (const auto& part : folder) {
        so_far /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) {
            return base::err(system_error(errno));
        }
    }
    // Owner and mode are checked and changed through this descriptor, not the path, so they all
    // concern the same folder. A link as the last part fails to open and is reported as ENOTDIR.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return base::err(system_error(errno == ELOOP ? ENOTDIR : errno));
    struct stat info {};
    int failure = 0;
    if (::fstat(fd, &info) != 0) {
        failure = errno;
    } else if (info.st_uid != ::geteuid()) {
        failure = EPERM;
    } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        // Reached only when group or others had some access, as with 0755, and tightening it
        // failed. A folder already at 0700 is left alone.
        failure = errno;
    }
    ::close(fd);
    if (failure != 0) return base::err(system_error(failure));
    return {};
}

// The process id a header file's name carries, when it is one.
std::optional<pid_t> header_file_pid(std::string_view name) {
    constexpr std::string_view PREFIX = "morvek-cloud-";
    if (!name.starts_with(PREFIX) || !name.ends_with(".h")) return std::nullopt;
    name.remove_prefix(PREFIX.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    // "morvek-cloud-4321-99-0.h" gives 4321. The bound is the largest 32-bit signed value, so the
    // cast cannot turn negative. Zero is refused because kill would take it as the caller's whole
    // process group.
    const auto pid = net::decimal(name.substr(0, dash), 0x7FFF'FFFF);
    if (!pid || *pid == 0) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it does,
// but belongs to someone else.
bool running(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// With `own`, this process's files go too: before its first file, any of its
// id are an earlier process's.
void remove_stale(const std::filesystem::path& folder, bool own) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const pid_t self = ::getpid();
    // Names are gathered first and unlinked after the folder is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        const auto pid = header_file_pid(name);
        if (pid && (*pid == self ? own : !running(*pid))) stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : stale) ::unlink((folder / name).c_str());
}

}  // namespace

std::optional<std::filesystem::path> header_folder() {
    auto app = platform::app_dir();
    if (!app) return std::nullopt;
    return *app / "requests";
}

// Leaves this process's own files alone, since some may still be in use by a running exchange.
void remove_stale_header_files(const std::filesystem::path& folder) {
    remove_stale(folder, false);
}

base::Result<HeaderFile, std::error_code> HeaderFile::create(std::string_view contents) {
    const auto folder = header_folder();
    if (!folder) return base::err(system_error(ENOENT));
    if (auto made = make_private_folder(*folder); !made) return base::err(made.error());
    // The sweep that includes this process's id must run once and before the first file is made;
    // later it would delete live files. Other threads calling create wait here until it is done.
    static std::once_flag TIDIED;
    std::call_once(TIDIED, [&] { remove_stale(*folder, true); });

    const std::uint64_t n = next_header_file().fetch_add(1);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 counts as 0, which keeps a minus sign out of the file name.
    const long long ns =
        since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    auto path = *folder / fmt::format("morvek-cloud-{}-{}-{}.h", getpid(), ns, n);

    // O_EXCL makes the call fail if the name is already there, so an existing file is never reused
    // or overwritten.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return base::err(std::error_code(errno, std::generic_category()));
    // From here the object owns the path, so every early return below also deletes the file.
    HeaderFile file(std::move(path));
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t w = ::write(fd, contents.data() + done, contents.size() - done);
        // A write may take only some of the bytes, so the loop carries on from `done`. An
        // interrupted call is repeated, and a write of 0 bytes counts as EIO, or the loop might
        // never end.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            const std::error_code write_error(w < 0 ? errno : EIO, std::generic_category());
            ::close(fd);
            return base::err(write_error);  // the file goes with `file`
        }
        done += static_cast<std::size_t>(w);
    }
    // Closing can still report a write error that was delayed, so the file counts as made only
    // after it succeeds.
    if (::close(fd) != 0) return base::err(std::error_code(errno, std::generic_category()));
    return file;
}

HeaderFile::~HeaderFile() {
    // A moved-from object has an empty path and must not delete the file its successor now owns.
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

std::optional<std::uint64_t> retry_after_of(std::string_view dump) {
    std::optional<std::uint64_t> value;
    while (!dump.empty()) {
        const auto end = dump.find('\n');
        std::string_view line = dump.substr(0, end);
        dump = end == std::string_view::npos ? std::string_view() : dump.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            // curl dumps the headers of each reply it receives, an interim one included. A new
            // status line therefore drops what an earlier reply said.
            value.reset();
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto name = base::unicode::trim(line.substr(0, colon));
        if (!ascii_equal_ignoring_case(name, "retry-after")) continue;
        // "120" gives 120 and "200000" is cut to 86400. A date is no number and gives none, even
        // when an earlier line of the same reply held one.
        value = net::decimal(base::unicode::trim(line.substr(colon + 1)), UINT64_MAX);
        if (value) value = std::min(*value, RETRY_AFTER_CAP);
    }
    return value;
}

// Splits at the last line break because the body may hold others: "a\nb\n200" gives the body
// "a\nb" and 200, and "\n204" an empty body. The returned body is a view into `out`, which must
// outlive it.
base::Result<Split, Tail> split_status(std::string_view out) {
    const auto last = out.rfind('\n');
    if (last == std::string_view::npos) return base::err(Tail::NoLine);
    const std::string_view tail = out.substr(last + 1);
    if (!base::unicode::is_valid(tail)) return base::err(Tail::NotNumber);
    const auto status = net::decimal(base::unicode::trim(tail), 0xFFFF);
    if (!status) return base::err(Tail::NotNumber);
    return Split{static_cast<std::uint16_t>(*status), out.substr(0, last)};
}

base::Result<Response, std::string> Curl::send(std::string_view method, std::string_view address,
                                               std::optional<std::string_view> key,
                                               std::optional<std::span<const std::uint8_t>> body) {
    // Declared outside the `if` so that the file still exists when curl opens it.
    std::optional<HeaderFile> key_file;
    if (key) {
        auto made = HeaderFile::create(fmt::format("x-morvek-key: {}\n", *key));
        if (!made) return base::err(fmt::format("curl: key header: {}", made.error().message()));
        key_file.emplace(std::move(*made));
    }
    // Made empty beforehand, so curl writes the headers into a file that already has mode 0600.
    auto dump = HeaderFile::create("");
    if (!dump) return base::err(fmt::format("curl: header dump: {}", dump.error().message()));

    // "=https" limits curl to that one scheme. "-sS" hides the progress meter but keeps error
    // messages.
    update::Command command{
        "curl",
        {"-sS", "--proto", "=https", "-X", std::string(method), "--max-time",
         std::to_string(limit_seconds_), "-H", "Content-Type: application/octet-stream"}};
    for (const auto& [name, value] : build_headers()) {
        command.args.push_back("-H");
        command.args.push_back(fmt::format("{}: {}", name, value));
    }
    if (key_file) {
        command.args.push_back("-H");
        command.args.push_back("@" + key_file->path().string());
    }
    // The backslash and the n go to curl as two characters; curl itself turns them into the line
    // break that split_status looks for.
    for (std::string arg : {std::string("-D"), dump->path().string(), std::string("-o"),
                            std::string("-"), std::string("-w"), std::string("\\n%{http_code}")}) {
        command.args.push_back(std::move(arg));
    }
    std::optional<Bytes> input;
    if (body) {
        // "@-" makes curl read the body from its standard input, and --data-binary sends it
        // unchanged, line breaks included.
        command.args.push_back("--data-binary");
        command.args.push_back("@-");
        input.emplace(body->begin(), body->end());
    }
    // As the value of --url, an address that begins with "-" is not read as an option.
    command.args.push_back("--url");
    command.args.emplace_back(address);

    auto ran = update::run_collected(command, std::move(input));
    if (!ran) return base::err(fmt::format("curl: {}", ran.error().message()));
    // curl ends with 0 for replies such as 404, since --fail is not given. Another code means that
    // the exchange itself failed.
    if (ran->code != 0) {
        return base::err(fmt::format("curl: exit {}", static_cast<std::int32_t>(ran->code)));
    }
    const auto split = split_status(ran->out);
    if (!split) {
        return base::err(std::string(split.error() == Tail::NoLine ? "curl: no status code"
                                                                   : "curl: bad status code"));
    }
    // "000" is curl's status when no HTTP reply came: not an answer of the server.
    if (split->status == 0) return base::err(std::string("curl: no HTTP answer"));
    Response response{split->status, Bytes(split->body.begin(), split->body.end()), std::nullopt};
    // The reply stands even when the dump cannot be read; it then has no retry_after.
    if (const auto headers = base::read_regular(dump->path(), std::uint64_t{1} << 20)) {
        response.retry_after = retry_after_of(base::unicode::replace_invalid(*headers));
    }
    return response;
}

std::shared_ptr<Net> platform_net(std::uint32_t limit_seconds) {
    return std::make_shared<Curl>(limit_seconds);
}

}  // namespace cloud::http
