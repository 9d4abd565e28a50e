// The package's own units and items: the files under units/ and items/,
// each a list of entries that start from a base (an older-game unit or item,
// or another entry of the package) and replace some of its values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "pack/diag/diag.h"
#include "pack/files/files.h"
#include "pack/toml/toml.h"
#include "rules/triggers/pack_story.h"

namespace pack::content {

struct UnitSpec {
    std::string id;
    refs::Ref base;
    std::string name;  // text keys of the package's texts
    std::optional<std::string> description;
    std::optional<std::int32_t> cost, hits, attack_blow, attack_shot, magic_power, defence_blow,
        defence_shot, protect_life, protect_death, protect_elemental, initiative, manevres, regen,
        vampirism, evasion;
    bool operator==(const UnitSpec&) const = default;
};

struct ItemSpec {
    std::string id;
    refs::Ref base;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::int32_t> cost;
    bool operator==(const ItemSpec&) const = default;
};

// One file under units/ (items/): its entries in file order, each with the
// span of its table.
struct UnitFile {
    std::vector<toml::Spanned<UnitSpec>> unit;
};
struct ItemFile {
    std::vector<toml::Spanned<ItemSpec>> item;
};

toml::Read<UnitFile> read_units(std::string_view text);
toml::Read<ItemFile> read_items(std::string_view text);

// The value of `base`: a string that `refs::parse` takes.
base::Result<refs::Ref, std::string> de_ref(std::string_view text);

// Every entry of the package's unit (item) files, in path order and then
// file order, located at the line where its table starts. A file that is not
// a .toml file is set aside with a warning (game files silently); a file
// that does not read is reported and gives no entry.
std::vector<load::Located<UnitSpec>> units(const files::Files& files, diag::Report& report);
std::vector<load::Located<ItemSpec>> items(const files::Files& files, diag::Report& report);

}  // namespace pack::content
