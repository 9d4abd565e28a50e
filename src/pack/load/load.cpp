/*
 * Turns a package's raw bytes into checked text and ties problems back to lines. A file's bytes go
 * through text_of, and when a reader then fails, report_unread turns the error's byte offset into
 * a line and its message into a hint. key_line and key_lines search the raw text for assignments
 * instead. Nothing is kept between calls: problems go to the caller's report.
 */
#include "pack/load/load.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "base/text_case.h"
#include "base/utf8.h"
#include "pack/vocab/closest.h"

namespace pack::load {

namespace {

// `s` after its leading white space.
std::string_view skip_space(std::string_view s) {
    // `pos` moves only once the character is known to be white space, so the first other character
    // stays in the result. Text of white space alone gives an empty view.
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t after = pos;
        if (!base::unicode::is_white_space(base::unicode::next_lossy(s, after))) break;
        pos = after;
    }
    return s.substr(pos);
}

}  // namespace

std::uint32_t line_of(std::string_view text, std::size_t offset) {
    const std::string_view head = text.substr(0, std::min(offset, text.size()));
    return static_cast<std::uint32_t>(std::count(head.begin(), head.end(), '\n') + 1);
}

// Matches raw lines, not parsed TOML, so the table a line stands in plays no part. The "=" test
// after the key also rules out longer names: for the key "id", the line "idx = 1" leaves "x = 1"
// and is passed over.
std::optional<std::uint32_t> key_line(std::string_view text, std::string_view key) {
    std::uint32_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // `next` steps over the line feed while `end` stops before it; a last line without one
        // ends at the text's size, which also ends the loop.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r') && next <= text.size() && end < text.size()) line.remove_suffix(1);
        start = next;
        ++number;
        std::string_view rest = skip_space(line);
        if (!rest.starts_with(key)) continue;
        rest = skip_space(rest.substr(key.size()));
        if (rest.starts_with('=')) return number;
    }
    return std::nullopt;
}

// Gives what key_line would give for each key, at the key's own place in `keys`. `index` holds the
// keys still to be found; a found key is erased, so its first line wins, and the walk stops once
// none are left. A key listed twice gets the same line in both places.
std::vector<std::optional<std::uint32_t>> key_lines(std::string_view text,
                                                    std::span<const std::string_view> keys) {
    std::vector<std::optional<std::uint32_t>> out(keys.size());
    // The keys by text, and their lengths: a line's key is one of its
    // prefixes of those lengths.
    std::unordered_map<std::string_view, std::vector<std::size_t>> index;
    // Sorted, so the loop over lengths can stop at the first one longer than the line.
    std::set<std::size_t> lengths;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        index[keys[i]].push_back(i);
        lengths.insert(keys[i].size());
    }
    std::size_t left = index.size();
    std::uint32_t number = 0;
    std::size_t start = 0;
    while (start < text.size() && left > 0) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r') && end < text.size()) line.remove_suffix(1);
        start = next;
        ++number;
        const std::string_view rest = skip_space(line);
        for (const std::size_t n : lengths) {
            if (n > rest.size()) break;
            const auto it = index.find(rest.substr(0, n));
            // Several keys can be prefixes of one line. With "hp" and "hp_max", the line "hp_max =
            // 3" finds "hp" first, but "_max = 3" does not start with "=", so the loop goes on to
            // length 6.
            if (it == index.end() || !skip_space(rest.substr(n)).starts_with('=')) continue;
            for (const std::size_t i : it->second) out[i] = number;
            index.erase(it);
            --left;
        }
    }
    return out;
}

bool is_game_file(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = path.substr(dot + 1);
    // The length is tested before ext[0] to ext[2] are read.
    if (ext.size() != 3) return false;
    constexpr std::array<std::string_view, 7> KINDS = {"kam", "dll", "exe", "ini",
                                                       "lit", "spi", "ugs"};
    const std::string low = {base::ascii::lower(ext[0]), base::ascii::lower(ext[1]),
                             base::ascii::lower(ext[2])};
    return std::find(KINDS.begin(), KINDS.end(), low) != KINDS.end();
}

std::optional<std::string_view> text_of(const files::Files& files, std::string_view path,
                                        diag::Report& report) {
    const auto it = files.entries.find(std::string(path));
    if (it == files.entries.end()) return std::nullopt;
    // The view shares the bytes held in `files`, so it must not outlive them.
    const std::string_view text(reinterpret_cast<const char*>(it->second.data()),
                                it->second.size());
    if (!base::unicode::is_valid(text)) {
        report.push(diag::Severity::Error, path, std::nullopt, "not UTF-8 text",
                    std::string("save the file as UTF-8"));
        return std::nullopt;
    }
    return text;
}

// From "unknown field `titel`, expected one of `id`, `title`" it takes the key "titel" and the
// names "id" and "title". A message without both phrases gives no hint.
std::optional<std::string> unknown_key_hint(std::string_view message) {
    constexpr std::string_view UNKNOWN = "unknown field `", ONE_OF = "expected one of ";
    const std::size_t at = message.find(UNKNOWN);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t key_start = at + UNKNOWN.size();
    const std::size_t key_end = message.find('`', key_start);
    if (key_end == std::string_view::npos) return std::nullopt;
    const std::string_view key = message.substr(key_start, key_end - key_start);
    const std::size_t list = message.find(ONE_OF, key_end + 1);
    if (list == std::string_view::npos) return std::nullopt;
    // The listed names are the pieces between backquotes: the 2nd, 4th, …
    std::vector<std::string_view> names;
    std::string_view rest = message.substr(list + ONE_OF.size());
    // Cutting "`id`, `title`" at backquotes gives "", "id", ", ", "title", "", so the odd pieces,
    // counted from 0, are the names.
    for (std::size_t piece = 0;; ++piece) {
        const std::size_t tick = rest.find('`');
        if (piece % 2 == 1) names.push_back(rest.substr(0, tick));
        if (tick == std::string_view::npos) break;
        rest = rest.substr(tick + 1);
    }
    const auto name = triggers::closest(key, names);
    if (!name) return std::nullopt;
    return "did you mean `" + std::string(*name) + "`?";
}

void report_unread(diag::Report& report, std::string_view file, std::string_view text,
                   const toml::Error& error) {
    std::optional<std::uint32_t> line;
    // `text` must be the same text the reader was given, or the offset would point to another
    // line.
    if (error.at) line = line_of(text, *error.at);
    report.push(diag::Severity::Error, file, line, error.message, unknown_key_hint(error.message));
}

std::vector<std::string> map_paths(const files::Files& files, diag::Report& report) {
    std::vector<std::string> kept;
    for (const auto& [path, bytes] : files.entries) {
        if (!path.starts_with("maps/")) continue;
        const std::string_view rest = std::string_view(path).substr(5);
        const std::size_t slash = rest.find('/');
        // A slash at 0, as in "maps//map.toml", means an empty id. The test also keeps the search
        // from slash + 1 for paths that have a slash.
        const bool has_id = slash != std::string_view::npos && slash > 0;
        // This comes before the game file test, so "maps/isle/old.kam" is kept, while
        // "maps/isle/art/a.png" goes on to the warning.
        if (has_id && rest.find('/', slash + 1) == std::string_view::npos) {
            kept.push_back(path);
            continue;
        }
        if (is_game_file(path)) continue;
        report.push(diag::Severity::Warning, path, std::nullopt,
                    has_id ? "not read: a map's files sit directly in its folder"
                           : "not read: a map is maps/<id>/map.toml with maps/<id>/terrain.png");
    }
    return kept;
}

}  // namespace pack::load
