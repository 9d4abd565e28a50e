// Facts about the machine for the performance test's report and the
// performance log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui::bench {

// The text between double quotes, each double quote inside turned into a
// single one.
std::string quoted(std::string_view text);

// The operating system's name from "/etc/os-release" (its PRETTY_NAME line),
// else "linux".
std::string os_name();
// The same from the file's text; none without such a line.
std::optional<std::string> os_name_from(std::string_view os_release);

}  // namespace ui::bench
