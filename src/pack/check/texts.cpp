// The text-key and glyph steps of the package check.
#include <algorithm>
#include <set>

#include "base/utf8.h"
#include "pack/check/check.h"
#include "pack/load/load.h"
#include "pack/map_check/map_check.h"
#include "pack/story_check/check.h"

namespace pack::check {

namespace {

using diag::Severity;

// The view points into the package's own bytes, so it must not outlive the package. A path that is
// not there and a file that is not valid UTF-8 both give an empty view, just as an empty file
// does.
std::string_view file_text(const load::Package& package, std::string_view path) {
    const auto f = package.files.entries.find(std::string(path));
    if (f == package.files.entries.end()) return {};
    const std::string_view t(reinterpret_cast<const char*>(f->second.data()), f->second.size());
    return base::unicode::is_valid(t) ? t : std::string_view{};
}

bool present(const load::Package& package, std::string_view path) {
    return package.files.entries.contains(std::string(path));
}

// Characters the glyph step does not ask the faces about.
bool needs_no_glyph(char32_t c) {
    // These have no shape a font would draw: white space, the control ranges, the soft hyphen, the
    // zero-width and direction marks, the invisible format characters and the byte order mark.
    // Without this test a line break in a text would be asked of the fonts.
    return base::unicode::is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

std::string trimmed(std::string_view s) {
    return std::string(base::unicode::trim(s));
}

}  // namespace

// Gathers the uses in a fixed order: manifest, units, items, dialogs, quests, then the keys found
// by map_check. Repeated keys stay in the list. check_text_keys reports a key at its first use, so
// this order decides which place a message points to.
std::vector<UsedKey> used_keys(const load::Package& package) {
    std::vector<UsedKey> out;
    const auto add = [&](const std::string& key, std::string_view file,
                         std::optional<std::uint32_t> line) {
        out.push_back({key, std::string(file), line});
    };
    if (package.manifest) {
        const std::string_view text = file_text(package, "package.toml");
        // The line of a manifest key is looked up in the file's text, while units, items and
        // dialogs carry their own line.
        add(package.manifest->title, "package.toml", load::key_line(text, "title"));
        if (package.manifest->description)
            add(*package.manifest->description, "package.toml",
                load::key_line(text, "description"));
    }
    // One generic lambda serves units and items, since both have a name and an optional
    // description.
    const auto specs = [&](const auto& list) {
        for (const auto& s : list) {
            add(s.value.name, s.file, s.line);
            if (s.value.description) add(*s.value.description, s.file, s.line);
        }
    };
    specs(package.units);
    specs(package.items);
    for (const auto& d : package.dialogs) {
        add(d.value.title, d.file, d.line);
        add(d.value.text, d.file, d.line);
        for (const auto& c : d.value.choice) add(c.text, d.file, d.line);
    }
    // Of the placed actions only quests add keys here; the other kinds fall through the get_if.
    for (const triggers::PlacedAction& p : triggers::actions(package))
        if (const auto* q = std::get_if<triggers::action::Quest>(p.action)) {
            add(q->title, p.file, p.line);
            add(q->text, p.file, p.line);
        }
    for (const auto& t : map_check::text_keys(package)) add(t.text, t.file, t.line);
    return out;
}

// Splits at the last dot, because what stands before it is the table: `unit.knight.name` gives
// `[unit.knight] name = "…"`, and `title`, with no dot, gives `title = "…"`.
std::string stanza(std::string_view key) {
    const std::size_t dot = key.rfind('.');
    std::string out = dot == std::string_view::npos ? std::string(key)
                                                    : "[" + std::string(key.substr(0, dot)) + "] " +
                                                          std::string(key.substr(dot + 1));
    return out + " = \"\u2026\"";
}

// A key that no language has is an error; one that only some languages lack is a warning.
void check_text_keys(const load::Package& package, diag::Report& report) {
    std::set<std::string, std::less<>> seen;
    for (const UsedKey& use : used_keys(package)) {
        // Later uses of a key are passed over, so a key used ten times gives one message at most.
        if (!seen.insert(use.key).second) continue;
        std::vector<std::string_view> lacking;
        for (const auto& [lang, texts] : package.texts)
            if (!texts.contains(use.key)) lacking.push_back(lang);
        // With no languages at all both sizes are 0, so the key counts as lacking everywhere and
        // is an error. This test has to come before the one for an empty list, which would let
        // that case pass silently.
        if (lacking.size() == package.texts.size()) {
            const std::string lang =
                package.texts.empty() ? std::string("en") : package.texts.begin()->first;
            report.push(Severity::Error, use.file, use.line,
                        "text key `" + use.key + "` has no text in any language",
                        "add it to texts/" + lang + ".toml: " + stanza(use.key));
        } else if (!lacking.empty()) {
            std::string list;
            for (const auto l : lacking) list += (list.empty() ? "" : ", ") + std::string(l);
            report.push(
                Severity::Warning, use.file, use.line,
                "text key `" + use.key + "` has no text in " + list,
                "add it to texts/" + std::string(lacking.front()) + ".toml: " + stanza(use.key));
        }
    }
}

// Finds the line of a key by scanning the source, not by parsing TOML. For `unit.knight.name` it
// wants a line `name =` under the header `[unit.knight]`; a key spelled another way, such as
// `knight.name =` under `[unit]`, gives no line.
std::optional<std::uint32_t> text_line(std::string_view text, std::string_view key) {
    const std::size_t dot = key.rfind('.');
    const std::string_view table = dot == std::string_view::npos ? "" : key.substr(0, dot);
    const std::string_view last = dot == std::string_view::npos ? key : key.substr(dot + 1);
    // A key without a dot belongs above the first header, so for it the scan starts inside the
    // table.
    bool in_table = table.empty();
    std::uint32_t n = 1;
    for (std::size_t start = 0; start <= text.size(); ++n) {
        // On a last line without a newline find gives npos, and min turns that into the end of the
        // text, so the line is still read.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string line = trimmed(raw);
        if (line.starts_with("[")) {
            std::string_view name = std::string_view(line).substr(1);
            while (!name.empty() && name.back() == ']') name.remove_suffix(1);
            // Set anew at each header, so matching stops when another table begins and resumes if
            // the wanted one is opened again.
            in_table = trimmed(name) == table;
        } else if (in_table && line.starts_with(last)) {
            const std::string rest = trimmed(std::string_view(line).substr(last.size()));
            // The `=` must follow the name at once or after blanks; this keeps `name_long = ...`
            // from matching the key `name`.
            if (rest.starts_with("=")) return n;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return std::nullopt;
}

// Warns once for a key, at the first language whose text has a character the fonts lack; the same
// key is then skipped in the languages after it.
void check_glyphs(const load::Package& package, const Glyphs& glyphs, diag::Report& report) {
    std::set<std::string, std::less<>> reported;
    for (const auto& [lang, texts] : package.texts) {
        const std::string file = "texts/" + lang + ".toml";
        const std::string_view source = file_text(package, file);
        for (const auto& [key, text] : texts) {
            if (reported.contains(key)) continue;
            std::vector<char32_t> missing;
            for (std::size_t pos = 0; pos < text.size();) {
                // next_lossy moves pos past the character it reads, which is why the loop has no
                // step of its own.
                const char32_t c = base::unicode::next_lossy(text, pos);
                if (needs_no_glyph(c) || glyphs.draws(c)) continue;
                // Keeps each character once, in order of first appearance.
                if (std::find(missing.begin(), missing.end(), c) == missing.end())
                    missing.push_back(c);
            }
            if (missing.empty()) continue;
            std::string shown;
            // Shows the first five at most: of eight missing characters the last three are not
            // printed.
            for (std::size_t i = 0; i < missing.size() && i < 5; ++i)
                base::unicode::append(shown, missing[i]);
            const std::optional<std::uint32_t> line =
                present(package, file) && !source.empty() ? text_line(source, key) : std::nullopt;
            report.push(Severity::Warning, file, line,
                        "text \"" + key + "\" uses characters Morvek's own fonts lack (" + shown +
                            "): they need a system font and may not show on every device");
            reported.insert(key);
        }
    }
}

}  // namespace pack::check
