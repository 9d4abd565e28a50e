// The main menu's promotion: one picture with its text beside the menu,
// placed on the four screen shapes so that it never covers the ovals; a
// click opens its link and reports the placement.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "ui/menu/main_menu.h"

namespace ui::main_menu {

// The promotion as the menu draws it (the hub's promo record, handed in by
// the shell).
struct PromoView {
    std::string_view url;
    std::string_view tag;
    std::string_view caption_ru;
    std::string_view caption_en;
    gfx::Texture picture;
};

inline constexpr std::string_view PLACE_DESKTOP = "game-desktop";
inline constexpr std::string_view PLACE_UPRIGHT = "game-phone-upright";
inline constexpr std::string_view PLACE_SIDEWAYS = "game-phone-sideways";

// The text in the interface language; the other when that one is empty.
std::string_view promo_text(const PromoView& promo, bool russian);

struct PromoLine {
    std::string text;
    float x = 0.0f;
    float baseline = 0.0f;
};
struct PromoPlacement {
    gfx::Rect picture;
    std::vector<PromoLine> lines;
    float size = 0.0f;  // the text size
    gfx::Rect button;   // text and picture
    std::string_view place;
};

// The bottom limit: just above the version label, and 22 k above the
// update line while an installed update waits for the next start.
float promo_bottom(const Frame& f, float row_y, bool update_waiting,
                   const std::optional<UprightMenu>& layout);

// The placements; `aspect` is the picture's height over its width. None
// when there is too little room.
PromoPlacement desktop_promo(const Frame& f, float v, std::string_view text, float aspect);
std::optional<PromoPlacement> sideways_promo(const Frame& f, float v, std::string_view text,
                                             float aspect);
PromoPlacement upright_promo(const Frame& f, float v, std::string_view text, float aspect);
std::optional<PromoPlacement> upright_beside(const Frame& f, float v, std::string_view text,
                                             float aspect);
// The placement of this screen shape.
std::optional<PromoPlacement> place_promo(const Frame& f, float v, std::string_view text,
                                          float aspect);

// The picture stretched over the rectangle, outlined inside its edge.
void promo_picture(const gfx::Texture& picture, gfx::Rect rect, float k, bool hot);
// The whole block's button: a click queues the button cue, opens the link
// and reports it to telemetry while that runs. Hot: hovered or pressed.
bool promo_pointer(gfx::Rect rect, std::string_view url, std::string_view tag,
                   std::string_view place, Services& services);

// The promotion step of the main menu's frame.
void promotion(const PromoView& promo, float row_y, bool update_waiting, Services& services);

}  // namespace ui::main_menu
