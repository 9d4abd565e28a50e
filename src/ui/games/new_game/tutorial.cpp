/*
 * Decides whether the tutorial is offered and runs the window that asks. tutorial_map puts the
 * install, the settings and the saves to the test and yields an entry index; tutorial_offer asks
 * it again on every frame and goes straight to the scenario list when there is none. Otherwise the
 * window is drawn, with picture, text and two buttons, and clicks and keys are gathered into a
 * single answer. No state is kept here between frames.
 */
#include "ui/games/new_game/tutorial.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/ini.h"
#include "ka/markup.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/display/window_layout.h"
#include "ui/games/new_game/window.h"
#include "ui/games/saves/question_box.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/text/ka_font.h"
#include "ui/text/language.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

constexpr input::KeyCode KEY_Y = 0x59;

// The English text handed to tutorial_own_or. Its plain line breaks are turned into markup by
// breaks_marked before the rows are laid out.
constexpr std::string_view WELCOME =
    "Welcome to the world of \"An Age of Kovendar\"!\n\nThe tutorial scenario shows you the "
    "game's interface and how to play it with each of the heroes.\n\n\n\nPress \"No\" to open "
    "the list of all scenarios and campaigns.\n\nPress \"Yes\" to start the tutorial and choose "
    "your hero.";

// The sizes are compared first, which also keeps std::equal from reading past the end of `b`. Only
// ASCII letters are folded, so Cyrillic must match byte for byte.
bool ascii_iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return base::ascii::lower(x) == base::ascii::lower(y);
           });
}

// In Russian a window text that is present and not empty wins; in every other case `english` is
// translated.
std::string tutorial_own_or(std::string_view section, std::string_view key,
                            std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text(section, key); t && !t->empty()) return *t;
    return std::string(i18n::tr(english));
}

// Each line break becomes the two characters "#\", the form given to the markup reader, so an
// empty line in the text comes out as "#\#\". Marks already in the text pass through unchanged.
std::string breaks_marked(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            out += "#\\";
        else
            out += c;
    }
    return out;
}

// The entry's file name: the path's last part, else the name.
std::string file_name_of(const ScenarioEntry& e) {
    if (!e.path.empty()) return e.path.filename().string();
    return e.name;
}

// Has no disabled state and makes no sound: tutorial_offer plays one cue for the answer, whether
// it came by click or by key.
bool tutorial_marble_button(gfx::Rect r, std::string_view label) {
    const widgets::ButtonFlags f = widgets::button_state(r, true);
    chrome::marble_frame(r, true, f.down, f.hovered);
    ka_font::with_face(ka_font::Face::Body,
                       [&] { chrome::button_label(r, label, chrome::LABEL_ENABLED); });
    return f.clicked;
}

}  // namespace

// Each test can only rule the offer out, and the entries are searched once all have passed.
std::optional<std::size_t> tutorial_map(std::span<const ScenarioEntry> entries) {
    if (!chrome::win("Win-marble")) return std::nullopt;
    // A missing "Completed" text does not count as completed; the settings are asked next.
    if (const auto done = chrome::window_text("Tutorial", "Completed");
        done && ka::ini::loose_int(*done) == 1)
        return std::nullopt;
    if (language::Settings::load().tutorial_completed) return std::nullopt;
    // Without a save folder there are no saves to find, so the offer still stands. One save of
    // either kind is enough to end it.
    if (const auto games = rules::save::games_dir()) {
        if (!rules::save::list(*games, rules::save::SaveKind::Manual).empty()) return std::nullopt;
        if (!rules::save::list(*games, rules::save::SaveKind::Auto).empty()) return std::nullopt;
    }
    const auto wanted = chrome::window_text("Tutorial", "Tutorial_MapName");
    if (!wanted) return std::nullopt;
    const std::string_view name = base::unicode::trim(*wanted);
    // The list names a map by its file name without ".KAm".
    std::string_view stem = name;
    // The length test keeps a name that is nothing but ".kam" from becoming an empty stem.
    // "Intro.KAM" gives "Intro".
    if (stem.size() > 4 && ascii_iequal(stem.substr(stem.size() - 4), ".kam"))
        stem.remove_suffix(4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string file = file_name_of(entries[i]);
        // The full name is held against the file name and the stem against the entry's name, so a
        // window text with or without the ending can match: "Intro" fails against "Intro.KAm" but
        // equals the listed "Intro". The first match is returned.
        if (ascii_iequal(file, name) || ascii_iequal(entries[i].name, stem)) return i;
    }
    return std::nullopt;
}

// The result is a view into `text` and lives no longer than it does.
std::string_view tutorial_picture_name(std::string_view text) {
    // Both kinds of slash end a folder, so "Art\Pic.lit" and "Art/Pic.lit" both give "Pic". The
    // two endings are tried in turn, each in one exact case: "Pic.LIT.lit" loses both, "Pic.Lit"
    // keeps its own.
    const std::size_t cut = text.find_last_of("\\/");
    if (cut != std::string_view::npos) text.remove_prefix(cut + 1);
    if (text.ends_with(".lit")) text.remove_suffix(4);
    if (text.ends_with(".LIT")) text.remove_suffix(4);
    return text;
}

// The index in `map` points into `entries` as passed this frame and goes on to the class screen,
// so that screen needs the same list.
std::optional<Screen> tutorial_offer(std::span<const ScenarioEntry> entries) {
    const auto map = tutorial_map(entries);
    if (!map) return Screen(screens::ScenarioSelect{});
    main_menu::draw_backdrop();
    widgets::window_drawn();

    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    // Same flags as in Win::open below, so the scale and the window are reckoned from one height.
    window_layout::KeepScale keep;
    (void)window_layout::window_scale(false, 594.0f, window_video_h(t, false, false));
    const Win w =
        Win::open(tutorial_own_or("Tutorial", "Title", "Tutorial scenario"), false, false);
    const float k = w.k;
    // Turns window units, counted from the window's top left corner, into a screen rectangle.
    const auto at = [&](float x, float y, float wd, float h) {
        return gfx::Rect{w.rect.x + x * k, w.rect.y + y * k, wd * k, h * k};
    };

    const gfx::Rect picture_panel = at(18, 44, 152, 386);
    std::optional<gfx::Texture> picture;
    // No text, or a name without a texture, leaves `picture` empty and the paper panel is drawn in
    // its place.
    if (const auto name = chrome::window_text("Tutorial", "Picture"))
        picture = chrome::win(tutorial_picture_name(*name));
    if (picture && picture->width() > 0) {
        const float pw = static_cast<float>(picture->width());
        const float ph = static_cast<float>(picture->height());
        // Fitted to 152 units of width unless that makes it taller than 386, keeping its
        // proportions. A 304 x 600 picture becomes 152 x 300; a 100 x 400 one would be 608 tall,
        // so it is cut to 386 and 96.5 wide, with 27.75 units free on either side.
        const float h = std::min(ph * 152.0f / pw, 386.0f) * k;
        const float wd = h * pw / std::max(ph, 1.0f);
        paint::image(*picture,
                     {picture_panel.x + (picture_panel.w - wd) / 2.0f,
                      picture_panel.y + (picture_panel.h - h) / 2.0f, wd, h},
                     gfx::WHITE);
    } else {
        chrome::surface_alpha(picture_panel, chrome::SurfaceKind::BoxPaper, 0.9f);
        chrome::text_box_sides(picture_panel);
        chrome::text_box_frame(picture_panel);
    }

    const gfx::Rect text_panel = at(182, 44, 396, 386);
    chrome::surface_alpha(text_panel, chrome::SurfaceKind::BoxPaper, 0.9f);
    chrome::text_box_sides(text_panel);
    chrome::text_box_frame(text_panel);

    const std::string text = tutorial_own_or("Tutorial", "Text", WELCOME);
    // Measuring and drawing both happen under this face. Rows measured in another face would break
    // at the wrong places.
    ka_font::with_original_face(ka_font::Face::Body, [&] {
        const float z = std::round(14.0f * k);
        const float width = 356.0f * k;
        // Rows are made one at a time, each 356 units wide: the panel's 396 less 20 on either
        // side. `z` is used for both the glyph widths and the drawing, so the two agree.
        auto stream = ka::markup::markup_rows_by(
            breaks_marked(text), [width](std::size_t) { return width; },
            [z](char32_t ch) { return widgets::glyph_width(ch, z); });
        // Starts 26 units inside the panel and stops 8 short of its bottom; rows beyond that are
        // dropped, as nothing scrolls here. At k = 1 that is 70 to 422 in steps of 18.2, or 20
        // rows.
        float y = w.rect.y + (44.0f + 26.0f) * k;
        const float last = text_panel.y + text_panel.h - 8.0f * k;
        while (const auto row = stream.next()) {
            if (y > last) break;
            widgets::MarkupRow shown;
            shown.text = row->text;
            shown.left = true;
            shown.ragged = true;
            widgets::draw_markup_row_face(static_cast<std::uint8_t>(ka_font::FACE.slot()), shown,
                                          w.rect.x + 202.0f * k, y, width, z,
                                          saves::markup_colour(row->style));
            y += 1.3f * z;
        }
    });

    // The two buttons stand 92 units from the left and right edges of the 594-unit window, and
    // grow in height with the text.
    const gfx::Rect yes = at(92, w.buttons_y, 116, 28.0f * t);
    const gfx::Rect no = at(386, w.buttons_y, 116, 28.0f * t);
    const bool yes_clicked = tutorial_marble_button(yes, tutorial_own_or("Buttons", "Yes", "Yes"));
    const bool no_clicked = tutorial_marble_button(no, tutorial_own_or("Buttons", "No", "No"));
    // Blocked or swallowed input silences the keys alone; the buttons and the window's close still
    // answer.
    const bool keys = !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
    const bool answer_yes =
        yes_clicked || (keys && (widgets::enter_pressed() || input::is_key_pressed(KEY_Y)));
    bool answer_no = false;
    // "Yes" wins when both answers arrive in one frame. Closing the window counts as "No".
    if (!answer_yes)
        answer_no = no_clicked || w.closed ||
                    (keys && (widgets::esc_pressed() || input::is_key_pressed(widgets::keys::N)));
    if (answer_yes || answer_no) audio::cue(audio::Cue::Kind::MenuPress);
    if (answer_yes) return Screen(screens::ClassSelect{*map});
    if (answer_no) return Screen(screens::ScenarioSelect{});
    return std::nullopt;
}

}  // namespace ui::new_game
