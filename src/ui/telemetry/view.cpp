/*
 * Draws the telemetry windows: the consent question, the crash question and the panels for the
 * player's id. `up` tells whether one is wanted and `modal` draws at most one per call: an opened
 * panel first, then consent, then the crash report. The consent and crash windows return an empty
 * answer while they stay open, and the matching step function acts once there is one. The open
 * panel is shared under `PANEL.lock`, while a dismissed consent question is remembered per thread.
 */
#include "ui/telemetry/view.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "gfx/window.h"
#include "net/gdrive/links.h"
#include "rules/recording/header.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "telemetry/hub.h"
#include "telemetry/report.h"
#include "ui/install/map_import.h"

namespace ui::telemetry_view {
namespace {

const std::string_view VERSION = rules::recording::header::MORVEK_VERSION;

// Returns a copy so that the panel is drawn without the lock held; `close_panel` takes the lock
// again from inside `panel_step`.
std::uint8_t panel_now() {
    std::lock_guard lock(PANEL.lock);
    return PANEL.open;
}

void close_panel() {
    std::lock_guard lock(PANEL.lock);
    PANEL.open = NO_PANEL;
}

// A staged variable that holds text.
std::optional<std::string> staged(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

Panel PANEL;

void open(std::uint8_t panel) {
    std::lock_guard lock(PANEL.lock);
    // Relies on `NEW_ID` being the highest panel number: a larger one closes the panel, because
    // `panel_step` draws a number it does not test for as the new-id panel.
    PANEL.open = panel <= NEW_ID ? panel : NO_PANEL;
}

bool consent_yes() {
    telemetry::Hub* hub = telemetry::hub();
    return hub && hub->consent() == telemetry::Consent::Yes;
}

void toggle_consent() {
    telemetry::Hub* hub = telemetry::hub();
    if (!hub) return;
    // An unanswered question counts as not yes, so the first toggle gives consent.
    const bool yes = hub->consent() == telemetry::Consent::Yes;
    hub->set_consent(yes ? telemetry::Consent::No : telemetry::Consent::Yes, VERSION);
}

std::optional<ConsentAnswer> consent_window() {
    const map_import::Lines lines{
        std::string(
            i18n::tr("Morvek can send anonymous play statistics, performance figures, crash "
                     "reports and battle records, to make it better. No names, no chat, no "
                     "typed text. You can change this in Options any time.")),
        std::string(i18n::tr("What we send")) + ": " + std::string(gdrive::links::what_we_send())};
    const auto framed = map_import::frame_bar(i18n::tr("Help Morvek?"), lines, std::nullopt, true);
    const auto pressed = map_import::buttons(framed.content, {i18n::tr("Yes"), i18n::tr("No")});
    // Compared with the index, not tested for truth: the first button is index 0 inside a full
    // optional, while no press is an empty one and equals neither index.
    if (pressed == std::size_t{0}) return ConsentAnswer::Yes;
    if (pressed == std::size_t{1}) return ConsentAnswer::No;
    if (framed.closed || map_import::dismissed()) return ConsentAnswer::Dismissed;
    return std::nullopt;
}

void consent_step(telemetry::Hub& hub) {
    const auto answer = consent_window();
    if (!answer) return;
    // A dismissal stores nothing and leaves this false, so it takes the same path as a failed
    // store.
    bool kept = false;
    if (answer == ConsentAnswer::Yes) kept = hub.set_consent(telemetry::Consent::Yes, VERSION);
    if (answer == ConsentAnswer::No) kept = hub.set_consent(telemetry::Consent::No, VERSION);
    // An answer that could not be stored (a full disk) closes the question
    // as a dismissal does: it is asked again at the next start.
    if (!kept) DISMISSED.slot() = true;
}

std::optional<CrashAnswer> crash_window(bool with_save) {
    const map_import::Lines lines{std::string(
        with_save ? i18n::tr("The game crashed last time. Send the report with the save, so the "
                             "developer can repeat it?")
                  : i18n::tr("The game crashed last time. Send the report, so the developer can "
                             "look into it?"))};
    const auto framed =
        map_import::frame_bar(i18n::tr("The game crashed"), lines, std::nullopt, true);
    const auto pressed = map_import::buttons(framed.content, {i18n::tr("Send"), i18n::tr("No")});
    if (pressed == std::size_t{0}) return CrashAnswer::Send;
    // Closing the window counts as a no here; the consent window keeps a dismissal apart because
    // it is not stored as an answer.
    if (pressed == std::size_t{1} || framed.closed || map_import::dismissed())
        return CrashAnswer::DoNotSend;
    return std::nullopt;
}

void crash_step(telemetry::Hub& hub, bool with_save) {
    const auto answer = crash_window(with_save);
    if (!answer) return;
    auto queued = telemetry::crash::answer(hub, *answer == CrashAnswer::Send);
    // Two layers: an empty outer value carries no queueing result, and only a failure inside a
    // full one is logged.
    if (queued && !*queued) {
        diag::log("telemetry: the crash save is not queued: " +
                  telemetry::describe(queued->error()));
    }
}

void panel_step(telemetry::Hub* hub, std::uint8_t panel) {
    std::string title;
    map_import::Lines lines;
    std::vector<std::string_view> labels;
    std::string id;
    if (panel == MY_ID) {
        title = i18n::tr("My id");
        id = hub ? hub->install_id() : std::string(i18n::tr("No id yet"));
        lines = {id};
        labels = {i18n::tr("Copy"), i18n::tr("Close")};
    } else if (panel == DELETE_DATA) {
        title = i18n::tr("Delete my data?");
        lines = {
            std::string(i18n::tr("The server deletes everything sent under this id: statistics, "
                                 "crash reports, battle records. A new id is made, and nothing "
                                 "more is sent under the old one."))};
        labels = {i18n::tr("Delete"), i18n::tr("Cancel")};
    } else {
        title = i18n::tr("New id?");
        lines = {
            std::string(i18n::tr("A new id is made. Data queued under the old id is not sent, and "
                                 "the old id's data stays on the server."))};
        labels = {i18n::tr("New id"), i18n::tr("Cancel")};
    }
    const auto framed = map_import::frame_bar(title, lines, std::nullopt, true);
    const auto pressed = map_import::buttons(framed.content, labels);
    // The first button acts and then closes the panel even when the action fails; a failed delete
    // is only logged. Another button or a dismissal closes it with nothing done.
    if (pressed == std::size_t{0}) {
        if (panel == MY_ID) gfx::set_clipboard_text(id);
        if (panel == DELETE_DATA && hub) {
            if (auto deleted = hub->delete_my_data(); !deleted) {
                diag::log("telemetry: the delete is not queued: " +
                          telemetry::describe(deleted.error()));
            }
        }
        if (panel == NEW_ID && hub) (void)hub->new_install_id();
        close_panel();
    } else if (pressed || framed.closed || map_import::dismissed()) {
        close_panel();
    }
}

bool up() {
    // Staged scenes need `MORVEK_SNAPSHOT` as well, and are checked before the hub so that they
    // show without one.
    if (std::getenv("MORVEK_SNAPSHOT") &&
        (std::getenv("MORVEK_SCENE_TELEMETRY") || std::getenv("MORVEK_SCENE_CONSENT") ||
         std::getenv("MORVEK_SCENE_CRASH"))) {
        return true;
    }
    if (panel_now() != NO_PANEL) return true;
    telemetry::Hub* hub = telemetry::hub();
    if (!hub) return false;
    if (!DISMISSED.slot() && hub->consent_now() == telemetry::Consent::Unknown) return true;
    return telemetry::crash::question().has_value();
}

void modal() {
    if (std::getenv("MORVEK_SNAPSHOT")) {
        if (auto value = staged("MORVEK_SCENE_TELEMETRY")) {
            // "newid" and "delete" choose their panels; any other text shows the id.
            panel_step(telemetry::hub(), *value == "newid"    ? NEW_ID
                                         : *value == "delete" ? DELETE_DATA
                                                              : MY_ID);
            return;
        }
        // The staged consent and crash windows are only drawn: their answers are dropped, so a
        // press stores and queues nothing.
        if (staged("MORVEK_SCENE_CONSENT")) {
            (void)consent_window();
            return;
        }
        if (auto value = staged("MORVEK_SCENE_CRASH")) {
            (void)crash_window(*value == "save");
            return;
        }
    }
    const std::uint8_t panel = panel_now();
    telemetry::Hub* hub = telemetry::hub();
    // An opened panel goes before the questions and is drawn even without the hub, which
    // `panel_step` accepts as null.
    if (panel != NO_PANEL) {
        panel_step(hub, panel);
        return;
    }
    if (!hub) return;
    // One question at a time: a crash report waits until consent is answered or dismissed, and
    // comes up on a later call.
    if (!DISMISSED.slot() && hub->question_due()) {
        consent_step(*hub);
    } else if (auto ask = telemetry::crash::question()) {
        crash_step(*hub, ask->save.has_value());
    }
}

}  // namespace ui::telemetry_view
