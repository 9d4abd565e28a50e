// A new package: a manifest, English and Russian texts and one small
// playable map, made in a folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace studio::newpkg {

// The package id of a folder name: lower-case ASCII letters and digits with
// single inner hyphens; "new-package" when nothing is left.
std::string slug(std::string_view name);

// Makes the package folder `parent`/`name` (the name trimmed) with its five
// starter files; the folder's path, or why not. The folder must not exist;
// on a failure what this call made is removed again.
base::Result<std::filesystem::path, std::string> create(const std::filesystem::path& parent,
                                                        std::string_view name);

}  // namespace studio::newpkg
