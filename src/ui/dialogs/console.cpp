/*
 * Runs a drop-down command line: it takes keys, taps and typed characters into an editable line
 * and hands a submitted line back to the caller instead of running it. Input changes the line, the
 * suggestions, the pick and the scroll, and drawing reads the same state. Both get their
 * rectangles from one layout function, so a tap lands on what is drawn. Suggestions are rebuilt
 * only when the line differs from the copy they were made for, which lets completion and history
 * replace the line without starting a new search.
 */
#include "ui/dialogs/console.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/input.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_context.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/hotkeys.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_targets.h"
#include "ui/kit/chrome/pill.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"

namespace ui::console {

namespace kit = widgets::kit;
namespace keys = widgets::keys;

namespace {

constexpr gfx::Color PANEL{0.02f, 0.02f, 0.02f, 0.86f};
constexpr gfx::Color SEPARATOR{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color ERROR_RED{1.0f, 0.33f, 0.25f, 1.0f};
// kit::DIM, kit::BRIGHT and kit::GOLD are the entered lines', the results'
// and the prompt's colours; kit::FIELD_FILL the input line's and the pick's.

constexpr std::string_view HELP = "Cheat console: help lists the commands; {key} or Esc closes it.";
constexpr std::string_view HELP_ESC = "Cheat console: help lists the commands; Esc closes it.";

gfx::Color colour_of(std::uint8_t kind) {
    switch (kind) {
        case ENTERED:
            return kit::DIM;
        case ERROR:
            return ERROR_RED;
        default:
            return kit::BRIGHT;
    }
}

// Tab completes and the toggle characters belong to opening and closing, so none of them may enter
// the line.
bool typable(char32_t c) {
    return c != U'\t' && !toggle_char(c);
}

bool shift_held() {
    return input::is_key_down(keys::LEFT_SHIFT) || input::is_key_down(keys::RIGHT_SHIFT);
}

// Counts characters, not bytes, so the cut never falls inside a multi-byte one: "ёж" cut to 1
// keeps the two bytes of "ё".
std::string cut_chars(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < limit && pos < text.size(); ++n)
        base::unicode::next_lossy(text, pos);
    return std::string(text.substr(0, pos));
}

// Moving the anchor along with the cursor leaves no selection behind, so the next typed character
// replaces nothing.
void caret_to_end(const std::string& line, text_edit::TextEdit& edit) {
    edit.cursor = edit.anchor = text_edit::char_count(line);
}

// The right and bottom edges are outside: with x = 10 and w = 5, a point at 10 is in and one at 15
// is not. Rectangles that touch therefore never both claim a point.
bool inside(gfx::Vec2 p, gfx::Rect r) {
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// A press of the primary button inside the rectangle this frame.
bool pressed_in(gfx::Rect r) {
    if (input::HELD.slot() || !input::is_mouse_button_pressed(input::Button::Left)) return false;
    return inside(widgets::pointer(), r);
}

constexpr keymap::KeyCode GRAVE = '`';

// A bound key that types a character (a letter, a digit, Space, a sign) goes
// into the open console's line; one that types nothing (an F-key, Tab) and the
// grave accent's key close it.
bool closes_on_press(keymap::KeyCode key) {
    return key == GRAVE || key < 0x20 || key >= 0x7f;
}

// The typed grave accent and its characters ("~", "Ё", "ё") open and close
// the console unless another action has the grave accent's key.
bool chars_toggle() {
    // The console's own binding is skipped, so having the grave accent's key itself does not
    // switch the characters off.
    for (const keymap::Action a : keymap::all_actions())
        if (a != keymap::Action::Console && keymap::key(a) == GRAVE) return false;
    return true;
}

// The key the help line names as closing the console besides Esc: its own
// when that types nothing, else the typed grave accent's while it toggles.
std::optional<keymap::KeyCode> closing_key() {
    // An empty result makes show() print the help line that names Esc alone.
    const keymap::KeyCode key = keymap::key(keymap::Action::Console);
    if (closes_on_press(key)) return key;
    if (chars_toggle()) return GRAVE;
    return std::nullopt;
}

// Text at a size as the fitted texts draw it, and its width.
void text_at(std::string_view text, float x, float baseline, float size, gfx::Color colour) {
    kit::text_exact(text, x, baseline, ka_font::native_size(ka_font::FACE.slot(), size), colour);
}

}  // namespace

bool toggle_char(char32_t c) {
    // On the Russian keyboard layout the grave accent's key types "Ё" and "ё", so the console
    // toggles without a change of layout.
    return c == U'`' || c == U'~' || c == U'\u0401' || c == U'\u0451';
}

// Depends on its argument alone. With w = 800, k = 1, no touch, no insets and 2 rows: b = 16, L =
// round(20.8) = 21, the log is 9 * 21 = 189 high from y = 10, the input baseline is 219.8, the
// rows start at 236 and 257, and the panel ends at 278.
Layout layout(const LayoutIn& in) {
    Layout l;
    const bool touch = in.dp > 0.0f;
    l.k = in.k;
    l.b = std::round(16.0f * in.k);
    l.L = std::round(1.3f * l.b);
    l.M = 10.0f * in.k;
    l.left = in.left;
    l.top = in.top;
    float right_inset = in.right;
    if (touch) {
        // The larger of the safe inset and 24 dp wins; the two are not added. At dp = 1 an inset
        // of 40 stays 40, and one of 0 becomes 24.
        l.left = std::max(l.left, 24.0f * in.dp);
        right_inset = std::max(right_inset, 24.0f * in.dp);
    }
    l.W = std::max(0.0f, in.w - l.left - right_inset);
    l.x = l.left + l.M;
    // On touch screens the text stops short of the 44 dp close square in the corner, with a gap of
    // 10 * k.
    l.right = l.left + l.W - l.M - (touch ? 10.0f * in.k + 44.0f * in.dp : 0.0f);
    l.first_baseline = l.top + l.M + 0.8f * l.L;
    l.log = {l.x, l.top + l.M, std::max(0.0f, l.right - l.x),
             static_cast<float>(VISIBLE_LINES) * l.L};
    l.input_baseline = l.top + l.M + 4.0f * in.k + 9.8f * l.L;
    l.input = {l.left + 5.0f * in.k, l.input_baseline - l.b - 2.0f * in.k,
               std::max(0.0f, l.right - l.left), 2.0f * in.k + l.L};
    const float y0 = l.top + 26.0f * in.k + 10.0f * l.L;
    l.separator = {0.0f, y0, in.w, 2.0f * in.k};
    // Touch rows are at least 48 dp high to suit a finger; the text height alone decides
    // elsewhere.
    const float rh = touch ? std::max(l.L, 48.0f * in.dp) : l.L;
    for (std::size_t i = 0; i < in.rows; ++i)
        l.rows.push_back({l.left, y0 + static_cast<float>(i) * rh, l.W, rh});
    const float bottom = y0 + static_cast<float>(in.rows) * rh;
    if (in.rows > 0) l.lower_separator = gfx::Rect{0.0f, bottom, in.w, 2.0f * in.k};
    l.panel = {0.0f, 0.0f, in.w, bottom};
    if (touch) {
        const float side = 44.0f * in.dp;
        l.close = gfx::Rect{l.left + l.W - side, l.top, side, side};
    }
    return l;
}

Layout current_layout(std::size_t rows) {
    const display::Insets insets = display::safe_insets();
    const float dp = display::DP.load();
    return layout({frame_state::screen_w(), chrome::k(), dp > 0.0f ? dp : 0.0f, insets.left,
                   insets.top, insets.right, rows});
}

void Console::set_content(Content with) {
    // Pointers are compared, not contents, so calling this every frame costs nothing until another
    // object arrives.
    if (with == content) return;
    // The names must be built before the move below, which leaves `with` empty.
    names = with ? rules::cheats::Names::of(*with) : rules::cheats::Names{};
    content = std::move(with);
    suggestions.clear();
    // Clearing the remembered text too makes input() see a non-empty line as changed and look it
    // up among the new names.
    shown.clear();
    pick.reset();
}

void Console::print(std::string text, std::uint8_t kind) {
    log.push_back({std::move(text), kind});
    if (log.size() > MAX_LOG) log.erase(log.begin());
    scroll = 0;
}

// `index` must be below the number of suggestions. Storing the new line in `shown` keeps the list
// as it is, so the next Tab moves on through the same suggestions instead of searching for the
// completed text.
void Console::complete(std::size_t index) {
    line = cut_chars(suggestions[index].line, MAX_LINE);
    shown = line;
    pick = index;
    caret_to_end(line, edit);
}

void Console::recalled() {
    shown = line;
    // With the list empty, Up and Down keep walking the history rather than moving a pick;
    // suggestions come back once the line is edited.
    suggestions.clear();
    pick.reset();
    caret_to_end(line, edit);
}

void Console::show() {
    open = true;
    focused = true;
    if (!log.empty()) return;
    if (const std::optional<keymap::KeyCode> key = closing_key())
        print(i18n::fill(i18n::tr(HELP), {{"key", keymap::display(*key)}}), RESULT);
    else
        print(std::string(i18n::tr(HELP_ESC)), RESULT);
}

void Console::set_line(std::string_view text) {
    line = cut_chars(text, MAX_LINE);
    recalled();
}

// While open, it works in a fixed order: closing, editing, refreshing the suggestions, then taps,
// navigation and Enter. Each open frame counts as consumed, even without a key, except the one in
// which the console is disabled.
Answer Console::input(bool enabled, bool key_kept) {
    const keymap::KeyCode bound = keymap::key(keymap::Action::Console);
    const auto key = static_cast<input::KeyCode>(bound);
    if (!open) {
        if (!enabled) return {};
        // The characters stay for the screens unless the console opens.
        const std::u32string& pending = gfx::input().chars;
        // The characters are only looked at here; they are taken from the queue once the console
        // really opens, so that the toggle character is not typed into the new line.
        const bool by_key = !key_kept && input::is_key_pressed(key);
        const bool by_chars =
            chars_toggle() && std::any_of(pending.begin(), pending.end(), toggle_char);
        if (!by_key && !by_chars) return {};
        (void)input::take_typed_chars();
        show();
        return {true, std::nullopt};
    }
    if (!enabled) {
        open = false;
        return {};
    }
    const bool touch = display::DP.load() > 0.0f;
    // Taps on the close square and the input line are tested against the layout of the suggestions
    // left from the previous frame, before this frame's typing can change them.
    const Layout before = current_layout(suggestions.size());
    if (before.close &&
        pressed_in(chrome::close_hit(before.close->x, before.close->y, before.close->w))) {
        open = false;
        widgets::SWALLOWED.slot() = true;
        return {true, std::nullopt};
    }
    // Without touch the line is always focused. On touch screens a tap on it gives focus, and
    // closing the on-screen keyboard takes it away.
    if (widgets::tapped_in(before.input) || !touch) {
        focused = true;
    } else if (display::KEYBOARD_CLOSED.load()) {
        focused = false;
    }

    std::u32string typed = input::take_typed_chars();
    if ((closes_on_press(bound) && input::is_key_pressed(key)) || widgets::OUTSIDE_TAP.slot() ||
        input::is_key_pressed(keys::ESCAPE) || input::is_key_pressed(keys::BACK) ||
        (chars_toggle() && std::any_of(typed.begin(), typed.end(), toggle_char))) {
        open = false;
        return {true, std::nullopt};
    }
    // A held shortcut must not also insert its letter.
    if (widgets::shortcut_held()) typed.clear();
    // Toggle characters are dropped even when chars_toggle() is false and they did not close the
    // console above.
    std::erase_if(typed, [](char32_t c) { return !typable(c); });
    (void)widgets::edit_keys(line, edit, typed, widgets::EditRules{typable, MAX_LINE, false});

    if (line != shown) {
        suggestions = rules::cheats::suggestions(line, names);
        shown = line;
        pick.reset();
    }
    const std::size_t count = suggestions.size();
    // The number of rows may just have changed, so the layout is made again; each suggestion needs
    // its own rectangle in the loop below.
    const Layout now = current_layout(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (widgets::tapped_in(now.rows[i])) {
            complete(i);
            widgets::SWALLOWED.slot() = true;
            return {true, std::nullopt};
        }
    }
    // Tab moves the pick and writes it into the line at once, backwards with Shift, while Up and
    // Down below only move the pick and leave the line to Enter.
    if (input::is_key_pressed(keys::TAB) && count > 0) {
        if (const auto next = rules::cheats::cycle(pick, count, !shift_held())) complete(*next);
    }
    if (input::is_key_pressed(keys::UP)) {
        if (count > 0) {
            pick = rules::cheats::cycle(pick, count, false);
        } else if (!history.empty()) {
            // With three entries in the history, Up gives index 2, then 1, then 0, and stays at 0.
            recall = recall ? (*recall > 0 ? *recall - 1 : 0) : history.size() - 1;
            line = history[*recall];
            recalled();
        }
    }
    if (input::is_key_pressed(keys::DOWN)) {
        if (count > 0) {
            pick = rules::cheats::cycle(pick, count, true);
        } else {
            // Going down past the newest entry ends the recall and leaves an empty line; so does
            // Down when nothing was recalled.
            if (recall && *recall + 1 < history.size()) {
                ++*recall;
                line = history[*recall];
            } else {
                recall.reset();
                line.clear();
            }
            recalled();
        }
    }
    const float wheel = widgets::wheel();
    if (input::is_key_pressed(keys::PAGE_UP) || wheel > 0.0f) {
        // The limit keeps a full page in view: 20 log lines allow 11, so paging up goes 3, 6, 9,
        // 11.
        const std::size_t most = log.size() > VISIBLE_LINES ? log.size() - VISIBLE_LINES : 0;
        scroll = std::min(scroll + SCROLL_STEP, most);
    }
    // The scroll is unsigned, so the comparison keeps a step from wrapping below zero: 5 goes to
    // 2, then to 0.
    if (input::is_key_pressed(keys::PAGE_DOWN) || wheel < 0.0f)
        scroll = scroll > SCROLL_STEP ? scroll - SCROLL_STEP : 0;

    bool submit = false;
    if (widgets::enter_pressed()) {
        // Enter on a picked suggestion first puts it into the line. It is submitted in the same
        // frame only if marked ready; otherwise the user goes on typing after it.
        if (pick && *pick < suggestions.size()) {
            submit = suggestions[*pick].ready;
            complete(*pick);
        } else {
            submit = true;
        }
    }
    if (!submit) return {true, std::nullopt};
    // A line of blanks is neither logged nor remembered, and it stays in the field.
    const std::string text(base::unicode::trim(line));
    if (text.empty()) return {true, std::nullopt};
    line.clear();
    edit = {};
    // Entering the same command twice in a row stores it once; an equal entry further back does
    // not count.
    if (history.empty() || history.back() != text) history.push_back(text);
    if (history.size() > MAX_HISTORY) history.erase(history.begin());
    // Dropping the oldest entry shifts the indices, so an old recall position may not survive a
    // submission.
    recall.reset();
    suggestions.clear();
    shown.clear();
    pick.reset();
    print("> " + text, ENTERED);
    return {true, text};
}

void Console::draw() {
    if (!open) return;
    const bool touch = display::DP.load() > 0.0f;
    const Layout l = current_layout(suggestions.size());
    const float k = l.k;
    const float log_w = std::max(0.0f, l.right - l.x);
    paint::fill(l.panel, PANEL);
    input::swipe_area(l.log, {static_cast<std::uint32_t>(gestures::SwipeKind::VerticalRows), l.L});

    const std::size_t end = log.size() - std::min(scroll, log.size());
    const std::size_t first = end > VISIBLE_LINES ? end - VISIBLE_LINES : 0;
    for (std::size_t i = first; i < end; ++i) {
        const float y = l.first_baseline + static_cast<float>(i - first) * l.L;
        widgets::text_fit(log[i].text, l.x, y, log_w, l.b, colour_of(log[i].kind));
    }
    if (scroll > 0) {
        const std::string_view hint = i18n::tr("PgDn: newer lines");
        const float size = 0.85f * l.b;
        text_at(hint, l.right - kit::measure(hint, size), l.first_baseline, size, kit::DIM);
    }

    paint::fill(l.input, kit::FIELD_FILL);
    constexpr std::string_view PROMPT = "> ";
    text_at(PROMPT, l.x, l.input_baseline, l.b, kit::GOLD);
    const float field_x = l.x + kit::measure(PROMPT, l.b);
    const bool active = !touch || focused;
    widgets::edit_line_kb(widgets::field_id("console"), line, edit, active, true,
                          {field_x, l.input.y, std::max(0.0f, l.right - field_x), l.input.h},
                          l.input_baseline, widgets::LineStyle{kit::GOLD, l.b, false, false},
                          active);

    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        const gfx::Rect& row = l.rows[i];
        // An empty pick equals no index, so no row is highlighted then.
        const bool picked = pick == i;
        if (picked) paint::fill(row, kit::FIELD_FILL);
        const rules::cheats::Suggestion& s = suggestions[i];
        const float baseline = row.y + row.h / 2.0f + 0.35f * l.b;
        // The label is drawn in at most half the log's width, so the hint's position uses the same
        // cap. With x = 10, a label 100 wide and k = 1, the hint starts at 130.
        const float label_w = std::min(kit::measure(s.label, l.b), log_w / 2.0f);
        widgets::text_fit(s.label, l.x, baseline, log_w / 2.0f, l.b,
                          picked ? kit::GOLD : kit::BRIGHT);
        if (s.hint.empty()) continue;
        const float hint_x = l.x + label_w + 20.0f * k;
        if (hint_x < l.right)
            widgets::text_fit(i18n::tr(s.hint), hint_x, baseline, l.right - hint_x, l.b, kit::DIM);
    }
    // The line overlaps the top of the first row, so it is drawn after the rows; a highlighted
    // first row would cover it otherwise.
    paint::fill(l.separator, SEPARATOR);
    if (l.lower_separator) paint::fill(*l.lower_separator, SEPARATOR);
    // The result is ignored because input() handles the press on this square.
    if (l.close)
        (void)chrome::close_button(l.close->x, l.close->y, l.close->w, true,
                                   widgets::field_id("console:close"));
}

Answer frame(AppContext& app, bool enabled) {
    Console& console = app.console;
    // Content is followed only while open, so a game changed in the meantime is noticed in the
    // first frame after opening. Without a game the names become empty.
    if (console.open) console.set_content(app.game ? app.game->content : nullptr);
    // A battle keeps its own keys, the console's among them.
    const bool battle = app.screen.is<screens::Battle>() || app.screen.is<screens::CustomBattle>();
    const bool kept = battle && hotkeys::battle_key(keymap::key(keymap::Action::Console));
    return console.input(enabled, kept);
}

void report(Console& console, std::string_view text, bool error) {
    // A command's answer may name an action's key as "{Action}"; an error
    // may quote what was typed, and stays as it is.
    if (error) {
        console.print(std::string(text), ERROR);
    } else {
        console.print(hotkeys::fill_keys(text), RESULT);
    }
}

// Adds no "> " of its own and leaves the history alone.
void add_entered(Console& console, std::string_view line) {
    console.print(std::string(line), ENTERED);
}

}  // namespace ui::console
