/*
 * Judges a loaded package step by step and gathers the findings in one report, which starts as a
 * copy of the loader's own. Two results pass between steps: the id tables feed the base and cycle
 * checks, and the report's length before the trigger checks tells the trial compile which findings
 * it need not repeat. A step that lacks its input, such as a manifest or a parsed map, skips that
 * part and leaves the later steps to run. Battle rules from maps and from triggers are judged
 * against the same set of scripts.
 */
#include "pack/check/check.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "base/utf8.h"
#include "pack/aliases/aliases.h"
#include "pack/compile/compile.h"
#include "pack/diag/codes.h"
#include "pack/load/load.h"
#include "pack/load/manifest.h"
#include "pack/map_check/map_check.h"
#include "pack/story_check/check.h"
#include "rules/content/content.h"
#include "rules/triggers/compile.h"

namespace pack::check {

namespace {

using diag::Severity;

// The hint in check_layout spells the folder names out again, so a new folder has to be added
// there too.
constexpr std::array<std::string_view, 8> FOLDERS{"texts",   "units",    "items", "maps",
                                                  "dialogs", "triggers", "art",   "scripts"};
constexpr std::array<std::string_view, 4> TOP_FILES{"package.toml", "README.md", "LICENSE",
                                                    "gaps.md"};

// The view shares the bytes and is valid only while they are.
std::string_view text_of_bytes(const files::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void check_layout(const load::Package& package, diag::Report& report) {
    // Holds the top-level names already warned about, so "extra/a" and "extra/b" give one warning
    // for "extra".
    std::set<std::string, std::less<>> reported;
    for (const auto& [path, bytes] : package.files.entries) {
        // Comes before the tests on the top-level name, so a game file is an error wherever it
        // lies, even in an allowed folder or one that starts with a dot, and each such file gets
        // its own finding.
        if (load::is_game_file(path)) {
            report.push(Severity::Error, path, std::nullopt,
                        "original game files are not allowed in a package",
                        std::string("remove it: a package refers to the base game with ka: ids "
                                    "and never ships its files"));
            continue;
        }
        const std::size_t slash = path.find('/');
        // Without a slash the length is npos, which takes the whole path.
        const std::string_view entry = std::string_view(path).substr(0, slash);
        if (!entry.empty() && entry.front() == '.') continue;
        // The slash tells a folder from a file, and each has its own list: a plain file named
        // "texts" is judged against TOP_FILES and reported as unknown.
        const auto& allowed = slash == std::string::npos
                                  ? std::span<const std::string_view>(TOP_FILES)
                                  : std::span<const std::string_view>(FOLDERS);
        if (std::find(allowed.begin(), allowed.end(), entry) != allowed.end()) continue;
        if (!reported.emplace(entry).second) continue;
        report.push(Severity::Warning, entry, std::nullopt,
                    "unknown entry `" + std::string(entry) +
                        "`: it is not part of the package and is not read",
                    std::string("the top level holds: package.toml, README.md, LICENSE, texts/ "
                                "units/ items/ maps/ dialogs/ triggers/ art/ scripts/"));
    }
}

// Accepts the same ids as refs::is_package_id, so a manifest id that passes is also well formed
// before the colon of a reference. Change the two together.
bool is_package_id(std::string_view id) {
    if (id.empty()) return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

void check_manifest(const load::Package& package, diag::Report& report) {
    const manifest::Manifest* m = package.manifest ? &*package.manifest : nullptr;
    if (!m) {
        // Only an absent package.toml is reported here; one that is present but gave no manifest
        // adds nothing in this step.
        if (!package.files.entries.contains("package.toml"))
            report.push(Severity::Error, "", std::nullopt, "package.toml is missing",
                        std::string("every package has a package.toml at its top"));
        return;
    }
    // Stays empty when the file is not valid UTF-8. The findings below are still pushed, but
    // key_line then has no text to search.
    std::string_view text;
    if (auto f = package.files.entries.find("package.toml"); f != package.files.entries.end())
        if (base::unicode::is_valid(text_of_bytes(f->second))) text = text_of_bytes(f->second);
    const auto at = [&](Severity severity, std::string_view key, std::string message,
                        std::string hint) {
        report.push(severity, "package.toml", load::key_line(text, key), std::move(message),
                    std::move(hint));
    };
    // The fields are tested independently, so one run reports each bad field at the line found for
    // its key.
    if (m->format != 1)
        at(Severity::Error, "format",
           "format is " + std::to_string(m->format) + "; this Morvek reads format 1",
           "set format = 1");
    if (m->license != "MIT")
        at(Severity::Error, "license",
           "license is \"" + m->license + "\"; packages are MIT-licensed", "set license = \"MIT\"");
    if (!manifest::valid_version(m->version))
        at(Severity::Error, "version", "version \"" + m->version + "\" is not x.y.z",
           "use three numbers, e.g. \"0.1.0\"");
    if (!is_package_id(m->id))
        at(Severity::Error, "id", "id \"" + m->id + "\" is not a package id",
           "use lowercase letters, digits and -, e.g. \"hello-story\"");
    if (m->rules != "ka")
        at(Severity::Error, "rules", "rules \"" + m->rules + "\": only the ka ruleset exists yet",
           "set rules = \"ka\" or leave it out");
    static constexpr std::array<std::string_view, 2> BASES{"hearth-update", "rizorudur"};
    // An unknown base is only a warning, while the other fields tested here give errors.
    if (std::find(BASES.begin(), BASES.end(), m->base) == BASES.end())
        at(Severity::Warning, "base",
           "base \"" + m->base + "\" is not one of " + std::string(BASES[0]) + ", " +
               std::string(BASES[1]),
           "check the name of the base package");
    // Each malformed entry gets its own error, and all of them point at the `requires` key, not at
    // the entry.
    for (const std::string& entry : m->requires_)
        if (auto r = manifest::parse_requirement(entry); !r)
            at(Severity::Error, "requires", "requires: " + r.error(),
               "write each entry as id@version, e.g. \"elves-pack@^1.0\"");
}

// The explanation's first sentence, its line breaks read as spaces.
std::string first_sentence(std::string_view text) {
    // Stays at the full length when no full stop ends a sentence. A full stop counts only before a
    // space, a line break or the end, so "Use 0.1.0 here. Then save." is cut to "Use 0.1.0 here.";
    // an abbreviation followed by a space would end it as well.
    std::size_t end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '.' && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n')) {
            end = i + 1;
            break;
        }
    std::string out(text.substr(0, end));
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// `checked` findings come from the trigger checks that ran before: one the
// trial compile meets again at the same file, line and code is not repeated.
void trial_compile(const load::Package& package, diag::Report& report, std::size_t checked) {
    // The manifest's id goes into the story seed, so without a manifest there is nothing to
    // compile with.
    if (!package.manifest) return;
    std::set<std::tuple<std::string, std::optional<std::uint32_t>, std::string>> given;
    // Starts at `checked`, so a finding from an earlier step never hides a compile error. Findings
    // without a code are left out, as they could not be matched.
    for (std::size_t i = checked; i < report.items.size(); ++i) {
        const diag::Diagnostic& d = report.items[i];
        if (d.code) given.emplace(d.file, d.line, *d.code);
    }
    const rules::content::Content content = rules::content::Content::builtin();
    const compile::KaTables tables{
        content.units(), content.items(),
        [](std::uint32_t n) -> std::optional<std::size_t> { return std::size_t{10} * n; }};
    // The same story is compiled once for every map, so one mistake in a trigger comes back for
    // each of them. Place, code and message together decide whether it was already handled.
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (const auto& [id, entry] : package.maps) {
        auto compiled = compile::compile_map(package, tables, "en", id);
        // A map that does not compile yields no names for the story, so its story is not tried;
        // this step adds no finding for it.
        if (!compiled) continue;
        auto story = rules::triggers::compile::compile(package.story(), "en", id, compiled->names,
                                                       story_seed(package.manifest->id, id),
                                                       aliases::table());
        if (story) continue;
        for (const auto& e : story.error()) {
            if (e.code == "T005") continue;
            if (!seen.emplace(e.place, e.code, e.message).second) continue;
            auto [file, line] = place_of(e.place);
            // The place has to be split first, because `given` holds file and line apart:
            // "triggers/a.toml:12" is compared as "triggers/a.toml" and 12. Two findings without a
            // line also match if file and code agree.
            if (!e.code.empty() && given.contains({file, line, e.code})) continue;
            if (e.code.empty()) {
                report.push(Severity::Error, file, line, e.message);
                continue;
            }
            std::optional<std::string> hint;
            // A code without an entry is still reported, only without a hint.
            if (const codes::Entry* code = codes::find(e.code)) {
                hint = first_sentence(code->explanation);
            }
            report.push_at(Severity::Error, e.code, file, line, std::nullopt, e.message,
                           std::move(hint));
        }
    }
}

// The tables of a map that carry `ext`, with their names, in the order
// map, hero, objects, points, buildings, armies.
std::vector<std::pair<std::string_view, const map::Ext*>> ext_tables(const map::MapFile& m) {
    // The pointers lead into `m`, which has to outlive the list. The names are those of the table
    // kinds, not ids, so two objects both appear as "object".
    std::vector<std::pair<std::string_view, const map::Ext*>> out;
    if (m.ext) out.emplace_back("map", &*m.ext);
    if (m.hero.ext) out.emplace_back("hero", &*m.hero.ext);
    for (const auto& o : m.object)
        if (o.value.ext) out.emplace_back("object", &*o.value.ext);
    for (const auto& p : m.point)
        if (p.value.ext) out.emplace_back("point", &*p.value.ext);
    for (const auto& b : m.building)
        if (b.value.ext) out.emplace_back("building", &*b.value.ext);
    for (const auto& a : m.army)
        if (a.value.ext) out.emplace_back("army", &*a.value.ext);
    return out;
}

void check_ext(const load::Package& package, diag::Report& report) {
    const bool imported = package.manifest && package.manifest->imported_from;
    const std::string not_kam_hint = "remove the key or rename it to kam";
    for (const auto& [id, entry] : package.maps) {
        // A map entry may have no parsed file, and then there are no tables to look at.
        if (!entry.file) continue;
        const auto tables = ext_tables(*entry.file);
        const auto warn = [&](std::string message, std::string hint) {
            report.push(Severity::Warning, entry.path, std::nullopt, std::move(message),
                        std::move(hint));
        };
        // An imported package gets one summary per map for its kam tables, where any other package
        // gets a warning for each. Keys other than kam are warned about one by one in both cases.
        if (imported) {
            std::size_t with_kam = 0;
            for (const auto& [name, ext] : tables) {
                for (auto&& [key, value] : ext->table()) {
                    if (key.str() == "kam") continue;
                    warn("map `" + id + "`: the ext key `" + std::string(key.str()) +
                             "` is not `kam`: the format has only `kam`",
                         not_kam_hint);
                }
                // Counts tables, not keys: kam data in the hero and in two objects gives "3
                // records".
                if (ext->table().contains("kam")) ++with_kam;
            }
            if (with_kam > 0)
                warn("map `" + id + "` keeps raw .KAm data in " + std::to_string(with_kam) +
                         (with_kam == 1 ? " record" : " records") + ": they are not editable yet",
                     "the importer wrote these tables; hand-editing them changes facts the "
                     "format cannot hold yet");
            continue;
        }
        for (const auto& [name, ext] : tables)
            for (auto&& [key, value] : ext->table()) {
                if (key.str() == "kam")
                    warn("map `" + id + "`, " + std::string(name) +
                             ": ext.kam is used: the package comes from an import and it is not "
                             "editable yet",
                         "the importer wrote this table; hand-editing it changes facts the "
                         "format cannot hold yet");
                else
                    warn("map `" + id + "`, " + std::string(name) + ": the ext key `" +
                             std::string(key.str()) + "` is not `kam`: the format has only `kam`",
                         not_kam_hint);
            }
    }
}

void check_battles(const load::Package& package, diag::Report& report) {
    // Gathered once, then used for both places that name a battle: the armies of the maps and the
    // StartBattle actions of the triggers.
    const Scripts scripts = scripts_of(package);
    const std::string hint =
        "a battle is `ka` or `lua:<script>` with scripts/<script>.lua in the "
        "package";
    for (const auto& [id, entry] : package.maps) {
        if (!entry.file) continue;
        for (const auto& a : entry.file->army) {
            // An army without a battle value is fine and is not judged.
            if (!a.value.battle) continue;
            if (auto problem = rules_problem(scripts, *a.value.battle))
                report.push(Severity::Error, entry.path, std::nullopt,
                            "map `" + id + "`, army `" + a.value.id + "`: " + *problem, hint);
        }
    }
    for (const triggers::PlacedAction& placed : triggers::actions(package)) {
        // get_if gives null for every other kind of action, which the next line skips.
        const auto* battle = std::get_if<triggers::action::StartBattle>(placed.action);
        if (!battle) continue;
        // An action knows its file and line, so the message needs no map or army name as the one
        // above does.
        if (auto problem = rules_problem(scripts, battle->rules))
            report.push(Severity::Error, placed.file, placed.line, std::move(*problem), hint);
    }
}

}  // namespace

Scripts scripts_of(const load::Package& package) {
    Scripts out;
    for (const auto& [path, bytes] : package.files.entries) {
        const std::string_view p = path;
        // Only the two ends of the path are tested, so "scripts/duel/night.lua" counts too and is
        // named "lua:duel/night". A script that is not valid UTF-8 is left out, and a battle that
        // names it is then reported as having no such file.
        if (p.starts_with("scripts/") && p.ends_with(".lua") &&
            base::unicode::is_valid(text_of_bytes(bytes)))
            out.insert(path);
    }
    return out;
}

std::optional<std::string> rules_problem(const Scripts& scripts, std::string_view rules) {
    if (rules == "ka") return std::nullopt;
    // The length test sends a bare "lua:" to the last message instead of looking for
    // "scripts/.lua". With a name, "lua:duel" looks for "scripts/duel.lua".
    if (rules.starts_with("lua:") && rules.size() > 4) {
        const std::string path = "scripts/" + std::string(rules.substr(4)) + ".lua";
        if (scripts.contains(path)) return std::nullopt;
        return "the package has no " + path;
    }
    return "the battle `" + std::string(rules) + "` is not `ka` or `lua:<script>`";
}

std::uint32_t story_seed(std::string_view package_id, std::string_view map_id) {
    // The seed depends on nothing but this text, so a map keeps its seed from run to run, and
    // renaming the package or the map changes it.
    const std::string text = std::string(package_id) + "/" + std::string(map_id) + "/1";
    std::uint32_t h = 0x84222325u;
    // The low 32 bits of a product depend only on the low 32 bits of its factors, so the start
    // value and the prime can be cut to their low halves; 435 is that half of 1099511628211. The
    // cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // change the hash.
    for (const char c : text) h = (h ^ static_cast<std::uint8_t>(c)) * 435u;
    // Setting the lowest bit makes the seed odd and so never zero; hashes 6 and 7 both give 7.
    return h | 1u;
}

std::pair<std::string, std::optional<std::uint32_t>> place_of(std::string_view location) {
    // The last colon is used, so earlier colons stay in the file name: "a:b.toml:7" gives
    // "a:b.toml" and 7.
    const std::size_t colon = location.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view digits = location.substr(colon + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::uint64_t v = 0;
        // False from the start for "file:" and "file:+", which have no digits to read.
        bool ok = !digits.empty();
        for (const char c : digits) {
            // The limit is tested after each digit is added, so v cannot wrap in 64 bits.
            // "file:4294967296" goes over it and counts as having no line.
            if (c < '0' || c > '9' ||
                (v = v * 10 + static_cast<std::uint64_t>(c - '0')) >
                    std::numeric_limits<std::uint32_t>::max()) {
                ok = false;
                break;
            }
        }
        if (ok) return {std::string(location.substr(0, colon)), static_cast<std::uint32_t>(v)};
    }
    // The whole location is dropped here, not just its line, so callers get the folder in place of
    // a file name.
    return {"triggers/", std::nullopt};
}

diag::Report check(const load::Package& package, const Glyphs* glyphs,
                   const std::set<std::uint32_t>* install_units) {
    // A copy, so the package's own report stays as the loader left it and a second check does not
    // add to the first.
    diag::Report report = package.report;
    check_layout(package, report);
    check_manifest(package, report);
    if (package.texts.empty())
        report.push(Severity::Error, "", std::nullopt, "the package has no texts/<lang>.toml",
                    std::string("add texts/en.toml (or any one language) with the texts the "
                                "package uses"));
    check_text_keys(package, report);
    if (glyphs) check_glyphs(package, *glyphs, report);
    // Has to run before the base and cycle checks, which look ids up in its tables.
    const Ids ids = check_ids(package, report);
    // Points into the package, or is null without a manifest; the base checks receive it either
    // way.
    const manifest::Manifest* m = package.manifest ? &*package.manifest : nullptr;
    for (const auto& u : package.units)
        check_base({"unit", "a", ids.units, m, refs::Alias::Kind::Unit}, u.file, u.line,
                   u.value.base, report);
    for (const auto& i : package.items)
        check_base({"item", "an", ids.items, m, refs::Alias::Kind::Item}, i.file, i.line,
                   i.value.base, report);
    check_cycles(package, ids, report);
    // Taken right before the trigger checks, so that trial_compile treats only their findings as
    // already given. A step placed between here and the trial compile would have its coded
    // findings counted as well.
    const std::size_t before_triggers = report.items.size();
    triggers::check(package, report);
    trial_compile(package, report, before_triggers);
    check_ranges(package, report);
    map_check::check_maps(package, report, install_units);
    check_ext(package, report);
    check_battles(package, report);
    return report;
}

}  // namespace pack::check
