#include "studio/reconcile.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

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

// The shortest edit script from a to b over line ids (Myers, greedy,
// with the furthest reaching paths of every round kept for the way back).
std::vector<Op> myers(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(a.size());
    const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(b.size());
    const std::ptrdiff_t max = n + m;
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * max + 3), 0);
    const std::ptrdiff_t off = max + 1;
    // trace[d] holds v[k] for k in -d..d before round d+1.
    std::vector<std::vector<std::ptrdiff_t>> trace;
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
    for (Op op : myers(a, b)) {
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
        std::size_t a_before = 0, b_before = 0;
        for (std::size_t k = 0; k < begin; ++k) {
            if (ops[k].tag != Tag::Ins) ++a_before;
            if (ops[k].tag != Tag::Del) ++b_before;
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
    if (disk == doc->saved || disk == doc->text) {
        doc->saved = disk;
        unlist(path);
        return {};
    }
    const std::size_t index = static_cast<std::size_t>(doc - docs.begin());
    if (typing && typing->first == path) end_text_edit();
    if (!docs[index].is_dirty()) {
        take(index, disk);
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

Result<> Workspace::take_disk(const std::string& path, const std::string& disk) {
    const auto index = open_doc(path);
    if (!index) return base::err(index.error());
    end_text_edit();
    take(*index, disk);
    unlist(path);
    return {};
}

}  // namespace studio
