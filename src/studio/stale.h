// A package file changed outside the studio that does not parse (its
// methods are in reconcile.cpp).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace studio
