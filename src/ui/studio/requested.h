// The studio asked for on the command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace ui::studio {

inline constexpr const char* EXAMPLE_PACKAGE = "examples/packs/hello-story";

// `--studio` in the arguments (program name first): none when absent; the
// following argument as the package folder when there is one not beginning
// with "--"; else the example package when `exists` finds it; else the error
// text for the standard error stream.
std::optional<base::Result<std::string, std::string>> requested(
    const std::vector<std::string>& args, const std::function<bool(const std::string&)>& exists);
std::optional<base::Result<std::string, std::string>> requested(
    const std::vector<std::string>& args);

}  // namespace ui::studio
