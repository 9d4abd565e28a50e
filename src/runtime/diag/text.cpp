/*
 * Forwards diagnostic text checks, trimming and escaping to the base helpers; both escaping forms
 * pass the same nul, del and utf8 options, while `escaped` turns `quote` off.
 */
#include "runtime/diag/text.h"

#include "base/escape.h"
#include "base/utf8.h"

namespace diag::text {

bool valid_utf8(std::string_view s) {
    return base::unicode::is_valid(s);
}

std::string_view trim(std::string_view s) {
    return base::unicode::trim(s);
}

std::string quoted(std::string_view s) {
    return base::quoted(s, {.nul = true, .del = true, .utf8 = true});
}

std::string escaped(std::string_view s) {
    return base::escaped(s, {.quote = false, .nul = true, .del = true, .utf8 = true});
}

}  // namespace diag::text
