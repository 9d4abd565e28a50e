// Which folder holds the older game: what makes a folder an install, why a
// folder is not one, the places searched, the remembered folder, and the
// process-wide install folder in use.
//
// The system's answers come in as a `platform::System` and an environment
// reader (by default the running process's), so the rules can be exercised
// over made-up folders.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform.h"

namespace ka::install {

using Path = std::filesystem::path;

// Reads an environment variable; none when it is not set.
using Getenv = std::function<std::optional<std::string>(const std::string& name)>;
// The process environment.
std::optional<std::string> process_env(const std::string& name);

// A folder holding a folder "Maps_Rus" and a file "Rus_Units.ini", each name
// matched exact first, else in any ASCII letter case.
bool is_install(const Path& folder);
// "Maps_Rus/" when that is not a folder, "Rus_Units.ini" when that is not a
// file, in this order.
std::vector<std::string> missing(const Path& folder);
// "no such folder", or "missing " and the missing parts joined with ", ".
std::string why_not_install(const Path& folder);
// Whether a path relative to a game folder ("/"-separated) is part of what
// makes an install: anything under Maps_Rus and the five main tables.
bool is_install_path(std::string_view path);

// The program's folder when it is an install.
std::optional<Path> exe_dir(const platform::System& sys = platform::System::current());
// The remembered-path file "install" in $MORVEK_CONFIG_DIR when that is set,
// else in the program's configuration folder.
std::optional<Path> config_file(const platform::System& sys = platform::System::current(),
                                const Getenv& env = process_env);
// Writes `folder` as the whole remembered-path file; errors are ignored.
void remember(const std::optional<Path>& file, const Path& folder);

// The first install of: the environment's folder (remembered), the program's
// folder, the remembered folder, then a search of each root (remembered).
std::optional<Path> locate_with(const std::optional<Path>& from_env, const std::optional<Path>& exe,
                                const std::optional<Path>& remembered_file,
                                const std::vector<Path>& roots);
// The first install at most `depth` folder levels below `folder`, depth
// first, in byte order of the paths; links and dot-folders are not entered.
std::optional<Path> search(const Path& folder, unsigned depth);

// The lookup of the player's own copy: `locate_with` over MORVEK_KA_DIR, the
// program's folder, the remembered-path file and the search roots.
std::optional<Path> desktop_lookup(const platform::System& sys = platform::System::current(),
                                   const Getenv& env = process_env);
// The full location with its log lines.
std::optional<Path> locate(const platform::System& sys = platform::System::current(),
                           const Getenv& env = process_env);

// Lets the location search for the player's own copy; gives the earlier
// permission.
bool allow_player_copy();
// Whether the player's own copy may be searched for (initially false).
bool player_copy_allowed();

// The install folder in use, once one is found.
std::optional<Path> base_dir();
void set_base_dir(const Path& folder);
// Back to none found.
void clear_base_dir();

}  // namespace ka::install
