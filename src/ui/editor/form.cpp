/*
 * Lays out form rows from top to bottom and edits the caller's values in place. A row draws its
 * widgets only when it fits whole between the top and the bottom, writes an answer back if its
 * type can hold it, and notes the control's id in `changed`; the position then moves down whether
 * or not the row was drawn. The event list differs in that it returns the edit instead of making
 * it. The functions at the end turn the scenario and the names into option lists, where key 0
 * means none.
 */
#include "ui/editor/form.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/utf8.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/number_field.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor::form {

namespace {

// Compares in 64 bits, so an answer is tested before it is narrowed: 300 doesn't fit a byte, and
// -1 fits no unsigned type.
template <class T>
bool fits(std::int64_t v) {
    return v >= std::int64_t{std::numeric_limits<T>::min()} &&
           v <= std::int64_t{std::numeric_limits<T>::max()};
}

float native16() {
    return ka_font::native_size(ka_font::FACE.slot(), 16.0f);
}

std::string with_id(std::string_view name, std::uint32_t id) {
    std::string s(name);
    s += " (";
    s += std::to_string(id);
    s += ')';
    return s;
}

// Builds "⟨label⟩ (⟨id⟩)" texts, which keep entries of the same name apart.
Options named_list(std::span<const ::editor::palette::Choice> list) {
    Options out;
    out.reserve(list.size() + 1);
    out.push_back({0, std::string(i18n::tr("(none)"))});
    for (const auto& c : list) out.push_back({c.id, with_id(c.label, c.id)});
    return out;
}

// The option of that value: by halving when the values ascend, else by a scan.
const Option* find_option(const Options& options, std::int64_t value, bool ascending) {
    // Halving is right only for ascending keys, so the caller has to have checked that. The
    // pointer returned points into the given list and is valid no longer than it.
    if (ascending) {
        const auto it = std::lower_bound(options.begin(), options.end(), value,
                                         [](const Option& o, std::int64_t v) { return o.key < v; });
        return it != options.end() && it->key == value ? &*it : nullptr;
    }
    const auto it = std::find_if(options.begin(), options.end(),
                                 [&](const Option& o) { return o.key == value; });
    return it != options.end() ? &*it : nullptr;
}

}  // namespace

// Never below 1, so small text doesn't shrink the buttons and rows sized by it.
float scale() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

Form Form::over(std::string prefix, gfx::Rect content, float scroll) {
    Form f;
    f.prefix = std::move(prefix);
    f.x = content.x;
    f.top = content.y;
    f.bottom = content.y + content.h;
    // Scrolling moves the first row up past the top edge. The starting position is kept, so the
    // height used by the rows is the final position less this one.
    f.y = content.y - scroll;
    f.start_y = f.y;
    f.width = content.w;
    // The label column takes 42 percent of the width up to 170: 126 of 300, but 170 of 500.
    f.label_width = std::min(0.42f * content.w, 170.0f);
    return f;
}

// Joins the prefix and the key, so form "e12" and key "kind" give "e12:kind". The prefix keeps the
// same row of two events apart, both for the widgets and for `changed`.
std::string Form::identity(std::string_view key) const {
    std::string id = prefix;
    id += ':';
    id += key;
    return id;
}

// A row counts only when the whole of it fits. The half pixel on either side allows for rounding
// in the scrolled position.
bool Form::visible(float h) const {
    return y >= top - 0.5f && y + h <= bottom + 0.5f;
}

// Labels are passed in untranslated and looked up here.
void Form::label_at(std::string_view label, float baseline) const {
    widgets::text_fit(i18n::tr(label), x, baseline, label_width - 6.0f, 16.0f, LABEL);
}

namespace {

// The number row every variant shares.
template <class T>
void number_row(Form& f, std::string_view key, std::string_view label, T& value, std::int64_t min,
                std::int64_t max) {
    // A row out of view runs no widget and so can't change its value. It still takes its height
    // below, which keeps the rows after it and the scroll range steady.
    if (f.visible(ROW)) {
        widgets::text_fit(i18n::tr(label), f.x, f.y + 17.0f, f.label_width - 6.0f, 16.0f, LABEL);
        const std::string id = f.identity(key);
        const widgets::NumberAnswer a =
            widgets::number_field(id, f.x + f.label_width, f.y,
                                  std::min(f.width - f.label_width, 150.0f), value, min, max);
        // The field has the limits, but the answer is tested against the type as well, because the
        // cast would silently wrap a larger number.
        if (a.changed && fits<T>(a.value)) {
            value = static_cast<T>(a.value);
            f.changed = id;
        }
    }
    f.y += ROW;
}

// Shared by the dropdown rows. With an empty label the left column stays blank and the dropdown
// keeps its place, in line with the rows above.
template <class T>
void pick_row_of(Form& f, std::string_view key, std::string_view label, T& value,
                 const Options& options) {
    if (f.visible(ROW)) {
        if (!label.empty()) {
            widgets::text_fit(i18n::tr(label), f.x, f.y + 17.0f, f.label_width - 6.0f, 16.0f,
                              LABEL);
        }
        const std::string id = f.identity(key);
        const widgets::Choice c =
            widgets::dropdown(id, f.x + f.label_width, f.y, f.width - f.label_width,
                              static_cast<std::int64_t>(value), options);
        // A choice the type can't hold is dropped without a trace: the value and `changed` both
        // stay as they were.
        if (c.changed && fits<T>(c.value)) {
            value = static_cast<T>(c.value);
            f.changed = id;
        }
    }
    f.y += ROW;
}

}  // namespace

// The only number row without a lower limit among its arguments; it starts at 0.
void Form::num_u16(std::string_view key, std::string_view label, std::uint16_t& value,
                   std::uint16_t max) {
    number_row(*this, key, label, value, 0, max);
}
void Form::num_u32(std::string_view key, std::string_view label, std::uint32_t& value,
                   std::uint32_t min, std::uint32_t max) {
    number_row(*this, key, label, value, min, max);
}
void Form::num_i16(std::string_view key, std::string_view label, std::int16_t& value,
                   std::int16_t min, std::int16_t max) {
    number_row(*this, key, label, value, min, max);
}
void Form::num_i8(std::string_view key, std::string_view label, std::int8_t& value, std::int8_t min,
                  std::int8_t max) {
    number_row(*this, key, label, value, min, max);
}
void Form::num_u8(std::string_view key, std::string_view label, std::uint8_t& value,
                  std::uint8_t min, std::uint8_t max) {
    number_row(*this, key, label, value, min, max);
}

void Form::pick_u8(std::string_view key, std::string_view label, std::uint8_t& value,
                   const Options& options) {
    pick_row_of(*this, key, label, value, options);
}
void Form::pick_i16(std::string_view key, std::string_view label, std::int16_t& value,
                    const Options& options) {
    pick_row_of(*this, key, label, value, options);
}
void Form::pick_u16(std::string_view key, std::string_view label, std::uint16_t& value,
                    const Options& options) {
    pick_row_of(*this, key, label, value, options);
}
void Form::pick_index(std::string_view key, std::uint64_t& value, const Options& options) {
    if (visible(ROW)) {
        const std::string id = identity(key);
        // The dropdown works with signed keys. A value above the signed maximum is shown as that
        // maximum, as a plain cast would turn it negative.
        const auto shown = static_cast<std::int64_t>(
            std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
        const widgets::Choice c =
            widgets::dropdown(id, x + label_width, y, width - label_width, shown, options);
        // A negative key, such as one for an "all" entry, is not written, since it would become a
        // huge index.
        if (c.changed && c.value >= 0) {
            value = static_cast<std::uint64_t>(c.value);
            changed = id;
        }
    }
    y += ROW;
}

void Form::text(std::string_view key, std::string_view label, std::string& text) {
    if (visible(ROW)) {
        label_at(label, y + 17.0f);
        const std::string id = identity(key);
        if (widgets::text_field_sized(id, x + label_width, y, width - label_width, 24.0f, text,
                                      false, 17.0f)) {
            changed = id;
        }
    }
    y += ROW;
}

void Form::memo(std::string_view key, std::string_view label, std::string& text,
                std::size_t lines) {
    const float field = widgets::ROW_HEIGHT * static_cast<float>(lines) + 8.0f;
    // The label takes 20 above the field and a gap of 4 follows it. Label and field are drawn as
    // one block or not at all, so the line count must leave the block shorter than the pane.
    const float h = field + 24.0f;
    if (visible(h)) {
        widgets::text_fit(i18n::tr(label), x, y + 15.0f, width, 16.0f, LABEL);
        const std::string id = identity(key);
        if (widgets::text_field_sized(id, x, y + 20.0f, width, field, text, true, 17.0f)) {
            changed = id;
        }
    }
    y += h;
}

// The text is translated first and then wrapped to the form's width. Each line is tested on its
// own, so a long note can scroll partly out of view.
void Form::note(std::string_view text, gfx::Color colour) {
    const std::vector<std::string> lines = widgets::wrap_cached(i18n::tr(text), width, 16.0f);
    for (const std::string& line : lines) {
        if (visible(20.0f)) widgets::text_exact(line, x, y + 15.0f, native16(), colour);
        y += 20.0f;
    }
}

// For a caller that changed something outside the rows: it reports the change under the key as a
// row would have done.
void Form::mark(std::string_view key) {
    changed = identity(key);
}

void Form::slot_header(std::string_view unit, std::string_view first, std::string_view second) {
    if (visible(20.0f)) {
        // The columns follow those of the slot rows below: 156 on the right are kept for the two
        // numbers, and the headings begin 4 inside their fields.
        widgets::text_fit(i18n::tr(unit), x, y + 15.0f, width - 156.0f, 15.0f, LABEL);
        widgets::text_fit(i18n::tr(first), x + width - 148.0f, y + 15.0f, 70.0f, 15.0f, LABEL);
        widgets::text_fit(i18n::tr(second), x + width - 70.0f, y + 15.0f, 70.0f, 15.0f, LABEL);
    }
    y += 20.0f;
}

// One row of a dropdown and two number fields, whose ids end in "u", "a" and "b". It writes
// straight into the three arguments and tells whether any changed. Should several change in one
// frame, `changed` names the last.
bool Form::slot(std::string_view key, const Options& options, std::uint8_t& unit,
                std::uint8_t& first, std::uint8_t first_max, std::uint8_t& second,
                std::uint8_t second_max) {
    bool any = false;
    if (visible(ROW)) {
        const std::string base = identity(key);
        const std::string unit_id = base + "u";
        const widgets::Choice c = widgets::dropdown(unit_id, x, y, width - 156.0f, unit, options);
        if (c.changed && fits<std::uint8_t>(c.value)) {
            unit = static_cast<std::uint8_t>(c.value);
            changed = unit_id;
            any = true;
        }
        const std::string first_id = base + "a";
        const widgets::NumberAnswer a =
            widgets::number_field(first_id, x + width - 152.0f, y, 74.0f, first, 0, first_max);
        if (a.changed && fits<std::uint8_t>(a.value)) {
            first = static_cast<std::uint8_t>(a.value);
            changed = first_id;
            any = true;
        }
        const std::string second_id = base + "b";
        const widgets::NumberAnswer b =
            widgets::number_field(second_id, x + width - 74.0f, y, 74.0f, second, 0, second_max);
        if (b.changed && fits<std::uint8_t>(b.value)) {
            second = static_cast<std::uint8_t>(b.value);
            changed = second_id;
            any = true;
        }
    }
    y += ROW;
    return any;
}

// Works on copies of each slot and stores them back only after an edit, because the file's form
// and the form shown differ: the level is stored less one, and an empty slot has no level or
// count.
void Form::troops(std::string_view key, const Options& options,
                  std::array<ka::kam::TroopSlot, 6>& slots) {
    slot_header("Unit", "Level", "Count");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ka::kam::TroopSlot& s = slots[i];
        std::uint8_t unit = s.kind;
        // Added as an int and capped, so a stored 255 shows as 255 instead of wrapping to 0.
        auto level = static_cast<std::uint8_t>(std::min(s.level_minus_one + 1, 255));
        std::uint8_t count = s.count;
        const std::string slot_key = std::string(key) + std::to_string(i);
        // An untouched slot is left exactly as it was stored, even with values the rules below
        // would change.
        if (!slot(slot_key, options, unit, level, 10, count, 255)) continue;
        // Has to be read before the kind is overwritten.
        const bool was_empty = s.kind == 0;
        s.kind = unit;
        // Level 5 is stored as 4. Level 0 has nothing below it and is stored as 0, the same as
        // level 1; a slot without a unit gets 0 too.
        s.level_minus_one = level != 0 && unit != 0 ? static_cast<std::uint8_t>(level - 1) : 0;
        if (unit == 0) {
            // Clearing the unit clears the count with it, so no number is left behind in an empty
            // slot.
            s.count = 0;
        } else {
            // A unit put into an empty slot starts with one man instead of none. A slot that
            // already had a unit may be set to 0.
            s.count = was_empty && count == 0 ? 1 : count;
        }
    }
}

// Splits one row among several dropdowns by weight. The value and option pointers of each pick
// must be set, as they are followed without a test.
void Form::pick_row(std::string_view key, std::span<const RowPick> picks) {
    if (visible(ROW) && !picks.empty()) {
        float total = 0.0f;
        for (const RowPick& p : picks) total += p.weight;
        // Keeps the division below from dividing by zero when the weights add up to nothing.
        total = std::max(total, 0.01f);
        // Gaps of 4 come off first. A width of 308 with weights 2, 1, 1 leaves 300, shared as 150,
        // 75 and 75. The test for an empty row above matters here, since the size less one would
        // wrap.
        const float room = width - 4.0f * static_cast<float>(picks.size() - 1);
        float px = x;
        for (std::size_t k = 0; k < picks.size(); ++k) {
            const RowPick& p = picks[k];
            const float w = room * p.weight / total;
            // The position is added to the key, giving each dropdown of the row its own id.
            const std::string id = identity(key) + std::to_string(k);
            const widgets::Choice c = widgets::dropdown(id, px, y, w, *p.value, *p.options);
            if (c.changed) {
                *p.value = c.value;
                changed = id;
            }
            px += w + 4.0f;
        }
    }
    y += ROW;
}

// The order of the names is the order of the array, and the rows' keys end in 0 to 3. Each
// relation runs from -3 to 3.
void Form::relations(std::string_view key, std::array<std::int8_t, 4>& values) {
    static constexpr std::string_view NAMES[4] = {"Player (green)", "Ally (blue)",
                                                  "Neighbour (yellow)", "Enemy (red)"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        num_i8(std::string(key) + std::to_string(i), NAMES[i], values[i], -3, 3);
    }
}

// Edits one signed number as a direction and an amount: a negative value reads "<=" and its size,
// any other reads ">=". So -50 shows as "<=" and 50.
void Form::threshold(std::string_view key, std::string_view label, std::int16_t& value,
                     std::uint16_t max_amount) {
    const float s = scale();
    // The button grows with the text, and the row with it: at scale 2 it needs 52. The height
    // never falls below that of a plain row.
    const float h = std::max(4.0f + 24.0f * s, ROW);
    if (visible(h)) {
        label_at(label, y + 17.0f + (h - 28.0f) / 2.0f);
        // Widened before the sign is dropped: the size of -32768 is 32768, which a signed 16-bit
        // number can't hold but the unsigned amount can.
        const std::int32_t raw = value;
        const auto amount = static_cast<std::uint16_t>(std::abs(raw));
        const std::string id = identity(key);
        std::int16_t out = value;
        bool hit = false;
        // The button is off at 0, where there is no sign to turn round.
        if (widgets::small_button(x + label_width, y + (h - 24.0f * s) / 2.0f - 2.0f, 38.0f * s,
                                  24.0f * s, raw < 0 ? "<=" : ">=", raw != 0)) {
            // Keeps the amount and passes the opposite direction: the flag is true for a value
            // that was negative. The suffix "s" gives the flip an id of its own, apart from typing
            // in the number field.
            out = ::editor::events::Threshold{amount, raw < 0}.raw();
            changed = id + "s";
            hit = true;
        }
        const widgets::NumberAnswer a =
            widgets::number_field(id, x + label_width + 38.0f * s + 4.0f,
                                  y + (h - 24.0f) / 2.0f - 2.0f, 110.0f, amount, 0, max_amount);
        // The flip wins if both answer in one frame, as each is worked out from the old value and
        // the second would undo the first. The typed amount keeps the direction it had.
        if (!hit && a.changed && fits<std::uint16_t>(a.value)) {
            out = ::editor::events::Threshold{static_cast<std::uint16_t>(a.value), raw >= 0}.raw();
            changed = id;
        }
        value = out;
    }
    y += h;
}

// Leaves the ids alone and returns a single edit for the caller to make. The options are taken by
// value because their labels are moved out further down.
ListEdit Form::event_list(std::span<const std::uint16_t> ids, Options options) {
    const float s = scale();
    const float h = std::max(4.0f + 24.0f * s, ROW);
    // Checked once for the whole list, so that each row can then look up its label by halving when
    // the order allows it.
    const bool ascending =
        std::is_sorted(options.begin(), options.end(),
                       [](const Option& a, const Option& b) { return a.key < b.key; });
    std::optional<std::size_t> remove;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (visible(h)) {
            // An id without an option still gets a row, with its number and "(missing)", so a
            // reference to an event that isn't there can be seen and removed.
            const Option* o = find_option(options, ids[i], ascending);
            const std::string text =
                o ? o->label
                  : "#" + std::to_string(ids[i]) + " " + std::string(i18n::tr("(missing)"));
            const float size = native16();
            widgets::text_exact(widgets::ellipsize(text, width - 40.0f, 16.0f), x,
                                y + 17.0f + (h - 28.0f) / 2.0f, size, BRIGHT);
            const gfx::Rect box{x + width - 26.0f * s, y + (h - 24.0f * s) / 2.0f - 2.0f, 26.0f * s,
                                24.0f * s};
            const widgets::ButtonFlags flags = widgets::button_state(box, true);
            paint::fill(box, flags.hovered ? BUTTON_HOVER : BUTTON);
            paint::outline(box, 1.0f, LABEL);
            widgets::compact_label("x", box, 2, BRIGHT);
            // The place in the list is noted and not the id, so with the same id listed twice only
            // the clicked row goes.
            if (flags.clicked) remove = i;
        }
        y += h;
    }
    std::optional<std::uint16_t> add;
    if (visible(ROW)) {
        // A sorted copy for the fast lookup; the rows above keep the order of the caller's list.
        std::vector<std::uint16_t> listed(ids.begin(), ids.end());
        std::sort(listed.begin(), listed.end());
        Options items;
        items.reserve(options.size() + 1);
        // Key 0 is the prompt shown on the closed dropdown. It is not an event, so the test on the
        // choice refuses it.
        items.push_back({0, std::string(i18n::tr("Add an event"))});
        for (Option& o : options) {
            // The size test comes first, since narrowing a larger key could make it equal to a
            // listed id.
            const bool in_list =
                fits<std::uint16_t>(o.key) &&
                std::binary_search(listed.begin(), listed.end(), static_cast<std::uint16_t>(o.key));
            // Events already listed are not offered again. Moving the labels is possible only now,
            // after the rows above have looked theirs up.
            if (!in_list) items.push_back(std::move(o));
        }
        const widgets::Choice c = widgets::dropdown(identity("eventsadd"), x, y, width, 0, items);
        if (c.changed && c.value > 0 && fits<std::uint16_t>(c.value)) {
            add = static_cast<std::uint16_t>(c.value);
        }
    }
    y += ROW;
    // An addition comes before a removal if one frame brings both, and the removal is then lost.
    if (add) return list_edit::Add{*add};
    if (remove) return list_edit::Remove{*remove};
    return list_edit::Keep{};
}

// --- Option lists ---------------------------------------------------------------

std::string army_label(const ka::kam::Scenario& scenario, std::size_t number) {
    std::string out = "#" + std::to_string(number) + " ";
    if (number >= 1 && number <= scenario.armies.size()) {
        const ka::kam::Army& a = scenario.armies[number - 1];
        const std::string_view name = base::unicode::trim(a.name);
        if (!name.empty()) return out += name;
        const std::string_view leader = base::unicode::trim(a.leader_name);
        if (!leader.empty()) return out += leader;
    }
    return out += i18n::tr("army");
}

Options army_options(const ka::kam::Scenario& scenario) {
    // The forms keep army numbers in bytes, so armies after the 255th are not offered.
    const std::size_t n = std::min<std::size_t>(scenario.armies.size(), 255);
    Options out;
    out.reserve(n + 1);
    out.push_back({0, std::string(i18n::tr("(none)"))});
    for (std::size_t i = 1; i <= n; ++i) {
        out.push_back({static_cast<std::int64_t>(i), army_label(scenario, i)});
    }
    return out;
}

Options unit_options(const ::editor::palette::Names& names) {
    return named_list(names.units);
}
Options spell_options(const ::editor::palette::Names& names) {
    return named_list(names.spells);
}
Options artefact_options(const ::editor::palette::Names& names) {
    return named_list(names.items);
}

// Key and shown number are the place in the list counted from 1, which leaves 0 for none. The
// number also tells characters of the same name apart.
Options named_options(const ka::kam::Scenario& scenario) {
    Options out;
    out.reserve(scenario.named_characters.size() + 1);
    out.push_back({0, std::string(i18n::tr("(none)"))});
    for (std::size_t i = 0; i < scenario.named_characters.size(); ++i) {
        out.push_back({static_cast<std::int64_t>(i + 1),
                       std::to_string(i + 1) + " " + scenario.named_characters[i].name});
    }
    return out;
}

Options point_options(const ka::kam::Scenario& scenario) {
    Options out;
    out.reserve(scenario.points.size() + 1);
    out.push_back({0, std::string(i18n::tr("(none)"))});
    for (const ka::kam::Point& p : scenario.points) {
        // The key is the point's own id and not its place in the list, so the keys need not be in
        // order. The coordinates in the label tell points of one kind apart.
        const std::uint8_t id = ::editor::fields::id(p);
        std::string text = "#" + std::to_string(id) + " ";
        text += i18n::tr(p.kind == ka::kam::LANTERN ? "Lantern" : "Event point");
        text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        out.push_back({id, std::move(text)});
    }
    return out;
}

Options building_options(const ka::kam::Scenario& scenario) {
    // The rows are this function's own copy, so their labels can be moved into the options.
    std::vector<::editor::palette::Choice> rows = ::editor::palette::building_choices(scenario);
    Options out;
    out.reserve(rows.size() + 1);
    out.push_back({0, std::string(i18n::tr("(none)"))});
    for (auto& r : rows) out.push_back({r.id, std::move(r.label)});
    return out;
}

// For rows where an event is optional: the events' choices with "(none)" in front under key 0,
// which no event has, as their ids start at 1.
Options event_options_none(const ka::kam::Scenario& scenario) {
    std::vector<::editor::events::EventChoice> rows = ::editor::events::event_choices(scenario);
    Options out;
    out.reserve(rows.size() + 1);
    out.push_back({0, std::string(i18n::tr("(none)"))});
    for (auto& r : rows) out.push_back({r.value, std::move(r.label)});
    return out;
}

}  // namespace ui::editor::form
