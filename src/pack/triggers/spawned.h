// The armies a package's story brings onto a map.
#pragma once

#include <set>
#include <string>

#include "rules/triggers/pack_story.h"

namespace pack::triggers {

// The ids of the armies that the `spawn_army` actions of every trigger and
// every dialog choice create, without repeats. A map's checks take them as
// army names although no army of the map bears them.
std::set<std::string> spawned_armies(const load::StoryParts& package);

}  // namespace pack::triggers
