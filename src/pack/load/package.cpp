/*
 * Builds a Package from loaded files, one kind of content after another. Package::parse moves the
 * files in first, then each step reads from p.files, adds what it could read to the package and
 * puts problems in one shared report. read_file joins the common path: fetch the text, run the
 * reader, report a failure. A refused file or record is left out and the steps after it still run.
 */
#include "pack/load/package.h"

#include <toml++/toml.h>

#include "pack/kam_events/kam_events.h"
#include "pack/load/load.h"
#include "pack/texts/texts.h"
#include "pack/triggers/parse.h"
#include "pack/triggers/records.h"

namespace pack::load {

namespace {

constexpr std::string_view TEXTS_PLACE = "not read: texts are texts/<lang>.toml";

// Reads the file at `path` with `read`: none when it is absent, is not UTF-8
// (reported) or does not read (reported at the line of the reader's error).
template <class T, class Reader>
std::optional<T> read_file(const files::Files& files, std::string_view path, Reader read,
                           diag::Report& report, std::string_view* text_out = nullptr) {
    const auto text = text_of(files, path, report);
    if (!text) return std::nullopt;
    // Set before the reader runs. The view points into `files`, and callers use it to turn offsets
    // into lines.
    if (text_out) *text_out = *text;
    auto value = read(*text);
    if (!value) {
        report_unread(report, path, *text, value.error());
        return std::nullopt;
    }
    return std::move(*value);
}

// A problem with a code goes through push_at, which takes the code; one without goes through push.
// Both become errors at the same file and line.
void push_problem(diag::Report& report, std::string_view file, std::uint32_t line,
                  triggers::Problem problem) {
    if (problem.code)
        report.push_at(diag::Severity::Error, *problem.code, file, line, std::nullopt,
                       std::move(problem.message), std::move(problem.hint));
    else
        report.push(diag::Severity::Error, file, line, std::move(problem.message),
                    std::move(problem.hint));
}

void take_texts(Package& p, const std::string& path, diag::Report& report) {
    // The caller has checked the prefix "texts/", which is 6 bytes long. "texts/en.toml" leaves
    // "en.toml" and then the language "en".
    const std::string_view rest = std::string_view(path).substr(6);
    if (rest.size() < 5 || !rest.ends_with(".toml")) {
        if (!is_game_file(path))
            report.push(diag::Severity::Warning, path, std::nullopt, TEXTS_PLACE);
        return;
    }
    const std::string_view lang = rest.substr(0, rest.size() - 5);
    // Refuses "texts/.toml", which names no language, and "texts/a/en.toml", which lies in a
    // subfolder.
    if (lang.empty() || lang.find('/') != std::string_view::npos) {
        report.push(diag::Severity::Warning, path, std::nullopt, TEXTS_PLACE);
        return;
    }
    auto doc = read_file<toml::Doc>(p.files, path, toml::Doc::parse, report);
    if (!doc) return;
    auto flat = texts::flatten(doc->root());
    if (!flat) {
        report.push(diag::Severity::Error, path, std::nullopt, std::move(flat.error()));
        return;
    }
    // Reached only when the whole file was read and flattened, so a language with a bad file has
    // no entry at all.
    p.texts.insert_or_assign(std::string(lang), std::move(*flat));
}

void take_triggers(Package& p, const std::string& path, diag::Report& report) {
    std::string_view text;
    auto file =
        read_file<triggers::TriggerFile>(p.files, path, triggers::read_triggers, report, &text);
    if (!file) return;
    auto vars = triggers::parse_vars(file->vars.table());
    if (!vars) {
        push_problem(report, path, key_line(text, "vars").value_or(1), std::move(vars.error()));
    } else {
        std::vector<std::string_view> names;
        names.reserve(vars->size());
        for (const auto& v : *vars) names.push_back(v.name);
        // The lines are looked up before the loop moves the variables out, because `names` refers
        // to the names inside them. `names` keeps the order of `vars`, so lines[i] belongs to
        // variable i.
        const auto lines = key_lines(text, names);
        for (std::size_t i = 0; i < vars->size(); ++i)
            p.vars.push_back({path, std::move((*vars)[i]), lines[i].value_or(1)});
    }
    for (const auto& raw : file->trigger) {
        const std::uint32_t line = line_of(text, raw.span.begin);
        auto trigger = triggers::parse_trigger(raw.value);
        if (!trigger) {
            push_problem(report, path, line, std::move(trigger.error()));
            continue;
        }
        p.triggers.push_back({path, std::move(*trigger), line});
    }
}

void take_dialogs(Package& p, const std::string& path, diag::Report& report) {
    std::string_view text;
    auto file =
        read_file<triggers::DialogFile>(p.files, path, triggers::read_dialogs, report, &text);
    if (!file) return;
    for (const auto& raw : file->dialog) {
        const std::uint32_t line = line_of(text, raw.span.begin);
        auto dialog = triggers::parse_dialog(raw.value);
        if (!dialog) {
            push_problem(report, path, line, std::move(dialog.error()));
            // The id comes from the raw record, as a refused dialog gives no parsed one.
            p.refused_dialogs.push_back({path, raw.value.id, line});
            continue;
        }
        p.dialogs.push_back({path, std::move(*dialog), line});
    }
}

void read_maps(Package& p, diag::Report& report) {
    constexpr std::string_view MAP_FILE = "/map.toml";
    for (const std::string& path : map_paths(p.files, report)) {
        // The other kept files make no entry, so a folder without map.toml adds no map and its
        // events are not read.
        if (!path.ends_with(MAP_FILE)) continue;
        // Cuts 5 bytes of "maps/" and 9 of "/map.toml": "maps/isle/map.toml" has 18 bytes, which
        // leaves the 4 of "isle".
        const std::string id = path.substr(5, path.size() - 5 - MAP_FILE.size());
        map::MapEntry entry;
        entry.id = id;
        entry.path = path;
        if (auto events = read_file<kam_events::EventFile>(
                p.files, "maps/" + id + "/events.kam.toml", kam_events::read, report))
            entry.events = std::make_shared<const kam_events::EventFile>(std::move(*events));
        // The entry is added even when map.toml does not read; its `file` is then none, but the id
        // stays known.
        entry.file = read_file<map::MapFile>(p.files, path, map::read, report);
        p.maps.emplace(id, std::move(entry));
    }
}

}  // namespace

std::pair<Package, diag::Report> Package::parse(files::Files files) {
    Package p;
    // Copied before `files` is moved from on the next line.
    diag::Report report = files.report;
    p.files = std::move(files);
    p.manifest = manifest::of(p.files, report);
    // One walk for each folder keeps the report in reading order. The steps add to other members
    // of `p` and leave the entries being walked unchanged.
    for (const auto& [path, bytes] : p.files.entries)
        if (path.starts_with("texts/")) take_texts(p, path, report);
    p.units = content::units(p.files, report);
    p.items = content::items(p.files, report);
    for (const auto& [path, bytes] : p.files.entries)
        if (path.starts_with("triggers/") && path.ends_with(".toml"))
            take_triggers(p, path, report);
    for (const auto& [path, bytes] : p.files.entries)
        if (path.starts_with("dialogs/") && path.ends_with(".toml")) take_dialogs(p, path, report);
    read_maps(p, report);
    // The package needs its own copy before the report is moved into the pair.
    p.report = report;
    return {std::move(p), std::move(report)};
}

}  // namespace pack::load
