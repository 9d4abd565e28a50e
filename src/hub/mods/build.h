// Laying a mod's layers over the base game in a fresh folder: the base tree
// hard-linked, the layers' files copied over it lowest first, names matched
// ignoring ASCII case, and every picture in one form only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace hub::mods {

// One layer's files: (stored relative path, full path), in `mod_files` order.
using LayerSource = std::vector<std::pair<std::string, std::filesystem::path>>;

// Makes `to` a hard link to the file `from` (a symbolic link followed to its
// target); false when it cannot.
using Linker =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
bool hard_link(const std::filesystem::path& from, const std::filesystem::path& to);

// Fills `target` (missing or empty) with the base tree, then each layer in
// chain order: a layer's file takes the spelling of what is placed at its
// case-folded path and replaces it (a link into the base is removed, never
// written through). A base file that cannot be linked is left out. On an
// error the target keeps what was made so far.
base::Result<void, std::string> build(const std::filesystem::path& base,
                                      const std::vector<LayerSource>& layers,
                                      const std::filesystem::path& target,
                                      const Linker& link = hard_link);

}  // namespace hub::mods
