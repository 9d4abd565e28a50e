// A screen picture written as PNG through the platform layer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ui/core/host.h"

namespace ui {

// The platform layer's PNG export; the error text, or none.
std::optional<std::string> write_png(const Picture& picture, const std::filesystem::path& path);

}  // namespace ui
