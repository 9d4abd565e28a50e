/*
 * Turns the updater's status into a window, a menu line and a short label, and turns the player's
 * answers back into updater calls. The path of one frame is content() for the words, act_of() for
 * the answer and apply() for the effect, all working on one status read at the start. The order of
 * the labels in content() is a contract with the indices act_of() tests, so the two change
 * together. The flags STARTED, BY_HAND, LATER, ASKED and TOLD carry answers from frame to frame,
 * and wants() reads the last four to decide whether the window is due. poll() acts apart from the
 * window: it starts the first check and installs without asking in the mode "always".
 */
#include "ui/update/update_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "net/remote_config/config.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/main_menu.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::update_view {

namespace {

using update::Status;

constexpr gfx::Color MENU_LINE{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color BODY{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color BACKDROP{0.0f, 0.0f, 0.0f, 0.35f};

// Kept at 1 or more, so a text size below 1 never shrinks the space the window reserves for its
// buttons.
float text_factor() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// The updater's own reasons in the interface's language; texts from curl
// and the system stay as they are.
std::string reason_text(std::string_view why) {
    // Each text is both the reason to match and the key given to i18n::tr, so it has to equal the
    // incoming reason letter for letter. A reason that differs in one character falls through to
    // the patterns below and then comes back untranslated.
    static constexpr std::string_view WHOLE[] = {
        "the program's file is unknown",
        "no address",
        "cancelled",
        "stalled",
        "curl: no HTTP answer",
        "curl: (63) Maximum file size exceeded",
    };
    for (const std::string_view w : WHOLE)
        if (why == w) return std::string(i18n::tr(w));
    constexpr std::string_view NO_SUM = "SHA256SUMS has no ";
    // The rest of the reason after the prefix becomes {name}: "SHA256SUMS has no game.zip" is
    // filled with "game.zip".
    if (why.starts_with(NO_SUM))
        return i18n::fill(i18n::tr("SHA256SUMS has no {name}"),
                          {{"name", why.substr(NO_SUM.size())}});
    constexpr std::string_view SUM = "SHA-256 ";
    constexpr std::string_view NOT = " is not the release's ";
    // Cuts the two sums out around the fixed words: "SHA-256 ab12 is not the release's cd34" gives
    // actual "ab12" and expected "cd34". Both the opening and the middle have to be present,
    // otherwise the text is returned as it came.
    if (const auto at = why.find(NOT); why.starts_with(SUM) && at != std::string_view::npos)
        return i18n::fill(i18n::tr("SHA-256 {actual} is not the release's {expected}"),
                          {{"actual", why.substr(SUM.size(), at - SUM.size())},
                           {"expected", why.substr(at + NOT.size())}});
    return std::string(why);
}

// The English text is the translation key and has to hold the placeholder {v}, the one name filled
// here.
std::string filled_v(std::string_view english, const update::Release& r) {
    return i18n::fill(i18n::tr(english), {{"v", r.version.text()}});
}

}  // namespace

std::string_view release_page() {
    return MORVEK_RELEASE_PAGE;
}

// The fixed text keeps what is drawn in fixed-step runs from changing with the version that runs.
std::string running_text() {
    if (clock::fixed_step()) return "0.0.0";
    return API.slot().current().text();
}

// An offer and a report follow different flags. An offer is hidden by LATER; a report shows only
// after ASKED, so an install that poll() began by itself stays silent unless the player had asked
// for one earlier in the run, and it shows until TOLD.
bool wants(const Status& status, update::Mode mode) {
    if (status.is<Status::Available>()) {
        switch (mode) {
            case update::Mode::Ask:
                return !LATER.slot();
            case update::Mode::Off:
                // With the mode off, an offer appears only when check_by_hand() was used in this
                // run.
                return BY_HAND.slot() && !LATER.slot();
            case update::Mode::Always:
                // poll() installs the release in this mode, so there is nothing to ask.
                return false;
        }
        return false;
    }
    if (status.is<Status::Installed>() || status.is<Status::AwaitingInstaller>() ||
        status.is<Status::InstallFailed>())
        return ASKED.slot() && !TOLD.slot();
    return false;
}

void poll(update::Mode mode) {
    // The flag is set on the first call even when the check is then skipped. Turning the mode on
    // later in the same run therefore starts no check from here; that takes check_by_hand().
    const bool first = !std::exchange(STARTED.slot(), true);
    Api& api = API.slot();
    if (first && mode != update::Mode::Off && !clock::fixed_step() && api.enabled()) api.check();
    // Runs before the status is read, so that a change it makes to the status is acted on in this
    // same frame.
    update::poll_installer();
    const Status now = api.status();
    if (mode == update::Mode::Always) {
        // Reached on every frame while the status still reads Available, not once per release.
        if (const auto* offer = now.get<Status::Available>()) api.install(offer->release);
    }
}

// The buttons are listed in the order in which act_of() numbers them from 0. Statuses outside the
// four handled here give nullopt, and frame() then draws nothing.
std::optional<Content> content(const Status& status, bool restart_here) {
    Content c;
    if (const auto* a = status.get<Status::Available>()) {
        c.title = std::string(i18n::tr("A new version of Morvek"));
        c.body = i18n::fill(
            i18n::tr("Morvek {new} is out (you have {old}). Update now? It downloads while you "
                     "play and starts the next time you open the game. What changed:"),
            {{"new", a->release.version.text()}, {"old", running_text()}});
        c.buttons = {std::string(i18n::tr("Update")), std::string(i18n::tr("Always update")),
                     std::string(i18n::tr("Later"))};
        // Set only for an offer that has notes. It also picks the larger window in frame() and
        // permits the read of the release's notes there.
        c.notes = !a->release.notes.empty();
        return c;
    }
    if (const auto* i = status.get<Status::Installed>()) {
        c.title = std::string(i18n::tr("Update installed"));
        c.body = filled_v("Morvek {v} is installed. It starts the next time you open the game.",
                          i->release);
        // With this button in front, "OK" moves from index 0 to index 1, which is why act_of()
        // needs the same restart_here value.
        if (restart_here) c.buttons.emplace_back(i18n::tr("Restart now"));
        c.buttons.emplace_back(i18n::tr("OK"));
        return c;
    }
    if (const auto* w = status.get<Status::AwaitingInstaller>()) {
        c.title = std::string(i18n::tr("Confirm the update"));
        c.body = filled_v(
            "Morvek {v} waits for you to confirm its install on the screen. If Android first asks "
            "to allow installs from Morvek, allow them: the update is offered again at the next "
            "start.",
            w->release);
        c.buttons = {std::string(i18n::tr("OK"))};
        return c;
    }
    if (const auto* f = status.get<Status::InstallFailed>()) {
        c.title = std::string(i18n::tr("Update failed"));
        c.body = i18n::fill(i18n::tr("Morvek {v} could not be installed: {why}"),
                            {{"v", f->release.version.text()}, {"why", reason_text(f->why)}});
        c.buttons = {std::string(i18n::tr("Open the release page")), std::string(i18n::tr("OK"))};
        return c;
    }
    return std::nullopt;
}

// A click is looked at first, then dismissal, then Enter, so Escape and Return in one frame count
// as a dismissal. For an offer, Enter means "Update", while in the reports it only closes the
// window.
Act act_of(const Status& status, std::optional<std::size_t> clicked, bool dismissed, bool enter,
           bool restart_here) {
    if (status.is<Status::Available>()) {
        if (clicked) {
            if (*clicked == 0) return Act::Update;
            if (*clicked == 1) return Act::AlwaysUpdate;
            return Act::Later;
        }
        if (dismissed) return Act::Later;
        return enter ? Act::Update : Act::None;
    }
    if (status.is<Status::Installed>()) {
        // Index 0 is "Restart now" only when the screen offers it. Without it, index 0 is "OK" and
        // has to give Told.
        if (clicked) return restart_here && *clicked == 0 ? Act::Restart : Act::Told;
        return dismissed || enter ? Act::Told : Act::None;
    }
    if (status.is<Status::AwaitingInstaller>()) {
        return clicked || dismissed || enter ? Act::Told : Act::None;
    }
    if (status.is<Status::InstallFailed>()) {
        if (clicked) return *clicked == 0 ? Act::OpenPage : Act::Told;
        return dismissed || enter ? Act::Told : Act::None;
    }
    return Act::None;
}

// The status has to be the one the buttons were built from, since Update and OpenPage take their
// release from it. If it holds no fitting release, no call is made to the updater.
Outcome apply(Act act, const Status& status, update::Mode& mode) {
    Api& api = API.slot();
    Outcome out;
    switch (act) {
        case Act::None:
            break;
        case Act::AlwaysUpdate:
            // Written before the install starts; the fall through then treats the answer as a
            // plain "Update" as well, so the player still gets the report.
            mode = update::Mode::Always;
            [[fallthrough]];
        case Act::Update:
            ASKED.slot() = true;
            // Clears an earlier acknowledgement, so that the result of this new install is shown
            // too.
            TOLD.slot() = false;
            if (const auto* a = status.get<Status::Available>()) api.install(a->release);
            break;
        case Act::Later:
            // Hides the offer for the rest of the run, unless check_by_hand() clears the flag.
            LATER.slot() = true;
            break;
        case Act::Restart:
            api.request_restart();
            // The request alone does not end the program. The caller has to see quit and leave.
            out.quit = true;
            break;
        case Act::Told:
            TOLD.slot() = true;
            break;
        // TOLD stays unset here, so the failure window remains after the page opens and goes only
        // with "OK", Escape, Enter or its close control.
        case Act::OpenPage:
            // The page comes from the feed: only an https address is opened.
            if (const auto* r = status.release(); r && remote_config::good_address(r->page))
                api.open_page(r->page);
            break;
    }
    return out;
}

// Here t is the part of the text size above 1. With k = 1, size 1.5 and no notes the window is 600
// + 225 = 825 wide and 190 + 14 = 204 high; on a screen of 1280 x 720 its corner is at 227.5, 258.
gfx::Rect window_rect(float w, float h, float k, float text_size, bool notes) {
    const float t = std::max(text_size, 1.0f) - 1.0f;
    float ww = (notes ? 680 * k : 600 * k) + 450 * k * t;
    float wh = (notes ? 520 * k : 190 * k) + 28 * k * t;
    // The width is held to the screen less 16 k only when the text is enlarged, and the height
    // below only when there are notes.
    if (t > 0) ww = std::min(ww, w - 16 * k);
    if (notes) wh = std::min(wh, h - 16 * k);
    return {(w - ww) / 2, (h - wh) / 2, ww, wh};
}

// Without notes the height follows the body: with k = 1, text size 1 and four lines it is 190 + 3
// * 21 + 12 = 265, cut to the usable height. No lines count as one, so the subtraction never goes
// below zero. With notes, body_lines is ignored.
gfx::Rect phone_window_rect(gfx::Rect usable, float k, float text_size, bool notes,
                            std::size_t body_lines) {
    float ww = 0;
    float wh = 0;
    if (notes) {
        ww = std::min(usable.w, 680 * k);
        wh = std::min(usable.h, 520 * k);
    } else {
        const float lines = static_cast<float>(std::max<std::size_t>(body_lines, 1));
        ww = std::min(usable.w, 600 * k);
        wh =
            std::min(usable.h, 190 * k + 21 * k * (lines - 1) + 12 * k * std::max(text_size, 1.0f));
    }
    return {usable.x + (usable.w - ww) / 2, usable.y + (usable.h - wh) / 2, ww, wh};
}

// Does not ask wants(). For any status that has content it draws the window whatever LATER and
// TOLD say, so the caller has to check first.
Outcome frame(update::Mode& mode, bool restart_here) {
    // One copy serves the words, the notes and the answer, so a status that changes in the middle
    // of the frame cannot pair a click with another window's buttons.
    const Status status = API.slot().status();
    const auto shown = content(status, restart_here);
    if (!shown) return {};
    const bool phone = display::DP.load() > 0.0f;
    window_layout::KeepScale keep;
    if (phone) display::WINDOW_K.store(display::DP.load());
    const float k = chrome::k();
    const float t = text_factor();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    paint::fill({0, 0, sw, sh}, BACKDROP);
    const float body_size = (phone ? 15 : 14) * k;
    gfx::Rect rect;
    if (phone) {
        const display::Insets in = display::safe_insets();
        const float m = 6 * display::DP.load();
        // The screen less the safe insets and a margin of 6 DP on each side, with the bar's height
        // taken off the bottom.
        const gfx::Rect usable{in.left + m, in.top + m, sw - in.left - in.right - 2 * m,
                               sh - in.top - in.bottom - chrome::bar_height() - 2 * m};
        // This is the width phone_window_rect gives a window without notes, so the lines counted
        // here match that window. With notes the real window may be wider, but then the count is
        // not used.
        const float width = std::min(usable.w, 600 * k);
        const std::size_t lines = ka_font::with_legacy_metrics(
            [&] { return widgets::wrap(shown->body, width - 80 * k, body_size).size(); });
        rect = phone_window_rect(usable, k, t, shown->notes, lines);
    } else {
        rect = window_rect(sw, sh, k, t, shown->notes);
        // The window holds three lines of text above its buttons; a longer
        // text (up to the five drawn) makes it taller.
        if (!shown->notes) {
            const std::size_t lines = widgets::wrap(shown->body, rect.w - 56 * k, body_size).size();
            // Each line past the third adds 20 k: four lines add 20 k, while seven count as five
            // and add 40 k.
            const float more =
                20 * k * static_cast<float>(std::clamp<std::size_t>(lines, 3, 5) - 3);
            // Moving up by half of the added height keeps the window centred.
            rect.y -= more / 2;
            rect.h += more;
        }
    }
    const chrome::Styled styled = chrome::window_grown(rect, shown->title, 0, true);
    const gfx::Rect& c = styled.content;
    const float step = (phone ? 21 : 20) * k;
    std::size_t drawn = 0;
    ka_font::legacy_metrics_if(phone, [&] {
        const std::vector<std::string> lines = widgets::wrap(shown->body, c.w - 48 * k, body_size);
        // Lines past the limit are not drawn. The count is kept because the notes panel starts
        // right below the last drawn line.
        drawn = std::min<std::size_t>(lines.size(), phone ? 8 : 5);
        for (std::size_t i = 0; i < drawn; ++i)
            chrome::shadow_text(lines[i], c.x + 24 * k, c.y + 34 * k + step * float(i), body_size,
                                BODY);
    });
    if (shown->notes) {
        const float top = c.y + 34 * k + float(drawn) * step;
        // Room kept free for the buttons, which grows with the text. With k = 1 the desktop keeps
        // 56 at text size 1 and 70 at size 1.5; the phone keeps 68 and 88.
        const float bottom_room = phone ? 16 * k + 12 * k + 40 * k * t : 56 * k + 28 * k * (t - 1);
        // The height stops at zero when the body and the buttons leave no room for notes.
        const gfx::Rect panel{c.x + 24 * k, top, c.w - 48 * k,
                              std::max(0.0f, c.y + c.h - bottom_room - top)};
        // The pointer is used without a check because the notes flag is set only for an available
        // release.
        notes(panel, status.release()->notes, NoteStyle::of(phone, k));
    }
    const std::optional<std::size_t> clicked =
        ka_font::legacy_metrics_if(phone, [&] { return buttons(c, shown->buttons, phone); });
    const bool dismissed = styled.closed || widgets::key(widgets::keys::ESCAPE);
    const bool enter = widgets::key(widgets::keys::RETURN);
    // Comes after the drawing, so this frame still shows the status from before the answer.
    const Outcome out =
        apply(act_of(status, clicked, dismissed, enter, restart_here), status, mode);
    // Set last, after the window has read its own buttons and keys. Code that runs later in the
    // frame can test the flag and leave the input alone, as the army grid does for a dropped item.
    widgets::SWALLOWED.slot() = true;
    return out;
}

// Draws nothing unless the status is Installed. An install still waiting for the system's
// confirmation gets no line here.
void title_line() {
    const Status status = API.slot().status();
    const auto* installed = status.get<Status::Installed>();
    if (!installed) return;
    const float k = chrome::k();
    const std::string text =
        filled_v("Morvek {v} is installed and starts next time", installed->release);
    // Measured from the menu block's lower edge when the upright menu is laid out, otherwise from
    // the bottom of the screen.
    const float y = [&] {
        if (const auto upright = main_menu::upright_menu()) return upright->block_bottom - 48 * k;
        return frame_state::screen_h() - 44 * k;
    }();
    chrome::shadow_centered(text, frame_state::screen_w() / 2, y, 16 * k, MENU_LINE);
}

// A status without a case here gives an empty label.
std::string status_label(const Status& status) {
    if (status.is<Status::Checking>()) return std::string(i18n::tr("Checking…"));
    if (status.is<Status::UpToDate>())
        return i18n::fill(i18n::tr("Up to date ({v})"), {{"v", running_text()}});
    if (status.is<Status::CheckFailed>()) return std::string(i18n::tr("Could not check"));
    if (const auto* a = status.get<Status::Available>())
        return filled_v("Morvek {v} is out", a->release);
    if (const auto* d = status.get<Status::Downloading>())
        return filled_v("Downloading {v}…", d->release);
    if (const auto* i = status.get<Status::Installed>())
        return filled_v("{v} starts next time", i->release);
    if (const auto* w = status.get<Status::AwaitingInstaller>())
        return filled_v("Morvek {v} waits for its install", w->release);
    if (status.is<Status::InstallFailed>()) return std::string(i18n::tr("Could not update"));
    return {};
}

std::string status_label() {
    return status_label(API.slot().status());
}

// BY_HAND lets the offer appear even with the mode off, and clearing LATER brings back an offer
// the player had put off. In a fixed-step run neither flag is touched.
void check_by_hand() {
    if (clock::fixed_step()) return;
    BY_HAND.slot() = true;
    LATER.slot() = false;
    API.slot().check();
}

// Has a version line, headings and bullets, so that each kind of note shows in the sample. The
// note texts are written out in Russian and do not go through i18n.
update::Release staged_release() {
    using update::Note;
    update::Release r;
    r.version = {9, 9, 9};
    r.page = std::string(release_page());
    r.notes = {
        Note::of_version({9, 9, 9}),
        Note::heading("Добавлено"),
        Note::bullet("Обновления: Морвек сам находит новую версию на GitHub, предлагает её в "
                     "окне и ставит на место старой. В настройках («Ещё…»): спрашивать, всегда "
                     "или выключены."),
        Note::bullet("Окно обновления показывает, что изменилось."),
        Note::heading("Исправлено"),
        Note::bullet("Павший в бою отряд сохраняет свои предметы."),
    };
    return r;
}

void stage_offer() {
    // Marks the first frame as done, so poll() starts no real check that could replace the staged
    // status.
    STARTED.slot() = true;
    update::pretend({Status::Available{staged_release()}});
}

}  // namespace ui::update_view
