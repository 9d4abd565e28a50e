/*
 * Puts the package check in front of `compile_map`, so that a package with an error is never
 * compiled. On success the report is dropped, and its warnings do not reach the caller.
 */
#include "pack/open/with.h"

#include <algorithm>

#include "pack/check/check.h"

namespace pack::compile {

Outcome<Compiled> compile_with(const load::Package& package, const KaTables& tables,
                               std::string_view lang, std::string_view map_id,
                               const check::Glyphs* glyphs) {
    diag::Report report = check::check(package, glyphs);
    if (std::any_of(report.items.begin(), report.items.end(),
                    [](const diag::Diagnostic& d) { return d.severity == diag::Severity::Error; }))
        return base::err(std::move(report));
    return compile_map(package, tables, lang, map_id);
}

}  // namespace pack::compile
