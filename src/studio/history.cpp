/*
 * Drops changes that would do nothing and keeps the undo list within its bound: `record` asks
 * `is_noop`, which recurses through groups, before it touches either list.
 */
#include "studio/history.h"

#include <algorithm>

namespace studio::history {

bool Change::is_noop() const {
    if (const auto* t = std::get_if<Text>(&kind)) return t->before == t->after;
    if (const auto* t = std::get_if<Terrain>(&kind)) return t->before == t->after;
    const auto& members = std::get<Group>(kind).members;
    return std::all_of(members.begin(), members.end(), [](const Change& c) { return c.is_noop(); });
}

Step Step::text(std::string label, std::string path, SharedText before, SharedText after) {
    return Step{std::move(label),
                Change(Text{std::move(path), std::move(before), std::move(after)})};
}

void History::record(Step step, std::optional<bool> noop) {
    // Returning before the clear below means a dropped step costs no redo steps.
    if (noop ? *noop : step.change.is_noop()) return;
    undo.push_back(std::move(step));
    // At 201 steps the difference is 1, so just the oldest goes.
    if (undo.size() > MAX_STEPS)
        undo.erase(undo.begin(),
                   undo.begin() + static_cast<std::ptrdiff_t>(undo.size() - MAX_STEPS));
    redo.clear();
}

}  // namespace studio::history
