// Where the program keeps and looks for things on the player's machine.
//
// Every operation only computes paths from what the system reports; none
// touches the disk. Each takes the system's answers as a `System` (by default
// the running system's), so the rules can be exercised with made-up folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Path = std::filesystem::path;

// What the system reports; an absent field is a folder the system cannot give.
struct System {
    std::optional<Path> config;     // the user's configuration folder
    std::optional<Path> home;       // the user's home folder
    std::optional<Path> downloads;  // the user's Downloads folder
    std::optional<Path> program;    // the running program file

    // Asks the running system: $XDG_CONFIG_HOME or ~/.config, $HOME (or the
    // password database), XDG_DOWNLOAD_DIR from user-dirs.dirs, /proc/self/exe.
    static System current();
    // All but `downloads`, as `current` gives them, with no file read: for
    // callers that ask every frame. The environment is read on every call.
    static System folders();
};

// The rules behind System::current, each from the raw values it reads.
// An empty or relative $XDG_CONFIG_HOME is ignored (then home/.config).
std::optional<Path> config_from(std::optional<std::string_view> xdg_config_home,
                                const std::optional<Path>& home);
// $HOME when set and not empty, else the password database's home folder.
std::optional<Path> home_from(std::optional<std::string_view> home_env,
                              std::optional<std::string_view> passwd_home);
// XDG_DOWNLOAD_DIR from the text of a user-dirs.dirs file ("$HOME/..." or an
// absolute path in double quotes; the last such line wins).
std::optional<Path> downloads_from(std::string_view user_dirs, const std::optional<Path>& home);

std::optional<Path> app_dir(const System& sys = System::folders());
std::optional<Path> cache_dir(const System& sys = System::folders());
std::optional<Path> downloads_dir(const System& sys = System::current());
std::optional<Path> unpack_dir(const System& sys = System::folders());
std::vector<Path> install_roots(const System& sys = System::folders());
std::vector<Path> archive_dirs(const System& sys = System::current());

// Paths equal component by component: repeated separators, a trailing
// separator and "." components (other than a leading one) do not count.
bool same_path(const Path& a, const Path& b);

// The screen's safe-area insets in pixels; all zero on the desktop.
struct Insets {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool operator==(const Insets&) const = default;
};
Insets safe_insets();

// Tidies the program's own folder of what earlier versions left; nothing is
// left to tidy on this platform, so it returns at once.
void tidy_app_dir();

}  // namespace platform
