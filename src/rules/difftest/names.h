// The names the harness writes for the rules' refusals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "record/names.h"

namespace difftest {

// An enumeration value's variant name.
template <class E>
std::string_view name_of(E e) {
    return record_names(static_cast<const E*>(nullptr)).items[static_cast<std::size_t>(e)];
}

}  // namespace difftest
