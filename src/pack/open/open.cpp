/*
 * Turns a package on disk into one playable map and hands that result to new games and to the save
 * layer. `open` runs its stages in a fixed order, a failed one ending it with a text, and passes
 * the compiled map to `build`, which adds the story and fills `Opened`. The hash taken near the
 * start travels along unchanged, so `origin` and `for_load` give the same fingerprint.
 */
#include "pack/open/open.h"

#include <algorithm>

#include "ka/install.h"
#include "pack/aliases/aliases.h"
#include "pack/check/check.h"
#include "pack/compile/compile.h"
#include "pack/open/with.h"
#include "rules/game/game.h"
#include "rules/triggers/compile.h"
#include "rules/triggers/runner.h"
#include "runtime/i18n.h"

namespace pack::open {

namespace {

// Warnings do not count, so a report made only of them lets the opening go on.
bool has_error(const diag::Report& report) {
    return std::any_of(report.items.begin(), report.items.end(), [](const diag::Diagnostic& d) {
        return d.severity == diag::Severity::Error;
    });
}

}  // namespace

rules::save::ScenarioRef Opened::origin() const {
    return rules::save::PackRef{id, version, hash, path.string(), map};
}

void Opened::start(rules::game::Game& game) const {
    game.origin = origin();
    // The game gets its own copy of the story, attached before the game-start events are drawn
    // from that same game. They go behind whatever is already pending.
    rules::triggers::attach_story(game, std::make_shared<const rules::triggers::Story>(*story));
    auto events = rules::triggers::story_events(game, rules::triggers::GameStart{});
    game.pending.insert(game.pending.end(), std::make_move_iterator(events.begin()),
                        std::make_move_iterator(events.end()));
}

rules::save::OpenedPack Opened::for_load() const {
    return {id, version, map, hash, scenario, story};
}

// The zero bytes mark where a path or a file ends: without them a path `ab` holding `c` and a path
// `a` holding `bc` would hash alike.
std::uint64_t package_hash(const files::Files& files) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto feed = [&h](const auto& bytes) {
        // The cast matters for path characters: where char is signed, a byte above 127 would widen
        // to a negative number and flip the upper bits of the hash too.
        for (const auto b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 0x100000001b3ull;
        h = h * 0x100000001b3ull;  // the zero byte after it: xor with 0 changes nothing
    };
    for (const auto& [path, bytes] : files.entries) {
        feed(path);
        feed(bytes);
    }
    return h;
}

std::string_view lang() {
    return i18n::lang() == i18n::Lang::Ru ? "ru" : "en";
}

Opening<Opened> open(const std::filesystem::path& path, const std::optional<std::string>& map,
                     std::string_view lang, const ka::install::KaInstall& install,
                     const check::Glyphs* glyphs) {
    auto files = files::Files::load(path);
    if (!files) return base::err(path.string() + ": " + files.error().message);
    // Must come before the parse, which takes the files by move.
    const std::uint64_t hash = package_hash(*files);
    const load::Package package = load::Package::parse(std::move(*files)).first;
    if (const diag::Report report = check::check(package, glyphs); has_error(report))
        return base::err(path.string() + " does not check:\n" + report.to_text());
    std::string id;
    if (map)
        id = *map;
    else if (!package.maps.empty())
        id = package.maps.begin()->first;
    else
        return base::err(std::string("the package has no map (maps/<id>/map.toml)"));
    const auto& frames = install.unit_frames;
    const compile::KaTables tables{install.units, install.artefacts,
                                   [&frames](std::uint32_t unit) -> std::optional<std::size_t> {
                                       // The binary search needs `unit_frames` sorted by unit id.
                                       // It stops at the first id not below `unit`: with ids 3 and
                                       // 7, a search for 5 lands on 7, and the comparison that
                                       // follows turns this into no frame.
                                       const auto it = std::lower_bound(
                                           frames.begin(), frames.end(), unit,
                                           [](const std::pair<std::uint32_t, std::size_t>& f,
                                              std::uint32_t u) { return f.first < u; });
                                       if (it == frames.end() || it->first != unit)
                                           return std::nullopt;
                                       return it->second;
                                   }};
    auto compiled = compile::compile_with(package, tables, lang, id, glyphs);
    if (!compiled) return base::err(compiled.error().to_text());
    return build(package, hash, path, id, std::move(*compiled), lang);
}

Opening<Opened> build(const load::Package& package, std::uint64_t hash,
                      const std::filesystem::path& path, std::string_view map,
                      compile::Compiled compiled, std::string_view lang) {
    if (!package.manifest) return base::err(std::string("the package has no package.toml"));
    auto story = rules::triggers::compile::compile(package.story(), lang, map, compiled.names,
                                                   check::story_seed(package.manifest->id, map),
                                                   aliases::table());
    if (!story) {
        std::string text;
        // All story errors go into the one text, a line for each, not just the first.
        for (const auto& e : story.error())
            text += (text.empty() ? "" : "\n") + e.place + ": " + e.message;
        return base::err(std::move(text));
    }
    Opened out;
    out.id = package.manifest->id;
    out.version = package.manifest->version;
    out.path = path;
    out.map = std::string(map);
    out.scenario = std::make_shared<const ka::kam::Scenario>(std::move(compiled.scenario));
    out.units = std::move(compiled.units);
    out.items = std::move(compiled.items);
    out.extra = std::move(compiled.unit_pictures);
    out.story = std::make_shared<const rules::triggers::Story>(std::move(*story));
    out.hash = hash;
    return out;
}

}  // namespace pack::open
