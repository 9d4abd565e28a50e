// Small helpers the wire tests share.
#pragma once

#include <string>
#include <string_view>

#include "support/support.h"
#include "wire/error.h"
#include "wire/wire.h"

namespace wire_test {

// "ok", or the error's text.
inline std::string outcome(const morvek_wire::Checked& c) {
    return c ? "ok" : morvek_wire::error::text(c.error());
}

inline std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// A golden text of tests/data/wire/seeds/.
inline std::string seed(const std::string& name) {
    return testing_support::read_file(testing_support::data_path("wire/seeds/" + name));
}

}  // namespace wire_test
