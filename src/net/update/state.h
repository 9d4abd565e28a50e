// The self-updater's one status, the running program's path, and whether
// this install may update itself at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "net/update/feed.h"

namespace update {

struct Status {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    struct UpToDate {
        bool operator==(const UpToDate&) const = default;
    };
    struct CheckFailed {
        std::string why;
        bool operator==(const CheckFailed&) const = default;
    };
    struct Available {
        Release release;
        bool operator==(const Available&) const = default;
    };
    struct Downloading {
        Release release;
        bool operator==(const Downloading&) const = default;
    };
    struct Installed {
        Release release;
        bool operator==(const Installed&) const = default;
    };
    // Handed to a system installer that the player confirms; not reached on
    // this platform.
    struct AwaitingInstaller {
        Release release;
        bool operator==(const AwaitingInstaller&) const = default;
    };
    struct InstallFailed {
        Release release;
        std::string why;
        bool operator==(const InstallFailed&) const = default;
    };
    using Value = std::variant<Idle, Checking, UpToDate, CheckFailed, Available, Downloading,
                               Installed, AwaitingInstaller, InstallFailed>;
    Value value;

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    // The release of the four states that hold one.
    const Release* release() const;
    bool operator==(const Status&) const = default;
};

// A whole copy of the status (Idle at start).
Status status();
// Replaces the status.
void set(Status s);
// The same as set, for staged scenes.
void pretend(Status s);

// The running program file (/proc/self/exe), looked up once.
const std::optional<std::filesystem::path>& program();

namespace managed {
// "marker", "itch", "steam", "flatpak" or "snap" when a store or a package
// system keeps the program at `program` up to date.
std::optional<std::string> managed_by(const std::optional<std::filesystem::path>& program);
std::optional<std::string> managed_by();
}  // namespace managed

// Whether a folder of the program's path is named exactly "target", or a
// CMake build tree (a CMakeCache.txt) holds the program's folder.
bool in_build_folder(const std::filesystem::path& program);

// MORVEK_UPDATE_AS set (any value), else not managed, the program known and
// not in a build folder. The "managed by" line is logged once a process.
bool enabled();
bool enabled(const std::optional<std::filesystem::path>& program);

// Follows a release handed to a system installer; nothing on this platform.
void poll_installer();

namespace testing {
// Replaces the running program's path (none: the real one again).
void set_program(std::optional<std::filesystem::path> path);
void reset_program();
}  // namespace testing

}  // namespace update
