/*
 * Turns a story row's argument kinds into editing widgets and what is typed or picked back into
 * TOML values. widget_for picks a control from the kind, the current value and sometimes other
 * arguments of the row; value_widget draws it and answers with a new value, a message or no
 * change, leaving the row alone. arg_row and arg_grid store those answers in the row and raise the
 * caller's `changed` flag. The text readers and writers come in pairs, such as patrol_text with
 * parse_cells and figure_text with figure_value, so a format must change on both sides. Apart from
 * the row, the state written here is the pending pick in the form context, set by the map buttons.
 */
#include "ui/studio/story_forms/values.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/forms.h"
#include "ui/studio/theme.h"
#include "ui/studio/vocab_labels.h"

namespace ui::studio::story_forms {

namespace {

using story::ArgKind;
using V = toml::Value;

// Bounds the number field for a variable's value to -1000000..1000000; other number fields take
// their limits from the kind.
constexpr std::int64_t MILLION = 1000000;
// Shared by group_entries, pick_group and arg_grid. pick_group tests for it before it looks at
// member names, so no group member may bear this name.
constexpr std::string_view NONE = "none";
// The trailing space is part of the prefix: widget_for and figure_text write it, and figure_value
// strips exactly this many characters.
constexpr std::string_view MODEL_PREFIX = "model ";

// The length of the Unicode white space character at the start of `s`, or 0.
std::size_t space_at(std::string_view s) {
    if (s.empty()) return 0;
    // Plain char may be signed, and then a byte such as 0xc2 would compare as a negative number
    // and match none of the tests below.
    const auto u = static_cast<unsigned char>(s[0]);
    if (u == ' ' || (u >= 0x09 && u <= 0x0d)) return 1;
    const auto at = [&](std::size_t i) {
        return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
    };
    if (u == 0xc2 && (at(1) == 0x85 || at(1) == 0xa0)) return 2;
    if (u == 0xe1 && at(1) == 0x9a && at(2) == 0x80) return 3;  // U+1680
    if (u == 0xe2 && at(1) == 0x80 &&
        (at(2) <= 0x8a || at(2) == 0xa8 || at(2) == 0xa9 || at(2) == 0xaf))
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    if (u == 0xe2 && at(1) == 0x81 && at(2) == 0x9f) return 3;  // U+205F
    if (u == 0xe3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
    return 0;
}

// The length of the white space character ending `s`, or 0.
std::size_t space_before_end(std::string_view s) {
    // Tries the last one, two and three bytes, and accepts a tail only if one space character
    // fills it. For "a" followed by C2 A0, the tail A0 gives 0, then C2 A0 gives 2 and matches; an
    // ordinary letter before a space cannot be taken along.
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (space_at(s.substr(s.size() - n)) == n) return n;
    return 0;
}

// The result is a view into the argument's characters, so the text behind it must outlive it. Both
// loops end on an empty view because space_at gives 0 there.
std::string_view trim(std::string_view s) {
    while (const std::size_t n = space_at(s)) s.remove_prefix(n);
    while (const std::size_t n = space_before_end(s)) s.remove_suffix(n);
    return s;
}

// Splits at the separator, trims the parts and drops the empty ones, so "12,,7," gives "12" and
// "7" and a trailing separator does no harm. The parts are views into `text`.
std::vector<std::string_view> pieces(std::string_view text, char at) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without another separator, find gives npos, which min turns into the text's end; `start`
        // then becomes size + 1 and the loop stops.
        const std::size_t end = std::min(text.find(at, start), text.size());
        const std::string_view piece = trim(text.substr(start, end - start));
        if (!piece.empty()) out.push_back(piece);
        start = end + 1;
    }
    return out;
}

// Reads an optional sign and ASCII digits that fill the whole text. "+5" gives 5; "", "-", "+-5"
// and "1.5" give nothing.
std::optional<std::int64_t> whole(std::string_view s) {
    std::string_view digits = s;
    bool negative = false;
    // from_chars does not accept a leading plus, so the sign is taken off here and just a minus is
    // put back before reading.
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Read with the sign so that the lowest 64-bit number reads too.
    const std::string signed_text = (negative ? "-" : "") + std::string(digits);
    std::int64_t v = 0;
    const auto [end, ec] =
        std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), v);
    // A number beyond 64 bits passes the digit test but sets an error code here, so it is refused
    // and not clamped.
    if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
    return v;
}

// A missing value and one of another type both read as empty text, which spares the callers a type
// check.
std::string text_or_empty(const V* v) {
    return v && v->type == V::Type::String ? v->string : std::string();
}

std::vector<std::string> words(std::span<const std::string_view> list) {
    return {list.begin(), list.end()};
}

// Lets readers look up keys without a null check: a row that has no table reads as one without
// keys. The shared empty table must stay const, since such rows all refer to it.
const toml::Table& table(const story::Row& row) {
    static const toml::Table EMPTY(toml::Table::Kind::Inline);
    const toml::Table* t = story::table_of(row);
    return t ? *t : EMPTY;
}

// The pointer leads into the row's own table, so it must not be used after that argument is
// replaced or removed. An item that is not a plain value reads as absent.
const V* value_in(const story::Row& row, std::string_view key) {
    const toml::Item* item = table(row).get(key);
    return item && item->is_value() ? &item->kv.value : nullptr;
}

// With nothing to choose from, the control becomes a text field, so a name can still be typed.
// `entries` is tested before it is moved away.
Widget list_widget(std::vector<std::string> entries, const V* current) {
    Widget w;
    w.control = entries.empty() ? Control::TextField : Control::Choice;
    w.entries = std::move(entries);
    w.text = text_or_empty(current);
    return w;
}

// Unlike list_widget this stays a chooser whatever the list holds; it serves the fixed
// vocabularies and the figure list, which starts with "default".
Widget choice_widget(std::vector<std::string> entries, std::string text) {
    Widget w;
    w.control = Control::Choice;
    w.entries = std::move(entries);
    w.text = std::move(text);
    return w;
}

// Carries the limits but not the number: value_widget reads that from the current value itself.
Widget int_widget(std::int64_t lowest, std::int64_t highest) {
    Widget w;
    w.control = Control::IntField;
    w.lowest = lowest;
    w.highest = highest;
    return w;
}

// Appends the lists after the head in the order given, so fixed words such as "player" come before
// the project's armies.
template <class... Lists>
std::vector<std::string> joined(std::initializer_list<std::string> head, const Lists&... lists) {
    std::vector<std::string> out(head);
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

}  // namespace

// Chooses the control without drawing or changing anything. Most kinds need just the current
// value, but VarValue, Choice and ArmyOrBuilding also read other arguments of the row, so editing
// those changes this widget when it is next built.
Widget widget_for(const story::ValueKind& kind, std::string_view key, const V* current,
                  const story::Row& row, story::Section section, const story::Options& o) {
    switch (kind.kind) {
        case ArgKind::Number:
            return int_widget(kind.lowest, kind.highest);
        case ArgKind::Bool:
            return Widget{Control::Checkbox, {}, 0, 0, {}};
        case ArgKind::Flag:
            return Widget{Control::FixedTrue, {}, 0, 0, {}};
        case ArgKind::Cell:
            // The strip's two fields in value_widget repeat the limits 0 and 999 as literals, so a
            // new limit has to be set in both places.
            return Widget{Control::CellStrip, {}, 0, 999, {}};
        case ArgKind::CellOrArea:
            return Widget{Control::AreaStrip, {}, 0, 0, join_ints(ints_of(current))};
        case ArgKind::Patrol:
            return Widget{Control::PatrolField, {}, 0, 0, patrol_text(current)};
        case ArgKind::Troops:
            return Widget{Control::TroopsField, {}, 0, 0, troops_text(current)};
        case ArgKind::Variable: {
            std::vector<std::string> names;
            for (const auto& [name, is_int] : o.vars) names.push_back(name);
            return list_widget(std::move(names), current);
        }
        case ArgKind::VarValue: {
            // The variable's name is the value stored under the row's kind key, and its declared
            // type decides between a number field and a checkbox.
            const std::optional<std::string> kind_name = story::kind_key(section, row);
            const V* var = kind_name ? value_in(row, *kind_name) : nullptr;
            std::optional<bool> is_int;
            if (var && var->type == V::Type::String) is_int = o.var_is_int(var->string);
            // When the variable's type is not known, the held value decides: an integer or no
            // value gives the number field, anything else, such as true, gives the checkbox.
            if (!is_int) is_int = !current || current->type == V::Type::Integer;
            if (*is_int) return int_widget(-MILLION, MILLION);
            return Widget{Control::Checkbox, {}, 0, 0, {}};
        }
        case ArgKind::Army:
            return list_widget(o.armies, current);
        case ArgKind::Building:
            return list_widget(o.buildings, current);
        case ArgKind::Dialog:
            return list_widget(o.dialogs, current);
        case ArgKind::Choice:
            // The entries depend on the dialog named in the same row, so they follow a change of
            // the "dialog" argument.
            return list_widget(o.choices_of(text_or_empty(value_in(row, "dialog"))), current);
        case ArgKind::Item:
            return list_widget(o.items, current);
        case ArgKind::Unit:
            return list_widget(o.units, current);
        case ArgKind::Spell:
            return list_widget(o.spells, current);
        case ArgKind::Map:
            return list_widget(o.maps, current);
        case ArgKind::Named:
            return list_widget(o.named, current);
        case ArgKind::Faction:
        case ArgKind::Side:
            return choice_widget(words(FACTIONS), text_or_empty(current));
        case ArgKind::Compare:
            return choice_widget(words(COMPARES), text_or_empty(current));
        case ArgKind::Model:
            return choice_widget(words(MODELS), text_or_empty(current));
        case ArgKind::Of:
            return choice_widget({"army", "building"}, text_or_empty(current));
        case ArgKind::ArmyOrBuilding: {
            // Just the exact text "building" selects the buildings; a missing or different "of"
            // lists the armies.
            std::vector<std::string> entries =
                text_or_empty(value_in(row, "of")) == "building" ? o.buildings : o.armies;
            // An added "garrison" also keeps the list from being empty, so list_widget gives
            // add_units a chooser even with no armies or buildings.
            if (section == story::Section::Action && story::kind_key(section, row) == "add_units")
                entries.emplace_back("garrison");
            return list_widget(std::move(entries), current);
        }
        case ArgKind::Holder:
            // "pack" is offered for the key "to" alone. As "player" is in both lists, this kind
            // does not fall back to a text field.
            return list_widget(
                key == "to" ? joined({"player", "pack"}, o.armies) : joined({"player"}, o.armies),
                current);
        case ArgKind::HolderOrGarrison:
            return list_widget(joined({"player"}, o.armies, std::vector<std::string>{"garrison"}),
                               current);
        case ArgKind::Figure: {
            std::vector<std::string> entries = joined({"default"}, o.units);
            // Model entries get the prefix that figure_text gives a stored model, so the current
            // figure can be matched with its entry in the list.
            for (const std::string_view m : MODELS)
                entries.push_back(std::string(MODEL_PREFIX) + std::string(m));
            return choice_widget(std::move(entries), figure_text(current));
        }
        case ArgKind::Target:
            return list_widget(joined({"hero"}, o.armies), current);
        case ArgKind::Name:
        case ArgKind::NewArmy:
            return Widget{Control::TextField, {}, 0, 0, text_or_empty(current)};
        case ArgKind::TextKey:
            return Widget{Control::TextKey, {}, 0, 0, text_or_empty(current)};
    }
    return Widget{};
}

// Turns a picked entry or typed text into the stored value. A figure may become a table; other
// kinds are kept as strings exactly as given, without trimming.
toml::Value committed_text(ArgKind kind, std::string_view text) {
    if (kind == ArgKind::Figure) return figure_value(text);
    return V::of_string(std::string(text));
}

// Reads comma-separated numbers and accepts them if their count is in `allowed`. The first
// unreadable piece ends the reading with its own message; the count is judged after that. With 2
// and 4 allowed, "1, 2, 3" answers "write 2 or 4 numbers" and the example.
base::Result<std::vector<std::int64_t>, std::string> parse_ints(
    std::string_view text, std::span<const std::size_t> allowed) {
    std::vector<std::int64_t> out;
    for (const std::string_view piece : pieces(text, ',')) {
        const auto n = whole(piece);
        if (!n) return base::err("`" + std::string(piece) + "` is not a whole number");
        out.push_back(*n);
    }
    if (std::find(allowed.begin(), allowed.end(), out.size()) != allowed.end()) return out;
    std::string counts;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (i) counts += " or ";
        counts += std::to_string(allowed[i]);
    }
    return base::err("write " + counts + " numbers, e.g. `12, 7`");
}

// Reads cells parted by semicolons, two numbers in each: "12, 7; 3, 4" gives an array of two
// cells. One bad cell refuses the whole text, while empty text gives an empty array and no error.
base::Result<toml::Value, std::string> parse_cells(std::string_view text) {
    static constexpr std::size_t TWO[] = {2};
    std::vector<V> cells;
    for (const std::string_view piece : pieces(text, ';')) {
        auto numbers = parse_ints(piece, TWO);
        if (!numbers) return base::err(numbers.error());
        cells.push_back(story::cell_value(*numbers));
    }
    return V::of_array(std::move(cells));
}

// Writes the form that parse_ints reads back: 12 and 7 become "12, 7", and no numbers become empty
// text.
std::string join_ints(std::span<const std::int64_t> numbers) {
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(numbers[i]);
    }
    return out;
}

toml::Value string_array(const std::vector<std::string>& texts) {
    std::vector<V> items;
    for (const std::string& t : texts) items.push_back(V::of_string(t));
    return V::of_array(std::move(items));
}

// Skips items that are not integers, so later ones move up. A null or non-array value gives an
// empty list.
std::vector<std::int64_t> ints_of(const V* value) {
    std::vector<std::int64_t> out;
    if (!value || !value->is_array()) return out;
    for (const V& item : value->items)
        if (item.type == V::Type::Integer) out.push_back(item.integer);
    return out;
}

// Missing coordinates read as 0 and extra ones are ignored: [5] gives (5, 0), and a four-number
// area gives its first two.
std::pair<std::int64_t, std::int64_t> cell_of(const V* value) {
    const auto n = ints_of(value);
    return {n.empty() ? 0 : n[0], n.size() < 2 ? 0 : n[1]};
}

// The field shares its line with the buttons that pick_buttons draws after it. An available width
// of 500 leaves 220; 300 would leave 20, so the floor of 80 applies.
float area_field_width(float available) {
    return std::max(std::max(available, 120.0f) - 280.0f, 80.0f);
}

std::string patrol_text(const V* value) {
    std::string out;
    if (!value || !value->is_array()) return out;
    for (std::size_t i = 0; i < value->items.size(); ++i) {
        if (i) out += "; ";
        // An item that is not an array still gets its separator, giving text like "1, 2; ; 3, 4";
        // parse_cells drops the empty piece when that text is read.
        const V& item = value->items[i];
        if (item.is_array()) out += join_ints(ints_of(&item));
    }
    return out;
}

std::string troops_text(const V* value) {
    std::string out;
    if (!value || !value->is_array()) return out;
    // A flag and not the index decides on the comma, because a skipped first item would otherwise
    // leave a comma at the start.
    bool first = true;
    for (const V& item : value->items) {
        if (item.type != V::Type::String) continue;
        if (!first) out += ", ";
        out += item.string;
        first = false;
    }
    return out;
}

// Keeps order and duplicates and does not check the names, so there is no message to give; empty
// text becomes an empty array.
toml::Value troops_value(std::string_view text) {
    std::vector<std::string> names;
    for (const std::string_view piece : pieces(text, ',')) names.emplace_back(piece);
    return string_array(names);
}

// Gives the chooser's text for a figure: a string as it stands, or "model " and the name for an
// inline table whose "model" is a string. Other shapes give empty text.
std::string figure_text(const V* value) {
    if (!value) return {};
    if (value->type == V::Type::String) return value->string;
    if (value->type == V::Type::InlineTable && value->table) {
        const toml::Item* model = (*value->table)->get("model");
        if (model && model->is_value() && model->kv.value.type == V::Type::String)
            return std::string(MODEL_PREFIX) + model->kv.value.string;
    }
    return {};
}

// The inverse of figure_text: "default" stays a string, while "model x" becomes a table with model
// = "x". An entry that starts with the prefix is read as a model, whatever the list meant by it.
toml::Value figure_value(std::string_view entry) {
    if (!entry.starts_with(MODEL_PREFIX)) return V::of_string(std::string(entry));
    V row = story::empty_row();
    story::put_arg(*story::table_of(row), "model",
                   V::of_string(std::string(entry.substr(MODEL_PREFIX.size()))));
    return row;
}

// Keeps the order of the spec, which arg_grid relies on to find a group's first member. The names
// are views into the spec, which must outlive them.
std::vector<std::string_view> group_members(const story::RowSpec& spec, std::string_view group) {
    std::vector<std::string_view> out;
    for (const story::ArgSpec& a : spec.args)
        if (a.group == group) out.push_back(a.name);
    return out;
}

// If the row holds several members of the group, the first in the spec's order wins, not the first
// written in the row.
std::optional<std::string_view> present_member(const story::RowSpec& spec, std::string_view group,
                                               const story::Row& row) {
    for (const std::string_view key : group_members(spec, group))
        if (table(row).get(key)) return key;
    return std::nullopt;
}

std::vector<std::string> group_entries(const story::RowSpec& spec, std::string_view group) {
    std::vector<std::string> out;
    bool may_leave = false;
    for (const story::ArgSpec& a : spec.args)
        if (a.group == group) {
            out.emplace_back(a.name);
            // One optional member is enough for the whole group to be left out, and "none" is then
            // offered last.
            may_leave = may_leave || a.optional;
        }
    if (may_leave) out.emplace_back(NONE);
    return out;
}

void pick_group(story::Row& row, const story::RowSpec& spec, std::string_view group,
                std::string_view entry, const story::Options& options) {
    toml::Table* t = story::table_of(row);
    if (!t) return;
    // Members are removed before the picked one is added, so the row ends with at most one. The
    // old value is not kept: the new member starts from its default, even if it was the one
    // already there.
    for (const std::string_view key : group_members(spec, group)) t->remove(key);
    if (entry == NONE) return;
    for (const story::ArgSpec& a : spec.args)
        if (a.group == group && a.name == entry)
            story::put_arg(*t, a.name, story::default_value(a.kind, a.name, options, std::nullopt));
}

// Unticking discards the value, so ticking again starts from the default and not from what was
// there before.
void toggle_optional(story::Row& row, const story::ArgSpec& arg, bool ticked,
                     const story::Options& options) {
    toml::Table* t = story::table_of(row);
    if (!t) return;
    if (ticked)
        story::put_arg(*t, arg.name,
                       story::default_value(arg.kind, arg.name, options, std::nullopt));
    else
        t->remove(arg.name);
}

// Replaces any pick already waiting, so the last button pressed wins. The row index stays empty
// because a row's widgets do not know their place in the list; bind_pick fills it in.
void arm_pick(std::optional<PickRequest>& slot, story::Section section, std::string_view key,
              bool area) {
    slot = PickRequest{section, std::nullopt, std::string(key), area};
}

// Takes the "-pos" ending from the ids that arg_id can make, so an argument in the same row should
// not be named "pos".
std::string main_id(std::string_view row_id) {
    return std::string(row_id) + "-pos";
}

std::string arg_id(std::string_view row_id, std::string_view key) {
    return std::string(row_id) + "-" + std::string(key);
}

// For row "r0" and group "g" this gives "r0-g-pick", the group's chooser; member_id gives "r0-g-"
// and the key for the member's own widget.
std::string group_pick_id(std::string_view row_id, std::string_view group) {
    return std::string(row_id) + "-" + std::string(group) + "-pick";
}

std::string member_id(std::string_view row_id, std::string_view group, std::string_view key) {
    return std::string(row_id) + "-" + std::string(group) + "-" + std::string(key);
}

namespace {

float wide() {
    return std::max(ImGui::GetContentRegionAvail().x, 120.0f);
}

// ImGui shows the part before "##" but hashes the whole text, so buttons with the same caption in
// different rows stay distinct.
std::string label(std::string_view english, std::string_view id) {
    return std::string(i18n::tr(english)) + "##" + std::string(id);
}

// The pick buttons of a cell or area strip.
void pick_buttons(std::string_view id, std::string_view key, story::Section section,
                  const FormContext& context, bool area) {
    ImGui::SameLine();
    // Within an area strip this button still arms a single cell; the outline button below is the
    // one that asks for an area.
    if (ImGui::Button(label("Pick on the map", std::string(id) + "-pick").c_str()))
        arm_pick(context.pick, section, key, false);
    if (!area) return;
    ImGui::SameLine();
    if (ImGui::Button(label("Outline an area", std::string(id) + "-area").c_str()))
        arm_pick(context.pick, section, key, true);
}

// `read` runs just when the field handed back text, so an untouched field yields neither a value
// nor a parse message.
ValueEdit text_edit(std::optional<std::string> typed,
                    const std::function<ValueEdit(std::string_view)>& read) {
    if (!typed) return value_edit::Unchanged{};
    return read(*typed);
}

ValueEdit read_value(base::Result<V, std::string> read) {
    if (!read) return value_edit::Message{read.error()};
    return value_edit::Value{std::move(*read)};
}

}  // namespace

// Builds the widget anew from the current value on each call and reports an edit without storing
// it; the caller does that. A Message means the typed text could not be read, so the row keeps its
// old value. The map buttons answer through context.pick and not through the result.
ValueEdit value_widget(std::string_view id, const story::ValueKind& kind, std::string_view key,
                       const V* current, const story::Row& row, story::Section section,
                       const FormContext& context) {
    const Widget w = widget_for(kind, key, current, row, section, context.options);
    switch (w.control) {
        case Control::IntField: {
            // A missing value or one of another type shows as 0, but nothing is stored until the
            // field reports an edit.
            const std::int64_t now =
                current && current->type == V::Type::Integer ? current->integer : 0;
            if (const auto n = forms::int_field(id, now, w.lowest, w.highest))
                return value_edit::Value{V::of_integer(*n)};
            return value_edit::Unchanged{};
        }
        case Control::Checkbox: {
            bool on = current && current->type == V::Type::Boolean && current->boolean;
            if (ImGui::Checkbox(("##" + std::string(id)).c_str(), &on))
                return value_edit::Value{V::of_boolean(on)};
            return value_edit::Unchanged{};
        }
        case Control::FixedTrue:
            ImGui::TextDisabled("true");
            return value_edit::Unchanged{};
        case Control::CellStrip: {
            const auto [x, y] = cell_of(current);
            ValueEdit out = value_edit::Unchanged{};
            // An edited coordinate is paired with the current other one: at (12, 7), entering 15
            // for x gives (15, 7). With no cell yet, entering 5 gives (5, 0).
            if (const auto nx = forms::int_field(std::string(id) + "-x", x, 0, 999)) {
                const std::int64_t cell[] = {*nx, y};
                out = value_edit::Value{story::cell_value(cell)};
            }
            ImGui::SameLine();
            if (const auto ny = forms::int_field(std::string(id) + "-y", y, 0, 999)) {
                const std::int64_t cell[] = {x, *ny};
                out = value_edit::Value{story::cell_value(cell)};
            }
            pick_buttons(id, key, section, context, false);
            return out;
        }
        case Control::AreaStrip: {
            // Two numbers make a cell and four an area; cell_value receives either.
            static constexpr std::size_t COUNTS[] = {2, 4};
            // The answer is held back until the buttons are drawn, since returning at once would
            // make them vanish in the frame of an edit.
            const ValueEdit out = text_edit(
                forms::text_field(id, w.text, area_field_width(ImGui::GetContentRegionAvail().x)),
                [](std::string_view t) -> ValueEdit {
                    auto n = parse_ints(t, COUNTS);
                    if (!n) return value_edit::Message{n.error()};
                    return value_edit::Value{story::cell_value(*n)};
                });
            pick_buttons(id, key, section, context, true);
            return out;
        }
        case Control::PatrolField:
            return text_edit(forms::text_field(id, w.text, wide()),
                             [](std::string_view t) { return read_value(parse_cells(t)); });
        case Control::TroopsField:
            return text_edit(forms::text_field(id, w.text, wide()), [](std::string_view t) {
                return ValueEdit{value_edit::Value{troops_value(t)}};
            });
        case Control::Choice:
            // The pick goes through committed_text because a figure's "model " entry has to be
            // stored as a table and not as its text.
            if (const auto picked = forms::choice(id, w.text, w.entries))
                return value_edit::Value{committed_text(kind.kind, *picked)};
            return value_edit::Unchanged{};
        case Control::TextField:
            return text_edit(forms::text_field(id, w.text, wide()), [&](std::string_view t) {
                return ValueEdit{value_edit::Value{committed_text(kind.kind, t)}};
            });
        case Control::TextKey: {
            // The chooser offers the keys of the context's texts, gathered again on each call so
            // that added or removed texts show up.
            std::vector<std::string> keys;
            for (const auto& [k, text] : context.texts) keys.push_back(k);
            if (const auto picked = forms::text_key(id, w.text, keys, context.texts))
                return value_edit::Value{V::of_string(*picked)};
            return value_edit::Unchanged{};
        }
    }
    return value_edit::Unchanged{};
}

void key_caption(std::string_view label, std::string_view key) {
    ImGui::AlignTextToFramePadding();
    // A string_view need not end in a null character, so its length is passed along; the "%.*s"
    // format also keeps percent signs in a label from being read as formatting.
    ImGui::TextDisabled("%.*s", static_cast<int>(label.size()), label.data());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(key.size()), key.data());
}

// Expects the current table row to be open at its first column, writes the caption there and moves
// to the second column itself. It returns a message or stores the new value. `changed` is set but
// not cleared, so the caller must start it as false.
std::optional<std::string> arg_row(std::string_view id, const story::ArgSpec& arg, story::Row& row,
                                   story::Section section, const FormContext& context,
                                   bool& changed) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("%s", vocab_labels::arg_label(arg.name).c_str());
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%.*s", static_cast<int>(arg.name.size()), arg.name.data());
    ImGui::TableSetColumnIndex(1);
    const V* held = value_in(row, arg.name);
    // The current value is copied so that it does not point into the table that put_arg changes
    // below.
    const std::optional<V> now = held ? std::optional<V>(*held) : std::nullopt;
    ValueEdit edit =
        value_widget(id, arg.kind, arg.name, now ? &*now : nullptr, row, section, context);
    if (auto* m = std::get_if<value_edit::Message>(&edit)) return std::move(m->text);
    if (auto* v = std::get_if<value_edit::Value>(&edit)) {
        if (toml::Table* t = story::table_of(row)) {
            story::put_arg(*t, arg.name, std::move(v->value));
            changed = true;
        }
    }
    return std::nullopt;
}

// Draws the main value and then the arguments in the spec's order, editing `row` in place. The
// caller must have begun an ImGui table with at least two columns and should pass a copy if the
// original has to survive. Of several messages in one frame, the last remains.
void arg_grid(const story::RowSpec& spec, std::string_view kind, std::string_view row_id,
              story::Row& row, story::Section section, const FormContext& context, bool& changed,
              std::optional<std::string>& message) {
    const auto line = [] {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
    };
    // The main value is stored under the row's kind as its key, so `kind` serves as both the name
    // of the row's type and the key to read and write.
    if (spec.main) {
        line();
        key_caption(vocab_labels::main_label(static_cast<std::uint8_t>(section), kind), kind);
        ImGui::TableSetColumnIndex(1);
        const V* held = value_in(row, kind);
        const std::optional<V> now = held ? std::optional<V>(*held) : std::nullopt;
        ValueEdit edit = value_widget(main_id(row_id), *spec.main, kind, now ? &*now : nullptr, row,
                                      section, context);
        if (auto* m = std::get_if<value_edit::Message>(&edit)) message = std::move(m->text);
        if (auto* v = std::get_if<value_edit::Value>(&edit)) {
            if (toml::Table* t = story::table_of(row)) {
                story::put_arg(*t, kind, std::move(v->value));
                changed = true;
            }
        }
    }
    // Overwrites the message just when there is a new one, so a later argument without trouble
    // does not erase an earlier complaint.
    const auto take = [&](std::optional<std::string> m) {
        if (m) message = std::move(m);
    };
    for (const story::ArgSpec& arg : spec.args) {
        if (!arg.group.empty()) {
            const auto members = group_members(spec, arg.group);
            // The whole group is drawn at its first member and the others are skipped, even when
            // they stand apart: for a (group g), b, c (group g), the group comes before b and c
            // adds nothing.
            if (members.front() != arg.name) continue;
            line();
            key_caption(vocab_labels::arg_label(arg.group), arg.group);
            ImGui::TableSetColumnIndex(1);
            const auto present = present_member(spec, arg.group, row);
            // A row without any member shows "none", even if the group has no optional member and
            // the list therefore does not offer it.
            const std::string current = present ? std::string(*present) : std::string(NONE);
            if (const auto picked = forms::choice_labelled(
                    group_pick_id(row_id, arg.group), current, group_entries(spec, arg.group))) {
                pick_group(row, spec, arg.group, *picked, context.options);
                changed = true;
            }
            // Looked up again because the pick above may have replaced the member; the new one's
            // line then appears in the same frame.
            if (const auto now = present_member(spec, arg.group, row)) {
                for (const story::ArgSpec& member : spec.args)
                    if (member.group == arg.group && member.name == *now) {
                        line();
                        take(arg_row(member_id(row_id, arg.group, member.name), member, row,
                                     section, context, changed));
                    }
            }
        } else if (arg.optional) {
            line();
            bool held = table(row).get(arg.name) != nullptr;
            // Ticked, the argument line beside the box shows the label.
            const std::string box = (held ? std::string() : vocab_labels::arg_label(arg.name)) +
                                    "##" + arg_id(row_id, arg.name) + "-on";
            // The checkbox writes its new state into `held`, so the test below follows the click
            // at once: ticking draws the default value's widget this frame, unticking hides it.
            if (ImGui::Checkbox(box.c_str(), &held)) {
                toggle_optional(row, arg, held, context.options);
                changed = true;
            }
            // ImGui answers this for the last item drawn, so it has to come before arg_row adds
            // its own.
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%.*s", static_cast<int>(arg.name.size()), arg.name.data());
            if (held) {
                // Keeps arg_row's caption beside the box in the first column; arg_row then moves
                // on to the second for the value.
                ImGui::SameLine();
                take(arg_row(arg_id(row_id, arg.name), arg, row, section, context, changed));
            }
        } else {
            line();
            take(arg_row(arg_id(row_id, arg.name), arg, row, section, context, changed));
        }
    }
}

}  // namespace ui::studio::story_forms
