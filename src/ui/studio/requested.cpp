/*
 * Looks for the studio flag in the arguments and settles on a package folder; the shorter overload
 * hands the longer one a real directory test.
 */
#include "ui/studio/requested.h"

#include <filesystem>

namespace ui::studio {

std::optional<base::Result<std::string, std::string>> requested(
    const std::vector<std::string>& args, const std::function<bool(const std::string&)>& exists) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--studio") continue;
        if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[i + 1];
        if (exists(EXAMPLE_PACKAGE)) return std::string(EXAMPLE_PACKAGE);
        return base::err(std::string("--studio: name a package folder (") + EXAMPLE_PACKAGE +
                         " is not here)");
    }
    return std::nullopt;
}

std::optional<base::Result<std::string, std::string>> requested(
    const std::vector<std::string>& args) {
    return requested(args, [](const std::string& folder) {
        // With an error code passed in, is_directory reports failure as false instead of throwing,
        // so an unreadable folder counts as absent.
        std::error_code ec;
        return std::filesystem::is_directory(folder, ec);
    });
}

}  // namespace ui::studio
