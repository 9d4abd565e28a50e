#include "rules/script/run.h"

namespace rules::script {

std::vector<game::Event> run_script(game::Game&) {
    return {};
}

bool meet_as(game::Game&, const game::Event& contact, std::vector<game::Event>& out, bool) {
    out.push_back(contact);
    return false;
}

std::vector<game::Event> force_event(game::Game&, std::uint16_t) {
    return {};
}

}  // namespace rules::script
