// The Dialogs tab's preview helpers: where a choice leads, a condition's
// one-line text, whether a condition holds at the variables' starting
// values, a text key's text, and which dialog the tab shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "pack/load/package.h"
#include "studio/toml/toml.h"

namespace ui::studio::story_dialogs {

// A variable's starting value: a whole number or yes/no.
using Start = std::variant<std::int64_t, bool>;
// The declared variables' starting values; a later declaration wins.
std::map<std::string, Start> starting_values(const pack::load::Package& package);

// The arrow glyph, a blank and the dialog or ending a choice's `then` rows
// lead to, else "end" (translated).
std::string target_text(std::span<const ::studio::toml::Value> then);
// "gold_found >= 3" for a `var` row; any other row as its inline table.
std::string cond_text(const ::studio::toml::Value& row);
// Whether a `var` row holds at the starting values; none when it cannot
// tell (no variable, no start, a value or operator that does not fit).
std::optional<bool> holds(const ::studio::toml::Value& row,
                          const std::map<std::string, Start>& starts);
// The key's text in the language, or the key itself.
std::string text_or_key(const pack::load::Package& package, std::string_view lang,
                        std::string_view key);
// The dialog the tab shows: the selected one while it is listed, else the
// first; none for an empty list.
std::optional<std::string> shown_dialog(std::span<const std::string> listed,
                                        const std::optional<std::string>& selected);

}  // namespace ui::studio::story_dialogs
