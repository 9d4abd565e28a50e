/*
 * Collects package problems in the order they are pushed and turns them into text for a log or for
 * the studio's row. The push functions copy their text arguments into a Diagnostic, and the hint
 * helpers go through the plain push. Imported map warnings take a detour: they are recorded into
 * groups first and reach a Report when the groups are flushed.
 */
#include "pack/diag/diag.h"

#include "pack/diag/codes.h"
#include "runtime/i18n.h"

namespace pack::diag {

// Leaves the code and the key unset; push_at is the variant that fills them.
void Report::push(Severity severity, std::string_view file, std::optional<std::uint32_t> line,
                  std::string message, std::optional<std::string> hint) {
    items.push_back(Diagnostic{.file = std::string(file),
                               .message = std::move(message),
                               .hint = std::move(hint),
                               .code = std::nullopt,
                               .key = std::nullopt,
                               .line = line,
                               .severity = severity});
}

void Report::push(Severity severity, std::string_view file, std::optional<std::uint32_t> line,
                  std::string_view message, std::optional<std::string> hint) {
    // The explicit std::string picks the overload that stores the item; passing the view on would
    // call this same function again.
    push(severity, file, line, std::string(message), std::move(hint));
}

// The code is stored as given, without a look at the code table. An unknown one still prints in
// to_text, but gives a null entry in problem_row.
void Report::push_at(Severity severity, std::string_view code, std::string_view file,
                     std::optional<std::uint32_t> line, std::optional<std::string_view> key,
                     std::string message, std::optional<std::string> hint) {
    items.push_back(
        Diagnostic{.file = std::string(file),
                   .message = std::move(message),
                   .hint = std::move(hint),
                   .code = std::string(code),
                   .key = key ? std::optional<std::string>(std::string(*key)) : std::nullopt,
                   .line = line,
                   .severity = severity});
}

void Report::error_hint(std::string_view file, std::optional<std::uint32_t> line,
                        std::string message, std::string_view hint) {
    push(Severity::Error, file, line, std::move(message), std::string(hint));
}

void Report::error_hint(std::string_view file, std::optional<std::uint32_t> line,
                        std::string_view message, std::string_view hint) {
    push(Severity::Error, file, line, std::string(message), std::string(hint));
}

void Report::warning_hint(std::string_view file, std::optional<std::uint32_t> line,
                          std::string message, std::string_view hint) {
    push(Severity::Warning, file, line, std::move(message), std::string(hint));
}

namespace {

// Adds a plain "s" for every count but one: 0 gives "0 errors", 1 gives "1 error". It suits only
// words with a regular plural.
std::string count_of(std::size_t n, std::string_view word) {
    std::string out = std::to_string(n) + " " + std::string(word);
    if (n != 1) out += "s";
    return out;
}

}  // namespace

// With all parts set, a line reads "error[T004]: a.toml:3 [vars.dread]: text (hint: more)".
// Without a file the line number is left out, since it would point nowhere, and the key alone
// stands before the message.
std::string Report::to_text() const {
    std::string out;
    std::size_t errors = 0, warnings = 0;
    for (const Diagnostic& d : items) {
        if (d.severity == Severity::Error) {
            ++errors;
            out += "error";
        } else {
            ++warnings;
            out += "warning";
        }
        if (d.code) out += "[" + *d.code + "]";
        out += ": ";
        if (!d.file.empty()) {
            out += d.file;
            if (d.line) out += ":" + std::to_string(*d.line);
            if (d.key) out += " [" + *d.key + "]";
            out += ": ";
        } else if (d.key) {
            out += "[" + *d.key + "]: ";
        }
        out += d.message;
        if (d.hint) out += " (hint: " + *d.hint + ")";
        out += "\n";
    }
    // The count line is written for an empty report as well: "0 errors, 0 warnings".
    return out + count_of(errors, "error") + ", " + count_of(warnings, "warning") + "\n";
}

// The first warning of a kind supplies the message, hint, line and location; later ones with the
// same `what` just raise the count, and their other arguments are dropped. Groups keep the order
// of first occurrence.
void ImportedWarnings::record(std::string_view what, std::string_view hint,
                              std::optional<std::uint32_t> line, std::string_view first,
                              std::string_view message) {
    for (Group& g : groups) {
        if (g.what == what) {
            ++g.count;
            return;
        }
    }
    groups.push_back(Group{.first = std::string(first),
                           .message = std::string(message),
                           .line = line,
                           .what = std::string(what),
                           .hint = std::string(hint),
                           .count = 1});
}

void ImportedWarnings::flush(std::string_view file, Report& report) {
    for (Group& g : groups) {
        // A single occurrence keeps its own message. Three of kind "units overlap" on map m1
        // become "map `m1`: 3 units overlap, as in the original map (first at ...)".
        std::string message = g.count == 1
                                  ? std::move(g.message)
                                  : "map `" + map + "`: " + std::to_string(g.count) + " " + g.what +
                                        ", as in the original map (first at " + g.first + ")";
        report.warning_hint(file, g.line, std::move(message), g.hint);
    }
    // Single messages were moved out above, so the groups must not be flushed a second time.
    // Clearing also makes the object ready for new records.
    groups.clear();
}

ProblemRow problem_row(const Diagnostic& d) {
    ProblemRow row;
    if (d.severity == Severity::Warning) {
        row.label = i18n::tr("Warning");
        row.colour = Rgba{232, 176, 79, 255};
    } else {
        row.label = i18n::tr("Error");
        row.colour = Rgba{224, 90, 90, 255};
    }
    if (!d.file.empty()) {
        row.location = d.file;
        if (d.line) row.location += ":" + std::to_string(*d.line);
    }
    if (d.key) {
        // The space separates the key from a file, so a row without a file starts directly with
        // the bracket.
        if (!row.location.empty()) row.location += " ";
        row.location += "[" + *d.key + "]";
    }
    if (d.code) row.code = codes::find(*d.code);
    return row;
}

}  // namespace pack::diag
