// Stand-ins for the package compiler and the package checks until they land:
// the compiled map and the unreached site as the compiler's and the reach
// search's own records, a compile that gives no result, a check that reports the parse's own
// problems and an unreached search that gives no answer. Each goes when its real one comes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pack/compile/compile.h"
#include "pack/diag/diag.h"
#include "pack/reach/reach.h"

namespace pack::load {
struct Package;
}
namespace ka::install {
struct KaInstall;
}

namespace studio::standins {

// The package compiler's compiled map, as the real build will install it.
using Compiled = pack::compile::Compiled;

// The package checks' place the hero cannot reach on foot.
using Site = pack::reach::Site;

// The fast compile of a map; none until the compiler lands.
std::optional<Compiled> compile_drawn(const pack::load::Package& package,
                                      const ka::install::KaInstall& install,
                                      const std::string& lang, const std::string& map);
// The package check: the parse's own problems.
std::vector<pack::diag::Diagnostic> check(const pack::load::Package& package);
// The sites of the decoded terrain the hero cannot reach; no answer yet.
std::optional<std::vector<Site>> unreached(const pack::load::Package& package,
                                           const std::string& map);

}  // namespace studio::standins
