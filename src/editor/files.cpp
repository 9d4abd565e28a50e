/*
 * Turns a typed map name into the path to save under, lists the maps in a folder and writes a
 * map's bytes through a temporary file. The centre is `plan_save`: `file_name` cleans the typed
 * text, `existing_case` looks for a file already bearing that name, and the result is either a
 * path or a `SaveBlock`, which `display` puts into words. It writes nothing itself, so a question
 * it raises is answered by running it again with the matching flag of `Confirmed` set. The only
 * state shared between calls is the lock in `write_atomically`.
 */
#include "editor/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "base/atomic_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "runtime/i18n.h"
#include "runtime/platform.h"

namespace editor::files {

namespace fs = std::filesystem;

namespace {

// Invalid UTF-8 is replaced, so the text suits display and comparison but may no longer name the
// same file.
std::string lossy(const Path& path) {
    return base::unicode::replace_invalid(path.native());
}

// "KAm" in any ASCII letter case.
bool is_kam(std::string_view ext) {
    // `ext` comes without its dot.
    return base::ascii::lower(ext) == "kam";
}

// The characters a map name cannot hold: control characters and those that
// file systems or shells refuse in a name.
bool is_refused(char32_t c) {
    return c < 32 || (c >= 127 && c <= 159) ||
           std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

// The character as a character literal writes it, quotes included.
std::string quoted(char32_t c) {
    std::string out = "'";
    if (c == U'\t') {
        out += "\\t";
    } else if (c < 32 || (c >= 127 && c <= 159)) {
        constexpr char HEX[] = "0123456789abcdef";
        std::string digits;
        for (char32_t v = c; digits.empty() || v != 0; v >>= 4)
            digits.insert(digits.begin(), HEX[v & 15]);
        out += "\\u{" + digits + "}";
    } else if (c == U'\\' || c == U'\'') {
        out += '\\';
        out += static_cast<char>(c);
    } else {
        base::unicode::append(out, c);
    }
    return out + "'";
}

// The path's components without empty ones and "." after the first, so
// that "a/b/", "a//b" and "a/./b" are all a, b.
std::vector<Path> components(const Path& path) {
    std::vector<Path> parts;
    for (const Path& part : path) {
        if (part.empty() || (part == "." && !parts.empty())) continue;
        parts.push_back(part);
    }
    return parts;
}

// Compares whole components, so "/maps2/a" does not start with "/maps", though "a/b" does with
// "a/b/". A path starts with itself.
bool starts_with(const Path& path, const Path& folder) {
    const std::vector<Path> p = components(path);
    const std::vector<Path> f = components(folder);
    return f.size() <= p.size() && std::equal(f.begin(), f.end(), p.begin());
}

bool is_there(const Path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// The same file, by canonical paths when both have one.
bool same_file(const Path& a, const Path& b) {
    std::error_code ea;
    std::error_code eb;
    // `canonical` fails for a path that does not exist, so a file not yet written is left to
    // `same_path`.
    const Path ca = fs::canonical(a, ea);
    const Path cb = fs::canonical(b, eb);
    if (!ea && !eb) return ca == cb;
    return platform::same_path(a, b);
}

std::string shown(const Path& path) {
    return lossy(path);
}

}  // namespace

std::optional<Path> user_maps_dir() {
    // A variable set to nothing counts as unset. One with a value is used as it stands, without
    // the "morvek/maps" added below.
    if (const char* env = std::getenv("MORVEK_MAPS_DIR"); env != nullptr && *env != '\0') {
        return Path(env);
    }
    const auto config = platform::System::current().config;
    if (!config) return std::nullopt;
    return *config / "morvek" / "maps";
}

base::Result<void, std::error_code> write_atomically(const Path& target,
                                                     std::span<const std::uint8_t> bytes) {
    // One writer at a time: writes to one target share its temporary file.
    static std::mutex WRITING;
    const std::lock_guard lock(WRITING);

    // A bare file name has an empty parent, which `create_directories` would refuse; "." stands
    // for it.
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return base::err(ec);
    base::WriteOptions options;
    // "Wolves.KAm" is written by way of ".Wolves.KAm.morvek-tmp", whose extension keeps a leftover
    // out of `list_dir`.
    options.temp_name = "." + lossy(target.filename()) + ".morvek-tmp";
    auto written = base::write_atomically(target, bytes, options);
    if (!written) {
        // A name refused before any step carries no errno of its own.
        const int code = written.error().code != 0 ? written.error().code : EINVAL;
        return base::err(std::error_code(code, std::generic_category()));
    }
    return {};
}

// A folder that cannot be opened gives an empty list, and an error midway ends the list with the
// maps found so far.
std::vector<ListedMap> list_dir(const Path& folder) {
    std::vector<ListedMap> maps;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return maps;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const Path& path = it->path();
        std::error_code kind;
        if (!fs::is_regular_file(path, kind)) continue;
        const std::string ext = lossy(path.extension());
        // The empty test must come first: `substr(1)` throws on an empty view.
        if (ext.empty() || !is_kam(std::string_view(ext).substr(1))) continue;
        maps.push_back({lossy(path.stem()), path});
    }
    // Names compare by bytes, so "Zoo" precedes "apple"; equal names, as of "a.kam" and "a.KAm",
    // stay in directory order.
    std::stable_sort(maps.begin(), maps.end(),
                     [](const ListedMap& a, const ListedMap& b) { return a.name < b.name; });
    return maps;
}

std::string display(const SaveBlock& block) {
    // `std::visit` needs an overload for each alternative, so a new kind of `SaveBlock` fails to
    // compile until it has its text here.
    struct Show {
        std::string operator()(const save_block::BadName& b) const { return b.message; }
        std::string operator()(const save_block::NoFolder&) const {
            return std::string(i18n::tr("there is no folder to save into"));
        }
        std::string operator()(const save_block::IntoGameFolder& b) const {
            return i18n::fill(i18n::tr("Save into the game's maps folder as {path}?"),
                              {{"path", shown(b.path)}});
        }
        std::string operator()(const save_block::ReplaceInGameFolder& b) const {
            return i18n::fill(i18n::tr("{path} already exists in the game's folder (it may be a "
                                       "shipped map). Replace it?"),
                              {{"path", shown(b.path)}});
        }
        std::string operator()(const save_block::Replace& b) const {
            return i18n::fill(i18n::tr("{path} already exists. Replace it?"),
                              {{"path", shown(b.path)}});
        }
    };
    return std::visit(Show{}, block);
}

base::Result<std::string, save_block::BadName> file_name(std::string_view typed) {
    std::string_view name = base::unicode::trim(typed);
    // One typed extension is dropped, whatever its case, so that the ending is uniform: "Wolves
    // .kam" becomes "Wolves.KAm", while "a.kam.kam" becomes "a.kam.KAm". A bare ".kam" leaves
    // nothing and is refused below.
    if (name.size() >= 4 && name[name.size() - 4] == '.' && is_kam(name.substr(name.size() - 3))) {
        name = base::unicode::trim(name.substr(0, name.size() - 4));
    }
    if (name.empty() || name == "." || name == "..") {
        return base::err(save_block::BadName{std::string(i18n::tr("type a name for the map"))});
    }
    for (std::size_t pos = 0; pos < name.size();) {
        // `next_lossy` moves `pos` on, which is why the loop has no step of its own.
        const char32_t c = base::unicode::next_lossy(name, pos);
        if (is_refused(c)) {
            return base::err(save_block::BadName{
                i18n::fill(i18n::tr("a map name cannot contain {c}"), {{"c", quoted(c)}})});
        }
    }
    return std::string(name) + ".KAm";
}

bool is_inside(const Path& path, const Path& folder) {
    std::error_code ep;
    std::error_code ef;
    const Path cp = fs::canonical(path, ep);
    const Path cf = fs::canonical(folder, ef);
    // Canonical paths have links and ".." resolved; they are compared only as a pair, since one
    // resolved path against one as written could differ for the same place.
    if (!ep && !ef) return starts_with(cp, cf);
    return starts_with(path, folder);
}

// Tries the exact name first, then scans for one differing in letter case: "wolves.KAm" finds
// "Wolves.kam". With several such files the first in directory order wins.
std::optional<Path> existing_case(const Path& folder, std::string_view name) {
    const Path direct = folder / Path(std::string(name));
    if (is_there(direct)) return direct;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    const std::string wanted = base::unicode::lower(name);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (base::unicode::lower(lossy(it->path().filename())) == wanted) return it->path();
    }
    return std::nullopt;
}

base::Result<Path, SaveBlock> plan_save(std::string_view typed, bool into_game_folder,
                                        const std::optional<Path>& user_dir,
                                        const std::optional<Path>& game_dir,
                                        const std::optional<Path>& save_path,
                                        const Confirmed& confirmed) {
    auto name = file_name(typed);
    if (!name) return base::err(SaveBlock{std::move(name.error())});
    // Taking the existing spelling makes a save replace that file instead of putting a second one
    // beside it that differs only in case.
    const auto target = [&](const Path& folder) {
        return existing_case(folder, *name).value_or(folder / Path(*name));
    };
    if (into_game_folder) {
        if (!game_dir) return base::err(SaveBlock{save_block::NoFolder{}});
        const Path t = target(*game_dir);
        // This question precedes the one about replacing, so saving over a file in the game's
        // folder needs both flags: with neither set the answer is `IntoGameFolder`, with the first
        // alone `ReplaceInGameFolder`.
        if (!confirmed.into_game_folder) return base::err(SaveBlock{save_block::IntoGameFolder{t}});
        if (!is_there(t) || confirmed.replace_game_file) return t;
        return base::err(SaveBlock{save_block::ReplaceInGameFolder{t}});
    }
    if (!user_dir) return base::err(SaveBlock{save_block::NoFolder{}});
    const Path t = target(*user_dir);
    if (!is_there(t)) return t;
    // Saving again to `save_path` raises no question. The game folder's branch above makes no such
    // exception.
    if ((save_path && same_file(t, *save_path)) || confirmed.replace_file) return t;
    return base::err(SaveBlock{save_block::Replace{t}});
}

}  // namespace editor::files
