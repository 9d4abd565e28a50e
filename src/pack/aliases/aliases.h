// The built-in alias table: a lowercase Latin alias for every unit, item
// and spell of the older game, by which packages name them in "ka:"
// references, mapped to the number the game's tables know it by. It is the
// text "data/pack/ka-aliases.toml", built into the program and read once,
// on first use, under a one-time initialisation; read-only afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pack/toml/toml.h"
#include "rules/triggers/pack_story.h"

namespace pack::aliases {

using Kind = refs::Alias::Kind;

// The built-in text.
std::string_view text();

// Reads an alias text: only the sections [unit], [item] and [spell], each
// of aliases to numbers from 0 to 4294967295.
toml::Read<Table> read(std::string_view text);

// The table of `text`, or the program stops with "data/pack/ka-aliases.toml
// parses" and the reader's error.
Table read_or_stop(std::string_view text);

// The built-in table.
const Table& table();

// The edit distance in bytes: single-byte insertions, deletions and
// substitutions, each costing 1.
std::size_t distance(std::string_view a, std::string_view b);

// Up to three aliases of `kind` within 3 edits of `word`, nearest first
// (then in byte order), each written as a reference ("ka:knight",
// "ka:item/ruby", "ka:spell/healing").
std::vector<std::string> suggest(Kind kind, std::string_view word);

}  // namespace pack::aliases
