// The first address of a list that answers with a body that parses.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "net/http/requests.h"

namespace mirror {

template <class T>
struct Served {
    T value;
    std::string address;  // the address that served it
    update::Bytes body;   // its raw body
};

namespace detail {
// Tries the addresses, usable hosts first, each with a plain GET of 20 s;
// `parse` gives an error text or none (having kept the value). The address
// and body that parsed, or the last error ("no address" for an empty list);
// `CANCELLED` (curl.h) at once when `cancel` says stop.
base::Result<std::pair<std::string, update::Bytes>, std::string> first_ok(
    std::string_view label, const std::vector<std::string>& addresses,
    const std::function<std::optional<std::string>(const update::Bytes&)>& parse,
    const update::Cancel& cancel);
}  // namespace detail

// `parse` turns a body into base::Result<T, std::string>. Logs
// "{label}: {address}: {error}" for each failed address and
// "{label}: from {address}" for the one that served; a cancelled try is not
// logged.
template <class Parse>
auto first_ok(std::string_view label, const std::vector<std::string>& addresses, Parse&& parse,
              const update::Cancel& cancel = {})
    -> base::Result<Served<typename std::invoke_result_t<Parse&, const update::Bytes&>::value_type>,
                    std::string> {
    using T = typename std::invoke_result_t<Parse&, const update::Bytes&>::value_type;
    std::optional<T> value;
    auto found = detail::first_ok(
        label, addresses,
        [&](const update::Bytes& body) -> std::optional<std::string> {
            auto parsed = parse(body);
            if (!parsed) return std::move(parsed.error());
            value.emplace(std::move(*parsed));
            return std::nullopt;
        },
        cancel);
    if (!found) return base::err(std::move(found.error()));
    return Served<T>{std::move(*value), std::move(found->first), std::move(found->second)};
}

}  // namespace mirror
