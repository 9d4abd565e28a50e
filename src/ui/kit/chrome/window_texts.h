// The older game's window texts from Rus_KovendarAges.ini (cp1251), looked up
// by section and key: the chosen data language's twin first, then the
// Russian file; "#\" in a value stands for a line break. The texts live in
// the chrome record and go with it on an install change. The options
// window's overrides live apart, for as long as the thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ka/ini.h"
#include "runtime/local.h"

namespace ui::chrome {

struct Chrome;

inline constexpr std::string_view TEXTS_FILE = "Rus_KovendarAges.ini";

// (key, text) pairs replacing texts of the "Options" section; each key once.
inline constinit local::Local<std::vector<std::pair<std::string, std::string>>> OPTION_OVERRIDES{
    [] { return std::vector<std::pair<std::string, std::string>>{}; }};

// The install's Rus_KovendarAges.ini parsed; none when missing or unreadable.
std::optional<ka::ini::Ini> read_texts(const std::filesystem::path& root);
// The key's non-empty value in the section with "#\" made a line break.
std::optional<std::string> text_of(const ka::ini::Ini& ini, std::string_view section,
                                   std::string_view key);
// The value from the data-language texts (the twin, then the English one),
// unchanged; none for the older game's Russian.
std::optional<std::string> english_of(Chrome& chrome, std::string_view section,
                                      std::string_view key);

// Data language first, then Russian, "#\" rewritten.
std::optional<std::string> window_text(std::string_view section, std::string_view key);
// window_text, with an override winning in section "Options".
std::optional<std::string> ui_text(std::string_view section, std::string_view key);
// window_text without the "#\" rewrite.
std::optional<std::string> raw_window_text(std::string_view section, std::string_view key);
// Plain line `index` (lines without "=") of the Russian section.
std::optional<std::string> section_line(std::string_view section, std::size_t index);
// The Russian "Options" value, ignoring overrides and the data language.
std::optional<std::string> base_option(std::string_view key);
// Whether the Russian texts could be read (read on first use).
bool texts_present();

// Removes the key's override; with a text, appends (key, text).
void set_option_override(std::string_view key, std::optional<std::string> text);
std::optional<std::string> option_override(std::string_view key);

}  // namespace ui::chrome
