/*
 * Reads the snapshot settings in two steps: target, series and size fetch their variables through
 * env_text, then pass the text to a *_from function that depends on its arguments alone. Numbers
 * go through strict readers that refuse partial matches. A bad part makes a whole series or size
 * none, while a bad frame count falls back to the default.
 */
#include "ui/core/snapshot.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "base/utf8.h"

namespace ui::snapshot {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Splits at the first `sep`; none without one.
std::optional<std::pair<std::string_view, std::string_view>> cut(std::string_view s, char sep) {
    std::size_t at = s.find(sep);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{s.substr(0, at), s.substr(at + 1)};
}

}  // namespace

// The digit check runs after one "+" is dropped, so "+20" gives 20 while "++20", "-1" and "" give
// none. Text of digits beyond 64 bits is caught by the from_chars error instead.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (!all_digits(text)) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::int32_t> signed_decimal32(std::string_view text) {
    bool negative = false;
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    } else if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    auto magnitude = unsigned_decimal(text);
    // unsigned_decimal takes a "+" of its own, so without this second test "-+5" would read as -5.
    if (!magnitude || text.starts_with('+')) return std::nullopt;
    constexpr std::uint64_t max = std::numeric_limits<std::int32_t>::max();
    if (negative) {
        // The negative side reaches one further, to 2147483648. That magnitude does not fit 32
        // bits as a positive number, so it is negated in 64 bits before narrowing.
        if (*magnitude > max + 1) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(*magnitude));
    }
    if (*magnitude > max) return std::nullopt;
    return static_cast<std::int32_t>(*magnitude);
}

std::optional<std::string> env_text(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !base::unicode::is_valid(v)) return std::nullopt;
    return std::string(v);
}

std::optional<Target> target_from(std::optional<std::string_view> snapshot,
                                  std::optional<std::string_view> frames) {
    if (!snapshot) return std::nullopt;
    // Stays in force when the frame count is unset or unreadable; a readable 0 replaces it.
    std::uint64_t f = 20;
    if (frames)
        if (auto n = unsigned_decimal(base::unicode::trim(*frames))) f = *n;
    return Target{std::string(*snapshot), f};
}

std::optional<Target> target() {
    auto snapshot = env_text("MORVEK_SNAPSHOT");
    auto frames = env_text("MORVEK_SNAPSHOT_FRAMES");
    return target_from(snapshot, frames ? std::optional<std::string_view>(*frames) : std::nullopt);
}

std::optional<Series> series_from(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    // Only the first colon splits: "5:10" gives 5 pictures 10 frames apart, while "5:10:2" leaves
    // "10:2" as the second part, which is no number.
    auto parts = cut(*value, ':');
    if (!parts) return std::nullopt;
    auto count = unsigned_decimal(base::unicode::trim(parts->first));
    auto every = unsigned_decimal(base::unicode::trim(parts->second));
    if (!count || !every || *count == 0 || *every == 0) return std::nullopt;
    return Series{*count, *every};
}

std::optional<Series> series() {
    auto v = env_text("MORVEK_SNAPSHOT_SERIES");
    return series_from(v ? std::optional<std::string_view>(*v) : std::nullopt);
}

// With k 7, "shot.png" becomes "shot-007.png". Three digits is a minimum width, so k 1000 gives
// "shot-1000.png".
std::string series_path(std::string_view path, std::uint64_t k) {
    std::string number = fmt::format("-{:03}", k);
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::string(path) + number;
    std::string out(path.substr(0, dot));
    out += number;
    out += path.substr(dot);
    return out;
}

std::optional<Size> size_from(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    auto parts = cut(*value, 'x');
    if (!parts) return std::nullopt;
    auto w = signed_decimal32(base::unicode::trim(parts->first));
    auto h = signed_decimal32(base::unicode::trim(parts->second));
    if (!w || !h) return std::nullopt;
    return Size{*w, *h};
}

std::optional<Size> size() {
    auto v = env_text("MORVEK_SIZE");
    return size_from(v ? std::optional<std::string_view>(*v) : std::nullopt);
}

}  // namespace ui::snapshot
