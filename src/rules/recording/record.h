// The saved game record: `Game` as one JSON object of 60 keys, in two forms
// with the same keys and values. The text form keeps the keys in their
// declared order (snapshot bodies and the state hashes over them); the value
// tree sorts every object's keys by bytes and widens 32-bit floats (saves).
//
// Both writers read this thread's hashing mode
// (rules::recording::snapshot::HASHING): `back_to` is written only while it
// is set and the mode is None, `run_mark` is left out in the state-hash
// mode, and `triggers` is left out while the story state is empty.
//
// The reader takes an object (any key order, unknown keys skipped, a known
// key twice fails, 18 keys required, checked in declared order) or an array
// of the 61 values by position, `effects` at 31 (read, never written). It
// then checks every stored list index (the hero's location and bridge, the
// foe, the ship yard, the offers, armies' homes and standings, linked
// buildings) against its list, and fails on one that names nothing. The game
// it gives still lacks what the scenario restores.
#pragma once

#include "base/result.h"
#include "record/fwd.h"
#include "record/reader.h"  // record::Error, complete for the results below

#include <optional>
#include <string>
#include <string_view>

namespace rules::game {

struct Game;

// Appends the text form of the record.
void serialize(const Game& game, std::string& out);
// The value-tree form of the record.
record::Value serialize_value(const Game& game);
// Reads one record from a whole text.
base::Result<Game, record::Error> deserialize(std::string_view text);

// The first stored index that names nothing in its list, as a message; none
// when every index fits.
std::optional<std::string> bad_index(const Game& game);

void to_json(record::Writer& out, const Game& v);
bool from_json(record::Reader& in, Game& v);

}  // namespace rules::game
