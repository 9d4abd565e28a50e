// Stand-in for the language code's data-language prefix (replaced by
// ui::language::data_prefix): the file prefix of the chosen data language
// ("Eng", "Fra"), none for the older game's own Russian data. None unless a
// caller sets one.
#pragma once

#include <optional>
#include <string>

#include "local.h"

namespace standin::language {

inline constinit local::Local<std::optional<std::string>> DATA_PREFIX{
    [] { return std::optional<std::string>{}; }};

inline std::optional<std::string> data_prefix() {
    return DATA_PREFIX.slot();
}

}  // namespace standin::language
