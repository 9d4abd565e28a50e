// One input through the two telemetry readers fed from the program's own
// stores: the battle outcome of the run store and the device of a pending
// benchmark report. Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/record.h"
#include "wire/analytics.h"
#include "wire/wire.h"

namespace analytics_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "analytics fuzz: %s\n", what);
    std::abort();
}

// What was read is checked, then writes a text (compact and indented) that
// reads back equal and writes the same text again, and goes through the
// value tree unchanged.
template <class T>
void check_reader(std::string_view text) {
    const auto read = record::from_text<T>(text);
    if (!read) {
        require(!record::message(read.error()).empty(), "an error has a message");
        return;
    }
    if (const auto ok = read->validate(); !ok) {
        require(!morvek_wire::error::text(ok.error()).empty(), "a refusal has a text");
    }
    for (const bool pretty : {false, true}) {
        const record::WriteOptions options{.pretty = pretty};
        const std::string written = record::to_text(*read, options);
        const auto back = record::from_text<T>(written);
        require(back.has_value(), "a written record reads back");
        require(*back == *read, "a record reads back equal");
        require(record::to_text(*back, options) == written, "a record writes the same text twice");
    }
    const auto tree = record::from_value<T>(record::to_value(*read));
    require(tree.has_value() && *tree == *read, "the value tree reads back equal");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_reader<morvek_wire::analytics::BattleOutcome>(text);
    check_reader<morvek_wire::analytics::DeviceInfo>(text);
    return 0;
}

}  // namespace analytics_fuzz
