/*
 * Collects the nodes of one map's story: the triggers that apply to it and the dialogs that can
 * come up in it. The triggers are picked first, and their actions and events seed a set of dialog
 * ids. That set then grows through the actions of the dialogs' own choices until nothing new turns
 * up. Loaded dialogs are listed first, then refused ones, then triggers.
 */
#include "studio/story_graph.h"

#include <algorithm>
#include <set>

#include "pack/load/package.h"
#include "pack/triggers/event.h"

namespace studio::story_graph {

namespace {

namespace pt = pack::triggers;

// The dialogs that `dialog` and `ending` actions name.
void opened_by(const std::vector<pt::Action>& actions, std::set<std::string, std::less<>>& out,
               bool& added) {
    for (const pt::Action& a : actions) {
        const std::string* id = nullptr;
        if (const auto* d = std::get_if<pt::action::OpenDialog>(&a)) id = &d->id;
        if (const auto* e = std::get_if<pt::action::Ending>(&a)) id = &e->dialog;
        // Only a name new to the set raises `added`; raising it for known names would keep the
        // loop in `build` running forever. The flag is never lowered here, so the caller resets
        // it.
        if (id && out.insert(*id).second) added = true;
    }
}

std::string place_text(const pt::CellOrArea& at) {
    if (const auto* c = std::get_if<rules::triggers::Cell>(&at))
        return "Cell(" + std::to_string(c->x) + ", " + std::to_string(c->y) + ")";
    const auto& a = std::get<rules::triggers::Area>(at);
    return "Area(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.w) +
           ", " + std::to_string(a.h) + ")";
}

}  // namespace

// The prefix keeps a trigger and a dialog of the same id apart: "intro" gives "t:intro" here and
// "d:intro" for the dialog.
std::string trigger_id(std::string_view id) {
    return "t:" + std::string(id);
}

std::string event_text(const pt::Event& event) {
    // The word is looked up by the variant's index, so `EVENTS` must keep the order of the event
    // alternatives.
    const std::string word(pt::EVENTS[event.index()]);
    const std::string args = std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, pt::event::HeroEnters>)
                return place_text(e.at);
            else if constexpr (std::is_same_v<E, pt::event::HeroEntersBuilding> ||
                               std::is_same_v<E, pt::event::BuildingCaptured> ||
                               std::is_same_v<E, pt::event::BuildingLost>)
                return e.building;
            else if constexpr (std::is_same_v<E, pt::event::ArmyDefeated> ||
                               std::is_same_v<E, pt::event::ArmyArrives> ||
                               std::is_same_v<E, pt::event::HeroMeetsArmy>)
                return e.army;
            else if constexpr (std::is_same_v<E, pt::event::DialogChoice>)
                return e.dialog + "." + e.choice;
            else if constexpr (std::is_same_v<E, pt::event::VarChanged>)
                return e.var;
            else
                return {};
        },
        event);
    // These events carry no argument text, and returning early spares them a trailing space.
    // Others join both parts, so entering cell 3, 4 ends in " Cell(3, 4)".
    if (std::holds_alternative<pt::event::GameStart>(event) ||
        std::holds_alternative<pt::event::DayStart>(event) ||
        std::holds_alternative<pt::event::WeekStart>(event) ||
        std::holds_alternative<pt::event::NewMoon>(event) ||
        std::holds_alternative<pt::event::SimVictory>(event))
        return word;
    return word + " " + args;
}

Story build(const pack::load::Package& package, std::string_view map) {
    Story story;
    story.map = std::string(map);
    // Points into the package's own list, so nothing may change that list while `build` runs.
    std::vector<const pack::load::Located<pt::Trigger>*> triggers;
    for (const auto& t : package.triggers)
        if (!t.value.map || *t.value.map == map) triggers.push_back(&t);

    std::set<std::string, std::less<>> reached;
    bool added = false;
    for (const auto* t : triggers) opened_by(t->value.then, reached, added);
    // A dialog whose choice a trigger waits for counts as reached even if no action opens it.
    for (const auto* t : triggers)
        if (const auto* c = std::get_if<pt::event::DialogChoice>(&t->value.when))
            reached.insert(c->dialog);
    const std::string own_file = "dialogs/" + std::string(map) + ".toml";
    for (const auto& d : package.dialogs)
        if (d.file == own_file) reached.insert(d.value.id);
    // Repeats because a dialog may be reached only after its place in the list was passed. With
    // the order C, B, A, where A opens B and B opens C, the first pass adds B, the second C, and
    // the third nothing. Dialogs that open each other end the loop too, as known ids add nothing.
    do {
        added = false;
        for (const auto& d : package.dialogs) {
            if (!reached.contains(d.value.id)) continue;
            for (const auto& c : d.value.choice) opened_by(c.then, reached, added);
        }
    } while (added);

    // Walking the package instead of the set keeps the package's order and drops reached ids that
    // have no loaded dialog.
    for (const auto& d : package.dialogs)
        if (reached.contains(d.value.id))
            story.nodes.push_back({"d:" + d.value.id, d.value.id, {}, d.file, NodeKind::Dialog});
    // A dialog the reader refused stays listed from its file, to be mended.
    for (const auto& r : package.refused_dialogs) {
        const bool loaded = std::any_of(package.dialogs.begin(), package.dialogs.end(),
                                        [&](const auto& d) { return d.value.id == r.value; });
        // Stops a second node when several refused entries share an id. Comparing labels works
        // only while the nodes are all dialogs, so the triggers must be added after this loop;
        // otherwise a trigger of the same id would hide a refused dialog.
        const bool listed = std::any_of(story.nodes.begin(), story.nodes.end(),
                                        [&](const Node& n) { return n.label == r.value; });
        if (loaded || listed || !(reached.contains(r.value) || r.file == own_file)) continue;
        story.nodes.push_back({"d:" + r.value, r.value, {}, r.file, NodeKind::Dialog, true});
    }
    for (const auto* t : triggers)
        story.nodes.push_back({trigger_id(t->value.id), t->value.id, event_text(t->value.when),
                               t->file, NodeKind::Trigger});
    return story;
}

}  // namespace studio::story_graph
