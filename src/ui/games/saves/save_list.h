// The model behind the load and save screens: the load screen's state, the
// remembered tab, the per-frame filling-in of the saves' headers with the
// list's final order, the book's display line of a save, the date line and
// the choice between the older game's window texts and the catalogue's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/save/listing.h"
#include "runtime/local.h"
#include "ui/games/saves/cloud.h"

namespace ui::saves {

// The Autosaves tab was chosen last (false: Private); never stored.
inline constinit local::Local<bool> LAST_TAB{[] { return false; }};

// The most rows a page of the book shows.
inline constexpr std::size_t PAGE_ROWS = 12;

// The load screen's state.
struct LoadView {
    std::optional<std::size_t> asked_from;  // the first row the reader was last asked from
    std::vector<rules::save::ListedSave> saves;
    // A save whose deletion awaits the answer: its path and shown name.
    std::optional<std::pair<std::filesystem::path, std::string>> pending_delete;
    std::optional<std::string> folder_note;
    std::optional<std::string> transfer_note;
    std::optional<std::string> downloading;  // the cloud save this screen fetches
    std::optional<std::string> cloud_note;
    std::size_t selected = 0;
    // The selected row was chosen by the player's click in this visit, not
    // by the screen (on opening, a relist or a download): a click on it loads.
    bool chosen = false;
    std::size_t first_row = 0;
    std::size_t damaged = 0;  // the shown local tab's saves left out as damaged
    std::uint64_t cloud_token = 0;
    bool clear_all_asked = false;
    bool auto_tab = false;
    bool metas_done = false;
    bool from_menu = false;
    bool cloud_tab = false;

    // Opens on the remembered tab, else the other when that one is empty.
    static LoadView make(bool from_menu);
    // Lists the shown local tab anew; the selection is the caller's.
    void refresh();
};

// The saves of one local tab; empty without a save folder. `damaged`: the
// entries left out as damaged.
std::vector<rules::save::ListedSave> listed(bool autosaves, std::size_t* damaged = nullptr);

// The list's line under its rows for the saves left out as damaged; empty
// when there are none.
std::string damaged_line(std::size_t damaged);

// One display line of the save book.
struct Row {
    std::optional<std::pair<std::size_t, std::size_t>> selection;  // marked bytes of a typed name
    std::optional<std::size_t> caret;  // caret of a typed name, in characters
    std::string title;
    std::string detail;
    std::string time;
    bool pinned = false;
    bool busy = false;       // not final yet: drawn faded
    bool new_entry = false;  // stands for a new save
    bool locked = false;     // no load sign, pin or delete button
    std::uint8_t cloud = 3;  // 0 the cloud mark, 1 the waiting mark, 3 none
};

// Takes the headers the reader has read: failed saves leave the list (the
// selection follows), the reader is asked again when the page moved, and the
// list is sorted once all are read. Gives the number of saves that left.
std::size_t fill_metas(std::vector<rules::save::ListedSave>& saves,
                       std::optional<std::size_t>& asked_from, bool& metas_done,
                       std::size_t first_row, std::size_t* selected);

// The order in which the pending rows are handed to the reader: the page
// from `first_row`, then the rows after it, then those before.
std::vector<std::size_t> ask_order(std::size_t count, std::size_t first_row);

// The save's row, its cloud mark asked of `cloud`.
Row row_of(const rules::save::ListedSave& save, Cloud& cloud);

// "Time: {date}" of seconds since 1970, in local time unless the UI clock
// is fixed.
std::string time_line(std::uint64_t secs);
// The local time zone's offset at that instant in seconds (0 when the
// clock is fixed or the conversion fails).
std::int64_t local_offset(std::uint64_t secs);

// In Russian the older game's window text when it has one, else the
// catalogue's `english`.
std::string own(std::string_view section, std::string_view key, std::string_view english);

}  // namespace ui::saves
