/*
 * Turns a text of JSON lines into a list of generator states, one per step. read_trace_file loads
 * the text and hands it to read_trace, which cuts off one line at a time, parses it and checks its
 * step and rng. The first bad line ends the reading with a message, so no partial trace is
 * returned.
 */
#include "rules/difftest/trace.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "base/utf8.h"
#include "record/record.h"
#include "rules/difftest/actions.h"

namespace difftest {

base::Result<Trace, std::string> read_trace(std::string_view text, std::string_view path) {
    Trace trace;
    std::size_t n = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (base::unicode::trim(line).empty()) continue;
        ++n;
        const auto value = record::parse(line);
        if (!value) {
            return base::unexpected(
                fmt::format("{}: line {}: {}", path, n, record::message(value.error())));
        }
        const record::Value* step = value->find("step");
        const auto step_number = step ? step->as_u64() : std::nullopt;
        if (!step_number) return base::unexpected(fmt::format("{}: line {}: no step", path, n));
        const record::Value* rng = value->find("rng");
        const auto state = rng ? rng->as_u64() : std::nullopt;
        if (!state) return base::unexpected(fmt::format("{}: line {}: no rng", path, n));
        // Steps must run without gaps or repeats, since an entry's index stands for its step:
        // after 0 and 1, a 3 is refused with "step 3, expected 2".
        if (*step_number != trace.size()) {
            return base::unexpected(fmt::format("{}: line {}: step {}, expected {}", path, n,
                                                *step_number, trace.size()));
        }
        trace.push_back(static_cast<std::uint32_t>(*state));
    }
    return trace;
}

base::Result<Trace, std::string> read_trace_file(const std::string& path) {
    const auto text = read_text(path);
    // This error text is joined straight to the path, without the ": " put before other errors.
    if (!text && text.error() == TOO_LARGE) return base::unexpected(path + text.error());
    if (!text) return base::unexpected(path + ": " + text.error());
    return read_trace(*text, path);
}

}  // namespace difftest
