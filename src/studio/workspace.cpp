/*
 * Loads, saves and lists the files of one package folder, and replays edits held in memory through
 * an undo history. A package path first passes a check of its text alone; reads and writes then
 * resolve it on disk and compare the result with the resolved root, since links can lead
 * elsewhere. Reading runs from a document through text checks down to bounded bytes; saving first
 * compares the disk with the text last saved, then writes through a folder descriptor. Recorded
 * steps go to the history, or into a running group that later becomes one step, and undo and redo
 * apply them through the same function without recording anew.
 */
#include "studio/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/fd.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "pack/files/files.h"
#include "runtime/diag/text.h"
#include "runtime/i18n.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

// File names may hold bytes that are not UTF-8; they are replaced here so that messages stay valid
// text.
std::string display(const fs::path& p) {
    return base::unicode::replace_invalid(p.string());
}

// Whether `inner` (resolved) lies inside `outer` (resolved), component by
// component.
bool inside(const fs::path& outer, const fs::path& inner) {
    // A comparison of plain text would take "/a/bc" as lying in "/a/b"; here "bc" differs from
    // "b". Equal paths count as inside. Both paths must be resolved, because ".." would be
    // compared as an ordinary name.
    auto a = outer.begin(), b = inner.begin();
    for (; a != outer.end(); ++a, ++b) {
        if (b == inner.end() || *a != *b) return false;
    }
    return true;
}

// Matches "c:" as well as "c:x", but not "ab:", whose second character is no colon.
bool drive_prefix(std::string_view first) {
    return first.size() >= 2 && first[1] == ':' &&
           ((first[0] >= 'a' && first[0] <= 'z') || (first[0] >= 'A' && first[0] <= 'Z'));
}

// The resolved path of the folder an open descriptor names.
std::optional<fs::path> path_of_fd(int fd) {
    // Linux keeps a link here for each open descriptor. It tells which folder was really opened,
    // whatever its path has come to lead to since.
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    return p;
}

using Fd = base::Fd;

}  // namespace

bool is_text(std::string_view rel) {
    // The last dot of the whole path is taken, but one in a folder name does no harm: "v1.md/data"
    // gives "md/data", which matches nothing.
    const std::size_t dot = rel.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string ext = base::ascii::lower(rel.substr(dot + 1));
    return ext == "md" || ext == "lua" || ext == "txt" || ext == "toml";
}

// Looks at the text alone and never at the disk, so a link leading out of the package passes here.
// Callers have to resolve the path and test it with `inside`.
Result<fs::path> safe_rel(std::string_view rel) {
    const auto refused = [&]() {
        return base::err("not a package path: " + ::diag::text::quoted(rel));
    };
    // The test for an empty path comes first because `front()` needs a character.
    if (rel.empty() || rel.find('\\') != std::string_view::npos || rel.front() == '/')
        return refused();
    // Walks the parts between slashes. "maps//a.lua" and "maps/" are both refused for an empty
    // part, while "maps/a.lua" gives "maps" and then "a.lua".
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t slash = rel.find('/', start);
        const std::string_view part = rel.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty and "." parts would let two texts name one file.
        if (part.empty() || part == "." || part == ".." || (first && drive_prefix(part)))
            return refused();
        if (slash == std::string_view::npos) break;
        start = slash + 1;
        first = false;
    }
    return fs::path(rel);
}

// `root` has to be resolved already, since link targets are compared with it in resolved form.
// Results are appended in the order the disk gives them, and the caller sorts.
Result<> list(const fs::path& root, const fs::path& folder, const std::string& prefix,
              std::size_t depth, std::vector<std::string>& out) {
    constexpr std::size_t MAX_DEPTH = 33;
    // The package folder has depth 0, so folders at depths 0 to 32 are read. Anything deeper is
    // left out without an error.
    if (depth >= MAX_DEPTH) return {};
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return base::err("cannot read " + display(folder) + ": " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return base::err("cannot read " + display(folder) + ": " + ec.message());
        const fs::path& p = it->path();
        const std::string name = base::unicode::replace_invalid(p.filename().string());
        // This holds for folders too, so all that lies under a dot folder is left out.
        if (name.starts_with(".")) continue;
        const std::string rel = prefix + name;
        std::error_code sec;
        // The status is that of the entry itself, so a link to a folder is not taken for a folder
        // below. Links are never descended into, and a cycle of them cannot trap the walk.
        const fs::file_status st = fs::symlink_status(p, sec);
        if (sec) continue;
        if (fs::is_symlink(st)) {
            std::error_code rec;
            const fs::path target = fs::canonical(p, rec);
            // A link that leads nowhere or in a circle cannot be resolved and is passed over.
            if (rec) continue;
            if (inside(root, target) && fs::is_regular_file(fs::symlink_status(target, rec)) &&
                !rec)
                out.push_back(rel);
        } else if (fs::is_directory(st)) {
            if (auto r = list(root, p, rel + "/", depth + 1, out); !r) return r;
        } else {
            // Whatever is neither a link nor a folder lands here, pipes and sockets included;
            // `read_bytes` refuses those when they are asked for.
            out.push_back(rel);
        }
    }
    return {};
}

Result<Workspace> Workspace::open(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return base::err(display(folder) + " is not a folder");
    if (!fs::is_regular_file(folder / "package.toml", ec))
        return base::err(display(folder) + " has no package.toml: not a package folder");
    Workspace ws;
    ws.root = folder;
    // A workspace is handed out only with its file list filled; a folder that cannot be listed
    // fails to open.
    if (auto r = ws.refresh_entries(); !r) return base::err(r.error());
    return ws;
}

// Resolved at each call rather than kept, because `root` may be relative or pass through a link
// that changes. `inside` needs this form.
Result<fs::path> Workspace::canon_root() const {
    std::error_code ec;
    fs::path p = fs::canonical(root, ec);
    if (ec) return base::err("cannot read " + display(root) + ": " + ec.message());
    return p;
}

Result<std::vector<std::uint8_t>> Workspace::read_bytes(std::string_view rel) const {
    const auto path = safe_rel(rel);
    if (!path) return base::err(path.error());
    const auto canon = canon_root();
    if (!canon) return base::err(canon.error());
    const std::string name(rel);
    std::error_code ec;
    // Follows links, so a link to another file of the package can be read. The resolved path is
    // what gets tested and opened.
    const fs::path file = fs::canonical(root / *path, ec);
    if (ec) return base::err("cannot read " + name + ": " + ec.message());
    const std::string not_ours = name + " is not a file of the package";
    if (!inside(*canon, file)) return base::err(not_ours);
    // Opened without following a link at its last step and without waiting
    // on a pipe, checked to be a regular file through the descriptor that is
    // read, and read within a package file's bound.
    struct stat st {};
    // The path is resolved already, so O_NOFOLLOW matters when its last name has become a link
    // since then.
    const auto fd = base::open_regular(file, st, O_NOFOLLOW);
    if (!fd) {
        const base::ReadError& e = fd.error();
        // ELOOP is how `open` reports a link met under O_NOFOLLOW, so it gets the same message as
        // a pipe or a folder.
        if (e.kind == base::ReadError::Kind::NotRegular || e.code == ELOOP)
            return base::err(not_ours);
        return base::err("cannot read " + name + ": " + e.text());
    }
    const base::ReadError too_long{base::ReadError::Kind::TooLong};
    // A file of exactly MAX_FILE bytes still passes. The bound is handed to the read below as
    // well, since a file can grow after its size was taken.
    if (static_cast<std::uint64_t>(st.st_size) > pack::files::MAX_FILE)
        return base::err("cannot read " + name + ": " + too_long.text());
    auto bytes = base::read_capped<std::vector<std::uint8_t>>(
        fd->fd, static_cast<std::uint64_t>(st.st_size), pack::files::MAX_FILE);
    if (!bytes) return base::err("cannot read " + name + ": " + bytes.error().text());
    return std::move(*bytes);
}

Result<std::string> Workspace::read_text(std::string_view rel) const {
    if (!is_text(rel)) return base::err(std::string(rel) + " is not a text file");
    auto bytes = read_bytes(rel);
    if (!bytes) return base::err(bytes.error());
    std::string text(bytes->begin(), bytes->end());
    // Broken text is refused instead of repaired: a repaired document, once saved, would overwrite
    // the original bytes.
    if (!base::unicode::is_valid(text))
        return base::err("cannot read " + std::string(rel) + ": the text is not valid UTF-8");
    return text;
}

Result<std::string> Workspace::text_of(std::string_view rel) const {
    // Paths are compared as text. That is enough because `safe_rel` refuses spellings such as
    // "./a.lua" that would name the same file twice.
    for (const Doc& d : docs)
        if (d.path == rel) return d.text.str();
    return read_text(rel);
}

Result<std::size_t> Workspace::open_doc(std::string_view rel) {
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].path == rel) return i;
    auto text = read_text(rel);
    if (!text) return base::err(text.error());
    // Text and saved text start equal, so a document just opened is not dirty. Growing `docs` may
    // move its elements: keep the index across this call, not a reference to a `Doc`.
    docs.push_back(Doc{std::string(rel), *text, *text});
    return docs.size() - 1;
}

Result<> Workspace::save(std::size_t index) {
    if (index >= docs.size()) return base::err("no open document " + std::to_string(index));
    Doc& d = docs[index];
    const std::string waits =
        save_refusal(d.path, i18n::tr("it changed on disk, and the change is not answered yet"));
    // The disk is looked at anew for each save, so a change made outside is noticed even before
    // anything else has reported it.
    const auto disk = before_write(d.path, true);
    if (!disk) return base::err(disk.error());
    // A change still waiting for its answer blocks the save whatever the disk holds now.
    if (std::find(unanswered.begin(), unanswered.end(), d.path) != unanswered.end())
        return base::err(waits);
    // With "a" saved, "c" in the document and "b" on disk, the save is refused, as it would wipe
    // out "b". With "a" or "c" on disk it goes on, and with no file there it is written afresh. A
    // new document has an empty saved text, so a file with other contents that appeared meanwhile
    // is refused too.
    if (*disk && **disk != d.saved && **disk != d.text.str()) {
        // A change not seen yet: read again, it is answered as any other.
        if (std::find(reread.begin(), reread.end(), d.path) == reread.end())
            reread.push_back(d.path);
        return base::err(waits);
    }
    const std::string& text = d.text.str();
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto r = write_package_file(d.path, std::span<const std::uint8_t>(p, text.size())); !r)
        return r;
    // Set after the write has succeeded; a failed save leaves the document dirty.
    docs[index].saved = text;
    // The file stands on disk again, so the saved text kept for its return has served its purpose.
    gone.erase(d.path);
    return {};
}

std::string Workspace::save_refusal(std::string_view rel, std::string_view reason) {
    return i18n::fill(i18n::tr("cannot save {path}: {reason}"),
                      {{"path", std::string(rel)}, {"reason", std::string(reason)}});
}

Result<std::optional<std::string>> Workspace::before_write(std::string_view rel, bool text) const {
    const auto path = safe_rel(rel);
    const auto canon = canon_root();
    // No refusal is made here for a bad path or root: `write_package_file` makes the same checks
    // and reports them itself.
    if (!path || !canon) return std::nullopt;
    const auto refused = [&](const std::string& reason) {
        return base::err(save_refusal(rel, reason));
    };
    const auto unreadable = [&](const std::string& error) {
        return refused(i18n::fill(i18n::tr("it cannot be read on disk: {error}; your text is "
                                           "kept until it can"),
                                  {{"error", error}}));
    };
    std::error_code ec;
    const fs::path at = root / *path;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st)) {
        fs::path target = fs::read_symlink(at, ec);
        // A relative target counts from the link's own folder: a link at "maps/a.lua" to
        // "../b.lua" means "b.lua" in the package folder.
        if (!ec && target.is_relative()) target = at.parent_path() / target;
        // The weak form also resolves a target that does not exist yet, so a dangling link can
        // still be judged by where it points.
        const fs::path resolved = ec ? fs::path() : fs::weakly_canonical(target, ec);
        if (ec || !inside(*canon, resolved))
            return refused(std::string(i18n::tr("it is a link out of the package")));
        // `write_package_file` then refuses this link, as it writes over regular files only.
        return std::nullopt;
    }
    if (!fs::is_regular_file(st)) return std::nullopt;
    const fs::path file = fs::canonical(at, ec);
    // The last name is no link, yet a folder above it may be one. A file reached outside that way
    // is not read, and the write refuses it.
    if (ec || !inside(*canon, file)) return std::nullopt;
    auto disk = base::read_regular(file, pack::files::MAX_FILE);
    if (!disk) return unreadable(disk.error().text());
    if (text && !base::unicode::is_valid(*disk))
        return unreadable(std::string(i18n::tr("the text is not valid UTF-8")));
    return std::optional<std::string>(std::move(*disk));
}

Result<> Workspace::save_all() {
    std::string errors;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        if (!docs[i].is_dirty()) continue;
        // A failure is noted and the loop goes on, so one refused document does not keep the
        // others from being saved.
        if (auto r = save(i); !r) {
            if (!errors.empty()) errors += "; ";
            errors += r.error();
        }
    }
    for (std::size_t i = 0; i < terrain.size(); ++i) {
        if (auto r = save_terrain(i); !r) {
            if (!errors.empty()) errors += "; ";
            errors += r.error();
        }
    }
    if (!errors.empty()) return base::err(errors);
    return {};
}

bool Workspace::any_dirty() const {
    return std::any_of(docs.begin(), docs.end(), [](const Doc& d) { return d.is_dirty(); }) ||
           std::any_of(terrain.begin(), terrain.end(),
                       [](const paint::TerrainDoc& t) { return t.is_dirty(); });
}

Result<> Workspace::refresh_entries() {
    std::error_code ec;
    const fs::path canon = fs::canonical(root, ec);
    if (ec) return base::err("cannot read " + display(root) + ": " + ec.message());
    std::vector<std::string> found;
    // The resolved folder is passed as both arguments so that the paths found and the link targets
    // compare on equal terms.
    if (auto r = list(canon, canon, "", 0, found); !r) return r;
    std::sort(found.begin(), found.end());
    // Replaced once the whole walk has succeeded; after an error the earlier list stays.
    entries = std::move(found);
    return {};
}

Result<> Workspace::create_text_file(std::string_view rel, std::string text, std::string label) {
    // The path is accepted before anything is looked at, so that no path
    // outside the package is ever probed.
    const auto path = safe_rel(rel);
    if (!path) return base::err(path.error());
    const std::string exists = std::string(rel) + " already exists";
    std::error_code ec;
    // The link itself is looked at, so even a dangling link counts as an existing file.
    if (fs::exists(fs::symlink_status(root / *path, ec))) return base::err(exists);
    std::optional<std::size_t> open;
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].path == rel) open = i;
    // Undoing a creation empties the document but leaves it open. When it was never saved, both
    // texts are empty and the path may be used again.
    if (open && (!docs[*open].text.empty() || !docs[*open].saved.empty())) return base::err(exists);
    // Must come before the text changes: the typing step takes the document's text as it stands
    // when it ends, and would otherwise swallow the new contents.
    end_text_edit();
    if (open) {
        docs[*open].text = text;
    } else {
        docs.push_back(Doc{std::string(rel), text, std::string()});
    }
    // The document got its copy above, so `text` may be moved away now. With an empty "before",
    // undo brings back an empty document.
    record(history::Step::text(std::move(label), std::string(rel), std::string(), std::move(text)));
    return {};
}

Result<> Workspace::write_package_file(std::string_view rel, std::span<const std::uint8_t> bytes) {
    const auto path = safe_rel(rel);
    if (!path) return base::err(path.error());
    const std::string failed = "cannot save " + std::string(rel) + ": ";
    const fs::path file = root / *path;
    const fs::path parent = file.parent_path();
    if (parent.empty()) return base::err(failed + "no folder");
    const auto canon = canon_root();
    if (!canon) return base::err(canon.error());
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    // A missing file is the normal case for a new one; other errors, such as a parent that is a
    // file, end the write.
    if (ec && ec != std::errc::no_such_file_or_directory) return base::err(failed + ec.message());
    if (!fs::exists(st)) {
        // The missing folders are made only below an existing folder that
        // lies inside the package: a linked folder leading outside is never
        // written into, not even by making folders.
        fs::path existing = parent;
        while (!existing.empty() && !fs::exists(existing, ec)) existing = existing.parent_path();
        // For "maps/a/b/x.lua" with only "maps" present, the climb above stops at "maps", and that
        // folder is resolved and tested before "a" and "b" are made. An empty path means a
        // relative root whose parts do not exist, hence ".".
        const fs::path resolved = fs::canonical(existing.empty() ? fs::path(".") : existing, ec);
        if (ec) return base::err(failed + ec.message());
        if (!inside(*canon, resolved)) return base::err(failed + "outside the package folder");
        fs::create_directories(parent, ec);
        if (ec) return base::err(failed + ec.message());
    } else if (fs::is_directory(st) || fs::is_symlink(st)) {
        return base::err(failed + "not a regular file of the package");
    }
    // Resolved again after any folders were made. For a file that exists already, this is the
    // first test of where its folder leads.
    const fs::path folder = fs::canonical(parent, ec);
    if (ec) return base::err(failed + ec.message());
    if (!inside(*canon, folder)) return base::err(failed + "outside the package folder");
    // The folder is opened once, checked through its descriptor, and the file
    // written relative to it.
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) return base::err(failed + std::strerror(errno));
    // O_NOFOLLOW covers just the last name of the path. A folder higher up may have become a link
    // between resolving and opening, so the descriptor is asked where it ended up.
    const auto opened = path_of_fd(dir.fd);
    if (!opened || !inside(*canon, *opened))
        return base::err(failed + "outside the package folder");
    base::WriteOptions options;
    // `dir` has to stay open until the write returns.
    options.folder_fd = dir.fd;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto r = base::write_atomically(folder / file.filename(), text, options); !r)
        return base::err(failed + r.error().text);
    return {};
}

// --- history

void Workspace::record(history::Step step, std::optional<bool> noop) {
    // Counted before the test for a change, so the number also rises for a step that changes
    // nothing and is dropped.
    ++recorded;
    if (!group) {
        history.record(std::move(step), noop);
        return;
    }
    if (noop ? *noop : step.change.is_noop()) return;
    // Just the change is kept; the step's own label is lost, and `end_group` gives one for the
    // whole.
    group->push_back(std::move(step.change));
}

Result<> Workspace::set_doc_text(std::string_view path, const std::string& text) {
    // Undo may touch a file that is not open. It is then opened from disk, and a failed read
    // leaves the documents as they were.
    const auto index = open_doc(path);
    if (!index) return base::err(index.error());
    docs[*index].text = text;
    return {};
}

// Changes documents without recording anything; moving steps between the undo and redo lists is
// left to the callers.
Result<> Workspace::apply_change(const history::Change& change, bool backward) {
    if (const auto* t = std::get_if<history::Text>(&change.kind))
        return set_doc_text(t->path, backward ? t->before : t->after);
    if (const auto* t = std::get_if<history::Terrain>(&change.kind)) {
        const auto doc =
            std::find_if(terrain.begin(), terrain.end(),
                         [&](const paint::TerrainDoc& d) { return d.path == t->path; });
        // Unlike a text, a picture is not opened on demand here.
        if (doc == terrain.end()) return base::err(t->path + " is not open for painting");
        const std::vector<std::uint8_t>& codes = backward ? t->before : t->after;
        if (codes.size() != std::size_t{t->w} * t->h)
            return base::err(t->path + ": the step's codes do not fill its rectangle");
        // Cells the document does not have (it changed size) are passed over.
        for (std::uint32_t row = 0; row < t->h; ++row) {
            // Added in 64 bits, so a large start plus an offset cannot wrap round to a small row.
            const std::uint64_t y = std::uint64_t{t->y} + row;
            if (y >= doc->height()) break;
            for (std::uint32_t col = 0; col < t->w; ++col) {
                const std::uint64_t x = std::uint64_t{t->x} + col;
                if (x >= doc->width()) break;
                // Both arrays run row by row. For a 3 by 2 rectangle at x 4, y 2 in a document 10
                // wide, row 1 and column 2 read codes[5] and write cell 3 * 10 + 6 = 36.
                doc->terrain.codes[y * doc->width() + x] = codes[std::size_t{row} * t->w + col];
            }
        }
        return {};
    }
    const auto& members = std::get<history::Group>(change.kind).members;
    // Each document of the group's own text members is written once: with
    // the last `after` going forward, the first `before` going backward.
    std::map<std::string, const SharedText*> texts;
    // Assignment keeps the last entry for a path, `emplace` the first. For steps "a" to "b" and
    // "b" to "c" on one file, redo writes "c" and undo writes "a", without passing through "b".
    const auto collect = [&](const history::Change& m) {
        if (const auto* t = std::get_if<history::Text>(&m.kind)) {
            if (!backward)
                texts[t->path] = &t->after;
            else
                texts.emplace(t->path, &t->before);
        }
    };
    for (const auto& m : members) collect(m);
    const auto visit = [&](const history::Change& m) -> Result<> {
        if (const auto* t = std::get_if<history::Text>(&m.kind)) {
            const auto it = texts.find(t->path);
            // The first member met for a path has written its final text and removed the entry, so
            // later members of that path have nothing left to do.
            if (it == texts.end()) return {};
            const SharedText text = *it->second;
            texts.erase(it);
            return set_doc_text(t->path, text);
        }
        // Terrain changes are applied one by one, and a nested group gathers its own texts in the
        // call.
        return apply_change(m, backward);
    };
    if (backward) {
        // Newest first: where two painted rectangles overlap, the older "before" codes have to be
        // written last.
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            if (auto r = visit(*it); !r) return r;
    } else {
        for (const auto& m : members)
            if (auto r = visit(m); !r) return r;
    }
    return {};
}

Result<std::optional<std::string>> Workspace::undo() {
    // Typing and painting still under way are turned into steps first. Outside a group they are
    // then the newest step, and so the one undone.
    end_text_edit();
    paint_end();
    if (history.undo.empty()) return std::optional<std::string>();
    history::Step step = std::move(history.undo.back());
    history.undo.pop_back();
    if (auto r = apply_change(step.change, true); !r) {
        // A step that could not be applied goes back to its place, so undo can be tried again.
        history.undo.push_back(std::move(step));
        return base::err(r.error());
    }
    std::string label = step.label;
    history.redo.push_back(std::move(step));
    return std::optional<std::string>(std::move(label));
}

Result<std::optional<std::string>> Workspace::redo() {
    // Ends the typing run while the document still holds what was typed; otherwise its step would
    // take in the redone text.
    end_text_edit();
    paint_end();
    if (history.redo.empty()) return std::optional<std::string>();
    history::Step step = std::move(history.redo.back());
    history.redo.pop_back();
    if (auto r = apply_change(step.change, false); !r) {
        history.redo.push_back(std::move(step));
        return base::err(r.error());
    }
    std::string label = step.label;
    // Straight back onto the undo list: not trimmed, the redo list kept.
    history.undo.push_back(std::move(step));
    return std::optional<std::string>(std::move(label));
}

void Workspace::begin_text_edit(std::string_view path, std::string_view text) {
    // Further typing in the same file keeps the text from the start of the run, so many keystrokes
    // become one step. `text` is ignored then.
    if (typing && typing->first == path) return;
    if (typing) end_text_edit();
    typing = std::pair{std::string(path), std::string(text)};
}

void Workspace::end_text_edit() {
    if (!typing) return;
    auto [path, before] = std::move(*typing);
    typing.reset();
    for (const Doc& d : docs) {
        if (d.path != path) continue;
        // The snapshot is not altered by later edits in place. A run that ends with its starting
        // text is dropped as no change, unless history decides otherwise.
        record(history::Step::text("edit " + path, path, std::move(before), d.text.snapshot()));
        return;
    }
}

void Workspace::begin_group() {
    // Done before the new group exists, so earlier typing and painting do not become part of it.
    end_text_edit();
    paint_end();
    // Groups do not nest: end or cancel a running one first, because its list is replaced here.
    group = std::vector<history::Change>();
}

void Workspace::end_group(std::string label) {
    // The stroke ends while the group is still set, so that its step joins the group.
    paint_end();
    if (!group) return;
    std::vector<history::Change> changes = std::move(*group);
    group.reset();
    if (changes.empty()) return;
    // Goes straight to the history, since each member was already counted in `recorded` when it
    // arrived.
    history.record(
        history::Step{std::move(label), history::Change(history::Group{std::move(changes)})});
}

void Workspace::cancel_group() {
    // A running stroke is closed into the group first, so that it is reverted with the rest.
    paint_end();
    if (!group) return;
    std::vector<history::Change> changes = std::move(*group);
    group.reset();
    // Newest first, as in undo. An error is passed over so that the remaining changes are still
    // taken back, and none of them reaches the history.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) (void)apply_change(*it, true);
}

}  // namespace studio
