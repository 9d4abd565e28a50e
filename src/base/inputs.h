// The files this process has read and the folders it reads from as it needs
// them, noted where they are opened (every file `open_regular` opens, and so
// `read_regular` reads; an install's folders where the install is loaded), so
// that a writer can refuse to put an output in the place of one of them.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace base::inputs {

// A file opened to be read (its metadata, as fstat gives it).
void note(const struct stat& st);
// A folder whose files are read whenever they are needed (an install's
// tables, maps, pictures and sounds): every file below it counts as read.
// A folder that is not there is not noted.
void note_folder(const std::filesystem::path& folder);

// Whether `path`, its links followed, is a file noted as read or a file below
// a noted folder, by device and inode. A path with nothing there is none.
bool holds(const std::filesystem::path& path);

}  // namespace base::inputs
