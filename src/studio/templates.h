// Story templates: four ready-made triggers with placeholders, turned into
// the steps that add the trigger to a map with whatever it refers to and
// the package lacks (a dialog, a choice, a variable).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "studio/story_drafts.h"

namespace pack::load {
struct Package;
}

namespace studio::templates {

struct Template {
    std::string_view title;  // shown translated
    std::string_view text;
};

// "Hero enters an area: dialog", "Every week: message", "Army defeated:
// victory", "Dialog choice: set a variable".
extern const std::array<Template, 4> TEMPLATES;

// The values of "my_dialog", "my_choice", "my_army" and "my_var"; a missing
// one leaves its placeholder.
struct Placeholders {
    std::optional<std::string> dialog;
    std::optional<std::string> choice;
    std::optional<std::string> army;
    std::optional<std::string> var;
};

// Each known placeholder replaced where it stands as a TOML string, quotes
// included, by its value written as a TOML string.
std::string fill_placeholders(std::string_view text, const Placeholders& values);

// The keys of the text's first trigger table in order, values copied with
// their formatting; `id` and `map` set to the given texts.
base::Result<std::vector<std::pair<std::string, toml::Value>>, std::string> trigger_fields(
    std::string_view text, std::string_view trigger_id, std::string_view map);

}  // namespace studio::templates

namespace studio::story {

// The new trigger's id and the steps that add the template's trigger to the
// map: the triggers file's creation, the dialog and choice steps, the
// variable's declaration, then the trigger.
base::Result<std::pair<std::string, std::vector<Step>>, std::string> template_steps(
    const pack::load::Package& package, std::string_view map, std::string_view text);

}  // namespace studio::story
