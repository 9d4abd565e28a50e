// The tab viewer: built afresh each frame from the studio screen's state,
// it gives each of the fourteen tabs its title and draws its content (the
// package's file tree, the Script editor, Problems, Output, Minimap, Layers
// and the Inspector; the map and story tabs' own bodies come from their
// screens), and leaves what the window acts on after the dock area in its
// own fields. UI thread only, within the toolkit's frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pack/diag/diag.h"
#include "studio/map.h"
#include "ui/studio/commands.h"
#include "ui/studio/story_ws.h"
#include "ui/studio/tab.h"

namespace pack::load {
struct Package;
}
namespace studio {
class Workspace;
}
namespace gfx {
class TextureFactory;
}

namespace ui::studio {

namespace map_tab {
struct Canvas;
}

// A folder of the file tree: its folders by name (byte order), then its own
// files' full paths in the entry list's order.
struct Dir {
    std::map<std::string, Dir> folders;
    std::vector<std::string> files;
    bool operator==(const Dir&) const = default;
};
Dir dir_of(const std::vector<std::string>& entries);

// The Script tab's pending caret jump: a problem's line, where the editor
// takes the keyboard, or a map entry's text, shown selected while the keys
// stay where they were.
namespace jump {
struct Line {
    std::uint32_t line = 0;  // from 1; 0 acts as 1
    bool operator==(const Line&) const = default;
};
struct Span {
    std::size_t start = 0, end = 0;  // byte offsets
    std::uint32_t line = 0;
    bool operator==(const Span&) const = default;
};
}  // namespace jump
using Jump = std::optional<std::variant<jump::Line, jump::Span>>;

// The byte range a jump selects in `text` and the line of its start.
struct Target {
    std::size_t start = 0, end = 0;
    std::uint32_t line = 1;
    bool operator==(const Target&) const = default;
};
Target target_of(std::string_view text, const std::variant<jump::Line, jump::Span>& jump);
// The scroll offset that puts `line` about fourth from the top.
float scroll_for(std::uint32_t line, float row);

// Characters (UTF-8 sequences, a stray byte counting as one) before byte
// `at`, and the byte offset of character `n` (the text's length past the
// end).
std::size_t chars_before(std::string_view text, std::size_t at);
std::size_t byte_of_char(std::string_view text, std::size_t n);

// The minimap's scale of a w × h map in an aw × ah area.
float minimap_scale(float w, float h, float aw, float ah);

// The workspace's diagnostics, then the frame's that are not among them.
std::vector<pack::diag::Diagnostic> problems_of(const std::vector<pack::diag::Diagnostic>& own,
                                                const std::vector<pack::diag::Diagnostic>& more);

// The English title of a tab.
std::string_view english_title(Tab tab);

struct Viewer {
    std::optional<std::string> open_request;
    ::studio::Workspace& workspace;
    std::optional<std::size_t>& chosen_doc;
    std::optional<std::string>& chosen_trigger;
    std::optional<std::string>& chosen_dialog;
    // The Output log; the tabs' messages and refusals are appended here.
    std::vector<std::string>& output;
    // The problems of the last build of the shown map.
    const std::vector<pack::diag::Diagnostic>& diagnostics;
    // Mutable: the Map tab patches the compiled view at once.
    ::studio::map::MapView& map_view;
    map_tab::Canvas& canvas;
    std::optional<::studio::map::Selection>& selection;
    Jump& jump;
    std::optional<std::pair<std::string, std::size_t>>& last_caret;
    const commands::Keys& keys;
    std::shared_ptr<const pack::load::Package> package;
    bool field_keys = false;  // the "File keys in labels" preference
    bool install_present = true;
    // Whether a build has answered since the package opened; before that a
    // missing package is still being read.
    bool build_answered = true;
    // The map pick a trigger form asked for; none drops the request.
    std::optional<story_ws::PendingPick>* pick_request = nullptr;
    // Where the Palette tab makes its pictures' textures; none: no Palette.
    gfx::TextureFactory* textures = nullptr;
    // What the window reads after the dock area: text typed in the Script
    // tab, an edit applied (Inspector), a change made on the map (cut,
    // delete, move, placement, paint), another map shown, a stamp picked.
    bool typed = false;
    bool edited = false;
    bool changed = false;
    bool map_switched = false;
    bool stamp_picked = false;
    // A field let go of the keyboard in this frame holding a typed text
    // that was refused (its file would not take it), now or before.
    bool refused = false;

    // The tab's translated title.
    static std::string title(Tab tab);
    // Draws the tab's content into the current area.
    void ui(Tab tab);
    // Makes `pick` the selection; a Script document of the shown map jumps
    // to its entry.
    void select(const ::studio::map::Selection& pick);
    // That field shows its file's text again, and its refusal goes.
    void take_back_refused();

    void file_system();
    void script();
    void problems();
    void show_output();
    void minimap();
    void layers();
    void inspector();
    // One of the Story workspace's four tabs.
    void story(Tab tab);
};

}  // namespace ui::studio
