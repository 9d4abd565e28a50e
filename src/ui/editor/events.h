// The event editor pane of the editor's events window: one map event edited
// under its real meaning in six tabs over a form "e⟨id⟩". Each frame it
// copies the event, lets the shown tab change the copy and hands back at
// most one action: the whole changed event under the changed control's
// key, a tab's own command or message, or nothing. It never writes the map.
// Also the window's state, kept by the editor screen. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "editor/command.h"
#include "gfx/types.h"
#include "ui/editor/form.h"

namespace editor::palette {
struct Names;
}
namespace ka::kam {
struct Event;
struct Scenario;
}  // namespace ka::kam

namespace ui::editor::events {

// The events window's and the pane's state; one for the editor screen.
struct EventsState {
    std::string search;
    std::optional<std::uint8_t> kind_filter;   // 1-4
    std::optional<std::uint8_t> group_filter;  // 0-5
    std::string pic_path;                      // typed for the picture import
    std::size_t list_scroll = 0;               // the list's first shown row
    std::uint32_t tab = 0;                     // the pane's tab, 0-5
    std::optional<std::uint16_t> selected;     // 1-based
    std::optional<std::uint16_t> pane_for;     // the event `pane_scroll` is of
    float pane_scroll = 0.0f;
};

namespace action {
struct None {};
// Apply the command under the merge key (empty: never merges).
struct Apply {
    std::string label;
    ::editor::command::Command command;
};
struct Delete {
    std::uint16_t id = 0;
};
struct Message {
    std::string text;
};
struct Close {};
}  // namespace action
using EventsAction =
    std::variant<action::None, action::Apply, action::Delete, action::Message, action::Close>;

// The start time of an event that another event starts (2000 years).
inline constexpr std::uint32_t RELATIVE_START = 1036800000;

// Note colours.
inline constexpr gfx::Color EXPLAIN{0.65f, 0.62f, 0.55f, 1.0f};
inline constexpr gfx::Color VALUE{0.93f, 0.90f, 0.82f, 1.0f};
inline constexpr gfx::Color HEARTH{0.95f, 0.78f, 0.30f, 1.0f};
inline constexpr gfx::Color WARNING{0.90f, 0.16f, 0.22f, 1.0f};

// What a tab's rows edit: the working copy of event `id` of the map.
struct Tab {
    form::Form& form;
    ka::kam::Event& event;
    const ka::kam::Scenario& scenario;
    const ::editor::palette::Names& names;
    EventsState& state;
    std::uint16_t id = 0;
};
// A tab's rows; an action of its own (a message, an attach or a detach)
// replaces the frame's edit.
using TabBody = std::optional<EventsAction> (*)(Tab& tab);

// The pane of event `id` (1 to the number of events) in `rect`.
EventsAction properties(EventsState& state, const ka::kam::Scenario& scenario,
                        const ::editor::palette::Names& names, std::uint16_t id, gfx::Rect rect);

// A checkbox row "⟨key⟩c" over the flag, then a row of two event picks.
void event_pair(form::Form& form, std::string_view key, std::string_view label, std::uint8_t& flag,
                std::array<std::uint16_t, 2>& pair, const form::Options& events);
// Four byte picks in two rows ("⟨key⟩" and "⟨key⟩b"), the bytes read and
// written as one little-endian group.
void four_picks(form::Form& form, std::string_view key, std::array<std::uint8_t, 4>& values,
                const form::Options& options);
// A row of two army picks over two army numbers.
void army_pair(form::Form& form, std::string_view key, std::array<std::uint8_t, 2>& pair,
               const form::Options& armies);
// One pick of a `byte_row`.
struct BytePick {
    std::uint8_t* value = nullptr;
    const form::Options* options = nullptr;
    float weight = 1.0f;
};
// A row of picks over bytes, each written back when its choice fits.
void byte_row(form::Form& form, std::string_view key, std::span<const BytePick> picks);
// "the player's army" for 0, army v's label, building −v's option text, or
// the missing army's or building's text.
std::string holder_label(const ka::kam::Scenario& scenario, std::int16_t value);

}  // namespace ui::editor::events
