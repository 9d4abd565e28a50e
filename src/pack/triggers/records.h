// The records of a package's `triggers/*.toml` and `dialogs/*.toml` files as
// the strict reader fills them: shapes only, with each trigger, dialog and
// choice kept with the span of its table. The `vars` table and the tables of
// `when`, `if` and `then` are kept whole for the story parsers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/map/ext.h"
#include "pack/toml/toml.h"

namespace pack::triggers {

// A TOML table kept whole.
using Table = map::Ext;

// One `[[trigger]]` table.
struct RawTrigger {
    std::string id;
    Table when;
    std::vector<Table> if_;
    std::vector<Table> then;
    bool once = true;
    std::optional<std::int64_t> chance;  // none: 100
    std::optional<std::string> map;
    bool operator==(const RawTrigger&) const = default;
};

// One `triggers/*.toml` file.
struct TriggerFile {
    Table vars;  // empty when absent
    std::vector<toml::Spanned<RawTrigger>> trigger;
    bool operator==(const TriggerFile&) const = default;
};

// One choice of a dialog.
struct RawChoice {
    std::string id;
    std::string text;
    std::vector<Table> if_;
    std::vector<Table> then;
    bool operator==(const RawChoice&) const = default;
};

// One `[[dialog]]` table.
struct RawDialog {
    std::string id;
    std::string title;
    std::string text;
    std::optional<std::string> speaker;
    std::vector<toml::Spanned<RawChoice>> choice;
    bool operator==(const RawDialog&) const = default;
};

// One `dialogs/*.toml` file.
struct DialogFile {
    std::vector<toml::Spanned<RawDialog>> dialog;
    bool operator==(const DialogFile&) const = default;
};

// Reads the text of a triggers (dialogs) file. The first fault of the file
// refuses all of it.
toml::Read<TriggerFile> read_triggers(std::string_view text);
toml::Read<DialogFile> read_dialogs(std::string_view text);

}  // namespace pack::triggers
