// The loaded install of the older game: its folder and the tables that the
// rules, the art, the sounds and the screens read. Built once per found
// install and then shared read-only between the UI thread and the workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ka/data/global.h"
#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/data/units.h"
#include "ka/english.h"
#include "ka/error.h"
#include "ka/ini.h"
#include "ka/install/lookup.h"
#include "ka/install/maps.h"

namespace ka::install {

// The play options of the older game's own settings file, section "Options"
// of "Rus_KovendarAges.ini".
struct PlayOptions {
    bool expert_ai = false;   // OptValue9 = 1
    bool impossible = false;  // OptValue10 = 1
    // Formation rows six columns wide (else four): OptValue11 = 1, true when
    // the key is absent.
    bool wide_row = true;

    // The folder's settings file; the defaults when it cannot be read.
    static PlayOptions read(const std::filesystem::path& folder);
    static PlayOptions from_ini(const ini::Ini& ini);

    bool operator==(const PlayOptions&) const = default;
};

struct KaInstall {
    // The folder that was loaded (for a mod, the mod's prepared folder).
    std::filesystem::path root;
    std::vector<data::UnitDef> units;
    // (unit id, picture frame), sorted by id.
    std::vector<std::pair<std::uint32_t, std::size_t>> unit_frames;
    std::vector<data::ArtefactDef> artefacts;
    std::vector<data::SpellDef> spells;
    data::GlobalOptions options;
    std::vector<MapEntry> maps;
    // The English twins of the install's tables, when there are any.
    std::optional<english::Dictionary> english;
    PlayOptions play;

    // Reads the folder's tables (warnings in them are logged one line each);
    // a missing table or map folder fails the whole load.
    static base::Result<KaInstall, KaError> load(const std::filesystem::path& folder);
    // The install of the environment: the early location (or a new one), the
    // start-up file check, then the load (of the active mod's folder); a
    // failure is recorded as the install problem (ka/install/startup.h).
    static base::Result<KaInstall, KaError> from_env();

    std::optional<std::size_t> unit_picture_frame(std::uint32_t id) const;
};

// The folder's ini file `name`, found in any letter case (and through the
// mod overlay), decoded from Windows-1251.
base::Result<ini::Ini, KaError> read_ini(const std::filesystem::path& folder,
                                         std::string_view name);

// The rule variant of the install: from the byte at 0x484466 of its
// executable when that can be read (true unless it is 0xE9), else true
// unless the global ini's GlobalOptions holds "MinSpellLife".
bool drain_rule(const std::filesystem::path& folder, const ini::Ini& global);

// The file offset of a virtual address in a Windows executable (PE32 or
// PE32+), when one of its sections maps it.
std::optional<std::uint64_t> pe_file_offset(std::span<const std::uint8_t> bytes,
                                            std::uint64_t address);

struct Tables {
    std::vector<data::UnitDef> units;
    std::vector<data::ArtefactDef> artefacts;
};

// A file's bytes by its name, or none.
using FileReader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view name)>;

// The unit and item tables of a folder read through `read`, with the
// folder's rule variant applied; warnings are dropped.
base::Result<Tables, KaError> read_tables(const std::filesystem::path& folder,
                                          const FileReader& read);

}  // namespace ka::install
