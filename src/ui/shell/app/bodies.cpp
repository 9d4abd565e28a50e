// The screen bodies: what each of the 24 screens draws, or asks its own
// subsystem to draw, and which answer leads to which next screen. A screen
// whose subsystem is missing is an empty entry: its label, centred.
#include <algorithm>
#include <cmath>

#include "gfx/text.h"
#include "gfx/window.h"
#include "runtime/diag.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/requests.h"
#include "ui/display/window_layout.h"
#include "ui/games/new_game/model.h"
#include "ui/games/save_window.h"
#include "ui/games/saves_move/state.h"
#include "ui/games/screen.h"
#include "ui/hub/screen.h"
#include "ui/input/pointer.h"
#include "ui/shell/app/app.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"

namespace ui {

namespace {

// The screens that show the running game and answer the main menu without one.
bool needs_game(ScreenId id) {
    // Screens that fall to default, such as Load, Victory and Watch, are drawn by body() whether
    // or not a game exists, so their code cannot count on one from this check.
    switch (id) {
        case ScreenId::WorldMap:
        case ScreenId::Building:
        case ScreenId::Army:
        case ScreenId::Battle:
        case ScreenId::Hero:
        case ScreenId::SpellBook:
        case ScreenId::Menu:
        case ScreenId::Settings:
        case ScreenId::Save:
        case ScreenId::Summary:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Turns the menu's answer into the next screen. An empty result names no screen: either nothing
// was chosen, or the choice took effect on the app itself, as Exit does through quit_requested.
std::optional<Screen> App::main_menu_answer(main_menu::Answer answer) {
    using Answer = main_menu::Answer;
    switch (answer) {
        case Answer::NewGame: {
            // Asked before open_list() runs, so the answer is taken before the new-game list can
            // change anything it depends on.
            const bool offer = games::tutorial_offered(*this);
            new_game::open_list();
            if (offer) return Screen(screens::TutorialOffer{});
            return Screen(screens::ScenarioSelect{});
        }
        case Answer::Load:
            // The answer is dropped, not queued: nothing here remembers it, so while the move is
            // busy the player has to choose Load again later. The log line is the only trace.
            if (saves_move::busy()) {
                diag::log("saves move: the start waits until the folder is read");
                return std::nullopt;
            }
            return Screen(screens::Load{});
        case Answer::Options:
            return Screen(screens::Options{});
        case Answer::Authors:
            // The time is read once, at the moment of choice, and travels inside the screen's own
            // state.
            return Screen(screens::Authors{clock::now()});
        case Answer::Exit:
            quit_requested = true;
            return std::nullopt;
        case Answer::CustomBattle:
            // A setup made earlier is kept, together with the content it was made from, so the
            // player's choices last across visits. Only the first visit picks a content: the app's
            // own if there is one, else the builtin one.
            if (!setup) setup = CustomSetup{content ? content : builtin};
            return Screen(screens::CustomBattleSetup{});
        case Answer::MapsAndMods:
            return Screen(hub_view::open(false));
        case Answer::GetMods:
            return Screen(hub_view::open(true));
        case Answer::Editor:
            open_studio_entry();
            return std::nullopt;
        case Answer::None:
            return std::nullopt;
    }
    // Each case above returns, so this is reached only by a value that has no case of its own.
    return std::nullopt;
}

// Draws the backdrop first and the exit dialog over it, then maps the dialog's answer to a next
// screen or to a flag. The Menu screen's state is handed to the dialog by reference, so what it
// keeps there lasts from one frame to the next.
std::optional<Screen> App::in_game_menu(Host&, FrameContext& ctx) {
    main_menu::menu_backdrop(context());
    // Has to be a named local: it lives until the function returns and so spans both exit_scale()
    // and the dialog. An unnamed temporary would be gone before either ran.
    window_layout::KeepScale keep;
    (void)window_layout::exit_scale();
    const std::string_view title = i18n::tr("Leave the game");
    const std::string_view warning = i18n::tr(
        "Attention!\n\nThe game under way will end.\nTo go on with it another time, save it "
        "from the map's bar first.");
    const std::optional<games::ExitAnswer> answer =
        games::exit_dialog(*screen.get<screens::Menu>(), title, warning);
    // No answer yet: no next screen is named, so Menu stays the current one and the dialog is
    // drawn again.
    if (!answer) return std::nullopt;
    switch (*answer) {
        case games::ExitAnswer::Dismissed:
            return Screen(screens::WorldMap{});
        case games::ExitAnswer::Quit:
            // A test play's quit leads back to its tool, whose work is not saved yet.
            if (test_play || studio_play) return Screen(screens::MainMenu{});
            // Only a flag, the same one the main menu's Exit sets. The game is not torn down here.
            quit_requested = true;
            return std::nullopt;
        // In a test play the main menu is not where this ends: test_play_return() catches the
        // screen, drops the game and shows the studio or the editor instead. The same holds for
        // Quit above.
        case games::ExitAnswer::ToMenu:
            return Screen(screens::MainMenu{});
        case games::ExitAnswer::Restart:
            // restart_game() replaces both the game and the screen, so it is not called from
            // inside the Menu screen's own body. The request leaves through the frame context
            // instead.
            ctx.restart = true;
            return std::nullopt;
        case games::ExitAnswer::Keys:
            help_open = true;
            help_opened_now = true;
            widgets::SWALLOWED.slot() = true;
            return Screen(screens::WorldMap{});
        case games::ExitAnswer::Photo:
            photo_request = true;
            return Screen(screens::WorldMap{});
        default:
            return std::nullopt;
    }
}

// Picks the drawing call by the current screen's id. The pointer from screen.get is dereferenced
// unchecked because the id comes from the same screen object; a case that asked for another
// screen's type would dereference null.
std::optional<Screen> App::body(Host& host, FrameContext& ctx) {
    const ScreenId id = screen.id();
    // Answered before anything is drawn, so the cases for these screens, and the code they call,
    // may rely on a game being there.
    if (needs_game(id) && !game) return Screen(screens::MainMenu{});
    switch (id) {
        case ScreenId::MainMenu:
            return main_menu_answer(
                table.main_menu(context(), ctx, *screen.get<screens::MainMenu>()));
        case ScreenId::Authors:
            return table.authors(context(), ctx, *screen.get<screens::Authors>());
        case ScreenId::Options:
            return table.options(context(), ctx, *screen.get<screens::Options>());
        case ScreenId::ScenarioSelect: {
            auto& state = *screen.get<screens::ScenarioSelect>();
            // A window 1080 wide and 2400 high is upright; 2400 by 1080 is not, nor is a square
            // one. With DP at zero the test fails whatever the shape. Both branches draw the same
            // screen with the same state; only the font metrics around the call differ.
            const bool upright = display::DP.load() > 0 && host.height() > host.width();
            std::optional<Screen> answer;
            if (upright) {
                answer = ka_font::with_legacy_metrics(
                    [&] { return table.scenario_select(context(), ctx, state); });
            } else {
                answer = table.scenario_select(context(), ctx, state);
            }
            // Read after the list has drawn, so a request placed during that draw is taken in the
            // same frame. The exchange empties the slot as it reads it, so one request chooses a
            // mod once. It also outranks the list's own answer, which is then discarded.
            if (auto mod = std::exchange(new_game::MOD_REQUEST.slot(), std::nullopt)) {
                choose_mod(*mod);
                return std::nullopt;
            }
            return answer;
        }
        case ScreenId::TutorialOffer:
            return table.tutorial_offer(context(), ctx, *screen.get<screens::TutorialOffer>());
        case ScreenId::ClassSelect:
            return table.class_select(context(), ctx, *screen.get<screens::ClassSelect>());
        case ScreenId::WorldMap: {
            map_screen::Answer answer =
                table.world_map(context(), ctx, *screen.get<screens::WorldMap>());
            // The battle call runs whenever the map requests it, but its screen is used only if
            // the map named no next screen of its own. If the map named one, that one is returned.
            if (answer.request == map_screen::Request::Battle) {
                std::optional<Screen> battle = table.games.battle(context());
                if (!answer.next) return battle;
            }
            return std::move(answer.next);
        }
        case ScreenId::Building:
            return table.building(context(), ctx, *screen.get<screens::Building>());
        case ScreenId::Army:
            return table.army(context(), ctx, *screen.get<screens::Army>());
        case ScreenId::Hero:
            return table.hero(context(), ctx, *screen.get<screens::Hero>());
        case ScreenId::SpellBook:
            return table.spell_book(context(), ctx, *screen.get<screens::SpellBook>());
        case ScreenId::Battle:
            return table.battle(context(), ctx, *screen.get<screens::Battle>());
        case ScreenId::Menu:
            return in_game_menu(host, ctx);
        case ScreenId::Settings:
            return table.settings(context(), ctx, *screen.get<screens::Settings>());
        case ScreenId::Save:
            return table.save(context(), ctx, *screen.get<screens::Save>());
        case ScreenId::Load:
            return table.load(context(), ctx, *screen.get<screens::Load>());
        case ScreenId::Victory:
            return table.victory(context(), ctx, *screen.get<screens::Victory>());
        case ScreenId::Summary:
            return table.summary(context(), ctx, *screen.get<screens::Summary>());
        case ScreenId::Watch:
            return table.watch(context(), ctx, *screen.get<screens::Watch>());
        // These two have no entry in the table: nothing is drawn for them here and no next screen
        // is named.
        case ScreenId::Editor:
        case ScreenId::Studio:
            return std::nullopt;
        case ScreenId::CustomBattleSetup:
            return table.custom_setup(context(), ctx, *screen.get<screens::CustomBattleSetup>());
        case ScreenId::CustomBattle:
            // Covers arriving here without passing through the setup screen, which otherwise makes
            // the setup. The content comes from the frame context in this case.
            if (!setup) setup = CustomSetup{ctx.content};
            return table.custom_battle(context(), ctx, *screen.get<screens::CustomBattle>());
        case ScreenId::Hub: {
            auto& hub = *screen.get<screens::Hub>();
            table.hub(context(), ctx, hub);
            // The hub reports its end through its own state, not through a returned screen, so
            // closed is looked at after each draw.
            if (!hub.closed) return std::nullopt;
            // The hub's results live inside the current screen and go away when the main menu
            // replaces it, so they are carried over to the app first. Updated mods are added to
            // those already listed, and the maps are reloaded only if the hub changed something.
            for (auto& mod : hub.updated) updated_mods.push_back(std::move(mod));
            hub.updated.clear();
            if (hub.changed) reload_hub_maps();
            return Screen(screens::MainMenu{});
        }
    }
    return std::nullopt;
}

}  // namespace ui
