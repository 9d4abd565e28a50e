// One outside change of an open document that waits for the user's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui::studio {

struct Conflict {
    enum class Kind : std::uint8_t { Text, Picture };
    std::string path;  // the document's package path
    std::string disk;  // the file's text as last reported
    // The line comparison, once asked for (studio::reconcile::diff_lines).
    std::optional<std::vector<std::string>> diff;
    Kind kind = Kind::Text;
    std::vector<std::uint8_t> picture;  // a picture's bytes as last reported

    bool operator==(const Conflict&) const = default;
};

}  // namespace ui::studio
