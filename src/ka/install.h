// The loaded install of the older game, as the rules read it. The install
// subsystem finds the install, reads its tables and fills this record; it is
// shared read-only between the UI thread and the workers.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ka/data/global.h"
#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/data/units.h"
#include "ka/english.h"
#include "ka/files.h"
#include "ka/install/maps.h"

namespace ka::install {

// The install's play options that the rules read.
struct PlayOptions {
    // Formation rows are six columns wide (else four).
    bool six_columns = false;
};

struct KaInstall {
    // The install's folder.
    std::filesystem::path root;
    // The active mod's folder laid over `root`, when one is active.
    std::optional<std::filesystem::path> overlay;
    // The file lookup inside the install (with the overlay merged in); the
    // bare folder when null.
    std::shared_ptr<const files::Files> lookup;

    std::vector<data::UnitDef> units;
    std::vector<data::ArtefactDef> artefacts;
    std::vector<data::SpellDef> spells;
    data::GlobalOptions globals;
    // The English twins of the install's tables, when it has them.
    std::optional<english::Dictionary> english;
    PlayOptions play_options;

    const files::Files& files() const { return lookup ? *lookup : files::plain(); }
};

}  // namespace ka::install
