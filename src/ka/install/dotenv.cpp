#include "ka/install/dotenv.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/regular_file.h"
#include "base/utf8.h"
#include "runtime/diag.h"

namespace ka::install {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view PREFIX = "MORVEK_";

class Process final : public Environment {
  public:
    bool has(const std::string& key) const override { return std::getenv(key.c_str()) != nullptr; }
    void set(const std::string& key, const std::string& value) override {
        ::setenv(key.c_str(), value.c_str(), 1);
    }
};

// The file's text; none for a file that is missing, not a regular file (a
// pipe is never waited on), past DOTENV_CAP or not UTF-8.
std::optional<std::string> read_text(const fs::path& path) {
    auto text = base::read_text(path, DOTENV_CAP);
    if (!text || !base::unicode::is_valid(*text)) return std::nullopt;
    return text;
}

bool quoted_by(std::string_view v, char q) {
    return v.size() >= 2 && v.front() == q && v.back() == q;
}

bool secret_looking(std::string_view key) {
    std::string upper(key);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (std::string_view word : {"TOKEN", "KEY", "SECRET", "PASSWORD", "PASS"}) {
        if (upper.find(word) != std::string::npos) return true;
    }
    return false;
}

// The value with the user name and password of each address in it
// ("scheme://user:pass@host") replaced by "***".
std::string without_credentials(std::string_view v) {
    std::string out;
    std::size_t from = 0;
    for (auto at = v.find("://"); at != std::string_view::npos; at = v.find("://", from)) {
        const std::size_t start = at + 3;
        const std::size_t end = std::min(v.find_first_of("/?#", start), v.size());
        const std::size_t user_end = v.substr(start, end - start).rfind('@');
        out.append(v.substr(from, start - from));
        if (user_end == std::string_view::npos) {
            from = start;
            continue;
        }
        out.append("***");
        from = start + user_end;
    }
    out.append(v.substr(from));
    return out;
}

// In double quotes, backslash and double quote escaped, control characters
// written as escapes.
std::string quoted_form(std::string_view v) {
    std::string out = "\"";
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string shown_path(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    return base::unicode::replace_invalid((ec ? path : canonical).native());
}

void load_file(std::string_view text, Environment& env) {
    while (!text.empty()) {
        const auto lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        const auto a = parse_dotenv_line(line);
        if (!a) continue;
        if (a->key.find('\0') != std::string::npos || a->value.find('\0') != std::string::npos)
            continue;
        if (!a->key.starts_with(PREFIX)) {
            diag::log("  " + a->key + " is not a Morvek variable, not used");
            continue;
        }
        if (env.has(a->key)) {
            diag::log("  " + a->key + " already set, the file's value is not used");
            continue;
        }
        if (secret_looking(a->key)) {
            diag::log("  " + a->key + " set (value not logged)");
        } else {
            diag::log("  " + a->key + "=" + quoted_form(without_credentials(a->value)));
        }
        env.set(a->key, a->value);
    }
}

}  // namespace

Environment& process_environment() {
    static Process PROCESS;
    return PROCESS;
}

std::optional<Assignment> parse_dotenv_line(std::string_view line) {
    line = base::unicode::trim(line);
    if (line.size() > 6 && line.starts_with("export ")) line.remove_prefix(7);
    if (line.starts_with('#')) return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = base::unicode::trim(line.substr(0, eq));
    std::string_view value = base::unicode::trim(line.substr(eq + 1));
    if (quoted_by(value, '\'') || quoted_by(value, '"')) value = value.substr(1, value.size() - 2);
    if (key.empty()) return std::nullopt;
    return Assignment{std::string(key), std::string(value)};
}

std::vector<fs::path> dotenv_candidates(const platform::System& sys) {
    std::vector<fs::path> out = {".env"};
    if (sys.program && sys.program->has_parent_path())
        out.push_back(sys.program->parent_path() / ".env");
    return out;
}

void load_dotenv(const std::vector<fs::path>& candidates, Environment& env) {
    for (const fs::path& path : candidates) {
        const auto text = read_text(path);
        if (!text) continue;
        diag::log(".env: " + shown_path(path));
        load_file(*text, env);
    }
}

void load_dotenv() {
    load_dotenv(dotenv_candidates(), process_environment());
}

}  // namespace ka::install
