// The load screen: the save book with the saves of the Private, Autosaves
// or Cloud tab; a save loads on a second click or the Load button, and can
// be pinned, deleted or its recording watched; a tab's unpinned saves can be
// cleared, the folder opened and a cloud save fetched. It also shows the
// boxes of a failed load and the missing-mod question. Called once a frame.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/core/screen.h"
#include "ui/games/saves/cloud.h"
#include "ui/games/saves/failure_box.h"
#include "ui/games/saves/save_list.h"

namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
}

namespace ui::saves {

// What lies behind the screen.
struct LoadBehind {
    Cloud& cloud;                             // the cloud saves' marks, tab and jobs
    const rules::game::Game* game = nullptr;  // the running game, if any
    // Draws the world map behind the window, lit at level 8.
    std::function<void()> map_backdrop;
    std::shared_ptr<const rules::content::Content> content;  // handed to the watch view
    // The demo's content: a demo game's record replays on it.
    std::shared_ptr<const rules::content::Content> builtin;
};

// The texts of the screen.
struct LoadTexts {
    std::string title;
    std::string game_name;
    std::string scenario_name;
    std::string private_tab;
    std::string auto_tab;
    std::string load;
    std::string cancel;
    std::string delete_title;
    std::string yes;
    std::string no;
};
LoadTexts load_texts();

// The bottom buttons' rectangles in pixels (`record`: Record is shown).
struct BottomRow {
    gfx::Rect clear_all;
    gfx::Rect folder;
    std::optional<gfx::Rect> record;
    gfx::Rect cancel;
    gfx::Rect load;
};
struct Book;
BottomRow bottom_row(const Book& book, bool record);

// The tab areas in pixels: Private, Autosaves, Cloud.
gfx::Rect tab_rect(const Book& book, std::size_t tab);

// The replay file the selected save's recording is in, when it can be
// watched.
std::optional<std::filesystem::path> record_of(const LoadView& view);

// Clear all may act: a local tab with an unpinned save.
bool clear_all_enabled(const LoadView& view);

// Hands the cloud worker the download and remembers it.
void start_download(LoadView& view, std::string_view id, Cloud& cloud);

// One frame: none to stay, else the main menu, the world map or the watch
// screen.
std::optional<Screen> load_screen(const LoadBehind& behind, LoadView& view,
                                  std::optional<std::string>& load_request,
                                  std::optional<std::string>& load_error, LackingBox& lacking);

}  // namespace ui::saves
