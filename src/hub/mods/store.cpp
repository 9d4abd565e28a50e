/*
 * Reads and writes the mod store's JSON records and builds the paths they lie at. Each record type
 * is tied to a table of its JSON keys; one bounded read turns a file into a record or, whatever
 * goes wrong, into none, so readers need no error path. The writers make text from a record with
 * the same tables and put the file's name in front of an error. Nothing is cached here: the files
 * hold the state and are read afresh on each call.
 */
#include "hub/mods/store.h"

#include <system_error>

#include "base/regular_file.h"
#include "hub/files.h"
#include "hub/installed.h"
#include "hub/json_object.h"
#include "hub/names.h"
#include "record/record.h"

namespace hub::mods {
namespace {

// The strings are the key names as they stand in stored files, so renaming one changes the file
// format and not just the code.
constexpr auto ACTIVE = record::table<Active>("Active", record::key("mod", &Active::mod));
constexpr auto MANIFEST = record::table<Manifest>(
    "Manifest", record::key("files", &Manifest::files), record::key("sources", &Manifest::sources));
constexpr auto LAYER_STAMP = record::table<LayerStamp>(
    "LayerStamp", record::key("id", &LayerStamp::id), record::key("version", &LayerStamp::version),
    record::key("files", &LayerStamp::files));
constexpr auto STAMP = record::table<Stamp>(
    "Stamp", record::key("base", &Stamp::base), record::key("base_files", &Stamp::base_files),
    record::key("layers", &Stamp::layers), record::key("game", &Stamp::game),
    record::key("layout", &Stamp::layout));

// The most a manifest or a stamp is read up to: each lists every file of a
// mod (up to MAX_ENTRIES an archive) with its digest, far below this.
constexpr std::uint64_t FILE_LIST_CAP = std::uint64_t{64} << 20;

// The record at `path`; none when it is missing, damaged, not a regular file
// or longer than `cap`.
template <class T>
std::optional<T> read_record(const Path& path, std::uint64_t cap) {
    const auto text = base::read_regular(path, cap);
    if (!text) return std::nullopt;
    auto record = record::from_text<T>(*text);
    if (!record) return std::nullopt;
    return std::move(*record);
}

}  // namespace

// These stand outside the unnamed namespace because store.h declares the conversions of these
// types for other files to link against.
HUB_RECORD_CODEC(Active, ACTIVE)
HUB_RECORD_CODEC(Manifest, MANIFEST)
HUB_RECORD_CODEC(LayerStamp, LAYER_STAMP)
HUB_RECORD_CODEC(Stamp, STAMP)

Path mod_dir(const Path& hub_dir, std::string_view id) {
    // The id becomes a folder name as it is, so it has to keep the id rule before it gets here;
    // `drop_game_folder` tests it with `safe_id` first.
    return hub_dir / "mods" / std::string(id);
}

Path mod_files_dir(const Path& hub_dir, std::string_view id) {
    return mod_dir(hub_dir, id) / "files";
}

std::optional<Manifest> read_manifest(const Path& hub_dir, std::string_view id) {
    return read_record<Manifest>(mod_dir(hub_dir, id) / "manifest.json", FILE_LIST_CAP);
}

base::Result<void, std::string> write_manifest(const Path& hub_dir, std::string_view id,
                                               const Manifest& manifest) {
    if (auto written = write_file(mod_dir(hub_dir, id) / "manifest.json",
                                  record::to_text(manifest, {.pretty = true}));
        !written) {
        return base::err("manifest.json: " + written.error());
    }
    return {};
}

std::vector<std::pair<std::string, Text>> installed_mods(const Path& hub_dir) {
    std::vector<std::pair<std::string, Text>> mods;
    for (const auto& [id, entry] : read_installed(hub_dir).entries) {
        if (entry.kind == Kind::Mod) mods.emplace_back(id, entry.title);
    }
    return mods;
}

std::optional<std::string> active_mod(const Path& hub_dir) {
    auto active = read_record<Active>(hub_dir / "active.json", base::RECORD_CAP);
    // The id goes on to name a folder, so a record that parses but breaks the id rule counts as no
    // active mod, just like a missing file.
    if (!active || !safe_id(active->mod)) return std::nullopt;
    return std::move(active->mod);
}

base::Result<void, std::string> write_active(const Path& hub_dir,
                                             std::optional<std::string_view> id) {
    const Path path = hub_dir / "active.json";
    if (!id) {
        std::error_code ec;
        // `remove` on a missing file leaves `ec` clear, so clearing the active mod twice succeeds
        // and only a real failure is reported.
        std::filesystem::remove(path, ec);
        if (ec) return base::err("active.json: " + ec.message());
        return {};
    }
    const Active active{std::string(*id)};
    if (auto written = write_file(path, record::to_text(active, {.pretty = true})); !written) {
        return base::err("active.json: " + written.error());
    }
    return {};
}

std::optional<Stamp> read_stamp(const Path& folder) {
    return read_record<Stamp>(folder / "stamp.json", FILE_LIST_CAP);
}

}  // namespace hub::mods
