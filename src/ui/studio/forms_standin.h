// Stand-in for the studio's form fields until the Inspector's forms land:
// one-line text and number fields that commit when they lose the keyboard
// focus, drop-down choices (raw or by their translated labels) and a text
// key field. Each widget's id is salted "studio-form" inside the current
// toolkit window. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui::studio::forms {

// The typed text, in the frame the field loses the focus with a text
// different from `current`. Width at least 40 points.
std::optional<std::string> text_field(std::string_view id, std::string_view current, float width);
// A 56-point number field: the typed whole number brought into
// lowest..highest, when it differs from `current`; text that does not read
// gives nothing.
std::optional<std::int64_t> int_field(std::string_view id, std::int64_t current,
                                      std::int64_t lowest, std::int64_t highest);
// A drop-down list showing `current` closed; the entry picked.
std::optional<std::string> choice(std::string_view id, std::string_view current,
                                  std::span<const std::string> entries);
// The same list showing argument keys by their labels.
std::optional<std::string> choice_labelled(std::string_view id, std::string_view current,
                                           std::span<const std::string> entries);
// The same list showing row kinds of a section group (0 events, 1
// conditions, 2 actions) by their labels.
std::optional<std::string> choice_labelled(std::string_view id, std::uint8_t group,
                                           std::string_view current,
                                           std::span<const std::string> entries);
// A text key of the package's language: the keys offered and the text of
// the current key, or a note that the language has none.
std::optional<std::string> text_key(std::string_view id, std::string_view current,
                                    std::span<const std::string> keys,
                                    const std::map<std::string, std::string>& texts);

}  // namespace ui::studio::forms
