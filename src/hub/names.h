// The name rules with which the hub keeps names from catalogues, archives
// and manifests inside its folders.
#pragma once

#include <string>
#include <string_view>

#include "base/file_name.h"

namespace hub {

// A catalogue id: 1 to 64 bytes, each an ASCII letter, digit, "-" or "_".
bool safe_id(std::string_view id);

// A portable file name, by the program's one rule (`base::safe_file_name`).
inline bool safe_name(std::string_view name) {
    return base::safe_file_name(name);
}

// A mod's file name: "/"-separated parts, each a `safe_name`.
bool safe_mod_file_name(std::string_view name);

// A relative path inside a folder: not empty, no leading "/", no backslash,
// and no part between slashes empty, "..", or holding a colon ("." passes).
bool safe_path(std::string_view path);

}  // namespace hub
