#include "ui/text/text_probe.h"

#include "base/utf8.h"
#include "ui/core/switches.h"

namespace ui::text_probe {

bool on() {
    return detail::FORCE_ON.slot() || path::PATH.get().has_value();
}

std::string masked(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        base::unicode::next_lossy(text, pos);
        out.push_back('*');
    }
    return out;
}

void record(std::string_view text, float x, float y, float width, float size, float ascent) {
    if (base::unicode::trim(text).empty()) return;
    std::string kept = SECRET.slot() > 0 ? masked(text) : std::string(text);
    LOG.slot().push_back(Drawn{std::move(kept), x, y, width, size, ascent});
}

}  // namespace ui::text_probe
