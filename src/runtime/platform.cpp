/*
 * Works out the program's folders from what the system reports. `System::folders` gathers the home
 * folder, the configuration folder and the program's path from the environment, the password
 * database and /proc; `System::current` adds the Downloads folder from user-dirs.dirs. The other
 * path functions derive their results from the `System` they are given, and an absent answer
 * passes through as none or as a shorter list.
 */
#include "platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/regular_file.h"

namespace platform {
namespace {

const Insets INSETS{};

// The view points into the process environment and is good only until that variable changes, so
// callers turn it into a `Path` at once.
std::optional<std::string_view> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string_view(v);
}

std::optional<std::string> lookup_passwd_home(uid_t uid) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // `sysconf` gives -1 when it has no fixed limit, and 16384 bytes are used then. A record too
    // long for the buffer makes the look-up fail, which counts as no home folder.
    std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* found = nullptr;
    // A user id without a record returns 0 and leaves `found` null, so both are tested. `pw_dir`
    // points into `buf`, hence the copy below.
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

// The password database's home folder, asked once per user id and thread:
// each look-up reads /etc/passwd, and callers ask every frame. Kept per
// thread, so a forked child holds no lock; a child that changes its user id
// asks again.
std::optional<std::string> passwd_home() {
    struct Answer {
        uid_t uid;
        std::optional<std::string> home;
    };
    thread_local std::optional<Answer> cached;
    const uid_t uid = getuid();
    // A failed look-up is kept too, as an answer without a home, so it is not repeated for the
    // same user id.
    if (!cached || cached->uid != uid) cached = Answer{uid, lookup_passwd_home(uid)};
    return cached->home;
}

std::optional<Path> program_path() {
    std::error_code ec;
    Path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

std::optional<Path> program_folder(const System& sys) {
    // The parent of "/" is "/" itself, so without the relative-path test the root would pass as
    // the program's folder.
    if (!sys.program || !sys.program->has_relative_path()) return std::nullopt;
    Path parent = sys.program->parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
}

// One line's quoted value after '=', with shell backslash escapes undone.
std::optional<std::string> quoted_value(std::string_view rest) {
    if (rest.empty() || rest.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') return out;
        // Taking the next character as it stands keeps an escaped quote from ending the value.
        if (c == '\\' && i + 1 < rest.size()) c = rest[++i];
        out += c;
    }
    return std::nullopt;  // no closing quote
}

std::string_view skip_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The components that count for equality.
std::vector<Path> components(const Path& p) {
    std::vector<Path> out;
    bool first = true;
    for (const Path& part : p) {
        const std::string& s = part.native();
        // "/a//b/./" and "/a/b" both leave "/", "a", "b", while "./a" keeps its leading "." and
        // differs from "a". Nothing resolves "..", so "/a/../b" is not equal to "/b".
        if (s.empty() || (s == "." && !first)) continue;
        out.push_back(part);
        first = false;
    }
    return out;
}

}  // namespace

std::optional<Path> config_from(std::optional<std::string_view> xdg_config_home,
                                const std::optional<Path>& home) {
    if (xdg_config_home && !xdg_config_home->empty()) {
        Path p(*xdg_config_home);
        if (p.is_absolute()) return p;
    }
    if (home) return *home / ".config";
    return std::nullopt;
}

std::optional<Path> home_from(std::optional<std::string_view> home_env,
                              std::optional<std::string_view> passwd) {
    if (home_env && !home_env->empty()) return Path(*home_env);
    if (passwd && !passwd->empty()) return Path(*passwd);
    return std::nullopt;
}

std::optional<Path> downloads_from(std::string_view user_dirs, const std::optional<Path>& home) {
    constexpr std::string_view KEY = "XDG_DOWNLOAD_DIR";
    std::optional<Path> found;
    std::size_t pos = 0;
    // After a last line without a newline `pos` is one past the size, which ends the loop.
    while (pos <= user_dirs.size()) {
        std::size_t nl = user_dirs.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? user_dirs.size() : nl;
        std::string_view line = skip_blanks(user_dirs.substr(pos, end - pos));
        pos = end + 1;
        if (!line.starts_with(KEY)) continue;
        line = skip_blanks(line.substr(KEY.size()));
        // Turns away longer names that merely begin with the key, such as
        // "XDG_DOWNLOAD_DIRECTORY".
        if (line.empty() || line.front() != '=') continue;
        auto value = quoted_value(skip_blanks(line.substr(1)));
        if (!value) continue;
        std::string_view v = *value;
        // The character after "$HOME" is checked so that "$HOMEWORK/x" is not taken for a folder
        // under the home folder.
        if (v.starts_with("$HOME") && (v.size() == 5 || v[5] == '/')) {
            if (!home) continue;
            std::string_view rest = v.substr(5);
            while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
            // The slashes had to go first, because joining an absolute right side would replace
            // the home folder. With home "/home/a", "$HOME/Files" gives "/home/a/Files" and
            // "$HOME/" gives "/home/a".
            found = rest.empty() ? *home : *home / rest;
        } else if (v.starts_with('/')) {
            found = Path(v);
        }
    }
    return found;
}

System System::folders() {
    System sys;
    auto pw = passwd_home();
    sys.home = home_from(env("HOME"), pw ? std::optional<std::string_view>(*pw) : std::nullopt);
    // Needs `sys.home` settled already, as it is the fallback for the configuration folder.
    sys.config = config_from(env("XDG_CONFIG_HOME"), sys.home);
    sys.program = program_path();
    return sys;
}

System System::current() {
    System sys = folders();
    if (sys.config) {
        // When no text comes back `downloads` stays empty, and `downloads_dir` falls back to
        // "Downloads" under the home folder.
        if (auto text = base::read_text(*sys.config / "user-dirs.dirs", base::RECORD_CAP))
            sys.downloads = downloads_from(*text, sys.home);
    }
    return sys;
}

std::optional<Path> app_dir(const System& sys) {
    if (!sys.config) return std::nullopt;
    return *sys.config / "morvek";
}

std::optional<Path> cache_dir(const System& sys) {
    auto app = app_dir(sys);
    if (!app) return std::nullopt;
    return *app / "cache";
}

std::optional<Path> downloads_dir(const System& sys) {
    if (sys.downloads) return sys.downloads;
    if (sys.home) return *sys.home / "Downloads";
    return std::nullopt;
}

std::optional<Path> unpack_dir(const System& sys) {
    auto folder = program_folder(sys);
    if (!folder) return std::nullopt;
    return *folder / "KovendarAges";
}

std::vector<Path> install_roots(const System& sys) {
    std::vector<Path> out;
    if (sys.home) {
        out.push_back(*sys.home / "Games");
        out.push_back(*sys.home / "Downloads");
        out.push_back(*sys.home);
    }
    if (auto unpack = unpack_dir(sys)) out.push_back(*unpack);
    return out;
}

std::vector<Path> archive_dirs(const System& sys) {
    std::vector<Path> all;
    if (auto folder = program_folder(sys)) all.push_back(*folder);
    if (auto downloads = downloads_dir(sys)) all.push_back(*downloads);
    for (Path& p : install_roots(sys)) all.push_back(std::move(p));
    std::vector<Path> out;
    for (Path& p : all) {
        bool seen = false;
        // The first of two equal paths stays, so the order of `all` is kept. Without a configured
        // Downloads folder, for instance, `downloads_dir` and `install_roots` both give the one
        // under the home folder, and the second is dropped.
        for (const Path& q : out) seen = seen || same_path(p, q);
        if (!seen) out.push_back(std::move(p));
    }
    return out;
}

bool same_path(const Path& a, const Path& b) {
    return components(a) == components(b);
}

Insets safe_insets() {
    return INSETS;
}

void tidy_app_dir() {}

}  // namespace platform
