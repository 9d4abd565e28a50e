#include "ui/bench/device.h"

#include <fstream>
#include <sstream>

namespace ui::bench {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? '\'' : c;
    out += '"';
    return out;
}

std::optional<std::string> os_name_from(std::string_view text) {
    constexpr std::string_view KEY = "PRETTY_NAME=";
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() < 12 || !line.starts_with(KEY)) continue;
        std::string_view rest = line.substr(KEY.size());
        while (rest.starts_with('"')) rest.remove_prefix(1);
        while (rest.ends_with('"')) rest.remove_suffix(1);
        return std::string(rest);
    }
    return std::nullopt;
}

std::string os_name() {
    std::ifstream in("/etc/os-release", std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto name = os_name_from(text.str())) return *name;
    }
    return "linux";
}

}  // namespace ui::bench
