// What the player sees of the game import: the windows of one frame, the
// options row and the file dialog for game archives.
#include <algorithm>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/input/pointer.h"
#include "ui/install/file_dialog.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"

namespace ui::game_import {

namespace {

constexpr gfx::Color ROW_NOTE{0.93f, 0.87f, 0.75f, 0.75f};

// Divides in double and narrows last, so large byte counts keep their precision. A total of 0
// gives an empty bar rather than a division by zero.
float fraction(std::uint64_t part, std::uint64_t total) {
    if (total == 0) return 0.0f;
    return std::min(1.0f, float(double(part) / double(total)));
}

void confirm_window(const Confirm& confirm) {
    const map_import::Lines lines{
        i18n::fill(i18n::tr("The game will be replaced with «{name}»: the game files now in the "
                            "folder are removed. Your saves stay. Replace?"),
                   {{"name", confirm.pending.found.name}})};
    const auto framed =
        map_import::frame_bar(i18n::tr("Update the game"), lines, std::nullopt, true);
    const auto pressed =
        map_import::buttons(framed.content, {i18n::tr("Replace"), i18n::tr("Cancel")});
    // The answer is an optional index, so it is compared with a value: testing it as a bool would
    // also be true for Cancel, which is index 1.
    if (pressed == std::size_t{0}) {
        // `confirm` refers into the MODAL slot, so the pending import is copied out before the
        // reset destroys it. The reset comes before start() so that it cannot wipe a window
        // start() may put in the slot.
        Pending pending = confirm.pending;
        MODAL.slot().reset();
        start(std::move(pending));
    } else if (pressed == std::size_t{1} || framed.closed || map_import::dismissed()) {
        MODAL.slot().reset();
    }
}

}  // namespace

// `progress` may be null, as it is for the staged scene: the window then looks the same, but its
// Cancel button does nothing. Closing the frame counts as Cancel.
void download_window(std::uint64_t bytes, std::uint64_t total, gdrive::Progress* progress,
                     std::string_view title) {
    const map_import::Lines lines{download_line(bytes, total)};
    const auto framed = map_import::frame_bar(title, lines, fraction(bytes, total), true);
    if (framed.bar) map_import::draw_bar(*framed.bar, fraction(bytes, total));
    const auto pressed = map_import::buttons(framed.content, {i18n::tr("Cancel")});
    if ((pressed || framed.closed) && progress) progress->cancel();
}

// Offers no button row and ignores the frame's closed answer, so unpacking cannot be cancelled
// from here. The bar is built from the whole percentage and so agrees with the line: 1 of 3 shows
// 33% and fills 0.33.
void unpack_window(std::uint64_t done, std::uint64_t total, std::string_view title) {
    const map_import::Lines lines{unpack_line(done, total)};
    const float f = float(percent(done, total)) / 100.0f;
    const auto framed = map_import::frame_bar(title, lines, f, false);
    if (framed.bar) map_import::draw_bar(*framed.bar, f);
}

// Draws at most one window a frame, in order of precedence: an open notice or confirmation, the
// running job, the automatic check, then the staged scenes. Each of the first three returns early
// to keep the later ones hidden.
void windows() {
    auto& modal = MODAL.slot();
    if (modal) {
        if (const auto* n = std::get_if<Notice>(&*modal)) {
            // The reset destroys the notice `n` points to, so nothing may read it afterwards.
            if (map_import::notice_window(i18n::tr("Update the game"), n->lines)) modal.reset();
        } else {
            // confirm_window may empty this same slot, so `modal` must not be read after the call.
            // std::get throws on any other alternative, so a further kind of window needs its own
            // branch.
            confirm_window(std::get<Confirm>(*modal));
        }
        return;
    }
    if (const auto& job = JOB.slot()) {
        // A job without a progress object has no download stage and goes straight to the unpacking
        // window.
        if (job->progress && !job->progress->downloaded()) {
            download_window(job->progress->bytes(), job->size, job->progress.get(),
                            i18n::tr(job->label));
        } else {
            // The two counters are loaded one after the other and may not match exactly; percent()
            // still keeps the result between 0 and 100.
            unpack_window(job->done->load(), job->total->load(), i18n::tr(job->label));
        }
        return;
    }
    // The automatic check and fetch hold nothing: the screen beneath answers.
    const widgets::Unmarked unmarked;
    const Auto state = AUTO.slot();
    if (state == Auto::Checking || state == Auto::CheckingStaged) {
        const auto framed =
            map_import::frame_bar(i18n::tr("Loading the game"),
                                  {std::string(i18n::tr("Checking the catalog…"))}, 0.0f, true);
        if (framed.bar) map_import::draw_bar(*framed.bar, 0.0f);
        return;
    }
    if (const auto bytes = snapshot_download_bytes()) {
        download_window(*bytes, gdrive::game().size, nullptr, i18n::tr("Loading the game"));
    } else if (const auto pct = snapshot_unpacking()) {
        // The staged value is already a percentage, so a total of 100 passes it through unchanged.
        unpack_window(*pct, 100, i18n::tr("Loading the game"));
    }
}

void settings_row(gfx::Rect q, bool outside_main_menu) {
    const float k = chrome::k();
    // A note takes the place of the button in both cases, and being outside the main menu wins
    // when both apply.
    if (outside_main_menu || !offered()) {
        const std::string_view note =
            outside_main_menu
                ? i18n::tr("The game is updated from the main menu.")
                : i18n::tr("Only the game in Morvek's own folder can be updated here.");
        chrome::shadow_text(note, q.x + 4 * k, q.y + 19 * k, 13 * k, ROW_NOTE);
        return;
    }
    const bool enabled = !busy();
    const auto flags = widgets::button_state(q, enabled, widgets::Here::current());
    chrome::marble_frame(q, enabled, flags.down, flags.hovered);
    ka_font::with_face(ka_font::Face::Body, [&] {
        chrome::button_label(q, i18n::tr("Update the game from an archive…"),
                             enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED);
    });
    // While an import is busy the button stays visible but dimmed, and a click on it neither
    // sounds nor calls request().
    if (flags.clicked && enabled) {
        audio::cue(audio::Cue::Kind::ButtonDown, 0);
        request();
    }
}

// The "All files" filter lets any file through, so the extension of the picked file says nothing
// certain about its contents.
PickAnswer desktop_dialog() {
    return file_dialog::open_file(i18n::tr("Update the game from an archive…"),
                                  {{std::string(i18n::tr("Game archives")), {"zip", "7z"}},
                                   {std::string(i18n::tr("All files")), {"*"}}});
}

}  // namespace ui::game_import
