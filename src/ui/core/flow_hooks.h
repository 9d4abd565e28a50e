// What starting, loading and ending games ask of the subsystems that build
// on the shell: the map and battle views, the game windows, story dialogs,
// the menus' settings follower, the save screens' helpers and analytics.
// The default answers nothing and does nothing; each subsystem overrides its
// calls when it lands and sets the hooks with `set_hooks`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "rules/game/game.h"
#include "ui/core/screen.h"

namespace rules::battle {
class Battle;
}
namespace rules::content {
class Content;
}

namespace ui {
class App;
}

namespace ui::flow {

struct Hooks {
    virtual ~Hooks() = default;

    // 21: the battle screen's view of a battle not yet begun, with the
    // retreat permission; of a custom round's battle.
    virtual void unbegun_battle(App&, screens::Battle&, rules::battle::Battle&&,
                                bool /*can_retreat*/) {}
    virtual void custom_battle(App&, screens::CustomBattle&, rules::battle::Battle&&) {}
    // 22: the inventory's grouping and sorting back to 0.
    virtual void reset_items_view() {}
    // 24: shows an event dialog again after a load, with the event's
    // alternate or main text.
    virtual void story_show(App&, std::uint16_t /*event*/, bool /*alternate*/) {}
    // 25: the game takes the player's options.
    virtual void follow_settings(App&, rules::game::Game&) {}
    // 25: the language picker in a rectangle.
    virtual void language_picker(gfx::Rect) {}
    // 25: the expert-AI choice: the setting, else the install's option.
    virtual bool expert_ai(const App&);
    // 26: writes the quick save; the message to show.
    virtual std::optional<std::string> quick_save_message(const rules::game::Game&) {
        return std::nullopt;
    }
    // 26: writes only the game's map slot, for an autosave that is turned off.
    virtual void map_slot_only(const std::filesystem::path& /*games*/, const rules::game::Game&,
                               std::string_view /*title*/) {}
    // 26: the content a loaded game needs, from the app's install content.
    virtual std::shared_ptr<const rules::content::Content> session_content(
        std::shared_ptr<const rules::content::Content> taken, const rules::game::Game&) {
        return taken;
    }
    // 26: the battle entry: writes the battle autosave (with the session
    // snapshot when `keeper`) and starts the battle; its screen.
    virtual std::optional<Screen> battle(App&, bool /*keeper*/) { return std::nullopt; }
    // 37: analytics, answered by the shell.
    virtual void save_loaded(App&, const std::filesystem::path&, const rules::game::Game&);
    virtual void campaign_started(const rules::game::Game&);

    // The shell's own end screens, answered by the shell itself: the summary
    // window (none when it cannot open), the silent campaign hand-over and
    // the install problem's line.
    virtual std::optional<Screen> summary(App&, bool defeat);
    virtual std::optional<rules::game::Game> hand_over(App&);
    virtual std::optional<std::string> install_problem();
};

// The hooks in use on this thread (the do-nothing default unless set).
Hooks& hooks();
// Sets the hooks (none: back to the default); the caller keeps them alive.
void set_hooks(Hooks* hooks);

}  // namespace ui::flow
