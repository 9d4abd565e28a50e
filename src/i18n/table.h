// The Russian table behind `i18n::tr`: English text to Russian text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "i18n.h"

namespace i18n {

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
