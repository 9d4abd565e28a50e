// The short texts that name unit bonuses, stats and item kinds, and the
// one-line description of an item that item lists show and search. Every
// screen names things through these, in the language in force.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ka/data/bonus.h"
#include "ka/data/items.h"
#include "ka/data/types.h"
#include "rules/content/content.h"
#include "runtime/search.h"

namespace rules::items {

// Turns an item's bonus into the text a screen shows for it.
using BonusNamer = std::function<std::string(const ka::data::Bonus&)>;

// The bonus's name; a bonus of an unknown token shows the token untranslated.
std::string bonus_name(const ka::data::Bonus& bonus);
// The short stat label of the item texts ("attack", "shot defence" ...).
std::string_view stat_label(ka::data::Stat stat);
// The item kind's name ("melee weapon", "trade goods" ...).
std::string_view kind_name(ka::data::ArtefactType type);

// The item's line: its kind, fixed values (a potion's hits as "heals N"),
// flat and percent changes with their signs, then its bonus as `name` gives
// it, joined by ", ". The content must hold the item.
std::string describe_with(const content::Content& content, content::ItemId item,
                          const BonusNamer& name);

// search::matches of the query over the item's name, with its line and its
// table description as further texts. The content must hold the item.
std::optional<search::Match> filter_match(std::string_view query, const content::Content& content,
                                          content::ItemId item, const BonusNamer& name);

}  // namespace rules::items
