/*
 * Turns action lists into Action values and back into text. A file is loaded whole, checked as
 * UTF-8 and cut into lines; each line's op name is looked up in OP_NAMES, and the index found
 * there picks the variant alternative whose record table reads the fields. Both line forms, object
 * and array, meet in read_kind. Faults travel up as message strings, and the first one ends the
 * reading of a list. The tables, OP_NAMES and the variant must be kept in step, since the index is
 * the only link between them.
 */
#include "rules/difftest/actions.h"

#include <array>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include "base/utf8.h"
#include "record/record.h"

namespace difftest {

namespace {

using record::key;

// Any key of a carry may be absent and then keeps its default, so a list names just what the hero
// brings. Fields without or_default, as in most tables below, have to be given.
constexpr auto CARRY = record::table<Carry>(
    "Carry", key("gold", &Carry::gold).or_default(), key("mana", &Carry::mana).or_default(),
    key("hero_level", &Carry::hero_level).or_default(), key("units", &Carry::units).or_default(),
    key("named", &Carry::named).or_default(), key("pack", &Carry::pack).or_default(),
    key("book", &Carry::book).or_default(), key("flags", &Carry::flags).or_default(),
    key("reveal", &Carry::reveal).or_default());

constexpr auto NEW_GAME =
    record::table<NewGame>("NewGame", key("map", &NewGame::map), key("hero", &NewGame::hero),
                           key("carry", &NewGame::carry).or_default());
constexpr auto CLICK_MAP =
    record::table<ClickMap>("ClickMap", key("x", &ClickMap::x), key("y", &ClickMap::y));
constexpr auto WAIT = record::table<Wait>("Wait", key("hours", &Wait::hours));
constexpr auto KEY = record::table<Key>("Key", key("key", &Key::key));
constexpr auto ANSWER = record::table<Answer>("Answer", key("yes", &Answer::yes));
constexpr auto OK = record::table<Ok>("Ok");
constexpr auto BATTLE_AUTO = record::table<BattleAuto>("BattleAuto");
constexpr auto BATTLE_ACT =
    record::table<BattleAct>("BattleAct", key("side", &BattleAct::side),
                             key("row", &BattleAct::row), key("col", &BattleAct::col));
constexpr auto BATTLE_PASS = record::table<BattlePass>("BattlePass");
constexpr auto SNAPSHOT = record::table<Snapshot>("Snapshot");
constexpr auto BUY = record::table<Buy>("Buy", key("slot", &Buy::slot));
constexpr auto SELL = record::table<Sell>("Sell", key("slot", &Sell::slot));
constexpr auto HIRE = record::table<Hire>("Hire", key("slot", &Hire::slot));
constexpr auto HEAL = record::table<Heal>("Heal", key("unit", &Heal::unit));
constexpr auto RESURRECT = record::table<Resurrect>("Resurrect", key("unit", &Resurrect::unit));
constexpr auto LEARN = record::table<Learn>("Learn", key("slot", &Learn::slot));
constexpr auto TAKE = record::table<Take>("Take", key("slot", &Take::slot));
// The array form gives fields by position, so the order of the keys is part of the format: slot
// comes first, and army may be left off.
constexpr auto CAST =
    record::table<Cast>("Cast", key("slot", &Cast::slot), key("army", &Cast::army).or_default());
constexpr auto EQUIP =
    record::table<Equip>("Equip", key("slot", &Equip::slot), key("unit", &Equip::unit));

}  // namespace

// These stand ahead of read_kind and action_text, which read and write every alternative of Action
// through its codec. A new kind needs a table above, a line here, a place in the variant and a
// name at the same place in OP_NAMES.
RECORD_CODEC(NewGame, NEW_GAME)
RECORD_CODEC(ClickMap, CLICK_MAP)
RECORD_CODEC(Wait, WAIT)
RECORD_CODEC(Key, KEY)
RECORD_CODEC(Answer, ANSWER)
RECORD_CODEC(Ok, OK)
RECORD_CODEC(BattleAuto, BATTLE_AUTO)
RECORD_CODEC(BattleAct, BATTLE_ACT)
RECORD_CODEC(BattlePass, BATTLE_PASS)
RECORD_CODEC(Snapshot, SNAPSHOT)
RECORD_CODEC(Buy, BUY)
RECORD_CODEC(Sell, SELL)
RECORD_CODEC(Hire, HIRE)
RECORD_CODEC(Heal, HEAL)
RECORD_CODEC(Resurrect, RESURRECT)
RECORD_CODEC(Learn, LEARN)
RECORD_CODEC(Take, TAKE)
RECORD_CODEC(Cast, CAST)
RECORD_CODEC(Equip, EQUIP)

namespace {

template <std::size_t I = 0>
base::Result<Action, std::string> read_kind(std::size_t kind, std::string_view text) {
    if constexpr (I < std::variant_size_v<Action>) {
        if (kind != I) return read_kind<I + 1>(kind, text);
        using T = std::variant_alternative_t<I, Action>;
        auto r = record::from_text<T>(text);
        if (!r) return base::unexpected(record::message(r.error()));
        return Action{std::in_place_index<I>, std::move(*r)};
    } else {
        return base::unexpected(std::string("no such kind"));
    }
}

// The position in OP_NAMES is also the alternative's index in Action, so the result can go
// straight to read_kind.
std::optional<std::size_t> kind_of(std::string_view op) {
    for (std::size_t i = 0; i < std::size(OP_NAMES); ++i) {
        if (OP_NAMES[i] == op) return i;
    }
    return std::nullopt;
}

// The object form's op, read in a first pass that checks the whole line.
base::Result<std::size_t, std::string> object_op(std::string_view line) {
    record::Reader in(line);
    std::optional<std::string> op;
    std::string_view k;
    if (in.begin_object("an action")) {
        while (in.next_key(k)) {
            // The op may stand anywhere in the object, so other fields are passed over here and
            // left for the second reading to judge.
            if (k != "op") {
                in.skip();
                continue;
            }
            // Without this test a second op would silently replace the first. The break leaves the
            // reader in its failed state, which the ok() tests below rely on.
            if (op) {
                in.fail_at_key("duplicate field `op`");
                break;
            }
            if (in.peek() != record::Reader::Kind::String) {
                in.invalid_type("an op name");
                break;
            }
            op.emplace();
            in.read_string(*op);
        }
    }
    if (in.ok() && !op) in.fail("missing field `op`");
    // The rest of the line is checked before the name is looked up, so a malformed line is
    // reported as such even when its op is unknown too.
    if (in.ok()) in.finish();
    if (in.ok()) {
        if (const auto kind = kind_of(*op)) return *kind;
        in.unknown_variant(*op, OP_NAMES);
    }
    return base::unexpected(record::message(in.error()));
}

}  // namespace

// Reordering either this list or the variant alone would read lines as the wrong kind:
// "battle_act" is entry 7 here and BattleAct is alternative 7 there.
const std::string_view OP_NAMES[std::variant_size_v<Action>] = {
    "new_game",   "click_map",   "wait",     "key",  "answer", "ok",   "battle_auto",
    "battle_act", "battle_pass", "snapshot", "buy",  "sell",   "hire", "heal",
    "resurrect",  "learn",       "take",     "cast", "equip"};

void to_json(record::Writer& out, const Carry& v) {
    CARRY.write(out, v);
}

bool from_json(record::Reader& in, Carry& v) {
    return CARRY.read(in, v);
}

base::Result<std::string, std::string> read_text(const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return base::unexpected(std::generic_category().message(errno));
    std::string out;
    char buf[65536];
    // Cleared so that a reason found after a failed read comes from the reading; if none was set,
    // EIO stands in for it.
    errno = 0;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
        // Tested before the append, so the string never grows past the limit. With 65536-byte
        // blocks, 4096 full ones just fit and any further byte is refused, which also ends the
        // reading of an endless device.
        if (out.size() + n > MAX_FILE_BYTES) return base::unexpected(std::string(TOO_LARGE));
        out.append(buf, n);
        // A short block means either the end of the file or an error; ferror below tells them
        // apart.
        if (n < sizeof buf) break;
    }
    if (std::ferror(file.get())) {
        return base::unexpected(std::generic_category().message(errno != 0 ? errno : EIO));
    }
    return out;
}

// Only peeks at the first value to choose the form, then lets a fresh reader take the line from
// its start. Anything but an object or an array is refused.
base::Result<Action, std::string> read_action(std::string_view line) {
    record::Reader probe(line);
    const auto kind = probe.peek();
    if (kind == record::Reader::Kind::Object) {
        const auto op = object_op(line);
        if (!op) return base::unexpected(op.error());
        // Read again as the kind's record: "op" is a key it does not know.
        return read_kind(*op, line);
    }
    if (kind != record::Reader::Kind::Array) {
        probe.invalid_type("an action");
        return base::unexpected(record::message(probe.error()));
    }
    auto tree = record::from_text<record::Value>(line);
    if (!tree) return base::unexpected(record::message(tree.error()));
    record::Value::Array items = *tree->as_array();
    if (items.empty() || !items.front().as_string()) {
        return base::unexpected(
            std::string(items.empty() ? "invalid length 0, expected an op name and the op's fields"
                                      : "invalid type: the first element, expected an op name"));
    }
    const std::string op = *items.front().as_string();
    const auto found = kind_of(op);
    if (!found) {
        return base::unexpected(record::unknown_variant_text(op, OP_NAMES));
    }
    items.erase(items.begin());
    // With the name taken off, the remaining items are written out again as an array and read by
    // position: ["wait", 3] becomes [3] and gives a Wait of 3 hours.
    return read_kind(*found, record::to_text(record::Value(std::move(items))));
}

base::Result<std::vector<Action>, std::string> read_action_list(
    const std::filesystem::path& path, std::optional<std::string_view> map,
    std::optional<std::string_view> hero) {
    const auto text = read_text(path);
    // TOO_LARGE begins with its own space and reads on from the path, so it takes no colon.
    if (!text && text.error() == TOO_LARGE) return base::unexpected(path.string() + text.error());
    if (!text) return base::unexpected(path.string() + ": " + text.error());
    if (!base::unicode::is_valid(*text)) {
        return base::unexpected(path.string() + ": stream did not contain valid UTF-8");
    }
    std::vector<Action> out;
    std::size_t start = 0;
    // Blank and comment lines count towards n too, so the number in a message is the line's place
    // in the file. The loop ends after the piece that has no newline behind it, so a last line
    // without one is still read.
    for (std::size_t n = 1;; ++n) {
        const std::size_t end = text->find('\n', start);
        const std::string_view line = std::string_view(*text).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        const std::string_view trimmed = base::unicode::trim(line);
        if (!trimmed.empty() && trimmed.front() != '#') {
            auto action = read_action(line);
            if (!action) {
                return base::unexpected("line " + std::to_string(n) + ": " + action.error());
            }
            out.push_back(std::move(*action));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The hero text is looked at only when a map is given; without one, even a bad number passes
    // unnoticed.
    if (map) {
        std::string_view digits = hero.value_or("1");
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        unsigned number = 0;
        bool good = !digits.empty();
        for (const char c : digits) {
            // The test on number stops it growing once it is past 255, so a long string of digits
            // cannot overflow: it reaches 2559 at most. "+2" gives 2, "256" fails the check after
            // the loop, and "2560" fails at its last digit.
            good = good && c >= '0' && c <= '9' && number <= 255;
            if (good) number = number * 10 + static_cast<unsigned>(c - '0');
        }
        if (!good || number > 255) return base::unexpected(std::string("--hero: 1, 2 or 3"));
        out.insert(out.begin(),
                   NewGame{std::string(*map), static_cast<std::uint8_t>(number), std::nullopt});
    }
    return out;
}

// Splices the op into the record's own text by cutting off its braces: a Wait of 3 hours goes from
// {"hours":3} to {"op":"wait","hours":3}. A kind without fields writes {}, whose length of 2 adds
// no comma, so Ok gives {"op":"ok"}.
std::string action_text(const Action& action) {
    return std::visit(
        [&](const auto& a) {
            std::string fields = record::to_text(a);
            std::string out = "{\"op\":" + record::to_text(std::string(OP_NAMES[action.index()]));
            if (fields.size() > 2) out += "," + fields.substr(1, fields.size() - 2);
            return out + "}";
        },
        action);
}

}  // namespace difftest
