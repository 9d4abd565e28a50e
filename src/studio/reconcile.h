// Files changed outside the studio: the line comparison of the studio's text
// with the disk's (the unparsable file record is in stale.h; the workspace's
// side is in reconcile.cpp as `Workspace` methods).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "studio/stale.h"

namespace studio {

namespace reconcile {

// The two texts compared line by line (Myers) as a unified diff from
// "studio" to "disk" with three lines of context; empty for equal texts.
std::string unified(std::string_view studio, std::string_view disk);

// The diff's lines as a conflict shows them: line ends (and a carriage
// return before one) removed, no empty last line.
std::vector<std::string> diff_lines(std::string_view studio, std::string_view disk);

}  // namespace reconcile

}  // namespace studio
