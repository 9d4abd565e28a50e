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
// The translated label of an argument key; the key itself when it has none.
std::string arg_label(std::string_view key);

}  // namespace ui::studio::vocab_labels
