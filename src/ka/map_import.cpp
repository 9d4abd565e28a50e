/*
 * Turns the bytes of a picked file into parsed maps and writes them into a folder. read_picked
 * goes by the file name's extension: a zip is walked member by member, a single map is handled
 * alone, and both ways pass through map_file_name and parse, so a Map holds a cleaned name, the
 * raw bytes and the scenario read from them. write_maps then stores the raw bytes, matching names
 * against the folder without regard to ASCII case. No state is kept between calls; the folder is
 * listed again whenever its names are needed.
 */
#include "ka/map_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/atomic_file.h"
#include "base/fd.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "ka/archive.h"
#include "ka/install/lookup.h"
#include "ka/stored.h"
#include "runtime/diag.h"

namespace ka::map_import {

namespace fs = std::filesystem;

namespace {

using Fd = base::Fd;

std::string errno_text(int code = errno) {
    return std::strerror(code);
}

// The last "." is the fourth byte from the end and the three bytes after it
// are `ext` in any ASCII case.
bool has_extension(std::string_view name, std::string_view ext) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 4 != name.size()) return false;
    return stored::same_name(name.substr(dot + 1), ext);
}

// `after` runs ahead by one character and `pos` follows only once that character proved to be
// white space, so the first other character is kept whole, even when it takes several bytes.
std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t after = pos;
        if (!base::unicode::is_white_space(base::unicode::next_lossy(s, after))) break;
        pos = after;
    }
    return s.substr(pos);
}

// Control characters and those that Windows does not allow in file names. Slashes are not listed
// because map_file_name has cut the name at the last one before it asks.
bool refused_char(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '"' || c == '*' || c == ':' || c == '<' ||
           c == '>' || c == '?' || c == '|';
}

// Names that Windows reserves for devices, in any ASCII case. "com1" to "com9" match, while "com0"
// and "com10" do not.
bool is_device(std::string upper) {
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.size() == 3)
        return upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL";
    if (upper.size() == 4)
        return (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
               upper[3] <= '9';
    return false;
}

// The scenario is read before the bytes are moved into the Map. An empty result means that they
// are no readable scenario: read_zip then skips the member, and read_picked reports NotMap.
std::optional<Map> parse(std::string file_name, std::vector<std::uint8_t> bytes) {
    auto scenario = kam::Scenario::from_file_bytes(bytes);
    if (!scenario) return std::nullopt;
    return Map{std::move(file_name), std::move(bytes), std::move(*scenario)};
}

ImportError bad_archive(std::string text) {
    return {ImportError::Kind::BadArchive, std::move(text)};
}

base::Result<std::vector<Map>, ImportError> read_zip(std::span<const std::uint8_t> bytes) {
    // The member count comes first, before any member is read.
    {
        // This pass counts every member, whether a map or not, and uses up its reader, so the
        // second pass opens the same bytes anew. An archive that cannot be listed to its end is
        // refused here, before any map is parsed.
        auto reader = archive::Reader::open_memory(bytes, archive::Format::Zip);
        if (!reader) return base::err(bad_archive(reader.error()));
        std::size_t count = 0;
        for (;;) {
            auto m = reader->next(false);
            if (!m) return base::err(bad_archive(m.error()));
            if (!*m) break;
            ++count;
        }
        if (count > MAX_MEMBERS) return base::err(bad_archive(std::to_string(count) + " files"));
    }
    auto reader = archive::Reader::open_memory(bytes, archive::Format::Zip);
    if (!reader) return base::err(bad_archive(reader.error()));
    std::vector<Map> maps;
    std::uint64_t total = 0;
    for (;;) {
        auto member = reader->next(false);
        if (!member) return base::err(bad_archive(member.error()));
        if (!*member) break;
        const archive::Member& m = **member;
        // Members that cannot be maps are passed over instead of failing the import, so a zip may
        // also hold folders, notes or pictures.
        if (m.encrypted || !m.name) continue;
        if (!m.name->empty() && (m.name->back() == '/' || m.name->back() == '\\')) continue;
        auto file_name = map_file_name(*m.name);
        if (!file_name) continue;
        // One byte more than is allowed, so that reaching the cap shows the member is too long.
        // With 60 MiB already read, the cap is 4 MiB plus one byte. `total` never exceeds its
        // limit here, since passing it returns below, so the subtraction cannot wrap.
        const std::uint64_t cap = std::min(MAX_MAP_BYTES_TOTAL - total, MAX_MAP_BYTES) + 1;
        std::vector<std::uint8_t> data;
        bool failed = false;
        while (data.size() < cap) {
            const std::size_t at = data.size();
            // Steps of at most 1 MiB let the buffer grow with the data that really arrives, not
            // with a size the archive claims. After each read it is cut back to the bytes
            // received.
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(cap - at, 1 << 20));
            data.resize(at + want);
            auto got = reader->read(data.data() + at, want);
            if (!got) {
                data.resize(at);
                failed = true;
                break;
            }
            data.resize(at + *got);
            if (*got == 0) break;
        }
        // Bytes of failed, oversized or unreadable members count too, so the limit bounds all the
        // unpacking done for members with a map's name. It must be tested before the `continue`
        // below, which would otherwise let such members go past it.
        total += data.size();
        if (total > MAX_MAP_BYTES_TOTAL)
            return base::err(bad_archive("the maps inside are more than 64 MiB"));
        if (failed || data.size() > MAX_MAP_BYTES) continue;
        auto map = parse(std::move(*file_name), std::move(data));
        if (!map) continue;
        // Members from different folders can end up with the same name once their paths are cut
        // off. The first one wins, and "A.kam" and "a.KAM" count as the same.
        const bool taken = std::any_of(maps.begin(), maps.end(), [&](const Map& other) {
            return stored::same_name(other.file_name, map->file_name);
        });
        if (taken) continue;
        // Tested only for a parsed map with a new name, so duplicates and unreadable members after
        // the 256th map do not fail the import.
        if (maps.size() == MAX_MAPS) return base::err(bad_archive("more than 256 maps"));
        maps.push_back(std::move(*map));
    }
    if (maps.empty()) return base::err(ImportError{ImportError::Kind::NoMaps, {}});
    return maps;
}

// The first entry equal to `name` ignoring ASCII case.
std::optional<std::string> on_disk(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (stored::same_name(n, name)) return n;
    return std::nullopt;
}

// The path, compared component by component, without a trailing separator.
Path without_trailing(const Path& p) {
    // Normalizing leaves "maps/" with an empty last component, which would make it differ from
    // "maps"; taking the parent drops it.
    Path n = p.lexically_normal();
    if (!n.has_filename() && n.has_parent_path()) n = n.parent_path();
    return n;
}

}  // namespace

std::uint64_t picked_limit(std::string_view name) {
    return has_extension(name, "zip") ? ZIP_LIMIT : FILE_LIMIT;
}

base::Result<std::optional<std::vector<std::uint8_t>>, std::string> read_limited(
    const Path& path, std::uint64_t limit) {
    struct stat st {};
    auto file = base::open_regular(path, st);
    if (!file) return base::err(file.error().text());
    // An empty optional inside a successful result means too large, which lets the caller tell it
    // from a read error.
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return std::optional<std::vector<std::uint8_t>>();
    // The file may grow after its size was taken, so the read is capped as well, and running past
    // the limit gives the same result as the size test above.
    auto bytes = base::read_capped<std::vector<std::uint8_t>>(
        file->fd, static_cast<std::uint64_t>(st.st_size), limit);
    if (!bytes && bytes.error().kind == base::ReadError::Kind::TooLong)
        return std::optional<std::vector<std::uint8_t>>();
    if (!bytes) return base::err(bytes.error().text());
    return std::optional<std::vector<std::uint8_t>>(std::move(*bytes));
}

base::Result<std::vector<Map>, ImportError> read_picked(std::string_view name,
                                                        std::span<const std::uint8_t> bytes) {
    if (has_extension(name, "zip")) return read_zip(bytes);
    if (has_extension(name, "kam")) {
        // Built from the name as it was picked, so the message shows what the user chose and not
        // the cleaned form.
        const ImportError not_map{ImportError::Kind::NotMap, std::string(name)};
        auto file_name = map_file_name(name);
        if (!file_name) return base::err(not_map);
        auto map = parse(std::move(*file_name), {bytes.begin(), bytes.end()});
        if (!map) return base::err(not_map);
        std::vector<Map> out;
        out.push_back(std::move(*map));
        return out;
    }
    return base::err(ImportError{ImportError::Kind::WrongKind, {}});
}

std::optional<std::string> map_file_name(std::string_view name) {
    const auto sep = name.find_last_of("/\\");
    if (sep != std::string_view::npos) name = name.substr(sep + 1);
    name = trim_start(name);
    for (std::size_t pos = 0; pos < name.size();)
        if (refused_char(base::unicode::next_lossy(name, pos))) return std::nullopt;
    if (!name.empty() && (name.back() == ' ' || name.back() == '.')) return std::nullopt;
    if (!has_extension(name, "kam")) return std::nullopt;
    const std::string_view stem = base::unicode::trim(name.substr(0, name.size() - 4));
    if (stem.empty() || stem.front() == '.') return std::nullopt;
    // Only the part before the first dot is compared, because Windows reserves a device name with
    // an extension too: "con.old.kam" has the stem "con.old" and is refused for "con".
    if (is_device(std::string(stem.substr(0, stem.find('.'))))) return std::nullopt;
    std::string out = std::string(stem) + ".KAm";
    // As a last check the result must be exactly one relative path component, so that joining it
    // to a folder names an entry directly inside that folder.
    const Path as_path(out);
    if (as_path.has_root_path() || std::distance(as_path.begin(), as_path.end()) != 1 ||
        out == "." || out == "..")
        return std::nullopt;
    return out;
}

Path maps_folder(const Path& install_root) {
    // A folder already present is used under the path that the lookup finds. The fallback need not
    // exist yet; write_maps creates it.
    if (auto found = install::find_path(install_root, "Maps_Rus")) return *found;
    return install_root / "Maps_Rus";
}

// A folder that cannot be opened gives an empty list, and an error midway gives the names found so
// far. Entries of every kind are listed, except those whose names are not UTF-8.
std::vector<std::string> existing_names(const Path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().native();
        if (base::unicode::is_valid(name)) out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> conflicts(const Path& folder, const std::vector<Map>& maps) {
    const auto names = existing_names(folder);
    std::vector<std::string> out;
    for (const Map& m : maps)
        if (auto n = on_disk(names, m.file_name)) out.push_back(std::move(*n));
    return out;
}

base::Result<std::vector<std::string>, std::string> write_maps(const Path& folder,
                                                               const std::vector<Map>& maps,
                                                               bool replace) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return base::err(ec.message());
    // The folder's components without a trailing empty one.
    const Path self = without_trailing(folder);
    std::vector<std::string> written;
    for (std::size_t index = 0; index < maps.size(); ++index) {
        const Map& m = maps[index];
        // Listed again for each map, so files written earlier in this loop are seen. An existing
        // file keeps its own spelling: "castle.kam" on disk is overwritten as such, and no
        // "Castle.KAm" appears beside it.
        const auto existing = on_disk(existing_names(folder), m.file_name);
        if (existing && !replace) continue;
        const Path target = folder / (existing ? *existing : m.file_name);
        if (without_trailing(target.parent_path()) != self)
            return base::err(m.file_name + ": not a file of the maps folder");
        // The first failure ends the run. Maps written before it stay on disk, although the error
        // does not name them.
        if (auto w = base::write_atomically(target, m.bytes); !w) {
            // The player sees the system's message; the log has the step.
            diag::log("map import: " + w.error().text);
            // A code of 0 means there is no system error to look up, so the writer's own text is
            // used.
            const int code = w.error().code;
            return base::err(m.file_name + ": " + (code != 0 ? errno_text(code) : w.error().text));
        }
        written.push_back(target.filename().string());
    }
    return written;
}

}  // namespace ka::map_import
