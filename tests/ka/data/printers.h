// Readable test output for the tables' value types.
#pragma once

#include <ostream>

#include "ka/data/bonus.h"

namespace ka::data {
inline void PrintTo(const Bonus& b, std::ostream* os) {
    *os << b.debug();
}
}  // namespace ka::data
