// The command-line exporter of a map's scenario picture:
//   morvek --map-picture MAP.KAm OUT.png
// Run by the process entry before the log, the settings or a window exist.
// A regular file at OUT (or none), a link's target too, is replaced only by
// the whole PNG, keeping its mode and owner, or, where it cannot be replaced
// (its folder or a sticky folder refuses it, a file mounted on its own),
// written into with the PNG whole or left as it was; a device or a pipe with
// a reader is written into, opened once at the end of the links looked at,
// and only when it is still the one looked at (see base::open_looked_at); a
// pipe with no reader or a folder is refused at once, as is a link another
// user made in a shared folder (see base::link_target).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace hub {

// None when the first argument (the program's own name left out) is not
// "--map-picture"; else the exit code: 0 written, 1 an error (its line on
// `err`), 2 a map without a scenario picture (no output).
std::optional<int> export_cli(const std::vector<std::string>& args, std::FILE* err = stderr);

}  // namespace hub
