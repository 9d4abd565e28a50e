// The picked entry's details pane: its picture and title, author, kind,
// version, date, community rating and tested status (as chips on the narrow
// layout, a subtitle on the wide ones), then chapters, languages, why it
// cannot be installed, what it needs, its texts, how it is played and what
// needs it. Drawing only; the pieces that decide what is shown are exposed
// for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "hub/catalog.h"
#include "hub/plan.h"
#include "ui/hub/view.h"

namespace ui::hub_view {

// The outcome of the install check; none for an installed entry.
using Check = std::optional<base::Result<std::vector<std::string>, ::hub::PlanError>>;

// The pane's text sizes on a layout, each whole.
struct DetailsSizes {
    float title = 18;
    float body = 12;
    float about = 14;
    float small = 12;
    float line = 18;
    float about_line = 19;
};
DetailsSizes details_sizes(bool narrow, float u, float t);

struct DetailsIn {
    gfx::Vec2 at;  // the content's top-left, the scroll applied
    float width = 0;
    float height = 0;  // the visible pane's
    float scroll = 0;  // how far the content is scrolled: the pane shows from at.y + scroll
    float u = 1;
    float t = 1;
    bool narrow = false;
    DetailsSizes sizes;
    gfx::Color text{0.85f, 0.8f, 0.68f, 1.0f};
    Check check;
    bool installed = false;
    std::vector<std::string> needed_by;
};

// Draws the entry's details; the content's height.
float details(const HubView& view, const ::hub::Entry& entry, const DetailsIn& in);

struct Chip {
    std::string label;
    gfx::Color color;
    bool operator==(const Chip&) const = default;
};
// The narrow head's chips: kind, version, date, rating, status.
std::vector<Chip> chips(const ::hub::Entry& entry, gfx::Color text);
// The chips' rows, filled greedily within `width`, as counts of chips.
std::vector<std::size_t> chip_rows(const std::vector<float>& widths, float width, float gap);

// A chip's label as drawn: shadowed at its size when it fits, else at the
// fitted size (down to max(0.7·size, 9)) cut with an ellipsis, unshadowed.
struct ChipLabel {
    std::string text;
    float size = 0;
    bool shadow = true;
    bool operator==(const ChipLabel&) const = default;
};
ChipLabel chip_label(std::string_view label, float width, float size);

// The wide head's second and third lines.
std::string subtitle(const ::hub::Entry& entry);
std::string rating_line(const ::hub::Rating& rating);

// One piece of the tail below the head, in the order drawn.
struct TailItem {
    enum class Kind : std::uint8_t {
        Chapters,
        Languages,
        InstallError,
        Needs,        // the "Needs:" heading
        Requirement,  // one required item with its mark
        Separator,    // narrow only
        About,
        PostHeading,
        Post,  // the author's post
        HowPlayed,
        MapsNote,
        NeededBy,
    };
    Kind kind = Kind::Chapters;
    std::string text;
    gfx::Color color;
    bool operator==(const TailItem&) const = default;
};
std::vector<TailItem> tail(const HubView& view, const ::hub::Entry& entry, const DetailsIn& in);

}  // namespace ui::hub_view
