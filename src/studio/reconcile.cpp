#include "studio/reconcile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "studio/workspace.h"

namespace studio {

pack::diag::Diagnostic Stale::diagnostic() const {
    pack::diag::Diagnostic d;
    d.severity = pack::diag::Severity::Error;
    d.code = "P001";
    d.file = path;
    d.line = line;
    d.message = message;
    d.hint = "the file does not parse: the screens show its last good state until it does";
    return d;
}

std::string Stale::banner() const {
    return "stale: " + path + " line " + std::to_string(line) + ": " + message;
}

namespace reconcile {

namespace {

// The lines of a text, each with its line end.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

enum class Tag : std::uint8_t { Same, Del, Ins };

struct Op {
    Tag tag;
    std::size_t a;  // the studio's line (Same, Del)
    std::size_t b;  // the disk's line (Same, Ins)
};

// The values the way back keeps, at most: 32 MiB. Two texts further apart
// than that (about 2,900 changed lines) get the coarser script below.
constexpr std::size_t TRACE_LIMIT = std::size_t{1} << 22;

using Ids = std::span<const std::size_t>;

// The shortest edit script from a to b over line ids (Myers, greedy,
// with the furthest reaching paths of every round kept for the way back);
// none when that trace would outgrow TRACE_LIMIT.
std::optional<std::vector<Op>> myers(Ids a, Ids b) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(a.size());
    const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(b.size());
    const std::ptrdiff_t max = n + m;
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * max + 3), 0);
    const std::ptrdiff_t off = max + 1;
    // trace[d] holds v[k] for k in -d..d before round d+1.
    std::vector<std::vector<std::ptrdiff_t>> trace;
    std::size_t kept = 0;
    std::ptrdiff_t found = -1;
    for (std::ptrdiff_t d = 0; d <= max && found < 0; ++d) {
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x;
            if (k == -d || (k != d && v[off + k - 1] < v[off + k + 1]))
                x = v[off + k + 1];
            else
                x = v[off + k - 1] + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            v[off + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        kept += static_cast<std::size_t>(2 * d + 1);
        if (found < 0 && kept > TRACE_LIMIT) return std::nullopt;
        trace.emplace_back(v.begin() + (off - d), v.begin() + (off + d + 1));
    }
    std::vector<Op> ops;
    std::ptrdiff_t x = n, y = m;
    for (std::ptrdiff_t d = found; d > 0; --d) {
        const auto& prev = trace[static_cast<std::size_t>(d - 1)];
        const auto at = [&](std::ptrdiff_t k) { return prev[static_cast<std::size_t>(k + d - 1)]; };
        const std::ptrdiff_t k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const std::ptrdiff_t pk = down ? k + 1 : k - 1;
        const std::ptrdiff_t px = at(pk), py = px - pk;
        while (x > px + (down ? 0 : 1) && y > py + (down ? 1 : 0)) {
            --x, --y;
            ops.push_back({Tag::Same, static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
        }
        if (down) {
            --y;
            ops.push_back({Tag::Ins, static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
        } else {
            --x;
            ops.push_back({Tag::Del, static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
        }
    }
    while (x > 0 && y > 0) {
        --x, --y;
        ops.push_back({Tag::Same, static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
    }
    std::reverse(ops.begin(), ops.end());
    return ops;
}

using Match = std::pair<std::size_t, std::size_t>;  // a line and b line kept

// The script that keeps the matched lines (ascending on both sides) and
// deletes and inserts every other.
std::vector<Op> script_of(const std::vector<Match>& matches, std::size_t n, std::size_t m) {
    std::vector<Op> ops;
    std::size_t x = 0, y = 0;
    const auto to = [&](std::size_t i, std::size_t j) {
        for (; x < i; ++x) ops.push_back({Tag::Del, x, y});
        for (; y < j; ++y) ops.push_back({Tag::Ins, x, y});
    };
    for (const auto& [i, j] : matches) {
        to(i, j);
        ops.push_back({Tag::Same, i, j});
        ++x, ++y;
    }
    to(n, m);
    return ops;
}

// Matches of a and b within a cut Myers search, mapped through the lines'
// places; false when the search was cut.
bool myers_matches(const std::vector<std::size_t>& a, const std::vector<std::size_t>& a_at,
                   const std::vector<std::size_t>& b, const std::vector<std::size_t>& b_at,
                   std::vector<Match>& out) {
    const auto ops = myers(a, b);
    if (!ops) return false;
    for (const Op& op : *ops)
        if (op.tag == Tag::Same) out.emplace_back(a_at[op.a], b_at[op.b]);
    return true;
}

// A correct but not always shortest script for texts too far apart for the
// Myers trace. Lines found on one side only never match, so they are set
// aside first (this alone keeps the shortest script); what is left is
// cut at the lines found once on each side that keep their order (the
// longest such chain), and each gap between them gets a cut Myers search,
// or, when that is cut too, is deleted and inserted whole.
std::vector<Op> coarse(Ids a, Ids b, std::size_t ids) {
    std::vector<std::uint32_t> in_a(ids, 0), in_b(ids, 0);
    for (std::size_t id : a) ++in_a[id];
    for (std::size_t id : b) ++in_b[id];
    std::vector<std::size_t> ca, ca_at, cb, cb_at;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (in_b[a[i]]) ca.push_back(a[i]), ca_at.push_back(i);
    for (std::size_t j = 0; j < b.size(); ++j)
        if (in_a[b[j]]) cb.push_back(b[j]), cb_at.push_back(j);
    std::vector<Match> matches;
    if (myers_matches(ca, ca_at, cb, cb_at, matches)) return script_of(matches, a.size(), b.size());
    // Anchors: (place in ca, place in cb) of the lines once on each side.
    std::vector<std::size_t> where_b(ids, SIZE_MAX);
    for (std::size_t j = 0; j < cb.size(); ++j)
        if (in_a[cb[j]] == 1 && in_b[cb[j]] == 1) where_b[cb[j]] = j;
    std::vector<Match> once;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (where_b[ca[i]] != SIZE_MAX) once.emplace_back(i, where_b[ca[i]]);
    // The longest chain ascending in cb (patience sorting).
    std::vector<std::size_t> tails, before(once.size(), SIZE_MAX);
    for (std::size_t k = 0; k < once.size(); ++k) {
        const auto it =
            std::lower_bound(tails.begin(), tails.end(), once[k].second,
                             [&](std::size_t t, std::size_t v) { return once[t].second < v; });
        if (it != tails.begin()) before[k] = *(it - 1);
        if (it == tails.end())
            tails.push_back(k);
        else
            *it = k;
    }
    std::vector<Match> chain;
    for (std::size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k])
        chain.push_back(once[k]);
    std::reverse(chain.begin(), chain.end());
    std::size_t x = 0, y = 0;
    const auto gap = [&](std::size_t i, std::size_t j) {
        std::vector<std::size_t> ga(ca.begin() + static_cast<std::ptrdiff_t>(x),
                                    ca.begin() + static_cast<std::ptrdiff_t>(i));
        std::vector<std::size_t> ga_at(ca_at.begin() + static_cast<std::ptrdiff_t>(x),
                                       ca_at.begin() + static_cast<std::ptrdiff_t>(i));
        std::vector<std::size_t> gb(cb.begin() + static_cast<std::ptrdiff_t>(y),
                                    cb.begin() + static_cast<std::ptrdiff_t>(j));
        std::vector<std::size_t> gb_at(cb_at.begin() + static_cast<std::ptrdiff_t>(y),
                                       cb_at.begin() + static_cast<std::ptrdiff_t>(j));
        (void)myers_matches(ga, ga_at, gb, gb_at, matches);
    };
    for (const auto& [i, j] : chain) {
        gap(i, j);
        matches.emplace_back(ca_at[i], cb_at[j]);
        x = i + 1, y = j + 1;
    }
    gap(ca.size(), cb.size());
    return script_of(matches, a.size(), b.size());
}

std::string range(std::size_t consumed, std::size_t count) {
    // An empty range names the line before it.
    const std::size_t start = count == 0 ? consumed : consumed + 1;
    if (count == 1) return std::to_string(start);
    return std::to_string(start) + "," + std::to_string(count);
}

void put_line(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unified(std::string_view studio, std::string_view disk) {
    constexpr std::size_t CONTEXT = 3;
    const auto a_lines = lines_of(studio);
    const auto b_lines = lines_of(disk);
    // Lines compared by id, the common ends set aside first.
    std::unordered_map<std::string_view, std::size_t> ids;
    const auto id_of = [&](std::string_view l) { return ids.emplace(l, ids.size()).first->second; };
    std::size_t pre = 0;
    while (pre < a_lines.size() && pre < b_lines.size() && a_lines[pre] == b_lines[pre]) ++pre;
    std::size_t post = 0;
    while (post < a_lines.size() - pre && post < b_lines.size() - pre &&
           a_lines[a_lines.size() - 1 - post] == b_lines[b_lines.size() - 1 - post])
        ++post;
    if (pre == a_lines.size() && pre == b_lines.size()) return {};
    std::vector<std::size_t> a, b;
    for (std::size_t i = pre; i < a_lines.size() - post; ++i) a.push_back(id_of(a_lines[i]));
    for (std::size_t i = pre; i < b_lines.size() - post; ++i) b.push_back(id_of(b_lines[i]));
    std::vector<Op> ops;
    for (std::size_t i = 0; i < pre; ++i) ops.push_back({Tag::Same, i, i});
    auto script = myers(a, b);
    if (!script) script = coarse(a, b, ids.size());
    for (Op op : *script) {
        op.a += pre;
        op.b += pre;
        ops.push_back(op);
    }
    for (std::size_t i = post; i > 0; --i)
        ops.push_back({Tag::Same, a_lines.size() - i, b_lines.size() - i});
    // Within each run of changes the studio's lines come first.
    for (std::size_t i = 0; i < ops.size();) {
        if (ops[i].tag == Tag::Same) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < ops.size() && ops[j].tag != Tag::Same) ++j;
        std::stable_partition(ops.begin() + static_cast<std::ptrdiff_t>(i),
                              ops.begin() + static_cast<std::ptrdiff_t>(j),
                              [](const Op& o) { return o.tag == Tag::Del; });
        i = j;
    }

    std::string out = "--- studio\n+++ disk\n";
    std::size_t i = 0;
    std::size_t counted = 0, a_before = 0, b_before = 0;  // lines before ops[counted]
    while (true) {
        while (i < ops.size() && ops[i].tag == Tag::Same) ++i;
        if (i == ops.size()) break;
        const std::size_t first = i;
        std::size_t last = i;  // the last change of the hunk
        for (std::size_t k = i + 1; k < ops.size(); ++k) {
            if (ops[k].tag == Tag::Same) continue;
            if (k - last - 1 > 2 * CONTEXT) break;
            last = k;
        }
        const std::size_t begin = first >= CONTEXT ? first - CONTEXT : 0;
        const std::size_t end = std::min(ops.size(), last + 1 + CONTEXT);
        for (; counted < begin; ++counted) {
            if (ops[counted].tag != Tag::Ins) ++a_before;
            if (ops[counted].tag != Tag::Del) ++b_before;
        }
        std::size_t a_count = 0, b_count = 0;
        for (std::size_t k = begin; k < end; ++k) {
            if (ops[k].tag != Tag::Ins) ++a_count;
            if (ops[k].tag != Tag::Del) ++b_count;
        }
        out += "@@ -" + range(a_before, a_count) + " +" + range(b_before, b_count) + " @@\n";
        for (std::size_t k = begin; k < end; ++k) {
            switch (ops[k].tag) {
                case Tag::Same:
                    put_line(out, ' ', a_lines[ops[k].a]);
                    break;
                case Tag::Del:
                    put_line(out, '-', a_lines[ops[k].a]);
                    break;
                case Tag::Ins:
                    put_line(out, '+', b_lines[ops[k].b]);
                    break;
            }
        }
        i = end;
    }
    return out;
}

std::vector<std::string> diff_lines(std::string_view studio, std::string_view disk) {
    const std::string text = unified(studio, disk);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::size_t end = nl;
        if (end > start && text[end - 1] == '\r') --end;
        out.emplace_back(text, start, end - start);
        start = nl + 1;
    }
    return out;
}

}  // namespace reconcile

// --- the workspace's side

void Workspace::unlist(const std::string& path) {
    unanswered.erase(std::remove(unanswered.begin(), unanswered.end(), path), unanswered.end());
}

DiskChange Workspace::on_disk_change(const std::string& path, const std::string& disk) {
    const auto doc =
        std::find_if(docs.begin(), docs.end(), [&](const Doc& d) { return d.path == path; });
    if (doc == docs.end()) return {};
    if (auto went = gone.extract(path)) doc->saved = std::move(went.mapped());
    if (disk == doc->saved || disk == doc->text) {
        doc->saved = disk;
        unlist(path);
        return {};
    }
    const std::size_t index = static_cast<std::size_t>(doc - docs.begin());
    if (typing && typing->first == path) end_text_edit();
    if (!docs[index].is_dirty()) {
        // Listed for a text that could not be read, the file answers itself.
        take(index, disk);
        unlist(path);
        return {DiskChange::Kind::Reloaded, {}, {}};
    }
    if (std::find(unanswered.begin(), unanswered.end(), path) == unanswered.end())
        unanswered.push_back(path);
    return {DiskChange::Kind::Pending, path, disk};
}

void Workspace::take(std::size_t index, const std::string& disk) {
    Doc& d = docs[index];
    SharedText before = d.text.snapshot();
    d.text = disk;
    d.saved = disk;
    history.record(
        history::Step::text("outside change: " + d.path, d.path, std::move(before), disk));
}

Result<> Workspace::keep_mine(const std::string& path, const std::string& disk) {
    const auto index = open_doc(path);
    if (!index) return base::err(index.error());
    docs[*index].saved = disk;
    unlist(path);
    return {};
}

bool Workspace::gone_on_disk(std::string_view rel) const {
    const auto path = safe_rel(rel);
    if (!path) return false;
    std::error_code ec;
    return std::filesystem::symlink_status(root / *path, ec).type() ==
           std::filesystem::file_type::not_found;
}

bool Workspace::on_disk_gone(const std::string& path) {
    const auto doc =
        std::find_if(docs.begin(), docs.end(), [&](const Doc& d) { return d.path == path; });
    const auto picture = std::find_if(terrain.begin(), terrain.end(),
                                      [&](const paint::TerrainDoc& t) { return t.path == path; });
    if (doc != docs.end() && !doc->saved.empty()) {
        gone[path] = std::exchange(doc->saved, std::string());
    } else if (picture != terrain.end() && !picture->saved.empty()) {
        // Its bytes last read or written stay to compare the file back with.
        picture->saved.clear();
    } else {
        return false;
    }
    unlist(path);
    return true;
}

std::vector<std::string> Workspace::gone_unmarked() const {
    std::vector<std::string> out;
    for (const Doc& d : docs)
        if (!d.saved.empty() && gone_on_disk(d.path)) out.push_back(d.path);
    for (const paint::TerrainDoc& t : terrain)
        if (!t.saved.empty() && gone_on_disk(t.path)) out.push_back(t.path);
    return out;
}

Result<> Workspace::take_disk(const std::string& path, const std::string& disk) {
    const auto index = open_doc(path);
    if (!index) return base::err(index.error());
    end_text_edit();
    take(*index, disk);
    unlist(path);
    return {};
}

}  // namespace studio
