// The map translation job.
#pragma once

#include <filesystem>

namespace translate::job {

// Whether the file's name has the form of a translated copy: a name holding
// some non-ASCII character, "_", then a language tag of 2 to 27 characters
// from a-z, 0-9 and "-", then an extension ("Замок_en.txt").
bool is_translated_file(const std::filesystem::path& path);

}  // namespace translate::job
