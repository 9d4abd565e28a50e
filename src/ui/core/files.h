// Reading a whole file with the system's reason on failure.
#pragma once

#include <string>

#include "base/result.h"

namespace ui {

// The file's bytes, or the system's error text ("No such file or directory",
// "Is a directory").
base::Result<std::string, std::string> read_whole_file(const std::string& path);

}  // namespace ui
