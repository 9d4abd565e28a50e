// The package checks: the one gate before a package is played. Every step
// runs whatever the earlier ones found, reads only the package and the
// program's own tables, and adds to one ordered report.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/load/package.h"

namespace pack::check {

// Whether one of the program's own faces draws a character. The faces live
// in the interface layer, which fills this in.
class Glyphs {
  public:
    virtual ~Glyphs() = default;
    virtual bool draws(char32_t c) const = 0;
};

// The package's report: the parser's diagnostics, then the layout,
// manifest, texts, text keys, glyphs, units and items, story, trial compile,
// maps, raw-data tables and battle rules. Without `glyphs` the glyph step is
// left out; with `install_units`, the unit numbers of the install the package
// is played on, each troop's ka: unit is looked up in it.
diag::Report check(const load::Package& package, const Glyphs* glyphs = nullptr,
                   const std::set<std::uint32_t>* install_units = nullptr);

// --- Texts -------------------------------------------------------------------

// A text key as a file of the package uses it.
struct UsedKey {
    std::string key;
    std::string file;
    std::optional<std::uint32_t> line;
    bool operator==(const UsedKey&) const = default;
};
// The manifest, units, items, dialogs, quests and maps, in that order.
std::vector<UsedKey> used_keys(const load::Package& package);
// The TOML line that would define `key`: "[a.b] c = \"…\"" for "a.b.c".
std::string stanza(std::string_view key);
// Every used key has a text in every language; each judged at its first use.
void check_text_keys(const load::Package& package, diag::Report& report);
// Texts whose characters no own face draws, each key reported once.
void check_glyphs(const load::Package& package, const Glyphs& glyphs, diag::Report& report);
// The line of `key` in the text of a texts/<lang>.toml, by its table header.
std::optional<std::uint32_t> text_line(std::string_view text, std::string_view key);

// The battle scripts of a package: valid UTF-8 files scripts/*.lua, by path.
using Scripts = std::set<std::string, std::less<>>;
Scripts scripts_of(const load::Package& package);
// What is wrong with a battle-rules value, or none ("ka", or "lua:NAME"
// with scripts/NAME.lua).
std::optional<std::string> rules_problem(const Scripts& scripts, std::string_view rules);

// --- Units and items -----------------------------------------------------------

// The id tables of the id step: each valid id -> the first spec's index.
struct Ids {
    std::map<std::string, std::size_t, std::less<>> units;
    std::map<std::string, std::size_t, std::less<>> items;
};

// The id step: well-formed ids, and duplicates reported at the later spec.
Ids check_ids(const load::Package& package, diag::Report& report);

// What a base is judged against: one kind's words, its package ids and the
// manifest.
struct BaseContext {
    std::string_view word;     // "unit" or "item"
    std::string_view article;  // "a" or "an"
    const std::map<std::string, std::size_t, std::less<>>& ids;
    const manifest::Manifest* manifest = nullptr;
    refs::Alias::Kind kind = refs::Alias::Kind::Unit;
};
void check_base(const BaseContext& context, std::string_view file, std::uint32_t line,
                const refs::Ref& base, diag::Report& report);
// "closest: …" of the aliases near `alias`, or where the table is.
std::string suggestions_hint(refs::Alias::Kind kind, std::string_view alias);

// Each cycle of unit bases once, at the unit whose id closed it.
void check_cycles(const load::Package& package, const Ids& ids, diag::Report& report);
// More than 55 units or 56 items.
void check_ranges(const load::Package& package, diag::Report& report);

// --- The trial compile -------------------------------------------------------

// The story seed of a map: FNV-1a of "{package}/{map}/1", low 32 bits, odd.
std::uint32_t story_seed(std::string_view package_id, std::string_view map_id);

// A story error's place: "file:12" (digits, an optional "+") to the file and
// line, else "triggers/" without a line.
std::pair<std::string, std::optional<std::uint32_t>> place_of(std::string_view location);

}  // namespace pack::check
