// Results that hold either a value or an error value.
#pragma once

#include <tl/expected.hpp>

namespace base {

template <class T, class E>
using Result = tl::expected<T, E>;

using tl::unexpected;

// Shorthand for returning an error: `return base::err(KaError::Truncated);`
template <class E>
auto err(E&& e) {
    return tl::unexpected<std::decay_t<E>>(std::forward<E>(e));
}

}  // namespace base
