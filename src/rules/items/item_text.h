// The words of an item tooltip that say what an item of the older game's
// table does. Every label is one of the older game's text keys ("SHit",
// "GetBonus", ...) turned into words by the caller's lookup; this module
// writes only blanks, signs, digits, "%" and double quotes of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ka/data/items.h"

namespace rules::item_text {

// A text key to its text; called once for each label written.
using Lookup = std::function<std::string(std::string_view key)>;

// One labelled value for every stat the item changes: its fixed values,
// then its flat changes, then its percentages, each run in a fixed stat
// order. Every piece ends with a blank; an item that changes nothing gives
// an empty text.
std::string effect_text(const ka::data::ArtefactDef& item, const Lookup& lookup);

// The line of a granted ability: the "GetBonus" label and the title in
// double quotes.
std::string bonus_line(std::string_view title, const Lookup& lookup);

// An ability's title: its text before the first " - ", without spaces
// (U+0020 only) at either end.
std::string_view bonus_title(std::string_view text);

}  // namespace rules::item_text
