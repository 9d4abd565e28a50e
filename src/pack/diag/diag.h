// Package problems collected as diagnostics: the record, the report that
// keeps them in the order found and writes them as one text, the folding of
// repeated warnings about a map imported from the older game, and the texts
// of the studio's problem row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack::codes {
struct Entry;
}

namespace pack::diag {

enum class Severity : std::uint8_t { Error = 0, Warning = 1 };

struct Diagnostic {
    std::string file;  // package path; may be empty
    std::string message;
    std::optional<std::string> hint;
    std::optional<std::string> code;  // of the code table, such as "T004"
    std::optional<std::string> key;   // a key path such as "vars.dread"
    std::optional<std::uint32_t> line;
    Severity severity = Severity::Error;
    bool operator==(const Diagnostic&) const = default;
};

class Report {
  public:
    void push(Severity severity, std::string_view file, std::optional<std::uint32_t> line,
              std::string message, std::optional<std::string> hint = std::nullopt);
    void push(Severity severity, std::string_view file, std::optional<std::uint32_t> line,
              std::string_view message, std::optional<std::string> hint = std::nullopt);
    void push(Severity severity, std::string_view file, std::optional<std::uint32_t> line,
              const char* message, std::optional<std::string> hint = std::nullopt) {
        push(severity, file, line, std::string_view(message), std::move(hint));
    }
    void push_at(Severity severity, std::string_view code, std::string_view file,
                 std::optional<std::uint32_t> line, std::optional<std::string_view> key,
                 std::string message, std::optional<std::string> hint = std::nullopt);
    void error_hint(std::string_view file, std::optional<std::uint32_t> line, std::string message,
                    std::string_view hint);
    void error_hint(std::string_view file, std::optional<std::uint32_t> line,
                    std::string_view message, std::string_view hint);
    void error_hint(std::string_view file, std::optional<std::uint32_t> line, const char* message,
                    std::string_view hint) {
        error_hint(file, line, std::string_view(message), hint);
    }
    void warning_hint(std::string_view file, std::optional<std::uint32_t> line, std::string message,
                      std::string_view hint);

    // Every diagnostic on a line of its own, then the count line
    // ("1 error, 2 warnings").
    std::string to_text() const;

    std::vector<Diagnostic> items;
    bool operator==(const Report&) const = default;
};

// Repeated warnings about one imported map, folded by kind.
struct ImportedWarnings {
    struct Group {
        std::string first;  // the location text of the first occurrence
        std::string message;
        std::optional<std::uint32_t> line;
        std::string what;  // the kind in the plural; the grouping key
        std::string hint;
        std::uint32_t count = 1;
        bool operator==(const Group&) const = default;
    };

    explicit ImportedWarnings(std::string map) : map(std::move(map)) {}
    void record(std::string_view what, std::string_view hint, std::optional<std::uint32_t> line,
                std::string_view first, std::string_view message);
    // One warning per group into `report`; the groups are emptied.
    void flush(std::string_view file, Report& report);

    std::string map;
    std::vector<Group> groups;
};

// The texts of the studio's problem row for one diagnostic.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};
struct ProblemRow {
    std::string_view label;  // "Warning" or "Error", translated
    Rgba colour;
    std::string location;                // "file:line [key]", empty without a file and key
    const codes::Entry* code = nullptr;  // the code's entry, when it has a known one
};
ProblemRow problem_row(const Diagnostic& d);

}  // namespace pack::diag
