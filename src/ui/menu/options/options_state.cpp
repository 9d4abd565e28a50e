/*
 * Changes the options window's per-thread slots as it opens a tab, closes with edits kept, or
 * resets. Consent and asked help wait in optional slots that are emptied as they are read, so a
 * request acts at most once. scene_help only stores a row; pin_asked_help later turns it into
 * text.
 */
#include "ui/menu/options/options_state.h"

#include <utility>

#include "ui/input/hotkeys.h"
#include "ui/menu/options/options_rows.h"
#include "ui/menu/options/options_services.h"

namespace ui::main_menu {

void reset_options_state() {
    GROUP.slot() = Group::General;
    OPENED_WITH.slot().reset();
    CONSENT_CHOICE.slot().reset();
    ADV_VIEW.slot().reset();
    ADV_SCROLL.slot() = 0.0f;
    ADV_BOTTOM.slot() = 0.0f;
    TAB_SCROLL.slot() = 0.0f;
    HELP_HOVER.slot().reset();
    HELP_PINNED.slot().reset();
    HELP_ASKED.slot().reset();
    HELP_SPOTS.slot().clear();
    CHECK_LABEL.slot().reset();
    KEYS_OPEN.slot() = false;
    hotkeys::KEYS_ASKED.slot() = false;
    KEYS_FROM_HELP.slot() = false;
    BACK_TO_HELP.slot() = false;
    KEYS_SCROLL.slot() = 0.0f;
}

void open_group(Group group) {
    GROUP.slot() = group;
    ADV_SCROLL.slot() = 0.0f;
    ADV_BOTTOM.slot() = 0.0f;
}

void close_options_kept(OptionServices& services) {
    OPENED_WITH.slot().reset();
    keep_consent_choice(services);
    GROUP.slot() = Group::General;
    KEYS_OPEN.slot() = false;
    KEYS_FROM_HELP.slot() = false;
    BACK_TO_HELP.slot() = false;
}

void keep_consent_choice(OptionServices& services) {
    const std::optional<bool> chosen = std::exchange(CONSENT_CHOICE.slot(), std::nullopt);
    // The service can only toggle, so an equal choice must be skipped: chosen true with consent
    // already true would flip it to false.
    if (chosen && *chosen != services.telemetry_consent()) services.telemetry_toggle();
}

void scene_help(std::string_view row_name) {
    for (std::size_t i = 0; i < ROW_COUNT; ++i) {
        const Row row = static_cast<Row>(i);
        if (name(row) != row_name) continue;
        HELP_ASKED.slot() = row;
        return;
    }
}

void pin_asked_help() {
    const std::optional<Row> row = std::exchange(HELP_ASKED.slot(), std::nullopt);
    if (!row) return;
    // A row without help text leaves the help already pinned in place.
    if (auto help = help_text(*row)) HELP_PINNED.slot() = std::move(*help);
}

void open_keys() {
    open_group(Group::Other);
    KEYS_OPEN.slot() = true;
    KEYS_FROM_HELP.slot() = false;
}

void open_keys_from_help() {
    open_keys();
    // Set last, because open_keys clears this flag.
    KEYS_FROM_HELP.slot() = true;
}

}  // namespace ui::main_menu
