// New story entries: free names and trigger ids, the triggers file a new
// trigger of a map goes to, and the steps that add a trigger, a dialog with
// its texts, or a choice with its text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "studio/story_drafts.h"

namespace pack::load {
struct Package;
}

namespace studio::story {

// A dialog holds at most this many choices.
inline constexpr std::size_t MAX_CHOICES = 5;

// `base` when it is free, else `base` and "_2", "_3" … the first free one.
std::string free_name(std::span<const std::string> taken, std::string_view base);
// "trigger_" and the smallest number from 1 no trigger of the package has.
std::string free_trigger_id(const pack::load::Package& package);
// The language codes of the package's language files, in sorted order.
std::vector<std::string> languages(const pack::load::Package& package);
// The file a new trigger of the map goes to: the file of the map's first
// trigger, else "triggers/<map>.toml", with the step that creates it when
// the package has no such file.
std::pair<std::string, std::optional<Step>> trigger_file(const pack::load::Package& package,
                                                         std::string_view map);
// A new trigger of the map on `game_start`: its id and steps.
std::pair<std::string, std::vector<Step>> new_trigger_steps(const pack::load::Package& package,
                                                            std::string_view map);
// A new dialog in "dialogs/<map>.toml" with its title and text keys in
// every language file: its id and steps.
std::pair<std::string, std::vector<Step>> new_dialog_steps(const pack::load::Package& package,
                                                           std::string_view map);
// A new choice of the dialog with its text key in every language file: its
// id and steps, or why there is none.
base::Result<std::pair<std::string, std::vector<Step>>, std::string> add_choice_steps(
    const pack::load::Package& package, std::string_view dialog);

}  // namespace studio::story
