// The update window: the offer of a newer release with its notes and the
// report of an install the player asked for, drawn over the screen; the main
// menu's line once an update is installed; the options row's status text and
// its check by hand; and the staged offer of screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "net/http/browser.h"
#include "net/update/install.h"
#include "net/update/state.h"
#include "runtime/local.h"
#include "settings/choices.h"

namespace ui::update_view {

// The UI thread's answers within one run.
inline constinit local::Local<bool> STARTED{[] { return false; }};
inline constinit local::Local<bool> BY_HAND{[] { return false; }};
inline constinit local::Local<bool> LATER{[] { return false; }};
inline constinit local::Local<bool> ASKED{[] { return false; }};
inline constinit local::Local<bool> TOLD{[] { return false; }};
// The notes panel's offset in pixels.
inline constinit local::Local<float> SCROLL{[] { return 0.0f; }};

// What the window asks of the updater; tests put fakes in.
struct Api {
    std::function<update::Status()> status = [] { return update::status(); };
    std::function<void()> check = [] { update::check(); };
    std::function<void(update::Release)> install = [](update::Release r) {
        update::install(std::move(r));
    };
    std::function<void()> request_restart = [] { update::request_restart(); };
    std::function<void(std::string_view)> open_page = [](std::string_view address) {
        (void)update::open_in_browser(address);
    };
    std::function<update::Version()> current = [] { return update::current(); };
    std::function<bool()> enabled = [] { return update::enabled(); };
};
inline constinit local::Local<Api> API{[] { return Api{}; }};

// The program's release page (a build setting), which the staged offer names.
std::string_view release_page();

// The running version as the texts name it: "0.0.0" while the interface
// clock runs on its fixed step.
std::string running_text();

// Whether the window wants to appear for this status and mode.
bool wants(const update::Status& status, update::Mode mode);

// The per-frame rules: the check on the first frame (not with the mode off,
// the updater disabled or a fixed-step clock) and the install of an
// available release in the mode "always".
void poll(update::Mode mode);

// The window's title, body and button labels for the status; none for the
// states without a window. `restart_here`: the screen offers "Restart now".
struct Content {
    std::string title;
    std::string body;
    std::vector<std::string> buttons;
    bool notes = false;
    bool operator==(const Content&) const = default;
};
std::optional<Content> content(const update::Status& status, bool restart_here);

// The player's answer of one frame.
enum class Act : std::uint8_t { None, Update, AlwaysUpdate, Later, Restart, Told, OpenPage };
Act act_of(const update::Status& status, std::optional<std::size_t> clicked, bool dismissed,
           bool enter, bool restart_here);

// What the app must do after the window's frame.
struct Outcome {
    bool quit = false;  // "Restart now": the exit starts the new program
};
// Carries out an answer; "Always update" sets `mode` first.
Outcome apply(Act act, const update::Status& status, update::Mode& mode);

// The window, drawn when it wants to appear; its answers acted on.
Outcome frame(update::Mode& mode, bool restart_here);

// The main menu's line while an update waits for the next start.
void title_line();
// The options row's text for the status.
std::string status_label(const update::Status& status);
std::string status_label();
// "Check now": a check, not in fixed-step runs.
void check_by_hand();
// An offer of 9.9.9 with sample notes, and no real check.
void stage_offer();
update::Release staged_release();

// --- the window's pieces --------------------------------------------------

// The notes panel's sizes in pixels.
struct NoteStyle {
    float body = 0, row = 0, title = 0, heading = 0, margin = 0, indent = 0, bar_offset = 0,
          bar_width = 0, bar_room = 0;
    static NoteStyle of(bool phone, float k);
};

struct NoteLine {
    std::string text;
    gfx::Color colour;
    float indent = 0;
    float size = 0;
    float gap = 0;
    bool operator==(const NoteLine&) const = default;
};

using Wrap =
    std::function<std::vector<std::string>(std::string_view text, float width, float size)>;
// The notes as lines at the wrap width, `k` the scale of the gaps.
std::vector<NoteLine> note_lines(const std::vector<update::Note>& notes, const NoteStyle& style,
                                 float width, float k, const Wrap& wrap);
float content_height(const std::vector<NoteLine>& lines, const NoteStyle& style);
float largest_offset(const std::vector<NoteLine>& lines, const NoteStyle& style, float panel_h);
// The offset moved by wheel steps (120 units each) and arrow-key rows,
// clamped to 0 and the largest offset.
float scrolled(float offset, float wheel_steps, float key_rows, float row, float largest);

// Draws the notes panel and scrolls SCROLL.
void notes(gfx::Rect panel, const std::vector<update::Note>& notes, const NoteStyle& style);
// The row of buttons at the bottom right of `content`; the clicked one.
std::optional<std::size_t> buttons(gfx::Rect content, const std::vector<std::string>& labels,
                                   bool phone);
// Their rectangles.
std::vector<gfx::Rect> button_rects(gfx::Rect content, std::size_t count, bool phone, float k,
                                    float text_size);

// The window's rectangle: on the desktop centred on a screen of w x h; on
// the phone layout centred in the usable area, `body_lines` the lines of the
// body at the window's width less 80 k.
gfx::Rect window_rect(float w, float h, float k, float text_size, bool notes);
gfx::Rect phone_window_rect(gfx::Rect usable, float k, float text_size, bool notes,
                            std::size_t body_lines);

}  // namespace ui::update_view
