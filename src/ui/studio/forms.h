// The studio's form fields: a one-line text field and a bounded number
// field that commit when they lose the keyboard focus (Enter, Tab or a click
// elsewhere), drop-down choices (raw or by their story labels) and a text
// key field. Each draws once per frame and answers the value committed in
// that frame, never writing it: the caller turns it into an edit and draws
// the stored value next frame. A widget's id is the current toolkit id
// stack salted with ("studio-form", id); text being typed is kept only while
// its field has the focus. UI thread only.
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

// A whole number read from typed text: trimmed, an optional sign and digits
// only, brought into lowest..highest; nothing when it does not read.
std::optional<std::int64_t> parse_int(std::string_view text, std::int64_t lowest,
                                      std::int64_t highest);

// A 56-point number field: the typed whole number (`parse_int`), in the
// frame the field loses the focus, when it differs from `current`.
std::optional<std::int64_t> int_field(std::string_view id, std::int64_t current,
                                      std::int64_t lowest, std::int64_t highest);

// A drop-down list showing `current` closed; the entry picked when it is
// not `current`.
std::optional<std::string> choice(std::string_view id, std::string_view current,
                                  std::span<const std::string> entries);
// The same list showing argument keys by their labels, the raw key as the
// hovered entry's tooltip.
std::optional<std::string> choice_labelled(std::string_view id, std::string_view current,
                                           std::span<const std::string> entries);
// The same list showing row kinds of a section group (0 events, 1
// conditions, 2 actions) by their labels.
std::optional<std::string> choice_labelled(std::string_view id, std::uint8_t group,
                                           std::string_view current,
                                           std::span<const std::string> entries);

// What `text_key` shows under its row for `current`: the key's text, the
// note that the language has none, or nothing (no key, or an empty text).
std::optional<std::string> key_note(std::string_view current,
                                    const std::map<std::string, std::string>& texts);

// A text key of one language: a "Text keys" list of `keys` and a field for
// typing a key (which beats a key picked in the same frame), then the
// `key_note` as a weak wrapping line.
std::optional<std::string> text_key(std::string_view id, std::string_view current,
                                    std::span<const std::string> keys,
                                    const std::map<std::string, std::string>& texts);

}  // namespace ui::studio::forms
