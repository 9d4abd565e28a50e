/*
 * Turns a typed cheat line into a command, runs it on the game or the battle, and offers
 * completions while the line is being typed. parse finds the word's row in COMMANDS, and
 * command_of builds the Cheat alternative with the same index. run settles help, win, lose and god
 * itself and hands the rest to work. Apart from help, a cheat that succeeds on a game is marked
 * there as used, while a refused one leaves no mark. Lookups and completions draw on the same
 * entry lists.
 */
#include "rules/game/cheats.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text_case.h"
#include "base/utf8.h"
#include "record/record.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "rules/day/wait.h"
#include "rules/game/game.h"
#include "rules/game/scripts.h"
#include "rules/game/settings.h"
#include "runtime/i18n.h"
#include "runtime/search.h"

namespace rules::cheats {

namespace {

// Both to_json and from_json go through this table, so a new CheatState field is neither written
// nor read until it has a key here.
constexpr auto CHEAT_STATE = record::table<CheatState>(
    "CheatState", record::key("used", &CheatState::used), record::key("god", &CheatState::god),
    record::key("speed", &CheatState::speed),
    record::key("noclip", &CheatState::noclip).or_default(),
    record::key("peace", &CheatState::peace).or_default(),
    record::key("routes", &CheatState::routes).or_default());

// The cap holds for command words and for names alike; for names it covers both matching passes
// together.
constexpr std::size_t MAX_SUGGESTIONS = 8;

// With no space in the usage, find gives npos and substr returns the whole text, so "heal" yields
// "heal" and "gold N" yields "gold".
std::string_view command_word(std::string_view usage) {
    return usage.substr(0, usage.find(' '));
}

// The text split at white space, empty words dropped.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    std::size_t start = 0;
    bool in_word = false;
    while (pos < text.size()) {
        // next_lossy moves pos past the character it reads, so the start of that character has to
        // be kept for cutting the word. The returned views point into `text` and are valid only as
        // long as its storage.
        const std::size_t at = pos;
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (base::unicode::is_white_space(c)) {
            if (in_word) out.push_back(text.substr(start, at - start));
            in_word = false;
        } else if (!in_word) {
            start = at;
            in_word = true;
        }
    }
    // A word that runs to the end of the text meets no white space to close it and is added here.
    if (in_word) out.push_back(text.substr(start));
    return out;
}

// The offset of the first white-space character, or the text's size.
std::size_t first_space(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        if (base::unicode::is_white_space(base::unicode::next_lossy(text, pos))) return at;
    }
    return text.size();
}

// A decimal with an optional sign and ASCII digits, within 64 bits.
std::optional<std::int64_t> decimal(std::string_view text) {
    // from_chars accepts a leading minus but not a plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text == "-") return std::nullopt;
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone do not make the number fit: 9223372036854775808 passes the check above, but
    // from_chars reports it out of range and the result is none rather than a clipped value.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The comparison is exact, so the word must already be in lower case; parse sees to that.
std::optional<std::size_t> row_of(std::string_view word) {
    for (std::size_t i = 0; i < std::size(COMMANDS); ++i) {
        if (command_word(COMMANDS[i].usage) == word) return i;
    }
    return std::nullopt;
}

ParseError usage_of(std::size_t row) {
    return ParseError{ParseError::Kind::Usage, {}, std::string(COMMANDS[row].usage)};
}

template <std::size_t I>
Cheat make(auto&&... args) {
    using Alternative = std::variant_alternative_t<I, decltype(Cheat::command)>;
    return Cheat{Alternative{std::forward<decltype(args)>(args)...}};
}

// The command of the table row with its argument text.
base::Result<Cheat, ParseError> command_of(std::size_t row, std::string_view arg) {
    const auto bad = [&] { return base::unexpected(usage_of(row)); };
    // Text that is no number and a number outside lo..hi both give none, so the callers answer
    // either with the usage line. The range is checked in 64 bits, which makes the narrowing casts
    // after it lossless.
    const auto number = [&](std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
        const auto n = decimal(arg);
        if (!n || *n < lo || *n > hi) return std::nullopt;
        return n;
    };
    switch (row) {
        case 1:
        case 2: {
            const auto n = number(-1000000, 1000000);
            if (!n) return bad();
            const auto amount = static_cast<std::int32_t>(*n);
            return row == 1 ? make<1>(amount) : make<2>(amount);
        }
        case 5: {
            const auto n = number(1, 1000000);
            if (!n) return bad();
            return make<5>(static_cast<std::int32_t>(*n));
        }
        case 6: {
            const auto n = number(1, 99);
            if (!n) return bad();
            return make<6>(static_cast<std::int32_t>(*n));
        }
        case 7:
        case 8:
            if (arg.empty()) return bad();
            return row == 7 ? make<7>(std::string(arg)) : make<8>(std::string(arg));
        case 9: {
            // A level is taken only from a last word with something before it. "dark knight 5"
            // gives the query "dark knight" and level 5, while "12" alone stays the query, to be
            // read as an id.
            const auto parts = words(arg);
            if (parts.empty()) return bad();
            if (parts.size() >= 2) {
                if (const auto n = decimal(parts.back())) {
                    // A number out of range is refused instead of being treated as part of the
                    // name: "knight 100" gives the usage line, not a search for "knight 100".
                    if (*n < 1 || *n > 99) return bad();
                    std::string query;
                    // Rejoins the words before the level with single spaces, whatever white space
                    // was typed between them.
                    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
                        if (i > 0) query += ' ';
                        query += parts[i];
                    }
                    return make<9>(std::move(query), static_cast<std::int32_t>(*n));
                }
            }
            // No level was given, so the query is the argument as typed; work then uses level 1.
            return make<9>(std::string(arg), std::nullopt);
        }
        case 10: {
            const auto n = number(1, 720);
            if (!n) return bad();
            return make<10>(static_cast<std::uint32_t>(*n));
        }
        case 11: {
            const auto n = number(1, 65535);
            if (!n) return bad();
            return make<11>(static_cast<std::uint16_t>(*n));
        }
        case 15: {
            const auto n = number(1, 20);
            if (!n) return bad();
            return make<15>(static_cast<std::uint32_t>(*n));
        }
        default:
            break;
    }
    // The commands without an argument.
    if (!arg.empty()) return bad();
    // Rows that take an argument have returned above, so only the bare commands arrive here; the
    // default stands for row 18, routes. A new command without an argument needs its own case, or
    // it would be built as routes.
    switch (row) {
        case 0:
            return make<0>();
        case 3:
            return make<3>();
        case 4:
            return make<4>();
        case 12:
            return make<12>();
        case 13:
            return make<13>();
        case 14:
            return make<14>();
        case 16:
            return make<16>();
        case 17:
            return make<17>();
        default:
            return make<18>();
    }
}

// The name is a view into the content's text, so an entry must not outlive the Content it was
// listed from. Found and Names copy the name for that reason.
struct Entry {
    std::uint32_t id;
    std::string_view name;
};

// Looks a query up first as an id, then as a name. A query made of digits, with or without a plus,
// is settled by id alone: when no entry has it, the lookup fails without trying the names. Among
// names an exact match wins over one that starts with the query, and that over any other match;
// ties go to the entry listed first.
base::Result<Found, std::string> find_in(const std::vector<Entry>& list, std::string_view query) {
    const std::string_view q = base::unicode::trim(query);
    std::string_view digits = q;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (!digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::uint32_t id = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        // An id too big for 32 bits fails this test and falls through to the name search.
        if (ec == std::errc{} && end == digits.data() + digits.size()) {
            for (const Entry& e : list) {
                // An id match reports a single hit, so `among` adds no hint about other matches.
                if (e.id == id) return Found{std::string(e.name), e.id, 1};
            }
            return base::unexpected(i18n::fill(i18n::tr("Nothing has id {id}."), {{"id", id}}));
        }
    }
    const std::string folded = search::fold(q);
    const Entry* exact = nullptr;
    const Entry* prefix = nullptr;
    const Entry* first = nullptr;
    std::size_t hits = 0;
    for (const Entry& e : list) {
        // Only entries that search::find accepts are counted or can be chosen; the folded
        // comparisons below just rank them.
        if (!search::find(e.name, q)) continue;
        ++hits;
        const std::string name = search::fold(e.name);
        if (!first) first = &e;
        if (!exact && name == folded) exact = &e;
        if (!prefix && name.starts_with(folded)) prefix = &e;
    }
    if (!first) {
        return base::unexpected(
            i18n::fill(i18n::tr("Nothing is called \"{query}\"."), {{"query", q}}));
    }
    // If "Iron Sword", "Swordfish" and "Sword" all match the query "sword", the third is chosen as
    // exact although it comes last, and hits is 3.
    const Entry& chosen = exact ? *exact : prefix ? *prefix : *first;
    return Found{std::string(chosen.name), chosen.id, hits};
}

std::vector<Entry> item_entries(const content::Content& content) {
    std::vector<Entry> out;
    for (const auto& item : content.items()) out.push_back({item.global_index, item.name});
    return out;
}

std::vector<Entry> spell_entries(const content::Content& content) {
    std::vector<Entry> out;
    for (const auto& spell : content.spells()) out.push_back({spell.id, spell.name});
    return out;
}

std::vector<Entry> unit_entries(const content::Content& content) {
    std::vector<Entry> out;
    for (const auto& unit : content.units()) {
        // Kinds without hit points are left out, so they can be neither found by id or name nor
        // suggested.
        if (unit.hits > 0) out.push_back({unit.global_index, unit.name});
    }
    return out;
}

std::int32_t saturating_add(std::int32_t total, std::int32_t amount) {
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped:
    // 2147483000 + 1000 gives 2147483647 instead of wrapping below zero.
    const std::int64_t sum = std::int64_t{total} + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The choice is made before the translation, so the callers pass both texts untranslated.
std::string on_off(bool on, std::string_view when_on, std::string_view when_off) {
    return std::string(i18n::tr(on ? when_on : when_off));
}

// The command's own work on a game; a refusal changes nothing.
base::Result<Done, std::string> work(const Cheat& cheat, game::Game& game) {
    // The game must have content here; run has already made sure that there is a game.
    const content::Content& content = *game.content;
    using R = base::Result<Done, std::string>;
    return std::visit(
        [&](const auto& c) -> R {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Cheat::Gold>) {
                game.gold = saturating_add(game.gold, c.amount);
                return Done::line(i18n::fill(i18n::tr("Gold: {gold}."), {{"gold", game.gold}}));
            } else if constexpr (std::is_same_v<C, Cheat::Mana>) {
                game.mana = saturating_add(game.mana, c.amount);
                return Done::line(i18n::fill(i18n::tr("Mana: {mana}."), {{"mana", game.mana}}));
            } else if constexpr (std::is_same_v<C, Cheat::Reveal>) {
                if (!game.fog.enabled) {
                    // A map without fog counts as success, not refusal, so run still marks the
                    // cheat as used.
                    return Done::line(
                        std::string(i18n::tr("This map has no fog: everything is in sight.")));
                }
                for (std::int32_t y = 0; y < game.fog.height; ++y) {
                    for (std::int32_t x = 0; x < game.fog.width; ++x) game.fog.mark(x, y);
                }
                return Done::line(std::string(i18n::tr("The whole map is explored.")));
            } else if constexpr (std::is_same_v<C, Cheat::Heal>) {
                std::uint32_t raised = 0;
                for (units::Unit& u : game.squad) {
                    // The dead are counted and their death time cleared before healing, as the hit
                    // points no longer tell them apart afterwards.
                    if (u.hp <= 0) {
                        ++raised;
                        u.died_at.reset();
                    }
                    u.heal_full(content);
                }
                return Done::line(
                    i18n::fill(i18n::tr("The army is healed; {raised} raised from the dead."),
                               {{"raised", raised}}));
            } else if constexpr (std::is_same_v<C, Cheat::Xp>) {
                std::uint64_t levels = 0;
                for (units::Unit& u : game.squad) {
                    // The dead get nothing; the reply adds up the levels that gain_xp reports for
                    // the living.
                    if (u.hp > 0) levels += u.gain_xp(content, c.amount);
                }
                return Done::line(
                    i18n::fill(i18n::tr("+{n} XP to every living unit; {levels} levels gained."),
                               {{"n", c.amount}, {"levels", levels}}));
            } else if constexpr (std::is_same_v<C, Cheat::Level>) {
                if (game.squad.empty()) return base::unexpected(std::string(i18n::tr("No hero.")));
                units::Unit& hero = game.squad.front();
                // The old maximum has to be taken before the level changes, as follow_max adjusts
                // the hit points from it. Experience restarts at 0, so none collected at the
                // former level carries over.
                const std::int32_t old_max = hero.max_hp(content);
                hero.level = c.level;
                hero.xp = 0;
                hero.follow_max(content, old_max);
                return Done::line(
                    i18n::fill(i18n::tr("The hero is at level {n}."), {{"n", c.level}}));
            } else if constexpr (std::is_same_v<C, Cheat::Item>) {
                auto found = find_item(content, c.query);
                if (!found) return base::unexpected(std::move(found.error()));
                game.pack.add(content::ItemId{found->id});
                return Done::line(i18n::fill(i18n::tr("{item} is in the pack."),
                                             {{"item", among(found->name, found->hits)}}));
            } else if constexpr (std::is_same_v<C, Cheat::Spell>) {
                auto found = find_spell(content, c.query);
                if (!found) return base::unexpected(std::move(found.error()));
                // The book stores spell ids as bytes. Without this test the cast below would turn
                // id 256 into 0 and write a different spell.
                if (found->id >= 256) {
                    return base::unexpected(
                        i18n::fill(i18n::tr("Nothing has id {id}."), {{"id", found->id}}));
                }
                const auto id = static_cast<std::uint8_t>(found->id);
                // A spell already in the book is refused rather than added twice, and the refused
                // cheat is not marked as used.
                if (std::find(game.spells.begin(), game.spells.end(), id) != game.spells.end()) {
                    return base::unexpected(i18n::fill(i18n::tr("{spell} is in the book already."),
                                                       {{"spell", found->name}}));
                }
                game.spells.push_back(id);
                return Done::line(i18n::fill(i18n::tr("{spell} is written into the book."),
                                             {{"spell", among(found->name, found->hits)}}));
            } else if constexpr (std::is_same_v<C, Cheat::Unit>) {
                auto found = find_unit(content, c.query);
                if (!found) return base::unexpected(std::move(found.error()));
                std::vector<formation::Slot> taken;
                for (const units::Unit& u : game.squad) taken.push_back(u.slot);
                const formation::Formation form = content.formation();
                const auto slot = form.new_unit_slot(taken);
                // Both limits must hold: a free slot in the formation and a squad below max_squad.
                // Either one failing refuses the unit before anything is built.
                if (!slot || game.squad.size() >= game::max_squad(game)) {
                    return base::unexpected(std::string(i18n::tr("No room in the army.")));
                }
                const std::int32_t level = c.level.value_or(1);
                units::Unit unit =
                    units::Unit::make(content, content::UnitId{found->id}, slot->row, slot->col);
                unit.level = level;
                // Healing comes after the level is set, so the unit joins with the full hit points
                // of that level and not of the one it was made with.
                unit.heal_full(content);
                // Pay is reckoned from the minute of joining, not from the start of the game.
                unit.last_paid = clock::whole_minutes(game.clock.minutes);
                game.squad.push_back(std::move(unit));
                return Done::line(
                    i18n::fill(i18n::tr("{unit} (level {level}) joins the army."),
                               {{"unit", among(found->name, found->hits)}, {"level", level}}));
            } else if constexpr (std::is_same_v<C, Cheat::Time>) {
                // Taken before the wait, since the clock has moved on by the time the reply is put
                // together.
                const std::string from = game.clock.label();
                Done done;
                done.events = game::wait(game, c.hours);
                done.lines.push_back(i18n::fill(i18n::tr("Time passes: {from} → {to}."),
                                                {{"from", from}, {"to", game.clock.label()}}));
                return done;
            } else if constexpr (std::is_same_v<C, Cheat::Event>) {
                if (!game.script) {
                    return base::unexpected(std::string(i18n::tr("This game has no events.")));
                }
                const events::EventEngine& engine = **game.script;
                // Events are numbered from 1, so 0 is refused and count() itself is the last valid
                // number.
                if (c.number == 0 || c.number > engine.count()) {
                    return base::unexpected(
                        i18n::fill(i18n::tr("Nothing has event {n}."), {{"n", c.number}}));
                }
                if (engine.saved.ended) {
                    return base::unexpected(std::string(i18n::tr("The scenario is over.")));
                }
                // An open window or an unanswered question belongs to an event still in progress;
                // a forced event has to wait until the player has dealt with it.
                if (engine.saved.window) {
                    return base::unexpected(
                        std::string(i18n::tr("An event's window is open: close it first.")));
                }
                if (engine.saved.pending) {
                    return base::unexpected(
                        std::string(i18n::tr("A question is waiting for an answer.")));
                }
                Done done;
                done.events = game::scripts().force_event(game, c.number);
                done.lines.push_back(i18n::fill(i18n::tr("Event {n} fired."), {{"n", c.number}}));
                return done;
            } else if constexpr (std::is_same_v<C, Cheat::Speed>) {
                game.cheats.speed = c.factor;
                return Done::line(
                    i18n::fill(i18n::tr("The hero walks {n} times faster."), {{"n", c.factor}}));
            } else if constexpr (std::is_same_v<C, Cheat::Noclip>) {
                game.cheats.noclip = !game.cheats.noclip;
                // Cuts the route down to its first cell, as the rest was laid out under the
                // walking rules that have just been switched.
                if (game.path.size() > 1) game.path.resize(1);
                return Done::line(on_off(game.cheats.noclip,
                                         "Noclip on: the hero walks through anything.",
                                         "Noclip off."));
            } else if constexpr (std::is_same_v<C, Cheat::Peace>) {
                game.cheats.peace = !game.cheats.peace;
                return Done::line(on_off(game.cheats.peace,
                                         "Peace on: enemy armies leave the hero alone.",
                                         "Peace off."));
            } else if constexpr (std::is_same_v<C, Cheat::Routes>) {
                game.cheats.routes = !game.cheats.routes;
                return Done::line(on_off(
                    game.cheats.routes,
                    "Routes on: the minimap ({Minimap}) shows where the enemy armies are heading.",
                    "Routes off."));
            } else {
                // Help, win, lose and god are handled before a game is needed.
                return Done{};
            }
        },
        cheat.command);
}

}  // namespace

// The position of a row is its meaning: it equals the index of the alternative in Cheat::command,
// and run tests some rows by number. The text up to the first space is the word to type, and a
// usage without a space marks a command that takes no argument. New rows belong at the end,
// together with a new alternative.
const Row COMMANDS[19] = {
    {"help", "this list"},
    {"gold N", "gives N gold (a negative N takes it)"},
    {"mana N", "gives N mana (a negative N takes it)"},
    {"reveal", "explores the whole map"},
    {"heal", "heals the army and raises its dead"},
    {"xp N", "gives N experience to every living unit of the army"},
    {"level N", "puts the hero at level N"},
    {"item <id | name>", "puts the item into the pack"},
    {"spell <id | name>", "writes the spell into the book"},
    {"unit <id | name> [level]", "the unit joins the army, if there is room"},
    {"time H", "lets H hours pass, as a wait"},
    {"event N", "fires the map's event N now, its conditions ignored"},
    {"win", "in battle: the enemy falls, you win"},
    {"lose", "in battle: your army falls, you lose"},
    {"god", "on / off: your army takes no damage in battle"},
    {"speed N", "the hero walks N times faster (1: normal)"},
    {"noclip", "on / off: the hero walks through anything to any cell"},
    {"peace", "on / off: enemy armies do not attack or chase the hero"},
    {"routes", "on / off: the minimap shows the enemy armies' routes and where they head"},
};

void to_json(record::Writer& out, const CheatState& v) {
    CHEAT_STATE.write(out, v);
}

bool from_json(record::Reader& in, CheatState& v) {
    return CHEAT_STATE.read(in, v);
}

// Takes the word from the table by the variant's index, so the noted name is always the one that
// is typed.
std::string_view Cheat::name() const {
    return command_word(COMMANDS[command.index()].usage);
}

std::string ParseError::message() const {
    switch (kind) {
        case Kind::Empty:
            return std::string(i18n::tr("Type a command; help lists them."));
        case Kind::Unknown:
            return i18n::fill(i18n::tr("Unknown command \"{word}\"; help lists them."),
                              {{"word", word}});
        case Kind::Usage:
            break;
    }
    return i18n::fill(i18n::tr("Usage: {usage}"), {{"usage", usage}});
}

// Splits the line into a word and an argument and leaves the argument to command_of. "  Gold -50 "
// is trimmed to "Gold -50", the word becomes "gold", which is row 1, and "-50" becomes the amount.
// Only the command word is lowered; the argument keeps its case.
base::Result<Cheat, ParseError> parse(std::string_view line) {
    const std::string_view text = base::unicode::trim(line);
    if (text.empty()) return base::unexpected(ParseError{});
    const std::size_t split = first_space(text);
    const std::string_view word = text.substr(0, split);
    const std::string_view arg = base::unicode::trim(text.substr(split));
    std::string lower = base::ascii::lower(word);
    if (lower == "?") lower = "help";
    const auto row = row_of(lower);
    // The error carries the word as typed, not the lowered one, so the message shows the player's
    // own spelling.
    if (!row) return base::unexpected(ParseError{ParseError::Kind::Unknown, std::string(word), {}});
    return command_of(*row, arg);
}

ParseError usage(std::string_view word) {
    // An unknown word falls back to row 0, the usage of help.
    return usage_of(row_of(word).value_or(0));
}

Done Done::line(std::string text) {
    Done done;
    done.lines.push_back(std::move(text));
    return done;
}

// Either pointer may be null: a custom battle has no game, and outside a fight there is no battle.
// The checks run in the order help, win and lose, god, then the commands that need a game, so the
// first groups work without one.
base::Result<Done, std::string> run(const Cheat& cheat, game::Game* game, battle::Battle* battle) {
    // Called only after a command has taken effect. In a custom battle there is no game to mark,
    // and it does nothing.
    const auto mark = [&] {
        if (!game) return;
        game->cheats.used = true;
        game::note_cheat(*game, cheat.name());
    };
    const std::size_t row = cheat.command.index();
    if (std::holds_alternative<Cheat::Help>(cheat.command)) {
        Done done;
        for (const Row& r : COMMANDS) {
            done.lines.push_back(std::string(r.usage) + " \u2014 " +
                                 std::string(i18n::tr(r.description)));
        }
        return done;
    }
    const bool win = std::holds_alternative<Cheat::Win>(cheat.command);
    if (win || std::holds_alternative<Cheat::Lose>(cheat.command)) {
        if (!battle) return base::unexpected(std::string(i18n::tr("Only in battle.")));
        // A battle that already has an outcome is left alone, so a decided result cannot be turned
        // round.
        if (battle->outcome() != battle::Outcome::Ongoing) {
            return base::unexpected(std::string(i18n::tr("The battle is over.")));
        }
        battle->force_end(win ? battle::Team::Player : battle::Team::Enemy);
        mark();
        return Done::line(std::string(i18n::tr(win ? "The enemy falls: the battle is won."
                                                   : "Your army falls: the battle is lost.")));
    }
    if (std::holds_alternative<Cheat::God>(cheat.command)) {
        bool on = false;
        if (game) {
            // With a game, its flag is the one that is toggled and the battle just receives a
            // copy. Toggling both separately could leave them opposed if they ever differed.
            on = game->cheats.god = !game->cheats.god;
            mark();
            if (battle) battle->god = on;
        } else if (battle) {
            on = battle->god = !battle->god;
        }
        return Done::line(on_off(on, "God mode on: your army takes no damage.", "God mode off."));
    }
    if (!game) {
        return base::unexpected(std::string(i18n::tr("Only in a game (not in a custom battle).")));
    }
    // heal, xp, level, unit, time and event change the fighting army.
    if (battle && (row == 4 || row == 5 || row == 6 || row == 9 || row == 10 || row == 11)) {
        return base::unexpected(
            std::string(i18n::tr("Not during a battle: the army is fighting.")));
    }
    // A refusal from work passes through unmarked, so a mistyped item name does not count as
    // cheating.
    auto done = work(cheat, *game);
    if (done) mark();
    return done;
}

base::Result<Found, std::string> find_item(const content::Content& content,
                                           std::string_view query) {
    return find_in(item_entries(content), query);
}

base::Result<Found, std::string> find_spell(const content::Content& content,
                                            std::string_view query) {
    return find_in(spell_entries(content), query);
}

base::Result<Found, std::string> find_unit(const content::Content& content,
                                           std::string_view query) {
    return find_in(unit_entries(content), query);
}

std::string among(std::string_view name, std::size_t hits) {
    // The hint is added only from two matches on; a single match or an id shows the bare name.
    if (hits < 2) return std::string(name);
    return i18n::fill(i18n::tr("{name} (of {hits} that match; type more of the name or the id)"),
                      {{"name", name}, {"hits", hits}});
}

// Copies the names into strings of its own, so the lists stay valid after the content is gone.
// They keep the content's order, which is also the order of the suggestions.
Names Names::of(const content::Content& content) {
    Names names;
    for (const auto& e : item_entries(content)) names.items.emplace_back(e.name);
    for (const auto& e : spell_entries(content)) names.spells.emplace_back(e.name);
    for (const auto& e : unit_entries(content)) names.units.emplace_back(e.name);
    return names;
}

// Without white space after the first word it completes the command, otherwise the name that
// follows item, spell or unit. "he" proposes help and heal; "unit kni 5" proposes unit names and
// keeps the level. Other commands get no suggestions for their argument.
std::vector<Suggestion> suggestions(std::string_view line, const Names& names) {
    std::vector<Suggestion> out;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t next = start;
        // `next` runs ahead, and start follows only once the character proves to be white space,
        // so it stops exactly at the first letter.
        if (!base::unicode::is_white_space(base::unicode::next_lossy(line, next))) break;
        start = next;
    }
    const std::string_view text = line.substr(start);
    if (text.empty()) return out;
    const std::size_t split = first_space(text);
    // No white space yet means that the command word itself is still being typed.
    if (split == text.size()) {
        const std::string partial = search::fold(text);
        for (const Row& r : COMMANDS) {
            if (out.size() == MAX_SUGGESTIONS) break;
            const std::string_view word = command_word(r.usage);
            if (!search::fold(word).starts_with(partial)) continue;
            // The trailing space lets the argument be typed at once. The last value is true for a
            // usage without a space, that is, for a command already complete with its word.
            out.push_back({std::string(word) + ' ', std::string(r.usage),
                           std::string(i18n::tr(r.description)),
                           r.usage.find(' ') == std::string_view::npos});
        }
        return out;
    }
    const std::string word = base::ascii::lower(text.substr(0, split));
    const std::vector<std::string>* list = word == "item"    ? &names.items
                                           : word == "spell" ? &names.spells
                                           : word == "unit"  ? &names.units
                                                             : nullptr;
    if (!list) return out;
    auto parts = words(text.substr(split));
    std::string suffix;
    // Follows the same rule as command_of: a number is a level only when another word precedes it.
    // It is set aside for the search and put back at the end of each proposed line.
    if (word == "unit" && parts.size() >= 2 && decimal(parts.back())) {
        suffix = " " + std::string(parts.back());
        parts.pop_back();
    }
    std::string query;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) query += ' ';
        query += parts[i];
    }
    // With nothing typed after the command no names are offered, rather than the first eight of
    // the list.
    if (query.empty()) return out;
    const std::string folded = search::fold(query);
    const auto propose = [&](const std::string& name) {
        out.push_back({word + ' ' + name + suffix, name, {}, false});
    };
    // Remembers what the first pass proposed, so the second does not offer it again. The first
    // pass puts names that start with the query ahead; the second fills the remaining places with
    // other matches.
    std::vector<bool> taken(list->size(), false);
    for (std::size_t i = 0; i < list->size() && out.size() < MAX_SUGGESTIONS; ++i) {
        if (search::fold((*list)[i]).starts_with(folded)) {
            taken[i] = true;
            propose((*list)[i]);
        }
    }
    for (std::size_t i = 0; i < list->size() && out.size() < MAX_SUGGESTIONS; ++i) {
        if (!taken[i] && search::find((*list)[i], query)) propose((*list)[i]);
    }
    return out;
}

std::optional<std::size_t> cycle(std::optional<std::size_t> selected, std::size_t count,
                                 bool forward) {
    // An empty list has nothing to select, and the remainders below would divide by zero.
    if (count == 0) return std::nullopt;
    if (!selected) return forward ? 0 : count - 1;
    // Adding count before taking 1 away keeps the unsigned value from dropping below zero: from 0
    // back in a list of 3 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 0.
    return forward ? (*selected + 1) % count : (*selected + count - 1) % count;
}

std::vector<Route> routes(const game::Game& game) {
    std::vector<Route> out;
    for (const world::Army& army : game.world.armies) {
        // Only hostile armies that are on their way somewhere are listed. The path is paired with
        // the tile the army stands on now, so the route can be drawn from there.
        if (army.attitude < 0 && !army.path.empty()) {
            out.push_back({army.path, army.tile(game.world.map)});
        }
    }
    return out;
}

}  // namespace rules::cheats
