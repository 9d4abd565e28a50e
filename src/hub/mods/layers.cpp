/*
 * Works out which mods a mod stands on, lists the files a mod brings, and reads one game file
 * through the stack. layer_chain runs the recursive visit, mod_files filters and sorts what walk
 * collects, and layer_bytes goes down a finished chain asking top_file in each folder. Text paths
 * serve for comparing and reporting, while the real path travels beside them for opening the file.
 * Building a chain or a listing fails with a message; reading through the layers gives none
 * instead.
 */
#include "hub/mods/layers.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "base/text_case.h"
#include "base/utf8.h"
#include "hub/mods/store.h"
#include "hub/names.h"
#include "ka/files.h"

namespace hub::mods {
namespace {

namespace fs = std::filesystem;

// A path piece as text, each invalid sequence as U+FFFD.
std::string piece_text(const fs::path& piece) {
    return base::unicode::replace_invalid(piece.native());
}

std::string_view name_of(std::string_view rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// Whether the name is the ".lz4" copy of a compressible picture.
bool compressed_picture(std::string_view name) {
    const auto plain = ka::stored::strip_lz4(name);
    return plain && ka::stored::is_compressible(*plain);
}

// Depth-first step of layer_chain. `path` holds the mods still being visited, from the first asked
// for down to the current one, and `result` the finished ones. With a needing b and c, and b
// needing c, the result is c, b, a: c is finished under b and skipped when a reaches it again.
base::Result<void, std::string> visit(const Installed& installed, const std::string& id,
                                      std::vector<std::string>& path,
                                      std::vector<std::string>& result) {
    if (std::find(result.begin(), result.end(), id) != result.end()) return {};
    // Meeting an id that is still open means it needs itself through the mods after it in `path`.
    if (std::find(path.begin(), path.end(), id) != path.end()) {
        return base::err(id + ": mods need each other in a circle");
    }
    const auto found = installed.entries.find(id);
    if (found == installed.entries.end() || found->second.kind != Kind::Mod) {
        // A non-empty path means another mod asked for this one, and its last entry names which.
        if (!path.empty()) {
            return base::err(fmt::format("{} needs {}, which is not installed", path.back(), id));
        }
        return base::err(id + ": not installed");
    }
    path.push_back(id);
    for (const auto& required : found->second.requires_) {
        if (auto visited = visit(installed, required, path, result); !visited) return visited;
    }
    path.pop_back();
    // Added only after everything it requires, which is what puts the lower layers first.
    result.push_back(id);
    return {};
}

// The relative path of `path` below `root`, "/"-joined; the whole path when
// it does not lie below the root.
std::string relative_text(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    while (r != root.end() && p != path.end() && *r == *p) ++r, ++p;
    // A root given with a trailing "/" ends in an empty piece.
    while (r != root.end() && r->empty()) ++r;
    std::string out;
    // With the root fully matched, output starts at the first piece below it: root "/m/files" and
    // path "/m/files/a/b" give "a/b".
    for (auto it = r == root.end() ? p : path.begin(); it != path.end(); ++it) {
        if (it->empty()) continue;
        if (!out.empty()) out += '/';
        // Invalid bytes are replaced here, so this text may differ from the real name; open files
        // by TreeEntry::path.
        out += piece_text(*it);
    }
    return out;
}

}  // namespace

base::Result<std::vector<std::string>, std::string> layer_chain(const Installed& installed,
                                                                std::string_view id) {
    std::vector<std::string> path;
    std::vector<std::string> result;
    if (auto visited = visit(installed, std::string(id), path, result); !visited) {
        return base::err(std::move(visited.error()));
    }
    return result;
}

base::Result<void, std::string> walk(const fs::path& root, const fs::path& folder,
                                     std::vector<TreeEntry>& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    const auto failed_dir = [&] {
        return base::err(fmt::format("{}: {}", folder.string(), ec.message()));
    };
    if (ec) return failed_dir();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return failed_dir();
        const fs::path path = it->path();
        // fs::status follows links, so a linked folder is entered and a linked file listed like a
        // real one.
        const fs::file_status status = fs::status(path, ec);
        if (ec) return base::err(fmt::format("{}: {}", path.string(), ec.message()));
        if (fs::is_directory(status)) {
            // The folder is added before the recursive call, and the same root is passed down so
            // that deeper entries stay relative to the top.
            out.push_back({relative_text(root, path), path, true});
            if (auto inner = walk(root, path, out); !inner) return inner;
        } else if (fs::is_regular_file(status)) {
            out.push_back({relative_text(root, path), path, false});
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops before its
    // own check and the error is caught here.
    if (ec) return failed_dir();
    return {};
}

std::string logical_rel(std::string_view stored_rel) {
    const std::string_view name = name_of(stored_rel);
    if (!compressed_picture(name)) return std::string(stored_rel);
    // Four characters are the length of ".lz4": "pics/x.ugs.lz4" becomes "pics/x.ugs".
    return std::string(stored_rel.substr(0, stored_rel.size() - 4));
}

std::optional<std::string> file_key(const fs::path& path) {
    const fs::path name = path.filename();
    // A path ending in "/" has an empty file name and so gets no key.
    if (name.empty()) return std::nullopt;
    return base::ascii::lower(piece_text(name));
}

std::string stem_key(const fs::path& path) {
    const fs::path stem = path.stem();
    if (stem.empty()) return base::ascii::lower(piece_text(path));
    return base::ascii::lower(piece_text(stem));
}

base::Result<std::vector<ModFile>, std::string> mod_files(const fs::path& folder) {
    std::error_code ec;
    // A path that is no folder, or cannot be examined, also gives an empty list and no error.
    if (!fs::is_directory(folder, ec)) return std::vector<ModFile>{};
    std::vector<TreeEntry> tree;
    if (auto walked = walk(folder, folder, tree); !walked) return base::err(walked.error());

    std::vector<TreeEntry> files;
    for (auto& entry : tree) {
        // Skipped before the name check, so a half-written copy cannot make the whole listing
        // fail.
        if (entry.folder || base::ascii::lower(entry.rel).ends_with(".lz4.part")) continue;
        std::string_view rest = entry.rel;
        // Checks each piece between slashes: "a/b.ugs" tests "a", then "b.ugs". At the last piece
        // slash is npos, and substr takes all that is left.
        for (;;) {
            const auto slash = rest.find('/');
            if (!safe_name(rest.substr(0, slash))) {
                return base::err(entry.rel + ": not a file name a mod may use");
            }
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        files.push_back(std::move(entry));
    }
    std::sort(files.begin(), files.end(),
              [](const TreeEntry& a, const TreeEntry& b) { return a.rel < b.rel; });

    // The plain files are gathered in a pass of their own because sorting is by exact bytes:
    // "X.ugs.lz4" comes before "x.ugs", yet must be dropped in its favour.
    std::unordered_set<std::string> plain;
    for (const auto& f : files) {
        if (!compressed_picture(name_of(f.rel))) plain.insert(base::ascii::lower(f.rel));
    }
    std::vector<ModFile> out;
    out.reserve(files.size());
    for (auto& f : files) {
        const bool compressed = compressed_picture(name_of(f.rel));
        // Taken before f.rel is moved into the result below.
        std::string logical = logical_rel(f.rel);
        if (compressed && plain.contains(base::ascii::lower(logical))) continue;
        out.push_back({std::move(logical), std::move(f.rel), std::move(f.path), compressed});
    }
    return out;
}

std::optional<ka::stored::Stored> top_file(const fs::path& folder, std::string_view name) {
    auto found = ka::stored::find(folder, name);
    if (!found) return std::nullopt;
    std::error_code ec;
    // A path that find gave but that is no regular file at this moment goes to converted(), whose
    // answer stands, none included.
    if (fs::is_regular_file(found->path, ec)) return found;
    return found->converted();
}

std::optional<std::vector<std::uint8_t>> layer_bytes(const fs::path& hub_dir,
                                                     const fs::path& base_dir,
                                                     const std::vector<std::string>& chain,
                                                     std::string_view name) {
    const auto read =
        [](const ka::stored::Stored& file) -> std::optional<std::vector<std::uint8_t>> {
        auto bytes = file.read(ka::files::GAME_FILE_CAP);
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    };
    // The chain is lowest first, so it is walked backwards: for {a, b} the order is b, a, then the
    // base folder. The first file found ends the search even when reading it fails, so a lower
    // layer's version never stands in for it.
    for (auto id = chain.rbegin(); id != chain.rend(); ++id) {
        if (const auto file = top_file(mod_files_dir(hub_dir, *id), name)) return read(*file);
    }
    if (const auto file = top_file(base_dir, name)) return read(*file);
    return std::nullopt;
}

}  // namespace hub::mods
