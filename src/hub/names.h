// The name rules with which the hub keeps names from catalogues, archives
// and manifests inside its folders.
#pragma once

#include <string_view>

#include "base/file_name.h"

namespace hub {

// A portable file name, by the program's one rule (`base::safe_file_name`).
inline bool safe_name(std::string_view name) {
    return base::safe_file_name(name);
}

}  // namespace hub
