// Reading a whole file a user names, with the system's reason on failure.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace ui {

// The regular file's bytes, at most `cap` of them, or the reason it is not
// read: the system's error text ("No such file or directory", "Is a
// directory"), "not a regular file" for a pipe or a device (never waited
// on), "the file is too long" past `cap` (told by its size before a byte is
// read).
base::Result<std::string, std::string> read_whole_file(const std::string& path, std::uint64_t cap);

// A reader's reason as the player reads it: the bounded reader's own texts
// ("not a regular file", "the file is too long") in the player's language,
// any other (the system's) as it is.
std::string reason_text(const std::string& why);

}  // namespace ui
