/*
 * Runs and draws the controls that narrow a list of items: a search field, a search button and a
 * row of group icons. The caller owns the text, the counts and the chosen group; nothing here
 * matches items against the text. Both search controls first pass the frame's input to handle_keys
 * and then draw, so a typed letter or a new focus shows in the same frame. The caret is kept in
 * the shared focus slot, copied into a TextEdit for an edit and written back afterwards. A press
 * that gives a control the focus is marked in the swallowed or claimed slot.
 */
#include "ui/windows/item_filter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/utf8.h"
#include "gfx/input.h"
#include "rules/content/content.h"
#include "rules/save/folders.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"

namespace ui::item_filter {

namespace widgets = ui::widgets;
namespace kit = ui::widgets::kit;
namespace keys = ui::widgets::keys;

namespace {

// The strict comparisons count rectangles that only share an edge as apart: one spanning x 0 to 10
// and one starting at x 10 do not meet.
bool meets(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

constexpr gfx::Color HINT{0.93f, 0.90f, 0.82f, 1};
constexpr gfx::Color LABEL{0.96f, 0.91f, 0.76f, 1};
constexpr gfx::Color DIM{0.65f, 0.62f, 0.55f, 1};

bool ctrl_held() {
    return input::is_key_down(keys::LEFT_CONTROL) || input::is_key_down(keys::RIGHT_CONTROL);
}

bool focused(std::uint64_t id) {
    const std::optional<widgets::Focus>& focus = widgets::FOCUS.slot();
    return focus && focus->id == id;
}

text_edit::TextEdit edit_of(const widgets::Focus& focus) {
    return {static_cast<std::size_t>(focus.caret), static_cast<std::size_t>(focus.anchor)};
}

// Does nothing when no field has the focus, so a cleared focus is not brought back by a late
// write.
void keep_edit(const text_edit::TextEdit& edit) {
    if (std::optional<widgets::Focus>& focus = widgets::FOCUS.slot()) {
        focus->caret = edit.cursor;
        focus->anchor = edit.anchor;
    }
}

widgets::EditRules search_rules() {
    return {nullptr, MAX_CHARS, false};
}

// Spaces alone count as blank here, while the drawing code also tests `text.empty()`: a field
// holding one space shows no count and submits nothing, yet shows its own text and not the
// placeholder.
bool blank(std::string_view text) {
    return base::unicode::trim(text).empty();
}

std::string count_hint(std::size_t found, std::size_t total) {
    return i18n::fill(i18n::tr("{found} of {of}"),
                      {{"found", std::int64_t(found)}, {"of", std::int64_t(total)}});
}

// Queued on the hint layer, faded in, while hints are on and may show.
void hint(const widgets::TipLines& lines) {
    if (!widgets::HINTS.slot()) return;
    widgets::info_later(lines);
}

// A field's editable line: the caret from the focus slot, kept back after
// the pointer moved it.
void edit_line(std::uint64_t id, const std::string& text, gfx::Rect box, float baseline, float size,
               gfx::Color colour) {
    const bool has = focused(id);
    text_edit::TextEdit edit;
    if (has) edit = edit_of(*widgets::FOCUS.slot());
    widgets::edit_line_kb(id, text, edit, has, true, box, baseline,
                          widgets::LineStyle{colour, size, false, false}, has);
    // Without the test, an unfocused field would overwrite the caret of the focused one with its
    // own default edit.
    if (has) keep_edit(edit);
}

}  // namespace

// With the focus, the first block handles the whole frame and returns. Without it, the ways in are
// tried in order: Ctrl+F, a click inside, a typed letter or digit; Esc on a leftover text comes
// last. `engaged` tells the caller that the field used the frame, `submitted` that Enter was
// pressed on a non-blank text. A blocked frame returns neither and leaves the text alone.
Keys handle_keys(std::string_view label, std::string& text, gfx::Rect rect,
                 std::span<const input::KeyCode> hotkeys) {
    Keys out;
    if (widgets::BLOCKED.slot()) return out;
    const std::uint64_t id = widgets::field_id(label);
    const bool ctrl = ctrl_held();
    if (focused(id)) {
        text_edit::TextEdit edit = edit_of(*widgets::FOCUS.slot());
        (void)widgets::edit_keys(text, edit, widgets::typed_chars(), search_rules());
        // Stored before the branches below, since two of them clear the focus that holds the
        // caret.
        keep_edit(edit);
        if (widgets::esc_pressed()) {
            text.clear();
            widgets::clear_focus();
        } else if (!widgets::SWALLOWED.slot() &&
                   (input::is_key_pressed(keys::RETURN) || input::is_key_pressed(keys::KP_ENTER))) {
            out.submitted = !blank(text);
        } else if (widgets::clicked() && !widgets::pointer_in_rect(rect)) {
            widgets::clear_focus();
        }
        // Set even when Esc or a click outside has just cleared the focus: that frame still
        // belongs to the field.
        out.engaged = true;
        return out;
    }
    // A press the field takes (Ctrl+F, a letter typed) does nothing else this
    // frame, whatever action is bound to its key.
    if (ctrl && input::is_key_pressed(KEY_F)) {
        widgets::take_focus(label);
        widgets::SWALLOWED.slot() = true;
        out.engaged = true;
        return out;
    }
    if (widgets::clicked() && widgets::mouse_in(rect)) {
        widgets::take_focus(label);
        widgets::CLAIMED.slot() = true;
        out.engaged = true;
        return out;
    }
    // The caller's hotkeys win over typing: a letter bound to one of them does not start a search.
    const bool hotkey = std::any_of(hotkeys.begin(), hotkeys.end(),
                                    [](input::KeyCode k) { return input::is_key_pressed(k); });
    // Only looked at here; the characters are taken from the queue once the whole test has passed.
    // The first one alone decides whether a search starts.
    const std::u32string& waiting = gfx::input().chars;
    if (!hotkey && !ctrl && !input::HELD.slot() && !waiting.empty() &&
        rules::save::is_letter_or_digit(waiting.front())) {
        const std::u32string typed = input::take_typed_chars();
        widgets::take_focus(label);
        // Cursor and anchor both at the end mean no selection, so the typed letters are appended:
        // "sw" with "o" typed becomes "swo". Positions count characters, not bytes.
        text_edit::TextEdit edit{text_edit::char_count(text), text_edit::char_count(text)};
        edit.type_chars(text, typed, MAX_CHARS);
        keep_edit(edit);
        widgets::SWALLOWED.slot() = true;
        out.engaged = true;
        return out;
    }
    // For an empty text Esc is not even asked for and `engaged` stays false, so the caller can
    // tell an Esc that cleared the search from one that did nothing here.
    if (!text.empty() && widgets::esc_pressed()) {
        text.clear();
        out.engaged = true;
    }
    return out;
}

Keys field_hinted(std::string_view label, std::string& text, gfx::Rect rect,
                  std::span<const input::KeyCode> hotkeys, std::size_t found, std::size_t total,
                  bool always_show, std::string_view placeholder) {
    const Keys out = handle_keys(label, text, rect, hotkeys);
    const std::uint64_t id = widgets::field_id(label);
    const bool has = focused(id);
    const float k = chrome::k();
    // Unfocused and not always shown, an empty field draws nothing.
    if (!has && !always_show && text.empty()) return out;
    kit::fill(rect, {0.03f, 0.03f, 0.03f, 0.75f});
    if (has)
        kit::outline(rect, 2.0f, {0.95f, 0.78f, 0.30f, 1});
    else
        kit::outline(rect, 1.0f, {0.30f, 0.31f, 0.34f, 1});
    // The size follows the height up to a cap: at k = 1 a height of 20 gives round(14.4) = 14,
    // while a height of 30 gives 22, cut to 16.
    const float z = std::min(std::round(0.72f * rect.h), 16.0f * k);
    const float baseline = rect.y + 0.5f * rect.h + 0.36f * z;
    float hint_w = 0.0f;
    if (!blank(text)) {
        const std::string count = count_hint(found, total);
        hint_w = kit::measure(count, z);
        const gfx::Color colour = found == 0 ? gfx::Color{1.0f, 0.33f, 0.25f, 1} : DIM;
        kit::text_exact(count, rect.x + rect.w - 6.0f * k - hint_w, baseline,
                        ka_font::native_size(ka_font::FACE.slot(), z), colour);
    }
    // The 18 × k are three margins of 6 × k: before the text, between text and count, and after
    // the count. With k = 1, a box 200 wide and a count 50 wide, the text runs from 6 to 138 and
    // the count from 144 to 194.
    const float width = std::max(0.0f, rect.w - 18.0f * k - hint_w);
    if (!has && text.empty()) {
        widgets::text_fit(placeholder, rect.x + 6.0f * k, baseline, width, z, DIM);
    } else {
        edit_line(id, text, {rect.x + 6.0f * k, rect.y, width, rect.h}, baseline, z,
                  {0.93f, 0.90f, 0.82f, 1});
    }
    return out;
}

Keys search_button(std::string_view label, std::string& text, gfx::Rect rect,
                   std::span<const input::KeyCode> hotkeys, std::size_t found, std::size_t total,
                   std::uint8_t sort) {
    const Keys out = handle_keys(label, text, rect, hotkeys);
    const widgets::ButtonFlags state = widgets::button_state(rect, true);
    const std::uint64_t id = widgets::field_id(label);
    const bool has = focused(id);
    const float k = chrome::k();
    // The face stays lit while a search is in force, even after the focus has gone.
    row_face(rect, has || !blank(text), state.hovered);

    // An order other than the default adds a second line, so the search text moves up and shrinks.
    // At k = 1, text size 1 and a height of 40, it gets size 13 on baseline 20.68, above the
    // order's label at 36.8; without the label it gets size 16 on baseline 25.76.
    const bool ordered = sort != rules::pack_order::AS_FOUND;
    const float place = ordered ? 0.4f : 0.5f;
    const float factor = ordered ? 0.32f : 0.5f;
    const float grown = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float size = std::min(std::round(factor * rect.h), grown * 16.0f * k);
    if (!has && text.empty()) {
        const std::string_view word = i18n::tr("Search");
        // Fitting, measuring and drawing share one face, because the centring depends on the width
        // measured in it.
        ka_font::with_face(ka_font::Face::Body, [&] {
            const float z = widgets::fit_size(word, rect.w - 6.0f * k, size);
            const float w = kit::measure(word, z);
            const float x = rect.x + (rect.w - w) / 2.0f;
            const float y = rect.y + place * rect.h + 0.36f * z;
            const float native = ka_font::native_size(ka_font::Face::Body, z);
            kit::text_exact(word, x + 1.0f, y + 1.0f, native, {0, 0, 0, 0.35f});
            kit::text_exact(word, x, y, native, LABEL);
        });
    } else {
        edit_line(id, text, {rect.x + 4.0f * k, rect.y, rect.w - 8.0f * k, rect.h},
                  rect.y + place * rect.h + 0.36f * size, size, LABEL);
    }
    if (ordered) {
        const std::string_view short_label = i18n::tr(rules::pack_order::sort_button_label(sort));
        ka_font::with_face(ka_font::Face::Sans, [&] {
            const float width = rect.w - 6.0f * k;
            const float z = widgets::fit_size(short_label, width, grown * 10.0f * k);
            const std::string shown = widgets::ellipsize(short_label, width, z);
            // Measured after the shortening, so that the text really shown is what gets centred.
            const float w = kit::measure(shown, z);
            kit::text_exact(shown, rect.x + (rect.w - w) / 2.0f, rect.y + 0.92f * rect.h,
                            ka_font::native_size(ka_font::Face::Sans, z), LABEL);
        });
    }
    if (state.hovered && !has) {
        widgets::TipLines lines;
        if (!blank(text)) lines.push_back({count_hint(found, total), HINT});
        lines.push_back({std::string(i18n::tr("Search: type a name (Ctrl+F)")), HINT});
        lines.push_back(
            {i18n::fill(
                 i18n::tr("Order: {order}"),
                 {{"order", std::string(i18n::tr(rules::pack_order::sort_menu_label(sort)))}}),
             HINT});
        lines.push_back({std::string(i18n::tr("Right click: order")), HINT});
        hint(lines);
    }
    return out;
}

// Nine equal cells and eight gaps fill the row exactly: at k = 1 a row 392 wide gives cells of
// (392 - 32) / 9 = 40, the last from 352 to 392. The row must be wider than its gaps, 32 × k, for
// the cells to have a positive width.
std::array<gfx::Rect, 9> row_cells(gfx::Rect row) {
    const float g = 4.0f * chrome::k();
    const float w = (row.w - 8.0f * g) / 9.0f;
    std::array<gfx::Rect, 9> cells;
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = {row.x + static_cast<float>(i) * (w + g), row.y, w, row.h};
    return cells;
}

// Picks by lowest index, so the order of the content table does not matter. A preferred item beats
// a lower index: with 3, 7 and 9 in the group and 7 and 9 preferred, the result is 7. A group
// without items gives none.
std::optional<rules::content::ItemId> group_icon(const rules::content::Content& content,
                                                 ItemGroup group) {
    std::optional<std::uint32_t> lowest;
    std::optional<std::uint32_t> preferred;
    for (const ka::data::ArtefactDef& item : content.items()) {
        if (!group.holds(item.artefact_type)) continue;
        const std::uint32_t id = item.global_index;
        if (!lowest || id < *lowest) lowest = id;
        bool prefer = false;
        if (group.value == ItemGroup::WEAPONS)
            prefer = item.artefact_type == ka::data::ArtefactType::BlowWeapon;
        else if (group.value == ItemGroup::SHIELDS)
            prefer = rules::save::lower_full(item.name).find("щит") != std::string::npos;
        if (prefer && (!preferred || id < *preferred)) preferred = id;
    }
    if (preferred) return rules::content::ItemId(*preferred);
    if (lowest) return rules::content::ItemId(*lowest);
    return std::nullopt;
}

ItemGroup group_row(const rules::content::Content& content, const assets::Assets& assets,
                    std::span<const gfx::Rect> cells, ItemGroup current) {
    const float k = chrome::k();
    ItemGroup chosen = current;
    const std::size_t n = std::min(cells.size(), ROW_GROUPS.size());
    // Cells whose drawing (a pixel round, the pressed icon's drop below)
    // meets no other draw every face, then the icons layer by layer, so
    // that like draws batch.
    const auto reach = [&](const gfx::Rect& r) {
        // At k = 1, cells 40 wide at x 0 and 44 reach to 41 and from 43, so they count as apart.
        return gfx::Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2 + k};
    };
    bool apart = true;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (meets(reach(cells[i]), reach(cells[j]))) apart = false;
    const auto icon_of = [&](std::size_t i, bool on) -> std::optional<assets::Assets::ItemBox> {
        const gfx::Rect r = cells[i];
        const std::optional<rules::content::ItemId> icon =
            group_icon(content, ItemGroup{ROW_GROUPS[i]});
        if (!icon) return std::nullopt;
        // The icon is a square that leaves 14% of the cell's height free in both directions: a
        // cell of 40 by 30 gives 30 - 4.2 = 25.8, centred. The outer max keeps a very narrow cell
        // from giving a negative side.
        const float m = std::max(0.0f, std::min(r.h - 0.14f * r.h, r.w - 0.14f * r.h));
        return assets::Assets::ItemBox{icon->value, r.x + (r.w - m) / 2.0f,
                                       r.y + (r.h - m) / 2.0f + (on ? k : 0.0f), m};
    };
    // Remembered for the icon pass after the loop, which must drop the same icons as the faces
    // drawn pressed.
    std::array<bool, ROW_GROUPS.size()> pressed{};
    for (std::size_t i = 0; i < n; ++i) {
        const gfx::Rect r = cells[i];
        const ItemGroup group{ROW_GROUPS[i]};
        const widgets::ButtonFlags state = widgets::button_state(r, true);
        // Compared with `current`, not `chosen`: a newly clicked group stays lit once the caller
        // passes it back in.
        const bool on = state.down || group.value == current.value;
        pressed[i] = on;
        row_face(r, on, state.hovered);
        // Cells that meet get face and icon together, so that a later cell covers an earlier one
        // whole.
        if (const auto box = apart ? std::nullopt : icon_of(i, on))
            assets.draw_item(box->item, box->x, box->y, box->d);
        if (state.clicked) {
            widgets::CLAIMED.slot() = true;
            // A click on the group already chosen switches the filter off.
            chosen = group.value == current.value ? ItemGroup{ItemGroup::ALL} : group;
        }
        if (state.hovered) hint({{std::string(i18n::tr(group.label())), HINT}});
    }
    if (apart) {
        std::vector<assets::Assets::ItemBox> boxes;
        for (std::size_t i = 0; i < n; ++i)
            if (const auto box = icon_of(i, pressed[i])) boxes.push_back(*box);
        assets.draw_items(boxes);
    }
    return chosen;
}

// The width, in unscaled pixels, picks the art: 120 wide and pressed gives "Btn2Down". Without
// that texture a plain filled box stands in, and the frame below is drawn over either one.
void row_face(gfx::Rect rect, bool on, bool hover) {
    std::string name = rect.w < 110.0f ? "Btn1" : rect.w < 145.0f ? "Btn2" : "Btn3";
    name += on ? "Down" : "Up";
    if (std::optional<gfx::Texture> art = chrome::win_fx(name, 0)) {
        chrome::three_slice(*art, rect, 14.0f, {1, 1, 1, 1});
    } else {
        kit::fill(rect,
                  on ? gfx::Color{0.16f, 0.36f, 0.28f, 1} : gfx::Color{0.10f, 0.25f, 0.19f, 1});
        kit::outline(rect, 2.0f, {0.8f, 0.8f, 0.84f, 1});
    }
    // One pixel inside the edge; `on` goes before `hover`, so a lit button under the pointer keeps
    // its lit frame.
    const gfx::Rect inner{rect.x + 1.0f, rect.y + 1.0f, rect.w - 2.0f, rect.h - 2.0f};
    if (on)
        kit::outline(inner, 2.0f, {0.95f, 0.78f, 0.30f, 1});
    else if (hover)
        kit::outline(inner, 1.0f, {0.93f, 0.90f, 0.82f, 1});
}

}  // namespace ui::item_filter
