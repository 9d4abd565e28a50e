// The map editor screen: one full-window screen that owns the document, the
// palette and name lists, the tools, the camera, the record panels, the find
// state, the one open modal window and the status line. The app calls
// `frame` once a frame; it reads the input behind one gate (a modal window
// blocks everything but a running view drag), draws the canvas, the side
// column, the record panel, the toolbar and the status bar, and answers
// whether to stay, leave or start a test play. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/files.h"
#include "editor/find.h"
#include "editor/palette.h"
#include "editor/tools.h"
#include "editor/validate/validate.h"
#include "gfx/types.h"
#include "ka/kam.h"
#include "rules/game/game.h"
#include "ui/editor/canvas.h"
#include "ui/editor/events.h"
#include "ui/editor/palette_panel.h"
#include "ui/editor/props.h"
#include "ui/editor/settings.h"

namespace rules::content {
class Content;
}
namespace ui::ka_art {
class KaArt;
}
namespace ui {
struct AppContext;
struct FrameContext;
namespace screens {
struct Editor;
}
}  // namespace ui

namespace ui::editor {

using ContentRef = std::shared_ptr<const rules::content::Content>;
using Path = std::filesystem::path;

// A follow-up that runs at once or after a confirmation; copied whole.
namespace then {
struct New {
    std::uint32_t width = 50;
    std::uint32_t height = 50;
    std::uint8_t ground = 6;
    bool operator==(const New&) const = default;
};
struct Open {
    std::string path;
    bool operator==(const Open&) const = default;
};
struct Exit {
    bool operator==(const Exit&) const = default;
};
struct Save {
    std::string name;
    bool to_game_folder = false;
    ::editor::files::Confirmed confirmed;
    bool operator==(const Save&) const = default;
};
struct DeleteEvent {
    std::uint16_t id = 0;
    bool operator==(const DeleteEvent&) const = default;
};
}  // namespace then
using Then = std::variant<then::New, then::Open, then::Exit, then::Save, then::DeleteEvent>;

// The open modal window with its own state.
namespace modal {
struct NewMap {
    std::uint32_t preset = 0;  // 0, 1, 2 the size presets, 3 custom
    std::uint32_t width = 50;
    std::uint32_t height = 50;
    std::uint8_t ground = 6;
    bool operator==(const NewMap&) const = default;
};
struct Open {
    std::string path;
    std::size_t scroll = 0;
    bool operator==(const Open&) const = default;
};
struct SaveAs {
    std::string name;
    bool operator==(const SaveAs&) const = default;
};
struct Confirm {
    std::string question;
    Then then;
    bool operator==(const Confirm&) const = default;
};
struct Check {
    std::size_t scroll = 0;
    bool operator==(const Check&) const = default;
};
struct Settings {
    bool operator==(const Settings&) const = default;
};
struct Events {
    bool operator==(const Events&) const = default;
};
struct TestPlay {
    bool operator==(const TestPlay&) const = default;
};
}  // namespace modal
using Modal = std::variant<modal::NewMap, modal::Open, modal::SaveAs, modal::Confirm, modal::Check,
                           modal::Settings, modal::Events, modal::TestPlay>;

// What one frame asks of the app.
namespace action {
struct Stay {};
struct Exit {};
struct TestPlay {
    std::uint8_t hero_class = 0;                        // 0 Knight, 1 Archmage, 2 Ranger
    std::shared_ptr<const ka::kam::Scenario> scenario;  // an owned copy
    ContentRef content;
};
}  // namespace action
using EditorAction = std::variant<action::Stay, action::Exit, action::TestPlay>;

// One toolbar button's place.
struct Slot {
    std::size_t label = 0;
    std::size_t row = 0;
    float x = 0.0f;
    float width = 0.0f;
    bool operator==(const Slot&) const = default;
};
struct ToolbarLayout {
    std::vector<Slot> slots;
    std::size_t rows = 1;
};

// The toolbar's slots for the labels in a window `width` wide: one row
// shrunk to fit at k = 1, else wrapped unscaled when they do not fit.
ToolbarLayout toolbar_layout(std::span<const std::string_view> labels, float width, float k);
// The toolbar's height for this frame's window and text size (44 with one row at k = 1).
float top();
// The bottom-right button of a window rectangle; true when clicked.
bool foot_button(gfx::Rect rect, std::string_view label);
// A flat button with a centred label in face 2; true when clicked.
bool hand_button(gfx::Rect rect, std::string_view label,
                 std::source_location where = std::source_location::current());
// The window title: the dirty mark, the suggested name and the size.
std::string window_title(const ::editor::doc::EditorDoc& doc);

class EditorScreen {
  public:
    // The palette of the art's install (else the fallback) and its maps
    // folder; the install content when given, else the built-in one.
    EditorScreen(const ka_art::KaArt* art, ContentRef install_content, ContentRef builtin);

    EditorAction frame(const ka_art::KaArt* art);
    // The install's palette, maps folder and name lists (the built-in ones
    // without an install); the document, tools and camera stay.
    void take_install(const ka_art::KaArt* art, ContentRef install_content, ContentRef builtin);

    // Carries out the follow-up; true when the editor is to be left.
    bool run(const Then& then);
    // Runs at once on a saved map, else asks first; what `run` answered.
    bool guarded(Then then);
    // The window's close: Exit as `guarded` runs it, its question over the
    // open window, which the question's Cancel brings back.
    bool ask_to_close();
    void apply(::editor::command::Command command, std::optional<std::string> key);
    void set_doc(::editor::doc::EditorDoc doc);
    void go_to(const ::editor::validate::Place& place);
    // Drops a selection that names no record.
    void check_selection();

    // Opening, saving and test play.
    void open_file(const std::string& path);
    void save(const std::string& name, bool to_game_folder,
              const ::editor::files::Confirmed& confirmed);
    void quick_save();
    EditorAction start_test_play(std::uint8_t hero_class);
    void open_for_snapshot(const Path& path, std::optional<std::string> search);

    // Find: the hits of the text, kept while text and revision stay.
    void find_refresh();
    // The next hit (the previous with `back`), selected and centred.
    void find_next(bool back);
    void find_go(std::size_t index);

    // The canvas rectangle of this frame's window.
    gfx::Rect canvas_rect() const;
    // While the tile probe is on: its record replaced by the centres of the
    // cells shown on the canvas and open to clicks (none under a window or,
    // with `panel`, the record panel).
    void record_cells(gfx::Rect canvas, bool panel) const;
    // Where the record panel of the selection is drawn.
    gfx::Rect panel_rect() const;

    ::editor::doc::EditorDoc doc;
    ::editor::palette::Palette palette;
    ::editor::palette::Names names;
    std::optional<::editor::palette::Names> install_names;
    ContentRef content;
    std::optional<Path> user_maps;
    std::optional<Path> game_maps;
    // The file names of the maps saved into `game_maps`, the newest first.
    std::vector<std::string> game_maps_written;
    ::editor::tools::ToolState tools;
    palette_panel::PaletteState palette_state;
    std::optional<canvas::Cam> cam;
    canvas::Overview overview;
    props::PanelState panel;
    settings::SettingsState settings_state;
    events::EventsState events_state;
    std::vector<::editor::validate::Issue> issues;
    std::optional<Modal> modal;
    // The window the window close's question stands over.
    std::optional<Modal> asked_over;
    std::optional<std::string> status;
    std::optional<std::size_t> find_bar;
    std::string find_query;
    std::vector<::editor::find::Hit> find_hits;
    std::optional<std::size_t> find_current;
    std::optional<std::pair<std::string, std::uint64_t>> find_cache;
    std::optional<std::array<std::int32_t, 2>> last_cell;
    std::optional<gfx::Vec2> pan_from;
    bool pressing = false;
    canvas::Switches switches;

  private:
    gfx::Rect canvas_below(float top) const;
    void shortcuts(EditorAction& out);
    // Runs the Ctrl command pressed this frame, if any.
    void commands();
    void pointer(gfx::Rect canvas, bool blocked);
    void record_panel(bool selected_before);
    // The open find bar's frame; the block flag set from a modal open at the frame's start.
    void find_bar_frame(bool modal_at_start);
    void toolbar(EditorAction& out);
    void status_bar(std::optional<std::array<std::int32_t, 2>> hover);
    const ::editor::palette::Names& panel_names() const;

    // This frame's toolbar.
    ToolbarLayout layout_;
    float top_ = 44.0f;
};

// The window of the open modal (the windows themselves come with their own
// file); an action it starts.
EditorAction modal_frame(EditorScreen& screen, const ka_art::KaArt* art);

// What a frame of the editor answers the app: stay, close, or a test play
// of its game.
struct Answer {
    enum class Kind : std::uint8_t { Stay, Close, TestPlay } kind = Kind::Stay;
    std::optional<rules::game::Game> game;
    // On test play: the map and the content its game was built from, which
    // a restart builds it from again.
    std::shared_ptr<const ka::kam::Scenario> map;
    ContentRef content;
    // On close: the file names of the maps saved into the game's maps folder, the newest first.
    std::vector<std::string> maps_written;
};

// The editor made afresh for the app's art and content.
void open(AppContext& app);
// One frame of the editor (made first when it is not open); closing it drops it.
Answer frame(AppContext& app, FrameContext& ctx, screens::Editor& shown);
// Staging: the map file open in the editor, with a search run.
void open_for_snapshot(AppContext& app, const Path& path, std::optional<std::string> search);

}  // namespace ui::editor
