// The open package: the studio's only way to its files, the owner of the
// open text documents, the span cache of its map files and the one undo
// history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.h"
#include "pack/diag/diag.h"
#include "studio/doc.h"
#include "studio/edit.h"
#include "studio/history.h"
#include "studio/object_rows.h"
#include "studio/paint.h"
#include "studio/place_entry.h"
#include "studio/splice.h"
#include "studio/stale.h"

namespace pack::files {
struct LoadError;
}
namespace pack::load {
struct Package;
}
namespace ka::install {
struct KaInstall;
}

namespace studio {

namespace build {
struct Job;
struct Fast;
struct Installed;
}  // namespace build

// An open document's text. A map edit hands the document the very text its
// undo step and the span cache hold, so that the next edit knows it
// unchanged without reading it; changing the text in place (`edit`, or a
// `std::string&` taken of it) first copies it when it is shared, so no other
// holder sees the change. A reference so taken is good until the workspace
// gives the document a new text.
class DocText {
  public:
    DocText() = default;
    DocText(std::string text) : text_(std::move(text)) {}
    DocText(const char* text) : text_(std::string(text)) {}
    DocText(SharedText text) : text_(std::move(text)) {}
    // A copy shares no text that may still be changed in place.
    DocText(const DocText& other) : text_(other.snapshot()) {}
    DocText(DocText&&) noexcept = default;
    DocText& operator=(const DocText& other) {
        if (this != &other) text_ = other.snapshot();
        return *this;
    }
    DocText& operator=(DocText&&) noexcept = default;
    // A new text: written over the document's own, else held anew.
    DocText& operator=(std::string_view text) {
        if (std::string* own = text_.sole())
            own->assign(text);
        else
            text_ = SharedText(std::string(text));
        return *this;
    }
    DocText& operator=(const std::string& text) { return *this = std::string_view(text); }
    DocText& operator=(const char* text) { return *this = std::string_view(text); }
    // Takes a shared text as the document's, without copying it.
    DocText& operator=(SharedText text) {
        text_ = std::move(text);
        return *this;
    }

    const std::string& str() const { return text_.str(); }
    // The text as a shared version: this one when it is already shared (so
    // never changed in place again), else a copy.
    SharedText snapshot() const {
        if (text_.text_.use_count() > 1) return text_;
        return SharedText(text_.str());
    }
    // Whether the document holds exactly this version.
    bool is(const SharedText& version) const { return text_.same(version); }
    // The text to change in place: the document's own from here on.
    std::string& edit() {
        if (std::string* own = text_.sole()) return *own;
        text_ = SharedText(text_.str());
        return *text_.sole();
    }

    operator const std::string&() const { return str(); }
    operator std::string&() { return edit(); }
    operator std::string_view() const { return str(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    const char* data() const { return str().data(); }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    DocText& operator+=(std::string_view more) {
        edit() += more;
        return *this;
    }

    friend bool operator==(const DocText& a, const DocText& b) { return a.text_ == b.text_; }
    friend bool operator==(const DocText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const DocText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const DocText& a, const char* b) { return a.str() == b; }

  private:
    SharedText text_;
};

// An open text document.
struct Doc {
    std::string path;   // the package path it was opened with
    DocText text;       // the current text, unsaved edits included
    std::string saved;  // the text as last read from or written to the disk

    bool is_dirty() const { return text != saved; }
};

// The entry spans of one exact version of a map file's text, and its object
// rows once asked for (shared read-only; changed only as a copy).
struct SpanCache {
    SharedText text;
    std::vector<edit::Span> spans;
    std::shared_ptr<const std::vector<brush::ObjectRow>> rows;
    // Whether `text` holds a carriage return, once looked for.
    std::optional<bool> has_cr;
};

using Error = std::string;
template <class T = void>
using Result = base::Result<T, Error>;

// Whether a package path names a text file: it ends in ".md", ".lua", ".txt"
// or ".toml", in any case.
bool is_text(std::string_view rel);
// The path when it is made of plain names only; else
// "not a package path: " and the path quoted.
Result<std::filesystem::path> safe_rel(std::string_view rel);
// Lists the files under `folder` (a folder of the resolved package `root`)
// into `out` with `prefix` before their names: dot names passed over, folders
// below depth 33 read, links listed only when they resolve to a regular file
// inside the package.
Result<> list(const std::filesystem::path& root, const std::filesystem::path& folder,
              const std::string& prefix, std::size_t depth, std::vector<std::string>& out);

// A running paint stroke: the code each touched cell held before the
// stroke first painted it, by (column, row).
struct Stroke {
    std::string path;  // the terrain document's picture path
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint8_t> before;
};

// One cell painted with its own code.
struct CellCode {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint8_t code = 0;
};

// What offering the workspace a file's new text on disk came to.
struct DiskChange {
    enum class Kind : std::uint8_t { Same, Reloaded, Pending };
    Kind kind = Kind::Same;
    std::string path;  // Pending: the document and the disk's text
    std::string disk;

    bool operator==(const DiskChange&) const = default;
};

class Workspace {
  public:
    std::filesystem::path root;        // as given when opening, not resolved
    std::vector<std::string> entries;  // every file of the package, sorted
    std::vector<Doc> docs;             // in the order they were opened
    std::vector<pack::diag::Diagnostic> diagnostics;
    history::History history;
    // Steps recorded since the workspace opened: a caller sees its own
    // edits by it changing.
    std::uint64_t recorded = 0;
    std::vector<std::string> unanswered;  // changed on disk while edited here
    // The saved texts of open documents whose files went from the disk: the
    // file back is compared with them, as with the saved text before.
    std::map<std::string, std::string> gone;
    // Files a save found changed on disk and did not write: to be read
    // again, as the watcher's paths are.
    std::vector<std::string> reread;
    // Filled by read-only queries too; never held across another operation.
    mutable std::unordered_map<std::string, SpanCache> span_cache;
    std::optional<std::pair<std::string, std::string>> typing;  // (path, text at its start)
    std::optional<std::vector<history::Change>> group;
    std::vector<paint::TerrainDoc> terrain;  // in the order opened, never closed
    std::optional<Stroke> stroke;
    // The last good build's package (shared read-only with the build
    // thread) and the files of the last build that do not parse.
    std::shared_ptr<const pack::load::Package> package;
    std::vector<Stale> stale;
    // Why the newest build could not load the package, kept among the
    // diagnostics until a build loads again.
    std::optional<pack::diag::Diagnostic> load_error;

    static Result<Workspace> open(const std::filesystem::path& folder);

    // --- files

    // The package folder resolved, or "cannot read {folder}: {error}".
    Result<std::filesystem::path> canon_root() const;
    Result<std::vector<std::uint8_t>> read_bytes(std::string_view rel) const;
    Result<std::string> read_text(std::string_view rel) const;
    // The open document's current text, else the file's.
    Result<std::string> text_of(std::string_view rel) const;
    // The index of the document of `rel`, opening it when it is not open.
    Result<std::size_t> open_doc(std::string_view rel);
    Result<> save(std::size_t index);
    // Saves every changed document; the errors joined with "; ".
    Result<> save_all();
    bool any_dirty() const;
    Result<> refresh_entries();
    // A new text file as an open document (reaching the disk when saved),
    // recorded as one undo step.
    Result<> create_text_file(std::string_view rel, std::string text, std::string label);
    // Writes the whole file inside the package, never through a link and
    // never leaving it half written.
    Result<> write_package_file(std::string_view rel, std::span<const std::uint8_t> bytes);

    // --- history

    // Records a step, into the running edit group when there is one.
    // `noop`: known by the caller, else tested.
    void record(history::Step step, std::optional<bool> noop = std::nullopt);
    // The label of the step undone, none when there was nothing to undo, or
    // why the change could not be applied.
    Result<std::optional<std::string>> undo();
    Result<std::optional<std::string>> redo();
    Result<> apply_change(const history::Change& change, bool backward);
    void begin_text_edit(std::string_view path, std::string_view text);
    void end_text_edit();
    void begin_group();
    void end_group(std::string label);
    void cancel_group();

    // --- map edits

    // One entry edit of the map file its locator names: spliced in place
    // when it can be, else applied to the whole text; one undo step.
    Result<> apply(const edit::Edit& edit);
    // A list of entry edits: on one file, one text change and one step under
    // `label`; over several files, each edit on its own.
    Result<> apply_all(const std::string& label, std::span<const edit::Edit> edits);
    // The entry spans of the file's current text.
    Result<std::vector<edit::Span>> spans(const std::string& file) const;
    // Runs `f` over the cached spans of the file's current text; `f` must not
    // call back into the span queries.
    template <class F>
    auto with_spans(const std::string& file, F&& f) const
        -> Result<std::invoke_result_t<F, const std::vector<edit::Span>&>> {
        auto entry = fill(file);
        if (!entry) return base::err(entry.error());
        return f(static_cast<const std::vector<edit::Span>&>((*entry)->spans));
    }
    // A share of the object rows of the file's current text.
    Result<std::shared_ptr<const std::vector<brush::ObjectRow>>> object_rows(
        const std::string& file) const;
    // One new entry placed on the map as one undo step (`place::place`).
    Result<std::optional<std::string>> place(const std::string& map_id,
                                             const place::NewEntry& entry);
    // The entry whose span holds the byte `at`; none between entries.
    std::optional<edit::Locator> locator_at(const std::string& file, std::size_t at) const;

    // --- document edits

    // The edits applied to one file as one undo step.
    Result<> apply_doc(const std::string& file, const std::string& label,
                       const std::vector<doc::DocEdit>& edits);
    // Each file's edits applied to its current text, every file checked
    // before any changes; all new texts one undo step.
    Result<> apply_docs(
        const std::string& label,
        const std::vector<std::pair<std::string, std::vector<doc::DocEdit>>>& files);
    // New whole texts of several files as one undo step (files whose text
    // does not change take no part). Every file is opened before any text
    // changes.
    Result<> set_texts(const std::string& label,
                       const std::vector<std::pair<std::string, std::string>>& texts);

    // --- terrain (workspace_terrain.cpp)

    // The index of the map's terrain document, opened on first use.
    Result<std::size_t> open_terrain(const std::string& map_id);
    // Writes the picture when it has unsaved painting.
    Result<> save_terrain(std::size_t index);
    // Sets the listed cells to `code` within the running stroke; cells off
    // the map are passed over.
    Result<> paint(const std::string& map_id,
                   std::span<const std::pair<std::int64_t, std::int64_t>> cells, std::uint8_t code);
    Result<> paint_codes(const std::string& map_id, std::vector<CellCode> cells);
    // Closes the running stroke as one step over the rectangle it touched.
    void paint_end();
    // True when the picture was reloaded from the new bytes. A document with
    // unsaved painting keeps it and the change waits for an answer (listed in
    // `unanswered`, refused by `save_terrain` until then).
    Result<bool> on_disk_terrain(const std::string& path, std::span<const std::uint8_t> bytes);
    // The answers to a picture's outside change: the disk's picture as one
    // undo step, or the painting kept with the disk's bytes as the saved ones.
    Result<> take_disk_terrain(const std::string& path, std::span<const std::uint8_t> bytes);
    Result<> keep_mine_terrain(const std::string& path, std::span<const std::uint8_t> bytes);
    // The map's palette: the defaults with the `terrain_palette` of its
    // map.toml (the open document's text when open).
    Result<pack::terrain::Palette> palette_of(const std::string& map_id) const;

    // --- outside changes (reconcile.cpp)

    DiskChange on_disk_change(const std::string& path, const std::string& disk);
    // The document takes the disk's text as one undo step of its own.
    void take(std::size_t index, const std::string& disk);
    Result<> keep_mine(const std::string& path, const std::string& disk);
    Result<> take_disk(const std::string& path, const std::string& disk);
    // Whether nothing stands on disk at the package path.
    bool gone_on_disk(std::string_view rel) const;
    // The open document or picture of `path` whose file is gone: it counts
    // as unsaved, as a new file's does (its saved text or codes empty), so a
    // save writes it again, and a change waiting for an answer is over; the
    // file back is offered as before it went. True when this made it so.
    bool on_disk_gone(const std::string& path);
    // The open documents and pictures not yet so whose files are gone.
    std::vector<std::string> gone_unmarked() const;

    // --- the background build (build.cpp)

    // The snapshot a build job carries.
    build::Job job(std::optional<std::string> map, std::string lang,
                   std::shared_ptr<const ka::install::KaInstall> install) const;
    // Takes in a fast result; none when a stale file keeps the last good
    // build, else what goes on to the map view.
    std::optional<build::Installed> install_fast(build::Fast fast);
    void install_slow(std::vector<pack::diag::Diagnostic> report);
    // A build that could not load the package: its error becomes the first
    // of the diagnostics, an error of the file the load refused (of the
    // package when it refused none); the last good build and the other
    // diagnostics stay.
    void load_failed(const pack::files::LoadError& error);

  private:
    // Starts or continues the stroke on the map's document; its index.
    Result<std::size_t> stroke_on(const std::string& map_id);
    void unlist(const std::string& path);
    // What stands on disk at `rel` before it is written over: the refusal
    // of the save in the user's language when it may not be (a link out of
    // the package, a file that cannot be read, as text when `text`), else
    // its bytes; none when there are none to look at (no file, a link inside
    // the package or a file outside it, which the write makes or refuses).
    Result<std::optional<std::string>> before_write(std::string_view rel, bool text) const;
    // "cannot save {rel}: {reason}", in the user's language.
    static std::string save_refusal(std::string_view rel, std::string_view reason);
    // The document replaced by the picture of `bytes`, as one undo step.
    Result<bool> reload_terrain(paint::TerrainDoc& doc, std::span<const std::uint8_t> bytes);
    Result<> set_doc_text(std::string_view path, const std::string& text);
    // The cache entry of the file's current text, made when missing or old.
    Result<SpanCache*> fill(const std::string& file) const;
};

// Brings object rows up to date with one in-place change.
void shift_rows(std::vector<brush::ObjectRow>& rows, const edit::Shift& shift);
// ... with the `Changed` records of a batch.
void shift_rows_changed(std::vector<brush::ObjectRow>& rows, std::span<const edit::Shift> shifts);

}  // namespace studio
