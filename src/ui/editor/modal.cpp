// The editor's modal windows: the common frame and foot buttons, New map,
// Open a map, Save as, Please confirm, Map check and the test play's hero
// choice, and the hosts of the scenario settings and events windows.
#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/files.h"
#include "editor/validate/validate.h"
#include "ka/install.h"
#include "runtime/i18n.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/editor/events_window.h"
#include "ui/editor/form.h"
#include "ui/editor/palette_panel.h"
#include "ui/editor/screen.h"
#include "ui/editor/settings.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/number_field.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor {

namespace {

// Black at 0.55 opacity: `window` lays it over the whole screen, so 45 percent of the map's
// brightness still shows behind the open window.
constexpr gfx::Color DIM{0.0f, 0.0f, 0.0f, 0.55f};
constexpr gfx::Color WINDOW{0.10f, 0.095f, 0.09f, 0.98f};
constexpr gfx::Color TITLE{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color LABEL{0.93f, 0.90f, 0.82f, 1.0f};
constexpr gfx::Color HINT{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color RED{0.9f, 0.16f, 0.22f, 1.0f};
constexpr gfx::Color ERROR_ROW{1.0f, 0.5f, 0.45f, 1.0f};
constexpr gfx::Color LIT{0.30f, 0.25f, 0.15f, 1.0f};
constexpr gfx::Color BAR{0.26f, 0.21f, 0.14f, 1.0f};
constexpr gfx::Color BAR_HOVER{0.45f, 0.35f, 0.20f, 1.0f};

// Never below 1, so the `(s - 1.0f)` terms in the window heights only add room. At scale 1.5 the
// New map window is 330 + 68 * 0.5 = 364 high.
float window_scale() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// The left and top edges count as inside, the right and bottom ones do not, so two rectangles that
// touch never both claim a point.
bool in_rect(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// Drops spaces, tabs and line ends at both ends and keeps those inside. Once a first non-blank is
// found the second search must succeed too, so `last` needs no check of its own.
std::string trim_blank(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// The dimmed screen and the window of this size with its title; its rectangle.
gfx::Rect window(float w, float h, std::string_view title) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    paint::fill({0.0f, 0.0f, sw, sh}, DIM);
    // Centred both ways, but the top never rises above 10, which keeps the title on screen when
    // the window is about as tall as the screen: a height of 400 on a screen 400 high gives 10,
    // not 0.
    const gfx::Rect r{(sw - w) / 2.0f, std::max((sh - h) / 2.0f, 10.0f), w, h};
    paint::fill(r, WINDOW);
    paint::outline(r, 2.0f, TITLE);
    widgets::text(title, r.x + 20.0f, r.y + 32.0f,
                  ka_font::native_size(ka_font::FACE.slot(), 22.0f), TITLE);
    return r;
}

// The foot button of `slot` (0 the rightmost).
bool foot(gfx::Rect r, int slot, std::string_view label, bool enabled = true,
          std::source_location where = std::source_location::current()) {
    // Slots run from right to left, each 120 * s wide with a gap of 10. In a window 560 wide at
    // scale 1, slot 0 starts 420 from the left edge and slot 1 starts 290. The default `where` is
    // evaluated at the caller, so `button` receives the place of the `foot` call and not of the
    // line below.
    const float s = window_scale();
    const float x0 = r.x + r.w - 20.0f - 120.0f * s;
    const float x = x0 - static_cast<float>(slot) * (120.0f * s + 10.0f);
    return widgets::button(x, r.y + r.h - 14.0f - 40.0f * s, 120.0f * s, 40.0f * s, label, enabled,
                           where);
}

// Escape counts only with no focused field and no open list.
bool escape() {
    // A focused field or an open list therefore holds Escape back from the window: the same key
    // press cannot count here as closing it until both slots are empty.
    return !widgets::FOCUS.slot() && !widgets::POPUP.slot() && widgets::esc_pressed();
}

// The wheel over `list` moves `scroll` two rows, kept within the last page.
void wheel_scroll(std::size_t& scroll, gfx::Rect list, std::size_t count, std::size_t shown) {
    if (in_rect(widgets::pointer(), list)) {
        const float notches = input::mouse_wheel().y;
        // `scroll` is unsigned, so it is compared before the subtraction; from row 1 it goes to 0
        // instead of wrapping round to a huge index.
        if (notches > 0.0f) scroll = scroll >= 2 ? scroll - 2 : 0;
        if (notches < 0.0f) scroll += 2;
    }
    // Runs on every call, wheel or not, so a list that has become shorter also pulls `scroll`
    // back. With 30 rows and 12 shown the limit is 18: 17 plus 2 gives 19 and ends at 18. A list
    // that fits whole stays at 0.
    scroll = std::min(scroll, count > shown ? count - shown : 0);
}

void cut_row(std::string& text, float width, float size) {
    // Measures again after each cut, and stops at the empty string even if nothing fits the width.
    while (!text.empty() && widgets::measure(text, size).width > width) {
        // Cuts a whole UTF-8 character at a time. Continuation bytes have the top bits 10, so
        // `end` steps back over them to the lead byte; for the bytes C3 A9 both go at once.
        // Cutting a single byte could leave a broken character at the end.
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.erase(end);
    }
}

// Draws one window for one frame and handles its input, with one call operator for each kind of
// window. Each edits its state in place through the reference; clearing `keep` closes the window,
// and `out` is what `modal_frame` returns to its caller.
struct Frame {
    EditorScreen& screen;
    const ka_art::KaArt* art;
    bool keep = true;
    EditorAction out = action::Stay{};

    void guarded(Then then) {
        // The window closes whether or not the action goes ahead at once. Only a true result from
        // the screen turns `out` into an exit; otherwise it stays as it was.
        keep = false;
        if (screen.guarded(std::move(then))) out = action::Exit{};
    }

    void operator()(modal::NewMap& m) {
        const float s = window_scale();
        const gfx::Rect r = window(560.0f, 330.0f + 68.0f * (s - 1.0f), i18n::tr("New map"));
        widgets::text_fit(i18n::tr("Size"), r.x + 20.0f, r.y + 70.0f, 86.0f, 17.0f, LABEL);
        constexpr std::uint32_t SIZES[] = {50, 100, 200};
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::string label =
                i < 3 ? std::to_string(SIZES[i]) + " x " + std::to_string(SIZES[i])
                      : std::string(i18n::tr("Custom"));
            if (widgets::toggle_button(r.x + 110.0f + 94.0f * static_cast<float>(i), r.y + 52.0f,
                                       88.0f, 28.0f * s, label, m.preset == i)) {
                // Presets 0 to 2 index `SIZES` and 3 is the custom size. Choosing 3 leaves width
                // and height alone, so the two number fields start from the last preset, for
                // example 200 by 200.
                m.preset = i;
                if (i < 3) m.width = m.height = SIZES[i];
            }
        }
        const float y1 = r.y + 52.0f + 28.0f * s + 12.0f;
        if (m.preset == 3) {
            widgets::text_fit(i18n::tr("Width"), r.x + 20.0f, y1 + 18.0f, 86.0f, 17.0f, LABEL);
            const auto w =
                widgets::number_field("new:w", r.x + 110.0f, y1, 150.0f, m.width, 10, 800);
            if (w.changed) m.width = static_cast<std::uint32_t>(w.value);
            widgets::text_fit(i18n::tr("Height"), r.x + 270.0f, y1 + 18.0f, 76.0f, 17.0f, LABEL);
            const auto h =
                widgets::number_field("new:h", r.x + 350.0f, y1, 150.0f, m.height, 10, 800);
            if (h.changed) m.height = static_cast<std::uint32_t>(h.value);
        }
        // Counted from `y1` whether or not the custom fields are drawn, so the ground row does not
        // jump when the preset changes.
        const float y2 = y1 + 40.0f;
        widgets::text_fit(i18n::tr("Ground"), r.x + 20.0f, y2 + 18.0f, 86.0f, 17.0f, LABEL);
        std::vector<widgets::PopupItem> grounds;
        for (std::uint8_t g = 0; g < 16; ++g)
            grounds.push_back({g, std::string(i18n::tr(palette_panel::surface_name(g)))});
        const auto pick =
            widgets::dropdown("new:fill", r.x + 110.0f, y2, 240.0f, m.ground, grounds);
        // The range is checked before the value is narrowed to a byte; without that, 256 would
        // turn into 0 and silently choose the first ground.
        if (pick.changed && pick.value >= 0 && pick.value < 16)
            m.ground = static_cast<std::uint8_t>(pick.value);
        // `foot` both draws the button and reports its click. That is why it stands before
        // `escape()` in the test below: the other way round, `||` would skip drawing Cancel in the
        // frame Escape is pressed.
        if (foot(r, 1, i18n::tr_ctx("button", "Create"))) {
            guarded(then::New{m.width, m.height, m.ground});
        } else if (foot(r, 0, i18n::tr_ctx("button", "Cancel")) || escape()) {
            keep = false;
        }
    }

    void operator()(modal::Open& m) {
        const float s = window_scale();
        const float sw = frame_state::screen_w();
        const float sh = frame_state::screen_h();
        const gfx::Rect r = window(std::min(sw - 40.0f, 720.0f), std::max(sh - 100.0f, 300.0f),
                                   i18n::tr("Open a map"));
        // Rebuilt every frame with the game's maps first and the user's after them; `m.scroll` is
        // an index into this joined list. Either source may be absent.
        std::vector<std::pair<std::string, std::string>> entries;
        if (art) {
            for (const auto& e : art->install.maps)
                entries.emplace_back(i18n::fill(i18n::tr("Game: {name}"), {{"name", e.name}}),
                                     e.path.string());
        }
        if (screen.user_maps) {
            for (const auto& e : ::editor::files::list_dir(*screen.user_maps))
                entries.emplace_back(i18n::fill(i18n::tr("Yours: {name}"), {{"name", e.name}}),
                                     e.path.string());
        }
        const gfx::Rect list{r.x + 20.0f, r.y + 48.0f, r.w - 40.0f, r.h - 190.0f};
        const float pitch = 24.0f * s + 2.0f;
        // Only whole rows count. At scale 1 a window 700 high leaves a list of 510, and 510 / 26
        // gives 19 rows. The floor of 0 comes before the cast because a negative float has no
        // defined value as an unsigned integer.
        const auto shown = static_cast<std::size_t>(std::max(list.h / pitch, 0.0f));
        wheel_scroll(m.scroll, list, entries.size(), shown);
        // Filled by a click on a row or by the Open file button, and acted on once, after
        // everything has been drawn. It holds its own copy of the path.
        std::optional<std::string> taken;
        if (entries.empty()) {
            const auto lines = widgets::wrap(
                i18n::tr("No maps found. Set MORVEK_KA_DIR for the game's maps, or type a path "
                         "below."),
                list.w, 16.0f);
            for (std::size_t i = 0; i < lines.size(); ++i)
                widgets::text(lines[i], r.x + 20.0f, r.y + 68.0f + 20.0f * static_cast<float>(i),
                              16.0f, HINT);
        }
        for (std::size_t j = 0; j < shown && m.scroll + j < entries.size(); ++j) {
            const auto& [label, path] = entries[m.scroll + j];
            const gfx::Rect row{list.x, list.y + pitch * static_cast<float>(j), list.w, 24.0f * s};
            const bool over = widgets::mouse_in(row);
            paint::fill(row, over ? BAR_HOVER : BAR);
            paint::outline(row, 1.0f, HINT);
            widgets::compact_label(label, row, 2, LABEL);
            if (over && widgets::clicked()) taken = path;
        }
        widgets::text_fit(i18n::tr("Or a file:"), r.x + 20.0f, r.y + r.h - 92.0f, 86.0f, 17.0f,
                          LABEL);
        widgets::text_field_sized("open:path", r.x + 110.0f, r.y + r.h - 110.0f, r.w - 130.0f,
                                  26.0f, m.path, false, 17.0f);
        // The field keeps the text as typed; only this copy is trimmed. A field of nothing but
        // blanks leaves Open file disabled.
        const std::string path = trim_blank(m.path);
        if (foot(r, 1, i18n::tr_ctx("button", "Open file"), !path.empty())) taken = path;
        if (taken) {
            guarded(then::Open{*taken});
        } else if (foot(r, 0, i18n::tr_ctx("button", "Cancel")) || escape()) {
            keep = false;
        }
    }

    void operator()(modal::SaveAs& m) {
        const float s = window_scale();
        const gfx::Rect r = window(620.0f, 260.0f + 40.0f * (s - 1.0f), i18n::tr("Save as"));
        const std::string folder = screen.user_maps ? screen.user_maps->string()
                                                    : std::string(i18n::tr("(no data folder)"));
        widgets::text_fit(
            i18n::fill(i18n::tr("Into your maps folder: {folder}"), {{"folder", folder}}),
            r.x + 20.0f, r.y + 58.0f, r.w - 40.0f, 15.0f, HINT);
        widgets::text_fit(i18n::tr("Map name:"), r.x + 20.0f, r.y + 92.0f, 116.0f, 17.0f, LABEL);
        widgets::text_field_sized("saveas:name", r.x + 140.0f, r.y + 76.0f, r.w - 160.0f, 26.0f,
                                  m.name, false, 17.0f);
        const auto lines = widgets::wrap(
            i18n::tr(
                "Use \"Save to game folder\" in the toolbar to put it where the game finds it."),
            r.w - 40.0f, 15.0f);
        for (std::size_t i = 0; i < lines.size(); ++i)
            widgets::text(lines[i], r.x + 20.0f, r.y + 132.0f + 18.0f * static_cast<float>(i),
                          15.0f, HINT);
        // Enter saves just like the button, except while a list is open.
        const bool enter = !widgets::POPUP.slot() && widgets::enter_pressed();
        if (foot(r, 1, i18n::tr_ctx("button", "Save")) || enter) {
            keep = false;
            // The name field may still hold the focus when Enter saves, and `escape()` reports
            // nothing while a field is focused.
            widgets::clear_focus();
            screen.save(m.name, false, {});
        } else if (foot(r, 0, i18n::tr_ctx("button", "Cancel")) || escape()) {
            keep = false;
        }
    }

    void operator()(modal::Confirm& m) {
        const float s = window_scale();
        // A question longer than four lines makes the window taller, up to
        // the screen's height.
        const auto lines = widgets::wrap(m.question, 560.0f - 40.0f, 18.0f);
        // Four lines fit the basic height and each further one adds 22. Seven lines at scale 1 add
        // 66, making the window 266 high.
        const float more = 22.0f * static_cast<float>(std::max<std::size_t>(lines.size(), 4) - 4);
        const float h = std::min(200.0f + 40.0f * (s - 1.0f) + more,
                                 std::max(frame_state::screen_h() - 20.0f, 200.0f));
        const gfx::Rect r = window(560.0f, h, i18n::tr("Please confirm"));
        // Turns the final height back into a number of lines, since the screen may have capped it.
        // At scale 1 a height of 266 gives 4 + 3 = 7 lines; capped to 220 it gives 4, and the loop
        // leaves out the rest.
        const std::size_t room =
            4 + static_cast<std::size_t>((h - 200.0f - 40.0f * (s - 1.0f)) / 22.0f);
        for (std::size_t i = 0; i < lines.size() && i < room; ++i)
            widgets::text(lines[i], r.x + 20.0f, r.y + 64.0f + 22.0f * static_cast<float>(i), 18.0f,
                          LABEL);
        if (foot(r, 1, i18n::tr_ctx("button", "Yes"))) {
            const Then then = m.then;
            keep = false;
            // The answer is yes, so the window behind the question must not come back. It is
            // dropped before `run`, so that anything `run` may put there is not wiped afterwards.
            screen.asked_over.reset();
            if (screen.run(then)) out = action::Exit{};
        } else if (foot(r, 0, i18n::tr_ctx("button", "Cancel")) || escape()) {
            keep = false;
            screen.status = std::string(i18n::tr("Cancelled."));
            // The window the question stood over comes back as it was.
            if (screen.asked_over) {
                // `modal_frame` emptied `screen.modal` before this call, and with `keep` false it
                // leaves alone what is set here, so the earlier window is drawn again from the
                // next frame. Moving the content out does not empty `asked_over` itself, hence the
                // reset.
                screen.modal = std::move(*screen.asked_over);
                screen.asked_over.reset();
            }
        }
    }

    void operator()(modal::Check& m) {
        const float s = window_scale();
        const float sw = frame_state::screen_w();
        const float sh = frame_state::screen_h();
        const gfx::Rect r = window(std::min(sw - 40.0f, 720.0f), std::max(sh - 100.0f, 300.0f),
                                   i18n::tr("Map check"));
        const auto& issues = screen.issues;
        const auto errors =
            static_cast<std::size_t>(std::count_if(issues.begin(), issues.end(), [](const auto& i) {
                return i.severity == ::editor::validate::Severity::Error;
            }));
        const std::string summary =
            issues.empty()
                ? std::string(i18n::tr("No problems found."))
                : i18n::fill(i18n::tr("Errors: {errors}, warnings: {warnings}. Errors block "
                                      "saving. Click one to go there."),
                             {{"errors", errors}, {"warnings", issues.size() - errors}});
        widgets::text_fit(summary, r.x + 20.0f, r.y + 58.0f, r.w - 40.0f, 16.0f,
                          errors > 0 ? RED : LABEL);
        const gfx::Rect list{r.x + 20.0f, r.y + 72.0f, r.w - 40.0f, r.h - 90.0f - 40.0f * s};
        // Rows are 24 apart at any text scale, while `list` above gives up 40 * s to the Close
        // button. A window 600 high at scale 1 leaves 470, so 19 rows.
        const auto shown = static_cast<std::size_t>(std::max(list.h / 24.0f, 0.0f));
        wheel_scroll(m.scroll, list, issues.size(), shown);
        // The place is copied out and followed only after the loop, because `issue` refers into
        // `screen.issues` and `go_to` receives the whole screen.
        std::optional<::editor::validate::Place> go;
        for (std::size_t j = 0; j < shown && m.scroll + j < issues.size(); ++j) {
            const auto& issue = issues[m.scroll + j];
            const float top = list.y + 24.0f * static_cast<float>(j);
            const gfx::Rect row{r.x + 20.0f, top, r.w - 40.0f, 22.0f};
            const bool over = widgets::mouse_in(row);
            if (over) paint::fill(row, LIT);
            std::string text = ::editor::validate::display(issue);
            // The text starts 4 inside the row, so a width of `r.w - 50` ends it 6 short of the
            // row's right edge.
            cut_row(text, r.w - 50.0f, 15.0f);
            widgets::text(
                text, r.x + 24.0f, top + 16.0f, 15.0f,
                issue.severity == ::editor::validate::Severity::Error ? ERROR_ROW : LABEL);
            if (over && widgets::clicked()) go = issue.place;
        }
        if (go) {
            keep = false;
            screen.go_to(*go);
        } else if (foot(r, 0, i18n::tr_ctx("button", "Close")) || escape()) {
            keep = false;
        }
    }

    void operator()(modal::TestPlay&) {
        const float s = window_scale();
        const gfx::Rect r =
            window(560.0f, 230.0f + 84.0f * (s - 1.0f), i18n::tr("Test play: choose the hero"));
        widgets::text_fit(screen.install_names
                              ? i18n::tr("With your install's units and rules.")
                              : i18n::tr("Without an install: the built-in demo's units."),
                          r.x + 20.0f, r.y + 60.0f, r.w - 40.0f, 16.0f, HINT);
        widgets::text_fit(i18n::tr("Esc > Main menu in the game comes back here."), r.x + 20.0f,
                          r.y + 80.0f, r.w - 40.0f, 16.0f, HINT);
        const char* const heroes[] = {"Knight", "Archmage", "Ranger"};
        // The position in `heroes` is also the class number given to `start_test_play`, so the
        // order of the names matters. The names double as translation keys.
        for (std::uint8_t c = 0; c < 3; ++c) {
            if (widgets::button(r.x + 20.0f + 170.0f * static_cast<float>(c), r.y + 102.0f, 160.0f,
                                44.0f * s, i18n::tr_ctx("button", heroes[c]), true)) {
                keep = false;
                out = screen.start_test_play(c);
                // `out` already holds the result, so the foot button and Escape are not looked at
                // in this frame.
                return;
            }
        }
        if (foot(r, 0, i18n::tr_ctx("button", "Cancel")) || escape()) keep = false;
    }

    void operator()(modal::Settings&) {
        // The install's names are used when there are any, otherwise the screen's own.
        settings::SettingsAction act =
            settings::window(screen.settings_state, screen.doc.scenario,
                             screen.install_names ? *screen.install_names : screen.names);
        if (auto* apply = std::get_if<settings::action::Apply>(&act)) {
            std::optional<std::string> key;
            // An empty label becomes no key at all instead of an empty one. Applying leaves the
            // window open, since `keep` is not touched.
            if (!apply->label.empty()) key = std::move(apply->label);
            screen.apply(std::move(apply->command), std::move(key));
        } else if (const auto* pick = std::get_if<settings::action::PickStart>(&act)) {
            // Closes the window so the map can be clicked; the chosen class travels in the tool
            // until then.
            keep = false;
            screen.tools.tool = ::editor::tools::tool::HeroStart{pick->hero_class};
            screen.status = std::string(i18n::tr("Click the hero's start cell on the map."));
        } else if (std::holds_alternative<settings::action::Close>(act)) {
            keep = false;
        }
    }
    // The window sets the slot itself: open, empty or a question.
    void operator()(modal::Events&) {
        // With `keep` false, `modal_frame` does not put the old state back over whatever
        // `events::window` leaves in `screen.modal`; if it leaves nothing, the window is closed.
        keep = false;
        events::window(screen);
    }
};

}  // namespace

// Runs the open window for one frame. The caller has to act on the returned value; with no window
// open it is always `Stay`.
EditorAction modal_frame(EditorScreen& screen, const ka_art::KaArt* art) {
    if (!screen.modal) return action::Stay{};
    // Every window of the editor stands over its map here.
    widgets::window_drawn();
    // The window's state is taken out for its frame; an action it starts may
    // open another window, so it closes itself first.
    Modal m = std::move(*screen.modal);
    // A moved-from optional still counts as holding a value. Without this reset the check after
    // the visit would always find a window there and never put `m` back.
    screen.modal.reset();
    Frame f{screen, art};
    // `f` is passed as an lvalue, so the handler changes this very object and its `keep` and `out`
    // can be read afterwards. `m` likewise carries the frame's edits when it is put back.
    std::visit(f, m);
    // Put back unless it closed itself or another window opened.
    if (f.keep && !screen.modal) screen.modal = std::move(m);
    return std::move(f.out);
}

}  // namespace ui::editor
