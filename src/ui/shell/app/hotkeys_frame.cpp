#include "ui/shell/app/hotkeys_frame.h"

#include <string>
#include <variant>

#include "runtime/i18n.h"
#include "ui/dialogs/help_overlay.h"
#include "ui/games/summary.h"
#include "ui/input/focus.h"
#include "ui/input/hotkeys.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/popup.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/frame_steps.h"

namespace ui::hotkeys {
namespace {

using keymap::Action;

bool listening() {
    return keymap::LISTENING.slot().has_value();
}

bool pressed(Action a) {
    return input::is_key_pressed(static_cast<input::KeyCode>(keymap::key(a)));
}

// The action's key is pressed and the place leaves it to the action: a
// battle keeps its own keys.
bool pressed_at(HelpPlace place, Action a) {
    if (place == HelpPlace::Battle && battle_key(keymap::key(a))) return false;
    return pressed(a);
}

// The keys are free of the screen's own claims this frame.
bool keys_free(bool next_pending) {
    return !next_pending && !widgets::SWALLOWED.slot() && !widgets::POPUP.slot() && !listening();
}

Action action_of(HotkeyKind kind) {
    switch (kind) {
        case HotkeyKind::QuickSave:
            return Action::QuickSave;
        case HotkeyKind::QuickLoad:
            return Action::QuickLoad;
        case HotkeyKind::LatestAutosave:
            return Action::LatestAutosave;
        case HotkeyKind::Language:
            return Action::Language;
        case HotkeyKind::Help:
        default:
            return Action::Help;
    }
}

// The summary's view leads to one of the two ends.
bool summary_ended(const Screen& screen) {
    const auto* summary = screen.get<screens::Summary>();
    return summary && summary->view && !std::holds_alternative<screens::Hero>(summary->view->after);
}

// A quick save that only the window or question over the screen stops.
bool refused_for_window(HelpPlace place, const HotkeyContext& ctx) {
    if (!ctx.window_up) return false;
    HotkeyContext clear = ctx;
    clear.window_up = false;
    return allowed(place, HotkeyKind::QuickSave, clear);
}

// A window stands over the screen and takes its own keys: a queued dialog,
// a building the map holds, the update window, the frame's own windows (the
// telemetry and cloud questions, the imports, the saves folder's move), and
// every question, box or note drawn through the helpers that mark it.
bool window_over(const App& app) {
    return map_screen::building_pending(*app.world_map) || !app.dialogs.empty() ||
           app.update_window || app.service_window || frame_steps::imports_hold_screen() ||
           app.table.games.saves_move_open() || widgets::window_marked();
}

}  // namespace

HelpPlace place_of(const Screen& screen) {
    switch (screen.id()) {
        case ScreenId::ClassSelect:
            return HelpPlace::HeroChoice;
        case ScreenId::WorldMap:
            return HelpPlace::WorldMap;
        case ScreenId::Building:
            return HelpPlace::Building;
        case ScreenId::Army:
            return HelpPlace::HeroArmy;
        case ScreenId::Battle:
        case ScreenId::CustomBattle:
            return HelpPlace::Battle;
        case ScreenId::Hero:
            return HelpPlace::Hero;
        case ScreenId::Summary:
            return summary_ended(screen) ? HelpPlace::GameEnd : HelpPlace::Hero;
        case ScreenId::SpellBook:
            return HelpPlace::SpellBook;
        case ScreenId::Menu:
        case ScreenId::Settings:
            return HelpPlace::GameMenu;
        case ScreenId::Save:
            return HelpPlace::Save;
        case ScreenId::Load:
            return HelpPlace::Load;
        case ScreenId::Victory:
            return HelpPlace::GameEnd;
        case ScreenId::Editor:
        case ScreenId::Studio:
            return HelpPlace::MapEditor;
        case ScreenId::CustomBattleSetup:
            return HelpPlace::CustomBattle;
        case ScreenId::Watch:
            return HelpPlace::Watch;
        default:
            return HelpPlace::Title;
    }
}

HotkeyContext context_of(const App& app) {
    HotkeyContext c;
    const ScreenId id = app.screen.id();
    c.input_taken = id == ScreenId::ClassSelect || id == ScreenId::Save ||
                    widgets::FOCUS.slot().has_value() || widgets::POPUP.slot().has_value() ||
                    app.console.open || app.console_typed;
    c.window_up = window_over(app);
    c.game_loaded = app.game.has_value();
    c.foe_met = app.game && app.game->foe.has_value();
    c.endless_wait = app.game && app.game->endless_wait && app.game->wait_ticks > 0;
    return c;
}

void note_place(const App& app) {
    FRAME.slot().place = place_of(app.screen);
}

void note_context(const App& app) {
    FRAME.slot().context = context_of(app);
}

void music_key(App& app) {
    const bool cut_by_click = app.screen.is<screens::WorldMap>() && app.game &&
                              app.game->wait_ticks > 0 && !app.game->reading;
    // Read before the frame's windows are drawn: those of the frame before.
    const HotkeyContext ctx = context_of(app);
    const bool free =
        !app.help_open && !listening() && !ctx.input_taken && !ctx.window_up && !cut_by_click;
    if (free && pressed_at(place_of(app.screen), Action::Music))
        app.settings.music_muted = !app.settings.music_muted;
}

bool quick_key(HelpPlace place, HotkeyKind kind, const HotkeyContext& ctx, bool next_pending) {
    return keys_free(next_pending) && allowed(place, kind, ctx) &&
           pressed_at(place, action_of(kind));
}

bool global_keys(App& app, std::optional<Screen>& next) {
    const FrameKeys frame = FRAME.slot();
    if (app.help_open) {
        const HelpPlace place = next ? place_of(*next) : frame.place;
        const bool opened_now = std::exchange(app.help_opened_now, false);
        if (!help_overlay(place, frame.context, opened_now)) return false;
        // The press that closed the list does nothing more: neither this
        // frame nor, on its release, as a tap outside the window beneath.
        app.help_open = false;
        widgets::SWALLOWED.slot() = true;
        app.pending_tap.reset();
        if (std::exchange(hotkeys::KEYS_ASKED.slot(), false)) {
            main_menu::open_keys_from_help();
            next = Screen(screens::Settings{});
        }
        return false;
    }
    if (!keys_free(next.has_value())) return false;
    if (allowed(frame.place, HotkeyKind::Help, frame.context) &&
        pressed_at(frame.place, Action::Help)) {
        app.help_open = true;
        return false;
    }
    if (allowed(frame.place, HotkeyKind::Language, frame.context) &&
        pressed_at(frame.place, Action::Language)) {
        app.menu.cycle_language();
        return false;
    }
    ScreenTable::GameFlow& run = app.table.games;
    if (quick_key(frame.place, HotkeyKind::QuickSave, frame.context, false)) {
        run.quick_save(app);
        return false;
    }
    if (refused_for_window(frame.place, frame.context) && pressed(Action::QuickSave)) {
        app.notice = std::string(i18n::tr("Close the window first to save."));
        return false;
    }
    if (quick_key(frame.place, HotkeyKind::QuickLoad, frame.context, false)) {
        run.quick_load(app);
        return true;
    }
    if (quick_key(frame.place, HotkeyKind::LatestAutosave, frame.context, false)) {
        run.load_latest_autosave(app);
        return true;
    }
    return false;
}

}  // namespace ui::hotkeys
