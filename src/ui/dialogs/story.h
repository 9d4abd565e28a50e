// Map-event outcomes as the player sees them: event dialogs on the app's
// queue, changes to the one still waiting, journal notices, log lines; and
// the diary tabs' line lists.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gfx/texture.h"
#include "rules/events/state.h"
#include "runtime/local.h"
#include "ui/core/dialog.h"

namespace rules::game {
struct Game;
}
namespace gfx {
class TextureFactory;
}

namespace ui::story {

using Queue = std::deque<dialog::Dialog>;

// Carries out one outcome of the map-event engine.
void show(const rules::game::Game& game, const rules::events::EventOutcome& outcome, Queue& queue);
// A package story's dialog as it opens: its title and text in the story's
// language; none when the story has no dialog of that id.
std::optional<dialog::Dialog> package_dialog(const rules::game::Game& game, std::string_view id);
dialog::Dialog event_dialog(const rules::game::Game& game, std::uint16_t event, bool question);
std::string event_title(const rules::game::Game& game, std::uint16_t event);
// A map event's own picture; none when it cannot be decoded.
std::optional<dialog::Picture> custom_picture(std::span<const std::uint8_t> picture);
// Adds a journal notice to the waiting dialog of the event.
void notice(std::string_view text, std::uint16_t event, Queue& queue);

// Where custom pictures' textures are made; none: gfx::Texture::make.
inline constinit local::Local<gfx::TextureFactory*> TEXTURES{
    [] { return static_cast<gfx::TextureFactory*>(nullptr); }};

// One diary entry of the hero window.
struct DiaryEntry {
    std::int32_t chapter = 0;
    std::optional<double> minutes;  // game time
    std::string text;
};

struct Chapter {
    std::int32_t chapter = 0;
    bool operator==(const Chapter&) const = default;
};
struct Entry {
    std::size_t index = 0;
    bool operator==(const Entry&) const = default;
};
struct Day {
    std::uint64_t day = 0;
    bool operator==(const Day&) const = default;
};
using JournalLine = std::variant<Chapter, Entry, Day>;

struct Line {
    std::string text;
    bool end = false;  // the last line of its entry
    bool operator==(const Line&) const = default;
};
struct Gap {
    bool operator==(const Gap&) const = default;
};
using Visual = std::variant<Line, Chapter, Day, Gap>;

std::vector<JournalLine> journal_lines(const std::vector<DiaryEntry>& entries);
std::vector<JournalLine> chronicle_lines(const std::vector<DiaryEntry>& entries,
                                         const rules::game::Game& game);
std::vector<Visual> chronicle_visual(const std::vector<JournalLine>& lines,
                                     const std::vector<DiaryEntry>& entries, float width,
                                     float size);

}  // namespace ui::story
