// For the stream readers' sources only: takes the value of a read, or returns
// its error text from the enclosing function.
#pragma once

#include <utility>

#define RECORDING_TRY(name, expr)                                       \
    auto name##_read = (expr);                                          \
    if (!name##_read) return base::err(std::move(name##_read.error())); \
    auto name = std::move(*name##_read)
