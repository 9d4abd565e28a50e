/*
 * Keeps one process-wide table of function pointers; install_scripts overwrites it whole, and
 * scripts() takes a set run_script as the sign that it is filled.
 */
#include "rules/game/scripts.h"

#include "base/panic.h"

namespace rules::game {
namespace {
constinit Scripts TABLE{};
}  // namespace

void install_scripts(const Scripts& table) {
    TABLE = table;
}

const Scripts& scripts() {
    base::check(TABLE.run_script != nullptr, "the script table is not filled");
    return TABLE;
}

}  // namespace rules::game
