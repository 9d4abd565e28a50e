// One queued modal dialog: the daily account, a battle's outcome, a map
// event, a question, an offer or a notice of the app. The app keeps a queue
// of them and the event window shows the front one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/texture.h"

namespace rules::game {
struct Game;
struct DayReport;
struct Won;
struct Withdrew;
struct Lost;
}  // namespace rules::game

namespace ui::dialog {

enum class Resource : std::uint8_t { Gold, Mana, Income, Wages, Experience };

// The picture beside or above the text.
struct Picture {
    // A unit's portrait, by unit id.
    struct Unit {
        std::uint32_t id = 0;
        bool operator==(const Unit&) const = default;
    };
    // A map event's own picture.
    struct Custom {
        gfx::Texture texture;
        bool operator==(const Custom&) const = default;
    };
    // Older-game window pictures in the .lit and the .ugs format.
    struct WindowLit {
        gfx::Texture texture;
        bool operator==(const WindowLit&) const = default;
    };
    struct WindowUgs {
        gfx::Texture texture;
        bool operator==(const WindowUgs&) const = default;
    };
    std::variant<Unit, Custom, WindowLit, WindowUgs> value;
    bool operator==(const Picture&) const = default;
};

// The item or spell whose tooltip the window shows, at the pointer.
struct Tip {
    std::uint32_t id = 0;
    std::uint8_t kind = 0;  // 0 item, 1 spell
    float x = 0;
    float y = 0;
    bool operator==(const Tip&) const = default;
};

struct Dialog {
    std::string title;
    std::vector<std::string> lines;  // plain paragraphs, no older-game marks
    // Body in the older game's markup, lines split by "\r\n".
    std::optional<std::string> text;
    std::vector<std::pair<Resource, std::string>> resources;  // icon and finished label
    std::vector<std::uint32_t> items;
    std::vector<std::uint32_t> spells;
    std::vector<std::uint32_t> units;
    std::vector<std::uint32_t> units_lost;
    std::vector<std::uint32_t> items_lost;
    std::optional<std::string> note;
    std::optional<std::string> caption;
    std::optional<Picture> picture;
    std::optional<Tip> tip;              // kept by the window
    std::optional<std::uint16_t> event;  // the older-game map event shown
    std::uint64_t scroll = 0;            // first visible body line, kept by the window
    float list_scroll = 0;               // lists area offset in pixels, kept by the window
    bool report = false;                 // the daily report
    bool question = false;               // Yes/No, answered to the app
    bool offer = false;                  // a village's Yes/No offer
    bool compact = false;                // the compact offer arrangement
    bool chime = false;                  // the event chord sounds even without an event
    bool announced = false;              // the opening sound was played
    bool defeat = false;                 // the game is lost on closing
    bool can_load = false;               // the defeat offers the last save
    bool yes_disabled = false;           // compact: a Yes by key is ignored
    bool ok_down = false;                // the OK key went down while open
    bool finish_offer = false;           // answering ends the game's pending offer
    bool continue_offer = false;         // the interrupted-session offer
    std::optional<double> not_before;    // UI clock seconds before which it is not announced

    // A dialog with the title and nothing else.
    static Dialog make(std::string title);
    // The daily account of money.
    static Dialog day_report(const rules::game::Game& game, const rules::game::DayReport& report);
    // The won battle; none when the battle was withdrawn from or lost.
    static std::optional<Dialog> victory(
        const std::variant<rules::game::Won, rules::game::Withdrew, rules::game::Lost>& result);
    // The lost game; `can_load` says whether a last save exists.
    static Dialog defeat_dialog(bool can_load);
};

// The word for a resource in rows.
std::string resource_word(Resource resource);

// The older game's "Event" text under the key in Russian, else the
// catalogue's translation of the literal.
std::string older_text(std::string_view key, std::string_view literal);
// The text without any "@", "^", "|" and "*".
std::string strip_marks(std::string_view text);

}  // namespace ui::dialog
