// The strict gate every catalogue passes before anything uses it, the rule
// for the catalogue's addresses, and the check of a file on disk against its
// catalogue size and digest.
//
// Every fault names "index.json: ", the item and the fault; a value from the
// catalogue is shown in quoted form (`quote`). Only mirrors are ever dropped
// one by one; any other fault rejects the whole catalogue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hub/catalog.h"

namespace hub {

// In double quotes, with a backslash before each double quote and
// backslash, tab, line feed and carriage return as \t, \n and \r, and any
// other control character as \u{hex}.
std::string quote(std::string_view text);

// An https address (longer than "https://", without white space or
// backslashes) or a safe relative path (`safe_path`).
bool safe_location(std::string_view text);

// The wrapping of one file of entry `id`: its archive fields go together,
// name a zip, a safe member name, a size up to 256 MiB and a digest (put
// into lower case). "index.json: {id}: {name}: {fault}" on a fault.
std::optional<std::string> check_wrapped(std::string_view id, FileRef& file);

// One hover or sleigh file of the holiday pack: one of the allowed names, a
// safe location, a digest (put into lower case), 1 byte to 4 MiB; its
// mirrors cleaned silently.
std::optional<std::string> check_holiday_file(std::string_view label, HolidayFile& file,
                                              std::span<const std::string_view> allowed);

// Whether the file at `path` has exactly `size` bytes and the digest
// `sha256` (in any letter case); else "{label}: " and why not. A file of
// another size is not read.
std::optional<std::string> check_sum(const std::filesystem::path& path, std::uint64_t size,
                                     std::string_view sha256, std::string_view label);

}  // namespace hub
