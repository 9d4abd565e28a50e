// One input through the harness's action reader, as a whole list and line by
// line. Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "rules/difftest/actions.h"

namespace action_list_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "action list fuzz: %s\n", what);
    std::abort();
}

// An action that reads writes a line that reads back equal.
inline void check_line(std::string_view line) {
    const auto action = difftest::read_action(line);
    if (!action) {
        require(!action.error().empty(), "an error has a message");
        return;
    }
    const auto back = difftest::read_action(difftest::action_text(*action));
    require(back.has_value(), "a written action reads back");
    require(*back == *action, "an action reads back equal");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        check_line(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return 0;
}

}  // namespace action_list_fuzz
