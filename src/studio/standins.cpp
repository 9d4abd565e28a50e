/*
 * Gives fixed answers: `compile_drawn` and `unreached` ignore their arguments and return an empty
 * optional, which is not the same as an empty list, while `check` copies the report's items.
 */
#include "studio/standins.h"

#include "pack/load/package.h"

namespace studio::standins {

std::optional<Compiled> compile_drawn(const pack::load::Package&, const ka::install::KaInstall&,
                                      const std::string&, const std::string&) {
    return std::nullopt;
}

std::vector<pack::diag::Diagnostic> check(const pack::load::Package& package) {
    return package.report.items;
}

std::optional<std::vector<Site>> unreached(const pack::load::Package&, const std::string&) {
    return std::nullopt;
}

}  // namespace studio::standins
