/*
 * Turns option rows into what a settings window needs: the tabs and their rows, whether a row is
 * visible, its label, value, help and kind, and what a click or a slider move does. The functions
 * are stateless switches over Row. They read or edit the Settings passed in, and reach the cloud,
 * telemetry, minimap and depth download through services(). toggle_field is the shared base for
 * plain on/off rows, and active_tune picks the camera values that the sliders work on. Reading and
 * writing code for a row come in pairs, so a change to one side usually needs the same change on
 * the other.
 */
#include "ui/menu/options/options_rows.h"

#include <fmt/format.h>

#include <cmath>

#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/display_mode.h"
#include "ui/display/display_scale.h"
#include "ui/display/quality_preset.h"
#include "ui/draw/map_scale.h"
#include "ui/input/keymap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_services.h"
#include "ui/menu/options/options_state.h"

namespace ui::main_menu {

namespace {

using audio::Settings;

// The macro list is expanded with each row turned into a string, so the table follows the order of
// MORVEK_OPTION_ROWS. name() indexes it by the numeric value of a Row, which works as long as the
// enum keeps that same order.
constexpr std::array<std::string_view, ROW_COUNT> NAMES = {
#define MORVEK_ROW_NAME(name) #name,
    MORVEK_OPTION_ROWS(MORVEK_ROW_NAME)
#undef MORVEK_ROW_NAME
};

// Casts without a range check, so the bounds given to run() have to be real row numbers.
constexpr Row at(int i) {
    return static_cast<Row>(i);
}

// Builds a list of consecutive rows at compile time with both ends included: run<51, 61>() yields
// 11 rows, which is why the size is To - From + 1.
template <int From, int To>
constexpr std::array<Row, To - From + 1> run() {
    std::array<Row, To - From + 1> out{};
    for (int i = From; i <= To; ++i) out[std::size_t(i - From)] = at(i);
    return out;
}

// The bounds are plain row numbers, not names. Inserting, removing or moving a row in the enum
// shifts what this range covers, and the compiler will not object, so the ranges here have to be
// checked after such a change. The same holds for SCREEN_ROWS and CLOUD_ROWS.
constexpr auto MAP_ROWS = run<0, 41>();
// Named one by one, so the order here is free of the enum's order. A new battle row has to be
// added by hand to appear in this list.
constexpr std::array<Row, 9> BATTLE_ROWS = {
    Row::AiStrength,    Row::Impossible, Row::WideFront,       Row::WalkSpeed, Row::AnimSpeed,
    Row::KeepFormation, Row::MaxGuard,   Row::ArmyArrangement, Row::HitShake};
constexpr auto SCREEN_ROWS = run<51, 61>();
// Being listed does not make a row visible: Chronicle is here, yet shown() answers false for it.
constexpr std::array<Row, 14> OTHER_ROWS = {
    Row::Keys,      Row::Updates,      Row::ImportOldSaves,  Row::Chronicle,     Row::SendLog,
    Row::Summary,   Row::BatterySaver, Row::RecordGame,      Row::DebugMode,     Row::Bench,
    Row::Telemetry, Row::TelemetryId,  Row::TelemetryDelete, Row::TelemetryNewId};
// shown() treats every row numbered from CloudSaves upwards as a cloud row, so this range and that
// test have to be kept in step.
constexpr auto CLOUD_ROWS = run<77, 84>();

// Compares with a tolerance of 0.001, because a float that went through arithmetic or storage may
// not equal its literal exactly. The steps in the cycles below are at least 0.25 apart, so two of
// them can't both match.
bool near(float a, float b) {
    return std::fabs(a - b) < 0.001f;
}

// Copies the view into an owned string, so the functions that return labels hand out text that
// does not depend on the lifetime of its source.
std::string text(std::string_view s) {
    return std::string(s);
}

std::string on_off(bool on) {
    return text(on ? i18n::tr("On") : i18n::tr("Off"));
}

std::string yes_no(bool yes) {
    return text(yes ? i18n::tr("Yes") : i18n::tr("No"));
}

// The next of a cycle of floats; any value off it goes to `off`.
float next_float(float value, std::initializer_list<float> cycle, float off) {
    // With the cycle 1.0, 0.75, 0.5 a value of 0.75 gives 0.5, and 0.5 wraps to 1.0 through the
    // modulo. A value of 0.6 matches nothing and falls through to `off`.
    const float* v = cycle.begin();
    for (std::size_t i = 0; i < cycle.size(); ++i)
        if (near(value, v[i])) return v[(i + 1) % cycle.size()];
    // Reached for a value that is not on the cycle, such as one set outside this row, so a single
    // click brings it back onto a known step.
    return off;
}

// Steps to the next enumerator and wraps at the end: with a count of 3, value 2 gives (2 + 1) % 3
// = 0. This needs enumerators numbered 0 to count - 1 without gaps. The counts are literals at the
// call sites, so adding an enumerator means raising the count there, or the new value can't be
// reached by clicking.
template <class E>
E next_enum(E value, std::size_t count) {
    return static_cast<E>((static_cast<std::size_t>(value) + 1) % count);
}

// The view as one of four: 0 Flat, 1 2.5D, 2 Third person, 3 First person.
int view_of(const Settings& s) {
    // The order of the tests matters, as lower flags are ignored once a higher one is off: with
    // map_tilt false the view is Flat even if map_first_person and map_eyes are still set. Note
    // that map_first_person alone means the third-person camera; it takes map_eyes as well to look
    // through the hero's eyes.
    if (!s.map_tilt) return 0;
    if (!s.map_first_person) return 1;
    return s.map_eyes ? 3 : 2;
}

// The inverse of view_of. It writes all three flags together so no stale one survives a change:
// view 2 gives tilt on, first_person on, eyes off, and view 0 clears all three.
void set_view(Settings& s, int view) {
    s.map_tilt = view != 0;
    s.map_first_person = view >= 2;
    s.map_eyes = view == 3;
}

// The stored quality is optional. While it is unset, the device decides: Medium on touch, High
// otherwise. Both row_value and row_click go through here, so a click steps on from the word the
// player sees.
lights::Quality light_quality_shown(const Settings& s, bool touch) {
    if (s.map_light_quality) return *s.map_light_quality;
    return touch ? lights::Quality::Medium : lights::Quality::High;
}

// Takes the raw number so that light quality and water quality can share the words. It relies on
// both enums counting downwards from the best: 0 is High, 1 is Medium, and anything above reads as
// Low.
std::string quality_word(std::uint8_t q) {
    switch (q) {
        case 0:
            return text(i18n::tr("High"));
        case 1:
            return text(i18n::tr("Medium"));
        default:
            return text(i18n::tr("Low"));
    }
}

// Folds two flags into one number: 0 for neither, 1 for the horizon, 2 for the globe. The globe is
// tested first, so it wins if both flags are set.
std::uint8_t far_stored(const Settings& s) {
    return s.map_globe ? 2 : s.map_horizon ? 1 : 0;
}

// The corners are numbered counterclockwise from the top right, and any number above 2 reads as
// bottom right. The step in row_click depends on this numbering.
std::string corner_label(std::uint8_t corner) {
    switch (corner) {
        case 0:
            return text(i18n::tr("Top right"));
        case 1:
            return text(i18n::tr("Top left"));
        case 2:
            return text(i18n::tr("Bottom left"));
        default:
            return text(i18n::tr("Bottom right"));
    }
}

// max_ai has to be tested first: row_click sets expert_ai together with it, so the other order
// would show Maximum as Improved.
std::string ai_label(const Settings& s) {
    if (s.max_ai) return text(i18n::tr("Maximum (Morvek)"));
    if (expert_ai(s)) return text(i18n::tr("Improved"));
    return text(i18n::tr("As in the original"));
}

// Asks the service anew at each call, so the percentage moves as the label is drawn again. A
// status other than 1, 2 or 3 reads as not yet downloaded and offers the download; after a failure
// the row can be clicked again, as row_click calls depth_start whatever the status.
std::string depth_label() {
    OptionServices& sv = services();
    switch (sv.depth_status()) {
        case 1:
            return i18n::fill(i18n::tr("Downloading {percent}%"),
                              {{"percent", std::to_string(sv.depth_percent())}});
        case 2:
            return text(i18n::tr("Download failed"));
        case 3:
            return text(i18n::tr("Installed"));
        default:
            return text(i18n::tr("Download (50 MB)"));
    }
}

// Maps a row to the bool behind it, or to null when the row is not a plain on/off setting. kind,
// row_value and row_click all consult it, so adding a case here is enough to make a row a toggle
// that shows On or Off and flips on a click. The pointer leads into the Settings passed in and
// lives no longer than they do.
bool* toggle_field(Row row, Settings& s) {
    switch (row) {
        case Row::TwoFingerTurn:
            return &s.map_twist;
        case Row::AutoTurn:
            return &s.map_auto_turn;
        case Row::MapEdge:
            return &s.map_extended;
        case Row::SteadyBrightness:
            return &s.map_steady;
        case Row::GroundBlend:
            return &s.map_ground_blend;
        case Row::LiveWater:
            return &s.map_live_water;
        case Row::Weather:
            return &s.map_weather;
        case Row::CloudShadows:
            return &s.map_cloud_shadows;
        case Row::LivingMap:
            return &s.map_living;
        case Row::Holiday:
            return &s.map_holiday;
        case Row::Snowfall:
            return &s.map_snowfall;
        case Row::MapBattles:
            return &s.battle_marks;
        case Row::ArmyList:
            return &s.army_list;
        case Row::LeaderName:
            return &s.leader_caption;
        case Row::KeepFormation:
            return &s.keep_formation;
        case Row::MaxGuard:
            return &s.max_guard;
        case Row::HitShake:
            return &s.hit_shake;
        case Row::LargeWindows:
            return &s.large_windows;
        case Row::CrtCurve:
            return &s.crt_curve;
        case Row::Summary:
            return &s.chronicle_summary;
        case Row::BatterySaver:
            return &s.battery_saver;
        case Row::RecordGame:
            return &s.record_game;
        case Row::DebugMode:
            return &s.debug_mode;
        // Null is an ordinary answer here. Telemetry and CloudSaves also end up here although they
        // are toggles, because their state is not a bool inside Settings; they have their own
        // cases in kind, row_value and row_click.
        default:
            return nullptr;
    }
}

// Both ends are included. For the pitch, the values are whole degrees held as floats.
struct Range {
    float low;
    float high;
};

// The one source of the pitch limits for both slider_state and slider_set, so a knob's position
// and the value it sets agree. The help text for CameraPitch repeats these numbers in words and
// has to be changed along with them.
Range pitch_range(bool first) {
    return first ? Range{-5.0f, 30.0f} : Range{5.0f, 60.0f};
}

}  // namespace

// Gives the row's identifier as spelled in the code, not a translated label; for that see
// row_label. The view points into a static table and stays valid. There is no bounds check, so the
// row has to be a real one.
std::string_view name(Row row) {
    return NAMES[static_cast<std::size_t>(row)];
}

std::string tab_label(Group group) {
    switch (group) {
        case Group::Map:
            return text(i18n::tr("Map"));
        case Group::Battle:
            return text(i18n::tr("Game and battle"));
        case Group::Screen:
            return text(i18n::tr("Screen"));
        case Group::Other:
            return text(i18n::tr("Other"));
        case Group::Cloud:
            return text(i18n::tr("Cloud"));
        case Group::General:
            return text(i18n::tr("General settings"));
    }
    // Reached only by a value outside the enumerators handled above, which gives an empty label.
    return {};
}

std::vector<Group> tabs() {
    std::vector<Group> out = {Group::General, Group::Map, Group::Battle, Group::Screen,
                              Group::Other};
    // Cloud is added last and only where the service allows it, so the positions of the other tabs
    // do not depend on it.
    if (services().cloud_allowed()) out.push_back(Group::Cloud);
    return out;
}

// The match is exact and case-sensitive. An unknown or empty name falls back to General, which
// tabs() always includes. "cloud" is accepted without asking whether the tab is on offer.
Group group_from_name(std::string_view t) {
    if (t == "map") return Group::Map;
    if (t == "battle") return Group::Battle;
    if (t == "screen") return Group::Screen;
    if (t == "other") return Group::Other;
    if (t == "cloud") return Group::Cloud;
    return Group::General;
}

// Lists a tab's rows in display order without filtering; a caller still has to ask shown() about
// each. The spans point at the static arrays above, so they can be kept.
std::span<const Row> rows_of(Group group) {
    switch (group) {
        case Group::Map:
            return MAP_ROWS;
        case Group::Battle:
            return BATTLE_ROWS;
        case Group::Screen:
            return SCREEN_ROWS;
        case Group::Other:
            return OTHER_ROWS;
        case Group::Cloud:
            return CLOUD_ROWS;
        // General has no rows in this table, so it yields an empty span rather than an error.
        case Group::General:
            break;
    }
    return {};
}

// All three flags are required, which matches view_of giving 3. Testing map_eyes alone would be
// wrong, since it can remain set while the view is flat.
bool first_person_view(const Settings& s) {
    return s.map_tilt && s.map_first_person && s.map_eyes;
}

// Each of the two cameras keeps its own tune, so adjusting one leaves the other as it was. Any
// view other than first person, Flat and 2.5D included, resolves to the third-person tune. The
// reference points into s, and a change of view afterwards does not redirect it.
view25::CameraTune& active_tune(Settings& s) {
    return first_person_view(s) ? s.map_first_tune : s.map_third_tune;
}

// The read-only twin; its condition has to stay the same as above, or the sliders would show one
// camera and edit the other.
const view25::CameraTune& active_tune(const Settings& s) {
    return first_person_view(s) ? s.map_first_tune : s.map_third_tune;
}

// Decides visibility from the current settings, so one click can make other rows appear or vanish.
// Hiding a row does not touch its stored value, which is back when the row returns.
bool shown(Row row, const Settings& s) {
    const bool tilt = s.map_tilt;
    // True for third person and first person, false for Flat and 2.5D. The curve and camera rows
    // have no effect to show without such a camera.
    const bool camera = tilt && s.map_first_person;
    switch (row) {
        case Row::SpriteSize:
        case Row::TwoFingerTurn:
            return tilt;
        case Row::FarGround:
        case Row::CurveStart:
        case Row::CurveStrength:
        case Row::CameraHeight:
        case Row::CameraPitch:
        case Row::CameraFov:
        case Row::CurveReset:
            return camera;
        case Row::AutoTurn:
            // Following the hero is a matter for the third-person camera, so the row goes away in
            // first person.
            return camera && !s.map_eyes;
        case Row::SteadyBrightness:
        case Row::Shadows:
        case Row::LightQuality:
            // With the light off, its brightness, shadows and quality have nothing to act on. The
            // cycle length and the fixed hour below are narrower still, each tied to its one mode.
            return s.map_light != daylight::LightMode::Off;
        case Row::LightCycle:
            return s.map_light == daylight::LightMode::Cycle;
        case Row::LightHour:
            return s.map_light == daylight::LightMode::Fixed;
        case Row::WaterRate:
        case Row::WaterQuality:
            return s.map_live_water;
        case Row::DepthModel:
            // Since && stops early, the service is asked only when the map is tilted.
            return tilt && services().depth_wanted();
        case Row::BottomBar:
            // Needs a display density above zero and a screen that is not taller than wide. An
            // exactly square screen still counts as wide and shows the row.
            return display::DP.load() > 0 && !(frame_state::screen_h() > frame_state::screen_w());
        case Row::Orientation:
        case Row::Chronicle:
            // These two stay hidden in all circumstances, yet their labels, values and clicks are
            // still handled by the other functions.
            return false;
        default:
            // Compares numbers, so any row placed after CloudSaves in the enum becomes a cloud row
            // and disappears where the cloud is not allowed. A general row has to go before it.
            if (static_cast<int>(row) >= static_cast<int>(Row::CloudSaves))
                return services().cloud_allowed();
            return true;
    }
}

// Gives the translated help for a row, or nullopt for rows without one. Most cases only point t at
// a text, which is copied into an owned string at the end. The ranges quoted in these texts are
// plain words, so a change to a slider's limits has to be repeated here.
std::optional<std::string> help_text(Row row) {
    std::string_view t;
    switch (row) {
        case Row::GraphicsQuality:
            t = i18n::tr(
                "Original: as the original game, with no new effects. Sets the map's resolution, "
                "light, shadows, mist, water, weather and animation at once. Custom: when "
                "something was changed by hand.");
            break;
        case Row::MapZoom:
            t = i18n::tr(
                "The zoom the map plays at. The wheel steps away from it and the 0 key comes back "
                "to it; locked, the map always shows it.");
            break;
        case Row::MapView:
            t = i18n::tr(
                "Third person: the camera behind the hero's back. First person: the view through "
                "the hero's eyes.");
            break;
        case Row::FarGround:
            t = i18n::tr(
                "Up: the far ground rolls up to a top-down map. Horizon: the ground curves down "
                "like the earth's horizon, with the sky above it. Globe: the ground curves away on "
                "every side, like a small planet.");
            break;
        case Row::AutoTurn:
            t = i18n::tr(
                "Camera follows the hero: the camera turns by itself to where the hero walks.");
            break;
        case Row::CurveStart:
            t = i18n::tr(
                "Curve start: how much ground in front of the hero stays flat before it starts to "
                "bend.");
            break;
        case Row::CurveStrength:
            t = i18n::tr(
                "Curve strength: how fast the ground bends up, down or around (the Globe).");
            break;
        case Row::CameraHeight:
            // The row has two units, matching slider_state: a percentage in third person and cells
            // in first person.
            t = i18n::tr(
                "Camera height: for the third person, how far and high the camera stands behind "
                "the hero (100% is as before); for the first person, the eyes' height above the "
                "ground in cells (0.70 is as before).");
            break;
        case Row::CameraPitch:
            t = i18n::tr(
                "Camera tilt: the angle the view looks down at. Third person 5 to 60 degrees; "
                "first person -5 (up) to 30.");
            break;
        case Row::CameraFov:
            t = i18n::tr(
                "Field of view: how much is seen across the frame's height, 35 to 90 degrees. "
                "Wider shows more ground, and the edges bend more.");
            break;
        case Row::MapEdge:
            t = i18n::tr(
                "Off: past the map's edges is black, as in the original. On: a short stretch of "
                "ground goes on past the edges, then thickens into the same black fog as the "
                "unexplored map.");
            break;
        case Row::Lighting:
            t = i18n::tr("Morvek's: the map's light follows the time of day. Style only.");
            break;
        case Row::SteadyBrightness:
            t = i18n::tr(
                "Morvek's: the time of day changes the light's colour, not the map's brightness: "
                "at night the map does not darken, at noon it does not glare. Style only.");
            break;
        case Row::Shadows:
            t = i18n::tr(
                "Morvek's: Painted keeps the original's shadows; From the sun removes them, and "
                "every building, tree and rock casts its own shadow that turns and lengthens with "
                "the hour.");
            break;
        case Row::LightQuality:
            t = i18n::tr(
                "Morvek's: high lights up to eight buildings and figures' torches: their shadows "
                "and the glowing windows; medium up to four; low keeps the warm glows only. The "
                "default is high on the desktop, medium on a phone.");
            break;
        case Row::MapAnim:
            t = i18n::tr(
                "Map animation: On moves everything on the map. Near only: the movement stops "
                "when the map is zoomed out. Off: the map stays still, less load on the graphics "
                "card.");
            break;
        case Row::GroundBlend:
            t = i18n::tr(
                "Smooth transitions between the ground's cells. Turn it off on weak phones: the "
                "map draws faster, but the edges of roads and fields become stepped.");
            break;
        case Row::NaturalGround:
            t = i18n::tr(
                "Morvek's: uneven edges of fields, shores and roads; Strong also tints the "
                "meadows, adds a fine grain and turns roads into winding paths. Only the look: "
                "cells, passability and water stay the same. Does not work without «Ground "
                "blending».");
            break;
        case Row::MapDecor:
            t = i18n::tr(
                "Morvek's: grass, flowers, reeds by the water and bushes at the forest's edge, "
                "from the game's own sprites. Only the look: nothing is written into the map and "
                "nothing blocks the way.");
            break;
        case Row::Mist:
            t = i18n::tr(
                "Morvek's: none is the original's black fog of war; Simple is a plain mist; "
                "Clouds drifts soft clouds over the unexplored land; Billows is a rolling mist, "
                "heavier on weak devices. Style only.");
            break;
        case Row::LiveWater:
            t = i18n::tr(
                "Morvek's: the water ripples, foam runs along the shores, rivers flow and ships "
                "leave a wake. Style only.");
            break;
        case Row::Weather:
            t = i18n::tr(
                "Morvek's: weather by the land: snow on snow and ice, rain on swamps and "
                "lowlands, heat haze over deserts, ash over fire lands, cloud shadows everywhere. "
                "Style only.");
            break;
        case Row::CloudShadows:
            t = i18n::tr(
                "Morvek's: soft cloud shadows drift slowly over the map, and faster, about three "
                "times, while game time runs. Black, not blue; none at night. Without «Map "
                "animation» they stand still.");
            break;
        case Row::LivingMap:
            t = i18n::tr(
                "Morvek's: smoke rises from chimneys, flags wave, birds cross the sky. Style "
                "only.");
            break;
        case Row::Holiday:
            t = i18n::tr(
                "Morvek's: snow on the land, roofs and trees, frozen water, snowfall, garlands "
                "and festive hats on the heroes, and a Christmas menu theme from the Hub. Style "
                "only.");
            break;
        case Row::Snowfall:
            t = i18n::tr(
                "Morvek's: the falling snow of the holiday look on the map and in the menu, and "
                "the weather's snow. Off makes the map and the menu lighter on phones; the snow "
                "on the land stays. Style only.");
            break;
        case Row::DepthModel:
            t = i18n::tr(
                "Morvek's: buildings from mods that bring their own art stand in 2.5D on their "
                "own ground too. The model (Depth Anything V2 Small, Apache-2.0) is downloaded "
                "once, about 50 MB, and runs on this device.");
            break;
        case Row::AiStrength:
            t = i18n::tr(
                "Maximum: before each move the enemy of your battles weighs every move and "
                "answer ahead and plays each out to the end of the battle. Maximum is a Morvek "
                "rule: the mark will carry the letter M.");
            break;
        case Row::Impossible:
        case Row::WideFront:
            // Shared by both rows through the fallthrough above.
            t = i18n::tr("A setting of KA itself. It does not affect the run's mark.");
            break;
        case Row::ArmyArrangement:
            t = i18n::tr(
                "Clicks: the first click picks a unit or an item, the second places it. "
                "Dragging: a click selects a unit, and a click on an empty cell places the "
                "selected one; units and items are also moved by dragging. Both: clicks and "
                "dragging at once.");
            break;
        case Row::HitShake:
            t = i18n::tr(
                "Morvek's: a short shake of the battlefield when a unit takes a hit. Stronger on "
                "a heavy hit and when a unit dies. Style only.");
            break;
        case Row::MenuFrame:
            t = i18n::tr(
                "Stretched: the menu's picture is stretched over the whole screen, as before. "
                "Cropped: the picture keeps its proportions and fills the screen; what does not "
                "fit is cut off.");
            break;
        case Row::CrtEffect:
            t = i18n::tr(
                "An old monitor's look over the whole screen: scanlines, a soft glow and darker "
                "edges. Quality: Fast for weak phones, High adds a glow around bright areas.");
            break;
        case Row::Language:
            // Returned at once instead of through t: the text is assembled at run time with the
            // key now bound to the Language action, and a view would need something else to keep
            // it alive. It also means the hint follows a rebound key.
            return i18n::fill(
                i18n::tr("Language ({key}). Morvek's own texts exist in English and Russian "
                         "only: with another language the game's texts (units, items, spells, "
                         "its windows) are in it, the rest in English."),
                {{"key", keymap::display(keymap::key(keymap::Action::Language))}});
        case Row::Updates:
            // The wording depends on the platform: with a display density above zero it describes
            // Ask and Off, and otherwise it describes Always as well.
            t = display::DP.load() > 0
                    ? i18n::tr(
                          "Ask: at start a newer version is offered in a window. Off: Morvek does "
                          "not check for updates.")
                    : i18n::tr(
                          "Ask: a newer release is offered in a window. Always: it is downloaded "
                          "and starts the next time. The check never holds up the game.");
            break;
        case Row::Summary:
            t = i18n::tr(
                "Morvek's: after a map ends or the hero falls, a page sums up the map: the "
                "route, battles, highlights and totals.");
            break;
        case Row::BatterySaver:
            t = i18n::tr(
                "When nothing moves on the map, the game draws new frames rarely, to save the "
                "battery.");
            break;
        case Row::RecordGame:
            t = i18n::tr(
                "Records the game, so it can be watched later as a replay. Takes almost no "
                "space.");
            break;
        case Row::DebugMode:
            t = i18n::tr(
                "Writes the performance log (slow frames and loads) and shows a strip on every "
                "screen. Takes effect at once; the frame rate may drop.");
            break;
        case Row::SendLog:
            t = i18n::tr(
                "The game's log, with the last play log and performance report, for a bug "
                "report.");
            break;
        case Row::Telemetry:
            t = i18n::tr(
                "Sent anonymously: game statistics (launches, maps, events), crash reports, "
                "performance figures and battle records. Nothing you type is sent: no names of "
                "heroes or saves, no chat. The full list is on the page «What we send», linked "
                "from the question «Help Morvek?».");
            break;
        case Row::CloudState:
            // This help depends on the state of the cloud, so the service supplies it and t is not
            // used.
            return services().cloud_state_help();
        default:
            // The normal answer for rows whose label says enough. has_help_button turns it into
            // false.
            return std::nullopt;
    }
    // Reached only from cases that set t and broke out of the switch. A new case that breaks
    // without setting t would yield an empty help text, which still counts as having one.
    return std::string(t);
}

// The four rows listed have a help text but no button for it; help_text still returns it to a
// caller that asks. For other rows the answer follows help_text, so a new help text brings its
// button with it. The whole text is built just to test for its presence.
bool has_help_button(Row row) {
    switch (row) {
        case Row::LightQuality:
        case Row::Summary:
        case Row::RecordGame:
        case Row::SendLog:
            return false;
        default:
            return help_text(row).has_value();
    }
}

// Sorts rows by the control they need. Explicit cases come first, then toggle_field decides
// between Toggle and Choice, so a new row lands on Choice unless it is named here or backed by a
// bool.
Kind kind(Row row) {
    switch (row) {
        case Row::ScrollSpeed:
        case Row::WalkSpeed:
        case Row::AnimSpeed:
        case Row::Language:
        case Row::ImportOldSaves:
        case Row::Bench:
        case Row::SendLog:
            // Rows of this kind get an empty label and value from row_label and row_value, and
            // row_click ignores them, so their text and behaviour have to come from the caller.
            return Kind::Own;
        case Row::CurveStart:
        case Row::CurveStrength:
        case Row::CameraHeight:
        case Row::CameraPitch:
        case Row::CameraFov:
            // These rows get their text and position from slider_state; row_value returns an empty
            // string for them.
            return Kind::Slider;
        // A button for the zoom lock, although slider_state and slider_set also handle this row
        // for the zoom value itself.
        case Row::MapZoom:
        case Row::CurveReset:
        case Row::DepthModel:
        case Row::MinimapReset:
        case Row::Keys:
        case Row::Chronicle:
        case Row::TelemetryId:
        case Row::TelemetryDelete:
        case Row::TelemetryNewId:
        case Row::CloudSpace:
        case Row::CloudSync:
        case Row::CloudLink:
        case Row::CloudEnter:
        case Row::CloudPhrase:
        case Row::CloudDelete:
            return Kind::Button;
        case Row::CloudState:
            return Kind::Text;
        case Row::Impossible:
        case Row::WideFront:
            // Shown as Yes or No rather than On or Off, as row_value does through yes_no.
            return Kind::YesNo;
        // Toggles by look only: toggle_field knows neither, because the state behind them lives
        // with the services or in CONSENT_CHOICE.
        case Row::Telemetry:
        case Row::CloudSaves:
            return Kind::Toggle;
        default: {
            // A throwaway object, needed because toggle_field wants Settings to point into. Only
            // whether the pointer is null matters, so the values in it are of no importance.
            Settings probe;
            return toggle_field(row, probe) ? Kind::Toggle : Kind::Choice;
        }
    }
}

// Gives the translated caption. Rows without a case get an empty string, among them those of
// Kind::Own. The context matters for one row only, Screen.
std::string row_label(Row row, const RowContext& c) {
    switch (row) {
        case Row::GraphicsQuality:
            return text(i18n::tr("Graphics quality"));
        case Row::MapZoom:
            return text(i18n::tr("Map zoom"));
        case Row::MapResolution:
            return text(i18n::tr("Map resolution"));
        case Row::FrameCap:
            return text(i18n::tr("Frame rate cap"));
        case Row::MapView:
            return text(i18n::tr("Map view"));
        case Row::SpriteSize:
            return text(i18n::tr("Sprite size"));
        case Row::TwoFingerTurn:
            return text(i18n::tr("Two-finger turn"));
        case Row::FarGround:
            return text(i18n::tr("Far ground"));
        case Row::AutoTurn:
            return text(i18n::tr("Camera follows the hero"));
        case Row::CurveStart:
            return text(i18n::tr("Curve start"));
        case Row::CurveStrength:
            return text(i18n::tr("Curve strength"));
        case Row::CameraHeight:
            return text(i18n::tr("Camera height"));
        case Row::CameraPitch:
            return text(i18n::tr("Camera tilt"));
        case Row::CameraFov:
            return text(i18n::tr("Field of view"));
        case Row::CurveReset:
            return text(i18n::tr("Curve and camera"));
        case Row::MapEdge:
            return text(i18n::tr("Extend the map past its edges"));
        case Row::Lighting:
            return text(i18n::tr("Lighting"));
        case Row::SteadyBrightness:
            return text(i18n::tr("Steady brightness"));
        case Row::LightCycle:
            return text(i18n::tr("Day length"));
        case Row::LightHour:
            return text(i18n::tr("Hour"));
        case Row::Shadows:
            return text(i18n::tr("Shadows"));
        case Row::LightQuality:
            return text(i18n::tr("Light quality"));
        case Row::MapAnim:
            return text(i18n::tr("Map animation"));
        case Row::GroundBlend:
            return text(i18n::tr("Ground blending"));
        case Row::NaturalGround:
            return text(i18n::tr("Natural ground"));
        case Row::MapDecor:
            return text(i18n::tr("Map decorations"));
        case Row::Mist:
            return text(i18n::tr("Mist instead of black"));
        case Row::LiveWater:
            return text(i18n::tr("Moving water"));
        case Row::WaterRate:
            return text(i18n::tr("Water animation rate"));
        case Row::WaterQuality:
            return text(i18n::tr("Water quality"));
        case Row::Weather:
            return text(i18n::tr("Weather"));
        case Row::CloudShadows:
            return text(i18n::tr("Cloud shadows"));
        case Row::LivingMap:
            return text(i18n::tr("Living map"));
        case Row::Holiday:
            return text(i18n::tr("Holiday look"));
        case Row::Snowfall:
            return text(i18n::tr("Snowfall"));
        case Row::DepthModel:
            return text(i18n::tr("Depth model for mods"));
        case Row::MapBattles:
            return text(i18n::tr("Battles on the map"));
        case Row::ArmyList:
            return text(i18n::tr("Minimap army list"));
        case Row::LeaderName:
            return text(i18n::tr("Leader's name"));
        case Row::MinimapCorner:
            return text(i18n::tr("Minimap corner"));
        case Row::MinimapReset:
            return text(i18n::tr("Minimap size and place"));
        case Row::AiStrength:
            return text(i18n::tr("Battle AI strength"));
        case Row::Impossible:
            return text(i18n::tr("Impossible difficulty"));
        case Row::WideFront:
            return text(i18n::tr("Wide front row"));
        case Row::KeepFormation:
            return text(i18n::tr("Keep formation after battle"));
        case Row::MaxGuard:
            return text(i18n::tr("Maximum AI guards its casters"));
        case Row::ArmyArrangement:
            return text(i18n::tr("Army arrangement"));
        case Row::HitShake:
            return text(i18n::tr("Hit shake"));
        case Row::Screen:
            // The keyboard hint is dropped on touch devices.
            return text(c.touch ? i18n::tr("Screen") : i18n::tr("Screen (Alt+Enter)"));
        case Row::InterfaceScale:
            return text(i18n::tr("Interface scale"));
        case Row::BottomBar:
            return text(i18n::tr("Bottom bar size"));
        case Row::Font:
            return text(i18n::tr("Font"));
        case Row::TextSize:
            return text(i18n::tr("Text size"));
        case Row::LargeWindows:
            return text(i18n::tr("Large message windows"));
        case Row::MenuFrame:
            return text(i18n::tr("Menu background"));
        case Row::CrtEffect:
            return text(i18n::tr("CRT effect"));
        case Row::CrtQuality:
            return text(i18n::tr("CRT quality"));
        case Row::CrtCurve:
            return text(i18n::tr("Curved screen"));
        case Row::Orientation:
            return text(i18n::tr("Screen orientation"));
        case Row::Keys:
            return text(i18n::tr("Keyboard shortcuts"));
        case Row::Updates:
            return text(i18n::tr("Updates"));
        case Row::Chronicle:
            // The row is about moving saves, whatever its name suggests: a click calls
            // saves_move_open.
            return text(i18n::tr("Move saves from the old Morvek folder…"));
        case Row::Summary:
            return text(i18n::tr("Summary after a map"));
        case Row::BatterySaver:
            return text(i18n::tr("Battery saver"));
        case Row::RecordGame:
            return text(i18n::tr("Record the game"));
        case Row::DebugMode:
            return text(i18n::tr("Debug mode"));
        case Row::Telemetry:
            return text(i18n::tr("Help Morvek"));
        case Row::TelemetryId:
            return text(i18n::tr("My id"));
        case Row::TelemetryDelete:
            return text(i18n::tr("Delete my data"));
        case Row::TelemetryNewId:
            return text(i18n::tr("New id"));
        case Row::CloudSaves:
            return text(i18n::tr("Cloud saves"));
        case Row::CloudState:
            return text(i18n::tr("Cloud state"));
        case Row::CloudSpace:
            return text(i18n::tr("Cloud space"));
        case Row::CloudSync:
            return text(i18n::tr("Sync now"));
        case Row::CloudLink:
            return text(i18n::tr("Link a device"));
        case Row::CloudEnter:
            return text(i18n::tr("Enter a code"));
        case Row::CloudPhrase:
            return text(i18n::tr("Recovery phrase"));
        case Row::CloudDelete:
            return text(i18n::tr("Delete the account"));
        default:
            return {};
    }
}

// Gives the text of the current value without changing anything. Toggles are answered first, then
// the switch handles the rest. Slider rows and Kind::Own rows have no case and come out empty.
std::string row_value(Row row, const Settings& s, const RowContext& c) {
    OptionServices& sv = services();
    // toggle_field takes a mutable reference, so the const is cast away to reuse it. The field is
    // only read here; writing through it would break the promise made by the signature.
    if (bool* field = toggle_field(row, const_cast<Settings&>(s))) return on_off(*field);
    switch (row) {
        case Row::GraphicsQuality:
            return quality_preset::label(quality_preset::current(s));
        case Row::MapZoom:
            return text(s.zoom_locked ? i18n::tr("Locked") : i18n::tr("Wheel and +/-"));
        case Row::MapResolution:
            return map_scale::label(s.map_render_scale);
        case Row::FrameCap:
            // Zero stands for no cap, so it must not be printed as a number.
            return s.frame_cap == 0 ? text(i18n::tr("No cap")) : std::to_string(s.frame_cap);
        case Row::MapView:
            return map_view_label(s);
        case Row::SpriteSize:
            return sprite_size_label(s.map_sprite_size);
        case Row::FarGround:
            // The word comes from the service and not from the two flags in s, whereas a click on
            // this row steps on from those flags.
            return far_ground_label(sv.far_ground());
        case Row::CurveReset:
            return text(i18n::tr("Defaults"));
        case Row::Lighting:
            // The inner switches on enums have no default. A value outside the listed ones leaves
            // the switch and reaches the empty return after it; without that return it would fall
            // into the next row's case.
            switch (s.map_light) {
                case daylight::LightMode::Off:
                    return text(i18n::tr("Off"));
                case daylight::LightMode::GameClock:
                    return text(i18n::tr("Game clock"));
                case daylight::LightMode::Cycle:
                    return text(i18n::tr("Real-time cycle"));
                case daylight::LightMode::Fixed:
                    return text(i18n::tr("Fixed hour"));
            }
            return {};
        case Row::LightCycle:
            return i18n::fill(i18n::tr("{minutes} min"),
                              {{"minutes", std::to_string(s.map_light_cycle)}});
        case Row::LightHour:
            // The hour is not padded, so 9 reads as 9:00 and 0 as 0:00.
            return std::to_string(s.map_light_hour) + ":00";
        case Row::Shadows:
            return text(s.map_shadows == daylight::ShadowMode::Sun ? i18n::tr("From the sun")
                                                                   : i18n::tr("Painted"));
        case Row::LightQuality:
            return quality_word(static_cast<std::uint8_t>(light_quality_shown(s, c.touch)));
        case Row::MapAnim:
            switch (s.map_anim) {
                case map_anim::Mode::On:
                    return text(i18n::tr("Animation: all"));
                case map_anim::Mode::Near:
                    return text(i18n::tr("Animation: near only"));
                case map_anim::Mode::Off:
                    return text(i18n::tr("Animation: off"));
            }
            return {};
        case Row::NaturalGround:
            switch (s.map_natural_ground) {
                case terrain::NaturalGround::Off:
                    return text(i18n::tr("Natural ground: off"));
                case terrain::NaturalGround::Soft:
                    return text(i18n::tr("Natural ground: soft"));
                case terrain::NaturalGround::Strong:
                    return text(i18n::tr("Natural ground: strong"));
            }
            return {};
        case Row::MapDecor:
            switch (s.map_decor) {
                case world_view::decor::DecorLevel::Off:
                    return text(i18n::tr("Map decor: off"));
                case world_view::decor::DecorLevel::Few:
                    return text(i18n::tr("Map decor: few"));
                case world_view::decor::DecorLevel::Normal:
                    return text(i18n::tr("Map decor: normal"));
            }
            return {};
        case Row::Mist:
            switch (s.map_mist) {
                case mist::MistMode::Off:
                    return text(i18n::tr("No"));
                case mist::MistMode::Flat:
                    return text(i18n::tr("Simple"));
                case mist::MistMode::Clouds:
                    return text(i18n::tr("Clouds"));
                case mist::MistMode::Billows:
                    return text(i18n::tr("Billows"));
            }
            return {};
        case Row::WaterRate:
            switch (s.map_water_rate) {
                case water::FrameRate::EveryFrame:
                    return text(i18n::tr("Every frame"));
                case water::FrameRate::EveryOther:
                    return text(i18n::tr("Every other frame"));
                case water::FrameRate::EveryThird:
                    return text(i18n::tr("Every third frame"));
            }
            return {};
        case Row::WaterQuality:
            return quality_word(static_cast<std::uint8_t>(s.map_water_quality));
        case Row::DepthModel:
            return depth_label();
        case Row::MinimapCorner:
            return corner_label(sv.minimap_corner());
        case Row::MinimapReset:
            return text(i18n::tr("Reset"));
        case Row::AiStrength:
            return ai_label(s);
        case Row::Impossible:
            return yes_no(impossible(s.impossible));
        case Row::WideFront:
            // An unset choice shows the default given by the context, and row_click negates this
            // same resolved value.
            return yes_no(s.wide_row.value_or(c.wide_default));
        case Row::ArmyArrangement:
            switch (s.formation_controls) {
                case unit_drag::Controls::Clicks:
                    return text(i18n::tr("Clicks"));
                case unit_drag::Controls::Drag:
                    return text(i18n::tr("Dragging"));
                case unit_drag::Controls::Both:
                    return text(i18n::tr("Both"));
            }
            return {};
        case Row::Screen:
            // On touch, Borderless is presented as Fullscreen, since the click there switches
            // between two modes only. The stored mode is left alone.
            if (c.touch && s.display == display::DisplayMode::Borderless)
                return display::label(display::DisplayMode::Fullscreen);
            return display::label(s.display);
        case Row::InterfaceScale:
            // The fit factor is passed here and in row_click alike, so the label and the next step
            // are worked out against the same limit.
            return display::scale_label(s.ui_scale, chrome::fit_k());
        case Row::BottomBar:
            return display::bar_size_label(s.bottom_bar_size);
        case Row::Font:
            return text(s.font == ka_font::FontMode::Original ? i18n::tr("As in the original")
                                                              : i18n::tr("Modern"));
        case Row::TextSize:
            return display::text_size_label(s.text_size);
        case Row::MenuFrame:
            return menu_frame_label(s.menu_frame);
        case Row::CrtEffect:
            switch (s.crt) {
                case crt::Strength::Off:
                    return text(i18n::tr("Off"));
                case crt::Strength::Light:
                    return text(i18n::tr("Light"));
                case crt::Strength::Normal:
                    return text(i18n::tr("Normal"));
                case crt::Strength::Strong:
                    return text(i18n::tr("Strong"));
            }
            return {};
        case Row::CrtQuality:
            // An unset quality reads as Normal, the same starting point that row_click uses.
            switch (s.crt_quality.value_or(crt::Quality::Normal)) {
                case crt::Quality::Fast:
                    return text(i18n::tr("Fast"));
                case crt::Quality::Normal:
                    return text(i18n::tr("Normal quality"));
                case crt::Quality::High:
                    return text(i18n::tr("High"));
            }
            return {};
        case Row::Orientation:
            // An unset orientation is passed as 2, one past the values that are stored for
            // Landscape and Portrait.
            return orientation_label(s.orientation ? static_cast<std::uint8_t>(*s.orientation) : 2);
        case Row::Keys:
            return text(i18n::tr("Keys…"));
        case Row::Updates:
            return updates_label(static_cast<std::uint8_t>(s.updates), c.touch);
        case Row::Chronicle:
            return text(i18n::tr("Choose"));
        case Row::Telemetry:
            // A choice made in this window but not yet recorded takes priority over the consent
            // held by the service, so the row reflects a click at once.
            return on_off(CONSENT_CHOICE.slot().value_or(sv.telemetry_consent()));
        case Row::TelemetryId:
            return text(i18n::tr("Show"));
        case Row::TelemetryDelete:
            return text(i18n::tr("Delete…"));
        case Row::TelemetryNewId:
            return text(i18n::tr("New…"));
        case Row::CloudSaves:
            // Read from the service rather than from s, because the switch takes effect there
            // directly.
            return on_off(sv.cloud_on());
        case Row::CloudState:
            return sv.cloud_state_line();
        case Row::CloudSpace:
            return sv.cloud_space_line();
        case Row::CloudSync:
            return text(i18n::tr("Sync"));
        case Row::CloudLink:
            return text(i18n::tr("Show"));
        case Row::CloudEnter:
            return text(i18n::tr("Enter…"));
        case Row::CloudPhrase:
            return text(i18n::tr("Show…"));
        case Row::CloudDelete:
            return text(i18n::tr("Delete…"));
        default:
            return {};
    }
}

// Carries out a click on a row. Most cases edit s in place and step to the next value of a cycle;
// others call a service, and those effects are not part of s, so restoring an earlier copy of the
// settings does not undo them. Rows without a case do nothing.
void row_click(Row row, Settings& s, const RowContext& c) {
    OptionServices& sv = services();
    // Plain toggles are finished here, so a case for such a row in the switch below would never
    // run.
    if (bool* field = toggle_field(row, s)) {
        *field = !*field;
        return;
    }
    switch (row) {
        case Row::GraphicsQuality: {
            using quality_preset::Preset;
            const std::optional<Preset> now = quality_preset::current(s);
            // Settings that match no preset, and High as the last one, both go to Original. Any
            // other preset moves up by one, which needs consecutive numbers with High at the end.
            const Preset next = !now || *now == Preset::High
                                    ? Preset::Original
                                    : static_cast<Preset>(static_cast<int>(*now) + 1);
            quality_preset::set(s, next);
            return;
        }
        case Row::MapZoom:
            s.zoom_locked = !s.zoom_locked;
            return;
        case Row::MapResolution:
            s.map_render_scale = next_float(s.map_render_scale, {1.0f, 0.75f, 0.5f}, 1.0f);
            return;
        case Row::FrameCap:
            // Goes from no cap to 30, 60 and back to no cap. Any other number, 45 for example,
            // also ends at no cap.
            s.frame_cap = s.frame_cap == 0 ? 30 : s.frame_cap == 30 ? 60 : 0;
            return;
        case Row::MapView:
            // Four views in turn: from First person, (3 + 1) % 4 = 0 returns to Flat.
            set_view(s, (view_of(s) + 1) % 4);
            return;
        case Row::SpriteSize:
            s.map_sprite_size = next_float(s.map_sprite_size, {1.0f, 1.5f, 2.0f}, 1.0f);
            return;
        case Row::FarGround: {
            // Flat rolling, horizon, globe and round again. Both flags are rewritten from the one
            // number, so at most one of them is set afterwards; if both were set before, that read
            // as 2 and now clears both.
            const std::uint8_t next = static_cast<std::uint8_t>((far_stored(s) + 1) % 3);
            s.map_horizon = next == 1;
            s.map_globe = next == 2;
            return;
        }
        case Row::CurveReset:
            // Resets the tune of the view in use and leaves the other camera's tune as it is. Both
            // sides ask about the same view, so the defaults always match the tune being replaced.
            active_tune(s) = first_person_view(s) ? view25::FIRST_PERSON : view25::THIRD_PERSON;
            return;
        case Row::Lighting:
            s.map_light = next_enum(s.map_light, 4);
            return;
        case Row::LightCycle:
            // Cycles through 12, 24 and 48 minutes. Any other length goes to 12.
            s.map_light_cycle = s.map_light_cycle == 12 ? 24 : s.map_light_cycle == 24 ? 48 : 12;
            return;
        case Row::LightHour:
            // The integer division rounds down to a multiple of three before stepping, so an hour
            // off the grid joins it: 7 becomes 6 and then 9. From 21 the sum is 24, which wraps to
            // 0.
            s.map_light_hour = (s.map_light_hour / 3 * 3 + 3) % 24;
            return;
        case Row::Shadows:
            s.map_shadows = s.map_shadows == daylight::ShadowMode::Sun
                                ? daylight::ShadowMode::Painted
                                : daylight::ShadowMode::Sun;
            return;
        case Row::LightQuality:
            // Starts from the quality on display, so on a device where nothing is stored the first
            // click moves on from the default and stores a value. From then on the device's
            // default no longer applies.
            s.map_light_quality = next_enum(light_quality_shown(s, c.touch), 3);
            return;
        case Row::MapAnim:
            s.map_anim = next_enum(s.map_anim, 3);
            return;
        case Row::NaturalGround:
            s.map_natural_ground = next_enum(s.map_natural_ground, 3);
            return;
        case Row::MapDecor:
            s.map_decor = next_enum(s.map_decor, 3);
            return;
        case Row::Mist:
            s.map_mist = next_enum(s.map_mist, 4);
            return;
        case Row::WaterRate:
            s.map_water_rate = next_enum(s.map_water_rate, 3);
            return;
        case Row::WaterQuality:
            s.map_water_quality = next_enum(s.map_water_quality, 3);
            return;
        case Row::DepthModel:
            // The row is a button, so nothing in s changes; progress shows through depth_label.
            sv.depth_start();
            return;
        case Row::MinimapCorner: {
            // Top right, bottom right, bottom left, top left.
            const std::uint8_t corner = sv.minimap_corner();
            // Adding 3 modulo 4 steps back by one without going below zero: from 0, a plain minus
            // one would give -1, which the cast would turn into 255. Since corners are numbered
            // counterclockwise, the minimap moves clockwise: 0, 3, 2, 1, 0.
            sv.set_minimap_corner(static_cast<std::uint8_t>((corner + 3) % 4));
            return;
        }
        case Row::MinimapReset:
            sv.minimap_reset();
            return;
        case Row::AiStrength:
            // The cycle runs original, Improved, Maximum and back. Each branch writes both flags,
            // so Maximum always has expert_ai set with it and returning to the original clears
            // both. The tests follow the same order as ai_label.
            if (s.max_ai) {
                s.expert_ai = false;
                s.max_ai = false;
            } else if (expert_ai(s)) {
                // Written out explicitly because the test asked the expert_ai() function, not the
                // field itself.
                s.expert_ai = true;
                s.max_ai = true;
            } else {
                s.expert_ai = true;
                s.max_ai = false;
            }
            return;
        case Row::Impossible:
            // The stored value is resolved by impossible() first, just as row_value does, so the
            // click reverses what is shown.
            s.impossible = !impossible(s.impossible);
            return;
        case Row::WideFront:
            // Turns an unset choice into a stored one. With a default of true the row shows Yes,
            // and the first click stores false; the default then has no more say.
            s.wide_row = !s.wide_row.value_or(c.wide_default);
            return;
        case Row::ArmyArrangement:
            s.formation_controls = next_enum(s.formation_controls, 3);
            return;
        case Row::Screen:
            if (c.touch) {
                // On touch any mode other than Windowed goes to Windowed. That includes
                // Borderless, which row_value shows there as Fullscreen, so the click matches the
                // label.
                s.display = s.display == display::DisplayMode::Windowed
                                ? display::DisplayMode::Fullscreen
                                : display::DisplayMode::Windowed;
            } else {
                s.display = next_enum(s.display, 3);
            }
            return;
        case Row::InterfaceScale:
            s.ui_scale = display::next_scale(s.ui_scale, chrome::fit_k());
            return;
        case Row::BottomBar:
            s.bottom_bar_size = next_enum(s.bottom_bar_size, 3);
            return;
        case Row::Font:
            s.font = s.font == ka_font::FontMode::Original ? ka_font::FontMode::Modern
                                                           : ka_font::FontMode::Original;
            return;
        case Row::TextSize:
            // A size off the cycle goes to 1.25, the middle step, unlike the other float cycles,
            // which fall back to their first.
            s.text_size = next_float(s.text_size, {1.0f, 1.25f, 1.5f}, 1.25f);
            return;
        case Row::MenuFrame:
            s.menu_frame =
                s.menu_frame == MenuFrame::Cropped ? MenuFrame::Stretched : MenuFrame::Cropped;
            return;
        case Row::CrtEffect:
            s.crt = next_enum(s.crt, 4);
            return;
        case Row::CrtQuality:
            // An unset quality is taken as Normal and the step counts from there, so one click
            // always leaves a stored value.
            s.crt_quality = next_enum(s.crt_quality.value_or(crt::Quality::Normal), 3);
            return;
        case Row::Orientation:
            // Landscape, Portrait, Auto (unset).
            if (!s.orientation) {
                s.orientation = display::Orientation::Landscape;
            } else if (*s.orientation == display::Orientation::Landscape) {
                s.orientation = display::Orientation::Portrait;
            } else {
                s.orientation.reset();
            }
            return;
        case Row::Keys:
            // Both slots are written together so that a mark left from opening the keys through
            // help does not carry over to this opening.
            KEYS_OPEN.slot() = true;
            KEYS_FROM_HELP.slot() = false;
            return;
        case Row::Updates:
            if (c.touch) {
                // Touch alternates between Off and Ask. A stored mode of Always goes to Off here,
                // as the test is for Off alone.
                s.updates = s.updates == update::Mode::Off ? update::Mode::Ask : update::Mode::Off;
            } else {
                s.updates = next_enum(s.updates, 3);
            }
            return;
        case Row::Chronicle:
            sv.saves_move_open();
            return;
        case Row::Telemetry: {
            // Recorded as the window closes keeping its edits; Cancel drops it.
            std::optional<bool>& chosen = CONSENT_CHOICE.slot();
            // Negates what the row shows. With consent given and no pending choice, the first
            // click stores false and the second stores true; the slot is not emptied again, even
            // when the choice equals the consent already held.
            chosen = !chosen.value_or(sv.telemetry_consent());
            return;
        }
        case Row::TelemetryId:
            sv.telemetry_open(0);
            return;
        case Row::TelemetryDelete:
            sv.telemetry_open(1);
            return;
        case Row::TelemetryNewId:
            sv.telemetry_open(2);
            return;
        case Row::CloudSaves:
            sv.cloud_toggle();
            return;
        case Row::CloudSync:
            sv.cloud_sync_now();
            return;
        case Row::CloudLink:
            // Linking and entering a code need cloud saves to be on; otherwise the click is
            // ignored without a message.
            if (sv.cloud_on()) sv.cloud_open(0);
            return;
        case Row::CloudEnter:
            if (sv.cloud_on()) sv.cloud_open(1);
            return;
        case Row::CloudPhrase:
            // The phrase and the deletion depend on there being an account, not on cloud saves
            // being on, so they remain reachable for an account whose cloud saves are switched
            // off.
            if (sv.cloud_account()) sv.cloud_open(2);
            return;
        case Row::CloudDelete:
            if (sv.cloud_account()) sv.cloud_open(3);
            return;
        default:
            return;
    }
}

// Formats a number with at most the given decimals and drops the zeros at the end: with two places
// 7.50 becomes "7.5" and 3.00 becomes "3".
std::string shortest(double value, int places) {
    std::string t = fmt::format("{:.{}f}", value, places);
    // The check for a point protects whole numbers: with zero places "30" has none, and stripping
    // its zero would turn it into "3".
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        // Comes after the zeros are gone, when "3.00" has been cut down to "3." and the point is
        // left over.
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    // A small negative value rounds to "-0.00" and is trimmed to "-0"; the sign would look odd on
    // a zero.
    if (t == "-0") t = "0";
    return t;
}

// Gives a slider's text and its position between 0 and 1. Each formula is the inverse of the one
// in slider_set, so limits have to be changed in both. The position is not clamped: a stored value
// outside the limits gives one below 0 or above 1.
SliderState slider_state(Row row, const Settings& s) {
    const view25::CameraTune& tune = active_tune(s);
    const bool first = first_person_view(s);
    // Rounds to whole percent: 1.32 reads as 132%.
    const auto percent = [](float v) { return fmt::format("{}%", std::lround(100.0 * v)); };
    const auto degrees = [](float v) { return fmt::format("{}°", std::lround(v)); };
    switch (row) {
        case Row::MapZoom:
            // Zoom runs from 0.4 to 2.0, a span of 1.6. A zoom of 1.0 sits at 0.6 / 1.6 = 0.375.
            return {fmt::format("×{:.2f}", s.map_zoom), (s.map_zoom - 0.4f) / 1.6f};
        case Row::CurveStart:
            // Two places are enough for the half-cell steps, and shortest() hides the zeros, so
            // 7.5 and 8 appear as such.
            return {fmt::format("{} {}", shortest(tune.flat, 2), i18n::tr("cells")),
                    tune.flat / 30.0f};
        case Row::CurveStrength:
            // The scale is logarithmic from a quarter to four times, which puts 100% in the
            // middle: log2(1) is 0, and (0 + 2) / 4 = 0.5. Doubling to 200% gives 0.75. The
            // strength has to be above zero for the logarithm to make sense.
            return {percent(tune.strength), (std::log2(tune.strength) + 2.0f) / 4.0f};
        case Row::CameraHeight:
            // The two cameras measure height differently: cells from 0.3 to 3.0 for the eyes, a
            // factor from 0.5 to 2.5 for third person. A third-person 100% sits at 0.5 / 2.0 =
            // 0.25.
            if (first)
                return {fmt::format("{:.2f} {}", tune.height, i18n::tr("cells")),
                        (tune.height - 0.3f) / 2.7f};
            return {percent(tune.height), (tune.height - 0.5f) / 2.0f};
        case Row::CameraPitch: {
            const Range r = pitch_range(first);
            return {degrees(tune.pitch), (tune.pitch - r.low) / (r.high - r.low)};
        }
        case Row::CameraFov:
            return {degrees(tune.fov), (tune.fov - 35.0f) / 55.0f};
        default:
            // An empty state for rows that have no slider.
            return {};
    }
}

// Turns a knob position into a stored value, rounded to the step of that slider. Because of the
// rounding, the position read back from slider_state may differ a little from t, so the knob
// settles on the steps. Camera values go to the tune of the view in use.
void slider_set(Row row, Settings& s, float t) {
    // NaN is handled first because its comparisons are all false and clamp would let it through;
    // it counts as the left end. The clamp then keeps a drag beyond the track within the limits.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    view25::CameraTune& tune = active_tune(s);
    const bool first = first_person_view(s);
    switch (row) {
        case Row::MapZoom:
            // Steps of 0.05: t = 0.375 gives 1.0, which is 20 steps. The zoom belongs to s and not
            // to a tune, so it is the same for all views.
            s.map_zoom = std::round((1.6f * t + 0.4f) / 0.05f) * 0.05f;
            return;
        case Row::CurveStart:
            // Rounding to whole numbers up to 60 and then halving gives steps of half a cell from
            // 0 to 30: t = 0.25 gives 15 / 2 = 7.5.
            tune.flat = std::round(60.0f * t) / 2.0f;
            return;
        case Row::CurveStrength:
            // Rounds the exponent, not the strength, to tenths, so steps are equal in ratio. t =
            // 0.6 gives an exponent of 0.4 and a strength of about 1.32; t = 0.5 gives exactly 1.
            tune.strength = std::pow(2.0f, std::round((4.0f * t - 2.0f) * 10.0f) / 10.0f);
            return;
        case Row::CameraHeight:
            if (first) {
                // The clamp after the rounding matters at the ends, where multiplying by the float
                // 0.05 can land a hair outside the limits.
                tune.height = std::clamp(std::round((2.7f * t + 0.3f) / 0.05f) * 0.05f, 0.3f, 3.0f);
            } else {
                tune.height = std::clamp(std::round((2.0f * t + 0.5f) / 0.05f) * 0.05f, 0.5f, 2.5f);
            }
            return;
        case Row::CameraPitch: {
            const Range r = pitch_range(first);
            // Whole degrees within the range of the view in use. In third person t = 0.5 gives
            // 32.5, which rounds to 33; in first person it gives 12.5, which rounds to 13.
            tune.pitch = std::clamp(std::round((r.high - r.low) * t + r.low), r.low, r.high);
            return;
        }
        case Row::CameraFov:
            // Whole degrees from 35 to 90: t = 0.5 gives 62.5, which rounds to 63.
            tune.fov = std::clamp(std::round(55.0f * t + 35.0f), 35.0f, 90.0f);
            return;
        default:
            return;
    }
}

}  // namespace ui::main_menu
