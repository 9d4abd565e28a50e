// Readable, translated labels of the story language's words: the kind words
// of events, conditions and actions, and the argument keys inside them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui::studio::vocab_labels {

// Groups: 0 events, 1 conditions, any other value actions.
// The translated label of the word in its group; the word itself when the
// group has no such word (compared byte for byte).
std::string kind_label(std::uint8_t group, std::string_view word);
// The translated label of an argument key or group; the key itself when it
// has none.
std::string arg_label(std::string_view key);
// The label of a row's main value: "Variable" for the actions that name
// one, the argument label of the kind word when there is one ("var":
// Variable), else the kind's own label.
std::string main_label(std::uint8_t group, std::string_view word);

}  // namespace ui::studio::vocab_labels
