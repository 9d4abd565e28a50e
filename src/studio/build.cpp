/*
 * Turns the workspace's open texts and changed terrain pictures into a loaded package and a
 * compiled map, then puts the results back into the workspace. `Workspace::job` copies what a
 * build needs, `run_fast` lays those copies over the files under the root, and `install_fast`
 * takes in the outcome or keeps the last good package when an open file does not parse. The
 * package check and the search for unreached sites work on a package that is already loaded. The
 * workspace methods share one rule: while `load_error` is set, an equal row stands in
 * `diagnostics`, and that equality is how the row is found and removed.
 */
#include "studio/build.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/utf8.h"
#include "ka/install.h"
#include "pack/check/check.h"
#include "pack/files/files.h"
#include "pack/load/package.h"
#include "pack/terrain/terrain.h"
#include "runtime/i18n.h"
#include "studio/workspace.h"

namespace studio {

namespace build {

std::string lang_code() {
    return i18n::lang() == i18n::Lang::Ru ? "ru" : "en";
}

std::pair<std::vector<Stale>, std::map<std::string, std::optional<toml::Document>>> parse_overlays(
    const std::vector<std::pair<std::string, Bytes>>& overlays) {
    std::vector<Stale> stale;
    std::map<std::string, std::optional<toml::Document>> docs;
    for (const auto& [path, bytes] : overlays) {
        // Overlays also carry terrain pictures, which are passed over here and get no entry in
        // `docs`.
        if (path.size() <= 4 || !path.ends_with(".toml")) continue;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!base::unicode::is_valid(text)) {
            // The entry is made even without a document: `spans_of` tells a path with an empty
            // entry, which has no spans, from a path that is absent, which it parses itself. No
            // `Stale` is added for bad UTF-8.
            docs[path] = std::nullopt;
            continue;
        }
        auto parsed = toml::Document::parse(text);
        if (parsed) {
            docs[path] = std::move(*parsed);
            continue;
        }
        docs[path] = std::nullopt;
        std::uint32_t line = 1;
        if (parsed.error().offset) {
            const std::size_t at = std::min(*parsed.error().offset, text.size());
            line += static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + at, '\n'));
        }
        stale.push_back(Stale{path, parsed.error().message, line});
    }
    return {std::move(stale), std::move(docs)};
}

namespace {

MapSpans spans_of(const pack::load::Package& package, const std::string& map,
                  const std::map<std::string, std::optional<toml::Document>>& parsed) {
    // Each early return leaves `text` empty, which `install_fast` reads as nothing to put in the
    // span cache.
    MapSpans out{map, {}, std::nullopt};
    const std::string file = "maps/" + map + "/map.toml";
    const auto it = package.files.entries.find(file);
    if (it == package.files.entries.end()) return out;
    const std::string text(it->second.begin(), it->second.end());
    if (!base::unicode::is_valid(text)) return out;
    // An overlaid file was parsed already, so its document is used again; it matches `text`
    // because the package was loaded with the same overlays. Only a file without an overlay is
    // parsed here.
    if (const auto doc = parsed.find(file); doc != parsed.end()) {
        if (!doc->second) return out;
        out.spans = edit::spans_in(file, doc->second->root());
    } else {
        auto spans = edit::spans(file, text);
        if (!spans || spans->empty()) return out;
        out.spans = std::move(*spans);
    }
    out.text = text;
    return out;
}

}  // namespace

base::Result<Fast, pack::files::LoadError> run_fast(Job job) {
    // This has to come before the overlay loop below, which moves the bytes out of the job.
    auto [stale, parsed] = parse_overlays(job.overlays);
    auto files = pack::files::Files::load(job.root);
    if (!files) return base::err(files.error());
    for (auto& [path, bytes] : job.overlays)
        if (auto r = files->overlay(path, std::move(bytes)); !r)
            return base::err(pack::files::LoadError{std::move(r.error()), path});
    auto package = std::make_shared<const pack::load::Package>(
        pack::load::Package::parse(std::move(*files)).first);
    Fast fast;
    fast.stale = std::move(stale);
    fast.map = job.map;
    // Without an install or a map nothing is compiled and `compiled` stays empty, which differs
    // from a refused compile: that one holds the list of problems. The spans need only the map.
    if (job.install && job.map) {
        auto compiled = pack::compile::compile_drawn(*package, *job.install, job.lang, *job.map);
        if (compiled) {
            pack::compile::keep_object_text(*package, *compiled, *job.map);
            fast.compiled = CompileResult(std::move(*compiled));
        } else {
            fast.compiled = CompileResult(std::move(compiled.error().items));
        }
    }
    if (job.map) fast.spans = spans_of(*package, *job.map, parsed);
    fast.package = std::move(package);
    return fast;
}

std::optional<std::vector<Site>> unreached_stage(const pack::load::Package& package,
                                                 const std::string& map) {
    // Each step needs the one before: the map's own palette decodes the picture, and the decoded
    // grid gives the foot map its size and codes. The picture comes from the package's entries, so
    // an overlaid one is used. An empty optional means the question could not be answered; an
    // empty list is an answer.
    const auto entry = package.maps.find(map);
    if (entry == package.maps.end() || !entry->second.file) return std::nullopt;
    const auto palette =
        pack::terrain::Palette::with_overrides(entry->second.file->terrain_palette);
    if (!palette) return std::nullopt;
    const auto png = package.files.entries.find("maps/" + map + "/terrain.png");
    if (png == package.files.entries.end()) return std::nullopt;
    const auto grid = pack::terrain::decode(png->second, *palette);
    if (!grid) return std::nullopt;
    const auto story = pack::reach::story(package, map);
    if (!story) return std::nullopt;
    const auto walkable =
        pack::reach::foot_map(package, map, grid->width, grid->height, grid->codes);
    if (!walkable) return std::nullopt;
    return pack::reach::unreached(*walkable, story->start, story->sites);
}

base::Result<Fast, pack::files::LoadError> Real::fast(Job job) {
    return run_fast(std::move(job));
}

std::vector<pack::diag::Diagnostic> Real::check(const pack::load::Package& package,
                                                const ka::install::KaInstall* install) {
    // No install and an install without units are different cases: the first passes no unit set at
    // all, the second passes an empty one.
    if (!install) return pack::check::check(package, glyphs_).items;
    std::set<std::uint32_t> units;
    for (const auto& u : install->units) units.insert(u.global_index);
    return pack::check::check(package, glyphs_, &units).items;
}

std::optional<std::vector<Site>> Real::unreached(const pack::load::Package& package,
                                                 const std::string& map) {
    return unreached_stage(package, map);
}

}  // namespace build

// --- the workspace's side

build::Job Workspace::job(std::optional<std::string> map, std::string lang,
                          std::shared_ptr<const ka::install::KaInstall> install) const {
    build::Job job;
    job.root = root;
    // Every open document goes in, changed or not, as a copy of its text, so later typing does not
    // reach the job.
    for (const Doc& d : docs)
        job.overlays.emplace_back(d.path, build::Bytes(d.text.str().begin(), d.text.str().end()));
    for (const paint::TerrainDoc& t : terrain) {
        // An unchanged picture needs no overlay, since the build reads the same file from disk.
        if (!t.is_dirty()) continue;
        // A picture the encoder cannot make stays out: the build reads the
        // saved one.
        if (auto bytes = t.bytes()) job.overlays.emplace_back(t.path, std::move(*bytes));
    }
    job.lang = std::move(lang);
    job.map = std::move(map);
    job.install = std::move(install);
    return job;
}

std::optional<build::Installed> Workspace::install_fast(build::Fast fast) {
    // The package loaded: its load error is over.
    if (const auto error = std::exchange(load_error, std::nullopt))
        diagnostics.erase(std::remove(diagnostics.begin(), diagnostics.end(), *error),
                          diagnostics.end());
    // This is stored on both paths below, so a build without stale files also clears the old list.
    stale = std::move(fast.stale);
    // With no package installed yet there is nothing to keep, so the new one goes in even when
    // some files are stale.
    if (package && !stale.empty()) {
        // The last good build stays; the stale files' problems come first.
        std::vector<pack::diag::Diagnostic> next;
        for (const Stale& s : stale) next.push_back(s.diagnostic());
        for (pack::diag::Diagnostic& d : diagnostics) {
            // Old rows of a stale file give way to its new problem, so repeated failing builds do
            // not pile rows up. If a.toml is stale and there were rows for a.toml and b.toml, the
            // result is the new a.toml row, then the b.toml row.
            const bool is_stale = std::any_of(stale.begin(), stale.end(),
                                              [&](const Stale& s) { return s.path == d.file; });
            if (!is_stale) next.push_back(std::move(d));
        }
        diagnostics = std::move(next);
        return std::nullopt;
    }
    package = std::move(fast.package);
    if (fast.spans && fast.spans->text) {
        const std::string file = "maps/" + fast.spans->map + "/map.toml";
        SpanCache entry;
        entry.text = std::move(*fast.spans->text);
        fast.spans->text.reset();
        // Copied, not moved: the cache and the returned `Installed` both need the spans.
        entry.spans = fast.spans->spans;
        // The cached rows hold only for the text they were made from, so they are carried over
        // when the text is the same and dropped otherwise. This must run before the old entry is
        // overwritten.
        if (const auto old = span_cache.find(file);
            old != span_cache.end() && old->second.text == entry.text)
            entry.rows = old->second.rows;
        span_cache[file] = std::move(entry);
    }
    return build::Installed{std::move(fast.map), std::move(fast.compiled), std::move(fast.spans)};
}

void Workspace::install_slow(std::vector<pack::diag::Diagnostic> report) {
    diagnostics = std::move(report);
    // The report replaced the whole list, so a load error that still stands has to be put back at
    // its head.
    if (load_error) diagnostics.insert(diagnostics.begin(), *load_error);
}

void Workspace::load_failed(const pack::files::LoadError& error) {
    // The previous load error's row goes first, so repeated failures leave one row. The other rows
    // and the installed package stay as they were.
    if (load_error)
        diagnostics.erase(std::remove(diagnostics.begin(), diagnostics.end(), *load_error),
                          diagnostics.end());
    pack::diag::Diagnostic row;
    row.file = error.file;
    row.message = error.message;
    row.severity = pack::diag::Severity::Error;
    // The list gets a copy and `load_error` the original; the two must stay equal for the later
    // removal to find the row.
    diagnostics.insert(diagnostics.begin(), row);
    load_error = std::move(row);
}

}  // namespace studio
