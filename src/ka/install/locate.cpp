#include "ka/install/locate.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/install/lookup.h"
#include "runtime/diag.h"

namespace ka::install {
namespace {

namespace fs = std::filesystem;

constexpr const char* MAPS = "Maps_Rus";
constexpr const char* UNITS = "Rus_Units.ini";

std::atomic<bool> PLAYER_COPY_ALLOWED{false};

struct Base {
    std::mutex lock;
    std::optional<Path> folder;
};

Base& base() {
    static Base b;
    return b;
}

bool is_dir(const Path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool is_file(const Path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool maps_ok(const Path& folder) {
    const auto p = find_here(folder, MAPS);
    return p && is_dir(*p);
}

bool units_ok(const Path& folder) {
    const auto p = find_here(folder, UNITS);
    return p && is_file(*p);
}

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

std::optional<Path> env_folder(const Getenv& env) {
    auto v = env("MORVEK_KA_DIR");
    if (!v || v->empty()) return std::nullopt;
    return Path(*v);
}

std::optional<Path> read_remembered(const Path& file) {
    const auto read = base::read_regular(file, base::RECORD_CAP);
    if (!read) return std::nullopt;
    const std::string& text = *read;
    if (!base::unicode::is_valid(text)) return std::nullopt;
    const std::string_view folder = base::unicode::trim(text);
    // An empty path would name the working folder.
    if (folder.empty()) return std::nullopt;
    return Path(std::string(folder));
}

// The executable's folder, from its canonical path when that can be had.
std::optional<Path> program_folder(const platform::System& sys) {
    if (!sys.program) return std::nullopt;
    std::error_code ec;
    Path exe = fs::canonical(*sys.program, ec);
    if (ec) exe = *sys.program;
    Path parent = exe.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
}

}  // namespace

std::optional<std::string> process_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

bool is_install(const Path& folder) {
    return maps_ok(folder) && units_ok(folder);
}

std::vector<std::string> missing(const Path& folder) {
    std::vector<std::string> out;
    if (!maps_ok(folder)) out.push_back(std::string(MAPS) + "/");
    if (!units_ok(folder)) out.push_back(UNITS);
    return out;
}

std::string why_not_install(const Path& folder) {
    if (!is_dir(folder)) return "no such folder";
    std::string out = "missing ";
    const auto parts = missing(folder);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ", ";
        out += parts[i];
    }
    return out;
}

bool is_install_path(std::string_view path) {
    const std::string_view first = path.substr(0, path.find('/'));
    if (equal_ascii_nocase(first, MAPS)) return true;
    for (std::string_view name : {"_Global.ini", "Rus_Units.ini", "Rus_Spells.ini",
                                  "Rus_Artefacts.ini", "Rus_KovendarAges.ini"}) {
        if (equal_ascii_nocase(path, name)) return true;
    }
    return false;
}

std::optional<Path> exe_dir(const platform::System& sys) {
    auto folder = program_folder(sys);
    if (!folder || !is_install(*folder)) return std::nullopt;
    return folder;
}

std::optional<Path> config_file(const platform::System& sys, const Getenv& env) {
    if (auto dir = env("MORVEK_CONFIG_DIR")) return Path(*dir) / "install";
    if (auto app = platform::app_dir(sys)) return *app / "install";
    return std::nullopt;
}

void remember(const std::optional<Path>& file, const Path& folder) {
    if (!file) return;
    std::error_code ec;
    if (file->has_parent_path()) fs::create_directories(file->parent_path(), ec);
    // Through the atomic writer, so a reader never sees half a path.
    const auto written =
        base::write_atomically(*file, base::unicode::replace_invalid(folder.native()));
    if (!written) diag::log("install: the found folder is not remembered: " + written.error().text);
}

std::optional<Path> search(const Path& folder, unsigned depth) {
    if (is_install(folder)) return folder;
    if (depth == 0) return std::nullopt;
    std::vector<Path> kept;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::error_code kind_ec;
        const auto status = it->symlink_status(kind_ec);
        if (kind_ec || !fs::is_directory(status)) continue;
        const Path& p = it->path();
        if (p.filename().native().starts_with('.')) continue;
        kept.push_back(p);
    }
    std::sort(kept.begin(), kept.end());
    for (const Path& p : kept) {
        if (auto found = search(p, depth - 1)) return found;
    }
    return std::nullopt;
}

std::optional<Path> locate_with(const std::optional<Path>& from_env, const std::optional<Path>& exe,
                                const std::optional<Path>& remembered_file,
                                const std::vector<Path>& roots) {
    if (from_env) {
        if (is_install(*from_env)) {
            remember(remembered_file, *from_env);
            return from_env;
        }
        diag::log("install: MORVEK_KA_DIR=" + from_env->string() + " is not an install (" +
                  why_not_install(*from_env) + ")");
    }
    if (exe) return exe;
    if (remembered_file) {
        if (auto folder = read_remembered(*remembered_file)) {
            if (is_install(*folder)) return folder;
            diag::log("install: the remembered " + folder->string() + " is not an install (" +
                      why_not_install(*folder) + ")");
        }
    }
    for (const Path& root : roots) {
        if (auto found = search(root, 3)) {
            remember(remembered_file, *found);
            return found;
        }
    }
    return std::nullopt;
}

std::optional<Path> desktop_lookup(const platform::System& sys, const Getenv& env) {
    return locate_with(env_folder(env), exe_dir(sys), config_file(sys, env),
                       platform::install_roots(sys));
}

std::optional<Path> locate(const platform::System& sys, const Getenv& env) {
    if (!exe_dir(sys)) {
        if (auto folder = program_folder(sys)) {
            diag::log("install: the program's folder " + folder->string() + " is not an install (" +
                      why_not_install(*folder) + ")");
        }
    }
    const auto from_env = env_folder(env);
    const auto unpack = platform::unpack_dir(sys);
    std::optional<Path> found;
    if (from_env) {
        if (is_install(*from_env)) {
            remember(config_file(sys, env), *from_env);
            found = from_env;
        } else {
            found = desktop_lookup(sys, env);
        }
    } else if (unpack && is_install(*unpack)) {
        found = unpack;
    } else if (player_copy_allowed()) {
        found = desktop_lookup(sys, env);
    }
    if (found) {
        diag::log("install: " + found->string());
    } else {
        diag::log("install: none found (set MORVEK_KA_DIR, or put Morvek into the game folder)");
    }
    return found;
}

bool allow_player_copy() {
    return PLAYER_COPY_ALLOWED.exchange(true);
}

bool player_copy_allowed() {
    return PLAYER_COPY_ALLOWED.load();
}

std::optional<Path> base_dir() {
    Base& b = base();
    const std::lock_guard lock(b.lock);
    return b.folder;
}

void set_base_dir(const Path& folder) {
    Base& b = base();
    const std::lock_guard lock(b.lock);
    b.folder = folder;
}

void clear_base_dir() {
    Base& b = base();
    const std::lock_guard lock(b.lock);
    b.folder.reset();
}

}  // namespace ka::install
