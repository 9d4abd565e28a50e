/*
 * Turns ini text into sections of fields and loose lines, and answers lookups on them. The two
 * readers differ just in how they split and filter lines; both hand the result to one builder.
 * Lookups scan from the back so that later entries win. They return views or pointers into the
 * stored data, which must outlive them.
 */
#include "ka/ini.h"

#include "ka/text.h"

namespace ka::ini {
namespace {

void trim_trailing_spaces(std::string& line) {
    const auto end = line.find_last_not_of(' ');
    // Just trailing spaces go; leading ones stay part of the key or line. A line of spaces becomes
    // empty.
    line.erase(end == std::string::npos ? 0 : end + 1);
}

Ini build(std::vector<std::string>& lines) {
    Ini ini;
    for (auto& line : lines) {
        trim_trailing_spaces(line);
        // The header test comes before the search for "=", so a line such as a=[b] opens a section
        // named b.
        if (auto name = header(line)) {
            ini.sections.push_back(Section{std::string(*name), {}, {}});
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (ini.sections.empty()) continue;
        Section& s = ini.sections.back();
        // The first "=" splits the line, so a=b=c has the value b=c. Spaces around it are kept.
        if (const auto eq = line.find('='); eq != std::string::npos) {
            s.fields.push_back(Field{line.substr(0, eq), line.substr(eq + 1)});
        } else if (!line.empty()) {
            s.lines.push_back(std::move(line));
        }
    }
    return ini;
}

}  // namespace

std::optional<std::string_view> Section::get(std::string_view key) const {
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->key == key) return std::string_view(it->value);
    }
    return std::nullopt;
}

std::optional<std::string_view> Section::get_nonempty(std::string_view key) const {
    auto v = get(key);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

std::string_view Section::field(std::string_view key, std::size_t n) const {
    std::string_view value = get(key).value_or(std::string_view());
    if (n == 0) n = 1;
    for (std::size_t piece = 1;; ++piece) {
        const auto comma = value.find(',');
        // Without a further comma the rest of the text is the piece. For "5,7,9" and n = 2 the
        // first round cuts off "5," and the second returns "7"; n = 4 runs out of commas and gives
        // "".
        if (piece == n) return value.substr(0, comma);
        if (comma == std::string_view::npos) return {};
        value.remove_prefix(comma + 1);
    }
}

Ini Ini::from_cp1251(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    std::string raw;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b == 0x0D) {
            lines.push_back(text::decode(raw));
            raw.clear();
            ++i;  // the LF of a CR LF pair, or whatever stands there
        } else if (b > 0x0D) {
            raw.push_back(static_cast<char>(b));
        }
    }
    // A last line without a CR still counts.
    if (!raw.empty()) lines.push_back(text::decode(raw));
    return build(lines);
}

Ini Ini::from_cp1251(std::string_view bytes) {
    return from_cp1251(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Ini Ini::parse(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const auto lf = text.find('\n', pos);
        std::string_view piece =
            text.substr(pos, lf == std::string_view::npos ? text.npos : lf - pos);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        std::string line;
        line.reserve(piece.size());
        for (char c : piece) {
            // Drops tabs and other low control bytes, as the byte reader does.
            if (static_cast<unsigned char>(c) >= 0x0D) line.push_back(c);
        }
        lines.push_back(std::move(line));
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    return build(lines);
}

const Section* Ini::section(std::string_view name) const {
    // Sections that share a name are not merged; the last one hides the others.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

std::optional<std::string_view> header(std::string_view line) {
    const auto open = line.find('[');
    const auto close = line.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    return line.substr(open + 1, close - open - 1);
}

std::int32_t loose_int(std::string_view text) {
    // Unsigned, so that long numbers wrap with defined results: "4294967297" gives 1, and "1-2"
    // gives -12.
    std::uint32_t value = 0;
    bool negative = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10u + static_cast<std::uint32_t>(c - '0');
        } else if (c == '-') {
            negative = true;
        }
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace ka::ini
