// The last guard before a map reaches the disk: the payload about to be
// written must read back with the same records and texts and write back to
// the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/result.h"
#include "ka/error.h"
#include "ka/kam.h"

namespace editor::validate {

// The payload writer and reader the self-check goes through.
struct Codec {
    std::function<base::Result<ka::kam::Bytes, ka::KaError>(const ka::kam::Scenario&)> write;
    std::function<base::Result<ka::kam::Scenario, ka::KaError>(std::span<const std::uint8_t>)> read;

    // `Scenario::to_payload` and `Scenario::parse_payload`.
    static Codec standard();
};

// The scenario's payload when it reads back as written, else the first
// failure's message, translated. A scenario the writer refuses fails with
// the writer's own text.
base::Result<ka::kam::Bytes, std::string> self_check(const ka::kam::Scenario& scenario);
base::Result<ka::kam::Bytes, std::string> self_check(const ka::kam::Scenario& scenario,
                                                     const Codec& codec);

}  // namespace editor::validate
