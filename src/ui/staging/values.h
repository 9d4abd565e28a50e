// The staging variables' values: the switches, numbers of every width,
// decimal floats, lists and pairs, each read from the environment when its
// step runs. An unusable value counts as unset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "ui/core/snapshot.h"

namespace ui::snapshot {

// Numbers: decimal with at most one leading "+" ("-" only for the signed
// ones), within the type; nothing trimmed here.
std::optional<std::uint8_t> unsigned_decimal8(std::string_view text);
std::optional<std::uint32_t> unsigned_decimal32(std::string_view text);
// A decimal float with an optional sign, fraction and exponent; no "inf" or
// "nan", and none that overflows the type.
std::optional<float> decimal_f32(std::string_view text);
std::optional<double> decimal_f64(std::string_view text);

// The text cut at its first `sep`; none without one.
std::optional<std::pair<std::string_view, std::string_view>> cut_first(std::string_view text,
                                                                       char sep);
// The text cut at every `sep`, empty pieces kept.
std::vector<std::string_view> cut_all(std::string_view text, char sep);

// A list: the value cut at every ",", each item trimmed and read as an
// unsigned 32-bit number; items that are no number are skipped.
std::vector<std::uint32_t> list_u32(std::string_view value);
// Two decimal floats around the first `sep`, each trimmed.
std::optional<gfx::Vec2> pair_f32(std::string_view value, char sep);

// --- the environment ---

// White space trimmed off both ends.
std::string_view base_trim(std::string_view text);

// Set and valid Unicode, whatever the value, even empty.
bool is_set(const char* name);
// The whole value is exactly `text`.
bool is_exactly(const char* name, std::string_view text);
// A switch: exactly "1".
bool flag(const char* name);
// Set and not empty.
bool non_empty(const char* name);
// The value trimmed, then read by `read`.
template <class Read>
auto trimmed(const char* name, Read read) -> decltype(read(std::string_view())) {
    auto v = env_text(name);
    if (!v) return std::nullopt;
    return read(base_trim(*v));
}
// The value as it stands, read by `read`.
template <class Read>
auto untrimmed(const char* name, Read read) -> decltype(read(std::string_view())) {
    auto v = env_text(name);
    if (!v) return std::nullopt;
    return read(std::string_view(*v));
}
// MORVEK_MOUSE: "x,y", both trimmed decimal floats.
std::optional<gfx::Vec2> pointer();

}  // namespace ui::snapshot
