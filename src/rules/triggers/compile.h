// The story compiler: a package's parsed triggers and dialogs into the Story
// of one map, or every problem found with its place and code.
//
// A pure function of its inputs and of the read-only alias table, so it may
// run on any thread. Two passes: the first runs over every map and keeps only
// the named characters it meets (their codes follow that order); the second
// compiles the triggers of the map and the dialogs they can open.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "rules/triggers/pack_story.h"
#include "rules/triggers/story.h"

namespace rules::triggers::compile {

struct StoryError {
    std::string place;    // "file:line"; empty in the first pass
    std::string message;  // exact and untranslated
    std::string code;     // "T004", "T005", "V001" or empty
    bool operator==(const StoryError&) const = default;
};

// The story of `map` with the texts of `lang`, or the errors in the order
// found. References to the older game's content are looked up in `aliases`
// (the package library's `pack::aliases::table()`).
base::Result<Story, std::vector<StoryError>> compile(const ::pack::load::StoryParts& package,
                                                     std::string_view lang, std::string_view map,
                                                     const ::pack::resolve::Resolve& resolve,
                                                     std::uint32_t seed,
                                                     const ::pack::aliases::Table& aliases);

// The display name of a named character: the text of "named.<name>", else of
// "<map>.named.<name>", else of the first key in order ending in
// ".named.<name>", else the name itself.
std::string named_text(const std::map<std::string, std::string>& texts, std::string_view name,
                       std::string_view map);

// The working state of one pass. Each operation gives its result, or records
// exactly one error and gives nothing.
class Builder {
  public:
    Builder(const ::pack::load::StoryParts& package, const ::pack::resolve::Resolve& resolve,
            const ::pack::aliases::Table& aliases,
            const std::map<std::string, std::uint8_t>& spawned);

    std::vector<std::string> names;  // named characters; index i has code 200 + i
    std::string place;               // taken by every new error
    std::vector<StoryError> errors;  // in the order found
    std::map<std::string, std::uint8_t> named_codes;
    std::map<std::uint8_t, std::string> army_names;       // map armies resolved
    std::map<std::uint16_t, std::string> building_names;  // buildings resolved

    // Resolution of the names of the package files.
    std::optional<std::uint8_t> army(const std::string& id);
    std::optional<std::uint16_t> building(const std::string& id);
    std::optional<std::uint8_t> named(const std::string& name);
    std::optional<std::uint32_t> unit(const ::pack::refs::Ref& ref);
    std::optional<std::uint32_t> item(const ::pack::refs::Ref& ref);
    std::optional<std::uint32_t> spell(const ::pack::refs::Ref& ref);
    bool declared(const std::string& var);
    std::optional<Who> who(const ::pack::triggers::Holder& holder);
    std::optional<ai::GoalTarget> goal_target(const ::pack::triggers::goal::Target& target);
    // Records the refusal of an unsupported feature; always nothing.
    std::nullopt_t cut(const std::string& feature);

    // The records, each stopping at its first problem.
    std::optional<Trigger> trigger(const ::pack::triggers::Trigger& t);
    std::optional<DialogDef> dialog(const ::pack::triggers::Dialog& d);
    std::optional<Cond> cond(const ::pack::triggers::Cond& c);
    std::optional<Act> act(const ::pack::triggers::Action& a);

  private:
    std::optional<When> event(const ::pack::triggers::Event& e);
    std::optional<Choice> choice(const ::pack::triggers::Choice& c);
    void fail(std::string code, std::string message);

    const ::pack::load::StoryParts package_;
    const ::pack::resolve::Resolve& resolve_;
    const ::pack::aliases::Table& aliases_;
    const std::map<std::string, std::uint8_t>& spawned_;
};

}  // namespace rules::triggers::compile
