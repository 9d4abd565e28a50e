/*
 * Builds the text of a new language file and the edit that sets one text in an existing one. Both
 * split a key such as "new_dialog.title" at its dots: the last part is the key and the parts
 * before it name the table.
 */
#include "studio/texts.h"

#include <algorithm>

namespace studio::texts {

namespace {

// The result has at least one part, even for an empty key, so callers may use back() freely.
// "a..b" gives "a", an empty part and "b".
std::vector<std::string_view> parts_of(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = key.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(key.substr(start));
            return parts;
        }
        parts.push_back(key.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace

std::string bare(std::string_view part) {
    // toml::key_text: bare when it may be, else a basic string whose escapes
    // also cover control characters (an id read from a user's file may hold
    // one, and an unescaped one would make the file unreadable).
    return toml::key_text(part);
}

std::string empty_file(const std::vector<std::string>& keys) {
    // Sorting a copy puts equal keys side by side, which std::unique needs to drop repeats.
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string out =
        "# Texts of one language: one key = \"text\" per line, grouped by its dotted parts.\n";
    std::optional<std::string> group;
    for (const std::string& key : sorted) {
        const auto parts = parts_of(key);
        std::string this_group;
        std::string header;
        // The last part is left out: "menu.file.open" gives the header menu.file and the line open
        // = "".
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (i) {
                this_group += '.';
                header += '.';
            }
            this_group += parts[i];
            header += bare(parts[i]);
        }
        if (!group || *group != this_group) {
            if (!this_group.empty()) out += "\n[" + header + "]\n";
            group = this_group;
        }
        out += bare(parts.back()) + " = \"\"\n";
    }
    return out;
}

std::pair<std::string, doc::DocEdit> set_cell(std::string_view lang, std::string_view key,
                                              std::string_view text) {
    const auto parts = parts_of(key);
    // Parts go in as plain names, not quoted by bare(). For "new_dialog.title" the path is one
    // hop, new_dialog, and the key is title.
    doc::Path path;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        path.push_back(doc::Hop{std::string(parts[i]), {}});
    return {"texts/" + std::string(lang) + ".toml",
            doc::Set{std::move(path), std::string(parts.back()),
                     toml::Value::of_string(std::string(text))}};
}

}  // namespace studio::texts
