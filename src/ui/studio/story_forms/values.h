// The trigger form's value widgets: the widget and the entries each
// argument kind offers, how typed lists of numbers, cells and names are read
// and written, the figure entries, the one-of group chooser and the optional
// arguments' boxes, the widget ids built from a row's id, the map pick a
// widget arms, and the drawn widgets, argument lines and grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "studio/story.h"

namespace ui::studio::story_forms {

namespace story = ::studio::story;
namespace toml = ::studio::toml;

// A request to fill one argument of a row from the map.
struct PickRequest {
    story::Section section = story::Section::Event;
    std::optional<std::size_t> row;  // in its `if` or `then` list; none for the event row
    std::string key;
    bool area = false;  // an outlined area, else one clicked cell
    bool operator==(const PickRequest&) const = default;
};

// What the trigger form hands to every row editor and widget of a frame.
struct FormContext {
    const story::Options& options;
    const std::map<std::string, std::string>& texts;  // text key -> text
    std::optional<PickRequest>& pick;
};

// The outcome of one value widget in one frame.
namespace value_edit {
struct Unchanged {};
struct Value {
    toml::Value value;
};
struct Message {
    std::string text;
};
}  // namespace value_edit
using ValueEdit = std::variant<value_edit::Unchanged, value_edit::Value, value_edit::Message>;

// The control a value widget draws.
enum class Control : std::uint8_t {
    IntField,  // lowest..highest
    Checkbox,
    FixedTrue,  // the dimmed text "true"
    CellStrip,
    AreaStrip,
    PatrolField,
    TroopsField,
    Choice,     // a drop-down over `entries`
    TextField,  // a list widget without entries, or free text
    TextKey,
};

struct Widget {
    Control control = Control::TextField;
    std::vector<std::string> entries;
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    std::string text;  // the current text of a choice or text field
};

inline constexpr std::string_view FACTIONS[] = {"player", "ally", "neighbour", "enemy"};
inline constexpr std::string_view COMPARES[] = {"==", "!=", "<", "<=", ">", ">="};
inline constexpr std::string_view MODELS[] = {"knight",      "archmage", "ranger",
                                              "feudal",      "bandits",  "peasants",
                                              "necromancer", "ghosts",   "zombies"};

// The widget of an argument of `kind` under `key` with its current value
// (none when the row lacks it), in a row of the section.
Widget widget_for(const story::ValueKind& kind, std::string_view key, const toml::Value* current,
                  const story::Row& row, story::Section section, const story::Options& options);

// The value a choice or text field commits for the kind.
toml::Value committed_text(story::ArgKind kind, std::string_view text);

// The numbers of a text split at commas, each piece trimmed and empty ones
// dropped; their count one of `allowed` (one or two counts).
base::Result<std::vector<std::int64_t>, std::string> parse_ints(
    std::string_view text, std::span<const std::size_t> allowed);
// Cells split at semicolons, each two numbers, as an array of [x, y].
base::Result<toml::Value, std::string> parse_cells(std::string_view text);
// "3, 4".
std::string join_ints(std::span<const std::int64_t> numbers);
// An array of the texts as strings, in order.
toml::Value string_array(const std::vector<std::string>& texts);

// The integers of an array value, other items skipped; empty for a
// value that is not an array.
std::vector<std::int64_t> ints_of(const toml::Value* value);
// A cell strip's x and y: the first two integers, 0 for a missing one.
std::pair<std::int64_t, std::int64_t> cell_of(const toml::Value* value);
// The area strip's field width for the available width.
float area_field_width(float available);
// A patrol as "3, 4; 5, 4".
std::string patrol_text(const toml::Value* value);
// Troops as "ka:knight, archer"; a commit's names trimmed, empty ones dropped.
std::string troops_text(const toml::Value* value);
toml::Value troops_value(std::string_view text);
// A figure's entry: "model " and the table's `model`, the string itself,
// else empty; and the value an entry writes.
std::string figure_text(const toml::Value* value);
toml::Value figure_value(std::string_view entry);

// The one-of group `group` of a kind: its members' keys in spec order, the
// first the row holds (none), and the chooser's entries ("none" last when a
// member may be left out).
std::vector<std::string_view> group_members(const story::RowSpec& spec, std::string_view group);
std::optional<std::string_view> present_member(const story::RowSpec& spec, std::string_view group,
                                               const story::Row& row);
std::vector<std::string> group_entries(const story::RowSpec& spec, std::string_view group);
// The chooser's pick: every member removed, then the picked one added with
// its default unless it is "none".
void pick_group(story::Row& row, const story::RowSpec& spec, std::string_view group,
                std::string_view entry, const story::Options& options);
// An optional argument's box: ticked adds the key with its default,
// cleared removes it.
void toggle_optional(story::Row& row, const story::ArgSpec& arg, bool ticked,
                     const story::Options& options);

// Replaces the slot's request with one for `key`, without a row.
void arm_pick(std::optional<PickRequest>& slot, story::Section section, std::string_view key,
              bool area);

// Drawn in the current toolkit window, once per frame.

// The widget of one argument (or of the main value under the kind's name):
// its control for the kind, and what the user committed this frame.
ValueEdit value_widget(std::string_view id, const story::ValueKind& kind, std::string_view key,
                       const toml::Value* current, const story::Row& row, story::Section section,
                       const FormContext& context);
// One argument line of a two-column grid: the dimmed label (the raw key as
// tooltip), then the value widget in the next column. A committed value is
// put into the row and sets `changed`; refused text answers its message.
std::optional<std::string> arg_row(std::string_view id, const story::ArgSpec& arg, story::Row& row,
                                   story::Section section, const FormContext& context,
                                   bool& changed);
// A translated label, dimmed, with its raw key as tooltip.
void key_caption(std::string_view label, std::string_view key);
// The lines of a row's argument grid inside a two-column table: the main
// value, then each argument, a one-of group as a chooser and an optional
// argument behind a box. The last message of the frame goes to `message`.
void arg_grid(const story::RowSpec& spec, std::string_view kind, std::string_view row_id,
              story::Row& row, story::Section section, const FormContext& context, bool& changed,
              std::optional<std::string>& message);

// Widget ids from a row's id.
std::string main_id(std::string_view row_id);
std::string arg_id(std::string_view row_id, std::string_view key);
std::string group_pick_id(std::string_view row_id, std::string_view group);
std::string member_id(std::string_view row_id, std::string_view group, std::string_view key);

}  // namespace ui::studio::story_forms
