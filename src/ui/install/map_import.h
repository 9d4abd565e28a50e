// Adding maps from a picked .KAm file or zip, with the replace confirmation
// and the notices, and the modal frame every install window draws through:
// the dimmed screen, a styled window with wrapped lines, an optional bar and
// a right-aligned button row. UI thread only; the file dialog runs on a
// thread of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "gfx/types.h"
#include "ka/map_import.h"
#include "runtime/local.h"

namespace rules::content {
class Content;
}
namespace rules::game {
struct Refused;
}
namespace ka::install {
struct KaInstall;
}

namespace ui::map_import {

using Path = std::filesystem::path;
using Lines = std::vector<std::string>;
using PickAnswer = base::Result<std::optional<Path>, std::string>;

struct Notice {
    std::string title;  // a catalogue key
    Lines lines;
};
struct Confirm {
    Path folder;
    std::vector<ka::map_import::Map> maps;
    std::vector<std::string> conflicts;
    Lines warnings;
};
using Modal = std::variant<Notice, Confirm>;

struct Picked {
    Path path;
    bool temporary = false;  // a copy to delete once read
};

inline constinit local::Local<bool> REQUESTED{[] { return false; }};
inline constinit local::Local<std::optional<std::shared_ptr<base::Channel<PickAnswer>>>> PICKER{
    [] { return std::optional<std::shared_ptr<base::Channel<PickAnswer>>>{}; }};
inline constinit local::Local<std::optional<Modal>> MODAL{[] { return std::optional<Modal>{}; }};

// The frame's answer.
struct Framed {
    gfx::Rect content;
    bool closed = false;
    std::optional<gfx::Rect> bar;
};

// One frame of adding maps; the names written, when any.
std::optional<std::vector<std::string>> tick(const ka::install::KaInstall* install,
                                             const rules::content::Content* content);
// The open window of this frame; the names written, when any.
std::optional<std::vector<std::string>> modal();
// The map folder an install's maps go to (the base folder, else its root).
Path install_maps_folder(const ka::install::KaInstall& install);
// Handles a picked file: read, checked, confirmed or written.
std::optional<std::vector<std::string>> take_picked(const Picked& picked, const Path& folder,
                                                    const rules::content::Content* content);
// Whose content a map is checked against: the game's (the install's or the
// built-in one), or an install with a mod in use whose files may be missing.
enum class Lacks : std::uint8_t { Game, Install };
// True, with the refusal window, when the map names units or items the
// content lacks (rules::game::lacking).
bool refused(std::string_view file_name, std::string_view title, const ka::kam::Scenario& scenario,
             const rules::content::Content& content, Lacks lacks = Lacks::Game);
// The refusal window of a start the rules refused (rules::game::Refused).
void start_refused(std::string_view file_name, std::string_view title,
                   const rules::game::Refused& refusal);
// The refusal window of a map whose file no longer reads as a map.
void damaged_refused(std::string_view file_name, std::string_view title, std::string_view error);
// The same refusal for a start on a hero class whose unit the content lacks
// (rules::game::lacking_hero).
bool hero_refused(std::string_view file_name, std::string_view title, std::uint8_t hero_class,
                  const rules::content::Content& content);
PickAnswer desktop_dialog();
std::optional<std::vector<std::string>> write(const Path& folder,
                                              const std::vector<ka::map_import::Map>& maps,
                                              bool replace, const Lines& warnings);
std::string import_error(const ka::map_import::ImportError& error);

// The modal frame; `bar` is the fraction to show, when any.
Framed frame_bar(std::string_view title, const Lines& lines, std::optional<float> bar,
                 bool button_row);
// The row's buttons; the index of the one clicked this frame.
std::optional<std::size_t> buttons(gfx::Rect content, const std::vector<std::string_view>& labels);
// The rectangles the row's buttons take.
std::vector<gfx::Rect> button_rects(gfx::Rect content, std::size_t n);
void draw_bar(gfx::Rect rect, float fraction);
// True when the notice is closed this frame.
bool notice_window(std::string_view title, const Lines& lines);
// Escape, Back or a tap outside, unless input is held back.
bool dismissed();

}  // namespace ui::map_import
