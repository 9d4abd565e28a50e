/*
 * Holds what the updater shares across threads: its status and the program's path, each behind its
 * own lock. It also decides whether this install may update itself. enabled() asks managed_by()
 * for signs of a store or package system, then in_build_folder() for signs of a development build;
 * either one turns updates off unless the override variable is set.
 */
#include "net/update/state.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>

#include "base/utf8.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace update {

namespace fs = std::filesystem;

namespace {

struct Shared {
    std::mutex lock;
    Status value;
};

Shared& shared() {
    static Shared s;
    return s;
}

struct ProgramCell {
    std::mutex lock;
    bool looked = false;
    std::optional<fs::path> path;
};

ProgramCell& program_cell() {
    static ProgramCell c;
    return c;
}

// A variable that is set to valid UTF-8.
std::optional<std::string_view> env(const char* name) {
    // A variable set to an empty string still counts as set; callers that need text check for it
    // themselves.
    const char* v = std::getenv(name);
    if (!v || !base::unicode::is_valid(v)) return std::nullopt;
    return std::string_view(v);
}

bool is_regular(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Whether `path` lies under `folder`, by whole components.
bool lies_under(const fs::path& path, const fs::path& folder) {
    // Comparing components keeps "/app2/x" from counting as under "/app". An empty folder would
    // match every path, which is why the SNAP value is checked for being empty first.
    auto p = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;  // a trailing separator
        if (p == path.end() || *p != part) return false;
        ++p;
    }
    return true;
}

bool has_component(const fs::path& path, std::string_view name) {
    // The file name is left out, so a program that is itself called "target" does not match.
    const fs::path folder = path.parent_path();
    for (const auto& part : folder) {
        if (part == name) return true;
    }
    return false;
}

}  // namespace

// The pointer reaches into this Status, so the object must outlive its use: keep the copy from
// status() in a variable first. Null means the state carries no release.
const Release* Status::release() const {
    if (const auto* a = get<Available>()) return &a->release;
    if (const auto* d = get<Downloading>()) return &d->release;
    if (const auto* i = get<Installed>()) return &i->release;
    if (const auto* w = get<AwaitingInstaller>()) return &w->release;
    if (const auto* f = get<InstallFailed>()) return &f->release;
    return nullptr;
}

Status status() {
    Shared& s = shared();
    const std::lock_guard guard(s.lock);
    return s.value;
}

void set(Status next) {
    Shared& s = shared();
    // Declared outside the locked block so that the previous status, with its strings and notes,
    // is destroyed after the lock is released.
    Status old;
    {
        const std::lock_guard guard(s.lock);
        old = std::exchange(s.value, std::move(next));
    }
}

void pretend(Status s) {
    set(std::move(s));
}

const std::optional<fs::path>& program() {
    ProgramCell& c = program_cell();
    const std::lock_guard guard(c.lock);
    // A path that was not found is remembered too. Keeping the first answer matters after a swap,
    // when the running file has been renamed but restart() needs the original path.
    if (!c.looked) {
        c.path = platform::System::current().program;
        c.looked = true;
    }
    return c.path;
}

namespace testing {
void set_program(std::optional<fs::path> path) {
    ProgramCell& c = program_cell();
    const std::lock_guard guard(c.lock);
    c.path = std::move(path);
    c.looked = true;
}
void reset_program() {
    ProgramCell& c = program_cell();
    const std::lock_guard guard(c.lock);
    c.path.reset();
    c.looked = false;
}
}  // namespace testing

namespace managed {

std::optional<std::string> managed_by(const std::optional<fs::path>& program) {
    if (!program) return std::nullopt;
    const fs::path folder = program->parent_path();
    if (is_regular(folder / "morvek-managed")) return "marker";
    if (is_folder(folder / ".itch") || is_folder(folder.parent_path() / ".itch")) return "itch";
    if (is_regular(folder / "steam_appid.txt")) return "steam";
    // Child processes inherit environment variables, so a variable alone proves little; the
    // program's path has to agree with it.
    if (env("SteamAppId") && has_component(*program, "steamapps")) return "steam";
    if (env("FLATPAK_ID") && lies_under(*program, "/app")) return "flatpak";
    if (const auto snap = env("SNAP"); snap && !snap->empty() && lies_under(*program, *snap))
        return "snap";
    return std::nullopt;
}

std::optional<std::string> managed_by() {
    return managed_by(program());
}

}  // namespace managed

bool in_build_folder(const fs::path& program) {
    if (has_component(program, "target")) return true;
    std::error_code ec;
    // For "/w/build/bin/morvek" this looks in "/w/build/bin", "/w/build", "/w" and "/". The root
    // is its own parent, hence the break; a relative path ends at the empty one.
    for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::exists(folder / "CMakeCache.txt", ec)) return true;
        if (folder == folder.root_path()) break;
    }
    return false;
}

bool enabled(const std::optional<fs::path>& program) {
    // Read directly and not through env(), so that even a value that is not valid UTF-8 counts.
    if (std::getenv("MORVEK_UPDATE_AS")) return true;
    if (const auto name = managed::managed_by(program)) {
        static std::once_flag noted;
        std::call_once(noted, [&] { diag::log("update: managed by " + *name + ", skipped"); });
        return false;
    }
    if (!program) return false;
    return !in_build_folder(*program);
}

bool enabled() {
    return enabled(program());
}

void poll_installer() {
    // No system installer takes a release on this platform.
}

}  // namespace update
