/*
 * Reads the manifest text into a Manifest and checks the form of versions and requirements. `of`
 * fetches the text and reports failures, while `read` only returns them and so needs no report.
 * valid_version and parse_requirement are separate from reading: `read` stores such strings as
 * they are written, and both functions cut them with `parts` and test the pieces with `digits`.
 */
#include "pack/load/manifest.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>

#include "pack/aliases/refs.h"
#include "pack/load/load.h"

namespace pack::manifest {

namespace {

constexpr std::string_view FILE_NAME = "package.toml";

// The order is tied to the switch in `read`, which picks the field by a key's place here. Moving
// or inserting a key means renumbering the cases.
constexpr std::array<toml::Key, 11> KEYS = {{
    {"id", true},
    {"version", true},
    {"format", true},
    {"title", true},
    {"description"},
    {"author", true},
    {"license", true},
    {"base"},
    {"requires"},
    {"rules"},
    {"imported_from"},
}};

// The test for empty is needed because all_of is true of an empty range. Length has no limit here,
// since no number is computed.
bool digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The dot-separated parts of `s`.
std::vector<std::string_view> parts(std::string_view s) {
    // Empty parts are kept, so that callers can refuse them: "1..2" gives "1", "" and "2", and an
    // empty string gives one empty part.
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t dot = s.find('.', start);
        out.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) return out;
        start = dot + 1;
    }
}

}  // namespace

// Manifest starts with this value, so it stays when the file has no `base` key.
std::string default_base() {
    return "hearth-update";
}

std::string default_rules() {
    return "ka";
}

toml::Read<Manifest> read(std::string_view text) {
    return toml::guarded<Manifest>([&]() -> toml::Read<Manifest> {
        auto doc = toml::Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        Manifest m;
        // Moves a value that was read into its field, or hands the error on and leaves the field
        // as it was.
        const auto set = [](auto& into, auto read) -> toml::Read<void> {
            if (!read) return base::err(std::move(read.error()));
            into = std::move(*read);
            return {};
        };
        auto r = doc->record(doc->root(), "struct Manifest", KEYS,
                             [&](std::size_t index, const ::toml::node& v) -> toml::Read<void> {
                                 switch (index) {
                                     case 0:
                                         return set(m.id, doc->string(v));
                                     case 1:
                                         return set(m.version, doc->string(v));
                                     case 2:
                                         return set(m.format, doc->u32(v));
                                     case 3:
                                         return set(m.title, doc->string(v));
                                     case 4:
                                         return set(m.description, doc->string(v));
                                     case 5:
                                         return set(m.author, doc->string(v));
                                     case 6:
                                         return set(m.license, doc->string(v));
                                     case 7:
                                         return set(m.base, doc->string(v));
                                     case 8:
                                         return set(m.requires_, doc->strings(v));
                                     case 9:
                                         return set(m.rules, doc->string(v));
                                     // Index 10, the last key of KEYS. A key added after it would
                                     // land here too unless it gets a case of its own.
                                     default:
                                         return set(m.imported_from, doc->string(v));
                                 }
                             });
        if (!r) return base::err(std::move(r.error()));
        return m;
    });
}

std::optional<Manifest> of(const files::Files& files, diag::Report& report) {
    // A missing file and one that is not UTF-8 both come back as none; only the report tells them
    // apart.
    const auto text = load::text_of(files, FILE_NAME, report);
    if (!text) return std::nullopt;
    auto m = read(*text);
    if (!m) {
        load::report_unread(report, FILE_NAME, *text, m.error());
        return std::nullopt;
    }
    return std::move(*m);
}

bool valid_version(std::string_view text) {
    const auto p = parts(text);
    // "1.0" fails on the count. "1..0" has three parts but fails on the empty one, and
    // "1.0.0-beta" fails on "0-beta".
    return p.size() == 3 && std::all_of(p.begin(), p.end(), digits);
}

base::Result<std::pair<std::string, std::string>, std::string> parse_requirement(
    std::string_view entry) {
    // The first "@" splits the entry; a second one would stay in the requirement and fail the
    // digit test.
    const std::size_t at = entry.find('@');
    if (at == std::string_view::npos)
        return base::err("`" + std::string(entry) +
                         "`: write it as id@version, e.g. elves-pack@^1.0");
    const std::string_view id = entry.substr(0, at);
    if (!refs::is_package_id(id))
        return base::err("`" + std::string(id) +
                         "` is not a package id: use lowercase letters, digits and - only");
    const std::string_view requirement = entry.substr(at + 1);
    if (requirement != "*") {
        // Only this copy loses its operator; the pair returned keeps it. "elves-pack@^1.0" is
        // tested as "1.0" and gives "elves-pack" and "^1.0".
        std::string_view version = requirement;
        // The two-character operators come first: if ">=1.0" lost only its ">", the "=1" left over
        // would be refused.
        if (version.starts_with(">=") || version.starts_with("<="))
            version.remove_prefix(2);
        else if (!version.empty() &&
                 std::string_view("><=~^").find(version.front()) != std::string_view::npos)
            version.remove_prefix(1);
        const auto p = parts(version);
        // One to three parts will do here, unlike in valid_version. An operator with nothing after
        // it leaves one empty part and is refused.
        if (p.size() > 3 || !std::all_of(p.begin(), p.end(), digits))
            return base::err("`" + std::string(requirement) +
                             "` is not a version requirement: use *, or an operator and a "
                             "version such as ^1.0");
    }
    return std::pair{std::string(id), std::string(requirement)};
}

}  // namespace pack::manifest
