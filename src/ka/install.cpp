/*
 * Loads the game's tables and options from an install folder and finds which rule variant its
 * program uses. Each ini file is looked up, read and parsed in turn, and the variant is then
 * applied to units and artefacts together. A missing table ends the load with an error, while
 * missing play options fall back to defaults. The variant comes from one byte of the program,
 * located through its PE headers, or from the global ini when that byte cannot be reached.
 */
#include "ka/install.h"
#include "ka/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/inputs.h"
#include "ka/install/lookup.h"
#include "ka/text.h"
#include "runtime/diag.h"

namespace ka::install {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t DRAIN_ADDRESS = 0x484466;
constexpr std::uint8_t DRAIN_BYTE = 0xE9;

void log_warnings(std::string_view file, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) {
        diag::log("install: " + std::string(file) + ": " + w);
    }
}

// A missing section or key counts as off. The lenient number reading accepts values such as " 1"
// or "01".
bool option_is_one(const ini::Section* s, std::string_view key) {
    if (!s) return false;
    const auto v = s->get(key);
    return v && ini::loose_int(*v) == 1;
}

// Little-endian reads that fail past the end.
struct Reader {
    std::span<const std::uint8_t> bytes;

    std::optional<std::uint64_t> le(std::uint64_t at, unsigned width) const {
        // Subtracting after the first test avoids at + width, which could wrap for a huge offset.
        if (at > bytes.size() || bytes.size() - at < width) return std::nullopt;
        std::uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
        return v;
    }
};

bool drain_from_ini(const ini::Ini& global) {
    const ini::Section* s = global.section("GlobalOptions");
    // The mere presence of the key decides; its value is not read.
    return !(s && s->get("MinSpellLife"));
}

}  // namespace

PlayOptions PlayOptions::from_ini(const ini::Ini& ini) {
    const ini::Section* s = ini.section("Options");
    PlayOptions p;
    p.expert_ai = option_is_one(s, "OptValue9");
    p.impossible = option_is_one(s, "OptValue10");
    // Set just when the key is present, so that a missing key keeps the default and does not turn
    // the option off.
    if (s && s->get("OptValue11")) p.wide_row = option_is_one(s, "OptValue11");
    return p;
}

// A file that is missing or cannot be read gives the defaults, not an error.
PlayOptions PlayOptions::read(const fs::path& folder) {
    auto ini = read_ini(folder, "Rus_KovendarAges.ini");
    if (!ini) return PlayOptions{};
    return from_ini(*ini);
}

base::Result<ini::Ini, KaError> read_ini(const fs::path& folder, std::string_view name) {
    auto path = find(folder, name);
    if (!path) return base::err(std::move(path.error()));
    auto bytes = files::read_bytes(*path, files::TABLE_CAP);
    if (!bytes) return base::err(std::move(bytes.error()));
    return ini::Ini::from_cp1251(std::span<const std::uint8_t>(*bytes));
}

// Turns a virtual address into an offset in the file, or nothing when the headers are malformed or
// no section holds it. With an image base of 0x400000, address 0x484466 is 0x84466 relative; a
// section at 0x1000 with raw data from 0x400 puts it at 0x83866.
std::optional<std::uint64_t> pe_file_offset(std::span<const std::uint8_t> bytes,
                                            std::uint64_t address) {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
    const Reader r{bytes};
    const auto header = r.le(0x3C, 4);
    if (!header) return std::nullopt;
    const std::uint64_t h = *header;
    const auto signature = r.le(h, 4);
    if (!signature || *signature != 0x00004550) return std::nullopt;
    const auto sections = r.le(h + 6, 2);
    const auto optional_size = r.le(h + 0x14, 2);
    const auto magic = r.le(h + 0x18, 2);
    if (!sections || !optional_size || !magic) return std::nullopt;
    if (bytes.size() < h + 0x38) return std::nullopt;
    std::optional<std::uint64_t> image_base;
    // The 64-bit format has an 8-byte image base at 0x30, the 32-bit one a 4-byte base at 0x34.
    if (*magic == 0x20B) {
        image_base = r.le(h + 0x30, 8);
    } else if (*magic == 0x10B) {
        image_base = r.le(h + 0x34, 4);
    } else {
        return std::nullopt;
    }
    if (!image_base || address < *image_base || *sections == 0) return std::nullopt;
    const std::uint64_t relative = address - *image_base;
    // The section table follows the optional header, whose size varies, with 40 bytes per entry.
    const std::uint64_t table = h + 0x18 + *optional_size;
    for (std::uint64_t i = 0; i < *sections; ++i) {
        const std::uint64_t at = table + 40 * i;
        const auto virtual_size = r.le(at + 8, 4);
        const auto virtual_address = r.le(at + 12, 4);
        const auto raw_size = r.le(at + 16, 4);
        const auto raw_offset = r.le(at + 20, 4);
        if (!virtual_size || !virtual_address || !raw_size || !raw_offset) return std::nullopt;
        if (*virtual_address > relative) continue;
        const std::uint64_t into = relative - *virtual_address;
        // An address must lie within both sizes: past the raw size a section exists in memory but
        // has no bytes in the file.
        if (into < *virtual_size && into < *raw_size) return *raw_offset + into;
    }
    return std::nullopt;
}

// The program's byte takes precedence over the ini. A missing or unreadable program, or an address
// that maps nowhere, leads to the ini test.
bool drain_rule(const fs::path& folder, const ini::Ini& global) {
    if (auto exe = find(folder, "KovendarAges.exe")) {
        if (auto bytes = files::read_bytes(*exe, files::PROGRAM_CAP)) {
            const auto at = pe_file_offset(*bytes, DRAIN_ADDRESS);
            // The offset is computed from header fields and may lie past the end of the file,
            // hence the check before reading.
            if (at && *at < bytes->size()) return (*bytes)[*at] != DRAIN_BYTE;
        }
    }
    return drain_from_ini(global);
}

base::Result<KaInstall, KaError> KaInstall::load(const fs::path& folder) {
    // Its maps, pictures and sounds are read whenever they are needed, from
    // the folder or the base folders it falls back to.
    base::inputs::note_folder(folder);
    std::optional<fs::path> fallback = overlay_fallback(folder);
    // The depth limit ends the walk even if the fallback folders form a loop.
    for (int depth = 0; fallback && depth < 16; ++depth) {
        base::inputs::note_folder(*fallback);
        fallback = overlay_fallback(*fallback);
    }
    auto global = read_ini(folder, "_Global.ini");
    if (!global) return base::err(std::move(global.error()));
    auto options = data::GlobalOptions::from_ini(*global);
    log_warnings("_Global.ini", options.warnings);
    const PlayOptions play = PlayOptions::read(folder);
    // Must follow the parsing of the global options, whose price it replaces.
    if (play.impossible) options.value.price_percent = 100;
    // One answer feeds both option flags and apply_build below, which keeps the tables and the
    // options in step.
    const bool variant = drain_rule(folder, *global);
    options.value.drain_rule_a = variant;
    options.value.drain_rule_b = variant;

    auto unit_ini = read_ini(folder, "Rus_Units.ini");
    if (!unit_ini) return base::err(std::move(unit_ini.error()));
    auto units = data::parse_units(*unit_ini);
    log_warnings("Rus_Units.ini", units.warnings);

    auto item_ini = read_ini(folder, "Rus_Artefacts.ini");
    if (!item_ini) return base::err(std::move(item_ini.error()));
    auto items = data::parse_artefacts(*item_ini);
    log_warnings("Rus_Artefacts.ini", items.warnings);

    // Needs units and artefacts both parsed, and must run before they are moved into the result.
    data::apply_build(units.value, items.value, variant);
    auto frames = data::unit_picture_frames(*unit_ini);

    auto spell_ini = read_ini(folder, "Rus_Spells.ini");
    if (!spell_ini) return base::err(std::move(spell_ini.error()));
    auto spells = data::parse_spells(*spell_ini);
    log_warnings("Rus_Spells.ini", spells.warnings);

    auto maps = list_maps(folder);
    if (!maps) return base::err(std::move(maps.error()));

    KaInstall out;
    out.root = folder;
    out.units = std::move(units.value);
    out.unit_frames = std::move(frames);
    out.artefacts = std::move(items.value);
    out.spells = std::move(spells.value);
    out.options = std::move(options.value);
    out.maps = std::move(*maps);
    out.english = english::Dictionary::load_prefix(folder, "Eng", lookup());
    out.play = play;
    return out;
}

std::optional<std::size_t> KaInstall::unit_picture_frame(std::uint32_t id) const {
    // The binary search requires unit_frames to be sorted by id. It stops at the first id not
    // below the wanted one, so equality is tested afterwards.
    const auto it =
        std::lower_bound(unit_frames.begin(), unit_frames.end(), id,
                         [](const auto& pair, std::uint32_t v) { return pair.first < v; });
    if (it == unit_frames.end() || it->first != id) return std::nullopt;
    return it->second;
}

// A smaller load for callers that supply the file contents themselves. Parser warnings are dropped
// here, and the program is still read from the folder for the variant.
base::Result<Tables, KaError> read_tables(const fs::path& folder, const FileReader& read) {
    std::vector<ini::Ini> inis;
    // The order matters: the code below takes the files by index.
    for (std::string_view name : {"_Global.ini", "Rus_Units.ini", "Rus_Artefacts.ini"}) {
        auto bytes = read(name);
        if (!bytes) {
            return base::err(
                KaError::Io{text::lossy_utf8((folder / std::string(name)).native()),
                            std::make_error_code(std::errc::no_such_file_or_directory).message()});
        }
        inis.push_back(ini::Ini::from_cp1251(std::span<const std::uint8_t>(*bytes)));
    }
    const bool variant = drain_rule(folder, inis[0]);
    Tables t;
    t.units = data::parse_units(inis[1]).value;
    t.artefacts = data::parse_artefacts(inis[2]).value;
    data::apply_build(t.units, t.artefacts, variant);
    return t;
}

}  // namespace ka::install
