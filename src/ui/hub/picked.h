// The picked entry's picture and actions: the picture key and its cached or
// fetched texture, the Install, Update and Remove buttons as the entry's
// state allows them, and the start of their jobs. UI thread only; every job
// and the picture download run on threads of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "hub/catalog.h"
#include "ui/hub/layout.h"
#include "ui/hub/view.h"

namespace ui::hub_view {

// "id:sha256" of the entry's picture, else of its preview; the bare id
// without either.
std::string picture_key(const ::hub::Entry& entry);
// The file shown: the picture before the preview.
const ::hub::FileRef* picture_file(const ::hub::Entry& entry);

// Keeps `preview` on the entry's picture: a new key takes the cached file
// or starts the picture job; the job's answer loads the texture, or logs why
// there is none.
void ensure_preview(HubView& view, const ::hub::Entry& entry);

// The megabytes of a byte count, one decimal and a point.
std::string megabytes(std::uint64_t bytes);

// One action button of the bottom bar.
struct Action {
    enum class Kind : std::uint8_t { Install, Update, Remove };
    Kind kind = Kind::Install;
    std::string label;
    bool enabled = false;
    bool operator==(const Action&) const = default;
};

// The entry's buttons in the bar's order, left to right.
std::vector<Action> actions(const HubView& view, const ::hub::Entry& entry, bool narrow);

// The pane's rectangle: the list's place on the narrow layout, right of the
// list on the wide ones.
gfx::Rect pane_rect(const Layout& layout, gfx::Rect inner);
// The action buttons' width.
float action_width(const Layout& layout);

// The picked entry's pane and its buttons in the bar: the picture kept on
// the entry, the details scrolled (the scroll reset on a new pick), and a
// click starting the button's job.
void picked_pane(HubView& view, const ::hub::Entry& entry, const Layout& layout, gfx::Rect inner);

}  // namespace ui::hub_view
