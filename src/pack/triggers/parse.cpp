/*
 * Turns raw story records into the typed story model, checking names, references and ranges on the
 * way. Each parser runs its checks in a fixed order and returns at the first Problem, so a record
 * with several mistakes reports one of them. The `when`, `if` and `then` tables go to the event,
 * condition and action parsers, whose Problems pass through unchanged. A dialog reads its speaker
 * and then its choices, and a choice shares its condition and action parsers with a trigger.
 */
#include "pack/triggers/parse.h"

#include <toml++/toml.h>

#include "pack/aliases/refs.h"
#include "pack/triggers/action.h"
#include "pack/triggers/cond.h"
#include "pack/triggers/event.h"

namespace pack::triggers {

namespace {

constexpr std::string_view NAME_HINT = "use lowercase letters, digits and _";
constexpr std::string_view SPEAKER_HINT = "a speaker is a unit: ka:<alias>";

}  // namespace

// Only an alias has its kind checked here; a reference of another sort passes as soon as
// refs::parse accepts it.
Read<refs::Ref> parse_speaker(std::string_view text) {
    auto ref = refs::parse(text);
    if (!ref) return bad(std::move(ref.error()), std::string(SPEAKER_HINT));
    if (const auto* a = std::get_if<refs::Alias>(&*ref); a && a->kind != refs::Alias::Kind::Unit)
        return bad("`" + refs::to_string(*ref) + "` is not a unit", std::string(SPEAKER_HINT));
    return std::move(*ref);
}

Read<std::vector<Var>> parse_vars(const ::toml::table& vars) {
    std::vector<Var> out;
    out.reserve(vars.size());
    for (auto&& [k, v] : vars) {
        // The keys of a TOML table are unique, so no name can appear twice in the result.
        const std::string name(k.str());
        if (!is_name(name))
            return bad("`" + name + "` is not a valid variable name", std::string(NAME_HINT));
        // The TOML type picks the value's type without conversion: `0` stays a number and `false`
        // a boolean, while `0.0` or `"0"` is refused.
        VarValue initial;
        if (const auto* i = v.as_integer())
            initial = VarValue{i->get()};
        else if (const auto* b = v.as_boolean())
            initial = VarValue{b->get()};
        else
            return bad("variable `" + name + "` is a whole number or true/false",
                       "e.g. `dread = 0` or `ford_held = false`");
        out.push_back(Var{name, std::move(initial)});
    }
    return out;
}

Read<Trigger> parse_trigger(const RawTrigger& raw) {
    if (!is_name(raw.id))
        return bad("trigger id `" + raw.id + "` is not valid", std::string(NAME_HINT));
    std::uint8_t chance = 100;
    if (raw.chance) {
        // Taken as unsigned, a negative chance is out of range too.
        if (static_cast<std::uint64_t>(*raw.chance) > 100)
            return bad("`chance` is a percent, 0 to 100", "e.g. `chance = 50`");
        // The value is known to be 0 to 100 here, so the narrowing to 8 bits loses nothing.
        chance = static_cast<std::uint8_t>(*raw.chance);
    }
    if (raw.map && !refs::is_package_id(*raw.map))
        return bad("map `" + *raw.map + "` is not a map id",
                   "a map id is the name of its folder: maps/<id>/, lowercase letters, digits "
                   "and -");
    auto when = parse_event(raw.when.table());
    if (!when) return failed(when);
    // The span lends the record's own tables to the parser, so they are not copied.
    auto conds = conds_of(std::span<const map::Ext>(raw.if_));
    if (!conds) return failed(conds);
    auto actions = actions_of(std::span<const map::Ext>(raw.then));
    if (!actions) return failed(actions);
    // The parsed parts are moved out of their results, while the fields of the const `raw` are
    // copied and the record stays usable.
    return Trigger{raw.id, std::move(*when), std::move(*conds), std::move(*actions), raw.once,
                   chance, raw.map};
}

Read<std::vector<Choice>> choices_of(std::span<const toml::Spanned<RawChoice>> choices) {
    std::vector<Choice> out;
    out.reserve(choices.size());
    for (const auto& spanned : choices) {
        const RawChoice& c = spanned.value;
        if (!is_name(c.id))
            return bad("choice id `" + c.id + "` is not valid", std::string(NAME_HINT));
        auto conds = conds_of(std::span<const map::Ext>(c.if_));
        if (!conds) return failed(conds);
        auto actions = actions_of(std::span<const map::Ext>(c.then));
        if (!actions) return failed(actions);
        out.push_back(Choice{c.id, c.text, std::move(*conds), std::move(*actions)});
    }
    return out;
}

Read<Dialog> parse_dialog(const RawDialog& raw) {
    if (!is_name(raw.id))
        return bad("dialog id `" + raw.id + "` is not valid", std::string(NAME_HINT));
    // Stays empty when the record has no speaker, which is not an error.
    std::optional<refs::Ref> speaker;
    if (raw.speaker) {
        auto ref = parse_speaker(*raw.speaker);
        if (!ref) return failed(ref);
        speaker = std::move(*ref);
    }
    auto choices = choices_of(raw.choice);
    if (!choices) return failed(choices);
    return Dialog{raw.id, raw.title, raw.text, std::move(*choices), std::move(speaker)};
}

}  // namespace pack::triggers
