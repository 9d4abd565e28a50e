// The Story workspace's Variables tab: each story variable with a name field
// that renames it across the story files, its type and starting value, and
// links to the triggers and dialogs that use it; "New variable" declares
// new_var, new_var_2, … Every change is one labelled, undoable change of the
// workspace; every refusal goes to the message log. UI thread only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pack/load/package.h"

namespace studio {
class Workspace;
}

namespace ui::studio::story_vars {

// "flag: yes", "flag: no" or "number: 3", translated.
std::string kind_and_start(const pack::triggers::Var& var);

// The triggers and the dialogs (by their choices) that use a variable, its
// declaration left out, each sorted and once.
struct Usage {
    std::set<std::string> triggers;
    std::set<std::string> dialogs;
    bool operator==(const Usage&) const = default;
};
Usage usage_of(const pack::load::Package& package, std::string_view name);

// What the tab borrows for a frame.
struct Borrowed {
    ::studio::Workspace& ws;
    const pack::load::Package& package;
    std::optional<std::string>& chosen_trigger;  // a story graph node id
    std::optional<std::string>& chosen_dialog;
    std::vector<std::string>& output;
};

// Renames `old_name` to `new_name` in every story file as one change.
void rename_variable(const Borrowed& b, std::string_view old_name, std::string_view new_name);
// Declares the first free new_var name in the first variable's file (else
// the first triggers file).
void declare_variable(const Borrowed& b);

// Draws the tab.
void show(const Borrowed& b);

}  // namespace ui::studio::story_vars
