/*
 * Draws the ways out of a game, frame by frame, and reports what was chosen. Outside a battle
 * exit_dialog does the work; in a battle battle_exit_dialog picks either that dialog in its
 * simpler look or battle_exit_window, which is laid out in units of a 634 by 516 window. Both take
 * their buttons from a list whose entries carry the choice they stand for, with none meaning
 * cancel. The caller's `restart` flag carries the restart question across frames: a click sets it,
 * the next call asks, and an answer clears it.
 */
#include "ui/games/saves/exit_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/games/saves/question_box.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::saves {

namespace {

constexpr gfx::Color BATTLE_INK{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color WARNING_INK{1.0f, 1.0f, 0.61f, 1.0f};
constexpr gfx::Color VERSION_INK{0.22f, 0.70f, 1.0f, 1.0f};
constexpr gfx::Color WINDOW_INK{1.0f, 1.0f, 155 / 255.0f, 1.0f};
constexpr gfx::Color BOX_SHADE{1.0f, 1.0f, 1.0f, 48 / 255.0f};
// The battle exit window in the older game's pixels.
constexpr float WIN_W = 634;
constexpr float WIN_H = 516;
constexpr std::uint64_t BATTLE_EXIT_CLOSE = 0x4241545845584954ull;  // "BATXEXIT"

// A display::DP above zero selects finger layout: other button widths, narrower gaps and the extra
// Keys button.
bool exit_touch() {
    return display::DP.load() > 0.0f;
}

// Held at 1 or more, so text set smaller than normal never shrinks the buttons or makes the added
// window height negative.
float exit_text_size() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// In Russian the older game's text when it has one, else the catalogue's.
std::string russian_or(std::string_view english, std::string_view section, std::string_view key) {
    // The section and key matter only in Russian; a missing or empty entry there falls through to
    // the translated English text.
    if (i18n::lang() == i18n::Lang::Ru) {
        if (auto own = chrome::window_text(section, key); own && !own->empty()) return *own;
    }
    return std::string(i18n::tr(english));
}

}  // namespace

// Wraps each newline-separated piece by itself, so explicit breaks survive wrapping. "A\n\nB"
// gives three lines when both letters fit: "A", an empty one and "B". The result holds at least
// one line, even for empty text.
std::vector<std::string> paragraph_lines(std::string_view text, float width, float size) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view piece = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::vector<std::string> lines = widgets::wrap(piece, width, size);
        // An empty piece must still take up a line, or the blank lines between paragraphs would
        // vanish and the callers' vertical centring would count too few.
        if (lines.empty()) lines.emplace_back();
        out.insert(out.end(), lines.begin(), lines.end());
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

namespace {

// Centred within the screen less the insets, above the bottom bar.
gfx::Rect placed(float w, float h) {
    // With a height of 600, a top inset of 20, a bar of 30 and a window 250 high, y is (600 - 20 -
    // 30 - 250) / 2 + 20 = 170. A window too tall for that space starts at the top inset instead
    // of above it.
    const display::Insets in = display::safe_insets();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float x = (sw - in.left - in.right - w) / 2 + in.left;
    const float y = std::max(0.0f, (sh - in.top - chrome::bar_height() - h) / 2) + in.top;
    return {x, y, w, h};
}

// An outside tap counts the same as Escape. Neither closes anything while input is blocked or
// already swallowed.
bool escape_closes() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() &&
           (widgets::OUTSIDE_TAP.slot() || widgets::key(widgets::keys::ESCAPE));
}

std::string restart_battle_text() {
    return "^" + std::string(i18n::tr("Do you really want to start this battle again?"));
}

// The restart question over the dialog: the choice once answered.
ExitResult ask_restart(bool& restart, bool in_battle) {
    // Runs on each frame while the question is open. Without an answer `restart` stays true, so
    // the next frame asks again. Either answer clears it; Yes returns the restart choice, while
    // any other answer returns neither a choice nor a close, which leaves the exit dialog
    // standing.
    std::string title;
    std::string text;
    if (in_battle) {
        title = i18n::tr("Restart the battle");
        text = restart_battle_text();
    } else {
        title = russian_or("Restart the game", "MessageBox", "Restart_Title");
        text = "^";
        std::optional<std::string> own;
        if (i18n::lang() == i18n::Lang::Ru) own = chrome::window_text("MessageBox", "Restart_Text");
        text += own && !own->empty()
                    ? *own
                    : std::string(i18n::tr(
                          "Do you really want to start the scenario under way again from the "
                          "beginning?"));
    }
    const std::optional<Answer> answer = question_box(title, text, true);
    if (!answer) return {std::nullopt, false};
    restart = false;
    if (*answer == Answer::Yes) return {ExitChoice::Restart, false};
    return {std::nullopt, false};
}

// Draws picture, version text and message for the non-battle look. A missing picture or an empty
// version text is skipped and the rest keeps its place, since positions come from the window and
// content rectangles.
void app_look_art(const gfx::Rect& win, const gfx::Rect& c, float k, float opx,
                  std::string_view text) {
    ka_font::with_face(ka_font::Face::Body, [&] {
        if (const auto pic = chrome::win("S_Exit_RUS"); pic && pic->width() > 0) {
            const float w = std::min(585 * k, c.w - 4 * k);
            const float natural = w * float(pic->height()) / float(pic->width());
            const float h = std::min(natural, c.h - 4 * k);
            // A picture too tall for the content is cut at the bottom, not squeezed: the source
            // height shrinks by the same ratio as the drawn one. If 400 units are wanted and 300
            // are free, a picture 480 high shows its top 360 rows.
            const float src_h = float(pic->height()) * (natural > 0 ? h / natural : 1.0f);
            paint::image(*pic, {0, 0, float(pic->width()), src_h},
                         {c.x + c.w / 2 - w / 2, c.y + 2 * k, w, h}, gfx::WHITE);
        }
        if (auto version = chrome::window_text("SpecialTexts", "VerInfo");
            version && !version->empty()) {
            chrome::shadow_centered(*version, c.x + c.w / 2, c.y + 95 * k, 15 * k, VERSION_INK);
        }
        const gfx::Rect box{win.x + 18 * opx, win.y + 264 * opx, win.w - 36 * opx, 179 * opx};
        chrome::subtractive([&] { paint::fill(box, BOX_SHADE); });
        chrome::text_box_frame(box);
        const std::vector<std::string> lines = paragraph_lines(text, box.w - 30 * k, 16 * k);
        const float n = float(lines.size());
        // Centres the lines, 18 units apart, in the 179-unit box. With k and opx both 1, five
        // lines leave (179 - 90) / 2 = 44.5 above them; from ten lines on the text no longer fits
        // and the margin stays at 4. The last term moves from the line's top by 0.8 of the text
        // size.
        const float top = box.y + std::max(4 * k, (179 * opx - n * 18 * k) / 2) + 0.8f * 16 * k;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            chrome::shadow_centered(lines[i], box.x + box.w / 2, top + float(i) * 18 * k, 16 * k,
                                    WARNING_INK);
        }
    });
}

// Unlike app_look_art this text isn't centred vertically: it starts 22 units below the content's
// top and grows downward by 16 per line.
void battle_look_text(const gfx::Rect& c, float k, std::string_view text) {
    const std::vector<std::string> lines = paragraph_lines(text, c.w - 30 * k, 13 * k);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        chrome::shadow_centered(lines[i], c.x + c.w / 2, c.y + 22 * k + float(i) * 16 * k, 13 * k,
                                BATTLE_INK);
    }
}

}  // namespace

// Builds the row in display order. Cancel has to stay last, because exit_dialog sets the last
// button of the app look against the right edge. Widths are in units before scaling, and are 0
// outside the app look, where exit_dialog divides the row evenly instead.
std::vector<ExitButton> exit_buttons(bool in_battle, bool app_look, bool can_retreat, bool touch) {
    std::vector<ExitButton> out;
    const auto width = [&](float mouse, float finger) {
        return app_look ? (touch ? finger : mouse) : 0.0f;
    };
    if (!in_battle) {
        out.push_back(
            {russian_or("Quit the game", "ExitGame", "Exit"), ExitChoice::Quit, width(150, 150)});
    }
    out.push_back(
        {russian_or("To the menu", "ExitGame", "ExitToMenu"), ExitChoice::ToMenu, width(150, 150)});
    out.push_back(
        {russian_or("Restart", "ExitGame", "Restart"), ExitChoice::Restart, width(86, 110)});
    if (in_battle && can_retreat) {
        out.push_back({std::string(i18n::tr("Retreat")), ExitChoice::Retreat, width(0, 0)});
    }
    if (touch) out.push_back({std::string(i18n::tr("Keys")), ExitChoice::Keys, width(104, 104)});
    if (app_look)
        out.push_back({std::string(i18n::tr("Photo")), ExitChoice::Photo, width(84, 104)});
    out.push_back({russian_or("Cancel", "Buttons", "Cancel"), std::nullopt, width(84, 84)});
    return out;
}

// Draws one frame and returns its outcome. `restart` is read once into `asking` before the buttons
// are handled, so a click on Restart opens the question on the next call and cannot also count as
// its answer.
ExitResult exit_dialog(std::string_view title, std::string_view text, bool& restart, bool in_battle,
                       bool app_look, bool can_retreat) {
    const float k = chrome::k();
    const float opx = chrome::opx();
    const float g = exit_text_size();
    const bool finger = exit_touch();
    const bool asking = restart;

    // Buttons grown by the text size make the window taller below its
    // message frame.
    const float lift = (app_look ? 33.75f : 30.0f) * k * (g - 1);
    // At k = 1 and text size 1.2 the lift is 33.75 * 0.2 = 6.75 in the app look and 30 * 0.2 = 6
    // in the other, the same amount by which the buttons grow.
    gfx::Rect win;
    if (app_look) {
        if (auto p = window_layout::portrait_game_now(594.375f, 483.75f)) {
            win = {p->x, p->y, p->w, p->h};
        } else {
            win = placed(634 * opx, 516 * opx + lift);
        }
    } else {
        win = placed(560 * k, 250 * k + lift);
    }
    const chrome::Styled styled = chrome::window_styled(win, title, 0, true, {}, 1.0f);
    const gfx::Rect& c = styled.content;
    // The window as at text size 1: the message frame's outlines.
    const gfx::Rect framed{win.x, win.y, win.w, win.h - lift};
    if (app_look) {
        app_look_art(framed, c, k, opx, text);
    } else {
        battle_look_text(c, k, text);
    }

    const std::vector<ExitButton> row = exit_buttons(in_battle, app_look, can_retreat, finger);
    const std::size_t n = row.size();
    std::vector<gfx::Rect> rects(n);
    if (app_look) {
        const float gap = finger ? 4 * k : 5 * k;
        float sum = 0;
        for (const ExitButton& b : row) sum += b.width * k;
        // Widths shrink together when the row is too long, and never stretch. With k = 1 and a
        // window 594.375 wide, the six finger buttons want 702 units, but margins and gaps leave
        // 555.625, so each is drawn at about 0.79 of its width.
        const float s = std::min(1.0f, (win.w - 18.75f * k - gap * float(n - 1)) / sum);
        const float h = 33.75f * k * g;
        // The first part centres a button of normal height in the 56-unit strip at the window's
        // foot. Subtracting the growth then lets an enlarged button extend upward, so its lower
        // edge keeps its distance from the window's bottom.
        const float top = win.y + win.h - (56 * opx + 33.75f * k) / 2 - (h - 33.75f * k);
        float x = win.x + 9.375f * k;
        for (std::size_t i = 0; i < n; ++i) {
            const float w = row[i].width * k * s;
            rects[i] = {i + 1 == n ? win.x + win.w - 9.375f * k - w : x, top, w, h};
            x += w + gap;
        }
    } else {
        const float gap = finger ? 4 * k : 10 * k;
        // Equal shares: four buttons in a content 560 wide at k = 1 with mouse gaps get (560 - 20
        // - 30) / 4 = 127.5 each.
        const float w = (c.w - 20 * k - float(n - 1) * gap) / float(n);
        const float h = 30 * k * g;
        const float top = c.y + c.h - 12 * k - h;
        for (std::size_t i = 0; i < n; ++i)
            rects[i] = {c.x + 10 * k + float(i) * (w + gap), top, w, h};
    }

    std::optional<ExitChoice> choice;
    bool cancelled = false;
    bool restart_clicked = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Read anew for each button: all are disabled while the question is open, and those after
        // Restart are disabled as soon as it is clicked.
        const bool enabled = !restart;
        const widgets::ButtonFlags flags = widgets::button_state(rects[i], enabled);
        if (app_look && finger) {
            chrome::marble_button_wrapped(rects[i], row[i].label, enabled, flags.down);
        } else {
            chrome::marble_frame(rects[i], enabled, flags.down, flags.hovered);
            chrome::button_label(rects[i], row[i].label,
                                 enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED);
        }
        if (!flags.clicked || !enabled) continue;
        if (!row[i].choice) {
            cancelled = true;
        } else if (*row[i].choice == ExitChoice::Restart) {
            restart = true;
            restart_clicked = true;
        } else {
            choice = row[i].choice;
        }
    }
    if (app_look) {
        chrome::steel_outline(
            {win.x + 2 * opx, framed.y + framed.h - 56 * opx, win.w - 4 * opx, 2 * opx}, opx, 2,
            1.0f);
        chrome::steel_outline(
            {win.x + 4 * opx, win.y + 31 * opx, win.w - 8 * opx, framed.h - 89 * opx}, opx, 1,
            1.0f);
    }

    // The question goes last so that it is drawn over the finished dialog. Returning here also
    // ignores the close button and Escape for the dialog itself while the question is open.
    if (asking) return ask_restart(restart, in_battle);
    if (restart_clicked) return {std::nullopt, false};
    return {choice, cancelled || styled.closed || escape_closes()};
}

// Fits the row into 634 units, giving up the least noticeable room first: gaps, then margins, then
// width beyond what labels need, then the widths themselves. Mouse widths 160, 128, 128, 96 and 96
// total 660 with gaps and margins; gaps drop to 4, margins to 5, and the row is exactly 634.
// `least` needs an entry for every one in `start`.
ExitRow fit_exit_row(const std::vector<float>& start, const std::vector<float>& least, bool touch) {
    ExitRow row;
    const std::size_t n = start.size();
    row.widths.resize(n);
    for (std::size_t i = 0; i < n; ++i) row.widths[i] = std::max(start[i], least[i]);
    row.gap = touch ? 4 : 8;
    row.margin = 10;
    const float gaps_n = n > 1 ? float(n - 1) : 0.0f;
    const auto sum = [&] { return std::accumulate(row.widths.begin(), row.widths.end(), 0.0f); };
    const auto total = [&] { return sum() + row.gap * gaps_n + 2 * row.margin; };
    if (total() <= WIN_W) return row;
    // The 20 is both margins at full size. A single button has no gaps, and the check keeps it
    // from dividing by zero.
    if (n > 1) row.gap = std::max((WIN_W - sum() - 20) / gaps_n, touch ? 2.0f : 4.0f);
    if (total() > WIN_W)
        row.margin = std::clamp((WIN_W - sum() - row.gap * gaps_n) / 2, 4.0f, 10.0f);
    if (total() <= WIN_W) return row;
    const float excess = total() - WIN_W;
    float spare = 0;
    for (std::size_t i = 0; i < n; ++i) spare += row.widths[i] - least[i];
    // Each button gives in proportion to its own slack, so none falls below its least width. With
    // an excess of 26 and a spare of 52, every button loses half its slack.
    if (spare >= excess && spare > 0) {
        for (std::size_t i = 0; i < n; ++i)
            row.widths[i] -= excess * (row.widths[i] - least[i]) / spare;
    } else {
        // Here even the least widths don't fit, so all are scaled by one factor and may end up
        // narrower than their labels ask.
        const float f = (WIN_W - 2 * row.margin - row.gap * gaps_n) / sum();
        for (float& w : row.widths) w *= f;
    }
    return row;
}

// With a mouse the last button sits against the right margin; with touch it simply follows the
// others. Widths 160, 128, 96, 96 with gap 8 and margin 10 start at 10, 178, 314 and, for the
// mouse, 634 - 10 - 96 = 528 instead of 418.
std::vector<float> exit_row_lefts(const ExitRow& row, bool touch) {
    std::vector<float> out;
    float x = row.margin;
    for (std::size_t i = 0; i < row.widths.size(); ++i) {
        const bool last = i + 1 == row.widths.size();
        out.push_back(!touch && last ? WIN_W - row.margin - row.widths[i] : x);
        x += row.widths[i] + row.gap;
    }
    return out;
}

// Mouse widths start from the button pictures, or from the fixed numbers when a picture is
// missing; touch widths are fixed. They are only starting values for fit_exit_row. Cancel stays
// last for exit_row_lefts.
std::vector<BattleExitButton> battle_exit_buttons(bool can_retreat, bool touch) {
    const auto art_w = [](std::string_view art, float fallback) {
        std::string name(art);
        name += "Up";
        const auto pic = chrome::win(name);
        return pic ? float(pic->width()) : fallback;
    };
    const float w3 = art_w("Btn3", 160);
    const float w2 = art_w("Btn2", 128);
    const float w1 = art_w("Btn1", 96);
    std::vector<BattleExitButton> out;
    out.push_back({"Btn3", russian_or("To the menu", "ExitGame", "ExitToMenu"), ExitChoice::ToMenu,
                   touch ? 150 : w3});
    out.push_back({"Btn2", russian_or("Restart", "ExitGame", "Restart"), ExitChoice::Restart,
                   touch ? 110 : w2});
    if (can_retreat) {
        out.push_back(
            {"Btn2", std::string(i18n::tr("Retreat")), ExitChoice::Retreat, touch ? 110 : w2});
    }
    out.push_back(
        {"Btn2", std::string(i18n::tr("Battle code")), ExitChoice::BattleCode, touch ? 84 : w1});
    if (touch) out.push_back({"Btn2", std::string(i18n::tr("Keys")), ExitChoice::Keys, 104});
    out.push_back(
        {"Btn1", russian_or("Cancel", "Buttons", "Cancel"), std::nullopt, touch ? 84 : w1});
    return out;
}

// The environment variable forces the simpler look only with the exact value "plain"; otherwise
// the presence of the S_Battle picture decides.
bool battle_exit_plain() {
    const char* scene = std::getenv("MORVEK_SCENE_BATTLE_EXIT");
    if (scene && std::string_view(scene) == "plain") return true;
    return !chrome::win("S_Battle").has_value();
}

ExitResult battle_exit_dialog(bool& restart, bool can_retreat,
                              const std::optional<std::string>& notice) {
    // Both looks stand over the battle.
    widgets::window_drawn();
    // Declared before exit_scale() is called and alive until the function returns, so it spans the
    // drawing of both looks.
    window_layout::KeepScale keep;
    (void)window_layout::exit_scale();
    const std::string title = russian_or("Ways out of the battle", "ExitBattle", "Title");
    // The line after the blank one serves battle_exit_window as its measure for the text size, so
    // a translation has to keep the same newlines. `notice` is passed only to that window.
    const std::string_view warning = i18n::tr(
        "Attention!\n\nYou cannot go back to the map without finishing the battle!\nTo stop the "
        "game under way, leave to the main menu (the game is not saved), or start this battle "
        "again (restart).");
    if (battle_exit_plain()) return exit_dialog(title, warning, restart, true, false, can_retreat);
    return ka_font::detail::with_slot(ka_font::NATIVE_METRICS, false, [&] {
        return battle_exit_window(title, warning, restart, can_retreat, notice);
    });
}

ExitResult battle_exit_window(std::string_view title, std::string_view warning, bool& restart,
                              bool can_retreat, const std::optional<std::string>& notice) {
    const float k = chrome::k();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float bar = chrome::bar_height();
    // Screen pixels per window unit, limited by both width and height. At k = 1 on a large screen
    // it is 0.9375, making the window 594.375 by 483.75; on a screen 400 wide it is at most 388 /
    // 634, about 0.61.
    const float u = std::min({0.9375f * k, (sw - 12) / WIN_W, (sh - bar - 4) / WIN_H});
    const bool finger = exit_touch();
    const bool asking = restart;
    const float g = exit_text_size();

    const auto art_h = [](std::string_view art) {
        std::string name(art);
        name += "Up";
        const auto pic = chrome::win(name);
        return pic ? float(pic->height()) : 36.0f;
    };

    const display::Insets in = display::safe_insets();
    const float x = std::floor((sw - in.left - in.right - WIN_W * u) / 2 + in.left);
    const float y =
        std::max(2.0f, std::floor(std::max(0.0f, (sh - in.top - bar - WIN_H * u) / 2) + in.top));
    const gfx::Rect win{x, y, WIN_W * u, WIN_H * u};
    const bool closed_frame = chrome::battle_exit_frame(win, title, u, BATTLE_EXIT_CLOSE);

    if (const auto pic = chrome::win("S_Battle")) {
        // Only the drawn size is capped, to the area inside the outlines; no source part is chosen
        // as in app_look_art.
        paint::image(*pic,
                     {x + 5 * u, y + 32 * u, std::min(float(pic->width()), 624.0f) * u,
                      std::min(float(pic->height()), 479.0f) * u},
                     gfx::WHITE);
    }
    chrome::steel_outline(win, u, 2, 1.0f);
    chrome::steel_outline({x + 2 * u, y + 27 * u, 630 * u, 2 * u}, u, 2, 1.0f);
    chrome::steel_outline({x + 2 * u, y + 460 * u, 630 * u, 2 * u}, u, 2, 1.0f);
    chrome::steel_outline({x + 4 * u, y + 31 * u, 626 * u, 427 * u}, u, 1, 1.0f);

    const gfx::Rect box{x + 18 * u, y + 264 * u, 598 * u, 179 * u};
    chrome::subtractive([&] { paint::fill(box, BOX_SHADE); });
    chrome::silver_frame(box, 1.0f);
    const auto corner = [&](std::string_view name, bool right, bool down) {
        const auto pic = chrome::win(name);
        if (!pic) return;
        const float w = float(pic->width()) * u;
        const float h = float(pic->height()) * u;
        paint::image(*pic,
                     {right ? box.x + box.w - w : box.x, down ? box.y + box.h - h : box.y, w, h},
                     gfx::WHITE);
    };
    corner("Corner_Frame-LU", false, false);
    corner("Corner_Frame-RU", true, false);
    corner("Corner_Frame-LD", false, true);
    corner("Corner_Frame-RD", true, true);

    ka_font::with_face(ka_font::Face::Body, [&] {
        const float base = ka_font::with_current([](const ka_font::BitmapFont& f) {
                               return f.cap_height;
                           }).value_or(11.0f);
        const float s0 = u * base / 0.72f;
        // Picks out the text between the second and third newline, or up to the end if there is no
        // third. With fewer than two newlines it stays empty.
        std::string_view third;
        if (const std::size_t a = warning.find('\n'); a != std::string_view::npos) {
            if (const std::size_t b = warning.find('\n', a + 1); b != std::string_view::npos) {
                const std::size_t c = warning.find('\n', b + 1);
                third = warning.substr(b + 1, c == std::string_view::npos ? c : c - b - 1);
            }
        }
        // The size is fitted to that one line of the warning even when a notice is shown, so the
        // text size doesn't change with the notice; longer lines are wrapped.
        const float s = widgets::fit_size(third, (598 - 40) * u, s0);
        const std::string_view shown = notice ? std::string_view(*notice) : warning;
        const std::vector<std::string> lines = paragraph_lines(shown, (598 - 40) * u, s);
        const float n = float(lines.size());
        const float top = box.y + std::max(4.0f, (179 - 18 * n) / 2) * u + 0.8f * s;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            chrome::shadow_centered(lines[i], box.x + box.w / 2, top + float(i) * 18 * u, s,
                                    WINDOW_INK);
        }
    });

    const std::vector<BattleExitButton> row = battle_exit_buttons(can_retreat, finger);
    std::vector<float> start;
    std::vector<float> least;
    for (const BattleExitButton& b : row) {
        const float h = art_h(b.art) * u;
        // The label is sized against the full window width, so only the button's height, enlarged
        // by the text size, bears on it; the final button width isn't known yet.
        const float size = chrome::button_label_size({0, 0, WIN_W * u, h * g}, b.label);
        const float measured = ka_font::with_face(ka_font::Face::Body, [&] {
            return widgets::measure(b.label, ka_font::native_size(ka_font::Face::Body, size)).width;
        });
        start.push_back(b.start);
        // Back from screen pixels to window units, plus 12 of room: a label 75 pixels wide at u =
        // 0.9375 needs 80 + 12 = 92.
        least.push_back(measured / u + 12);
    }
    const ExitRow fit = fit_exit_row(start, least, finger);
    const std::vector<float> lefts = exit_row_lefts(fit, finger);
    const float h1 = art_h("Btn1");
    // Centres a Btn1 in the 56-unit strip below 460; at a height of 36 it starts at 470. The whole
    // row shares this top.
    const float top = y + (460 + (56 - h1) / 2) * u;
    std::optional<ExitChoice> choice;
    bool cancelled = false;
    bool restart_clicked = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const gfx::Rect r{x + lefts[i] * u, top, fit.widths[i] * u, art_h(row[i].art) * u};
        // Buttons stop responding while the question is open and, within the same pass, after
        // Restart is clicked, so one frame can't yield both a restart and a later button's choice.
        const bool live = !asking && !restart;
        const bool hovered = live && !widgets::BLOCKED.slot() && widgets::mouse_in(r);
        const bool pressed = hovered && input::is_mouse_button_down(input::Button::Left);
        chrome::defeat_button_art(r, row[i].art, row[i].label, pressed);
        if (!hovered || !widgets::clicked()) continue;
        if (!row[i].choice) {
            cancelled = true;
        } else if (*row[i].choice == ExitChoice::Restart) {
            restart = true;
            restart_clicked = true;
        } else {
            choice = row[i].choice;
        }
    }

    // Same course as ask_restart: no answer keeps the flag for the next frame, and an answer
    // clears it. Only Yes hands back a choice, and the window's own close requests are passed over
    // meanwhile.
    if (asking) {
        const std::optional<Answer> answer =
            question_box(i18n::tr("Restart the battle"), restart_battle_text(), true);
        if (!answer) return {std::nullopt, false};
        restart = false;
        return {*answer == Answer::Yes ? std::optional(ExitChoice::Restart) : std::nullopt, false};
    }
    if (restart_clicked) return {std::nullopt, false};
    return {choice, cancelled || closed_frame || escape_closes()};
}

}  // namespace ui::saves
