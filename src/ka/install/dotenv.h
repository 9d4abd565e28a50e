// Settings from ".env" files: at start-up their MORVEK_* assignments go into
// the process environment, never overriding what is already set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform.h"

namespace ka::install {

// The environment the loader reads and changes.
class Environment {
  public:
    virtual ~Environment() = default;
    // Whether the variable is set, to any value (an empty one included).
    virtual bool has(const std::string& key) const = 0;
    virtual void set(const std::string& key, const std::string& value) = 0;
};

// The process environment. Changing it races with reading it on other
// threads, so it is changed only before they start.
Environment& process_environment();

struct Assignment {
    std::string key;
    std::string value;
    bool operator==(const Assignment&) const = default;
};

// One line of a .env file: none for a comment, a line without "=" or with an
// empty key.
std::optional<Assignment> parse_dotenv_line(std::string_view line);

// ".env" in the working folder, then ".env" beside the program when its
// folder is known.
std::vector<std::filesystem::path> dotenv_candidates(
    const platform::System& sys = platform::System::current());

// The most a .env file is read up to: a file of settings lines, so only a
// wrong file reaches it.
inline constexpr std::uint64_t DOTENV_CAP = std::uint64_t{1} << 20;

// Reads each readable UTF-8 candidate in order (a regular file within
// DOTENV_CAP; anything else is passed over at once) and sets the MORVEK_*
// variables it assigns that `env` lacks (the first assignment of a key wins),
// logging what it does without showing secret-looking values.
void load_dotenv(const std::vector<std::filesystem::path>& candidates, Environment& env);
// The same over the process environment and the usual candidates. Called on
// the main thread at start-up, after the log is started and before any other
// thread runs.
void load_dotenv();

}  // namespace ka::install
