// The story parsers: a triggers file's variables, and each trigger and
// dialog record read into the typed story model. A Problem refuses the one
// entry; only the event, condition and action parsers give codes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "pack/triggers/read.h"
#include "pack/triggers/records.h"

namespace pack::triggers {

// The variables of a `vars` table in byte order of their names, each a
// whole number or true/false.
Read<std::vector<Var>> parse_vars(const ::toml::table& vars);

// The trigger of a record: its id, `chance` (100 when absent), `map`, then
// its event, conditions and actions, the first Problem ending it.
Read<Trigger> parse_trigger(const RawTrigger& raw);

// A dialog's `speaker`: a unit reference (a "ka:" alias of a unit, this
// package's id or another package's), else the reference's refusal.
Read<refs::Ref> parse_speaker(std::string_view text);

// The dialog of a record: its id, speaker, then its choices.
Read<Dialog> parse_dialog(const RawDialog& raw);

// The choices of a dialog, up to the first that does not read.
Read<std::vector<Choice>> choices_of(std::span<const toml::Spanned<RawChoice>> choices);

}  // namespace pack::triggers
