// The battle screen: the map battle's and the custom round's frames on the
// views their screens box, the views made for a battle, and the battle on
// screen. What the frames ask of the screens above goes through `Up`.
#pragma once

#include <optional>
#include <string_view>

#include "ui/battle/view_up.h"
#include "ui/core/frame_context.h"
#include "ui/core/screen.h"

namespace ka::install {
struct KaInstall;
}

namespace ui::battle_view {

// The map battle's frame; the world map without a view or a game.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Battle& shown, Up& up);
// The custom round's frame: a new round (the frame's request), its set-up,
// the main menu, or stay.
std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::CustomBattle& shown,
                            Up& up);

// The view of a map battle not begun yet, and of a custom round (the
// sides' AI from the set-up's session, else the second side's).
void show_unbegun(screens::Battle& shown, rules::battle::Battle&& battle, bool can_retreat);
void show_custom(const std::optional<CustomSetup>& setup, screens::CustomBattle& shown,
                 rules::battle::Battle&& battle);

// The battle's titles again in the install's language.
void retitle(screens::Battle& shown, const ka::install::KaInstall& install,
             std::string_view prefix);
// The battle on screen (the battle's or the custom battle's); none elsewhere.
rules::battle::Battle* current(Screen& screen);

}  // namespace ui::battle_view
