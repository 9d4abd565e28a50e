/*
 * Builds the list of folder texts with their placeholders, then swaps each one found in a text for
 * its placeholder. Paths::make decides everything that matters later, the spellings, the order and
 * which placeholder wins, and Paths::clean walks that list from front to back. Matching is on
 * bytes, with ASCII letters compared in either case.
 */
#include "telemetry/sanitize.h"

#include <algorithm>

#include "base/text_case.h"
#include "base/utf8.h"

namespace telemetry::sanitize {
namespace {

bool same_at(std::string_view text, std::size_t at, std::string_view word) {
    // `at` must not lie past the end of the text, or the unsigned difference would wrap round.
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (base::ascii::lower(text[at + i]) != base::ascii::lower(word[i])) return false;
    }
    return true;
}

std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

Paths Paths::make(const std::optional<std::filesystem::path>& home,
                  const std::optional<std::filesystem::path>& ka,
                  const std::optional<std::filesystem::path>& saves,
                  const std::vector<std::filesystem::path>& mods) {
    Paths paths;
    std::vector<std::pair<std::filesystem::path, const char*>> candidates;
    if (home) candidates.emplace_back(*home, "<home>");
    if (ka) candidates.emplace_back(*ka, "<ka>");
    if (saves) candidates.emplace_back(*saves, "<saves>");
    // A relative name would match words of the text.
    for (const auto& mod : mods)
        if (mod.is_absolute()) candidates.emplace_back(mod, "<mod>");
    for (const auto& [path, placeholder] : candidates) {
        std::string text = base::unicode::replace_invalid(path.string());
        while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
        // A root such as "/" is trimmed to nothing and left out: an empty word would match
        // everywhere and clean would never advance.
        if (text.empty()) continue;
        for (std::string form : {text, replaced(text, '\\', '/'), replaced(text, '/', '\\')}) {
            // The first placeholder given to a text keeps it, in the order home, ka, saves, mods.
            const bool listed = std::any_of(paths.list_.begin(), paths.list_.end(),
                                            [&](const auto& entry) { return entry.first == form; });
            if (!listed) paths.list_.emplace_back(std::move(form), placeholder);
        }
    }
    // A folder inside another must be replaced first: with "/u/a" ahead of "/u/a/saves", the
    // second would come out as "<home>/saves" and not "<saves>".
    std::stable_sort(paths.list_.begin(), paths.list_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return paths;
}

std::string Paths::clean(std::string_view input) const {
    std::string text(input);
    for (const auto& [word, placeholder] : list_) {
        std::string out;
        std::size_t at = 0;
        while (at < text.size()) {
            if (same_at(text, at, word)) {
                out += placeholder;
                at += word.size();
            } else {
                out += text[at++];
            }
        }
        text = std::move(out);
    }
    return text;
}

}  // namespace telemetry::sanitize
