// The UTF-8 helpers of the text modules, under the names they use: reading is
// lossy here, a stray byte reading as U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/utf8.h"

namespace i18n::unicode {

using base::unicode::append;
using base::unicode::is_white_space;
using base::unicode::REPLACEMENT;
using base::unicode::trim;

// Decodes the character that starts at `pos` and moves `pos` past it. A byte
// that does not start a well-formed sequence (overlong forms and surrogates
// included) reads as U+FFFD and takes one byte.
inline char32_t next(std::string_view s, std::size_t& pos) {
    return base::unicode::next_lossy(s, pos);
}

}  // namespace i18n::unicode
