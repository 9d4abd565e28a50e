// Translated twins of the older game's tables ("Eng_Units.ini" beside
// "Rus_Units.ini"), the dictionary made from them, and the data languages
// found in an install.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/data/units.h"
#include "ka/files.h"
#include "ka/ini.h"

namespace ka::english {

struct DataLanguage {
    std::string prefix;  // as written in the file name, e.g. "Ger"
    std::string name;    // from the twin's first line
    bool operator==(const DataLanguage&) const = default;
};

// The prefix, "_", and the Russian name after its first "_".
std::string data_file(std::string_view prefix, std::string_view russian);

// The install's file parsed, or none when it is missing or unreadable.
std::optional<ini::Ini> read(const std::filesystem::path& root, std::string_view file,
                             const files::Files& files = files::plain());

// The built-in bytes of a twin (Windows-1251, CR LF), the name matched
// ignoring ASCII letter case.
std::optional<std::span<const std::uint8_t>> builtin_twin(std::string_view name);

// The twin of a Russian file: the install's own when present, whatever its
// content, else a built-in one, else none.
std::optional<ini::Ini> data_ini(const std::filesystem::path& root, std::string_view prefix,
                                 std::string_view russian,
                                 const files::Files& files = files::plain());
std::optional<ini::Ini> english_ini(const std::filesystem::path& root, std::string_view russian,
                                    const files::Files& files = files::plain());

// The language named by a twin's first line "; Morvek translation: Name".
std::optional<std::string> header_name(std::string_view line);
// The language prefix of a unit-table twin's file name; none for "Rus".
std::optional<std::string> units_prefix(std::string_view file_name);
// The other data languages of the install, sorted by lower-case name.
std::vector<DataLanguage> discover(const std::filesystem::path& root,
                                   const files::Files& files = files::plain());

class Dictionary {
  public:
    // The twin of the main ini, parsed, or none.
    std::optional<ini::Ini> texts;
    // Russian text to translated text, both trimmed.
    std::unordered_map<std::string, std::string> map;

    static std::optional<Dictionary> load_prefix(const std::filesystem::path& root,
                                                 std::string_view prefix,
                                                 const files::Files& files = files::plain());

    std::optional<std::string_view> english(std::string_view russian) const;

    // Replaces names and descriptions (for spells names) that have a
    // translation; the others keep their Russian text.
    void apply(std::vector<data::UnitDef>& units, std::vector<data::ArtefactDef>& items,
               std::vector<data::SpellDef>& spells) const;
};

}  // namespace ka::english
