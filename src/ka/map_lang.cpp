/*
 * Guesses a map's language from three sources of falling weight, which language_of tries in turn:
 * an explicit code, a verdict on the texts passed in by the caller, and the file name. of_scenario
 * produces such a verdict by counting Cyrillic and Latin letters. Every step may answer with none,
 * which hands the question on to the next.
 */
#include "ka/map_lang.h"

#include <utf8proc.h>

#include <string>
#include <vector>

#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/kam.h"

namespace ka::map_lang {

namespace {

bool is_letter(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
            return true;
        default:
            return false;
    }
}

struct Letters {
    std::uint64_t cyrillic = 0;
    std::uint64_t latin = 0;

    void count(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            // A byte that is not UTF-8 reads as U+FFFD and so counts as no letter.
            const char32_t c = base::unicode::next_lossy(text, pos);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                // ASCII letters are settled without asking the Unicode table. U+00AA is the first
                // letter beyond ASCII, so everything between is skipped as well.
                ++latin;
            } else if (c >= 0xAA && is_letter(c)) {
                if (c >= 0x400 && c <= 0x4FF) ++cyrillic;
                // The range also contains the signs U+00D7 and U+00F7, which is_letter has already
                // kept out. Letters of other scripts add to neither count, and so not to the
                // total.
                if (c >= 0xC0 && c <= 0x24F) ++latin;
            }
        }
    }
};

}  // namespace

std::optional<MapLang> MapLang::of_code(std::string_view code) {
    const std::string_view inner = base::unicode::trim(code);
    std::string trimmed;
    for (std::size_t pos = 0; pos < inner.size();) {
        const char32_t c = base::unicode::next_lossy(inner, pos);
        if (c >= 0x80) return std::nullopt;  // no code holds such a character
        trimmed.push_back(static_cast<char>(c));
    }
    trimmed = base::ascii::lower(trimmed);
    if (trimmed == "ru") return MapLang::Russian;
    if (trimmed == "en") return MapLang::English;
    return std::nullopt;
}

// Only the first and the last piece between underscores count, so "rus_castle.kam" is Russian
// while "my_en_map.kam" gives none. English is tested first: "en_castle_ru.kam" is English.
std::optional<MapLang> of_file_name(std::string_view file_name) {
    const std::string_view stem = file_name.substr(0, file_name.rfind('.'));
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const auto cut = stem.find('_', from);
        // Without a further underscore `cut` is npos, and the oversized length makes substr take
        // the rest.
        pieces.push_back(base::ascii::lower(stem.substr(from, cut - from)));
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    auto english = [](const std::string& p) { return p == "en" || p == "eng"; };
    auto russian = [](const std::string& p) { return p == "ru" || p == "rus"; };
    if (english(pieces.front()) || english(pieces.back())) return MapLang::English;
    if (russian(pieces.front()) || russian(pieces.back())) return MapLang::Russian;
    return std::nullopt;
}

std::optional<MapLang> of_scenario(const kam::Scenario& scenario) {
    Letters letters;
    letters.count(scenario.title);
    letters.count(scenario.description);
    letters.count(scenario.campaign_name);
    for (const auto& e : scenario.events) {
        letters.count(e.display_title());
        letters.count(e.question);
        letters.count(e.message);
    }
    const std::uint64_t total = letters.cyrillic + letters.latin;
    if (total < 20) return std::nullopt;
    // Whole numbers avoid rounding: of 20 letters, 14 Cyrillic ones suffice (140 >= 140) and 13 do
    // not. Both tests cannot hold at once, so their order does not matter.
    if (10 * letters.cyrillic >= 7 * total) return MapLang::Russian;
    if (10 * letters.latin >= 7 * total) return MapLang::English;
    return std::nullopt;
}

std::optional<MapLang> language_of(std::optional<std::string_view> code,
                                   std::optional<MapLang> from_texts, std::string_view file_name) {
    if (code) {
        // An unknown code is treated as if none were given.
        if (auto lang = MapLang::of_code(*code)) return lang;
    }
    if (from_texts) return from_texts;
    return of_file_name(file_name);
}

}  // namespace ka::map_lang
