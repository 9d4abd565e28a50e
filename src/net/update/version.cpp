/*
 * Reads a release tag into three numbers, writes them back, and picks the version the program goes
 * by. Parsing trims and splits the text, then puts each part through one digit reader, so one bad
 * part refuses the whole.
 */
#include "net/update/version.h"

#include <cstdlib>
#include <vector>

#include "base/utf8.h"

namespace update {

namespace {

std::optional<std::uint32_t> number(std::string_view part) {
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        // Tested after each digit, so value is at most 4294967295 before the next multiplication
        // and 64 bits cannot wrap, however long the part is.
        if (value > 0xFFFF'FFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
    text = base::unicode::trim(text);
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Empty pieces count as parts: "1.2.3." makes four and fails here, while "1..2" makes three
    // and fails in number().
    if (parts.size() != 3) return std::nullopt;
    const auto major = number(parts[0]);
    const auto minor = number(parts[1]);
    const auto patch = number(parts[2]);
    if (!major || !minor || !patch) return std::nullopt;
    return Version{*major, *minor, *patch};
}

std::string Version::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Version current() {
    if (const char* as = std::getenv("MORVEK_UPDATE_AS")) {
        const std::string_view value(as);
        if (base::unicode::is_valid(value)) {
            if (auto v = Version::parse(value)) return *v;
        }
    }
    // BUILT_VERSION has to parse, since the result is dereferenced without a test.
    return *Version::parse(BUILT_VERSION);
}

}  // namespace update
