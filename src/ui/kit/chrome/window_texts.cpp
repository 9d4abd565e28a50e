/*
 * Answers window texts by trying the data language's files first and the Russian file last. Files
 * are parsed on first need into the thread's chrome record, and one that can't be read is
 * remembered as absent. Parsed values keep their "#\" marks, which are rewritten only on the way
 * out, so raw and rewritten lookups share one cache. Lookups that start from the thread's record
 * borrow it themselves and must not run while it is borrowed; english_of is handed the record by
 * its caller instead.
 */
#include "ui/kit/chrome/window_texts.h"

#include <algorithm>

#include "base/text_case.h"
#include "ka/english.h"
#include "ka/files.h"
#include "ka/install/lookup.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/language.h"

namespace ui::chrome {

namespace {

// The pair becomes one character, so "A#\B" (four characters) gives three and the reserved size is
// always enough. A "#" at the very end, or before anything but a backslash, is copied as it
// stands.
std::string line_breaks(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '#' && i + 1 < value.size() && value[i + 1] == '\\') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// An empty value counts as missing, which lets a blank entry in one language fall through to the
// next. The answer is a copy, so it stays valid after the caller gives up its borrow of the
// record.
std::optional<std::string> raw_of(const ka::ini::Ini& ini, std::string_view section,
                                  std::string_view key) {
    const ka::ini::Section* s = ini.section(section);
    if (!s) return std::nullopt;
    const std::optional<std::string_view> v = s->get_nonempty(key);
    if (!v) return std::nullopt;
    return std::string(*v);
}

// The outer optional says whether the read was tried, the inner one whether it worked, so a failed
// read isn't repeated at each lookup. The reference points into the record: use it only while the
// record is borrowed.
const std::optional<ka::ini::Ini>& russian(Chrome& chrome) {
    if (!chrome.russian) chrome.russian = read_texts(chrome.root);
    return *chrome.russian;
}

bool is_eng(std::string_view prefix) {
    return base::ascii::lower(prefix) == "eng";
}

// Data language, then Russian, unchanged.
std::optional<std::string> stored_text(std::string_view section, std::string_view key) {
    // Held to the end of the function, because english_of and russian both fill caches inside the
    // record.
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return std::nullopt;
    Chrome& c = **chrome;
    if (std::optional<std::string> v = english_of(c, section, key)) return v;
    const std::optional<ka::ini::Ini>& ru = russian(c);
    if (!ru) return std::nullopt;
    return raw_of(*ru, section, key);
}

}  // namespace

std::optional<ka::ini::Ini> read_texts(const std::filesystem::path& root) {
    auto found = ka::install::find_path(root, TEXTS_FILE);
    if (!found) return std::nullopt;
    auto bytes = ka::files::read_bytes(*found, ka::files::TABLE_CAP);
    if (!bytes) return std::nullopt;
    return ka::ini::Ini::from_cp1251(std::span<const std::uint8_t>(*bytes));
}

std::optional<std::string> text_of(const ka::ini::Ini& ini, std::string_view section,
                                   std::string_view key) {
    std::optional<std::string> v = raw_of(ini, section, key);
    if (!v) return std::nullopt;
    return line_breaks(*v);
}

std::optional<std::string> english_of(Chrome& chrome, std::string_view section,
                                      std::string_view key) {
    const std::optional<std::string> prefix = ui::language::data_prefix();
    if (!prefix) return std::nullopt;
    // The cached texts belong to one prefix, so a language change replaces them here. A failed
    // read is stored with its prefix too, and isn't tried again until the prefix changes.
    if (!chrome.data_texts || chrome.data_texts->prefix != *prefix) {
        chrome.data_texts =
            DataTexts{*prefix, ka::english::data_ini(chrome.root, *prefix, TEXTS_FILE)};
    }
    if (chrome.data_texts->ini) {
        if (std::optional<std::string> v = raw_of(*chrome.data_texts->ini, section, key)) return v;
    }
    // With "eng" in any letter case the lookup ends here, and the separate English fallback is
    // neither read nor asked.
    if (is_eng(*prefix)) return std::nullopt;
    if (!chrome.english) chrome.english = ka::english::english_ini(chrome.root, TEXTS_FILE);
    if (!*chrome.english) return std::nullopt;
    return raw_of(**chrome.english, section, key);
}

std::optional<std::string> window_text(std::string_view section, std::string_view key) {
    std::optional<std::string> v = stored_text(section, key);
    if (!v) return std::nullopt;
    return line_breaks(*v);
}

std::optional<std::string> ui_text(std::string_view section, std::string_view key) {
    if (section == "Options") {
        // An override with an empty text still wins, unlike an empty value in a file, since only a
        // missing override falls through.
        if (std::optional<std::string> o = option_override(key)) return o;
    }
    return window_text(section, key);
}

std::optional<std::string> raw_window_text(std::string_view section, std::string_view key) {
    return stored_text(section, key);
}

std::optional<std::string> section_line(std::string_view section, std::size_t index) {
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return std::nullopt;
    const std::optional<ka::ini::Ini>& ru = russian(**chrome);
    if (!ru) return std::nullopt;
    const ka::ini::Section* s = ru->section(section);
    if (!s || index >= s->lines.size()) return std::nullopt;
    return s->lines[index];
}

std::optional<std::string> base_option(std::string_view key) {
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return std::nullopt;
    const std::optional<ka::ini::Ini>& ru = russian(**chrome);
    if (!ru) return std::nullopt;
    return raw_of(*ru, "Options", key);
}

bool texts_present() {
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return false;
    return russian(**chrome).has_value();
}

void set_option_override(std::string_view key, std::optional<std::string> text) {
    auto& list = OPTION_OVERRIDES.slot();
    // Erasing before appending keeps each key once, which option_override relies on as it answers
    // the first match.
    std::erase_if(list, [&](const auto& pair) { return pair.first == key; });
    if (text) list.emplace_back(std::string(key), std::move(*text));
}

std::optional<std::string> option_override(std::string_view key) {
    for (const auto& [k, text] : OPTION_OVERRIDES.slot()) {
        if (k == key) return text;
    }
    return std::nullopt;
}

}  // namespace ui::chrome
