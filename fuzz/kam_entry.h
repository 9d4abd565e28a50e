// One input through the map reader, and the writer's promises about what it
// read. Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "ka/kam.h"
#include "ka/map_lang.h"

namespace kam_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "kam fuzz: %s\n", what);
    std::abort();
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto scenario = ka::kam::Scenario::from_file_bytes(bytes);
    if (!scenario) {
        require(!scenario.error().message().empty(), "an error has a message");
        return 0;
    }
    for (const auto& e : scenario->events) {
        if (e.picture) (void)ka::kam::event_picture_rgba(*e.picture);
        (void)e.for_play();
    }
    (void)ka::map_lang::of_scenario(*scenario);

    auto first = scenario->to_payload();
    require(first.has_value(), "a map that was read can be written");
    auto back = ka::kam::Scenario::parse_payload(*first);
    require(back.has_value(), "a written map reads back");
    auto second = back->to_payload();
    require(second.has_value() && *second == *first, "write, read, write gives the same bytes");
    return 0;
}

}  // namespace kam_fuzz
