// The story checks against the whole package: duplicated ids, the names a
// trigger or dialog choice uses that lead nowhere (variables, dialogs,
// units, items, spells, other packages), what packages may not use yet, and
// the design hazards of greetings, start copies, quests and dialogs that
// nothing opens. Every finding is a diagnostic; nothing stops the walk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/load/package.h"
#include "pack/vocab/closest.h"
#include "rules/triggers/pack_story.h"

namespace pack::triggers {

enum class VarKind : std::uint8_t { Int, Bool };

// The kind a value gives a variable.
VarKind kind_of(const VarValue& value);

// The closest of an ordered map's keys to `word`, by the rule of `closest`.
template <class V>
std::optional<std::string> closest_key(std::string_view word, const std::map<std::string, V>& m);

// The hint for a dialog id that does not exist, over every dialog id in
// ascending order; a dialog of that id that the reader refused is named
// with the place of its error.
std::string dialog_hint(std::string_view id, std::span<const std::string_view> ids,
                        const load::Package& package);

// The hint for a base-game alias that the table lacks.
std::string suggest_alias(refs::Alias::Kind kind, std::string_view alias);

// Appends an error with `code` and `key` at `file` and `line`.
void coded_at(diag::Report& report, std::string_view code, std::string_view file,
              std::uint32_t line, std::string_view key, std::string message, std::string hint);

// What the checks of one name know of the package.
struct Ctx {
    // Of a name declared twice, the later declaration's kind.
    std::map<std::string, VarKind> variables;
    // Of an id used twice, the later dialog.
    std::map<std::string, const Dialog*> dialogs;
    const load::Package& package;

    explicit Ctx(const load::Package& package);

    // The kind of a declared variable; none, after reporting it (V001).
    std::optional<VarKind> var(diag::Report& report, std::string_view file, std::uint32_t line,
                               std::string_view name) const;
    void unit(diag::Report& report, std::string_view file, std::uint32_t line, std::string_view key,
              const refs::Ref& ref) const;
    void item(diag::Report& report, std::string_view file, std::uint32_t line, std::string_view key,
              const refs::Ref& ref) const;
    void spell(diag::Report& report, std::string_view file, std::uint32_t line,
               std::string_view key, const refs::Ref& ref) const;
    // Reports another package that the manifest does not require.
    void foreign(diag::Report& report, std::string_view file, std::uint32_t line,
                 std::string_view package_id) const;
    void cond(diag::Report& report, std::string_view file, std::uint32_t line, std::string_view key,
              const Cond& cond) const;
    // Also adds the dialog a `dialog` or `ending` action opens to `opened`.
    void action(diag::Report& report, std::string_view file, std::uint32_t line,
                std::string_view key, const Action& action, std::set<std::string>& opened) const;
};

// One action of the package with the file and line of its trigger or dialog.
struct PlacedAction {
    std::string_view file;
    std::uint32_t line = 0;
    const Action* action = nullptr;
};

// Every action: those of the triggers in order, then those of every choice
// of every dialog.
std::vector<PlacedAction> actions(const load::Package& package);

// Runs every check of the package's story against the package.
void check(const load::Package& package, diag::Report& report);

template <class V>
std::optional<std::string> closest_key(std::string_view word, const std::map<std::string, V>& m) {
    std::vector<std::string_view> names;
    names.reserve(m.size());
    for (const auto& [name, value] : m) names.push_back(name);
    const auto found = closest(word, names);
    if (!found) return std::nullopt;
    return std::string(*found);
}

}  // namespace pack::triggers
