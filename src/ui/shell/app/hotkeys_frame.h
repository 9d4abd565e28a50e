// The keys that act on every screen, handled by the app's frame: music on
// and off, the key help, the next language and the quick keys (quick save,
// quick load, the latest autosave). UI thread only.
#pragma once

#include <optional>

#include "runtime/local.h"
#include "ui/input/hotkeys.h"

namespace ui {
class App;
class Screen;
}  // namespace ui

namespace ui::hotkeys {

// The help place of a screen; the game summary counts as the game's end
// when its view leads to the victory or the defeat.
HelpPlace place_of(const Screen& screen);

// The hotkey context of this moment of the frame.
HotkeyContext context_of(const App& app);

// The frame's place, noted before the body, and its context, noted after
// the console step.
struct FrameKeys {
    HelpPlace place = HelpPlace::Title;
    HotkeyContext context;
};
inline constinit local::Local<FrameKeys> FRAME{[] { return FrameKeys{}; }};
void note_place(const App& app);
void note_context(const App& app);

// The Music key: flips the settings' music_muted when nothing else owns the
// keyboard.
void music_key(App& app);

// Whether a quick key acts now: the hotkey rule, nothing else holding the
// keys, and the key bound to the kind's action pressed this frame.
bool quick_key(HelpPlace place, HotkeyKind kind, const HotkeyContext& ctx, bool next_pending);

// After the screen body: the open help overlay, else the Help and Language
// keys and the quick keys. True when a load ended the frame's screen
// handling.
bool global_keys(App& app, std::optional<Screen>& next);

}  // namespace ui::hotkeys
