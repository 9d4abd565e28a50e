// The studio's live build of the open package: the snapshot a build job
// carries, the fast stage (the shown map from the unsaved texts, with its
// entry spans), the slow stages' results, and their installation in the
// workspace (`Workspace::job`, `install_fast`, `install_slow`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "pack/compile/compile.h"
#include "pack/diag/diag.h"
#include "pack/files/files.h"
#include "pack/reach/reach.h"
#include "studio/edit.h"
#include "studio/reconcile.h"
#include "studio/toml/toml.h"

namespace ka::install {
struct KaInstall;
}
namespace pack::check {
class Glyphs;
}

namespace studio::build {

using Compiled = pack::compile::Compiled;
using Site = pack::reach::Site;
using Bytes = std::vector<std::uint8_t>;

// The workspace as one build sees it.
struct Job {
    std::filesystem::path root;
    // Standing in for the files on disk: every open text document's current
    // text, then every changed terrain picture.
    std::vector<std::pair<std::string, Bytes>> overlays;
    std::string lang;                // "ru" or "en"
    std::optional<std::string> map;  // the map to build fast
    std::shared_ptr<const ka::install::KaInstall> install;
};

// "ru" when the interface is in Russian, else "en".
std::string lang_code();

// The entry spans of the built map's map.toml and the text they refer to
// (none when no spans could be computed).
struct MapSpans {
    std::string map;
    std::vector<edit::Span> spans;
    std::optional<std::string> text;
    bool operator==(const MapSpans&) const = default;
};

// The compiled map, or the compiler's problems when it refused.
using CompileResult = std::variant<Compiled, std::vector<pack::diag::Diagnostic>>;

struct Fast {
    std::vector<Stale> stale;
    std::optional<std::string> map;
    std::optional<MapSpans> spans;
    std::optional<CompileResult> compiled;
    // Read by the build thread's later stages while the UI thread installs
    // it: the package holds plain values only (no cache filled on first use,
    // its map events behind a shared pointer to const), so shared read-only
    // it needs no lock. The install handle of a job is shared the same way.
    std::shared_ptr<const pack::load::Package> package;
};

struct Slow {
    std::vector<pack::diag::Diagnostic> report;
    std::optional<std::string> map;
    std::optional<std::vector<Site>> unreached;
};

// The stages a build runs; replaceable, so that the scheduler can be
// driven by others.
class Stages {
  public:
    virtual ~Stages() = default;
    virtual base::Result<Fast, pack::files::LoadError> fast(Job job) = 0;
    // `install`, the job's, when the package is checked against one.
    virtual std::vector<pack::diag::Diagnostic> check(const pack::load::Package& package,
                                                      const ka::install::KaInstall* install) = 0;
    virtual std::optional<std::vector<Site>> unreached(const pack::load::Package& package,
                                                       const std::string& map) = 0;
};

class Real : public Stages {
  public:
    // `glyphs`, the program's own faces, must outlive the stages; without
    // them the check leaves out its glyph step.
    explicit Real(const pack::check::Glyphs* glyphs = nullptr) : glyphs_(glyphs) {}
    base::Result<Fast, pack::files::LoadError> fast(Job job) override;
    std::vector<pack::diag::Diagnostic> check(const pack::load::Package& package,
                                              const ka::install::KaInstall* install) override;
    std::optional<std::vector<Site>> unreached(const pack::load::Package& package,
                                               const std::string& map) override;

  private:
    const pack::check::Glyphs* glyphs_;
};

// The overlaid TOML files parsed: a `Stale` for each that does not parse,
// and each path's document (none when not UTF-8 or not parsing).
std::pair<std::vector<Stale>, std::map<std::string, std::optional<toml::Document>>> parse_overlays(
    const std::vector<std::pair<std::string, Bytes>>& overlays);

// The package loaded with the overlays, the map compiled fast and its spans;
// why, and the file refused, when the package cannot be loaded or an overlay
// is refused.
base::Result<Fast, pack::files::LoadError> run_fast(Job job);

// The sites the hero cannot reach on the map's terrain; none when any step
// fails.
std::optional<std::vector<Site>> unreached_stage(const pack::load::Package& package,
                                                 const std::string& map);

// What a fast result installed hands on to the map view.
struct Installed {
    std::optional<std::string> map;
    std::optional<CompileResult> compiled;
    std::optional<MapSpans> spans;  // without its text, which the span cache took
};

}  // namespace studio::build
