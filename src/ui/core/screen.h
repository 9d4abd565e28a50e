// The app's screens: 24 variants, each owning its state, with the labels the
// play log, the frame profile and the telemetry give them. A screen change is
// a move; nothing outside a screen points into its state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/core/building_view.h"

namespace ui {
struct GameMap;
}
namespace ui::summary {
struct View;
}
namespace ui::save_window {
struct View;
}
namespace ui::saves {
struct LoadView;
}
namespace ui::watch {
class WatchView;
}
namespace ui::battle_view {
class BattleView;
}
namespace ui::hub_view {
struct HubView;
}

namespace ui {

// The screens' indexes, in the order of the label table.
enum class ScreenId : std::uint8_t {
    MainMenu,
    Authors,
    Options,
    ScenarioSelect,
    TutorialOffer,
    ClassSelect,
    WorldMap,
    Building,
    Army,
    Battle,
    Hero,
    SpellBook,
    Menu,
    Settings,
    Save,
    Load,
    Victory,
    Summary,
    Watch,
    Editor,
    Studio,
    CustomBattleSetup,
    CustomBattle,
    Hub,
};
inline constexpr std::size_t SCREEN_COUNT = 24;
std::string_view screen_label(ScreenId id);

class Screen;

// The battle's start record that a restart of the battle reloads.
struct BattleStart {
    std::string meta;
    std::vector<std::uint8_t> bytes;
};

// Each screen's state. The screens' own subsystems add their fields.
namespace screens {
// The app's notice a title screen took to show, and the UI time it was taken.
struct TakenNotice {
    std::optional<std::string> text;
    double taken = 0;
};
struct MainMenu {
    TakenNotice notice;
};
struct Authors {
    double opened = 0;  // UI time at opening
};
struct Options {};
struct ScenarioSelect {
    TakenNotice notice;
};
struct TutorialOffer {};
struct ClassSelect {
    std::optional<std::size_t> scenario;  // into the scenario list
    // Its map as read for the game, on the screen's first frame.
    std::shared_ptr<const GameMap> map;
};
struct WorldMap {};
struct Building {
    building_view::BuildingView view;
};
struct Army {
    // The unit picked up by a click (cleared when its move ends) and the
    // one whose upgrade tree and panels show; squad indices.
    std::optional<std::size_t> picked_unit;
    std::optional<std::size_t> selected_unit;
    // The building window the army screen was opened from, reopened as it
    // was when the army screen closes.
    std::optional<building_view::BuildingView> back_building;
};
struct Battle {
    // Read and reset to 7 (none) by the frame every frame.
    std::uint8_t end_code = 7;
    std::optional<BattleStart> start;
    bool finished = false;
    bool won = false;
    // The battle shown (ui/battle/view.h); none until the battle screen made it.
    std::shared_ptr<battle_view::BattleView> view;
};
// The diary's tabs; 0 to 3 are also the journal's entry kinds.
enum class DiaryTab : std::uint8_t { Quests, Done, Rumours, Messages, Chronicle };
struct Hero {
    std::uint64_t pack_scroll = 0;   // first visible pack row (the pack view's)
    std::uint64_t selected = 0;      // the diary row selected; the largest: the last
    std::uint64_t list_scroll = 0;   // first visible line of the diary list
    std::uint64_t entry_scroll = 0;  // first visible line of the entry's text
    DiaryTab tab = DiaryTab::Quests;
    bool operator==(const Hero&) const = default;
};
struct SpellBook {
    std::uint64_t page = 0;              // from 0
    std::uint8_t mode = 0;               // 0 all spells, 1 on the own army, 2 on enemies
    std::uint64_t chosen = 0;            // the book index of the last clicked spell
    std::optional<std::string> message;  // the last cast's result or refusal
    bool operator==(const SpellBook&) const = default;
};
struct Menu {
    bool restart = false;  // the exit dialog's restart question shows
};
struct Settings {};
struct Save {
    std::string name;
    std::vector<std::string> saves;
    std::optional<std::string> message;
    // Closing returns to the main menu instead of the world map.
    bool back_to_menu = false;
    // The save window's caret, rows and keyboard, made on its first frame.
    std::shared_ptr<save_window::View> view;
};
struct Load {
    bool from_game = false;
    // The load screen's state (ui/games/saves/save_list.h), made on its first
    // frame; a view set aside while a record is watched comes back with it.
    std::shared_ptr<saves::LoadView> view;
};
struct Victory {};
struct Summary {
    std::shared_ptr<summary::View> view;  // the summary shown (ui/games/summary.h)
};
struct Watch {
    std::unique_ptr<Screen> next;  // shown when the replay finishes
    bool finished = false;
    std::shared_ptr<watch::WatchView> view;  // the record watched (ui/games/watch/watch.h)
};
struct Editor {};
struct Studio {};
struct CustomBattleSetup {};
struct CustomBattle {
    bool won = false;
    bool finished = false;
    // The round shown (ui/battle/view.h).
    std::shared_ptr<battle_view::BattleView> view;
};
struct Hub {
    bool closed = false;
    bool changed = false;  // something was installed or updated
    bool on_mods = false;
    std::vector<std::string> updated;
    // The hub screen's state (ui/hub/view.h), made on opening.
    std::shared_ptr<hub_view::HubView> view;
};
}  // namespace screens

class Screen {
  public:
    using Variant =
        std::variant<screens::MainMenu, screens::Authors, screens::Options, screens::ScenarioSelect,
                     screens::TutorialOffer, screens::ClassSelect, screens::WorldMap,
                     screens::Building, screens::Army, screens::Battle, screens::Hero,
                     screens::SpellBook, screens::Menu, screens::Settings, screens::Save,
                     screens::Load, screens::Victory, screens::Summary, screens::Watch,
                     screens::Editor, screens::Studio, screens::CustomBattleSetup,
                     screens::CustomBattle, screens::Hub>;

    Screen() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Screen>) Screen(T&& state)
        : state(std::forward<T>(state)) {}

    ScreenId id() const { return static_cast<ScreenId>(state.index()); }
    std::string_view label() const { return screen_label(id()); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(state);
    }
    template <class T>
    T* get() {
        return std::get_if<T>(&state);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&state);
    }

    Variant state;
};

// The label of the screen.
std::string_view screen_name(const Screen& screen);

}  // namespace ui
