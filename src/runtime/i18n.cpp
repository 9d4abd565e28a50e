/*
 * Looks up the Russian text for an English literal and fills the placeholders of the result. A
 * lookup first settles the thread's language, and English returns the literal without touching the
 * catalogue. The first Russian lookup parses the catalogue files into one table that is kept for
 * the rest of the process, so views into it stay valid. A malformed catalogue line travels up as
 * an error text with file and line number, and becomes a panic when the table is built.
 */
#include "i18n.h"

#include <fmt/format.h>

#include <charconv>
#include <mutex>

#include "base/panic.h"
#include "base/text_case.h"
#include "diag/text.h"
#include "i18n/catalog.h"
#include "i18n/unicode.h"

namespace i18n {

namespace {

// The spaces belong to the separator, so "a=b" is not split. An English text that contains " = "
// has to be written with "\=": "a \= b = c" splits into "a = b" and "c".
constexpr std::string_view SEPARATOR = " = ";

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

using diag::text::quoted;

}  // namespace

// Only the bare codes match: " RU " gives Russian, while "ru-RU" gives nullopt and leaves the
// choice to the caller.
std::optional<Lang> Lang::from_code(std::string_view code) {
    const std::string_view c = unicode::trim(code);
    if (ascii_iequal(c, "en")) return Lang::En;
    if (ascii_iequal(c, "ru")) return Lang::Ru;
    return std::nullopt;
}

Lang lang() {
    // Two optionals are nested here: the outer one is empty when the thread's value can't be
    // reached, the inner one when no override is set. Both cases fall through to LANG.
    const auto over = OVERRIDE.try_with([](const std::optional<Lang>& o) { return o; });
    if (over && *over) return **over;
    // Relaxed order is enough because the flag publishes no other data; the catalogue has its own
    // initialisation guard.
    return LANG.load(std::memory_order_relaxed) == Lang::Ru ? Lang::Ru : Lang::En;
}

void set_lang(Lang l) {
    LANG.store(l, std::memory_order_relaxed);
}

std::string_view tr_in(std::string_view english, bool ru) {
    if (!ru) return english;
    if (auto found = ru_catalog().find(english)) return *found;
    return english;
}

std::string_view tr(std::string_view english) {
    return tr_in(english, lang() == Lang::Ru);
}

// The joined key is needed only for the search. The returned view points into the catalogue or at
// `english`, never into `key`, which dies on return.
std::string_view tr_ctx(std::string_view context, std::string_view english) {
    if (lang() != Lang::Ru) return english;
    std::string key;
    key.reserve(context.size() + 1 + english.size());
    key.append(context).append("|").append(english);
    if (auto found = ru_catalog().find(key)) return *found;
    return tr_in(english, true);
}

void Arg::write(std::string& out) const {
    switch (kind_) {
        case Kind::Text:
            out.append(text_);
            return;
        case Kind::Signed:
        case Kind::Unsigned: {
            // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so the
            // conversion always fits and its error code needs no check.
            char buf[24];
            const auto r = kind_ == Kind::Signed ? std::to_chars(buf, buf + sizeof buf, signed_)
                                                 : std::to_chars(buf, buf + sizeof buf, unsigned_);
            out.append(buf, r.ptr);
            return;
        }
    }
}

namespace {

bool ends_sentence(std::string_view s) {
    return s.ends_with('.') || s.ends_with('!') || s.ends_with('?') || s.ends_with("\u2026");
}

}  // namespace

// Works in one pass from left to right, appending to `out` and never reading inserted text as
// template.
std::string fill(std::string_view templ, std::span<const Value> values) {
    if (SILENT.try_with([](bool s) { return s; }).value_or(false)) return {};
    std::string out;
    out.reserve(templ.size() + 16);
    std::size_t i = 0;
    while (i < templ.size()) {
        const std::size_t brace = templ.find_first_of("{}", i);
        if (brace == std::string_view::npos) {
            out.append(templ.substr(i));
            break;
        }
        out.append(templ.substr(i, brace - i));
        const char b = templ[brace];
        // Doubled braces are tested before placeholders, so with n = 5 "{{n}}" gives "{n}" and
        // "{{{n}}}" gives "{5}".
        if (brace + 1 < templ.size() && templ[brace + 1] == b) {
            out.push_back(b);
            i = brace + 2;
            continue;
        }
        i = brace + 1;
        if (b == '}') {
            out.push_back('}');
            continue;
        }
        const std::size_t close = templ.find('}', brace + 1);
        bool written = false;
        if (close != std::string_view::npos) {
            const std::string_view name = templ.substr(brace + 1, close - brace - 1);
            for (const Value& v : values) {
                if (v.first == name) {
                    v.second.write(out);
                    written = true;
                    i = close + 1;
                    // "{e}." filled with a sentence keeps the sentence's own stop.
                    if (i < templ.size() && templ[i] == '.' && ends_sentence(out)) ++i;
                    break;
                }
            }
        }
        // `i` still stands just after the brace, so the unmatched name is scanned again as plain
        // text. With n = 5, "{a {n}" first tries the name "a {n", then gives "{a 5".
        if (!written) out.push_back('{');
    }
    return out;
}

std::string fill(std::string_view templ, std::initializer_list<Value> values) {
    return fill(templ, std::span<const Value>(values.begin(), values.size()));
}

std::string unescape(std::string_view side) {
    std::string out;
    out.reserve(side.size());
    for (std::size_t i = 0; i < side.size(); ++i) {
        const char c = side[i];
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != '\\' || i + 1 == side.size()) {
            out.push_back(c);
            continue;
        }
        const char next = side[++i];
        // Any character other than n and t stands for itself, which covers "\\", "\=" and "\#".
        out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
    }
    return out;
}

// Stops at the first bad line and returns no entries from that file.
base::Result<std::vector<Entry>, std::string> parse_catalog(std::string_view file,
                                                            std::string_view contents) {
    std::vector<Entry> entries;
    std::size_t number = 0;
    std::size_t pos = 0;
    while (pos < contents.size()) {
        // Counted before blank lines and comments are skipped, so the number in an error is the
        // real line of the file.
        ++number;
        std::size_t end = contents.find('\n', pos);
        std::string_view raw;
        if (end == std::string_view::npos) {
            raw = contents.substr(pos);
            pos = contents.size();
        } else {
            raw = contents.substr(pos, end - pos);
            pos = end + 1;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        }
        const std::string_view line = unicode::trim(raw);
        // An English text that begins with "#" must start with "\#", or the line is dropped as a
        // comment.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t sep = line.find(SEPARATOR);
        if (sep == std::string_view::npos) {
            return base::err(
                fmt::format("{}:{}: no \"{}\" in {}", file, number, SEPARATOR, quoted(line)));
        }
        // Trimming comes before unescaping, so a "\n" or "\t" written at the edge of a text
        // survives.
        Entry e{unescape(unicode::trim(line.substr(0, sep))),
                unescape(unicode::trim(line.substr(sep + SEPARATOR.size()))), std::string(file),
                number};
        if (e.english.empty() || e.russian.empty()) {
            return base::err(fmt::format("{}:{}: empty text in {}", file, number, quoted(line)));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// Keeps file order and duplicates; the table built from the list relies on that order, as a later
// entry replaces an earlier one with the same English text.
base::Result<std::vector<Entry>, std::string> ru_entries(std::span<const CatalogFile> files) {
    std::vector<Entry> all;
    for (const CatalogFile& f : files) {
        auto parsed = parse_catalog(f.name, f.contents);
        if (!parsed) return base::err(std::move(parsed.error()));
        for (Entry& e : *parsed) all.push_back(std::move(e));
    }
    return all;
}

base::Result<std::vector<Entry>, std::string> ru_entries() {
    return ru_entries(catalog_files());
}

RuTable RuTable::build(std::span<const CatalogFile> files) {
    auto entries = ru_entries(files);
    if (!entries) base::panic(entries.error());
    RuTable table;
    table.map_.reserve(entries->size());
    for (Entry& e : *entries)
        table.map_.insert_or_assign(std::move(e.english), std::move(e.russian));
    return table;
}

// The view points into the table's own string, so it is valid only while the table lives
// unchanged.
std::optional<std::string_view> RuTable::find(std::string_view english) const {
    if (map_.empty()) return std::nullopt;
    const auto it = map_.find(english);
    if (it == map_.end()) return std::nullopt;
    return std::string_view(it->second);
}

// The static is initialised once even when several threads arrive together; the others wait for
// the first. Code run by the build must not look up a Russian text, as that would enter the same
// initialisation again.
const RuTable& ru_catalog() {
    // Never freed: threads may still look texts up while the process ends.
    static const RuTable* const TABLE = new RuTable(RuTable::build(catalog_files()));
    return *TABLE;
}

}  // namespace i18n
