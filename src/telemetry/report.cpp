/*
 * Turns the crash record left by an earlier run into a queued report, and then offers to send the
 * newest save with it. crash_check() finds the log, the save and the paths to clean, and collect()
 * queues the report and stores the open question in ASK. question() shows it and answer() takes it
 * out, calling queue_save() if the player agrees. The report's token ties the two items together,
 * so the report has to be queued before the save. ASK and the hub's queue have separate locks, and
 * neither is held while a save is read.
 */
#include "telemetry/report.h"

#include <fcntl.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <variant>

#include "base/regular_file.h"
#include "base/utf8.h"
#include "net/cloud_http/http.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "rules/recording/header.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/meta_cache.h"
#include "runtime/diag.h"
#include "runtime/platform.h"
#include "runtime/telemetry/crash.h"
#include "settings/settings.h"
#include "telemetry/worker.h"
#include "wire/analytics.h"
#include "wire/ids.h"

namespace telemetry::crash {
namespace {

namespace fs = std::filesystem;

// The most the previous run's log is read up to, for its last lines.
constexpr std::uint64_t LOG_CAP = std::uint64_t{64} << 20;

// The first `n` characters of a UTF-8 text.
std::string first_chars(std::string_view text, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < n; ++count) {
        (void)base::unicode::next_lossy(text, at);
    }
    return std::string(text.substr(0, at));
}

// The last 200 lines of the previous log, cleaned and cut; none when it
// cannot be read whole as text. Only a regular file at the name is read, never
// what a link there points at: the log's folder may be open to others.
std::vector<std::string> log_tail(const std::optional<fs::path>& log,
                                  const sanitize::Paths& paths) {
    std::vector<std::string> lines;
    if (!log) return lines;
    const auto text = base::read_text(*log, LOG_CAP, O_NOFOLLOW);
    if (!text || !base::unicode::is_valid(*text)) return lines;
    std::size_t at = 0;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + at, end - at);
        // A carriage return is dropped only as part of a line ending: "a\r\nb\r" gives "a" and
        // "b\r". A line feed at the end of the text adds no empty line.
        if (end < text->size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        at = end + 1;
    }
    if (lines.size() > LOG_LINES) lines.erase(lines.begin(), lines.end() - LOG_LINES);
    // Cleaned before it is cut, because a path cut in half might no longer be recognised. Trimming
    // the list first means that only the lines kept are cleaned.
    for (auto& line : lines) line = first_chars(paths.clean(line), LOG_LINE_CHARS);
    return lines;
}

// The queue's bytes besides the bodies of a report and its save: two header
// lines and the save's frame header, with room to spare.
constexpr std::uint64_t ITEM_SLACK = 4096;

Refused invalid(std::string text) {
    return refused::Invalid{std::move(text)};
}

}  // namespace

// The one open question, shared by collect(), question() and answer(), each of which takes its
// lock.
AskCell ASK;

std::optional<Ask> collect(Hub& hub, const std::optional<fs::path>& previous_log,
                           const sanitize::Paths& paths, const std::string& game,
                           const std::map<std::string, std::string>& settings,
                           const std::optional<fs::path>& save) {
    const fs::path file = hub.folder() / PENDING_FILE;
    const auto bytes = base::read_text(file, base::RECORD_CAP);
    if (!bytes) return std::nullopt;
    const Consent consent = hub.consent();
    // While the player has not decided, the file stays on disk for a later call. Once the choice
    // is known it is removed before it is parsed, so a record that does not read or cannot be
    // queued is tried once and not at every start. A "no" deletes it unsent.
    if (consent == Consent::Unknown) return std::nullopt;
    std::error_code ignored;
    fs::remove(file, ignored);
    if (consent == Consent::No) return std::nullopt;
    auto pending = record::from_text<Pending>(*bytes);
    if (!pending) return std::nullopt;
    std::vector<std::string> log = log_tail(previous_log, paths);
    const std::string install_id = hub.install_id();
    if (!morvek_wire::ids::InstallId::parse(install_id)) return std::nullopt;

    morvek_wire::analytics::CrashReport report;
    report.install_id = install_id;
    report.morvek = std::string(cloud::http::VERSION);
    report.platform = rules::recording::header::platform();
    report.game = game;
    report.screen = pending->screen.empty() ? "unknown" : pending->screen;
    report.at = pending->at;
    report.settings = settings;
    report.panic_text = first_chars(paths.clean(pending->panic_text), PANIC_CHARS);
    report.log = std::move(log);
    // A save offered must fit the send queue beside its report.
    std::optional<fs::path> offered = save;
    if (offered) {
        std::error_code size_error;
        const std::uint64_t size = fs::file_size(*offered, size_error);
        std::uint64_t cap = 0;
        {
            std::lock_guard lock(hub.queue_lock());
            cap = hub.queue().cap();
        }
        // Both items must fit at once, since the queue refuses a save that would push out its
        // report. With a cap of 1,000,000 and a report of 20,000 bytes, 24,096 are set aside, so a
        // save of 980,000 is not offered. If the size cannot be read the save is still offered,
        // and queue_save() checks it when it reads the file.
        const std::uint64_t beside = record::to_text(report).size() + ITEM_SLACK;
        if (!size_error && (size > SAVE_CAP || size + beside > cap)) {
            diag::log("telemetry: the newest save (" + std::to_string(size) +
                      " bytes) does not fit the send queue beside the crash report: not offered");
            offered.reset();
            report.save_too_large = true;
        }
    }
    report.has_save = offered.has_value();
    // A fresh id names this report within the queue. The Ask carries it as crash_id, so that the
    // save can later refer to the report.
    const std::string token = state::new_install_id();
    auto queued = hub.enqueue_token("/v1/crash", queue::Class::Consent, report, token);
    if (!queued) {
        diag::log("telemetry: the crash report is not queued: " + describe(queued.error()));
        return std::nullopt;
    }
    // Reached only when the report is queued, so no question is asked about a report that is not
    // there. The Ask is stored even without a save.
    Ask ask{token, offered, paths};
    std::lock_guard lock(ASK.lock);
    ASK.ask = ask;
    return ask;
}

// Adds the saves in `folder` and up to `depth` levels below it. From newest_save(), with depth 3,
// a/b/c/x.mvsave is found and a/b/c/d/x.mvsave is not. The limit also ends a cycle of linked
// folders. A folder that cannot be read adds nothing, and what was found elsewhere is kept.
void collect_saves(const fs::path& folder, int depth, std::vector<Found>& out) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return;
        std::error_code kind_error;
        const fs::path path = entries->path();
        if (entries->is_directory(kind_error)) {
            if (depth > 0) collect_saves(path, depth - 1, out);
            continue;
        }
        if (path.extension() != ".mvsave") continue;
        // Only a save that Send can read is offered: a pipe, a device or a
        // file past the save bound is skipped like one that cannot be read.
        std::error_code size_error;
        if (!entries->is_regular_file(kind_error) ||
            entries->file_size(size_error) > rules::save::SAVE_FILE_CAP || size_error)
            continue;
        std::error_code time_error;
        const auto changed = fs::last_write_time(path, time_error);
        if (!time_error) out.emplace_back(changed, path);
    }
}

std::optional<Found> newest_save(const fs::path& folder) {
    std::vector<Found> found;
    collect_saves(folder, 3, found);
    std::optional<Found> best;
    for (auto& entry : found) {
        // Of saves with equal times the later one in the list wins; since directory order is
        // unspecified, which one that is can vary.
        if (!best || entry.first >= best->first) best = std::move(entry);
    }
    return best;
}

// Returns a copy and leaves the question open; only answer() closes it.
std::optional<Ask> question() {
    std::lock_guard lock(ASK.lock);
    return ASK.ask;
}

// Taking the question out under the lock means that a second answer finds nothing and cannot queue
// the save twice. The question is used up even if queue_save() fails. Saying no withholds just the
// save, as the report is already queued. An empty result means there was nothing to send.
std::optional<base::Result<std::uint64_t, Refused>> answer(Hub& hub, bool send) {
    std::optional<Ask> ask;
    {
        std::lock_guard lock(ASK.lock);
        ask = std::exchange(ASK.ask, std::nullopt);
    }
    if (!ask || !send || !ask->save) return std::nullopt;
    return queue_save(hub, ask->crash_id, *ask->save, ask->paths);
}

// Gathers the package folders named in the settings under `root` and in the save, for the path
// cleaner to know. A file that is missing or does not read adds no entry, and duplicates are kept.
std::vector<fs::path> package_folders(const std::optional<fs::path>& root,
                                      const std::optional<fs::path>& save) {
    std::vector<fs::path> out;
    if (root) {
        if (const auto text =
                base::read_text(*root / ui::audio::FILE_NAME, rules::save::SETTINGS_CAP)) {
            if (const auto settings = ui::audio::Settings::read(*text)) {
                if (settings->studio_package) out.emplace_back(*settings->studio_package);
                for (const auto& recent : settings->studio.recent) out.emplace_back(recent.path);
            }
        }
    }
    if (save) {
        if (const auto meta = rules::save::read_meta(*save)) {
            if (const auto* pack = std::get_if<rules::save::PackRef>(&meta->scenario);
                pack && !pack->path.empty())
                out.emplace_back(pack->path);
        }
    }
    return out;
}

base::Result<std::uint64_t, Refused> queue_save(Hub& hub, const std::string& crash_id,
                                                const fs::path& save,
                                                const sanitize::Paths& paths) {
    // Read afresh, since the file may have changed between the offer and the answer; the size
    // checks in collect() no longer count here.
    auto read = base::read_regular<std::vector<std::uint8_t>>(save, rules::save::SAVE_FILE_CAP);
    if (!read) return base::err(invalid("the save: " + read.error().text()));
    std::vector<std::uint8_t> bytes = std::move(*read);
    // A save keeps the folder of a played package, wherever it lies: it leaves
    // without it, and with every other listed path cleaned.
    const std::string packed = rules::save::without_package_path(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes.assign(packed.begin(), packed.end());
    if (const auto json = rules::save::unpack(packed)) {
        const std::string cleaned = paths.clean(*json);
        // Packed again only if cleaning changed something; otherwise the bytes from the step above
        // are kept.
        if (cleaned != *json) {
            auto repacked = rules::save::pack_with(cleaned, rules::save::SAVE_LEVEL);
            if (!repacked) return base::err(invalid("the save: " + repacked.error().text));
            bytes.assign(repacked->begin(), repacked->end());
        }
    }
    // Checked after repacking, which can change the size; the bound applies to the bytes that are
    // sent.
    if (bytes.size() > SAVE_CAP) return base::err(invalid("the save is too big"));
    record::Value::Object header;
    // Left empty here and filled with the id the server gives the report. "len" and "sha256"
    // describe the final bytes, so nothing may change them after this point.
    header.push_back({"crash_id", record::Value("")});
    header.push_back({"install_id", record::Value(hub.install_id())});
    header.push_back({"len", record::Value(static_cast<std::uint64_t>(bytes.size()))});
    header.push_back({"schema", record::Value(1)});
    header.push_back({"sha256", record::Value(update::sha256_hex(bytes))});
    return hub.enqueue_bytes("/v1/crash/save", queue::Class::Consent, bytes,
                             record::Value(std::move(header)), std::nullopt, crash_id, 0);
}

}  // namespace telemetry::crash

namespace telemetry {

void crash_check(Hub& hub, std::string_view game) {
    std::optional<std::filesystem::path> previous_log;
    // The previous log is looked for beside the current one. Without a log path the report goes
    // out with no log lines.
    if (auto log = diag::log_path()) previous_log = log->parent_path() / "morvek.previous.log";
    const auto saves = rules::save::games_dir();
    std::optional<std::filesystem::path> save;
    if (saves) {
        if (auto found = crash::newest_save(*saves)) save = found->second;
    }
    // The save is searched for first, because its package folder is one of the paths to clean.
    const auto paths =
        sanitize::Paths::make(platform::System::current().home, ka_dir(), saves,
                              crash::package_folders(rules::save::default_dir(), save));
    (void)crash::collect(hub, previous_log, paths, std::string(game), {}, save);
}

}  // namespace telemetry
