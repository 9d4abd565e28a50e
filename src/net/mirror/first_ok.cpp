/*
 * Tries a list of addresses one after another until one returns a body that `parse` accepts, with
 * held-back hosts moved to the end. A failed fetch and a rejected body are handled alike.
 */
#include "net/mirror/first_ok.h"

#include <fmt/format.h>

#include "net/mirror/pauses.h"
#include "runtime/diag.h"

namespace mirror::detail {

base::Result<std::pair<std::string, update::Bytes>, std::string> first_ok(
    std::string_view label, const std::vector<std::string>& addresses,
    const std::function<std::optional<std::string>(const update::Bytes&)>& parse,
    const update::Cancel& cancel) {
    constexpr std::uint32_t LIMIT_SECONDS = 20;
    std::string last = "no address";
    auto [usable, held] = usable_first(addresses);
    // Held-back addresses are still tried, after the others, so a paused host can serve when
    // nothing else does.
    usable.insert(usable.end(), std::make_move_iterator(held.begin()),
                  std::make_move_iterator(held.end()));
    for (auto& address : usable) {
        auto body = update::fetch(address, LIMIT_SECONDS, std::nullopt, cancel);
        std::optional<std::string> error;
        // A stop by the caller says nothing about the address, so the loop ends here instead of
        // trying the next.
        if (!body && body.error() == update::CANCELLED) return base::err(std::move(body.error()));
        if (!body) {
            error = std::move(body.error());
        } else {
            error = parse(*body);
        }
        if (error) {
            diag::log(fmt::format("{}: {}: {}", label, address, *error));
            last = std::move(*error);
            continue;
        }
        diag::log(fmt::format("{}: from {}", label, address));
        return std::pair{std::move(address), std::move(*body)};
    }
    return base::err(std::move(last));
}

}  // namespace mirror::detail
