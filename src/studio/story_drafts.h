// One trigger or dialog as read from its file's current text, the lookup of
// an entry by id, the edits of the trigger and dialog forms, and the steps
// in which the story model hands changes to the workspace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/doc.h"
#include "studio/story.h"

namespace studio::story {

struct TriggerDraft {
    std::string id;
    std::optional<std::string> map;
    Row when;
    std::vector<Row> if_rows;
    std::vector<Row> then_rows;
    std::optional<bool> once;
    std::optional<std::int64_t> chance;
    std::size_t line = 1;  // where the trigger's table begins, from 1
};

struct ChoiceDraft {
    std::string id;
    std::string text;
    std::vector<Row> if_rows;
    std::vector<Row> then_rows;
};

struct DialogDraft {
    std::string id;
    std::string title;
    std::string text;
    std::optional<std::string> speaker;
    std::vector<ChoiceDraft> choices;
    std::size_t line = 1;
};

// One change for the workspace: a new text file, or edits of one TOML file
// as one undo step. Paths are package paths.
struct Step {
    struct NewFile {
        std::string path;
        std::string text;
    };
    struct EditFile {
        std::string path;
        std::vector<doc::DocEdit> edits;
    };
    std::variant<NewFile, EditFile> change;

    const std::string& path() const;
};

// The first table of the array of tables under `key` whose `id` holds the
// text `id`; null when there is none.
const toml::Table* find_entry(const toml::Table& table, std::string_view key, std::string_view id);

std::optional<TriggerDraft> trigger_draft(std::string_view text, std::string_view id);
std::optional<DialogDraft> dialog_draft(std::string_view text, std::string_view id);

// The trigger's `when` set to a copy of the event row.
doc::DocEdit set_when(std::string_view trigger, const Row& event);
// The trigger's `if` or `then` list written as `list_edit` writes it.
std::vector<doc::DocEdit> set_trigger_list(std::string_view trigger, std::string_view key,
                                           const std::vector<Row>& rows, bool remove_when_empty);
// The key at the path set to an array of the rows: one row inline, several
// one per line; no rows remove the key when asked, else give no edit.
std::vector<doc::DocEdit> list_edit(const doc::Path& path, std::string_view key,
                                    const std::vector<Row>& rows, bool remove_when_empty);
// The dialog's key set to the value, or removed without one.
doc::DocEdit set_dialog_key(std::string_view dialog, std::string_view key,
                            std::optional<toml::Value> value);
// The dialog's choice of that id removed.
doc::DocEdit drop_choice(std::string_view dialog, std::string_view choice);
// A new `[[trigger]]`: `id`, `map`, `when`, and `then` when actions are given.
doc::DocEdit new_trigger(std::string_view id, std::string_view map, const Row& event,
                         const std::vector<Row>& actions);
// A new `[[dialog]]` with `id`, `title` and `text`.
doc::DocEdit new_dialog(std::string_view id, std::string_view title_key, std::string_view text_key);
// A new choice table with `id` and `text` pushed onto the dialog's `choice`.
doc::DocEdit add_choice(std::string_view dialog, std::string_view choice,
                        std::string_view text_key);

}  // namespace studio::story
