/*
 * Turns the `when` table of a trigger into a typed event, or into the Problem that stopped it.
 * parse_event looks the word under `event` up in EVENTS, and its position there picks both the
 * allowed keys in WHEN_KEYS and the case that builds the event. Events without arguments are built
 * directly, those with one name go through two small lambdas, and an arrival has its own reader
 * because its keys are optional and exclude each other. The first failure ends the read.
 */
#include "pack/triggers/event.h"

#include <toml++/toml.h>

#include <algorithm>

#include "pack/vocab/vocab.h"

namespace pack::triggers {

namespace {

// The name under `key`, which `event` needs.
Read<std::string> name_key(const ::toml::table& when, std::string_view event, std::string_view key,
                           std::string_view what) {
    // A missing key and a value that is no proper name fail separately: need reports the first
    // with the event's word, name_of the second with `what`.
    auto v = need(when, event, key);
    if (!v) return base::unexpected(std::move(v.error()));
    return name_of(**v, what);
}

// The keys each event takes besides `event`.
constexpr std::array<std::string_view, 1> WHEN_AT = {"at"};
// One list may serve several events; this one is used for the three that take a building and
// nothing else.
constexpr std::array<std::string_view, 1> WHEN_BUILDING = {"building"};
constexpr std::array<std::string_view, 1> WHEN_ARMY = {"army"};
constexpr std::array<std::string_view, 2> WHEN_DIALOG_CHOICE = {"dialog", "choice"};
constexpr std::array<std::string_view, 1> WHEN_VAR = {"var"};
constexpr std::array<std::string_view, 3> WHEN_ARMY_ARRIVES = {"army", "at", "building"};

// Entries follow the order of EVENTS and of the switch in parse_event. The first is spelled out
// because a leading `{}` would be taken as the initializer of the array inside std::array, leaving
// the rest as too many. The spans point at the constants above, which live as long as the program.
constexpr std::array<std::span<const std::string_view>, 14> WHEN_KEYS = {
    std::span<const std::string_view>{},
    {},
    {},
    {},
    WHEN_AT,
    WHEN_BUILDING,
    WHEN_ARMY,
    WHEN_BUILDING,
    WHEN_BUILDING,
    {},
    WHEN_DIALOG_CHOICE,
    WHEN_VAR,
    WHEN_ARMY_ARRIVES,
    WHEN_ARMY};

// Only `army` is required. With neither `at` nor `building` the event is still valid, and both
// fields stay empty.
Read<Event> arrives(const ::toml::table& when) {
    auto army = name_key(when, "army_arrives", "army", "army");
    if (!army) return base::unexpected(std::move(army.error()));
    event::ArmyArrives out{std::move(*army), std::nullopt, std::nullopt};
    if (const ::toml::node* at = when.get("at")) {
        auto place = place_of(*at);
        if (!place) return base::unexpected(std::move(place.error()));
        // place_of can give more than a single cell, so the variant is narrowed here: `at = [3,
        // 4]` passes, any other form of place is refused.
        const auto* cell = std::get_if<Cell>(&*place);
        if (!cell) return bad("an arrival is at one cell", "give `at = [x, y]`");
        out.at = *cell;
    }
    if (const ::toml::node* building = when.get("building")) {
        auto name = name_of(*building, "building");
        if (!name) return base::unexpected(std::move(name.error()));
        out.building = std::move(*name);
    }
    // Checked after both keys have been read, so a malformed `at` or `building` is reported ahead
    // of the clash between them.
    if (out.at && out.building)
        return bad("`army_arrives` takes `at` or `building`, not both",
                   "a cell, or the building the goal names");
    return out;
}

}  // namespace

// Only an unknown word gets the code "T001" here; a missing `event` key or one that is not text is
// reported without it.
Read<Event> parse_event(const ::toml::table& when) {
    const ::toml::node* given = when.get("event");
    if (!given)
        return bad("a trigger needs `when = { event = \"\u2026\" }`",
                   "events are: " + joined(EVENTS, ", "));
    auto word = str_of(*given, "`event`");
    if (!word) return base::unexpected(std::move(word.error()));
    const auto it = std::find(EVENTS.begin(), EVENTS.end(), *word);
    if (it == EVENTS.end()) {
        // nearest may find nothing close enough; the hint then lists all events instead of
        // suggesting one.
        const auto near = vocab::nearest(*word, EVENTS);
        return base::unexpected(Problem{"unknown event `" + *word + "`",
                                        near ? "did you mean `" + std::string(*near) + "`?"
                                             : "events are: " + joined(EVENTS, ", "),
                                        "T001"});
    }
    // This one number selects the key list and the case. At index 12, for example, WHEN_KEYS gives
    // `army`, `at` and `building`, and the switch calls arrives.
    const auto index = static_cast<std::size_t>(it - EVENTS.begin());
    if (auto r = check_args(when, "event", WHEN_KEYS[index]); !r)
        return base::unexpected(std::move(r.error()));
    const std::string_view name = *it;
    // Binds the table and the event's word, so the cases below give only the key and what to call
    // its value in a message. It captures by reference and must not outlive this call.
    const auto named = [&](std::string_view key, std::string_view what) {
        return name_key(when, name, key, what);
    };
    // Wraps a name read into the event built from it.
    const auto with = [](Read<std::string> r, auto make) -> Read<Event> {
        // make runs only on a name that was read, so the small lambdas in the cases need no error
        // handling of their own.
        if (!r) return base::unexpected(std::move(r.error()));
        return make(std::move(*r));
    };
    switch (index) {
        case 0:
            return event::GameStart{};
        case 1:
            return event::DayStart{};
        case 2:
            return event::WeekStart{};
        case 3:
            return event::NewMoon{};
        case 4: {
            auto at = at_of(when, name);
            if (!at) return base::unexpected(std::move(at.error()));
            return event::HeroEnters{*at};
        }
        case 5:
            return with(named("building", "building"),
                        [](std::string b) { return event::HeroEntersBuilding{std::move(b)}; });
        case 6:
            return with(named("army", "army"),
                        [](std::string a) { return event::ArmyDefeated{std::move(a)}; });
        case 7:
            return with(named("building", "building"),
                        [](std::string b) { return event::BuildingCaptured{std::move(b)}; });
        case 8:
            return with(named("building", "building"),
                        [](std::string b) { return event::BuildingLost{std::move(b)}; });
        case 9:
            return event::SimVictory{};
        case 10: {
            // Both names are required, and `dialog` is read first, so it is the one reported when
            // both are missing.
            auto dialog = named("dialog", "dialog");
            if (!dialog) return base::unexpected(std::move(dialog.error()));
            auto choice = named("choice", "choice");
            if (!choice) return base::unexpected(std::move(choice.error()));
            return event::DialogChoice{std::move(*dialog), std::move(*choice)};
        }
        case 11:
            return with(named("var", "variable"),
                        [](std::string v) { return event::VarChanged{std::move(v)}; });
        case 12:
            return arrives(when);
        // Index 13, the last entry of WHEN_KEYS. An event added without a case of its own would be
        // read as this one.
        default:
            return with(named("army", "army"),
                        [](std::string a) { return event::HeroMeetsArmy{std::move(a)}; });
    }
}

}  // namespace pack::triggers
