/*
 * Keeps a locked map from texture name to estimated bytes and formats its total and largest
 * entries as one line of text. Separately, it reads the process's resident memory from /proc, with
 * the parsing split off so that it works on any text.
 */
#include "mem_probe.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace mem_probe {
namespace {

std::mutex LOCK;
std::map<std::string, std::uint64_t, std::less<>> TEXTURES;

double megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

std::optional<std::uint64_t> unsigned_decimal(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        // Tests the range before multiplying, since unsigned arithmetic would wrap silently: with
        // v = 1844674407370955161 a digit 5 still fits, and a 6 gives none.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

void set_texture(std::string_view name, std::uint64_t bytes) {
    std::lock_guard lock(LOCK);
    if (bytes == 0) {
        // `std::less<>` lets the view be looked up without building a string; erasing by iterator
        // then needs no key. An unknown name is ignored.
        if (auto it = TEXTURES.find(name); it != TEXTURES.end()) TEXTURES.erase(it);
        return;
    }
    TEXTURES.insert_or_assign(std::string(name), bytes);
}

std::uint64_t textures_total() {
    std::lock_guard lock(LOCK);
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : TEXTURES) total += bytes;
    return total;
}

std::vector<std::pair<std::string, std::uint64_t>> largest(std::size_t n) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    {
        // The lock covers only the copy, so sorting does not hold up `set_texture`.
        std::lock_guard lock(LOCK);
        out.assign(TEXTURES.begin(), TEXTURES.end());
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    if (out.size() > n) out.resize(n);
    return out;
}

std::string texture_text(std::size_t n) {
    auto top = largest(n);
    // Locks a second time, after `largest` has let go, so a texture set in between can count in
    // the total and be absent from the list. The total covers every entry, not just the n listed.
    std::uint64_t total = textures_total();
    std::string out = fmt::format("gpu_tex_est_mb={:.1f} top=[", megabytes(total));
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (i) out += ", ";
        out += fmt::format("{}:{:.1f}", top[i].first, megabytes(top[i].second));
    }
    out += ']';
    return out;
}

std::optional<std::uint64_t> rss_kb_from_status(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() <= 5 || !line.starts_with("VmRSS:")) continue;
        // The second white-space separated word.
        std::size_t i = 0;
        auto word = [&]() -> std::string_view {
            while (i < line.size() && is_blank(line[i])) ++i;
            std::size_t start = i;
            while (i < line.size() && !is_blank(line[i])) ++i;
            return line.substr(start, i - start);
        };
        (void)word();
        // "VmRSS:   2048 kB" gives "2048" here. The first "VmRSS:" line decides: if its number is
        // absent or malformed the answer is none, and later lines are not tried.
        std::string_view second = word();
        if (second.empty()) return std::nullopt;
        return unsigned_decimal(second);
    }
    return std::nullopt;
}

std::optional<float> rss_mb() {
    std::ifstream in("/proc/self/status", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // Files under /proc report a size of 0, so the text is read to the end of the stream instead
    // of by size.
    s << in.rdbuf();
    auto kb = rss_kb_from_status(s.str());
    if (!kb) return std::nullopt;
    return static_cast<float>(*kb) / 1024.0f;
}

}  // namespace mem_probe
