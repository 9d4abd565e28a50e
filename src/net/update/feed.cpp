/*
 * Finds out whether a newer release is out and what to download for it. check starts a thread that
 * passes the configured addresses to feed_from, which tries them in turn until parse_releases
 * accepts a reply, and the outcome is published through set. parse_releases picks the newest
 * release, the file for this program and its checksum list, and gathers the notes of every newer
 * version. expected_sum and check_sum serve the later step, when downloaded bytes are compared
 * with that list.
 */
#include "net/update/feed.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/text_case.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "net/http/requests.h"
#include "net/http/sha256.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "net/update/state.h"
#include "record/record.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace update {

namespace {

constexpr auto API_ASSET =
    record::table<ApiAsset>("ApiAsset", record::key("name", &ApiAsset::name),
                            record::key("browser_download_url", &ApiAsset::browser_download_url),
                            record::key("archive", &ApiAsset::archive).omit_empty(),
                            record::key("member", &ApiAsset::member).omit_empty());

constexpr auto API_RELEASE =
    record::table<ApiRelease>("ApiRelease", record::key("tag_name", &ApiRelease::tag_name),
                              record::key("html_url", &ApiRelease::html_url),
                              record::key("draft", &ApiRelease::draft).or_default(),
                              record::key("prerelease", &ApiRelease::prerelease).or_default(),
                              record::key("body", &ApiRelease::body).omit_empty(),
                              record::key("assets", &ApiRelease::assets).or_default());

std::string_view text_of(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Without "**" and backquotes, trimmed.
std::string clean(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '`') continue;
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return std::string(base::unicode::trim(out));
}

// Without a cache folder there is no path and the feed is fetched without a copy. A failure to
// create the folder is ignored here, and the path is returned all the same.
std::optional<std::filesystem::path> feed_copy() {
    const auto dir = platform::cache_dir();
    if (!dir) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    return *dir / std::string(FEED_COPY);
}

}  // namespace

void to_json(record::Writer& out, const ApiAsset& v) {
    API_ASSET.write(out, v);
}
bool from_json(record::Reader& in, ApiAsset& v) {
    return API_ASSET.read(in, v);
}
void to_json(record::Writer& out, const ApiRelease& v) {
    API_RELEASE.write(out, v);
}
bool from_json(record::Reader& in, ApiRelease& v) {
    return API_RELEASE.read(in, v);
}

// Maps a plain program name to the name that carries the version: "morvek" with version text
// "1.8.0" gives "morvek-1.8.0-linux". A name not listed gives nothing, and parse_releases then
// goes on to its other searches.
std::optional<std::string> versioned_asset(std::string_view asset, Version v) {
    const std::string t = v.text();
    if (asset == "Morvek.exe") return "Morvek-" + t + ".exe";
    if (asset == "morvek") return "morvek-" + t + "-linux";
    if (asset == "morvek-macos") return "morvek-" + t + "-macos";
    if (asset == "morvek.apk") return "morvek-" + t + ".apk";
    if (asset == "morvek.ipa") return "morvek-" + t + ".ipa";
    return std::nullopt;
}

// Goes line by line with at most one open note in pending, which an empty line, a heading, a
// bullet or the end closes. "### Fixes", "- one", "two", "", "three" gives the heading "Fixes",
// the bullet "one two" and the paragraph "three".
std::vector<Note> parse_notes(std::string_view body) {
    std::vector<Note> notes;
    std::optional<Note> pending;
    const auto flush = [&] {
        if (pending) notes.push_back(std::move(*pending));
        pending.reset();
    };
    std::size_t start = 0;
    // The "<=" also admits start == size, so a body that ends in a newline yields one last empty
    // line, which does no more than flush.
    while (start <= body.size()) {
        const std::size_t end = body.find('\n', start);
        std::string_view line = body.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Indentation is lost here, so a nested bullet becomes a bullet like the others.
        line = base::unicode::trim(line);
        // A second-level heading ends the notes, and whatever follows it is not shown. "### " does
        // not match, since its third character is "#".
        if (line.starts_with("## ")) break;
        if (line.starts_with("### ")) {
            flush();
            notes.push_back(Note::heading(clean(line.substr(4))));
        } else if (line.empty()) {
            flush();
        } else if (line.starts_with("- ") || line.starts_with("* ")) {
            flush();
            pending = Note::bullet(clean(line.substr(2)));
        } else if (pending) {
            // Wrapped lines join the open bullet or paragraph with one space. A heading is never
            // left open, so the text below it starts a paragraph of its own.
            pending->text += " " + clean(line);
        } else {
            pending = Note::paragraph(clean(line));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    flush();
    return notes;
}

// Three outcomes: an error for a reply that cannot be read or a newest release that lacks a needed
// file, UpToDate when nothing newer is listed, otherwise the Release.
FeedResult parse_releases(std::span<const std::uint8_t> body, Version running,
                          std::string_view asset) {
    auto read = record::from_text<std::vector<ApiRelease>>(text_of(body));
    if (!read) return base::err("reply: " + record::message(read.error()));
    // The pointers refer to elements of read, which must stay alive and unchanged until the
    // function returns.
    std::vector<std::pair<Version, const ApiRelease*>> kept;
    for (const ApiRelease& r : *read) {
        if (r.draft || r.prerelease) continue;
        const auto v = Version::parse(r.tag_name);
        // Tags that are no version are passed over without an error, and the running version
        // itself does not count as newer.
        if (!v || *v <= running) continue;
        kept.emplace_back(*v, &r);
    }
    if (kept.empty()) return UpToDate{};
    // Newest first, for the choice of the release as well as for the order of the notes; equal
    // versions keep the order of the feed.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto& [version, newest] = kept.front();
    Release out;
    out.version = version;
    out.page = newest->html_url;
    const ApiAsset* chosen = nullptr;
    // Three searches in falling preference. For "morvek" at 1.8.0 they look for
    // "morvek-1.8.0-linux", then "morvek", then a zip asset whose member is "morvek". Only the
    // last fills out.member, which tells that the download is an archive to take the program from.
    if (const auto named = versioned_asset(asset, version)) {
        for (const ApiAsset& a : newest->assets) {
            if (a.name == *named) {
                chosen = &a;
                break;
            }
        }
    }
    if (!chosen) {
        for (const ApiAsset& a : newest->assets) {
            if (a.name == asset) {
                chosen = &a;
                break;
            }
        }
    }
    if (!chosen) {
        for (const ApiAsset& a : newest->assets) {
            if (a.archive == std::optional<std::string>("zip") &&
                a.member == std::optional<std::string>(std::string(asset))) {
                chosen = &a;
                out.member = a.member;
                break;
            }
        }
    }
    // An older release that does have the file is not tried instead.
    if (!chosen) return base::err(newest->tag_name + " has no " + std::string(asset));
    out.asset = chosen->name;
    out.url = chosen->browser_download_url;
    const ApiAsset* sums = nullptr;
    // The names form the outer loop, so "SHA256SUMS" wins over "SHA256SUMS.txt" wherever the two
    // stand among the assets.
    for (const std::string_view name : {"SHA256SUMS", "SHA256SUMS.txt"}) {
        for (const ApiAsset& a : newest->assets) {
            if (a.name == name) {
                sums = &a;
                break;
            }
        }
        if (sums) break;
    }
    // A release without a checksum list is refused here, so a Release that is returned has an
    // address for one.
    if (!sums) return base::err(newest->tag_name + " has no SHA256SUMS");
    out.sums = sums->browser_download_url;
    // Covers all newer versions, so someone on 1.5 who is offered 1.7 also reads what 1.6 changed.
    // A version without a body still gets its own entry.
    for (const auto& [v, r] : kept) {
        out.notes.push_back(Note::of_version(v));
        if (r->body) {
            auto more = parse_notes(*r->body);
            out.notes.insert(out.notes.end(), std::make_move_iterator(more.begin()),
                             std::make_move_iterator(more.end()));
        }
    }
    return out;
}

// Returns the sum of the first line whose name matches exactly, case and any folder part included.
// "AB12  *morvek" splits into "AB12" and "*morvek", loses the asterisk and gives "ab12" for
// "morvek".
std::optional<std::string> sum_for(std::string_view list, std::string_view name) {
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find('\n', start);
        std::string_view line = base::unicode::trim(list.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            start = list.size();
        else
            start = end + 1;
        // Split at the first white-space character.
        std::size_t pos = 0;
        std::size_t split = std::string_view::npos;
        std::size_t after = 0;
        while (pos < line.size()) {
            // Steps by whole characters, so white space outside ASCII splits as well. split is the
            // byte where that character begins and after the byte behind it, which differ by more
            // than one for such a character.
            std::size_t next = pos;
            const char32_t c = base::unicode::next_lossy(line, next);
            if (base::unicode::is_white_space(c)) {
                split = pos;
                after = next;
                break;
            }
            pos = next;
        }
        // A line without white space holds no name and is skipped.
        if (split == std::string_view::npos) continue;
        std::string_view rest = base::unicode::trim(line.substr(after));
        while (!rest.empty() && rest.front() == '*') rest.remove_prefix(1);
        // Lower-cased because check_sum compares the two sums as plain text. The sum's length and
        // digits are not checked here.
        if (rest == name) return base::ascii::lower(line.substr(0, split));
    }
    return std::nullopt;
}

base::Result<std::string, std::string> expected_sum(std::span<const std::uint8_t> list,
                                                    std::string_view name) {
    // A stray invalid byte spoils only the line it stands in; the other lines can still match.
    const std::string text = base::unicode::replace_invalid(text_of(list));
    if (auto sum = sum_for(text, name)) return *sum;
    return base::err("SHA256SUMS has no " + std::string(name));
}

base::Result<void, std::string> check_sum(std::span<const std::uint8_t> bytes,
                                          std::string_view expected) {
    const std::string actual = sha256_hex(bytes);
    if (actual == expected) return {};
    return base::err("SHA-256 " + actual + " is not the release's " + std::string(expected));
}

FeedResult feed_from(const std::vector<std::string>& addresses, std::string_view asset,
                     Version running) {
    auto [usable, held] = mirror::usable_first(addresses);
    // Addresses held back by a pause are not dropped but tried last, so a feed whose hosts are all
    // paused is still asked.
    usable.insert(usable.end(), held.begin(), held.end());
    const auto copy = feed_copy();
    const std::string wanted(asset);
    // Copies the wanted name and the version, so the callback does not depend on the caller's
    // string. A reply counts as acceptable when parse_releases returns a result, and UpToDate is
    // one.
    const Accept accept = [wanted, running](std::span<const std::uint8_t> body) {
        return parse_releases(body, running, wanted).has_value();
    };
    // Returned as it is when the list is empty; otherwise the error of the last address tried
    // takes its place.
    std::string last = "no address";
    for (const std::string& address : usable) {
        auto body = fetch_cached(address, FEED_LIMIT_SECONDS, copy, accept);
        if (!body) {
            diag::log("update feed: " + address + ": " + body.error());
            last = body.error();
            continue;
        }
        // accept answers only yes or no, so the body is parsed once more for the release itself.
        auto result = parse_releases(*body, running, asset);
        if (!result) {
            diag::log("update feed: " + address + ": " + result.error());
            last = result.error();
            continue;
        }
        diag::log("update feed: from " + address);
        // The first address with a usable reply decides, even if it says up to date; the rest are
        // not asked for something newer.
        return result;
    }
    return base::err(last);
}

void check() {
    const Status now = status();
    // A check already under way, a download or a finished installation must not lose its state to
    // a new check. After a failure or an earlier result, checking again is allowed.
    if (now.is<Status::Checking>() || now.is<Status::Downloading>() ||
        now.is<Status::Installed>() || now.is<Status::AwaitingInstaller>())
        return;
    set({Status::Checking{}});
    // Checking is set before the thread starts; set afterwards, it could overwrite the result of a
    // thread that finished quickly.
    auto thread = base::try_spawn("update check", [] {
        // Read on the thread, so it uses the configuration installed at that moment, which is the
        // built-in one if no other is there yet.
        const std::vector<std::string> feed = remote_config::update_feed();
        const Version running = current();
        auto result = feed_from(feed, PROGRAM_ASSET, running);
        if (!result) {
            diag::log("update: no check: " + result.error());
            set({Status::CheckFailed{result.error()}});
        } else if (auto* release = std::get_if<Release>(&*result)) {
            diag::log("update: " + release->version.text() + " is out (this is " + running.text() +
                      ")");
            set({Status::Available{std::move(*release)}});
        } else {
            diag::log("update: up to date (" + running.text() + ")");
            set({Status::UpToDate{}});
        }
    });
    // Without this change of state the status would stay at Checking, and each later call would
    // return at the top.
    if (!thread) {
        set({Status::CheckFailed{thread.error()}});
        return;
    }
    // The thread captures nothing from this call, so it can outlive it; its result reaches others
    // through set alone.
    thread->detach();
}

}  // namespace update
