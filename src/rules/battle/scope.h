// The battle commands as the recorder sees them.
//
// Every battle command opens a CommandScope with its kind and arguments.
// Scopes nest per thread; only the outermost one reports its command, and
// none does while an engine scope (an AI driving the battle) is open. The
// recorder installs its sink on the thread that plays the game.
#pragma once

#include "local.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace rules::battle {

// The recorded kinds.
namespace cmd {
inline constexpr std::uint8_t MOVE_CARD = 0;
inline constexpr std::uint8_t MOVE_ACTIVE = 1;
inline constexpr std::uint8_t PASS = 2;
inline constexpr std::uint8_t ACT = 3;
inline constexpr std::uint8_t ACT_WITH = 4;
inline constexpr std::uint8_t AUTO_ENEMY = 5;
inline constexpr std::uint8_t AUTO_PLAYER = 6;
inline constexpr std::uint8_t AUTO_PLAYER_TO_END = 7;
inline constexpr std::uint8_t MAX_TO_END = 8;
inline constexpr std::uint8_t FORCE_END = 9;
inline constexpr std::uint8_t OWN_CELL = 10;
inline constexpr std::uint8_t BEGIN = 11;
inline constexpr std::uint8_t SIT_OUT = 12;
}  // namespace cmd

struct Command {
    std::uint8_t kind = 0;
    std::array<std::int64_t, 4> args{};
    std::uint8_t count = 0;  // arguments used
    bool operator==(const Command&) const = default;
};

struct ScopeState {
    std::uint32_t depth = 0;
    std::uint32_t engine_depth = 0;
    // Receives each outermost command; none when nothing records.
    std::function<void(const Command&)> sink;
};

inline constinit local::Local<ScopeState> SCOPE{[] { return ScopeState{}; }};

class CommandScope {
  public:
    CommandScope(std::uint8_t kind, std::initializer_list<std::int64_t> args);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

// While one is open no battle command is reported.
class EngineScope {
  public:
    EngineScope();
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

}  // namespace rules::battle
