/*
 * Runs the package editor's screen: it holds the opened package, asks a worker for builds and
 * turns the answers into the map, marks and messages shown. before_show drives this ahead of a
 * drawn frame: it takes in changes on disk, sends a wanted build, applies answers and renews the
 * marks. Editing commands change the documents and raise flags such as build_wanted, which the
 * next before_show acts on. Generation numbers tie an answer to its request, so results from
 * before an edit can be dropped. The free functions at the end connect this screen and the start
 * page to the application.
 */
#include "ui/studio/screen.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "gfx/texture_factory.h"
#include "ka/install.h"
#include "pack/load/package.h"
#include "pack/open/open.h"
#include "rules/content/content.h"
#include "rules/game/map_refs.h"
#include "rules/game/start.h"
#include "rules/script/campaign.h"
#include "runtime/i18n.h"
#include "studio/reconcile.h"
#include "studio/worker.h"
#include "ui/art/assets.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/map_tab/palette.h"
#include "ui/studio/map_tab/switch.h"
#include "ui/studio/selection.h"
#include "ui/studio/story_dialogs.h"
#include "ui/studio/watch.h"
#include "ui/text/own_glyphs.h"

namespace ui::studio {

namespace {

using namespace std::chrono_literals;
namespace ws_ = workspaces;

// Reloads from disk must pause this long before a build goes out, and edits this long before
// end_text_edit is called, so a burst counts once.
constexpr auto QUIET = 300ms;
// A path must go unreported for this long before it is read, so a file written in several steps is
// taken once it rests.
constexpr auto SETTLE = 250ms;
// Applies to each receive in before_show's waiting loop, not to the loop as a whole.
constexpr auto WAIT = 60s;
constexpr std::uint32_t THUMBS_A_FRAME = 8;

// The names preselect accepts for "tool=", in the numeric order of map_tab::Tool, because the
// index found here is cast straight to that enum. The table in tool_hint is indexed by tool number
// too: "eraser" at 12 goes with "Drag erases plants, then hills". An entry moved in one place must
// move in the others.
const char* const TOOLS[16] = {"select", "army",    "point", "object",  "building", "terrain",
                               "hills",  "forests", "fill",  "marquee", "lasso",    "wand",
                               "eraser", "eyedrop", "stamp", "hand"};

// Adapts the real watcher to the Changes interface, so the screen treats it and one supplied by
// the hooks alike.
class WatchChanges : public Changes {
  public:
    explicit WatchChanges(watch::Watch w) : watch_(std::move(w)) {}
    std::vector<std::string> changed() override { return watch_.changed(); }

  private:
    watch::Watch watch_;
};

std::string tr_fill(std::string_view text, std::initializer_list<i18n::Value> values) {
    return i18n::fill(i18n::tr(text), values);
}

// A decimal number with an optional leading "+".
std::optional<std::uint32_t> number(std::string_view v) {
    if (v.starts_with('+')) v.remove_prefix(1);
    // The sign is gone before the length test, so "+999999999" still passes with nine digits. Nine
    // digits stay below 2^32, so the sum cannot overflow; an empty text or a lone "+" gives
    // nothing.
    if (v.empty() || v.size() > 9) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + std::uint32_t(c - '0');
    }
    return n;
}

}  // namespace

std::string_view tool_hint(std::uint8_t tool) {
    static constexpr std::string_view HINTS[16] = {
        "Click selects an object, drag moves it",
        "Click places an army",
        "Click places a point",
        "Click places an object",
        "Click places a building",
        "Drag paints terrain",
        "Drag paints hills",
        "Drag paints forests",
        "Click fills an area",
        "Drag takes a rectangle of cells",
        "Drag draws a lasso round cells",
        "Click selects the cells of its terrain",
        "Drag erases plants, then hills",
        "Click takes the cell's terrain",
        "Click places the armed stamp",
        "Drag pans the view",
    };
    // Numbers from 16 up give an empty hint instead of reading past the table.
    return tool < 16 ? HINTS[tool] : std::string_view{};
}

// Fails when the workspace cannot be opened. A watch that does not start only leaves a log line
// and a null watch, which take_outside_changes allows for. The hooks are moved in first, because
// both the watch and the worker's stages may come from them.
base::Result<std::unique_ptr<StudioScreen>, std::string> StudioScreen::open(
    const std::filesystem::path& folder, ScreenHooks hooks) {
    auto opened = ::studio::Workspace::open(folder);
    if (!opened) return base::err(opened.error());
    std::unique_ptr<StudioScreen> s(new StudioScreen());
    s->hooks = std::move(hooks);
    s->ws = std::move(*opened);
    const std::string last = folder.filename().string();
    // A path ending in a separator has an empty filename, so "packs/story/" is shown whole while
    // "packs/story" is shown as "story".
    s->name = last.empty() ? folder.string() : base::unicode::replace_invalid(last);
    auto watched = s->hooks.watch ? s->hooks.watch(folder)
                                  : [&]() -> base::Result<std::unique_ptr<Changes>, std::string> {
        auto w = watch::Watch::start(folder);
        if (!w) return base::err(w.error());
        return std::unique_ptr<Changes>(new WatchChanges(std::move(*w)));
    }();
    if (watched) {
        s->watch = std::move(*watched);
    } else {
        s->log.emplace_back(
            tr_fill("Outside changes are not seen: {reason}", {{"reason", watched.error()}}));
    }
    s->layouts = ws_::Layouts::open();
    s->worker = std::make_unique<::studio::worker::Worker>(
        s->hooks.stages ? ::studio::worker::Worker::start(s->hooks.stages())
                        : ::studio::worker::Worker::start(&text::own_glyphs()));
    return s;
}

// Members are destroyed only after this body ends, so the watch and then the worker are released
// while the screen's other state still exists.
StudioScreen::~StudioScreen() {
    watch.reset();
    worker.reset();
}

// Opens the drawer along with logging, for messages that must be noticed; lines pushed straight to
// log leave the drawer as it is.
void StudioScreen::report(std::string message) {
    log.push_back(std::move(message));
    drawer = true;
    drawer_flag = true;
}

// Called after a change made in the studio. Clearing build_due lets the next before_show send the
// build without the quiet wait, while typing_at restarts the pause after which the text edit is
// ended.
void StudioScreen::user_edit() {
    build_due.reset();
    typing_at = hooks.now();
    build_wanted = true;
    // Answers to builds requested so far no longer fit the edited text. With requested_gen at 4
    // this becomes 5: a late answer 4 is dropped, and the next request, numbered 5, is accepted.
    discard_before = requested_gen + 1;
}

// Unlike user_edit, this starts a wait: each call sets build_due anew, so a run of changes on disk
// leads to one build after the last of them. Answers already under way are still accepted, as
// discard_before stays put.
void StudioScreen::outside_reload() {
    build_due = hooks.now();
    typing_at = build_due;
    build_wanted = true;
}

// The number is raised before sending, so requested_gen names the newest request and can be
// compared with the generation in an answer. The job is made for the shown map, which is why
// showing another map needs another build.
void StudioScreen::request_build() {
    build_wanted = false;
    if (!worker) return;
    ++requested_gen;
    worker->send(requested_gen, ws.job(map.shown(), ::studio::build::lang_code(), install));
}

// Writes the result line of the "check" command after a build has answered. The flag is cleared
// first, so later builds add no line until the command is given again.
void StudioScreen::finish_check() {
    if (!check_wanted) return;
    check_wanted = false;
    if (ws.load_error) {
        log.push_back(tr_fill("Check: the package could not be loaded: {error}",
                              {{"error", ws.load_error->message}}));
        return;
    }
    std::uint64_t errors = 0;
    for (const auto& d : ws.diagnostics)
        if (d.severity == pack::diag::Severity::Error) ++errors;
    // Whatever is not an Error counts as a warning: 7 diagnostics with 2 errors among them print 2
    // errors and 5 warnings.
    log.push_back(tr_fill("Check: {errors} errors, {warnings} warnings",
                          {{"errors", errors}, {"warnings", ws.diagnostics.size() - errors}}));
}

// Takes the fast half of a build and returns whether a caller waiting for the newest request can
// stop. A load failure or a refused install of that request ends the wait. A good install returns
// false, so the wait goes on to the slow half.
bool StudioScreen::apply_done(::studio::worker::FastDone done) {
    if (done.generation < discard_before) return false;
    fast_answered = true;
    const bool newest = done.generation >= requested_gen;
    if (auto* error = std::get_if<pack::files::LoadError>(&done.result)) {
        ws.load_failed(*error);
        log.push_back(std::move(error->message));
        finish_check();
        return newest;
    }
    // Installed generations only move forward, so a late or repeated answer cannot put an older
    // map over a newer one.
    if (done.generation <= fast_gen) return newest;
    fast_gen = done.generation;
    // Stays false when install_fast gives nothing, which keeps the slow half of this generation
    // from being installed without its fast half.
    fast_ok = false;
    auto installed = ws.install_fast(std::move(*std::get<0>(done.result)));
    marks_wanted = true;
    if (!installed) return newest;
    fast_ok = true;
    // Spans are kept with the generation they came from, so before_show can tell whether they
    // still belong to the newest request.
    if (installed->spans) spans = std::pair(done.generation, *installed->spans);
    if (installed->map && installed->compiled) {
        problems = map.install(*installed->map, std::move(*installed->compiled));
        // The entry a gesture holds may have moved in the new build; a running
        // stroke, marquee or lasso is in cells and goes on.
        canvas.grab = {};
    }
    // The shown map may be gone from the new package, or none may be shown yet. Then choose_map
    // picks one, given the edited file, and another build is requested without a quiet wait, since
    // the one just answered was made for a different map or for none.
    if (ws.package) {
        const auto ids = ::studio::map::map_ids(*ws.package);
        const bool shown =
            map.shown() && std::find(ids.begin(), ids.end(), *map.shown()) != ids.end();
        if (!shown) {
            if (auto chosen =
                    ::studio::map::choose_map(*ws.package, edited_file.value_or(std::string()))) {
                (void)map_tab::switch_map(map, canvas, selection, *chosen);
                build_due.reset();
                build_wanted = true;
                marks_wanted = true;
            }
        }
    }
    return false;
}

bool StudioScreen::apply_done(::studio::worker::SlowDone done) {
    if (done.generation < discard_before) return false;
    // A report goes in only on top of the fast half of its own generation. With fast_gen at 6, a
    // report for 5 is skipped, and so is one for 6 when that fast install was refused.
    if (done.generation > slow_gen && done.generation == fast_gen && fast_ok) {
        slow_gen = done.generation;
        ws.install_slow(std::move(done.slow.report));
        marks_wanted = true;
    }
    finish_check();
    return done.generation >= requested_gen;
}

namespace {

// Picks the apply_done overload for the half that arrived and passes on its answer about ending
// the wait.
bool apply_any(StudioScreen& s, ::studio::worker::Done done) {
    return std::visit([&](auto&& d) { return s.apply_done(std::move(d)); }, std::move(done));
}

}  // namespace

namespace {

// Whether a changed path is one of the package's files or folders: no name
// in it begins with "." (the listing passes those over, `.editor` among
// them).
bool in_package(std::string_view path) {
    // Tests the start of each path segment: "maps/a/map.toml" passes, "maps/.tmp/x" and
    // ".editor/x" do not. The bound includes path.size(), so a trailing slash gives one last empty
    // segment, which passes.
    for (std::size_t at = 0; at <= path.size();) {
        if (path.substr(at).starts_with('.')) return false;
        const std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    return true;
}

}  // namespace

// Collects reported paths with the time of their latest report, then handles those that have
// rested for SETTLE. Open pictures and text documents are compared with the disk and may be
// reloaded or become conflicts; another file of the package only asks for a rebuild.
void StudioScreen::take_outside_changes(Clock::time_point now) {
    if (watch) {
        for (const std::string& path : watch->changed()) {
            // "" (the watcher lost track) stands for any file: each open
            // document is read again, and the package is built again.
            if (path.empty()) {
                for (const auto& d : ws.docs) pending[d.path] = now;
                for (const auto& t : ws.terrain) pending[t.path] = now;
            }
            // A repeated report overwrites the time, so the path's wait starts again. Paths left
            // by a save use try_emplace below and keep a time that is already running.
            pending[path] = now;
        }
    }
    // What a save found changed on disk is read again like a reported path.
    for (std::string& path : ws.reread) pending.try_emplace(std::move(path), now);
    ws.reread.clear();
    std::set<std::string> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (now - it->second >= SETTLE) {
            due.insert(it->first);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // A folder moved or removed is told alone: the open files in it are read
    // again too.
    const auto under = [&](const std::string& folder, const std::string& path) {
        // The slash test tells a folder from a name that merely starts alike: for "maps/a",
        // "maps/a/map.toml" matches and "maps/ab/map.toml" does not. The empty path is left out,
        // because its open files were already added above.
        return !folder.empty() && path.size() > folder.size() && path.starts_with(folder) &&
               path[folder.size()] == '/';
    };
    // Walks a copy, because the body inserts into due and the added files must not be taken for
    // folders in turn.
    for (const std::string& path : std::vector(due.begin(), due.end())) {
        for (const auto& d : ws.docs)
            if (under(path, d.path)) due.insert(d.path);
        for (const auto& t : ws.terrain)
            if (under(path, t.path)) due.insert(t.path);
    }
    if (auto refreshed = ws.refresh_entries(); !refreshed) log.push_back(refreshed.error());
    // The build reads every file but the open text documents from the disk.
    bool rebuild = false;
    for (const std::string& path : due) {
        if (path.empty()) {
            rebuild = true;
            continue;
        }
        const bool terrain = std::any_of(ws.terrain.begin(), ws.terrain.end(),
                                         [&](const auto& t) { return t.path == path; });
        if (terrain) {
            auto bytes = ws.read_bytes(path);
            if (!bytes) {
                log.push_back(bytes.error());
                rebuild = true;
                // A missing file is kept apart from an unreadable one: the first leaves unread and
                // may lose its conflict, the second is remembered in unread until a later read
                // succeeds.
                if (ws.gone_on_disk(path)) {
                    if (ws.on_disk_gone(path)) drop_conflict(path);
                    unread.erase(path);
                } else {
                    unread.insert(path);
                }
                continue;
            }
            // The last build may have met this file while it was unreadable, so a first good read
            // asks for a new build even if the picture has not changed.
            if (unread.erase(path) != 0) rebuild = true;
            auto reloaded = ws.on_disk_terrain(path, *bytes);
            if (!reloaded) {
                log.push_back(reloaded.error());
                rebuild = true;
            } else if (*reloaded) {
                log.push_back(
                    tr_fill("{path} changed on disk: reloaded (Ctrl+Z takes the old picture back)",
                            {{"path", path}}));
                outside_reload();
            }
            // Looked up after on_disk_terrain has run, so the conflict list follows its outcome: a
            // waiting picture is added or gets the new bytes, and one no longer waiting is
            // removed. A path therefore has at most one entry added here.
            const bool waits =
                std::find(ws.unanswered.begin(), ws.unanswered.end(), path) != ws.unanswered.end();
            auto same = std::find_if(conflicts.begin(), conflicts.end(),
                                     [&](const Conflict& c) { return c.path == path; });
            if (waits && same != conflicts.end()) {
                same->picture.assign(bytes->begin(), bytes->end());
            } else if (waits) {
                Conflict c{path, {}, std::nullopt, Conflict::Kind::Picture, {}};
                c.picture.assign(bytes->begin(), bytes->end());
                conflicts.push_back(std::move(c));
            } else if (same != conflicts.end()) {
                conflicts.erase(same);
            }
            continue;
        }
        const bool open = std::any_of(ws.docs.begin(), ws.docs.end(),
                                      [&](const auto& d) { return d.path == path; });
        if (!open) {
            // No open copy has to be compared, so a rebuild is enough. Dot paths are passed over,
            // or the editor's own files would set off builds.
            rebuild = rebuild || in_package(path);
            continue;
        }
        auto text = ws.read_text(path);
        if (!text && ws.gone_on_disk(path)) {
            // The tab holds the only copy: unsaved until a save writes it.
            if (ws.on_disk_gone(path)) {
                drop_conflict(path);
                log.push_back(
                    tr_fill("{path} was deleted on disk: its text is kept here; save "
                            "to write it again",
                            {{"path", path}}));
            }
            if (unread.erase(path) != 0) rebuild = true;
            continue;
        }
        if (!text) {
            // The build says what the package makes of it. One that cannot
            // be read is not saved over (the save looks at it first).
            unread.insert(path);
            rebuild = true;
            log.push_back(text.error());
            continue;
        }
        if (unread.erase(path) != 0) rebuild = true;
        const ::studio::DiskChange change = ws.on_disk_change(path, *text);
        switch (change.kind) {
            case ::studio::DiskChange::Kind::Same:
                break;
            case ::studio::DiskChange::Kind::Reloaded:
                log.emplace_back(
                    tr_fill("{path} changed on disk: reloaded (Ctrl+Z takes the old text back)",
                            {{"path", path}}));
                outside_reload();
                break;
            case ::studio::DiskChange::Kind::Pending: {
                auto same = std::find_if(conflicts.begin(), conflicts.end(),
                                         [&](const Conflict& c) { return c.path == change.path; });
                if (same != conflicts.end()) {
                    same->disk = change.disk;
                    // The stored diff belongs to the earlier disk text, so it is dropped together
                    // with it.
                    same->diff.reset();
                } else {
                    conflicts.push_back(
                        Conflict{change.path, change.disk, std::nullopt, Conflict::Kind::Text, {}});
                }
                break;
            }
        }
    }
    // Raised once after the loop, so many changed files lead to one request.
    if (rebuild) outside_reload();
}

void StudioScreen::drop_conflict(const std::string& path) {
    std::erase_if(conflicts, [&](const Conflict& c) { return c.path == path; });
}

// Handles files that have vanished without waiting for the watcher. Backdating the time to now -
// 250 ms makes the test in take_outside_changes read 250 >= 250, so they are due in this very
// call. Saving, playing and leaving call this first, so their checks for unsaved work see the
// loss.
void StudioScreen::reread_gone() {
    const Clock::time_point now = hooks.now();
    const std::vector<std::string> gone = ws.gone_unmarked();
    if (gone.empty()) return;
    for (const std::string& path : gone) pending[path] = now - SETTLE;
    take_outside_changes(now);
}

// The path is relative to the package root: a shown map "harbor" gives "maps/harbor/map.toml". It
// is empty when no map is shown, so a caller must test for that before using the value.
std::optional<std::string> StudioScreen::map_file() const {
    if (!map.shown()) return std::nullopt;
    return "maps/" + *map.shown() + "/map.toml";
}

// The order matters: changes on disk come before the build request so that one frame can do both,
// and answers are applied before the marks so that new spans and diagnostics are used at once.
void StudioScreen::before_show(const ka::install::KaInstall* given, const ka_art::KaArt* art) {
    has_install = given != nullptr;
    // Copied once, at the first frame that has an install; later jobs share this object.
    if (!install && given) install = std::make_shared<const ka::install::KaInstall>(*given);
    const Clock::time_point now = hooks.now();
    if (typing_at && now - *typing_at >= QUIET) {
        ws.end_text_edit();
        typing_at.reset();
    }
    take_outside_changes(now);
    // Without build_due a wanted build goes out at once, as after user_edit. Otherwise it waits
    // until the latest reload is 300 ms old.
    bool ready = !build_due;
    if (build_due && now - *build_due >= QUIET) {
        build_due.reset();
        ready = true;
    }
    if (build_wanted && ready) request_build();
    // Takes whatever has arrived without blocking. The returned flag matters only to the waiting
    // loop below.
    if (worker)
        while (auto done = worker->try_recv()) (void)apply_any(*this, std::move(*done));
    // Set by preselect: this one frame blocks until the newest build has answered, so the staged
    // view is drawn with its result. Answers to older requests are applied and the loop goes on;
    // an empty receive ends it, so a silent worker cannot hold the frame for ever.
    if (build_wait) {
        build_wait = false;
        build_due.reset();
        request_build();
        while (worker) {
            auto done =
                worker->recv_timeout(std::chrono::duration_cast<std::chrono::milliseconds>(WAIT));
            if (!done || apply_any(*this, std::move(*done))) break;
        }
    }
    // New marks need spans from the newest request, made for the shown map, with no further build
    // wanted; otherwise the positions could belong to other text. When that does not hold, the old
    // marks stay until marks_wanted is raised again.
    if (marks_wanted) {
        marks_wanted = false;
        if (!map.shown()) {
            canvas.marks.clear();
        } else if (spans && spans->first == requested_gen && !build_wanted &&
                   spans->second.map == *map.shown()) {
            const std::string file = *map_file();
            auto text = ws.text_of(file);
            std::vector<pack::diag::Diagnostic> all = ws.diagnostics;
            // A map problem may equal a diagnostic already in the list, and it must not be marked
            // twice.
            for (const auto& p : problems)
                if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
            canvas.marks =
                ::studio::map::marks(file, text ? *text : std::string(), spans->second.spans, all);
        }
    }
    // What the canvas knows of one frame is cleared before the frame.
    canvas.rect.reset();
    canvas.shown = false;
    canvas.minimap_rect.reset();
    canvas.thumbs.prepare(art, THUMBS_A_FRAME);
}

// The game is started from the package folder on disk and nothing is saved here, so unsaved edits
// bring a notice instead of stopping the play.
Action StudioScreen::play() {
    reread_gone();
    if (!map.shown()) {
        report(std::string(i18n::tr("Pick a map to play first")));
        return {};
    }
    if (ws.any_dirty())
        report(
            std::string(i18n::tr("Playing the saved files; unsaved edits are not in the game.")));
    return Action{Action::Kind::Play, ws.root, *map.shown()};
}

// Applies the startup choices in order and stops at the first bad one; those before it stay in
// force. A given map must have its map.toml on disk, as no build has checked the package yet. The
// wait for the build is set before the options are read.
base::Result<void, std::string> StudioScreen::preselect(const std::optional<std::string>& id,
                                                        const std::optional<std::string>& entry,
                                                        const std::vector<std::string>& args) {
    layouts.staged = true;
    if (id) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ws.root / "maps" / *id / "map.toml", ec))
            return base::err("no map " + *id + " in the package");
        (void)map_tab::switch_map(map, canvas, selection, *id);
    }
    if (entry) selection = ::studio::map::Building{*entry};
    build_wait = true;
    for (const std::string& arg : args) {
        const auto eq = arg.find('=');
        if (eq == std::string::npos) {
            if (arg == "drawer") {
                drawer = true;
                continue;
            }
            return base::err("unknown studio option " + arg);
        }
        // Only the first "=" splits the option, so "dialog=a=b" gives the value "a=b".
        const std::string key = arg.substr(0, eq);
        const std::string value = arg.substr(eq + 1);
        if (key == "ws") {
            if (value == "story") {
                switch_to = ws_::Workspace::Story;
            } else if (value == "map") {
                switch_to = ws_::Workspace::Map;
            } else {
                return base::err("unknown workspace " + value);
            }
        } else if (key == "tool") {
            const auto* at = std::find_if(std::begin(TOOLS), std::end(TOOLS),
                                          [&](const char* t) { return value == t; });
            if (at == std::end(TOOLS)) return base::err("unknown tool " + value);
            set_tool(static_cast<map_tab::Tool>(at - std::begin(TOOLS)));
        } else if (key == "brush") {
            const auto n = number(value);
            // Sizes 1 to 6 and 9 are accepted: "brush=9" and "brush=+3" pass, "brush=0" and
            // "brush=7" are refused.
            if (!n || !((*n >= 1 && *n <= 6) || *n == 9)) return base::err("bad brush " + value);
            canvas.brush_size = *n;
        } else if (key == "scale") {
            const auto n = number(value);
            if (!n) return base::err("bad scale " + value);
            ui_scale = *n;
        } else if (key == "dialog") {
            dialog = value;
        } else if (key == "trigger") {
            story_node = "t:" + value;
        } else {
            return base::err("unknown studio option " + arg);
        }
    }
    return {};
}

// --- commands

void StudioScreen::save_selected() {
    reread_gone();
    // The index is tested against the list before use, and one that no longer fits leads to saving
    // every changed file instead.
    if (script_doc && *script_doc < ws.docs.size()) {
        if (auto saved = ws.save(*script_doc); !saved) return report(saved.error());
        log.push_back(tr_fill("Saved {path}", {{"path", ws.docs[*script_doc].path}}));
    } else {
        // No file picked: every changed file, each named as it is written.
        if (!ws.any_dirty()) return;
        // The changed files are noted before saving, since afterwards a written file looks the
        // same as one never changed. Those found clean are named even if another failed, and the
        // failure is reported last.
        std::vector<std::size_t> docs, pictures;
        for (std::size_t i = 0; i < ws.docs.size(); ++i)
            if (ws.docs[i].is_dirty()) docs.push_back(i);
        for (std::size_t i = 0; i < ws.terrain.size(); ++i)
            if (ws.terrain[i].is_dirty()) pictures.push_back(i);
        const auto saved = ws.save_all();
        for (const std::size_t i : docs)
            if (!ws.docs[i].is_dirty())
                log.push_back(tr_fill("Saved {path}", {{"path", ws.docs[i].path}}));
        for (const std::size_t i : pictures)
            if (!ws.terrain[i].is_dirty())
                log.push_back(tr_fill("Saved {path}", {{"path", ws.terrain[i].path}}));
        if (!saved) report(saved.error());
    }
    build_due.reset();
    build_wanted = true;
    marks_wanted = true;
}

void StudioScreen::save_all() {
    reread_gone();
    if (auto saved = ws.save_all(); !saved) {
        report(saved.error());
    } else {
        log.emplace_back(i18n::tr("All files saved."));
    }
    // Requested after a failure too, since some files may have been written before it.
    build_due.reset();
    build_wanted = true;
    marks_wanted = true;
}

// Undo and redo can take away the selected entry, and a selection left behind would point at
// nothing. When the spans cannot be worked out, the selection is kept.
void StudioScreen::drop_gone_selection() {
    const auto file = map_file();
    if (!selection || !file) return;
    const auto spans = ws.spans(*file);
    if (spans && !::studio::map::in_spans(*spans, *selection)) selection.reset();
}

// Three outcomes: an error is logged, an empty result means there was nothing to undo and leaves
// everything alone, and a label means a step was taken back. That step then lies at the end of the
// redo list, where history_moved gets its change.
void StudioScreen::undo() {
    auto done = ws.undo();
    if (!done) {
        log.push_back(done.error());
    } else if (*done) {
        log.push_back(tr_fill("Undone: {label}", {{"label", **done}}));
        story_dialogs::history_moved(ws.history.redo.back().change, true);
        drop_gone_selection();
        user_edit();
    }
}

// Mirrors undo: the repeated step is read from the end of the undo list, and the flag passed to
// history_moved is reversed.
void StudioScreen::redo() {
    auto done = ws.redo();
    if (!done) {
        log.push_back(done.error());
    } else if (*done) {
        log.push_back(tr_fill("Redone: {label}", {{"label", **done}}));
        story_dialogs::history_moved(ws.history.undo.back().change, false);
        drop_gone_selection();
        user_edit();
    }
}

// Selected cells come before a selected entry, and once there are any the method returns, even if
// no cell was deleted. An entry is deleted only outside the story workspace, and never the hero.
void StudioScreen::delete_selection() {
    if (canvas.selection) {
        if (selection::delete_cells(ws, map, canvas,
                                    selection::set_of(canvas.layer_sets, map.shown()), log)) {
            selection.reset();
            user_edit();
        }
        return;
    }
    if (layouts.current == ws_::Workspace::Story || !selection) return;
    if (std::holds_alternative<::studio::map::Hero>(*selection)) {
        log.emplace_back(i18n::tr("The hero cannot be removed: every map has one"));
        return;
    }
    if (!map.shown() || !ws.package) return;
    const auto entry = ws.package->maps.find(*map.shown());
    if (entry == ws.package->maps.end() || !entry->second.file) return;
    const std::string file = *map_file();
    // The package in hand comes from the last build, while the text may have been edited since.
    // The locator ties the entry to the present text; without one nothing is deleted, or the wrong
    // entry could go.
    const auto locator = ::studio::map::locator_now(ws, file, *entry->second.file, *selection);
    if (!locator) {
        log.emplace_back(
            i18n::tr("The map changed since its last build: wait for the build, then delete"));
        return;
    }
    if (auto applied = ws.apply(::studio::edit::Delete{*locator}); !applied) {
        log.push_back(applied.error());
        return;
    }
    selection.reset();
    user_edit();
}

// Operations 0 to 2 are copy, cut and arming a paste; any other number pastes at the place the
// clip came from. Only cutting and pasting in place can change the map, so only they call
// user_edit, and only when told that something changed.
void StudioScreen::clip(std::uint8_t op) {
    const ::studio::layers::Set layers = selection::set_of(canvas.layer_sets, map.shown());
    switch (op) {
        case 0:
            selection::copy(ws, map, canvas, layers, log);
            break;
        case 1:
            if (selection::cut(ws, map, canvas, layers, log)) user_edit();
            break;
        case 2:
            selection::arm_paste(canvas, log);
            break;
        default:
            canvas.paste_armed = canvas.paste_once = false;
            if (selection::commit(ws, map, canvas, layers, canvas.clip_origin.first,
                                  canvas.clip_origin.second, log))
                user_edit();
            break;
    }
}

namespace {

// The tool reset: no floating paste, no running gesture, no drag.
void reset_tool(map_tab::Canvas& canvas) {
    canvas.paste_armed = canvas.paste_once = false;
    canvas.drop_gesture();
}

}  // namespace

void StudioScreen::set_tool(map_tab::Tool tool) {
    canvas.tool = tool;
    // This disarms the paste whatever the tool, so the stamp has to be armed after it, at the end.
    reset_tool(canvas);
    if (tool != map_tab::Tool::Stamp) return;
    if (!canvas.clip) {
        log.emplace_back(i18n::tr("Pick a stamp in the Stamps tab first"));
        return;
    }
    // The clip follows the pointer as the stamp, staying armed after a click.
    canvas.paste_armed = true;
}

void StudioScreen::reset_layout(audio::StudioPrefs& prefs) {
    ws_::reset_layout(layouts, prefs);
    if (layouts.current == ws_::Workspace::Map) script_pane = false;
}

// The first call is enough when the tab can be focused as things are. Only the Script tab has a
// fallback, which replaces the Map dock with the default one including that tab, and then focuses
// it again.
void StudioScreen::bring_to_front(Tab tab) {
    if (ws_::focus_tab(layouts, tab)) return;
    if (tab != Tab::Script) return;
    // No default layout holds the Script tab: it opens beside the map.
    layouts.docks[0] = ws_::default_dock(ws_::Workspace::Map, layouts.width, true);
    script_pane = true;
    layouts.current = ws_::Workspace::Map;
    (void)ws_::focus_tab(layouts, tab);
}

// Gives an empty optional for an unknown id, so the caller can tell that from a command that was
// run and asks nothing of the app, which gives an empty Action. Only play, exit and start-page can
// return more than that.
std::optional<Action> StudioScreen::run_command(std::string_view id, audio::StudioPrefs& prefs) {
    using map_tab::Tool;
    const auto tool = [&](Tool t) {
        canvas.tool = t;
        reset_tool(canvas);
        return Action{};
    };
    const auto build_request = [&] {
        build_due.reset();
        build_wanted = true;
    };
    if (id == "save") return save_selected(), Action{};
    if (id == "save-all") return save_all(), Action{};
    if (id == "undo") return undo(), Action{};
    if (id == "redo") return redo(), Action{};
    if (id == "check") {
        build_request();
        check_wanted = true;
        marks_wanted = true;
        return Action{};
    }
    if (id == "play") return play();
    if (id == "palette") return palette.request = std::string(), Action{};
    if (id == "ws-map") return layouts.current = ws_::Workspace::Map, Action{};
    if (id == "ws-story") return layouts.current = ws_::Workspace::Story, Action{};
    if (id == "drawer") return drawer = !drawer, Action{};
    if (id == "side-panels") return side_panels = !side_panels, Action{};
    // Ends gestures and a floating paste. The army, point and building tools also fall back to
    // Select, while the other tools stay in hand.
    if (id == "cancel") {
        canvas.drop_gesture();
        canvas.paste_armed = canvas.paste_once = false;
        if (canvas.tool == Tool::Army || canvas.tool == Tool::Point ||
            canvas.tool == Tool::Building)
            canvas.tool = Tool::Select;
        return Action{};
    }
    if (id == "settings") return settings_open = true, Action{};
    if (id == "copy") return clip(0), Action{};
    if (id == "cut") return clip(1), Action{};
    if (id == "paste") return clip(2), Action{};
    if (id == "paste-in-place") return clip(3), Action{};
    if (id == "select-all") return selection::select_all(canvas, map), Action{};
    if (id == "deselect") return selection::set_selection(canvas, std::nullopt), Action{};
    if (id == "invert") return selection::invert(canvas, map), Action{};
    if (id == "commit-paste") {
        if (!canvas.paste_armed || !canvas.clip) return Action{};
        // The paste lands on the cell under the pointer, or on the clip's own origin when the
        // pointer is over none.
        const auto at = canvas.hover.value_or(
            map_tab::Cell32{static_cast<std::int32_t>(canvas.clip_origin.first),
                            static_cast<std::int32_t>(canvas.clip_origin.second)});
        canvas.paste_armed = canvas.paste_once = false;
        if (selection::commit(ws, map, canvas, selection::set_of(canvas.layer_sets, map.shown()),
                              at.first, at.second, log))
            user_edit();
        return Action{};
    }
    if (id == "save-stamp") {
        if (!canvas.selection)
            log.emplace_back(i18n::tr("Select cells first: M, L or W"));
        else
            canvas.save_stamp_open = true;
        return Action{};
    }
    if (id == "tool-select") return tool(Tool::Select);
    if (id == "tool-brush") {
        canvas.pick.apply(canvas);
        return Action{};
    }
    if (id == "tool-eraser") return tool(Tool::Eraser);
    if (id == "tool-fill") return tool(Tool::Fill);
    if (id == "tool-eyedrop") return tool(Tool::Eyedropper);
    if (id == "tool-marquee") return tool(Tool::Marquee);
    if (id == "tool-lasso") return tool(Tool::Lasso);
    if (id == "tool-wand") return tool(Tool::Wand);
    if (id == "tool-stamp") return set_tool(Tool::Stamp), Action{};
    if (id == "tool-army") return tool(Tool::Army);
    if (id == "tool-building") return tool(Tool::Building);
    if (id == "tool-point") return tool(Tool::Point);
    if (id == "tool-hand") return tool(Tool::Hand);
    // Raising the size to at least 2 before subtracting keeps the result at 1 or more: 1 becomes 2
    // - 1 = 1, and the unsigned value cannot wrap.
    if (id == "brush-smaller")
        return canvas.brush_size = std::max(canvas.brush_size, 2u) - 1, Action{};
    if (id == "brush-larger")
        return canvas.brush_size = std::min(canvas.brush_size + 1, 15u), Action{};
    // Steps of 10 within 0 to 100. The test before the subtraction keeps the unsigned value from
    // wrapping, so 5 becomes 0.
    if (id == "density-less")
        return canvas.density = canvas.density >= 10 ? canvas.density - 10 : 0, Action{};
    if (id == "density-more") return canvas.density = std::min(canvas.density + 10, 100u), Action{};
    if (id.starts_with("size-") && id.size() == 6) {
        canvas.brush_size = std::uint32_t(id[5] - '0');
        return Action{};
    }
    if (id == "swap-picks") return map_tab::swap_picks(canvas), Action{};
    if (id == "zoom-in") return canvas.zoom_by(1.25f), Action{};
    if (id == "zoom-out") return canvas.zoom_by(0.8f), Action{};
    if (id == "zoom-fit") return canvas.fit_request = true, Action{};
    if (id == "zoom-100") {
        // Asks for the factor that leads back to 1: at a zoom of 0.5 it is 2. Without a camera or
        // with a zoom of 0 the factor is 1, which avoids dividing by zero.
        canvas.zoom_by(canvas.cam && canvas.cam->zoom > 0.0f ? 1.0f / canvas.cam->zoom : 1.0f);
        return Action{};
    }
    if (id == "delete") return delete_selection(), Action{};
    if (id == "reset-layout") return reset_layout(prefs), Action{};
    if (id == "exit") return leave(Action::Kind::Exit);
    if (id == "start-page") return leave(Action::Kind::Start);
    return std::nullopt;
}

// The destination is stored before the check, so it is still known while the confirmation is open.
// With unsaved work the returned action is empty and the screen stays.
Action StudioScreen::leave(Action::Kind to) {
    reread_gone();
    leaving = to;
    if (ws.any_dirty()) {
        confirm_exit = true;
        return Action{};
    }
    return Action{to, {}, {}};
}

// --- the studio as the app's screen

base::Result<void, std::string> open(AppContext& app, const std::string& folder) {
    State& state = app.studio_state;
    auto opened = StudioScreen::open(folder, state.hooks);
    // Returns before touching the state, so a folder that fails to open leaves an earlier screen
    // and start page in place.
    if (!opened) return base::err(std::move(opened.error()));
    state.screen = std::move(*opened);
    state.played.reset();
    state.played_content.reset();
    state.page.reset();
    return {};
}

// Turns the screen's action into an answer for the app. Exit and Start release the screen and what
// was kept of the played package; Play keeps the screen, so its documents and history are still
// there afterwards.
Answer frame(AppContext& app, FrameContext&, screens::Studio&) {
    State& state = app.studio_state;
    if (!state.screen) return {Answer::Kind::Close, {}, {}};
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    const ka::install::KaInstall* install = art ? &art->install : nullptr;
    const Action action = state.screen->frame(install, app.settings.studio, art);
    switch (action.kind) {
        case Action::Kind::None:
            return {};
        case Action::Kind::Exit:
        case Action::Kind::Start:
            state.screen.reset();
            state.played.reset();
            state.played_content.reset();
            return {action.kind == Action::Kind::Exit ? Answer::Kind::Close : Answer::Kind::Start,
                    {},
                    {}};
        case Action::Kind::Play:
            return {Answer::Kind::Play, action.folder.string(), action.map};
    }
    return {};
}

Answer start_page(AppContext& app, FrameContext&, screens::Studio&) {
    // The start page's widest column pair, in points.
    constexpr float PAGE_WIDTH = 760.0f;
    State& state = app.studio_state;
    // Made on the first pass and kept between frames, so its state lasts until the page is left or
    // a package opens.
    if (!state.page) state.page = start::StartPage::with_recent(app.settings.studio.recent);
    (void)gui_frame::begin(state.keys, app.settings.studio.scale, false);
    const start::Answer answer = state.page->pass(PAGE_WIDTH);
    gui_frame::end();
    switch (answer.kind) {
        case start::Answer::Kind::Open:
            return {Answer::Kind::Play, answer.folder.native(), {}};
        case start::Answer::Kind::Back:
            state.page.reset();
            return {Answer::Kind::Close, {}, {}};
        case start::Answer::Kind::None:
            break;
    }
    return {};
}

void report(AppContext& app, std::string_view text) {
    State& state = app.studio_state;
    // An open screen takes the message before the start page does, and with neither the text is
    // dropped.
    if (state.screen) {
        state.screen->report(std::string(text));
    } else if (state.page) {
        state.page->error = std::string(text);
    }
}

base::Result<void, std::string> preselect(AppContext& app, const StudioPreselection& selection) {
    State& state = app.studio_state;
    if (!state.screen) return base::err(std::string("the studio is not open"));
    return state.screen->preselect(selection.map, selection.second, selection.options);
}

// Opens the package from disk, adds its units and items to the app's content and makes a game from
// the scenario, either fresh or as a restart of the given one. An empty map name is passed on as
// no choice of map.
base::Result<rules::game::Game, std::string> play(AppContext& app, const std::string& folder,
                                                  const std::string& map,
                                                  const rules::game::Game* again) {
    if (!app.assets.art)
        return base::err(
            std::string(i18n::tr("Playing needs the game's install (MORVEK_KA_DIR).")));
    auto opened =
        pack::open::open(folder, map.empty() ? std::nullopt : std::optional(map),
                         pack::open::lang(), app.assets.art->install, &text::own_glyphs());
    if (!opened) return base::err(std::move(opened.error()));
    // Content loaded by the app takes precedence over the built-in one.
    const Content& played = app.content ? app.content : app.builtin;
    auto content = std::make_shared<const rules::content::Content>(
        played->with_package(opened->units, opened->items));
    auto made = again ? rules::script::restart(*again, content, *opened->scenario)
                      : rules::game::from_scenario(content, *opened->scenario, 0);
    if (!made)
        return base::err(i18n::fill(i18n::tr("The map uses units or items the game lacks: {ids}"),
                                    {{"ids", made.error().lacking.text()}}));
    // The state is set only after the game was made, so a failure keeps what was stored for the
    // earlier play. The content pointer is moved last, as making the game needed it.
    app.studio_state.played = opened->for_load();
    app.studio_state.played_content = std::move(content);
    rules::game::Game game = std::move(*made);
    opened->start(game);
    return game;
}

}  // namespace ui::studio
