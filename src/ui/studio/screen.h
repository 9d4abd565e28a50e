// The package studio as one screen of the program: the open package, the
// background build paced by edits and outside changes, the results taken in
// by generation, the commands, and the window laid out once a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "pack/diag/diag.h"
#include "rules/game/game.h"
#include "rules/save/load.h"
#include "settings/settings.h"
#include "studio/build.h"
#include "studio/map.h"
#include "studio/workspace.h"
#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/studio/commands.h"
#include "ui/studio/conflict.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/start.h"
#include "ui/studio/story_ws.h"
#include "ui/studio/tab.h"
#include "ui/studio/viewer.h"
#include "ui/studio/workspaces.h"

namespace gfx {
class TextureFactory;
}
namespace ka::install {
struct KaInstall;
}
namespace ui::ka_art {
class KaArt;
}
namespace studio::worker {
class Worker;
struct FastDone;
struct SlowDone;
}  // namespace studio::worker
namespace ui::studio::watch {
class Watch;
}

namespace ui::studio {

using Clock = std::chrono::steady_clock;

// What the screen hands back to the app after a frame.
struct Action {
    // Start: leave the package for the studio's start page.
    enum class Kind : std::uint8_t { None, Exit, Play, Start } kind = Kind::None;
    std::filesystem::path folder;  // Play: the package folder
    std::string map;               // Play: the map id
    bool operator==(const Action&) const = default;
};

namespace palette {

// One command of the palette list.
struct Row {
    std::string title;
    std::string detail;
    std::string key;
    std::vector<std::string> keys;  // matched: the id, the English and the shown label
    char32_t icon = 0;
    std::string_view id;
    bool enabled = true;
};

struct Palette {
    std::string query;
    std::vector<Row> rows;
    std::vector<std::size_t> ranked;
    std::optional<std::string> request;
    std::optional<std::string> ranked_for;
    std::size_t selected = 0;
    bool open = false;
    bool focus = false;
};

// The rows of the command table, in its order, with the current bindings.
std::vector<Row> rows(const commands::Keys& keys);
// Draws one row 26 points high across the available width; whether the
// pointer is over it, and its id when it was clicked and is enabled.
std::pair<bool, std::optional<std::string_view>> draw_row(const Row& row, bool selected);
// The shown rows: the hovered one becomes `selected`, the first clicked
// becomes `chosen`.
void draw_list(std::size_t count, const std::vector<Row>& rows,
               const std::vector<std::size_t>& ranked, std::size_t& selected,
               std::optional<std::string_view>& chosen);

// At most this many ranked rows are listed.
inline constexpr std::size_t MAX_ROWS = 300;

}  // namespace palette

// Where the screen's outside changes come from: the watcher, or a test's.
class Changes {
  public:
    virtual ~Changes() = default;
    virtual std::vector<std::string> changed() = 0;
};

// The seams a test replaces: the time, the watcher and the build's stages.
struct ScreenHooks {
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    // None: the folder's real watcher.
    std::function<base::Result<std::unique_ptr<Changes>, std::string>(const std::filesystem::path&)>
        watch;
    // None: the real stages.
    std::function<std::unique_ptr<::studio::build::Stages>()> stages;
};

enum class SettingsPage : std::uint8_t { Interface, Keys };

class StudioScreen {
  public:
    static base::Result<std::unique_ptr<StudioScreen>, std::string> open(
        const std::filesystem::path& folder, ScreenHooks hooks = {});
    ~StudioScreen();

    // One frame: outside changes, build pacing, results, marks, then the
    // window; `install` is the older game's when the app has one, and `art`
    // the art loaded from it, which the palette's pictures are cut from.
    Action frame(const ka::install::KaInstall* install, audio::StudioPrefs& prefs,
                 const ka_art::KaArt* art = nullptr);
    // The message in Output, the bottom panel opened on it.
    void report(std::string message);
    // The map selector, the second selector and the option words.
    base::Result<void, std::string> preselect(const std::optional<std::string>& map,
                                              const std::optional<std::string>& entry,
                                              const std::vector<std::string>& args);

    // --- the frame's parts
    // Before the GUI pass: steps 2 to 10 of the frame.
    void before_show(const ka::install::KaInstall* install, const ka_art::KaArt* art = nullptr);
    // The window inside the toolkit's pass.
    Action show(audio::StudioPrefs& prefs);
    // The frame's tab viewer over the screen's state.
    Viewer viewer(const audio::StudioPrefs& prefs);
    // What the frame's tabs asked for after the dock area: the build marks
    // of their flags and the file to open.
    void after_tabs(Viewer& tabs);
    Action play();
    // Leaves for `to` (Exit or Start), asking first when a file is unsaved.
    Action leave(Action::Kind to);
    void request_build();
    // True when the result ends what the newest job reports.
    bool apply_done(::studio::worker::FastDone done);
    bool apply_done(::studio::worker::SlowDone done);
    void finish_check();
    void user_edit();
    void outside_reload();

    // --- commands
    std::optional<Action> run_command(std::string_view id, audio::StudioPrefs& prefs);
    // The file picked in the file tree; with none, every changed file.
    void save_selected();
    void save_all();
    void delete_selection();
    void clip(std::uint8_t op);
    void undo();
    void redo();
    // Clears the map selection when its entry is no longer in the shown
    // map's file, as after undoing its placing.
    void drop_gone_selection();
    void set_tool(map_tab::Tool tool);
    void reset_layout(audio::StudioPrefs& prefs);
    // Brings a tab to the front; when neither layout holds the Script tab it
    // is added beside the map.
    void bring_to_front(Tab tab);

    // Owned values first, released in the reverse of this order after the
    // watcher and the build thread, which stop first.
    ::studio::Workspace ws;
    workspaces::Layouts layouts;
    std::optional<std::string> story_node;
    std::optional<std::string> dialog;
    std::vector<std::string> log;
    std::string name;
    ::studio::map::MapView map;
    std::vector<pack::diag::Diagnostic> problems;
    std::shared_ptr<const ka::install::KaInstall> install;
    std::unique_ptr<::studio::worker::Worker> worker;
    std::optional<std::pair<std::uint64_t, ::studio::build::MapSpans>> spans;
    std::optional<std::string> edited_file;
    std::optional<::studio::map::Selection> selection;
    map_tab::Canvas canvas;
    // A trigger form's request that the next click on the map fills one of
    // its arguments.
    std::optional<story_ws::PendingPick> pick_request;
    Jump jump;  // the Script tab's pending caret jump
    std::optional<std::pair<std::string, std::size_t>> last_caret;
    std::unique_ptr<gfx::TextureFactory> textures;  // the Palette tab's pictures
    std::unique_ptr<Changes> watch;
    std::map<std::string, Clock::time_point> pending;
    // The open files a settled change left on disk but unreadable: the
    // build's load of the folder looks at them too (a link refused, a read
    // failed), so their reading again, or going, builds anew.
    std::set<std::string> unread;
    std::deque<Conflict> conflicts;
    palette::Palette palette;
    std::optional<std::size_t> script_doc;
    std::optional<std::uint32_t> ui_scale;
    std::optional<Clock::time_point> build_due;
    std::optional<Clock::time_point> typing_at;
    std::uint64_t fast_gen = 0;
    std::uint64_t slow_gen = 0;
    bool fast_ok = false;
    bool fast_answered = false;  // a build answered, with a package or an error
    commands::Grid grid;         // the key capture and the conflict note
    SettingsPage settings_page = SettingsPage::Interface;
    bool settings_open = false;
    bool reset_wanted = false;
    std::uint64_t errors_seen = 0;
    std::uint64_t requested_gen = 0;
    std::uint64_t discard_before = 0;
    bool drawer_flag = false;
    bool drawer = false;
    bool has_install = false;
    bool build_wanted = true;
    bool build_wait = false;
    bool check_wanted = false;
    bool marks_wanted = true;
    bool confirm_exit = false;
    Action::Kind leaving = Action::Kind::Exit;  // where the unsaved question leads
    // For one frame (the window's close): the field being typed in lets go
    // of the keyboard and commits, as for a save.
    bool take_typing = false;
    bool side_panels = false;
    std::optional<workspaces::Workspace> switch_to;
    std::optional<Tab> focus_tab;
    bool script_pane = false;  // the Script split added to the Map layout

    ScreenHooks hooks;
    // Where the last frame drew each dialog and toolbar button, by its
    // label's id, for the program's tests.
    std::map<std::string, std::pair<float, float>> drawn;

  private:
    // The frame's commands run once the tabs are drawn, so a field being
    // typed in has committed its text.
    std::vector<std::string> due;
    // The command runs after the tabs; the field being typed in lets go of
    // the keyboard (true when one did).
    bool dispatch(std::string_view id);
    void note(const char* id);
    StudioScreen() = default;
    void take_outside_changes(Clock::time_point now);
    // Open files gone from the disk that the watcher has not told (yet, or
    // at all) are read again now, so that what follows counts them unsaved.
    void reread_gone();
    void drop_conflict(const std::string& path);
    std::optional<std::string> map_file() const;
    std::vector<pack::diag::Diagnostic> problem_rows() const;
    void toolbar(audio::StudioPrefs& prefs);
    void status_bar();
    void bottom_panel(Viewer& viewer, const std::vector<pack::diag::Diagnostic>& rows,
                      float height);
    void settings_window(audio::StudioPrefs& prefs);
    void palette_window(Action& action, audio::StudioPrefs& prefs);
    void conflict_window();
    void unsaved_window(Action& action);
};

// The hint of a map tool in the status bar, untranslated.
std::string_view tool_hint(std::uint8_t tool);

// --- the studio as the app's screen

// The studio's answer to the app after a frame: stay, back to the menu,
// play a package's map, or the start page (the package closed).
struct Answer {
    enum class Kind : std::uint8_t { Stay, Close, Play, Start } kind = Kind::Stay;
    std::string folder;
    std::string map;
};

// What the app keeps of the studio between frames: the open package's
// screen, the start page while it is shown with its frame's keys, and the
// screen's time, watcher and build stages (tests replace them).
struct State {
    std::unique_ptr<StudioScreen> screen;
    // What the package last played loads its saves against, and the content
    // it played with; they go with `screen`.
    std::optional<rules::save::OpenedPack> played;
    std::shared_ptr<const rules::content::Content> played_content;
    std::optional<start::StartPage> page;
    commands::Keys keys;
    ScreenHooks hooks;
};

// Opens the package in the folder; the start page goes.
base::Result<void, std::string> open(AppContext& app, const std::string& folder);
// One frame of the open package; Close when none is open. Leaving for the
// start page closes the package.
Answer frame(AppContext& app, FrameContext& ctx, screens::Studio& shown);
// One frame of the start page: Play opens its folder.
Answer start_page(AppContext& app, FrameContext& ctx, screens::Studio& shown);
// A message in the open package's log, or on the start page.
void report(AppContext& app, std::string_view text);
base::Result<void, std::string> preselect(AppContext& app, const StudioPreselection& selection);
// A package's map played from its saved files: opened, checked against the
// units and items the game knows, and started under the package's origin
// with its story. With `again`, the game restarted: that game's hero class,
// name and rules on the map as saved now. The game, or the text to report.
base::Result<rules::game::Game, std::string> play(AppContext& app, const std::string& folder,
                                                  const std::string& map,
                                                  const rules::game::Game* again);

}  // namespace ui::studio
