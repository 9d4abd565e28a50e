// Villages and harbours: a village's offer in place of its tribute (the
// question, the answer, the result), the small village window with the
// collected tribute, and the harbour window that hires a ship.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "rules/game/game.h"
#include "rules/records/offer.h"
#include "runtime/local.h"
#include "ui/core/building_view.h"
#include "ui/core/dialog.h"
#include "ui/core/screen.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

// A confirming key went down while the village window was shown.
inline constinit local::Local<bool> VILLAGE_KEY{[] { return false; }};

// What the hero is offered (`result` clear: the Yes/No question) or what
// accepting gave (`result` set).
dialog::Dialog offer_dialog(const rules::game::Game& game, rules::economy::VillageOffer offer,
                            bool result);

// The player's answer of the offer question: accepting applies the offer
// (and queues its result dialog), declining collects the tribute and opens
// the village window; the screen to go to, if any.
std::optional<Screen> answer_offer(rules::game::Game& game, bool accepted,
                                   std::deque<dialog::Dialog>& dialogs, MapSide& map);

// A text line and its colour.
struct Line {
    std::string text;
    gfx::Color colour;
    bool operator==(const Line&) const = default;
};

// The village window's text lines wrapped to 598 s at the text size.
std::vector<Line> village_lines(const rules::game::Game& game, const BuildingView& view,
                                rules::game::LocationIndex at, float s, float size);
// The village window's text box and its two amounts, the window's top left
// at (x, y).
void village_texts(const rules::game::Game& game, const BuildingView& view,
                   rules::game::LocationIndex at, float x, float y, float s, float size,
                   float step);

// The small windows' scale and rectangle for a button art.
struct Popup {
    float s = 0;
    gfx::Rect rect;
    float bw = 0;
    float bh = 0;
};
Popup popup(std::string_view button_art);

// The message slot's notice in its dark box, centred on `centre_x` with its
// top at `top`, at the scale `s`.
void notice_box(const std::string& text, float centre_x, float top, float s);

// The harbour and village windows of the building frame; the same result
// rules as the general window.
std::optional<Screen> harbour_window(Frame& in, BuildingView& view,
                                     std::optional<Screen> events_result,
                                     std::optional<Screen> backdrop_result);
std::optional<Screen> village_window(Frame& in, BuildingView& view,
                                     std::optional<Screen> events_result,
                                     std::optional<Screen> backdrop_result);

}  // namespace ui::building_view
