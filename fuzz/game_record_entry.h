// One input through the saved game's record readers, and the writers'
// promises about what they read. Shared by the libFuzzer target and the seed
// replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/record.h"
#include "rules/ai/stats.h"
#include "rules/cheats.h"
#include "rules/chronicle.h"
#include "rules/content.h"
#include "rules/events/state.h"
#include "rules/journal.h"
#include "rules/triggers/state.h"

namespace game_record_fuzz {

inline void require(bool ok, const char* what, const char* record) {
    if (ok) return;
    std::fprintf(stderr, "game record fuzz (%s): %s\n", record, what);
    std::abort();
}

// Reading either succeeds or gives a message; what was read writes, reads
// back equal and writes the same text again, also through the value tree.
template <class T>
bool check(std::string_view text, const char* name) {
    auto first = record::from_text<T>(text);
    if (!first) {
        require(!record::message(first.error()).empty(), "an error has a message", name);
        return false;
    }
    const std::string written = record::to_text(*first);
    auto back = record::from_text<T>(written);
    require(back.has_value(), "a written record reads back", name);
    require(*back == *first, "a record reads back equal", name);
    require(record::to_text(*back) == written, "write, read, write gives the same text", name);
    auto tree = record::from_value<T>(record::to_value(*first));
    require(tree.has_value() && *tree == *first, "the value tree reads back equal", name);
    return true;
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check<rules::content::ExperimentalRules>(text, "ExperimentalRules");
    check<rules::cheats::CheatState>(text, "CheatState");
    check<rules::ai::AiStats>(text, "AiStats");
    check<rules::triggers::TriggerState>(text, "TriggerState");
    check<rules::journal::History>(text, "History");
    check<rules::chronicle::Chronicle>(text, "Chronicle");
    check<rules::events::EngineState>(text, "EventEngine");
    return 0;
}

}  // namespace game_record_fuzz
