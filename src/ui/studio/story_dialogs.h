// The Story workspace's Dialogs tab: the dialog chooser, the speaker, title,
// text and choice cells (texts in the interface language's file), new and
// removed choices, and the preview of the dialog window as the player first
// meets it, with the choices the variables' starting values block. Every
// change is one labelled, undoable change of the workspace; every refusal
// goes to the message log and shows beside what was refused. A dialog the
// reader refused stays listed with the reader's message. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pack/load/package.h"
#include "studio/doc.h"
#include "studio/history.h"
#include "studio/story_drafts.h"
#include "studio/toml/toml.h"

namespace studio {
class Workspace;
}

namespace ui::studio::story_dialogs {

// A variable's starting value: a whole number or yes/no.
using Start = std::variant<std::int64_t, bool>;
// The declared variables' starting values; a later declaration wins.
std::map<std::string, Start> starting_values(const pack::load::Package& package);

// The arrow glyph, a blank and the dialog or ending a choice's `then` rows
// lead to, else "end" (translated).
std::string target_text(std::span<const ::studio::toml::Value> then);
// "gold_found >= 3" for a `var` row; any other row as its inline table.
std::string cond_text(const ::studio::toml::Value& row);
// Whether a `var` row holds at the starting values; none when it cannot
// tell (no variable, no start, a value or operator that does not fit).
std::optional<bool> holds(const ::studio::toml::Value& row,
                          const std::map<std::string, Start>& starts);
// The key's text in the language, or the key itself.
std::string text_or_key(const pack::load::Package& package, std::string_view lang,
                        std::string_view key);
// The dialog the tab shows: the selected one while it is listed, else the
// first; none for an empty list.
std::optional<std::string> shown_dialog(std::span<const std::string> listed,
                                        const std::optional<std::string>& selected);

// The language the tab shows and writes: "ru" when the interface is
// Russian, else "en".
std::string_view shown_lang();

// What the tab borrows for a frame.
struct Borrowed {
    ::studio::Workspace& ws;
    const pack::load::Package* package;
    const std::optional<std::string>& map;  // the open map
    std::optional<std::string>& chosen_dialog;
    std::vector<std::string>& output;
};

// One edit of `file` as one change under the translated `label`; the
// workspace's message, also added to `output`, when it refuses the edit.
std::optional<std::string> apply_one(::studio::Workspace& ws, std::vector<std::string>& output,
                                     const std::string& file, std::string_view label,
                                     ::studio::doc::DocEdit edit);

// A cell's text committed in the form.
struct Commit {
    enum class Cell : std::uint8_t { Speaker, Title, Text, Choice };
    Cell cell = Cell::Speaker;
    std::string choice;  // the choice's id, for `Choice`
    std::string text;
};
// Why the reader would refuse the text as a dialog's speaker (its reference
// reader's message); none for a unit reference or the empty text.
std::optional<std::string> speaker_refusal(std::string_view text);
// The commit written: the speaker into the dialog's file (an empty text
// removes it), a title, text or choice text into the shown language's file.
// A speaker the reader would refuse is not written: its refusal comes back,
// as does the workspace's message (logged) for a text its file refuses.
std::optional<std::string> commit(const Borrowed& b, const std::string& file,
                                  const ::studio::story::DialogDraft& dialog, const Commit& c);

// The edits of "New choice" gathered by file: each file's edits in step
// order, the files in ascending path order. A new-file step is not carried
// out: it logs that the file is missing.
std::vector<std::pair<std::string, std::vector<::studio::doc::DocEdit>>> gathered(
    const std::vector<::studio::story::Step>& steps, std::vector<std::string>& output);
// Adds a choice to the dialog as one change of every file it touches; a
// refusal, logged, comes back in words for the tab to show.
std::optional<std::string> new_choice(const Borrowed& b, std::string_view dialog);

// Drawn in the current toolkit window, once per frame.

// Where a cell's text lives: a language file's text under `key`, or, for
// `speaker`, the speaker of the dialog `key` in the dialog file.
struct Source {
    std::string file;
    std::string key;
    bool speaker = false;
};

// A one-line cell over an edit buffer kept under (key, entry); the buffer
// starts again from `current` whenever that changes underneath it (an
// undo). The buffer's text in the frame the cell loses the focus with a
// text other than the one it last sent while that is on its way, else
// other than `current`.
std::optional<std::string> inline_cell(std::string_view key, std::string_view entry,
                                       std::string_view current, const Source& source = {});

// An undo (`backward`) or redo applied `change`: each cell whose text it
// changed in its file shows the text now there, at once and while the next
// build brings it; every other cell keeps what it holds.
void history_moved(const ::studio::history::Change& change, bool backward);

// Whether a cell let go of the keyboard in this frame holding a text that
// was refused (by its file, or as a speaker), now or before.
bool typing_refused();
// That cell shows its file's text again, and its refusal goes.
void take_back_refused();

// Draws the tab.
void dialogs_tab(const Borrowed& b);

}  // namespace ui::studio::story_dialogs
