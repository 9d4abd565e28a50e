/*
 * Runs the save window one frame at a time over state the caller keeps: the typed name and last
 * message sit in screens::Save, and the rows, scroll and caret in the View it owns. frame() places
 * the book, takes the typed keys, lets the header reader go on, builds the rows, and then applies
 * a click and the keyboard wish before it asks the buttons whether to leave. That order matters,
 * since the rows must match the list as it stands after the reader has run. Book row 0 is the name
 * being typed, so the save rows[i] is book row i + 1 throughout.
 */
#include "ui/games/save_window.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include <fmt/format.h>

#include "base/utf8.h"
#include "gfx/window.h"
#include "rules/game/game.h"
#include "rules/recording/snapshot.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/diag/text.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_context.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/display/window_layout.h"
#include "ui/games/saves/book.h"
#include "ui/games/saves/services.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::save_window {

namespace {

// A window text: in Russian the older game's first, else the catalogue's
// (`translated`).
std::string window_text(std::string_view section, std::string_view key,
                        std::string_view translated) {
    // An empty section skips the lookup, which is how texts() takes the quick save label straight
    // from the catalogue. A Russian text missing from the older game's set falls through to the
    // same place.
    if (!section.empty() && i18n::lang() == i18n::Lang::Ru) {
        if (auto t = chrome::window_text(section, key)) return *t;
    }
    return std::string(translated);
}

bool any_char(char32_t) {
    return true;
}

// DP above 0 is what marks a touch display here.
bool touch() {
    return display::DP.load() > 0;
}

bool upright() {
    return touch() && frame_state::screen_h() > frame_state::screen_w();
}

}  // namespace

View& view_of(screens::Save& save) {
    if (!save.view) {
        save.view = std::make_shared<View>();
        if (const auto games = rules::save::games_dir()) {
            // Without a games folder the rows stay empty, and frame() shows the message about the
            // folder instead.
            save.view->rows =
                rules::save::list_files(*games, rules::save::SaveKind::Manual, &save.view->damaged);
        }
        // On a touch display the on-screen keyboard stays down until the name row is tapped.
        save.view->keyboard = !touch();
    }
    return *save.view;
}

Texts texts() {
    return {
        window_text("SaveGame", "Title", i18n::tr("Save the game")),
        window_text("SaveGame", "GameName", i18n::tr("Name of the saved game")),
        window_text("SaveGame", "ScenarioName", i18n::tr("Name of the scenario")),
        window_text("Buttons", "NewSave", i18n::tr("(save anew)")),
        // The verb: "Save" alone is also the noun of a save file.
        window_text("SaveGame", "Save", i18n::tr_ctx("verb", "Save")),
        window_text("Buttons", "Cancel", i18n::tr("Cancel")),
        window_text("", "", i18n::tr("Quick save")),
    };
}

float height() {
    return saves::book_height(true);
}

std::size_t matching_row(const std::vector<rules::save::ListedSave>& rows, std::string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A save whose header is not read yet has no meta and is passed over, so a match may
        // appear some frames later. A match in rows[2] gives 3, the book row it is drawn in; 0
        // marks the name row itself.
        if (rows[i].meta && rows[i].meta->name == name) return i + 1;
    }
    return 0;
}

std::string with_caret(std::string_view name, text_edit::TextEdit& caret, double now) {
    // A fresh caret stands at the largest size_t, so it must be fitted before it is turned into a
    // byte offset for the cuts below.
    caret.fit(name);
    const std::size_t at = text_edit::byte_of(name, caret.cursor);
    // At now = 3.2 the doubled time floors to 6, which is even, and shows the bar; at 3.6 it
    // floors to 7 and shows the blank.
    const bool even = static_cast<std::int64_t>(std::floor(2 * now)) % 2 == 0;
    std::string out(name.substr(0, at));
    out += even ? "|" : " ";
    out += name.substr(at);
    return out;
}

std::uint64_t wall_time() {
    // A fixed-step run gets a constant, so the time drawn in the name row does not differ from run
    // to run.
    if (clock::fixed_step()) return SHOT_TIME;
    return static_cast<std::uint64_t>(std::time(nullptr));
}

Wish keyboard_wish(std::optional<std::size_t> clicked_row, bool tapped_field, std::size_t scroll,
                   bool keyboard_closed) {
    // A row click outranks the other two signs. A tap on the top row counts only unscrolled,
    // because after scrolling that place holds a save and not the name.
    if (clicked_row) return *clicked_row == 0 ? Wish::Show : Wish::Hide;
    if (scroll == 0 && tapped_field) return Wish::Show;
    return keyboard_closed ? Wish::Hide : Wish::None;
}

bool apply_keyboard(View& view, Wish wish, bool enter, bool on_touch) {
    // Away from touch the flag is held on, and Enter goes straight through as the confirmation.
    if (!on_touch) {
        view.keyboard = true;
        return enter;
    }
    if (wish == Wish::Show) view.keyboard = true;
    if (wish == Wish::Hide) view.keyboard = false;
    // The wish has been applied by now, so an Enter in the same frame as a Hide finds the keyboard
    // down and confirms the save.
    if (!enter) return false;
    if (view.keyboard) {
        view.keyboard = false;
        return false;
    }
    return true;
}

void click_row(screens::Save& save, View& view, std::size_t row) {
    // Book row 3 stands for rows[2]. A row past the end, or one whose header is not read, leaves
    // both the name and the caret as they were.
    if (row == 0) {
        save.name.clear();
    } else if (row - 1 < view.rows.size() && view.rows[row - 1].meta) {
        save.name = view.rows[row - 1].meta->name;
    } else {
        return;
    }
    // A fresh View's caret holds the largest positions, which the next fit brings to the end of
    // whatever name is now there.
    view.caret = View{}.caret;
}

bool save_enabled(std::string_view name, bool has_folder) {
    return has_folder && !base::unicode::trim(name).empty();
}

std::string saved_line(const std::filesystem::path& games, const std::filesystem::path& file,
                       const rules::game::Game& game) {
    // The relative path is worked out from the two paths' text without touching the disk, and is
    // written with forward slashes on each platform. The hash is padded to 16 hex digits.
    return fmt::format("SAVE {}: state {:016x}",
                       diag::text::quoted(file.lexically_relative(games).generic_string()),
                       rules::recording::snapshot::saved_state_hash(game));
}

std::optional<Screen> save(AppContext& app, screens::Save& screen) {
    const auto games = rules::save::games_dir();
    // This check also guards the dereferences of the folder and the game below.
    if (!app.game || !save_enabled(screen.name, games.has_value())) return std::nullopt;
    const std::string name(base::unicode::trim(screen.name));
    auto wrote = rules::save::write(*games, false, name, *app.game);
    if (!wrote) {
        // A failed write keeps the window open with the reason on its message line; the typed name
        // stays for another try.
        screen.message =
            i18n::fill(i18n::tr("Not saved: {e}."), {{"e", rules::save::message(wrote.error())}});
        return std::nullopt;
    }
    app.calls.log_play(app.game->clock.label(), saved_line(*games, *wrote, *app.game));
    app.notice = i18n::fill(i18n::tr("Saved: {name}"), {{"name", name}});
    return Screen(screens::WorldMap{});
}

std::optional<Screen> quick_save(AppContext& app) {
    if (!app.game) return std::nullopt;
    // The window closes whatever the message says, so the notice is what tells the player how the
    // quick save went.
    app.notice = saves::quick_save_message(*app.game);
    return Screen(screens::WorldMap{});
}

Screen closed(const screens::Save& screen) {
    if (screen.back_to_menu) return Screen(screens::MainMenu{});
    return Screen(screens::WorldMap{});
}

std::optional<Screen> frame(AppContext& app, const FrameContext& ctx, screens::Save& screen,
                            saves::Cloud& cloud) {
    if (!gfx::window_open()) return std::nullopt;
    app.calls.menu_backdrop();
    View& view = view_of(screen);
    window_layout::KeepScale keep;
    const float h = height();
    if (upright()) {
        // The scale is stored before Book::at places and draws the window. When neither layout
        // applies, WINDOW_K is left alone.
        if (auto p = window_layout::portrait_game_now(WIDTH, h)) display::WINDOW_K.store(p->s);
    } else if (auto p = window_layout::sideways_game_now(WIDTH, h)) {
        display::WINDOW_K.store(p->s);
    }
    const Texts t = texts();
    const bool in_game = app.game.has_value() && !screen.back_to_menu;
    const saves::Book book = saves::Book::at(t.title, in_game, true, 0);
    const float k = book.k;
    book.page(t.game_name, t.scenario_name);

    // The name.
    const bool blocked = widgets::BLOCKED.slot();
    bool enter = false;
    // While the widgets are blocked no keys are taken, so the name stays as it is and enter stays
    // false.
    if (!blocked) {
        const widgets::EditRules rules{any_char, NAME_LIMIT, false};
        enter = widgets::edit_keys(screen.name, view.caret, widgets::typed_chars(), rules).enter;
    }
    // The scroll counts the name row, the save list does not: scroll 3 has rows[2] on top, and
    // scroll 0 starts at rows[0].
    const std::size_t first = view.scroll == 0 ? 0 : view.scroll - 1;
    view.damaged += saves::fill_metas(view.rows, view.asked_from, view.metas_done, first, nullptr);
    const std::size_t marked = matching_row(view.rows, screen.name);

    // The rows: the name row first.
    std::vector<saves::Row> rows;
    saves::Row name_row{};
    if (screen.name.empty()) {
        name_row.title = t.save_anew;
        name_row.new_entry = true;
    } else {
        view.caret.fit(screen.name);
        // Selection offsets are bytes of the bare name, so the caret mark must not be inserted
        // while something is selected. With no selection the mark goes into the title, and the
        // caret position lets the book cut a long name around it.
        if (view.caret.cursor != view.caret.anchor) {
            name_row.title = screen.name;
            name_row.selection = view.caret.selected_bytes(screen.name);
        } else {
            name_row.title = with_caret(screen.name, view.caret, clock::now());
            name_row.caret = view.caret.cursor;
        }
    }
    name_row.time = saves::time_line(wall_time());
    name_row.detail = app.game ? app.game->world.title : std::string();
    rows.push_back(std::move(name_row));
    for (const auto& r : view.rows) rows.push_back(saves::row_of(r, cloud));
    const saves::Book::Clicks clicks =
        book.rows(rows, marked, view.scroll, false, saves::damaged_line(view.damaged));
    if (clicks.clicked) click_row(screen, view, *clicks.clicked);

    // The keyboard.
    const gfx::Vec2 mouse = input::mouse_position();
    const gfx::Rect line = book.row_rect(0);
    const bool tapped = input::is_mouse_button_pressed(input::Button::Left) && mouse.x >= line.x &&
                        mouse.x < line.x + line.w && mouse.y >= line.y && mouse.y < line.y + line.h;
    const Wish wish =
        keyboard_wish(clicks.clicked, tapped, view.scroll, display::KEYBOARD_CLOSED.load());
    const bool confirm = apply_keyboard(view, wish, enter, touch());
    if (view.keyboard && !blocked) {
        widgets::KEYBOARD_WANTED.slot() = true;
        widgets::KEYBOARD_TEXT.slot() = {screen.name, view.caret.cursor};
    }

    // The message line.
    const auto games = rules::save::games_dir();
    std::optional<std::string> message;
    // A missing folder outranks the message of an earlier failed save.
    if (!games) {
        message = std::string(i18n::tr("No data folder for saves: set MORVEK_SAVE_DIR."));
    } else {
        message = screen.message;
    }
    const float left = book.x + 17 * k;
    if (message) {
        widgets::text(widgets::ellipsize(*message, 560 * k, 13 * k), left,
                      book.y + (book.line_y - 3) * k, 13 * k, gfx::Color{0.9f, 0.16f, 0.22f, 1.0f});
    }

    // The buttons.
    const float bw = 170 * k;
    const float bh = book.button_height * k;
    const float by = book.y + book.buttons_y * k;
    const bool can_save = save_enabled(screen.name, games.has_value());
    if (widgets::button(left, by, bw, bh, t.quick_save, ctx.quick_save_allowed))
        return quick_save(app);
    // Enter does not pass through the button, so it needs the same can_save test of its own.
    if (widgets::button(left + 280 * k - bw * 0.5f, by, bw, bh, t.save, can_save) ||
        (confirm && can_save))
        return save(app, screen);
    if (widgets::button(left + 560 * k - bw, by, bw, bh, t.cancel, true) || book.close_clicked ||
        widgets::key(widgets::keys::ESCAPE))
        return closed(screen);
    return std::nullopt;
}

}  // namespace ui::save_window
