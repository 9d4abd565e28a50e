// Helpers for tests of saved records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record/record.h"

namespace testing_support {

// The reader's message for `text` read as T, or "" when it reads.
template <class T>
std::string error_of(std::string_view text) {
    auto r = record::from_text<T>(text);
    return r ? std::string() : record::message(r.error());
}

// `text` read as T; a failed read fails the test and gives T{}.
template <class T>
T read_ok(std::string_view text) {
    auto r = record::from_text<T>(text);
    EXPECT_TRUE(r) << text << ": " << record::message(r.error());
    return r ? *r : T{};
}

}  // namespace testing_support
