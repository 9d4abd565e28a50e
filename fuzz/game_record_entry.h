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
#include "rules/content/content.h"
#include "rules/events/chronicle.h"
#include "rules/events/journal.h"
#include "rules/events/state.h"
#include "rules/game/cheats.h"
#include "rules/game/game.h"
#include "rules/game/next_map.h"
#include "rules/recording/record.h"
#include "rules/recording/snapshot.h"
#include "rules/records/stats.h"
#include "rules/records/trigger_state.h"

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

// The whole game record has no equality: what it reads must write, and the
// written text (in every hashing mode, and through the value tree) must read
// back and write the same text again.
inline void check_game(std::string_view text) {
    using rules::recording::snapshot::Hashing;
    auto first = rules::game::deserialize(text);
    if (!first) {
        require(!record::message(first.error()).empty(), "an error has a message", "Game");
        return;
    }
    std::string written;
    rules::game::serialize(*first, written);
    auto back = rules::game::deserialize(written);
    require(back.has_value(), "a written record reads back", "Game");
    std::string again;
    rules::game::serialize(*back, again);
    require(again == written, "write, read, write gives the same text", "Game");
    auto tree = rules::game::deserialize(record::to_text(rules::game::serialize_value(*first)));
    require(tree.has_value(), "the value tree reads back", "Game");
    std::string from_tree;
    rules::game::serialize(*tree, from_tree);
    require(from_tree == written, "the value tree reads back the same game", "Game");
    for (const Hashing mode : {Hashing::StateHash, Hashing::RecordedStateHash}) {
        const rules::recording::snapshot::HashingScope scope(mode);
        std::string hashed;
        rules::game::serialize(*first, hashed);
        require(rules::game::deserialize(hashed).has_value(), "a hashed text reads back", "Game");
    }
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
    check<rules::script::NextMap>(text, "NextMap");
    check_game(text);
    return 0;
}

}  // namespace game_record_fuzz
