/*
 * Counts nested command and engine scopes per thread and hands the sink one command per outermost
 * call. The constructor raises the depth before any early return, because the destructor lowers it
 * in every case; arguments beyond the array's four are dropped.
 */
#include "rules/battle/scope.h"

namespace rules::battle {

CommandScope::CommandScope(std::uint8_t kind, std::initializer_list<std::int64_t> args) {
    ScopeState& s = SCOPE.slot();
    const bool outermost = s.depth == 0;
    s.depth += 1;
    if (!outermost || s.engine_depth > 0 || !s.sink) return;
    Command c;
    c.kind = kind;
    for (const std::int64_t a : args) {
        if (c.count == c.args.size()) break;
        c.args[c.count++] = a;
    }
    s.sink(c);
}

CommandScope::~CommandScope() {
    SCOPE.try_with([](ScopeState& s) {
        if (s.depth > 0) s.depth -= 1;
    });
}

EngineScope::EngineScope() {
    SCOPE.slot().engine_depth += 1;
}

EngineScope::~EngineScope() {
    SCOPE.try_with([](ScopeState& s) {
        if (s.engine_depth > 0) s.engine_depth -= 1;
    });
}

}  // namespace rules::battle
