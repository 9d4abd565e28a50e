// The random-number trace of a reference run: the generator's state after
// each of its actions, read from JSON lines such as a run's state lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace difftest {

// Entry k: the generator's state after action k.
using Trace = std::vector<std::uint32_t>;

// The trace of a text of JSON lines, each with a "step" counting from 0 and
// an "rng" (its low 32 bits are taken); other keys are ignored, blank lines
// skipped and not counted. Messages begin "{path}: line {n}: ".
base::Result<Trace, std::string> read_trace(std::string_view text, std::string_view path);
// The same over a file; `path` is also the name shown in messages.
base::Result<Trace, std::string> read_trace_file(const std::string& path);

}  // namespace difftest
