// Files changed outside the studio: the unparsable file record and the line
// comparison of the studio's text with the disk's (the workspace's side is
// in reconcile.cpp as `Workspace` methods).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"

namespace studio {

// A package text file that does not parse; the screens show its last good
// state meanwhile.
struct Stale {
    std::string path;
    std::string message;
    std::uint32_t line = 0;  // 1-based

    pack::diag::Diagnostic diagnostic() const;
    // "stale: {path} line {line}: {message}".
    std::string banner() const;

    bool operator==(const Stale&) const = default;
};

namespace reconcile {

// The two texts compared line by line (Myers) as a unified diff from
// "studio" to "disk" with three lines of context; empty for equal texts.
std::string unified(std::string_view studio, std::string_view disk);

// The diff's lines as a conflict shows them: line ends (and a carriage
// return before one) removed, no empty last line.
std::vector<std::string> diff_lines(std::string_view studio, std::string_view disk);

}  // namespace reconcile

}  // namespace studio
