/*
 * Renders a wire error as one line of text with one lambda per alternative of the variant, so an
 * alternative added without its own lambda fails to compile.
 */
#include "wire/error.h"

#include <fmt/format.h>

#include "base/overload.h"

namespace morvek_wire::error {

std::string text(const WireError& e) {
    return std::visit(
        base::Overload{
            [](const Empty& v) { return fmt::format("{}: empty", v.field); },
            [](const TooLong& v) {
                return fmt::format("{}: {} is over the limit {}", v.field, v.found, v.limit);
            },
            [](const TooLarge& v) {
                // Reads the same as a TooLong; only the variant's type tells a length from a
                // number.
                return fmt::format("{}: {} is over the limit {}", v.field, v.found, v.limit);
            },
            [](const Invalid& v) { return fmt::format("{}: {}", v.field, v.reason); },
            [](const Frame& v) { return fmt::format("framed body: {}", v.reason); },
            [](const Json& v) { return fmt::format("json: {}", v.message); },
        },
        e);
}

}  // namespace morvek_wire::error
