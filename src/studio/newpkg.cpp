/*
 * Builds a starter package on disk, all or nothing. The typed name is checked and its folder made
 * first; after that a guard object records each further folder and file before the next step runs,
 * and its destructor takes them away again on an early return. The texts, manifest and map are
 * assembled from fixed TOML that refers to itself by key, while the terrain picture is encoded
 * from a uniform grid. The guard is told to keep the result once the last file is written.
 */
#include "studio/newpkg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/text_case.h"
#include "base/utf8.h"
#include "editor/files.h"
#include "pack/terrain/terrain.h"
#include "runtime/i18n.h"
#include "studio/toml/toml.h"

namespace studio::newpkg {

namespace fs = std::filesystem;

namespace {

// Paths may hold bytes that are not valid UTF-8, so they are repaired before they go into a
// message.
std::string display(const fs::path& p) {
    return base::unicode::replace_invalid(p.string());
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into `s`, so it lives no longer than the caller's text; an all-blank name
// comes back empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// `id` goes between quotes unescaped, which holds because a slug has just lower-case letters,
// digits and hyphens. The title and description are keys into the [package] table that `texts`
// writes.
std::string manifest(const std::string& id) {
    return "# A new package (Morvek Studio). Its map is maps/main; its names are in texts/.\n"
           "id = \"" +
           id +
           "\"\n"
           "version = \"0.1.0\"\n"
           "format = 1\n"
           "title = \"package.title\"\n"
           "description = \"package.description\"\n"
           "author = \"\"\n"
           "license = \"MIT\"\n"
           "base = \"hearth-update\"\n"
           "requires = []\n"
           "rules = \"ka\"\n";
}

// `title` is what the user typed, so it goes through toml::quote. The other arguments are pasted
// between quotes as they are and must hold no quote, backslash or line break.
std::string texts(std::string_view title, std::string_view map_title, std::string_view map_about,
                  std::string_view raiders) {
    std::string s = "[package]\ntitle = " + toml::quote(title) + "\n";
    s += "description = \"A new package made in Morvek Studio.\"\n\n";
    s += "[main]\ntitle = \"" + std::string(map_title) + "\"\n";
    s += "description = \"" + std::string(map_about) + "\"\n\n";
    s += "[raiders]\nname = \"" + std::string(raiders) + "\"\n";
    return s;
}

// Its names are tied to the other files: main.title, main.description and raiders.name must exist
// in what `texts` writes, and the victory's army must equal the [[army]] id. Both cells, (25, 25)
// and (40, 40), have to lie inside the 50 by 50 grid that `create` encodes.
constexpr std::string_view MAP =
    "title = \"main.title\"\n"
    "description = \"main.description\"\n"
    "start_date = \"1300-04-01\"\n"
    "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
    "\n"
    "[hero]\n"
    "cell = [25, 25]\n"
    "classes = [\"knight\"]\n"
    "gold = 300\n"
    "mana = 20\n"
    "\n"
    "# The one enemy army: the victory is beating it.\n"
    "[[army]]\n"
    "id = \"raiders\"\n"
    "name = \"raiders.name\"\n"
    "cell = [40, 40]\n"
    "faction = \"enemy\"\n"
    "model = \"bandits\"\n"
    "gold = 60\n"
    "troops = [{ unit = \"ka:bandit\", level = 1, count = 3 }]\n"
    "\n"
    "[victory]\n"
    "kind = \"defeat_army\"\n"
    "army = \"raiders\"\n";

// What a call made, taken away again unless kept.
struct Made {
    // The order matters: removal runs backwards, so maps/main goes before maps, and maps before
    // the package folder.
    std::vector<fs::path> folders;  // in the order made
    std::vector<fs::path> files;
    bool keep = false;

    ~Made() {
        if (keep) return;
        std::error_code ec;
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            fs::remove(*it, ec);
            // A temporary the writer may have left beside it.
            fs::remove(it->parent_path() / ("." + it->filename().string() + ".morvek-tmp"), ec);
        }
        // Only empty folders go: whatever someone else put in one stays.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
    }
};

}  // namespace

// Works byte by byte, so each byte of a non-ASCII letter turns into a hyphen and runs of hyphens
// then collapse. "My  Map 2!" gives "my-map-2"; a name wholly in Cyrillic leaves nothing and gives
// "new-package".
std::string slug(std::string_view name) {
    std::string s(trim(name));
    for (char& c : s) {
        c = base::ascii::lower(c);
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '-';
    }
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '-') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && s[j] != '-') ++j;
        // The hyphen is added just before a later word, so none can lead or trail.
        if (!out.empty()) out += '-';
        out.append(s, i, j - i);
        i = j;
    }
    return out.empty() ? "new-package" : out;
}

base::Result<fs::path, std::string> create(const fs::path& parent, std::string_view typed) {
    const std::string name(trim(typed));
    // A separator or a dot name would make `parent / name` point somewhere other than a new direct
    // child of `parent`.
    if (name.empty()) return base::err(std::string(i18n::tr("The package needs a folder name.")));
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        return base::err(name + ": not a folder name.");
    std::error_code ec;
    if (!fs::is_directory(parent, ec)) return base::err(display(parent) + ": not a folder.");
    const fs::path folder = parent / name;
    // Made exclusively: an existing folder (or anything at its name) is never
    // written into or removed.
    if (::mkdir(folder.c_str(), 0755) != 0) {
        if (errno == EEXIST) return base::err(display(folder) + " already exists.");
        return base::err(std::string("package.toml: ") + std::strerror(errno));
    }
    // Declared after the mkdir succeeded, so a folder that was already there is never on the
    // removal list.
    Made made;
    made.folders.push_back(folder);

    // Makes the folders above `rel` one level at a time: for maps/main/map.toml first maps, then
    // maps/main. For package.toml the parent path is empty and nothing is made.
    const auto folder_of = [&](const std::string& rel) -> base::Result<void, std::string> {
        fs::path at = folder;
        const fs::path dir = fs::path(rel).parent_path();
        for (const fs::path& part : dir) {
            at /= part;
            if (::mkdir(at.c_str(), 0755) == 0) {
                // Just the folders this call made are recorded. EEXIST is expected, since the two
                // text files share texts and the two map files share maps/main.
                made.folders.push_back(at);
            } else if (errno != EEXIST) {
                return base::err(std::strerror(errno));
            }
        }
        return {};
    };
    const auto put = [&](const std::string& rel, const std::string& shown,
                         std::span<const std::uint8_t> bytes) -> base::Result<void, std::string> {
        if (auto r = folder_of(rel); !r) return base::err(shown + ": " + r.error());
        const fs::path file = folder / rel;
        // Recorded before the write, so a write that fails midway is cleaned up too.
        made.files.push_back(file);
        if (auto r = editor::files::write_atomically(file, bytes); !r)
            return base::err(shown + ": " + r.error().message());
        return {};
    };
    const auto put_text = [&](const std::string& rel, const std::string& text) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
        return put(rel, rel, std::span<const std::uint8_t>(p, text.size()));
    };

    // The folder and the title keep the typed name and the id alone is slugged: "My Map" gets the
    // id "my-map".
    const std::string id = slug(name);
    if (auto r = put_text("package.toml", manifest(id)); !r) return base::err(r.error());
    if (auto r =
            put_text("texts/en.toml",
                     texts(name, "Main map",
                           "A meadow of grass. The hero stands in its middle; beat the raiders.",
                           "Raiders"));
        !r)
        return base::err(r.error());
    if (auto r =
            put_text("texts/ru.toml",
                     texts(name, "Главная карта",
                           "Луг. Герой стоит посреди него; разбейте разбойников.", "Разбойники"));
        !r)
        return base::err(r.error());
    if (auto r = put_text("maps/main/map.toml", std::string(MAP)); !r) return base::err(r.error());
    pack::terrain::TerrainGrid grid;
    grid.width = 50;
    grid.height = 50;
    // One code per cell, 50 × 50 = 2500; the count must follow width and height. Code 6 is plain
    // grass, the meadow the map description speaks of.
    grid.codes.assign(2500, 6);
    const auto picture = pack::terrain::encode(grid, pack::terrain::Palette{});
    if (!picture) return base::err("terrain.png: " + picture.error());
    if (auto r = put("maps/main/terrain.png", "terrain.png", *picture); !r)
        return base::err(r.error());
    // Has to stay after the last write: an earlier return leaves it false and the destructor
    // undoes everything.
    made.keep = true;
    return folder;
}

}  // namespace studio::newpkg
