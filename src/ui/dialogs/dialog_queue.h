// The app's queue of modal dialogs in the frame: the interrupted-session
// offer, the first-showing cue, the head dialog drawn and answered (or
// answered without drawing in trailer runs) and the defeat after the hero's
// army falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/core/dialog.h"
#include "ui/core/screen.h"
#include "ui/core/trailer.h"

namespace rules::game {
struct Game;
}

namespace ui {
struct AppContext;
}
namespace ui::assets {
class Assets;
}

namespace ui::dialog_queue {

// Answer codes of a drawn dialog.
inline constexpr std::uint8_t CLOSE = 0;
inline constexpr std::uint8_t YES = 1;
inline constexpr std::uint8_t NO = 2;
inline constexpr std::uint8_t LOAD_LAST = 3;
inline constexpr std::uint8_t NO_ANSWER = 4;

// The defeat dialog is due this long after the army fell.
inline constexpr double DEFEAT_DELAY = 0.25;

// Once per install: a session marker left behind offers the interrupted
// game; the marker goes as the offer is made.
void offer_continue(AppContext& app);

// On the world map while the map view has shows to finish.
bool held(AppContext& app);
// The dialog may show now.
bool due(const dialog::Dialog& d, double now);

// The head dialog's first-showing cue: the event chord for an event window
// or a chiming dialog, else the panel cue.
void first_cue(AppContext& app);

// The trailer's answer to a dialog it does not show; event windows that are
// questions or offers are answered (and logged) by the trailer seam.
std::uint8_t trailer_answer(AppContext& app, const dialog::Dialog& d,
                            const trailer::Config& config);

// The head dialog drawn and answered, then the game's unshown windows; the
// next screen any answer gives.
std::optional<Screen> show_head(AppContext& app);

// Acts on the answer of a dialog taken out of the queue; a next screen
// already in `next` wins.
void answer(AppContext& app, const dialog::Dialog& d, std::uint8_t code,
            std::optional<Screen>& next);

// The defeat of the running game. It offers the newest save, but not in the
// editor's test play: that game is never saved, so its newest save is always
// another game's.
dialog::Dialog defeat(const AppContext& app);

// With no next screen, off the battle and the end screens: a fallen army
// queues the defeat dialog, due DEFEAT_DELAY from now.
void fallen_army(AppContext& app, const std::optional<Screen>& next);

}  // namespace ui::dialog_queue

namespace ui::ka_font {

// Draws the head dialog's content with the program's legacy metrics (and the
// body face while the older game's fonts are in use); its answer code.
std::uint8_t with_legacy_metrics(dialog::Dialog& d, assets::Assets& assets,
                                 rules::game::Game* game);

}  // namespace ui::ka_font
