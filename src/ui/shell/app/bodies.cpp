// The screen bodies: what each of the 24 screens draws, or asks its own
// subsystem to draw, and which answer leads to which next screen. A screen
// whose subsystem is missing is an empty entry: its label, centred.
#include <algorithm>
#include <cmath>

#include "gfx/text.h"
#include "gfx/window.h"
#include "rules/game/map_refs.h"
#include "runtime/diag.h"
#include "ui/core/clock.h"
#include "ui/core/requests.h"
#include "ui/display/display.h"
#include "ui/display/window_layout.h"
#include "ui/games/new_game/model.h"
#include "ui/games/save_window.h"
#include "ui/hub/screen.h"
#include "ui/input/pointer.h"
#include "ui/shell/app/app.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"

namespace ui {

namespace {

// The screens that show the running game and answer the main menu without one.
bool needs_game(ScreenId id) {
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

// The entry labels as shown.
std::string_view shown_label(ScreenId id) {
    static constexpr std::string_view LABELS[SCREEN_COUNT] = {
        "Main menu",      "Authors",
        "Options",        "Scenario choice",
        "Tutorial offer", "Class choice",
        "World map",      "Building",
        "Army",           "Battle",
        "Hero",           "Spell book",
        "Menu",           "Settings",
        "Save",           "Load",
        "Victory",        "Summary",
        "Replay",         "Map editor",
        "Studio",         "Custom battle set-up",
        "Custom battle",  "Maps and mods"};
    return i18n::tr(LABELS[static_cast<std::size_t>(id)]);
}

}  // namespace

void draw_label_centred(Host& host, std::string_view label) {
    auto& font = widgets::FONT.slot();
    if (!font || !gfx::window_open()) return;
    const float size = std::round(28 * std::max(1.0f, host.height() / 720.0f));
    const gfx::TextSize m = gfx::measure_text(*font, label, size);
    gfx::TextParams p;
    p.size = size;
    p.color = gfx::Color{0.93f, 0.86f, 0.66f, 1.0f};
    gfx::draw_text(*font, label, std::round((host.width() - m.width) * 0.5f),
                   std::round((host.height() + m.ascent) * 0.5f), p);
}

void App::empty_entry(Host& host) {
    host.clear(Rgba{0.05f, 0.05f, 0.06f, 1.0f});
    draw_label_centred(host, shown_label(screen.id()));
}

std::optional<Screen> App::main_menu_answer(main_menu::Answer answer) {
    using Answer = main_menu::Answer;
    switch (answer) {
        case Answer::NewGame: {
            const bool offer = seams.new_game->tutorial_offered(*this);
            new_game::open_list();
            if (offer) return Screen(screens::TutorialOffer{});
            return Screen(screens::ScenarioSelect{});
        }
        case Answer::Load:
            if (seams.new_game->saves_move_busy()) {
                diag::log("saves move: the start waits until the folder is read");
                return std::nullopt;
            }
            return Screen(screens::Load{});
        case Answer::Options:
            return Screen(screens::Options{});
        case Answer::Authors:
            return Screen(screens::Authors{clock::now()});
        case Answer::Exit:
            quit_requested = true;
            return std::nullopt;
        case Answer::CustomBattle:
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
    return std::nullopt;
}

std::optional<Screen> App::in_game_menu(Host& host, FrameContext& ctx) {
    main_menu::menu_backdrop(context());
    window_layout::KeepScale keep;
    (void)window_layout::exit_scale();
    if (!seams.new_game->present()) {
        empty_entry(host);
        return std::nullopt;
    }
    const std::string_view title = i18n::tr("Leave the game");
    const std::string_view warning = i18n::tr(
        "Attention!\n\nThe game under way will end.\nTo go on with it another time, save it "
        "from the map's bar first.");
    const std::optional<int> answer =
        seams.new_game->exit_dialog(*this, *screen.get<screens::Menu>(), title, warning);
    if (!answer) return std::nullopt;
    switch (*answer) {
        case -1:
            return Screen(screens::WorldMap{});
        case 0:
            quit_requested = true;
            return std::nullopt;
        case 1:
            return Screen(screens::MainMenu{});
        case 2:
            ctx.restart = true;
            return std::nullopt;
        case 3:
            help_open = true;
            help_opened_now = true;
            widgets::SWALLOWED.slot() = true;
            return Screen(screens::WorldMap{});
        case 4:
            photo_request = true;
            return Screen(screens::WorldMap{});
        default:
            return std::nullopt;
    }
}

std::optional<Screen> App::body(Host& host, FrameContext& ctx) {
    const ScreenId id = screen.id();
    if (needs_game(id) && !game) return Screen(screens::MainMenu{});
    // An answer from a subsystem, or the empty entry when it is missing.
    const auto run = [&](bool present, auto&& call) -> std::optional<Screen> {
        if (!present) {
            empty_entry(host);
            return std::nullopt;
        }
        return call();
    };
    switch (id) {
        case ScreenId::MainMenu:
            return main_menu_answer(
                table.main_menu(context(), ctx, *screen.get<screens::MainMenu>()));
        case ScreenId::Authors:
            return table.authors(context(), ctx, *screen.get<screens::Authors>());
        case ScreenId::Options:
            return table.options(context(), ctx, *screen.get<screens::Options>());
        case ScreenId::ScenarioSelect:
            return run(seams.new_game->present(), [&]() -> std::optional<Screen> {
                const bool upright = display::DP.load() > 0 && host.height() > host.width();
                std::optional<Screen> answer;
                if (upright) {
                    answer = ka_font::with_legacy_metrics(
                        [&] { return seams.new_game->scenario_select(*this); });
                } else {
                    answer = seams.new_game->scenario_select(*this);
                }
                if (auto mod = std::exchange(new_game::MOD_REQUEST.slot(), std::nullopt)) {
                    choose_mod(*mod);
                    return std::nullopt;
                }
                return answer;
            });
        case ScreenId::TutorialOffer:
            return run(seams.new_game->present(),
                       [&] { return seams.new_game->tutorial_offer(*this); });
        case ScreenId::ClassSelect: {
            auto& state = *screen.get<screens::ClassSelect>();
            if (state.scenario && *state.scenario < scenarios.size() && content &&
                scenarios[*state.scenario].scenario) {
                const auto unknown =
                    rules::map_refs::unknown(*scenarios[*state.scenario].scenario, *content);
                if (!unknown.units.empty() || !unknown.items.empty()) {
                    notice = std::string(i18n::tr(
                        "This map needs units or items the install does not have: a mod's files "
                        "may be damaged or missing."));
                    return Screen(screens::ScenarioSelect{});
                }
            }
            return run(seams.new_game->present(),
                       [&] { return seams.new_game->class_select(*this, state); });
        }
        case ScreenId::WorldMap:
            return run(seams.world_map->present(), [&] { return seams.world_map->frame(*this); });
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
            return save_window::frame(*this, ctx, *screen.get<screens::Save>());
        case ScreenId::Load:
            return run(seams.new_game->present(),
                       [&] { return seams.new_game->load(*this, *screen.get<screens::Load>()); });
        case ScreenId::Victory:
            return run(seams.new_game->present(), [&] { return seams.new_game->victory(*this); });
        case ScreenId::Summary:
            return run(seams.new_game->present(), [&]() -> std::optional<Screen> {
                seams.new_game->summary(*this, ctx);
                return std::nullopt;
            });
        case ScreenId::Watch:
            return run(seams.new_game->present(), [&]() -> std::optional<Screen> {
                auto& watch = *screen.get<screens::Watch>();
                const float dt = clock::fixed_step() ? static_cast<float>(clock::STEP.load())
                                                     : clock::frame_dt();
                seams.new_game->watch_frame(*this, watch, dt);
                if (!watch.finished) return std::nullopt;
                if (watch.next) {
                    Screen back = std::move(*watch.next);
                    watch.next.reset();
                    return back;
                }
                return Screen(screens::WorldMap{});
            });
        case ScreenId::Editor:
        case ScreenId::Studio:
            return std::nullopt;
        case ScreenId::CustomBattleSetup:
            if (!setup) setup = CustomSetup{ctx.content};
            return run(seams.new_game->present(), [&]() -> std::optional<Screen> {
                const std::uint8_t answer = seams.new_game->custom_setup(*this);
                if (answer == 2) return std::nullopt;
                if (answer % 2 == 1) return Screen(screens::MainMenu{});
                ctx.custom_round = true;
                return std::nullopt;
            });
        case ScreenId::CustomBattle:
            if (!setup) setup = CustomSetup{ctx.content};
            return table.custom_battle(context(), ctx, *screen.get<screens::CustomBattle>());
        case ScreenId::Hub: {
            auto& hub = *screen.get<screens::Hub>();
            table.hub(context(), ctx, hub);
            if (!hub.closed) return std::nullopt;
            for (auto& mod : hub.updated) updated_mods.push_back(std::move(mod));
            hub.updated.clear();
            if (hub.changed) reload_hub_maps();
            return Screen(screens::MainMenu{});
        }
    }
    return std::nullopt;
}

}  // namespace ui
