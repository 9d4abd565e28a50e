/*
 * Draws the hero's spell book for a frame and answers its clicks and keys, returning the next
 * screen, or none to stay open. frame places the window with book_layout, cuts it into slots and
 * buttons with book_grid, and fills the page from listed. Page, mode, last chosen spell and
 * message stay in the caller's SpellBook between frames. Paging is settled before the cards are
 * drawn, and a chosen spell is handled after them, either cast at once or left to the map for
 * aiming.
 */
#include "ui/windows/spellbook/book.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/battle/badges/badges.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/dialogs/item_text.h"
#include "ui/dialogs/spellbook_cards.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/spellbook/targeting.h"
#include "ui/windows/spellbook_cast.h"

namespace ui::spellbook {

namespace {

using ka_font::Face;
namespace magic = rules::magic;

constexpr gfx::Color PAGE_LABEL{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color HINT_RED{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color EMPTY_TEXT{0.51f, 0.45f, 0.33f, 1.0f};
constexpr gfx::Color MESSAGE{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color BUTTON_LABEL{1.0f, 0.98f, 0.94f, 1.0f};

constexpr input::KeyCode PAGE_UP = 0xff55;
constexpr input::KeyCode PAGE_DOWN = 0xff56;
constexpr input::KeyCode LEFT = 0xff51;
constexpr input::KeyCode RIGHT = 0xff53;

// The text size setting can enlarge rows and buttons here but not shrink them below 1.
float text_factor() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// Splits the book's spells in two: it drives the mode filter and decides between casting and
// aiming. Targets other than these two count as the own army's.
bool on_enemies(const ka::data::SpellDef& spell) {
    return spell.target == ka::data::SpellTarget::Enemy ||
           spell.target == ka::data::SpellTarget::OneEnemy;
}

std::int32_t cost_of(const rules::game::Game& game, const ka::data::SpellDef& spell) {
    return magic::cast_cost(game, spell).second;
}

// A portrait button: the marble frame and its label, greyed when disabled;
// a click queues the button sound.
bool marble_button(const gfx::Rect& r, std::string_view label, bool enabled, float size,
                   widgets::Here where = widgets::Here::current()) {
    const widgets::ButtonFlags f = widgets::button_state(r, enabled, where);
    chrome::marble_frame(r, enabled, f.down, f.hovered);
    gfx::Color colour = BUTTON_LABEL;
    if (!enabled) colour = gfx::Color{0.55f, 0.54f, 0.52f, 1.0f};
    ka_font::with_face(Face::Body, [&] {
        const float w = widgets::measure(label, size).width;
        chrome::shadow_text(label, r.x + (r.w - w) / 2, r.y + r.h / 2 + 0.36f * size, size, colour);
    });
    if (f.clicked) audio::cue(audio::Cue::Kind::ButtonDown);
    return f.clicked && enabled;
}

// An empty slot: darker paper, the no-spells sign and its words.
void empty_slot(const gfx::Rect& card, float side, float k) {
    if (const auto paper =
            chrome::win_scaled("Win-paper", {1024, 1024, 1024}, {-180, -140, -113})) {
        paint::image(*paper, gfx::Rect{20, 20, 286, 112}, card, gfx::Color{1, 1, 1, 1});
    } else {
        chrome::surface_alpha(card, chrome::SurfaceKind::BoxPaper, 1.0f);
        chrome::text_box_sides(card);
        chrome::text_box_frame(card);
    }
    paint::outline(card, std::max(k, 1.0f), gfx::Color{0.8f, 0.8f, 0.84f, 1.0f});
    const gfx::Rect icon{card.x + 4 * k, card.y + 4 * k, side, side};
    if (const auto sign = chrome::win_scaled("MSign", {1024, 1024, 1024}, {-192, -192, -192})) {
        chrome::subtractive([&] { paint::image(*sign, icon, gfx::Color{1, 1, 1, 1}); });
    } else if (const auto plain = chrome::win_fx("MSign", 4)) {
        paint::image(*plain, icon, gfx::Color{1, 1, 1, 1});
    }
    const std::string text = magic_text("NoSpell", "No\nspells\nlearnt");
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Cuts the translated text at line breaks. The default gives three lines; a text without a
    // break gives one, as the piece is stored before the test for the end.
    while (true) {
        const std::size_t at = text.find('\n', from);
        lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    const float left = card.x + 4 * k + side;
    const float cx = left + (card.x + card.w - left) / 2;
    const float size = 15 * k;
    // Lines are 16 units apart and the first is raised by 8 for each further line. Three lines
    // start 16 higher, which puts the middle one on the card's centre.
    float baseline =
        card.y + card.h / 2 - 8 * k * static_cast<float>(lines.size() - 1) + 0.36f * size;
    ka_font::with_face(Face::Body, [&] {
        for (const std::string& line : lines) {
            const float x = cx - widgets::measure(line, size).width / 2;
            widgets::text_exact(line, x + 2 * k, baseline + 2 * k, size, gfx::Color{0, 0, 0, 1});
            widgets::text_exact(line, x - k, baseline - k, size, gfx::Color{0, 0, 0, 1});
            widgets::text_exact(line, x, baseline, size, EMPTY_TEXT);
            baseline += 16 * k;
        }
    });
}

void short_of_mana_hint() {
    if (!widgets::HINTS.slot() || !input::hint_hover()) return;
    std::string text = magic_text("NoManaForSpell", "Not enough mana\nto cast this spell!");
    std::replace(text.begin(), text.end(), '\n', ' ');
    const widgets::TipLines lines{widgets::TipLine{text, HINT_RED}};
    widgets::tooltip_content(lines, widgets::hint_fade(lines, 0.627451f));
}

bool closing_keys() {
    // With input blocked or swallowed neither key closes the book; otherwise Escape and the
    // SpellBook key both do.
    if (widgets::BLOCKED.slot() || widgets::SWALLOWED.slot()) return false;
    if (widgets::esc_pressed()) return true;
    const auto key = static_cast<input::KeyCode>(keymap::key(keymap::Action::SpellBook));
    return input::is_key_pressed(key);
}

}  // namespace

BookLayout book_layout() {
    BookLayout out;
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float bar = chrome::bar_height();
    if (display::DP.load() > 0 && sh > sw) {
        const float fit = chrome::fit_k();
        const float scale = display::SCALE.load();
        // The set scale counts if it is positive and no larger than what fits: with fit 2, 1.5
        // stays 1.5, while 3 or 0 becomes 2.
        const float f = scale > 0 && scale <= fit ? scale : fit;
        float bottom = 0;
        if (const auto& area = display::env_safe_area::ENV.get()) bottom = (*area)[3];
        // Height left for the window, in window units, after the bar, the margins and the bottom
        // safe area. The divisor is the larger of f and the scale at which 560 units fill the
        // width less 16 pixels. A screen 1136 by 2000 with bar 48, f 1.5 and no safe area has 1924
        // pixels left and a width scale of 2, so 962 units.
        const float units =
            std::floor((sh - bar - 8 * f - bottom - 16) / std::max(f, (sw - 16) / 560));
        // Without a portrait placement the code falls through to the wide layout, so a tall screen
        // can still get no window_k.
        if (const auto p = window_layout::portrait_game_now(560, units)) {
            out.window = gfx::Rect{p->x, p->y, p->w, p->h};
            out.window_k = p->s;
            out.portrait = true;
            return out;
        }
    }
    const float k = chrome::k();
    const float w = std::round(836 * k);
    const float h = std::round(600 * k);
    // Centred in the height above the bar, but the top stays at least 2 pixels down when the
    // screen is too short.
    out.window =
        gfx::Rect{std::round((sw - w) / 2), std::round(std::max((sh - bar - h) / 2, 2.0f)), w, h};
    return out;
}

BookGrid book_grid(const gfx::Rect& c, const gfx::Rect& window, bool portrait) {
    const float k = chrome::k();
    const float g = 8 * k;
    const float b = text_factor();
    BookGrid out;
    std::size_t columns = 3;
    float card_w = 0;
    float card_h = 0;
    if (!portrait) {
        out.rows = 5;
        // Three cards leave four gaps across, and five rows leave six down, counting the outer
        // edges.
        card_w = (c.w - 4 * g) / 3;
        const float area = c.h - 23 * k - 18 * k * b;
        card_h = (area - 6 * g) / 5;
        out.text_s = k;
        const float row_y = window.y + window.h - 26 * k - 18 * k * b;
        const float row_h = 18 * k * b;
        out.mode_button = gfx::Rect{c.x + g, row_y, 150 * k, row_h};
        out.next_button = gfx::Rect{c.x + c.w - g - 26 * k, row_y, 26 * k, row_h};
        out.back_button = gfx::Rect{out.next_button.x - 6 * k - 26 * k, row_y, 26 * k, row_h};
    } else {
        columns = 2;
        const float dp = display::DP.load();
        const float B = 44 * dp * b;
        // Built from the bottom up: mode and close buttons, the pager above them, then the cards
        // in what remains. B grows with the text size, so larger text can cost a row of cards.
        const float bottom_top = window.y + window.h - 26 * k - B;
        const float pager_top = bottom_top - 6 * dp - B;
        const float area = pager_top - g - c.y;
        // A row needs 104 units, a 96 unit card and its 8 unit gap, plus one more gap at the edge.
        // With area 536 and k 1, 528 / 104 gives 5 rows, and the cards stretch to (536 - 48) / 5 =
        // 97.6. At least one row is kept, however little room there is.
        out.rows = static_cast<std::size_t>(std::max(1.0f, std::floor((area / k - 8) / 104)));
        const float n = static_cast<float>(out.rows);
        card_w = (c.w - 3 * g) / 2;
        card_h = (area - (1 + n) * g) / n;
        out.text_s = item_text::effective_scale(k, false);
        const float mw = std::round((c.w - 2 * g) * 0.55f);
        out.mode_button = gfx::Rect{c.x + g, bottom_top, mw, B};
        const float close_x = out.mode_button.x + mw + g;
        out.close_button = gfx::Rect{close_x, bottom_top, c.x + c.w - g - close_x, B};
        out.back_button = gfx::Rect{c.x + g, pager_top, 72 * dp, B};
        out.next_button = gfx::Rect{c.x + c.w - g - 72 * dp, pager_top, 72 * dp, B};
    }
    for (std::size_t i = 0; i < columns * out.rows; ++i) {
        // Slots run down a column before moving right: with 5 rows, slot 7 is column 1, row 2. The
        // page is filled in this order.
        const float col = static_cast<float>(i / out.rows);
        const float row = static_cast<float>(i % out.rows);
        out.slots.push_back(
            gfx::Rect{c.x + g + col * (card_w + g), c.y + g + row * (card_h + g), card_w, card_h});
    }
    return out;
}

// Keeps the order of game.spells and skips ids without a definition. Each entry carries its index
// in the unfiltered list, because filtering shifts the positions while book.chosen stores the
// original one.
std::vector<Listed> listed(const rules::game::Game& game, std::uint8_t mode) {
    std::vector<Listed> out;
    for (std::size_t i = 0; i < game.spells.size(); ++i) {
        const ka::data::SpellDef* s = magic::spell(game, game.spells[i]);
        if (!s) continue;
        if (mode == 1 && on_enemies(*s)) continue;
        if (mode == 2 && !on_enemies(*s)) continue;
        out.push_back(Listed{s, i});
    }
    return out;
}

std::string mode_label(std::uint8_t mode) {
    switch (mode) {
        case 1:
            return std::string(i18n::tr("Spells on your army"));
        case 2:
            return std::string(i18n::tr("Enemy spells"));
        default:
            return std::string(i18n::tr("All spells"));
    }
}

std::optional<Screen> frame(BookFrame in, screens::SpellBook& book) {
    rules::game::Game& game = in.game;

    // The frozen map behind, at no window scale.
    std::optional<Screen> bar;
    {
        const display::WindowScale zero(0.0f);
        bar = in.side.backdrop();
    }

    // Placement; the portrait scale holds for the rest of the frame.
    const BookLayout layout = book_layout();
    // Declared outside the if so that the scale object lives until the function returns; inside,
    // it would be destroyed before the window is drawn.
    std::optional<display::WindowScale> portrait_scale;
    if (layout.window_k) portrait_scale.emplace(*layout.window_k);
    const float k = chrome::k();
    const gfx::Rect& win = layout.window;
    const chrome::Lifted lifted = chrome::lifted_title(win, chrome::grown_title_factor());
    const chrome::Styled styled =
        chrome::window_styled(lifted.rect, magic_text("Title", "The hero's spell book"), 0, true,
                              std::nullopt, lifted.grow);
    const gfx::Rect& c = styled.content;
    const BookGrid grid = book_grid(c, win, layout.portrait);
    SHOWN.slot() = grid;

    const std::vector<Listed> spells = listed(game, book.mode);
    const std::size_t per_page = grid.slots.size();
    // Rounded up, and never below one page: 31 spells at 15 a page make 3, and an empty list still
    // shows a page of empty slots. per_page is not zero, since book_grid keeps at least one row.
    const std::size_t pages = std::max<std::size_t>(1, (spells.size() + per_page - 1) / per_page);
    const bool free = !widgets::BLOCKED.slot();
    const bool keys = free && !widgets::SWALLOWED.slot();

    // The mode button and the pager.
    const float b = text_factor();
    bool mode_clicked = false;
    bool back = false;
    bool next = false;
    const std::string label = mode_label(book.mode);
    if (!layout.portrait) {
        const gfx::Rect& m = grid.mode_button;
        mode_clicked = widgets::button(m.x, m.y, m.w, m.h, label, true);
        if (pages > 1) {
            const gfx::Rect& l = grid.back_button;
            const gfx::Rect& r = grid.next_button;
            back = widgets::button(l.x, l.y, l.w, l.h, "<", book.page > 0);
            next = widgets::button(r.x, r.y, r.w, r.h, ">", book.page + 1 < pages);
        }
    } else {
        const float dp = display::DP.load();
        const float size = 14 * dp * b;
        mode_clicked = marble_button(grid.mode_button, label, true, size);
        if (pages > 1) {
            back = marble_button(grid.back_button, "<", book.page > 0, size);
            next = marble_button(grid.next_button, ">", book.page + 1 < pages, size);
        }
    }
    // Paging: one sum of the clicks, the wheel and the keys, clamped.
    std::int64_t step = (back ? -1 : 0) + (next ? 1 : 0);
    if (free && widgets::pointer_in_rect(win)) {
        const float wheel = widgets::wheel();
        if (wheel > 0) step -= 1;
        if (wheel < 0) step += 1;
    }
    if (keys) {
        if (input::is_key_pressed(PAGE_UP) || input::is_key_pressed(LEFT)) step -= 1;
        if (input::is_key_pressed(PAGE_DOWN) || input::is_key_pressed(RIGHT)) step += 1;
    }
    // Signed arithmetic, so a step back from page 0 gives -1 and is clamped to 0 instead of
    // wrapping. The clamp also runs with step 0, which brings back a page number that a shorter
    // list has left behind.
    book.page = static_cast<std::uint64_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(book.page) + step, 0, static_cast<std::int64_t>(pages) - 1));
    // Comes after paging so that a new mode starts at page 0 whatever else was pressed. The modes
    // go 0, 1, 2 and back to 0.
    if (mode_clicked) {
        book.mode = static_cast<std::uint8_t>((book.mode + 1) % 3);
        book.page = 0;
    }

    if (pages > 1) {
        const std::string text =
            std::to_string(std::min(book.page, pages - 1) + 1) + " / " + std::to_string(pages);
        const float size = layout.portrait ? 14 * display::DP.load() * b : 13 * k;
        const gfx::Rect& row = grid.back_button;
        const float w = widgets::measure(text, size).width;
        chrome::shadow_text(text, c.x + c.w / 2 - w / 2, row.y + row.h / 2 + 0.36f * size, size,
                            PAGE_LABEL);
    }

    // The cards of the page.
    const std::vector<Listed> now = mode_clicked ? listed(game, book.mode) : spells;
    const gfx::Vec2 at = widgets::pointer();
    const Listed* chosen = nullptr;
    bool hint = false;
    for (std::size_t i = 0; i < per_page; ++i) {
        const gfx::Rect& card = grid.slots[i];
        const float side = card.h - 8 * k;
        // Index over the whole list: page 2 with 15 slots and i 4 gives 34. Slots past the end get
        // the empty card and take no clicks.
        const std::size_t n = static_cast<std::size_t>(book.page) * per_page + i;
        if (n >= now.size()) {
            empty_slot(card, side, k);
            continue;
        }
        const Listed& item = now[n];
        const ka::data::SpellDef& spell = *item.spell;
        const bool hovered = free && at.x >= card.x && at.x < card.x + card.w && at.y >= card.y &&
                             at.y < card.y + card.h;
        const bool short_of_mana = game.mana < cost_of(game, spell);
        card_paper(card, short_of_mana ? Paper::ShortOfMana : hovered ? Paper::Lit : Paper::Plain);
        const gfx::Rect icon{card.x + 4 * k, card.y + 4 * k, side, side};
        if (!(hovered && !short_of_mana && spell_badges::draw_picture_lit(spell, icon)))
            spell_badges::spell_icon(spell, icon);
        const float tx = card.x + 4 * k + side;
        ka_font::with_face(Face::Sans, [&] {
            card_text(game, spell, gfx::Rect{tx, card.y, card.x + card.w - tx, card.h}, true,
                      grid.text_s);
        });
        if (hovered && short_of_mana) hint = true;
        // The choice is recorded even when mana is short; whether it leads to a cast is decided
        // after the loop.
        if (hovered && widgets::clicked()) {
            book.chosen = item.index;
            chosen = &item;
        }
    }

    // Over every card.
    if (hint) short_of_mana_hint();

    // The chosen spell: cast on the own army, or aimed at an enemy.
    std::optional<Screen> next_screen;
    if (chosen) {
        const ka::data::SpellDef& spell = *chosen->spell;
        if (game.mana >= cost_of(game, spell) && magic::in_cast_reach(game, spell.id)) {
            if (!on_enemies(spell)) {
                next_screen = cast(game, spell.id, magic::Own{}, book.message, in.side.marks());
                // The message is drawn by the book, which is gone once the cast leads to the map;
                // it is passed on through the notice instead.
                if (next_screen && next_screen->is<screens::WorldMap>()) in.notice = book.message;
            } else if (!game.foe) {
                // Nothing is cast yet: the spell's id is left in TARGETING and the map opens. With
                // game.foe set an enemy spell gives no screen.
                world_view::TARGETING.slot() = spell.id;
                next_screen = Screen(screens::WorldMap{});
            }
        }
    }

    // Closing.
    const bool close_clicked =
        grid.close_button &&
        marble_button(*grid.close_button, i18n::tr("Close"), true, 14 * display::DP.load() * b);
    const bool close = styled.closed || close_clicked || closing_keys();
    // Order of precedence: the cast's screen, then closing, then what the backdrop returned at the
    // start. A backdrop screen from the same frame as a cast is dropped.
    if (!next_screen && close) next_screen = Screen(screens::WorldMap{});
    if (!next_screen && bar) next_screen = std::move(bar);

    if (!next_screen && book.message) {
        const float size = 14 * k;
        const float w = widgets::measure(*book.message, size).width;
        chrome::shadow_text(*book.message, win.x + win.w / 2 - w / 2, win.y + win.h - 8 * k, size,
                            MESSAGE);
    }
    return next_screen;
}

}  // namespace ui::spellbook
