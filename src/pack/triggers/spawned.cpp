/*
 * Walks the actions of the triggers and dialog choices and gathers the spawned army ids in a set,
 * so an id spawned twice appears once.
 */
#include "pack/triggers/spawned.h"

namespace pack::triggers {

namespace {

void add(std::set<std::string>& into, const std::vector<Action>& actions) {
    for (const Action& a : actions)
        if (const auto* spawn = std::get_if<action::SpawnArmy>(&a)) into.insert(spawn->id);
}

}  // namespace

std::set<std::string> spawned_armies(const load::StoryParts& package) {
    std::set<std::string> out;
    for (const auto& t : package.triggers) add(out, t.value.then);
    for (const auto& d : package.dialogs)
        for (const Choice& c : d.value.choice) add(out, c.then);
    return out;
}

}  // namespace pack::triggers
