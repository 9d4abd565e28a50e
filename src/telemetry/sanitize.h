// Path cleaning for crash reports: every user path in a text replaced by
// "<home>", "<ka>", "<saves>" or "<mod>" before it leaves the machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telemetry::sanitize {

class Paths {
  public:
    // Each folder given, without its trailing separators, in its own, the
    // forward-slash and the backslash form; longest first. `mods` are the
    // folders of packages, wherever they lie.
    static Paths make(const std::optional<std::filesystem::path>& home,
                      const std::optional<std::filesystem::path>& ka,
                      const std::optional<std::filesystem::path>& saves,
                      const std::vector<std::filesystem::path>& mods = {});

    // Every listed path replaced by its placeholder, A-Z matched either case.
    std::string clean(std::string_view text) const;

    const std::vector<std::pair<std::string, std::string>>& list() const { return list_; }
    bool operator==(const Paths&) const = default;

  private:
    std::vector<std::pair<std::string, std::string>> list_;  // (text, placeholder)
};

}  // namespace telemetry::sanitize
