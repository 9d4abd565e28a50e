// The saves-folder move's state on this thread (ui/games/saves_move/ drives
// it): a cell every layer may read, so that writers of the files the move
// may bring over can ask `busy`.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "runtime/local.h"

namespace ui::saves_move {

// What an import found and moved.
struct Report {
    std::uint64_t moved = 0;    // saves moved
    std::uint64_t present = 0;  // saves already in this game
    std::uint64_t other = 0;    // saves of other maps and mods
    std::optional<std::uint64_t> maps_mods;
    bool settings_kept = false;  // settings were there already
    bool operator==(const Report&) const = default;
};

// Files moving: under way without counts, or (total, done).
struct Counts {
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    bool operator==(const Counts&) const = default;
};
using Progress = std::optional<Counts>;

// The import worker's result: the player's error text, or the report.
using Outcome = std::variant<std::string, Report>;

struct Closed {};
struct Offer {
    bool automatic = false;
    std::optional<std::string> message;  // the last failure's text
};
struct Picking {
    bool automatic = false;
};
struct Moving {
    bool automatic = false;
    Progress progress;
};
struct Running {
    bool automatic = false;
    std::future<Outcome> worker;
};
struct Done {
    std::string summary;
};
using State = std::variant<Closed, Offer, Picking, Moving, Running, Done>;

inline constinit local::Local<State> STATE{[] { return State{Closed{}}; }};
// The automatic offer was made in this run.
inline constinit local::Local<bool> SHOWN{[] { return false; }};
// An import succeeded.
inline constinit local::Local<bool> FINISHED{[] { return false; }};

// Anything is shown or under way.
inline bool open() {
    return !std::holds_alternative<Closed>(STATE.slot());
}

// The folder is being picked, or files move: other writers wait.
inline bool busy() {
    const State& s = STATE.slot();
    return std::holds_alternative<Picking>(s) || std::holds_alternative<Moving>(s) ||
           std::holds_alternative<Running>(s);
}

}  // namespace ui::saves_move
