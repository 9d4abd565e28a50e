// The reading context of one table section: typed reads that never fail,
// the warnings they make, and the keys nobody asked for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/data/bonus.h"
#include "ka/data/types.h"
#include "ka/ini.h"

namespace ka::data {

inline constexpr std::string_view UNKNOWN_VALUE = "unknown value, read as none";

// "LifeMagic", "ElementalMagic", "DeathMagic", matched exactly.
std::optional<MagicSchool> parse_magic(std::string_view text);

// Lives only while its section is read. Every read marks its key first, so
// that the key never lands in the unread keys.
class Fields {
  public:
    explicit Fields(const ini::Section& section) : section_(&section) {}

    const ini::Section& section() const { return *section_; }

    void mark(std::string_view key) const;
    // loose_int of the value; 0 when absent or empty.
    std::int32_t integer(std::string_view key) const;
    // loose_int of the value, or none when absent or empty.
    std::optional<std::int32_t> opt_int(std::string_view key) const;
    // The value; empty when absent.
    std::string text(std::string_view key) const;
    // The parsed value of a non-empty key, or none with a warning.
    template <typename Parse>
    auto enum_opt(std::string_view key, Parse parse) const -> decltype(parse(key));
    std::optional<Bonus> bonus() const;
    std::optional<MagicSchool> magic() const;
    // Five integers from the comma-separated value, or none when absent or empty.
    std::optional<std::array<std::int32_t, 5>> int_array(std::string_view key) const;
    // The thirteen keys prefix + stat name; a stat has an entry only when its
    // key has a non-empty value.
    StatMap mods(std::string_view prefix) const;
    // The entry's id, or the text of the skip warning.
    base::Result<std::uint32_t, std::string> global_index() const;
    // "[section] key=value: message".
    void warn(std::string_view key, std::string_view value, std::string_view message) const;

    const std::vector<std::string>& warnings() const { return warnings_; }
    // Appends this section's warnings to the table's and gives the unread keys.
    Extra finish(std::vector<std::string>& table_warnings) const;

  private:
    std::optional<std::string_view> nonempty(std::string_view key) const;

    const ini::Section* section_;
    mutable std::vector<std::string> marked_;
    mutable std::vector<std::string> warnings_;
};

template <typename Parse>
auto Fields::enum_opt(std::string_view key, Parse parse) const -> decltype(parse(key)) {
    auto value = nonempty(key);
    if (!value) return std::nullopt;
    auto parsed = parse(*value);
    if (!parsed) warn(key, *value, UNKNOWN_VALUE);
    return parsed;
}

}  // namespace ka::data
