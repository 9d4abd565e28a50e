/*
 * Renders an army goal as one line of text. The goal variant is visited by a small functor that
 * picks the wording for its kind and takes names from the story's tables, so output depends on the
 * story passed in.
 */
#include "rules/triggers/story.h"

#include <string>

namespace rules::triggers {

namespace {

// A code without a name still gives readable text: 7 becomes "#7".
std::string target_text(const Story& story, const ai::GoalTarget& target) {
    if (std::holds_alternative<ai::HeroTarget>(target)) return "hero";
    const std::uint8_t code = std::get<ai::ArmyTarget>(target).id;
    const auto it = story.army_names.find(code);
    return it != story.army_names.end() ? it->second : "#" + std::to_string(code);
}

// Holds the story by reference, so it must not outlive the visit. There is no catch-all overload:
// a new goal kind needs its own here.
struct Describe {
    const Story& story;

    std::string operator()(const ai::GoTo& g) const {
        return "go_to [" + std::to_string(g.tile.first) + ", " + std::to_string(g.tile.second) +
               "]";
    }
    std::string operator()(const ai::GoToBuilding& g) const {
        const auto it = story.building_names.find(g.id);
        return "go_to_building " +
               (it != story.building_names.end() ? it->second : "#" + std::to_string(g.id));
    }
    std::string operator()(const ai::Follow& g) const {
        return "follow " + target_text(story, g.target);
    }
    std::string operator()(const ai::Attack& g) const {
        return "attack " + target_text(story, g.target);
    }
    std::string operator()(const ai::Patrol& g) const {
        return "patrol through " + std::to_string(g.points.size()) + " cells";
    }
};

}  // namespace

std::string goal_text(const Story& story, const ai::Goal& goal) {
    return std::visit(Describe{story}, goal);
}

}  // namespace rules::triggers
