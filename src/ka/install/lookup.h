// Named files inside a game folder, found in any ASCII letter case, with the
// mod overlay: a mod's folder registered over a base install falls back to
// the same relative place in the base for every file it lacks.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/error.h"
#include "ka/files.h"

namespace ka::install {

using Path = std::filesystem::path;

// Registers `base` as the fallback of `overlay`, replacing an earlier
// registration of the same overlay folder. Pairs are never removed.
void set_overlay(const Path& overlay, const Path& base);

// The base folder's counterpart of `folder` when a registered overlay folder
// leads it (the first such registration); none otherwise.
std::optional<Path> overlay_fallback(const Path& folder);

// `name` inside `folder`: the exact spelling when it exists, else the first
// listed entry equal to it ignoring ASCII letter case. A name that is "..",
// holds "/" or a NUL byte is refused as not found.
base::Result<Path, KaError> find_here(const Path& folder, std::string_view name);

// `find_here`, then the overlay fallback of `folder` (chained); on failure
// the error of `folder` itself.
base::Result<Path, KaError> find(const Path& folder, std::string_view name);

// Each non-empty piece of `relative` (split at "/" only; "\" is part of a
// name) resolved with `find` below `root`. A path of only slashes gives the
// root.
base::Result<Path, KaError> find_path(const Path& root, std::string_view relative);

// The entries of `folder` followed by those of its fallback folder whose
// ASCII-lowercased names it lacks.
base::Result<std::vector<Path>, KaError> read_dir_overlaid(const Path& folder);

// The lookup above as a `files::Files`, for the readers that take one. Its
// relative names are first checked with `files::safe_parts`.
const files::Files& lookup();

}  // namespace ka::install
