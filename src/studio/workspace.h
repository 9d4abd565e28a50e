// The open package: the studio's only way to its files, the owner of the
// open text documents, the span cache of its map files and the one undo
// history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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
#include "studio/brush.h"
#include "studio/doc.h"
#include "studio/edit.h"
#include "studio/history.h"

namespace studio {

// An open text document.
struct Doc {
    std::string path;   // the package path it was opened with
    std::string text;   // the current text, unsaved edits included
    std::string saved;  // the text as last read from or written to the disk

    bool is_dirty() const { return text != saved; }
};

// The entry spans of one exact version of a map file's text, and its object
// rows once asked for (shared read-only; changed only as a copy).
struct SpanCache {
    std::string text;
    std::vector<edit::Span> spans;
    std::shared_ptr<const std::vector<brush::ObjectRow>> rows;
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

class Workspace {
  public:
    std::filesystem::path root;        // as given when opening, not resolved
    std::vector<std::string> entries;  // every file of the package, sorted
    std::vector<Doc> docs;             // in the order they were opened
    std::vector<pack::diag::Diagnostic> diagnostics;
    history::History history;
    std::vector<std::string> unanswered;  // changed on disk while edited here
    // Filled by read-only queries too; never held across another operation.
    mutable std::unordered_map<std::string, SpanCache> span_cache;
    std::optional<std::pair<std::string, std::string>> typing;  // (path, text at its start)
    std::optional<std::vector<history::Change>> group;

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
    void record(history::Step step);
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

  private:
    Result<> set_doc_text(std::string_view path, const std::string& text);
};

}  // namespace studio
