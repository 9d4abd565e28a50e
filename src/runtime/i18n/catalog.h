// The built-in catalogue behind `i18n::tr`: its files, their parser and the
// Russian table.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "runtime/i18n.h"

namespace i18n {

// One catalogue line as read, escapes resolved.
struct Entry {
    std::string english;
    std::string russian;
    std::string file;
    std::size_t line = 0;  // from 1
    friend bool operator==(const Entry&, const Entry&) = default;
};

// One catalogue file built into the program.
struct CatalogFile {
    std::string_view name;
    std::string_view contents;
};

// The catalogue files in their reading order.
std::span<const CatalogFile> catalog_files();

// The entries of one catalogue file: lines "English = Russian", split at the
// first " = ", both sides trimmed and then unescaped; blank lines and lines
// beginning with "#" are skipped. The error text names the file and line.
base::Result<std::vector<Entry>, std::string> parse_catalog(std::string_view file,
                                                            std::string_view contents);
// Resolves "\n" (line feed), "\t" (tab) and "\" before any other character
// (that character); a backslash at the very end stays.
std::string unescape(std::string_view side);
// All entries of the files in order; the first file that fails gives its error.
base::Result<std::vector<Entry>, std::string> ru_entries(std::span<const CatalogFile> files);
base::Result<std::vector<Entry>, std::string> ru_entries();

// English text to Russian text.
class RuTable {
  public:
    // The table of all entries of `files`, the last entry of an English text
    // winning. Panics with the parser's error text when a file does not parse.
    static RuTable build(std::span<const CatalogFile> files);

    // The Russian text held for `english`; it lives as long as the table.
    std::optional<std::string_view> find(std::string_view english) const;
    std::size_t size() const { return map_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> map_;
};

// The table of the built-in catalogue, built on first use (once per process,
// other threads waiting meanwhile) and never changed or freed afterwards.
const RuTable& ru_catalog();

}  // namespace i18n
