// The language of an older-game map: from a language code, the letters of the
// map's texts, or its file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ka::kam {
struct Scenario;
}

namespace ka::map_lang {

class MapLang {
  public:
    enum Value : std::uint8_t { Russian, English };

    constexpr MapLang(Value v) : value_(v) {}
    constexpr Value value() const { return value_; }

    // "ru" or "en", ignoring white space at the ends and ASCII case.
    static std::optional<MapLang> of_code(std::string_view code);

    bool operator==(const MapLang&) const = default;

  private:
    Value value_;
};

std::optional<MapLang> of_file_name(std::string_view file_name);

// From the letters of the title, description, campaign name and of every
// event's shown title, question and message: at least 20 letters, 70 % of
// them Cyrillic or Latin.
std::optional<MapLang> of_scenario(const kam::Scenario& scenario);

// The code's language when a code is given and known, else the texts'
// language, else the file name's.
std::optional<MapLang> language_of(std::optional<std::string_view> code,
                                   std::optional<MapLang> from_texts, std::string_view file_name);

}  // namespace ka::map_lang
