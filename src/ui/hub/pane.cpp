/*
 * Small helpers shared by the hub's panes: they turn an entry's kind and status into translated
 * text, a PNG file into a texture, and draw the hint in the search field. They keep no state, and
 * text is translated on each call, so a change of language shows the next time they are asked.
 */
#include "ui/hub/pane.h"

#include <vector>

#include "base/regular_file.h"
#include "gfx/image.h"
#include "hub/previews.h"
#include "runtime/i18n.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"

namespace ui::hub_view {

// Mod leaves the switch for the last return, so a value outside the enum also reads as a mod.
std::string kind_name(hub::Kind kind) {
    switch (kind) {
        case hub::Kind::Map:
            return std::string(i18n::tr("Map"));
        case hub::Kind::Campaign:
            return std::string(i18n::tr("Campaign"));
        case hub::Kind::Mod:
            break;
    }
    return std::string(i18n::tr("Mod"));
}

// The note goes into the text only for Partial and Broken; the other two states leave it out.
StatusLine status_line(const hub::Entry& entry) {
    const std::string note(entry.status_note.get(i18n::lang()));
    switch (entry.status) {
        case hub::Status::Full:
            return {std::string(i18n::tr("Works fully")), {0.55f, 0.88f, 0.45f, 1.0f}};
        case hub::Status::Partial:
            return {i18n::fill(i18n::tr("Works partly: {note}"), {{"note", note}}),
                    {1.0f, 0.82f, 0.42f, 1.0f}};
        case hub::Status::Broken:
            return {i18n::fill(i18n::tr("Does not start: {note}"), {{"note", note}}),
                    {1.0f, 0.33f, 0.25f, 1.0f}};
        case hub::Status::Unknown:
            break;
    }
    return {std::string(i18n::tr("Not checked yet")), {0.85f, 0.8f, 0.68f, 1.0f}};
}

// Any failed step gives none without saying which, so a caller that wants a reason in the log has
// to write its own.
std::optional<gfx::Texture> load_texture(const std::filesystem::path& path) {
    const auto bytes = base::read_regular<std::vector<std::uint8_t>>(path, hub::PREVIEW_CAP);
    if (!bytes) return std::nullopt;
    auto image = gfx::decode_png(*bytes);
    if (!image) return std::nullopt;
    return gfx::Texture::from_image(*image);
}

bool placeholder_shown(std::string_view search, bool focused) {
    return search.empty() && !focused;
}

// Puts the baseline 0.35 of the text size under the field's middle to centre the letters: a field
// at y 100, 30 high, with size 15 gives 120.25. The text keeps 8 units clear on each side.
void search_placeholder(gfx::Rect field, float size, float u, bool mobile) {
    ka_font::legacy_metrics_if(mobile, [&] {
        widgets::text_fit(i18n::tr("Search…"), field.x + 8 * u,
                          field.y + field.h / 2 + 0.35f * size, field.w - 16 * u, size,
                          {0.85f, 0.8f, 0.68f, 0.7f});
    });
}

}  // namespace ui::hub_view
