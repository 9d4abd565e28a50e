// The options window's per-thread state, shared by the window, its rows and
// controls, the touch layout and the key bindings window. What the window
// keeps while it is open (the snapshot that Cancel puts back, the consent
// chosen, the tab, the key bindings window's flags) ends with the window:
// its own closing, or `close_options_kept` when its screen is left some other
// way (a load, a new game, any change of screen). UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/settings.h"
#include "ui/menu/options/options_rows.h"

namespace ui::main_menu {

struct OptionServices;

// The open tab.
inline constinit local::Local<Group> GROUP{[] { return Group::General; }};
// The settings as the window opened; what Cancel puts back.
inline constinit local::Local<std::optional<audio::Settings>> OPENED_WITH{
    [] { return std::optional<audio::Settings>{}; }};
// "Help Morvek" as chosen in the open window, when changed there; the
// consent is recorded only when the window closes keeping its edits.
inline constinit local::Local<std::optional<bool>> CONSENT_CHOICE{
    [] { return std::optional<bool>{}; }};
// The scrolling pane's visible rectangle while its rows draw.
inline constinit local::Local<std::optional<gfx::Rect>> ADV_VIEW{
    [] { return std::optional<gfx::Rect>{}; }};
// The pane's scroll offset and its content height of the last frame, pixels.
inline constinit local::Local<float> ADV_SCROLL{[] { return 0.0f; }};
inline constinit local::Local<float> ADV_BOTTOM{[] { return 0.0f; }};
// The tab column's scroll offset on wide touch screens.
inline constinit local::Local<float> TAB_SCROLL{[] { return 0.0f; }};
// The help under the pointer this frame, the pinned help, and the "?"
// squares drawn (this frame's while drawing, the last frame's after).
inline constinit local::Local<std::optional<std::string>> HELP_HOVER{
    [] { return std::optional<std::string>{}; }};
inline constinit local::Local<std::optional<std::string>> HELP_PINNED{
    [] { return std::optional<std::string>{}; }};
// The row whose help a staged scene asked for, pinned by the window's next frame.
inline constinit local::Local<std::optional<Row>> HELP_ASKED{[] { return std::optional<Row>{}; }};
inline constinit local::Local<std::vector<gfx::Rect>> HELP_SPOTS{
    [] { return std::vector<gfx::Rect>{}; }};
// Row labels in face 2 at this size in yellow (around the language row).
inline constinit local::Local<std::optional<float>> CHECK_LABEL{
    [] { return std::optional<float>{}; }};
// The key bindings window: shown, opened from the help overlay (which asks
// through hotkeys::KEYS_ASKED), closed back to it; and its list's scroll on touch screens.
inline constinit local::Local<bool> KEYS_OPEN{[] { return false; }};
inline constinit local::Local<bool> KEYS_FROM_HELP{[] { return false; }};
inline constinit local::Local<bool> BACK_TO_HELP{[] { return false; }};
inline constinit local::Local<float> KEYS_SCROLL{[] { return 0.0f; }};

// Every slot above back to its first value (for tests).
void reset_options_state();

// `GROUP` = the tab, its scroll back at the top (scene staging).
void open_group(Group group);
// Leaves the options keeping the edits: the snapshot dropped, the consent
// chosen recorded, General open, the key window's flags cleared; the scroll
// and a pinned help stay.
void close_options_kept(OptionServices& services);
// Records the consent chosen in the window, if it differs from the one in
// force; the choice is dropped either way.
void keep_consent_choice(OptionServices& services);
// Asks for the help of the row of that printed name to be pinned; nothing
// for an unknown row.
void scene_help(std::string_view row_name);
// Pins the asked row's help, if it has one (the window's frame, its
// services held).
void pin_asked_help();
// Opens the key bindings window on the Other tab (from a staged scene, or
// from the help overlay).
void open_keys();
void open_keys_from_help();

}  // namespace ui::main_menu
