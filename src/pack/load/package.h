// A package's files read into the model that the checks, the compiler and
// the studio use. Reading never stops at the first problem: every file that
// does not read is reported, at its line where it has one, and the rest is
// still read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/files/files.h"
#include "pack/load/content.h"
#include "pack/load/manifest.h"
#include "pack/map/map.h"
#include "rules/triggers/pack_story.h"

namespace pack::load {

struct Package {
    files::Files files;
    std::optional<manifest::Manifest> manifest;
    // language -> flat text key -> text
    std::map<std::string, std::map<std::string, std::string>> texts;
    std::vector<Located<content::UnitSpec>> units;
    std::vector<Located<content::ItemSpec>> items;
    std::vector<Located<triggers::Var>> vars;
    std::vector<Located<triggers::Trigger>> triggers;
    std::vector<Located<triggers::Dialog>> dialogs;
    // The ids of the dialogs the reader refused, at their error's place.
    std::vector<Located<std::string>> refused_dialogs;
    // map id -> its folder's map.toml and events.kam.toml
    std::map<std::string, map::MapEntry> maps;
    diag::Report report;  // equal to the report `parse` gives

    // Reads every file: the manifest, texts, units, items, triggers with
    // their variables, dialogs, then the maps; the report starts with the
    // problems of loading `files`.
    static std::pair<Package, diag::Report> parse(files::Files files);

    // The story's parts, as the story compiler reads them.
    StoryParts story() const { return StoryParts{triggers, dialogs, vars, texts}; }
};

}  // namespace pack::load
